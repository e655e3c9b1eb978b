// Loading a window from its description: placement with frame extents from
// the fixed metrics, the aspect block (flags, menu-bar rule, colours, the
// pending title), the style of its window, the failures that leave nothing
// loaded, and a window of the example application on the headless screen.
#include "kit.h"

#include "build.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "fields/euro_identity.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "functions/pending.h"
#include "layer/arena.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "lists/character_order.h"
#include "win/menu.h"
#include "win/profile.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/field_creation.h"
#include "windows/field_names.h"
#include "windows/handle_registry.h"
#include "windows/menus.h"
#include "windows/window_contents.h"
#include "windows/window_creation.h"
#include "windows/window_loading.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// The tests follow a window description from bytes to screen. The frame, placement and colour
// rules run directly on a record filled in memory. The others write TOML text to a scratch
// directory mapped as T:, compile it with qxpack, load it with FEN_bChargeFenetre, then read back
// the window, its record or the pixels. The contents tests go on to FEN_bCreeContenu, which needs
// a loaded window, and replace the field creator with one that logs names. Teardown closes the
// windows before the drive and the files go.
constexpr int kSansMenu = 0;

// A bare window record for the placement and style rules.
struct Record {
    // Zeroed, so a byte the constructor does not set, such as a box or the system menu, reads as
    // absent.
    std::uint8_t b[2200] = {};
    Record(int frame, int x, int y, int w, int h, int placement, bool title = true) {
        bytes::put_u16(b, descfen::Cadre, static_cast<std::uint16_t>(frame));
        // Coordinates are stored as 16-bit words: -30 goes in as 65506 and x() gets -30 back
        // through the signed cast. A plain unsigned read would give 65506 and break the cases with
        // negative positions.
        bytes::put_u16(b, descfen::X, static_cast<std::uint16_t>(x));
        bytes::put_u16(b, descfen::Y, static_cast<std::uint16_t>(y));
        bytes::put_u16(b, descfen::Largeur, static_cast<std::uint16_t>(w));
        bytes::put_u16(b, descfen::Hauteur, static_cast<std::uint16_t>(h));
        bytes::put_u16(b, descfen::Placement, static_cast<std::uint16_t>(placement));
        b[descfen::BarreTitre] = title;
    }
    int x() const { return static_cast<std::int16_t>(bytes::get_u16(b, descfen::X)); }
    int y() const { return static_cast<std::int16_t>(bytes::get_u16(b, descfen::Y)); }
};

int metric(int n) {
    return win::GetSystemMetrics(n);
}

TEST(WindowPlacement, FrameExtentsComeFromTheSystemMetrics) {
    const int caption = metric(win::SM_CYSIZE) + metric(win::SM_CYBORDER);
    const int menu = metric(win::SM_CYMENU) + metric(win::SM_CYBORDER);
    // A frame has two opposite sides, hence the factor two in both directions. The caption and the
    // menu line count once and in the height only, so the width is the same with or without them.
    struct Case {
        int frame;
        bool title, menu;
        int width, height;
    } cases[] = {
        {0, false, false, 2 * metric(win::SM_CXFRAME), 2 * metric(win::SM_CYFRAME)},
        {0, true, true, 2 * metric(win::SM_CXFRAME), 2 * metric(win::SM_CYFRAME) + caption + menu},
        {1, true, false, 2 * metric(win::SM_CXBORDER), 2 * metric(win::SM_CYBORDER) + caption},
        {2, true, false, 2 * metric(win::SM_CXDLGFRAME), 2 * metric(win::SM_CYDLGFRAME) + caption},
    };
    for (const Case& c : cases) {
        Record r(c.frame, 0, 0, 10, 10, 0, c.title);
        const EXTENSIONS x = FEN_ExtensionsCadre(r.b, c.menu);
        EXPECT_EQ(x.width, c.width) << "frame " << c.frame;
        EXPECT_EQ(x.height, c.height) << "frame " << c.frame << " title " << c.title << " menu " << c.menu;
    }
    // Any one of the four title-bar elements counts the caption.
    Record minimise(1, 0, 0, 10, 10, 0, false);
    // The title byte is 0 here and the height still gains the caption, because the minimise box
    // needs a title bar to sit in.
    minimise.b[descfen::BoiteReduire] = 1;
    EXPECT_EQ(FEN_ExtensionsCadre(minimise.b, kSansMenu).height, 2 * metric(win::SM_CYBORDER) + caption);
}

TEST(WindowPlacement, EachModeAndTheClamps) {
    const int W = metric(win::SM_CXSCREEN), H = metric(win::SM_CYSCREEN);
    Record probe(2, 0, 0, 10, 10, 0);
    // The probe has the frame and title of the records used below and no menu, so its extents are
    // the ones the placement must add to the client size.
    const EXTENSIONS e = FEN_ExtensionsCadre(probe.b, kSansMenu);
    // The sizes are client sizes, and placement works on the outer size. With extents of 6 on a
    // screen 1024 wide, a client width of 200 is centred at (1024 - 206 - 1) / 2 = 408. A window
    // larger than the screen would get a negative result and is put at 0 instead.
    struct Case {
        const char* what;
        int x, y, w, h, placement;
        // The clamp pulls a window back from the right and bottom edges until its outer edge meets
        // the screen's. It does not touch negative positions: -30, -40 stays as it is.
        int want_x, want_y;     // written back into the record
        // Differs from the position in the record only for the out-of-sight mode: a 200 by 100
        // window is created at -1264, -1164 while the record keeps 5, 6.
        int create_x, create_y; // given to the creation
    } cases[] = {
        {"kept", 30, 40, 200, 100, 0, 30, 40, 30, 40},
        {"unknown mode kept", 30, 40, 200, 100, 9, 30, 40, 30, 40},
        {"centred", 0, 0, 200, 100, 2, (W - (200 + e.width) - 1) / 2, (H - (100 + e.height) - 1) / 2,
         (W - (200 + e.width) - 1) / 2, (H - (100 + e.height) - 1) / 2},
        {"centred, larger than the screen", 0, 0, W + 50, H + 50, 2, 0, 0, 0, 0},
        {"out of sight", 5, 6, 200, 100, 3, 5, 6, -(200 + 1064), -(100 + 1064)},
        {"past the right and bottom edges", W - 20, H - 20, 200, 100, 0, W - e.width - 200, H - e.height - 100,
         W - e.width - 200, H - e.height - 100},
        {"relative without a parent: only the clamp", -30, -40, 200, 100, 1, -30, -40, -30, -40},
        {"centred on no parent: on the screen", 0, 0, 200, 100, 4, (W - (200 + e.width) - 1) / 2,
         (H - (100 + e.height) - 1) / 2, (W - (200 + e.width) - 1) / 2, (H - (100 + e.height) - 1) / 2},
    };
    for (const Case& c : cases) {
        // The call writes the position back into the record, so each case needs a fresh one.
        Record r(2, c.x, c.y, c.w, c.h, c.placement);
        const win::POINT at = FEN_ptPlaceFenetre(r.b, nullptr);
        EXPECT_EQ(r.x(), c.want_x) << c.what;
        EXPECT_EQ(r.y(), c.want_y) << c.what;
        EXPECT_EQ(at.x, c.create_x) << c.what;
        EXPECT_EQ(at.y, c.create_y) << c.what;
    }
}

TEST(WindowColours, TheBackgroundRecordByTheColourWord) {
    // For the word -1 the answer is a system index: 16 with the button-face byte, whatever the MDI
    // kind, else 13 for MDI kind 1 and 6 for kind 0. The word -2 takes the record's own RGB and
    // answers index 0.
    struct Case {
        int word;
        bool button_face;
        int mdi;
        std::uint8_t system;
        std::uint32_t rgb;
    } cases[] = {
        {-1, false, 0, 6, 0},     {-1, true, 0, 16, 0}, {-1, false, 1, 13, 0}, {-1, true, 1, 16, 0},
        {-2, false, 0, 0, 0x123456}, {-2, true, 1, 0, 0x123456},
    };
    for (const Case& c : cases) {
        Record r(0, 0, 0, 10, 10, 0);
        bytes::put_u16(r.b, descfen::Couleur, static_cast<std::uint16_t>(c.word));
        r.b[descfen::FondBouton] = c.button_face;
        bytes::put_u16(r.b, descfen::GenreMdi, static_cast<std::uint16_t>(c.mdi));
        // Set in each case, also those with a system colour, which must still answer an RGB of 0.
        // This shows that the colour word decides, not the presence of an RGB value.
        bytes::put_u32(r.b, descfen::Rgb, 0x123456);
        const COULEURCHAMP colour = FEN_CouleurFond(r.b);
        EXPECT_EQ(COULEUR_nIndexSysteme(colour.b), c.system) << c.word << " " << c.button_face << " " << c.mdi;
        EXPECT_EQ(COULEUR_dwRGB(colour.b), c.rgb) << c.word;
        EXPECT_EQ(COULEUR_nDefinie(&colour), 1);
    }
}

// Descriptions built by qxpack, the library started.
class Loading : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        dir = fs::temp_directory_path() / ("qx-load-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        // The library is started only when its entry point does not resolve yet, so a test that
        // finds it running does not start it again.
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        reinterpret_cast<qxw_entry::SetLangage>(FEN_pEntreeDescription("QXQXW_MULTI_vSetLangage"))(0, 5);
        // A title left pending by an earlier test would be taken by the first window of this one.
        QRBIB3_RazTitreSuivant();
    }
    void TearDown() override {
        // The windows go first, while the kit, the drive and the files they were loaded from are
        // still there.
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    // Builds one window description from its text.
    void build(const std::string& name, const std::string& text) {
        // The stream is a temporary: it is closed at the end of the statement, so qxpack reads a
        // complete file on the next lines.
        std::ofstream(dir / (name + ".toml")) << text;
        std::string out, err;
        ASSERT_EQ(qxpack::build({{(dir / (name + ".toml")).string()}, dir.string(), ""}, &out, &err), 0) << err;
    }
    std::uint16_t load(const char* name, CHARGEFENETRE* q) {
        *q = CHARGEFENETRE{};
        // With -1 in both, the request gives no position and the record's applies. The request is
        // cleared just before, so after a failed load its window pointer cannot be one left from
        // an earlier load.
        q->x = q->y = -1;
        return FEN_bChargeFenetre(name, q);
    }
    int live_windows() {
        int n = 0;
        for (int i = 0; i < table()->count; ++i) {
            // An entry of the table may have no window, or a window without a handle; neither
            // counts as live.
            FENCONTEXTE* w = table()->entries[i].window;
            if (w && w->handle) ++n;
        }
        return n;
    }
    fs::path dir;
};

TEST_F(Loading, AspectFlagsTheMenuBarRuleAndTheWindowStyle) {
    build("W", "[window]\nname = \"W\"\nsystem_menu = 1\nminimize_box = 1\nmaximize_box = 0\ntitle_bar = 0\n"
               "frame = \"sizing\"\nmenu = \"MAIN\"\n"
               "[[menu]]\nname = \"MAIN\"\n[[menu.entry]]\ncaption = \"File\"\n");
    build("D", "[window]\nname = \"D\"\nframe = \"dialog\"\nsystem_menu = 1\nminimize_box = 1\nmaximize_box = 1\n"
               "menu = \"MAIN\"\n[[menu]]\nname = \"MAIN\"\n[[menu.entry]]\ncaption = \"File\"\n");
    build("P", "[window]\nname = \"P\"\ntitle_bar = 0\nsystem_menu = 0\nminimize_box = 0\nmaximize_box = 0\n"
               "frame = \"thin\"\n");
    CHARGEFENETRE q;
    ASSERT_EQ(load("T:\\W", &q), charge::Chargee);
    FENCONTEXTE* w = q.window;
    // The system menu and minimise box force the title bar; the menu shows.
    EXPECT_EQ(w->aspect.flags, aspect::BarreTitre | aspect::MenuSysteme | aspect::BoiteReduire | aspect::BarreMenu);
    const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLongA(w->handle, win::GWL_STYLE));
    // The mask includes WS_POPUP and the expected value does not, so the comparison also proves
    // that this window is not a pop-up.
    EXPECT_EQ(style & (win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX | win::WS_THICKFRAME | win::WS_POPUP),
              win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX | win::WS_THICKFRAME);
    win::RECT outer{};
    win::GetWindowRect(w->handle, &outer);
    // The description gives no size and the client area is expected to be 300 by 200.
    // AdjustWindowRect grows it by the frame, the caption and one menu line, which gives the outer
    // size to compare with.
    win::RECT want{0, 0, 300, 200};
    win::AdjustWindowRect(&want, style, win::TRUE);
    EXPECT_EQ(outer.right - outer.left, want.right - want.left) << "the outer size counts the menu bar";
    EXPECT_EQ(outer.bottom - outer.top, want.bottom - want.top);

    // A dialog frame never gets the menu bar nor the boxes, and its system
    // menu greys sizing, minimising and maximising.
    ASSERT_EQ(load("T:\\D", &q), charge::Chargee);
    EXPECT_FALSE(q.window->aspect.flags & aspect::BarreMenu);
    const win::DWORD dialog = static_cast<win::DWORD>(win::GetWindowLongA(q.window->handle, win::GWL_STYLE));
    EXPECT_EQ(dialog & (win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX), 0u);
    EXPECT_TRUE(dialog & win::WS_DLGFRAME);
    EXPECT_TRUE(win::GetWindowLongA(q.window->handle, win::GWL_EXSTYLE) & win::WS_EX_DLGMODALFRAME);
    // FALSE asks for the window's own copy of the system menu, the one in which the commands were
    // greyed; TRUE would reset it.
    const win::HMENU system = win::GetSystemMenu(q.window->handle, win::FALSE);
    for (win::UINT command : {win::SC_SIZE, win::SC_MINIMIZE, win::SC_MAXIMIZE})
        EXPECT_TRUE(win::GetMenuState(system, command, win::MF_BYCOMMAND) & win::MF_GRAYED) << command;

    // No title-bar element at all: a pop-up.
    ASSERT_EQ(load("T:\\P", &q), charge::Chargee);
    EXPECT_TRUE(q.window->aspect.flags & aspect::Popup);
    const win::DWORD popup = static_cast<win::DWORD>(win::GetWindowLongA(q.window->handle, win::GWL_STYLE));
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. Masking with it and finding only WS_BORDER
    // shows that the pop-up has a thin border and no caption.
    EXPECT_EQ(popup & (win::WS_POPUP | win::WS_CAPTION | win::WS_BORDER), win::WS_POPUP | win::WS_BORDER);
}

TEST_F(Loading, ThePendingTitleWinsOnceAndTheRecordGetsItsOutputs) {
    build("T1", "[window]\nname = \"T1\"\ntitle = { fr = \"Titre\", en = \"Title\" }\nx = 20\ny = 30\n");
    // Set after SetUp has cleared the pending title and before the first load, which must use it
    // in place of the description's own.
    QRBIB3_nSetTitreSuivant("Pending");
    CHARGEFENETRE q;
    ASSERT_EQ(load("T:\\T1", &q), charge::Chargee);
    char text[64] = {};
    win::GetWindowTextA(q.window->handle, text, sizeof text);
    EXPECT_STREQ(text, "Pending");
    EXPECT_STREQ(q.window->aspect.title, "Pending");

    // The same description is loaded again while its first window is still open. The record read
    // below is found through the second window's own description numbers.
    CHARGEFENETRE second;
    ASSERT_EQ(load("T:\\T1", &second), charge::Chargee);
    win::GetWindowTextA(second.window->handle, text, sizeof text);
    EXPECT_STREQ(text, "Titre") << "the pending title is consumed by the first window only";

    // What the runtime wrote back into the record.
    const std::uint8_t* r = static_cast<const std::uint8_t*>(reinterpret_cast<qxw_entry::GetObj>(
        FEN_pEntreeDescription("QXQXW_pGetObj"))(second.window->params.description,
                                                 second.window->params.description_number));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[descfen::Etat], 0);
    EXPECT_EQ(bytes::get_u16(r, descfen::PlanCourant), 1);
    EXPECT_EQ(r[descfen::Octet1537], 0);
    // The record holds 32-bit values: the window object is stored as its arena slot, not as a
    // pointer, and the Windows handle as it is.
    EXPECT_EQ(bytes::get_u32(r, descfen::Fenetre), win::arena::slot_of(second.window));
    EXPECT_EQ(bytes::get_u32(r, descfen::Hwnd), second.window->handle);
    EXPECT_EQ(bytes::get_u32(r, descfen::ChampBarreEtat), 0u);
    EXPECT_EQ(bytes::get_u32(r, descfen::ContexteOle), 0u);
    // The request has no alias, so the window takes the name written in the description.
    EXPECT_STREQ(second.window->params.window_name, "T1");
    EXPECT_EQ(second.window->client[0], 20);
    EXPECT_EQ(second.window->client[1], 30);
    EXPECT_EQ(FEN_pGetObjetHwnd(second.window->handle), second.window) << "bound at creation";
}

TEST_F(Loading, TheNewWindowGetsItsMenuObjectOrMessage44AndTheCharacterOrder) {
    build("O", "[window]\nname = \"O\"\n");
    // The journal is emptied first, so a message found below can only come from this load.
    win::msgbox::clear_journal();
    CHARGEFENETRE q;
    ASSERT_EQ(load("T:\\O", &q), charge::Chargee);
    bool shown = false;
    // The box is recognised by the PDI number in its text, so its other wording may change without
    // breaking the test.
    for (const auto& box : win::msgbox::journal()) shown |= box.text.find("(PDI 00151)") != std::string::npos;
    // The field engine makes the hidden focus holder outside the tab order;
    // when it cannot, message 44 tells so and the window stays.
    if (CHAMPOBJET* holder = q.window->menu_object) {
        EXPECT_FALSE(shown);
        EXPECT_TRUE(holder->state & etat_champ::HorsOrdre);
    } else {
        EXPECT_TRUE(shown) << "message 44";
        EXPECT_TRUE(win::IsWindow(q.window->handle));
    }
    EXPECT_NE(TABLE_pGetOrdreCaracteres(), nullptr) << "built with the first window";
}

// A 2 x 2 24-bit picture, blue.
void write_picture(const fs::path& path) {
    // 54 bytes of headers and two rows of 8 bytes make 70. Bytes not written below stay zero,
    // which means no compression and no palette.
    std::uint8_t b[70] = {'B', 'M'};
    bytes::put_u32(b, 2, sizeof b);
    bytes::put_u32(b, 10, 54);
    bytes::put_u32(b, 14, 40);
    bytes::put_u32(b, 18, 2);
    bytes::put_u32(b, 22, 2);
    bytes::put_u16(b, 26, 1);
    bytes::put_u16(b, 28, 24);
    // Two pixels of three bytes make 6, and a row is padded to a multiple of four, hence the step
    // of 8. Pixels are stored blue first, so one 0xFF per pixel is enough; the last one lands at
    // 54 + 8 + 3 = 65.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 2; ++x) b[54 + row * 8 + x * 3] = 0xFF;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b), sizeof b);
}

TEST_F(Loading, TheBackgroundPictureIsLoadedForTheWindowAndReleasedWithIt) {
    write_picture(dir / "FOND.BMP");
    build("P", "[window]\nname = \"P\"\nbackground_picture = \"T:\\\\FOND.BMP\"\npicture_mode = 3\n"
               "background_transparent_magenta = 1\n");
    build("Q", "[window]\nname = \"Q\"\nbackground_picture = \"T:\\\\NOWHERE.BMP\"\n");
    build("R", "[window]\nname = \"R\"\nbackground_picture = \"T:\\\\FOND.BMP\"\n");
    // Counted before the loads, so the last check compares with what was there already and does
    // not assume an empty list.
    const int before = IMAGE_nImagesListe();
    CHARGEFENETRE p, q, r;
    // P and R name the same file but differ in the magenta byte, so the transparent colour has to
    // belong to each window's descriptor and not to the file.
    ASSERT_EQ(load("T:\\P", &p), charge::Chargee);
    const IMAGEDESC& picture = p.window->aspect.picture;
    const std::uint8_t* loaded = IMAGE_pChargee(&picture);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(bytes::get_u16(picture.b, imagedesc::Mode), 3);
    EXPECT_EQ(bytes::get_u32(picture.b, imagedesc::Transparente), 0xFF00FFu);
    EXPECT_EQ(bytes::get_u32(picture.b, imagedesc::Largeur), 2u);
    EXPECT_EQ(bytes::get_u32(loaded, imagechargee::Fenetre), p.window->handle) << "the window that shows it";

    // A picture that is not found leaves the descriptor empty; the window opens.
    ASSERT_EQ(load("T:\\Q", &q), charge::Chargee);
    EXPECT_EQ(IMAGE_pChargee(&q.window->aspect.picture), nullptr);
    EXPECT_TRUE(win::IsWindow(q.window->handle));
    // Without the magenta byte the picture has no transparent colour.
    ASSERT_EQ(load("T:\\R", &r), charge::Chargee);
    EXPECT_EQ(bytes::get_u32(r.window->aspect.picture.b, imagedesc::Transparente), 0xFFFFFFFFu);

    // Closed here and not left to the teardown, because the count must be read after the windows
    // are gone. The teardown then calls it again on a table whose windows are already closed.
    FEN_vFermeToutes(table());
    EXPECT_EQ(IMAGE_nImagesListe(), before) << "released with the windows";
}

// The screen's 0xRRGGBB at a point of a window's client area.
std::uint32_t client_pixel(win::HWND window, int x, int y) {
    // The probes are in client coordinates while the backend reads screen ones, so a probe stays
    // valid wherever the window was placed.
    win::POINT p{x, y};
    win::ClientToScreen(window, &p);
    return win::backend::screen_pixel(p.x, p.y);
}

TEST_F(Loading, TheWindowPaintsItsPictureInItsModeAndItsColourAround) {
    write_picture(dir / "FOND.BMP");
    constexpr std::uint32_t kBleu = 0x0000FF, kFond = 0x00FF00; // the picture, the window's colour
    // The picture is 2 by 2, so in mode 0 it covers (0,0) to (1,1) and the point (2,2) already
    // shows the window's colour. Modes 1 and 3 must cover the 100 by 80 client area: their far
    // probes would turn green if tiling or stretching stopped short.
    struct Case {
        const char* name;
        int mode;
        struct Probe {
            int x, y;
            std::uint32_t rgb;
        } probes[3];
    } cases[] = {
        {"NORMAL", 0, {{0, 0, kBleu}, {1, 1, kBleu}, {2, 2, kFond}}},
        {"TILED", 1, {{0, 0, kBleu}, {5, 7, kBleu}, {61, 45, kBleu}}},
        {"STRETCHED", 3, {{0, 0, kBleu}, {50, 40, kBleu}, {85, 45, kBleu}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.name, std::string("[window]\nname = \"") + c.name +
                          "\"\nwidth = 100\nheight = 80\nbackground_picture = \"T:\\\\FOND.BMP\"\n"
                          "picture_mode = " + std::to_string(c.mode) +
                          "\nbackground_colour = -2\nbackground_rgb = \"#00FF00\"\n");
        CHARGEFENETRE q;
        ASSERT_EQ(load(("T:\\" + std::string(c.name)).c_str(), &q), charge::Chargee);
        const win::HWND h = q.window->handle;
        win::ShowWindow(h, win::SW_SHOW);
        // UpdateWindow makes the window paint at once; without it the pixels could be read before
        // any painting.
        win::UpdateWindow(h);
        for (const auto& p : c.probes) EXPECT_EQ(client_pixel(h, p.x, p.y), p.rgb) << p.x << "," << p.y;
        // The window stays loaded until the teardown, so it is hidden to keep it from covering the
        // next case's window.
        win::ShowWindow(h, win::SW_HIDE);
    }
    // Without a picture the whole client area takes the window's colour.
    build("PLAIN", "[window]\nname = \"PLAIN\"\nbackground_colour = -2\nbackground_rgb = \"#00FF00\"\n");
    CHARGEFENETRE plain;
    ASSERT_EQ(load("T:\\PLAIN", &plain), charge::Chargee);
    win::ShowWindow(plain.window->handle, win::SW_SHOW);
    win::UpdateWindow(plain.window->handle);
    EXPECT_EQ(client_pixel(plain.window->handle, 0, 0), kFond);
    EXPECT_EQ(client_pixel(plain.window->handle, 30, 20), kFond);
}

TEST_F(Loading, AnOptionGroupGetsItsItemsAndItsCaptionOnTop) {
    // The items mix the two line ends, CR LF after the first and a lone LF after the second. Both
    // must separate, and no CR may stay at the end of \"Un\".
    build("G", "[window]\nname = \"G\"\nwidth = 300\nheight = 200\n\n[[field]]\nname = \"CHOICE\"\n"
               "kind = \"radio\"\nx = 10\ny = 10\nwidth = 200\nheight = 100\ncaption = \"Choix\"\n"
               "options = { items = \"Un\\r\\nDeux\\nTrois\", option_2 = 1 }\n");
    CHARGEFENETRE q;
    ASSERT_EQ(load("T:\\G", &q), charge::Chargee);
    // This fixture leaves the runtime's own field creator in place, so the group and its buttons
    // are real windows.
    ASSERT_EQ(FEN_bCreeContenu(q.window), win::TRUE);
    int count = 0;
    CHAMPOBJET* f = FEN_pChercheChamp(q.window, "CHOICE", &count);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, genre_champ::GroupeOptions);
    const char* texts[] = {"Un", "Deux", "Trois"};
    int previous_y = -1;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* o = CHAMP_pOption(f, i);
        ASSERT_NE(o, nullptr);
        // The option record holds its text as an arena slot, which has to be turned into a pointer
        // before it is read.
        EXPECT_STREQ(win::arena::ptr_as<const char>(bytes::get_u32(o, descoption::Texte)), texts[i]);
        const auto button = static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton));
        ASSERT_TRUE(win::IsWindow(button));
        const win::RECT r = placed(button);
        EXPECT_GT(r.top, previous_y) << "one column, down";
        // The group starts at y = 10 and its caption needs at least 16 lines, so no button may
        // start above 26.
        EXPECT_GE(r.top, 10 + 16) << "below the caption";
        previous_y = r.top;
    }
    // There are three options, numbered from 0; the first index past the end answers null.
    EXPECT_EQ(CHAMP_pOption(f, 3), nullptr);
    // The caption takes the top line of the group.
    win::RECT caption{};
    // The rectangle is relative to the group: its top is 0 although the group sits at y = 10 in
    // the window. The pixel scan below adds the 10 back.
    CHAMP_vRectLibelle(f, &caption);
    EXPECT_EQ(caption.top, 0);
    EXPECT_GT(caption.bottom, 8);
    EXPECT_LT(caption.bottom, 24);
    win::ShowWindow(q.window->handle, win::SW_SHOW);
    win::UpdateWindow(q.window->handle);
    int dark = 0;
    // Counts the black pixels in the first 50 columns of the caption's lines. A caption 16 high
    // gives 800 points, of which more than 10 must be black; the threshold is low so that the
    // exact font does not matter.
    for (int y = 10; y < 10 + caption.bottom; ++y)
        for (int x = 10; x < 60; ++x) dark += client_pixel(q.window->handle, x, y) == 0;
    EXPECT_GT(dark, 10) << "the caption is drawn";
}

TEST_F(Loading, TheRequestPositionReplacesTheRecordsOnlyWhenBothAreGiven) {
    build("R", "[window]\nname = \"R\"\nx = 20\ny = 30\n");
    CHARGEFENETRE q{};
    // The requests are filled by hand because load() would put -1 back into both coordinates. With
    // y missing, the x of 100 is ignored too and the window opens at the record's 20.
    q.x = 100;
    q.y = -1;
    ASSERT_EQ(FEN_bChargeFenetre("T:\\R", &q), charge::Chargee);
    EXPECT_EQ(q.window->client[0], 20);
    CHARGEFENETRE both{};
    both.x = 100;
    both.y = 110;
    // An alias in the request takes the place of the description's name \"R\" in the window's
    // parameters.
    std::strcpy(both.alias, "ALIAS");
    ASSERT_EQ(FEN_bChargeFenetre("T:\\R", &both), charge::Chargee);
    EXPECT_EQ(both.window->client[0], 100);
    EXPECT_EQ(both.window->client[1], 110);
    EXPECT_STREQ(both.window->params.window_name, "ALIAS");
}

TEST_F(Loading, SizeLimitsFixAWindowWithoutMaximiseBox) {
    build("S", "[window]\nname = \"S\"\nframe = \"thin\"\nmaximize_box = 0\n");
    CHARGEFENETRE q;
    ASSERT_EQ(load("T:\\S", &q), charge::Chargee);
    win::MINMAXINFO info{};
    win::SendMessageA(q.window->handle, win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&info));
    // The right and bottom of the normal rectangle are used as the window's width and height. The
    // least and the greatest tracking size both equal them, so the window cannot be resized.
    const int w = q.window->normal.right, h = q.window->normal.bottom;
    EXPECT_EQ(info.ptMinTrackSize.x, w);
    EXPECT_EQ(info.ptMaxTrackSize.y, h);
    // The code may resize it once by setting state bit 0x04 first.
    q.window->state |= 0x04;
    win::SendMessageA(q.window->handle, win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&info));
    // The structure is not cleared between the two messages and still holds the fixed size, so
    // 32767 and 0 prove that the handler wrote open limits this time.
    EXPECT_EQ(info.ptMaxTrackSize.x, 32767);
    EXPECT_EQ(info.ptMinTrackSize.x, 0);
    // Answering the message uses the bit up, so the next one finds the limits fixed again.
    EXPECT_FALSE(q.window->state & 0x04);
}

TEST_F(Loading, EachFailureAnswersItsCodeAndLeavesNothingLoaded) {
    build("OLD", "[window]\nname = \"OLD\"\nvariable_record_size = 48\n");
    std::ofstream(dir / "JUNK.QXW") << "not a description";
    build("J", "[project]\nname = \"J\"\n");
    // A missing file and a file that is no description answer the same code. A well-formed project
    // file, which is not a window, answers another, and a window whose variable records have size
    // 48 a third.
    struct Case {
        const char* name;
        std::uint16_t code;
    } cases[] = {
        {"T:\\MISSING", charge::Absente},
        {"T:\\JUNK.QXW", charge::Absente},
        {"T:\\J.QXP", charge::Invalide},
        {"T:\\OLD", charge::MauvaiseVersion},
    };
    for (const Case& c : cases) {
        CHARGEFENETRE q;
        EXPECT_EQ(load(c.name, &q), c.code) << c.name;
        EXPECT_EQ(q.window, nullptr) << c.name;
        EXPECT_EQ(live_windows(), 0) << c.name;
        // A load that fails late has already opened a description, which must not stay the current
        // one for the next load.
        EXPECT_EQ(FEN_pGetEnregistrementCourant(), nullptr) << c.name << ": no description stays current";
    }
    // The window's creation refused: no window, no object, no description,
    // no picture.
    write_picture(dir / "FOND.BMP");
    build("BIG", "[window]\nname = \"BIG\"\nbackground_picture = \"T:\\\\FOND.BMP\"\n");
    // Taken just before the refused creation. The description names a picture, so the count would
    // stay higher if the failure left one in the list.
    const int pictures = IMAGE_nImagesListe();
    // The runtime's window class is replaced by one of the same name and instance, so the loading
    // code runs unchanged and only the creation itself is made to fail.
    win::UnregisterClassA(FEN_pszClasseFenetre(), EXE_hGetInstance());
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = [](win::HWND, win::UINT msg, win::WPARAM, win::LPARAM) -> win::LRESULT {
        // Answering 0 to WM_NCCREATE makes Windows give up the creation and return no handle.
        return msg == win::WM_NCCREATE ? 0 : 1;
    };
    wc.lpszClassName = FEN_pszClasseFenetre();
    wc.hInstance = EXE_hGetInstance();
    ASSERT_TRUE(win::RegisterClassA(&wc));
    win::msgbox::clear_journal();
    CHARGEFENETRE q;
    EXPECT_EQ(load("T:\\BIG", &q), charge::EchecObjet);
    EXPECT_EQ(q.window, nullptr);
    EXPECT_EQ(live_windows(), 0);
    EXPECT_EQ(FEN_pGetEnregistrementCourant(), nullptr);
    bool shown = false;
    for (const auto& box : win::msgbox::journal()) shown |= box.text.find("(PDI 00024)") != std::string::npos;
    EXPECT_TRUE(shown) << "message 53";
    EXPECT_EQ(IMAGE_nImagesListe(), pictures);
    // The refusing class is removed, or later windows made with this class name would be refused
    // as well.
    win::UnregisterClassA(FEN_pszClasseFenetre(), EXE_hGetInstance());
}

TEST_F(Loading, TheExampleCardOnTheHeadlessScreen) {
    const fs::path card = fs::path(QX_FIXTURES) / ".." / ".." / "examples" / "contacts" / "card.toml";
    std::ifstream in(card);
    ASSERT_TRUE(in) << card;
    // The example's text is read whole and changed in memory only; the file in the examples
    // directory is not touched.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The card placed where the probes look, on an RGB background.
    text.replace(text.find("[window]\n"), 9, "[window]\nx = 100\ny = 80\nbackground_colour = \"rgb\"\n"
                                                 "background_rgb = \"#3060C0\"\n");
    build("CARD", text);
    CHARGEFENETRE q;
    ASSERT_EQ(load("T:\\CARD", &q), charge::Chargee);
    const win::HWND h = q.window->handle;
    win::ShowWindow(h, win::SW_SHOW);
    win::UpdateWindow(h);
    char title[64] = {};
    win::GetWindowTextA(h, title, sizeof title);
    EXPECT_STREQ(title, "Fiche");

    win::RECT outer{}, client{};
    win::GetWindowRect(h, &outer);
    win::GetClientRect(h, &client);
    win::POINT origin{0, 0};
    win::ClientToScreen(h, &origin);
    EXPECT_EQ(outer.left, 100) << "the window is where the description puts it";
    EXPECT_EQ(outer.top, 80);
    EXPECT_EQ(client.right, 260);
    EXPECT_EQ(client.bottom, 120);
    // What the outer width has beyond the 260 of the client area is split between the two sides:
    // an outer width of 266 gives a frame of 3.
    const int frame = (outer.right - outer.left - 260) / 2;
    EXPECT_EQ(origin.x, 100 + frame);
    // The bottom frame must be as thick as the side ones, so all the remaining height, the caption
    // included, lies above the client area.
    EXPECT_EQ(outer.bottom - origin.y - 120, frame) << "the caption above the client area, the frame below";

    const fs::path shot = dir / "card.png";
    ASSERT_TRUE(win::backend::screenshot(shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
    // Background inside the client area, caption colour in the title bar,
    // the frame at the window's edge.
    EXPECT_EQ(win::backend::screen_pixel(origin.x + 130, origin.y + 60), 0x3060C0u);
    EXPECT_EQ(win::backend::screen_pixel(origin.x, origin.y), 0x3060C0u);
    // The last pixel of a 260 by 120 client area; with the one at the origin it shows that the
    // background reaches opposite corners.
    EXPECT_EQ(win::backend::screen_pixel(origin.x + 259, origin.y + 119), 0x3060C0u);
    const std::uint32_t caption = win::GetSysColor(win::COLOR_ACTIVECAPTION);
    // GetSysColor answers with red in the low byte, while the backend reads 0xRRGGBB, so the outer
    // bytes change places: 0x800000 becomes 0x000080.
    const std::uint32_t caption_rgb = (caption & 0xFF) << 16 | (caption & 0xFF00) | (caption >> 16 & 0xFF);
    EXPECT_EQ(win::backend::screen_pixel(outer.right - 60, outer.top + metric(win::SM_CYDLGFRAME) + 3), caption_rgb);
    EXPECT_NE(win::backend::screen_pixel(outer.left, outer.top + 60), 0x3060C0u);
}


// The contents: menus, fields and euro links, with fields made by a
// recording dispatcher.
std::vector<std::string> created;
// The objects handed out by fake_field. The windows keep pointers to them, so they are freed only
// after the windows are closed.
std::vector<CHAMPOBJET*> fakes;
// The control given to the field named AMOUNT; 0 in the tests that make no such window.
win::HWND euro_window = 0;

// Takes the place of the runtime's field creator. It reads nothing but the name in the parameters,
// logs it in call order and answers a bare arena object, so the tests see which fields were asked
// for without making real ones. A call without parameters is not logged and answers null.
CHAMPOBJET* fake_field(FENCONTEXTE*, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                       void*, const void*, const void* parameters) {
    if (!parameters) return nullptr;
    const char* name = static_cast<const PARAMCHAMP*>(parameters)->name;
    created.emplace_back(name);
    auto* f = static_cast<CHAMPOBJET*>(win::arena::alloc(sizeof(CHAMPOBJET)));
    if (std::string(name) == "AMOUNT") f->euro_control = euro_window;
    fakes.push_back(f);
    return f;
}

// (code, value) pairs of the euro message a window received.
std::vector<std::pair<int, int>> euro_messages;

// Logs the euro message in order of arrival and still passes each message on, so the window can be
// created and destroyed normally.
win::LRESULT euro_procedure(win::HWND h, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (msg == kMessageOptionEuro) euro_messages.emplace_back(static_cast<int>(wparam), static_cast<int>(lparam));
    return win::DefWindowProcA(h, msg, wparam, lparam);
}

// Adds the fake creator and its logs to the loading fixture. The logs are globals because the
// creator and the window procedure are plain functions with no access to the fixture, so each test
// has to start by clearing them.
class Contents : public Loading {
protected:
    void SetUp() override {
        Loading::SetUp();
        created.clear();
        euro_messages.clear();
        FEN_vSetCreateurChamp(fake_field);
    }
    void TearDown() override {
        // The order matters: the creator is reset first, then the base teardown closes the
        // windows, and only then are the fake objects and the euro control they refer to released.
        FEN_vSetCreateurChamp(nullptr);
        Loading::TearDown();
        for (CHAMPOBJET* f : fakes) win::arena::free(f);
        fakes.clear();
        if (euro_window) win::DestroyWindow(euro_window);
        euro_window = 0;
    }
    // Loads a window and builds its contents; its window object.
    FENCONTEXTE* open_with_contents(const char* name) {
        CHARGEFENETRE q;
        // Loading comes first because the contents are built into the window it answers; a failure
        // of either step gives null, which the tests check before going on.
        if (load(name, &q) != charge::Chargee || !FEN_bCreeContenu(q.window)) return nullptr;
        return q.window;
    }
    static std::string item_text(win::HMENU m, int position) {
        char t[64] = {};
        win::GetMenuStringA(m, static_cast<win::UINT>(position), t, sizeof t, win::MF_BYPOSITION);
        return t;
    }
    // Looks the record up again at each call, through the numbers kept in the window's object, so
    // a test sees what the runtime has written since.
    const std::uint8_t* record(FENCONTEXTE* w) {
        return static_cast<const std::uint8_t*>(reinterpret_cast<qxw_entry::GetObj>(
            FEN_pEntreeDescription("QXQXW_pGetObj"))(w->description_number, w->description_part));
    }
};

TEST_F(Contents, TheMenuNumberIsKeptOnlyForAMenuThatExistsOutsideADialogFrame) {
    const std::string menu = "menu = \"MAIN\"\n[[menu]]\nname = \"MAIN\"\n[[menu.entry]]\ncaption = \"File\"\n";
    build("M", "[window]\nname = \"M\"\n" + menu);
    build("D", "[window]\nname = \"D\"\nframe = \"dialog\"\n" + menu);
    build("N", "[window]\nname = \"N\"\n");
    struct Case {
        const char* name;
        bool kept;
    } cases[] = {{"T:\\M", true}, {"T:\\D", false}, {"T:\\N", false}};
    for (const Case& c : cases) {
        CHARGEFENETRE q;
        ASSERT_EQ(load(c.name, &q), charge::Chargee) << c.name;
        // The number is read before and after the contents are built. For M it must come through
        // unchanged; D names a menu that exists, but its dialog frame sets the number to 0.
        const std::uint16_t before = bytes::get_u16(record(q.window), descfen::Menu);
        EXPECT_TRUE(FEN_bCreeContenu(q.window)) << c.name;
        const std::uint16_t after = bytes::get_u16(record(q.window), descfen::Menu);
        if (c.kept) {
            EXPECT_NE(after, 0) << c.name;
            EXPECT_EQ(after, before) << c.name;
        } else {
            EXPECT_EQ(after, 0) << c.name;
        }
    }
    // Without a window there is nothing to build, and the call answers false.
    EXPECT_FALSE(FEN_bCreeContenu(static_cast<FENCONTEXTE*>(nullptr)));
}

TEST_F(Contents, FieldsAreMadeAgainFromClearedRecordsAndPlanesWaitUntilShown) {
    build("F", "[window]\nname = \"F\"\n"
               "[[field]]\nname = \"ONE\"\nkind = \"edit\"\n"
               "[[field]]\nname = \"TWO\"\nkind = \"edit\"\nplane = 2\n");
    CHARGEFENETRE q;
    q = CHARGEFENETRE{};
    q.x = q.y = -1;
    // Asks for fields to be made only when their plane is shown. The request is filled by hand
    // because load() would clear this switch.
    q.deferred_planes = 1;
    ASSERT_EQ(FEN_bChargeFenetre("T:\\F", &q), charge::Chargee);
    ASSERT_TRUE(FEN_bCreeContenu(q.window));
    EXPECT_EQ(created, (std::vector<std::string>{"ONE"})) << "plane 2 is not shown";

    created.clear();
    // The answer is the number of fields made by this call: one for plane 2, then 0 when the same
    // plane is asked for again, as its field exists by then.
    EXPECT_EQ(FEN_nCreeChampsDescription(q.window, 2), 1);
    EXPECT_EQ(created, (std::vector<std::string>{"TWO"}));
    EXPECT_EQ(bytes::get_u16(record(q.window), descfen::PlanCourant), 2);
    EXPECT_EQ(FEN_nPlansDifferes(), 1) << "the switch stays set";
    EXPECT_EQ(FEN_nCreeChampsDescription(q.window, 2), 0) << "nothing left to create";
    // ONE was made with the contents, so nothing is created, but plane 1 becomes the current one
    // again. The rebuild below depends on that.
    EXPECT_EQ(FEN_nCreeChampsDescription(q.window, 1), 0);
    EXPECT_EQ(FEN_nCreeChampsDescription(nullptr, 1), 0);

    // The contents again: every record is cleared first, so the fields of
    // the current plane (1, the last one asked for) are made once more.
    created.clear();
    ASSERT_TRUE(FEN_bCreeContenu(q.window));
    EXPECT_EQ(created, (std::vector<std::string>{"ONE"}));
}

TEST_F(Contents, AEuroFieldsControlIsToldItsLink) {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = euro_procedure;
    wc.lpszClassName = "EUROTEST";
    wc.hInstance = EXE_hGetInstance();
    win::RegisterClassA(&wc);
    // A real window with its own procedure receives the messages. It must exist before the
    // contents are built, because fake_field gives its handle to AMOUNT at that moment.
    euro_window = win::CreateWindowExA(0, "EUROTEST", "", 0, 0, 0, 10, 10, 0, 0, EXE_hGetInstance(), nullptr);
    ASSERT_NE(euro_window, 0u);
    // Only AMOUNT names the link. PLAIN is a currency field as well, but without a link it must
    // add nothing to the messages.
    build("E", "[window]\nname = \"E\"\n"
               "[[euro]]\nname = \"L\"\nmode = 3\ncurrency = 978\noption_1 = 4\noption_2 = 5\noption_3 = 6\n"
               "companion = \"NOWHERE\"\ndigits = 0x25\n"
               "[[field]]\nname = \"AMOUNT\"\nkind = \"currency\"\neuro = \"L\"\n"
               "[[field]]\nname = \"PLAIN\"\nkind = \"currency\"\n");
    CHARGEFENETRE q;
    ASSERT_EQ(load("T:\\E", &q), charge::Chargee);
    ASSERT_TRUE(FEN_bCreeContenu(q.window));
    // No companion resolves: code 3 carries 0; code 10 is 6 minus the high
    // four bits of the digits byte.
    const std::vector<std::pair<int, int>> want{{1, 3}, {2, 978}, {3, 0}, {5, 5}, {6, 6}, {7, 4}, {8, 5}, {10, 4}};
    // Compares the order and the number of the messages as well as their values: code 1 carries
    // the mode 3, code 2 the currency 978, and with digits 0x25 code 10 carries 6 - 2 = 4.
    EXPECT_EQ(euro_messages, want);
    win::UnregisterClassA("EUROTEST", EXE_hGetInstance());
}


TEST_F(Contents, TheMenuBarIsBuiltFromItsRecordsAndGoesWithTheWindow) {
    build("M", "[window]\nname = \"M\"\nmenu = \"MAIN\"\n[[menu]]\nname = \"MAIN\"\n"
               "[[menu.entry]]\nnumber = 1\ncaption = \"File:Files of the card\"\nname = \"FILE\"\n"
               "[[menu.entry]]\nnumber = 2\ncaption = \"Open\\\\tCtrl+O\"\nlevel = 1\n"
               "[[menu.entry]]\nseparator = 1\nlevel = 1\n"
               "[[menu.entry]]\nnumber = 3\ncaption = \"Quit\"\nlevel = 1\ndisplay = 2\n"
               "[[menu.entry]]\nnumber = 4\ncaption = \"Edit\"\n"
               "[[menu.entry]]\nnumber = 5\ncaption = \"Deep\"\nlevel = 2\n"
               "[[menu.entry]]\nnumber = 6\ncaption = \"Hidden\"\ndisplay = 1\n"
               "[[menu.entry]]\nnumber = 7\ncaption = \"Check\"\nchecked = 1\n");
    FENCONTEXTE* w = open_with_contents("T:\\M");
    ASSERT_NE(w, nullptr);
    const win::HWND h = w->handle;
    const win::HMENU bar = win::GetMenu(h);
    ASSERT_NE(bar, 0u);
    const auto text = item_text;
    // The invisible option keeps no item; the checked one is checked.
    ASSERT_EQ(win::GetMenuItemCount(bar), 3);
    // The caption in the description is \"File:Files of the card\"; the item shows only the part
    // before the colon.
    EXPECT_EQ(text(bar, 0), "File");
    EXPECT_EQ(text(bar, 1), "Edit");
    EXPECT_EQ(text(bar, 2), "Check");
    // The option's number serves as its command id, so the checked option is found by 7, not by
    // its position.
    EXPECT_TRUE(win::GetMenuState(bar, 7, win::MF_BYCOMMAND) & win::MF_CHECKED);
    // The File menu: a tab escape, a separator, a greyed option; the level-2
    // option after a level-0 one hangs under the option last made at level 1.
    const win::HMENU file = win::GetSubMenu(bar, 0);
    ASSERT_NE(file, 0u);
    // The record's name is \"FILE\" and the lookup asks for \"file\": case does not count.
    EXPECT_EQ(MENU_hGetSousMenu("file", h), file);
    ASSERT_EQ(win::GetMenuItemCount(file), 3);
    // The description holds a backslash and a t, which TOML leaves as two characters; turning them
    // into a tab is the work of the menu code.
    EXPECT_EQ(text(file, 0), "Open\tCtrl+O");
    EXPECT_TRUE(win::GetMenuState(file, 1, win::MF_BYPOSITION) & win::MF_SEPARATOR);
    EXPECT_TRUE(win::GetMenuState(file, 2, win::MF_BYPOSITION) & win::MF_GRAYED);
    const win::HMENU quit = win::GetSubMenu(file, 2);
    ASSERT_NE(quit, 0u);
    EXPECT_EQ(text(quit, 0), "Deep");
    // Edit stands just before Deep in the records but gets no submenu, since Deep belongs under an
    // option of level 1.
    EXPECT_EQ(win::GetSubMenu(bar, 1), 0u);

    // The option records: the help text after the colon, the command ids
    // written back into the description.
    MENUFEN* mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), h);
    ASSERT_NE(mf, nullptr);
    const MENUOPTION* first = MENU_pGetOptionId(mf->first, 1, win::TRUE);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->help, "Files of the card");
    EXPECT_EQ(MENU_pChercheOption(mf->first->first, "file", 0), first);
    // Without a name the search goes by number. Option 5 is Deep, and its parent is Quit, number
    // 3, as in the Windows menu above.
    EXPECT_EQ(MENU_pChercheOption(mf->first->first, nullptr, 5)->parent->number, 3);
    const std::uint8_t* r = record(w);
    // The entries are in another object of the library, found by the menu store and the menu
    // number that the window's record holds.
    const std::uint32_t store = bytes::get_u32(r, descfen::StockMenus);
    const auto* entries = static_cast<const std::uint8_t*>(
        reinterpret_cast<qxw_entry::GetObj>(FEN_pEntreeDescription("QXQXW_pGetObj"))(store, bytes::get_u16(r, descfen::Menu)));
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(bytes::get_u16(entries, 2), 1);
    // Entry records are 61 bytes long with the command id at offset 2. Deep is the sixth record,
    // index 5, so its id is read at byte 307.
    EXPECT_EQ(bytes::get_u16(entries + 5 * 61, 2), 5);
    EXPECT_EQ(bytes::get_u16(entries + 2 * 61, 2), 0) << "a separator keeps no command id";

    // Closing the window destroys its menus.
    FEN_vFermeToutes(table());
    // The window is gone, so the handle is only a key here: no menu record may still be found
    // under it.
    EXPECT_EQ(MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), h), nullptr);
    EXPECT_FALSE(win::IsMenu(bar));
    EXPECT_FALSE(win::IsMenu(file));
}


TEST_F(Contents, OptionsShownAgainLandBetweenTheirNeighboursAndWindowListsFilterThem) {
    build("S", "[window]\nname = \"S\"\nmenu = \"MAIN\"\n[[menu]]\nname = \"MAIN\"\n"
               "[[menu.entry]]\nnumber = 1\ncaption = \"A:Help of A\"\n"
               "[[menu.entry]]\nnumber = 2\ncaption = \"B\"\ndisplay = 1\n"
               "[[menu.entry]]\nnumber = 3\ncaption = \"C\"\n"
               "[[menu.entry]]\nnumber = 4\ncaption = \"D\"\nwindow_list = \"CHILD1,CHILD2\"\n");
    FENCONTEXTE* w = open_with_contents("T:\\S");
    ASSERT_NE(w, nullptr);
    const win::HWND h = w->handle;
    const win::HMENU bar = win::GetMenu(h);
    // Joins the captions in the order of the bar, so one comparison checks which options are there
    // and where they stand.
    const auto items = [&] {
        std::string out;
        for (int i = 0; i < win::GetMenuItemCount(bar); ++i) out += item_text(bar, i);
        return out;
    };
    EXPECT_EQ(items(), "AC") << "B is invisible, D lists other windows";
    MENUFEN* mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), h);
    ASSERT_NE(mf, nullptr);
    // An invisible option has no item in the bar but keeps its record, which is what makes it
    // possible to show it again.
    MENUOPTION* b = MENU_pGetOptionId(mf->first, 2, win::TRUE);
    ASSERT_NE(b, nullptr);
    // State 0 puts the item back between A and C, the place its record has, and not at the end of
    // the bar.
    MENU_SetEtatOption(b, 0);
    EXPECT_EQ(items(), "ABC");
    MENU_SetEtatOption(b, etat_option::Grise);
    EXPECT_EQ(items(), "ABC");
    EXPECT_TRUE(win::GetMenuState(bar, 1, win::MF_BYPOSITION) & win::MF_GRAYED) << "changed in place";
    MENU_SetEtatOption(b, etat_option::Invisible);
    EXPECT_EQ(items(), "AC");

    // D is shown only for a name that stands whole in its list: \"CHILD\" is merely the beginning
    // of two entries and hides it, and so does an empty name. B stays out throughout, because the
    // filter does not undo its invisible state.
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {{"CHILD2", "ACD"}, {"CHILD", "AC"}, {"CHILD1", "ACD"}, {"", "AC"}};
    for (const Case& c : cases) {
        MENU_vFiltreFenetre(w, c.name);
        EXPECT_EQ(items(), c.shown) << c.name;
    }
    EXPECT_STREQ(MENU_pszTexteAide(w, 1), "Help of A");
    // A number that no option has answers null, not an empty text.
    EXPECT_EQ(MENU_pszTexteAide(w, 99), nullptr);
}

} // namespace
} // namespace qx::test
