// Windows rendered into bitmap files: one file per pane, named from the base
// name, each showing the frame, caption and its boxes, the menu bar, the
// background and the fields of its pane; the file names, the hidden-field
// rule, the caption font from the registry, and the scroll-bar drawing.
#include "built_window_kit.h"
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "drawing/window_bitmaps.h"
#include "drawing/window_parts.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "foundation/file_system.h"
#include "functions/window_library.h"
#include "language/identity_texts.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "lists/tab_descriptor.h"
#include "lists/tab_strip.h"
#include "support/frame_kit.h"
#include "win/gdi.h"
#include "win/gdi_dc.h"
#include "win/gdi_objects.h"
#include "win/rect.h"
#include "win/registry.h"
#include "win/scrollbar.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/field_links.h"
#include "windows/field_names.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// A window with a caption (no maximise box), a menu bar, a coloured
// background, a field on each of two panes, a field outside the panes, a
// button and a scroll bar.
constexpr const char* kPages = R"(
[window]
name = "PAGES"
title = { fr = "Pages", en = "Pages" }
x = 40
y = 30
width = 320
height = 220
maximize_box = 0
background_colour = -2
background_rgb = 0x00406080
menu = "MAIN"
status_bar = 1

[[field]]
name = "FIRST"
kind = "edit"
x = 10
y = 10
width = 100
height = 22
tab_pane = "ONE"
options = { value_type = 0 }

[[field]]
name = "SECOND"
kind = "edit"
x = 10
y = 60
width = 100
height = 22
tab_pane = "TWO"
options = { value_type = 0 }

[[field]]
name = "ALWAYS"
kind = "edit"
x = 150
y = 10
width = 100
height = 22
options = { value_type = 0 }

[[field]]
name = "OK"
kind = "button"
x = 150
y = 100
caption = { fr = "OK", en = "OK" }

[[field]]
name = "CHOICE"
kind = "combo"
x = 10
y = 130
width = 120
height = 24

[[field]]
name = "BAR"
kind = "scroll_bar"
x = 280
y = 10
width = 16
height = 120

[[menu]]
name = "MAIN"
[[menu.entry]]
name = "FILE"
caption = { fr = "&Fichier", en = "&File" }
[[menu.entry]]
name = "QUIT"
level = 1
caption = { fr = "&Quitter", en = "&Quit" }
)";

// A 24-bit bitmap file read back: its size and pixels (0x00RRGGBB).
struct Fichier {
    int width = 0, height = 0, bits = 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t offset = 0;
    static std::uint32_t u32(const std::uint8_t* p) {
        return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    }
    explicit Fichier(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return;
        offset = u32(&bytes[10]);
        width = static_cast<int>(u32(&bytes[18]));
        height = static_cast<int>(u32(&bytes[22]));
        bits = bytes[28] | bytes[29] << 8;
    }
    std::uint32_t pixel(int x, int y) const {
        const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        const std::size_t at = offset + static_cast<std::size_t>(height - 1 - y) * row +
                               static_cast<std::size_t>(x) * 3;
        if (x < 0 || y < 0 || x >= width || y >= height || at + 3 > bytes.size())
            return 0xFFFFFFFFu;
        return std::uint32_t(bytes[at + 2]) << 16 | bytes[at + 1] << 8 | bytes[at];
    }
};

std::uint32_t rgb(win::COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

class WindowBitmaps : public BuiltWindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        start("qx-window-bitmaps-");
        std::filesystem::create_directories(dir / "OUT.V2");
        const fs::path source = dir / "pages.toml";
        std::ofstream(source) << kPages;
        open_built(source.string(), "PAGES");
        ASSERT_EQ(ONGLET_bCreeVolets(w->fields, 1), win::TRUE);
    }
    // The pane pseudo-fields in ring order.
    std::vector<std::string> panes() {
        std::vector<std::string> names;
        for (CHAMPOBJET* p = w->pane_fields->next; p != w->pane_fields; p = p->next)
            names.push_back(p->name);
        return names;
    }
    // A field's control rectangle in the window rectangle.
    win::RECT in_image(const char* name) {
        CHAMPOBJET* f = named(name);
        EXPECT_NE(f, nullptr) << name;
        win::RECT r{}, outer{};
        if (!f) return r;
        win::GetWindowRect(CHAMP_hGetHwnd(f), &r);
        win::GetWindowRect(w->handle, &outer);
        win::OffsetRect(&r, -outer.left, -outer.top);
        return r;
    }
};

TEST_F(WindowBitmaps, OneFilePerPaneNamedFromTheBaseName) {
    // The window's panes: the default pane, then those its fields name.
    const std::vector<std::string> names = panes();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "ONE");
    EXPECT_EQ(names[2], "TWO");
    EXPECT_EQ(IMAGE_nNbPlans(w), 3);
    // A dot in a folder's name stays: only the file loses its extension.
    EXPECT_EQ(IMAGE_nImageFenetre(w, "T:\\OUT.V2\\ECRAN.BMP", win::TRUE), 3);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir / "OUT.V2"))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"ECRAN.B01", "ECRAN.B02", "ECRAN.B03"}));
    EXPECT_FALSE(fs::exists(dir / "OUT.B01"));

    win::RECT outer{};
    win::GetWindowRect(w->handle, &outer);
    const win::RECT first = in_image("FIRST"), second = in_image("SECOND"),
                    always = in_image("ALWAYS");
    const std::uint32_t white = rgb(win::GetSysColor(win::COLOR_WINDOW));
    const std::uint32_t background = rgb(GDI_dwGetCouleur(&w->aspect.background));
    ASSERT_NE(background, white);
    struct Case {
        const char* file;
        bool first_shown, second_shown;
    } cases[] = {
        {"ECRAN.B01", false, false}, {"ECRAN.B02", true, false}, {"ECRAN.B03", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Fichier image(dir / "OUT.V2" / c.file);
        ASSERT_EQ(image.bits, 24);
        EXPECT_EQ(image.width, outer.right - outer.left);
        EXPECT_EQ(image.height, outer.bottom - outer.top);
        // An edit shows its background inside its box; a field of another
        // pane leaves the window's background.
        EXPECT_EQ(image.pixel((first.left + first.right) / 2, (first.top + first.bottom) / 2),
                  c.first_shown ? white : background);
        EXPECT_EQ(image.pixel((second.left + second.right) / 2, (second.top + second.bottom) / 2),
                  c.second_shown ? white : background);
        EXPECT_EQ(image.pixel((always.left + always.right) / 2, (always.top + always.bottom) / 2),
                  white);
    }
    // The last image's pane stays shown.
    EXPECT_EQ(CHAMP_nGetEtat(named("SECOND"), 0) & etat_champ::Invisible, 0);
    EXPECT_NE(CHAMP_nGetEtat(named("FIRST"), 0) & etat_champ::Invisible, 0);
}

TEST_F(WindowBitmaps, FrameCaptionBoxesMenuBackgroundAndFieldsAtTheirPlaces) {
    ASSERT_EQ(IMAGE_nImageFenetre(w, "T:\\SHOT", win::TRUE), 3);
    const Fichier image(dir / "SHOT.B02");
    ASSERT_EQ(image.bits, 24);
    COULEURS3D s{};
    GDI_vCouleurs3D(&s, GDI_bAspect3D());
    win::RECT outer{};
    win::GetWindowRect(w->handle, &outer);
    win::POINT client{0, 0};
    win::ClientToScreen(w->handle, &client);
    const int width = outer.right - outer.left;
    const int client_top = client.y - outer.top;
    // A sizing frame: the raised bevel, then two pixels of face.
    EXPECT_EQ(image.pixel(0, 0), rgb(s.highlight));
    EXPECT_EQ(image.pixel(width - 1, 40), rgb(s.frame));
    EXPECT_EQ(image.pixel(2, 40), rgb(s.face));
    EXPECT_EQ(image.pixel(3, 40), rgb(s.face));
    // The caption band from (4, 4), SM_CYCAPTION - 1 high, in the caption
    // colour away from the title and the boxes.
    const int cy = win::GetSystemMetrics(win::SM_CYCAPTION),
              size = win::GetSystemMetrics(win::SM_CXSIZE);
    const std::uint32_t caption = rgb(win::GetSysColor(win::COLOR_ACTIVECAPTION));
    const int edge = 4;
    EXPECT_EQ(image.pixel(width / 2 + 20, edge), caption);
    EXPECT_EQ(image.pixel(width / 2 + 20, edge + cy - 2), caption);
    EXPECT_NE(image.pixel(width / 2 + 20, edge + cy - 1), caption);
    // The close box: raised, its glyph's first point in the frame colour
    // (box inside at right - size + 2, top + 4).
    const int right = width - edge, box_top = edge + 2;
    EXPECT_EQ(image.pixel(right - size, box_top), rgb(s.highlight));
    EXPECT_EQ(image.pixel(right - size + 2 + 2, box_top + 2 + 1), rgb(s.frame));
    // The maximise box is disabled (no maximise style): its glyph embossed,
    // shadow at the point and highlight one pixel down-right.
    const int max_left = right - 2 * size + 2;
    EXPECT_EQ(image.pixel(max_left + 1, box_top + 2 + 0), rgb(s.shadow));
    EXPECT_EQ(image.pixel(max_left + 2, box_top + 2 + 5), rgb(s.highlight));
    // The minimise box is enabled: its glyph in the frame colour.
    const int min_left = right - 3 * size + 2 + 2;
    EXPECT_EQ(image.pixel(min_left + 2, box_top + 2 + 7), rgb(s.frame));
    // The menu band under the caption, to the client area, in the menu
    // colour right of its items.
    const std::uint32_t menu = rgb(win::GetSysColor(win::COLOR_MENU));
    EXPECT_EQ(image.pixel(width - 10, edge + cy), menu);
    EXPECT_EQ(image.pixel(width - 10, client_top - 1), menu);
    // The client background in the window's colour.
    const std::uint32_t background = rgb(GDI_dwGetCouleur(&w->aspect.background));
    EXPECT_EQ(image.pixel(client.x - outer.left + 5, client_top + 180), background);
    // The button's released face: outlined twice in the window frame colour,
    // then its light edge, and inside it what lies under the button (its
    // creator leaves the face colour undefined); and the scroll bar: its first arrow
    // box raised, its track in the system's scroll-bar colour (the field
    // defines none).
    const win::RECT ok = in_image("OK"), bar = in_image("BAR");
    const int ok_x = (ok.left + ok.right) / 2;
    for (int y : {ok.top, ok.top + 1})
        EXPECT_EQ(image.pixel(ok_x, y), rgb(win::GetSysColor(win::COLOR_WINDOWFRAME))) << y;
    EXPECT_EQ(image.pixel(ok_x, ok.top + 2), rgb(win::GetSysColor(win::COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(image.pixel(ok.left + 5, ok.top + 5), background);
    EXPECT_EQ(image.pixel(bar.left, bar.top), rgb(s.highlight));
    EXPECT_EQ(image.pixel(bar.left + 8, bar.top + 60), rgb(win::GetSysColor(win::COLOR_SCROLLBAR)));
    // The combo box: its sunken edge, its edit area, its drop button with
    // the arrow.
    const win::RECT e = in_image("CHOICE");
    const win::RECT b{e.right - 17, e.top + 2, e.right - 3, e.bottom - 3};
    const int middle = b.top + (b.bottom - b.top) / 2;
    EXPECT_EQ(image.pixel(e.left, e.top + 5), rgb(s.shadow));
    EXPECT_EQ(image.pixel(e.left + 1, e.top + 5), rgb(s.frame));
    EXPECT_EQ(image.pixel(e.left + 5, e.top + 5), rgb(win::GetSysColor(win::COLOR_WINDOW)));
    EXPECT_EQ(image.pixel(b.left + 3, b.top + 3), rgb(s.face));
    EXPECT_EQ(image.pixel(b.left + 6, middle), rgb(s.frame));
    EXPECT_EQ(image.pixel(b.left + 7, middle + 1), rgb(s.frame));
    // The status bar along the bottom of the client area: raised, on the
    // face colour.
    CHAMPOBJET* status = nullptr;
    for (CHAMPOBJET* f = w->fields->creation_next; f != w->fields; f = f->creation_next)
        if (f->type == genre_champ::BarreMessage) status = f;
    ASSERT_NE(status, nullptr);
    win::RECT bar_rect{};
    win::GetWindowRect(status->main_window, &bar_rect);
    win::OffsetRect(&bar_rect, -outer.left, -outer.top);
    EXPECT_EQ(image.pixel(bar_rect.left + 1, bar_rect.top + 1), rgb(s.highlight));
    int face = 0;
    for (int x = bar_rect.left; x < bar_rect.right; ++x)
        face += image.pixel(x, (bar_rect.top + bar_rect.bottom) / 2) == rgb(s.face);
    EXPECT_GT(face, (bar_rect.right - bar_rect.left) / 2);
}

TEST_F(WindowBitmaps, WithoutPanesOneFileNamedBmpAndBadBasesWriteNothing) {
    // A window without panes or tabs: the panes' ring emptied.
    CHAMPOBJET* ring = w->pane_fields;
    CHAMPOBJET* saved_next = ring->next;
    CHAMPOBJET* saved_previous = ring->previous;
    ring->next = ring->previous = ring;
    EXPECT_EQ(IMAGE_nNbPlans(w), 0);
    EXPECT_EQ(IMAGE_nImageFenetre(w, "T:\\ALONE.XYZ", win::TRUE), 1);
    EXPECT_TRUE(fs::exists(dir / "ALONE.BMP"));
    EXPECT_EQ(Fichier(dir / "ALONE.BMP").bits, 24);
    // A folder that does not exist, a name too long and no name: none
    // written.
    EXPECT_EQ(IMAGE_nImageFenetre(w, "T:\\NOWHERE\\X", win::TRUE), 0);
    EXPECT_EQ(IMAGE_nImageFenetre(w, ("T:\\" + std::string(300, 'A')).c_str(), win::TRUE), 0);
    EXPECT_EQ(IMAGE_nImageFenetre(w, nullptr, win::TRUE), 0);
    EXPECT_EQ(IMAGE_nImageFenetre(nullptr, "T:\\X", win::TRUE), 0);
    ring->next = saved_next;
    ring->previous = saved_previous;
}

TEST_F(WindowBitmaps, FrameAndCaptionByStyle) {
    COULEURS3D s{};
    GDI_vCouleurs3D(&s, GDI_bAspect3D());
    const int cy = win::GetSystemMetrics(win::SM_CYCAPTION),
              size = win::GetSystemMetrics(win::SM_CXSIZE);
    const win::COLORREF caption = win::GetSysColor(win::COLOR_ACTIVECAPTION);
    win::RECT outer{};
    win::GetWindowRect(w->handle, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const win::HDC screen = win::GetDC(0);
    const win::HDC dc = win::CreateCompatibleDC(screen);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, width, height);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    const win::LONG style = win::GetWindowLongA(w->handle, win::GWL_STYLE);
    constexpr win::COLORREF kUntouched = 0x00010203;
    struct Case {
        const char* what;
        win::DWORD style;
        win::POINT menu_at;
        win::COLORREF corner;
        bool min_max; // the minimise and maximise boxes drawn
    } cases[] = {
        {"sizing frame and caption with its boxes",
         win::WS_THICKFRAME | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX |
             win::WS_MAXIMIZEBOX,
         {4, 4 + cy - 1},
         s.highlight,
         true},
        {"dialog frame and caption, the close box alone",
         win::WS_CAPTION | win::WS_SYSMENU,
         {3, 3 + cy - 1},
         s.highlight,
         false},
        {"dialog frame without caption", win::WS_DLGFRAME, {3, 3}, s.highlight, false},
        {"a thin border", win::WS_BORDER, {1, 1}, win::GetSysColor(win::COLOR_WINDOWFRAME), false},
        {"no frame", win::WS_POPUP, {0, 0}, kUntouched, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const win::RECT all{0, 0, width, height};
        const win::HBRUSH brush = win::CreateSolidBrush(kUntouched);
        win::FillRect(dc, &all, brush);
        win::DeleteObject(brush);
        win::SetWindowLongA(w->handle, win::GWL_STYLE,
                            static_cast<win::LONG>(c.style | win::WS_CHILD));
        win::POINT at{-1, -1};
        IMAGE_vDessineCadreFenetre(dc, w, win::FALSE, &at);
        EXPECT_EQ(at.x, c.menu_at.x);
        EXPECT_EQ(at.y, c.menu_at.y);
        EXPECT_EQ(win::GetPixel(dc, 0, 0), c.corner);
        const bool captioned = (c.style & win::WS_CAPTION) == win::WS_CAPTION;
        const int right = width - c.menu_at.x, top = c.menu_at.x;
        // Away from the title: the caption colour, or what was there.
        EXPECT_EQ(win::GetPixel(dc, width / 2 + 20, top + 1), captioned ? caption : kUntouched);
        if (!captioned) continue;
        EXPECT_EQ(win::GetPixel(dc, right - size, top + 2), s.highlight) << "the close box";
        EXPECT_EQ(win::GetPixel(dc, right - 2 * size, top + 2), c.min_max ? s.highlight : caption)
            << "the maximise box";
        EXPECT_EQ(win::GetPixel(dc, right - 3 * size + 2, top + 2),
                  c.min_max ? s.highlight : caption)
            << "the minimise box";
    }
    win::SetWindowLongA(w->handle, win::GWL_STYLE, style);
    win::SelectObject(dc, old);
    win::DeleteObject(bitmap);
    win::DeleteDC(dc);
    win::ReleaseDC(0, screen);
}

TEST_F(WindowBitmaps, TheLanguageOpensRendersAndClosesAWindowFromItsFolder) {
    // The window is described in T:\\DESK; the files go to the folder of
    // its name, the current folder and drive being put back after.
    std::filesystem::create_directories(dir / "DESK");
    std::filesystem::copy_file(dir / "PAGES.QXW", dir / "DESK" / "PAGES.QXW");
    ASSERT_TRUE(FIC_bChangeRepertoire("C:\\"));
    const char drive = FIC_cGetDisqueCourant();
    char before[261] = {};
    ASSERT_TRUE(FIC_bRepertoireDisque(0, before, sizeof before));
    struct Case {
        const char* what;
        int arguments;
        std::int32_t every;
        const char* base;
        std::uint16_t files;
    } cases[] = {
        {"every pane, by default", 2, 0, "SHOT", 3},
        {"the third argument false", 3, 0, "FLAT.BMP", 3},
        {"a folder that does not exist", 2, 0, "NOWHERE\\X", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame frame(static_cast<std::uint16_t>(c.arguments),
                    static_cast<std::uint16_t>(c.arguments - 2));
        frame.text(1, "T:\\DESK\\PAGES");
        frame.text(2, c.base);
        if (c.arguments == 3) frame.value<std::int32_t>(3, c.every, 4);
        QRBIB3_bImageFenetre(frame.f);
        EXPECT_EQ(frame.result_u16(), c.files);
        EXPECT_EQ(FIC_cGetDisqueCourant(), drive);
        char after[261] = {};
        ASSERT_TRUE(FIC_bRepertoireDisque(0, after, sizeof after));
        EXPECT_STREQ(after, before);
        // The rendered window is gone again.
        int alive = 0;
        for (std::int16_t i = 0; i < table()->count; ++i) {
            FENCONTEXTE* other = table()->entries[i].window;
            alive += other && other != w && FEN_bEstValide(table(), other) &&
                     std::strcmp(other->params.window_name, "PAGES") == 0;
        }
        EXPECT_EQ(alive, 0);
    }
    EXPECT_TRUE(fs::exists(dir / "DESK" / "SHOT.B01"));
    EXPECT_TRUE(fs::exists(dir / "DESK" / "SHOT.B03"));
    EXPECT_TRUE(fs::exists(dir / "DESK" / "FLAT.B02"));
    EXPECT_EQ(Fichier(dir / "DESK" / "SHOT.B02").bits, 24);
    // A window that cannot be opened writes nothing.
    Frame missing(2, 0);
    missing.text(1, "T:\\DESK\\NOSUCH");
    missing.text(2, "NONE");
    QRBIB3_bImageFenetre(missing.f);
    EXPECT_EQ(missing.result_u16(), 0);
    EXPECT_FALSE(fs::exists(dir / "DESK" / "NONE.BMP"));
}

TEST_F(WindowBitmaps, ATabFieldWithMoreItemsThanPanesGivesAnImagePerItem) {
    // A tab field of five items on the creation ring (without a control: it
    // paints nothing itself).
    auto* descriptor = static_cast<std::uint8_t*>(MEM_pAlloue(desconglet::Taille, gmem::MoveableZero));
    ASSERT_NE(descriptor, nullptr);
    bytes::put_u16(descriptor, desconglet::NbItems, 5);
    CHAMPOBJET tab{};
    tab.type = genre_champ::Onglet;
    tab.descriptor = descriptor;
    tab.window = w;
    CHAMPOBJET* head = w->fields;
    tab.creation_previous = head->creation_previous;
    tab.creation_next = head;
    head->creation_previous->creation_next = &tab;
    head->creation_previous = &tab;
    EXPECT_EQ(IMAGE_nNbPlans(w), 5);
    const std::int16_t written = IMAGE_nImageFenetre(w, "T:\\TABS", win::TRUE);
    tab.creation_previous->creation_next = head;
    head->creation_previous = tab.creation_previous;
    MEM_Libere(descriptor);
    ASSERT_EQ(written, 5);
    // Images 4 and 5 have no pane of their own: the last pane stays shown.
    const win::RECT second = in_image("SECOND");
    const std::uint32_t white = rgb(win::GetSysColor(win::COLOR_WINDOW));
    for (const char* file : {"TABS.B03", "TABS.B04", "TABS.B05"}) {
        SCOPED_TRACE(file);
        const Fichier image(dir / file);
        ASSERT_EQ(image.bits, 24);
        EXPECT_EQ(image.pixel((second.left + second.right) / 2, (second.top + second.bottom) / 2),
                  white);
    }
    EXPECT_FALSE(fs::exists(dir / "TABS.B06"));
}

// The example application's list window: an image for each of its tab
// strip's two items, showing its fields where they are.
class ExampleBitmaps : public BuiltWindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        start("qx-example-bitmaps-");
        open_built(std::string(QX_EXAMPLES_DIR) + "/contacts/list.toml", "LIST");
        ASSERT_EQ(ONGLET_bCreeVolets(w->fields, 1), win::TRUE);
    }
};

TEST_F(ExampleBitmaps, TheListWindowIsAFilePerTabShowingItsFields) {
    ASSERT_EQ(IMAGE_nImageFenetre(w, "T:\\LIST.PCX", win::TRUE), 2);
    const Fichier image(dir / "LIST.B01");
    ASSERT_EQ(image.bits, 24);
    win::RECT outer{};
    win::GetWindowRect(w->handle, &outer);
    EXPECT_EQ(image.width, outer.right - outer.left);
    EXPECT_EQ(image.height, outer.bottom - outer.top);
    // The list's box in its background colour, the buttons' faces.
    for (const char* name : {"PEOPLE", "OPEN", "QUIT"}) {
        SCOPED_TRACE(name);
        CHAMPOBJET* f = named(name);
        ASSERT_NE(f, nullptr);
        win::RECT r{};
        win::GetWindowRect(CHAMP_hGetHwnd(f), &r);
        const int x = (r.left + r.right) / 2 - outer.left, y = r.top - outer.top + 4;
        const std::uint32_t expected =
            f->type == genre_champ::Liste
                ? rgb(IMAGE_dwCouleurChamp(static_cast<std::uint8_t*>(f->descriptor) + kFondChamp,
                                           win::COLOR_WINDOW))
                : rgb(win::GetSysColor(win::COLOR_BTNFACE));
        EXPECT_EQ(image.pixel(x, y), expected);
    }
}

TEST_F(ExampleBitmaps, EachItemOfTheTabStripGivesAnImageShowingItsPane) {
    CHAMPOBJET* town = named("TOWN");
    CHAMPOBJET* remark = named("REMARK");
    CHAMPOBJET* strip = named("PAGES");
    ASSERT_TRUE(town && remark && strip);
    // The remark's edit coloured, so that each image tells which pane it
    // shows where the two panes' fields lie.
    const COULEURCHAMP mark = COULEUR_Rgb(win::RGB(255, 200, 0));
    std::memcpy(static_cast<std::uint8_t*>(remark->descriptor) + kFondChamp, mark.b, sizeof mark.b);
    fs::create_directories(dir / "SHOTS");
    ASSERT_EQ(IMAGE_nImageFenetre(w, "T:\\SHOTS\\LIST", win::TRUE), 2);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir / "SHOTS")) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"LIST.B01", "LIST.B02"}));
    const Fichier first(dir / "SHOTS" / "LIST.B01"), second(dir / "SHOTS" / "LIST.B02");
    win::RECT outer{}, edit{}, tabs{};
    win::GetWindowRect(w->handle, &outer);
    win::GetWindowRect(CHAMP_hGetHwnd(town), &edit);
    // The strip paints itself on the window: its place is the field's.
    win::POINT client{0, 0};
    win::ClientToScreen(w->handle, &client);
    tabs = {client.x + strip->x, client.y + strip->y, client.x + strip->x + strip->width,
            client.y + strip->y + strip->height};
    win::OffsetRect(&edit, -outer.left, -outer.top);
    win::OffsetRect(&tabs, -outer.left, -outer.top);
    const int x = (edit.left + edit.right) / 2, y = (edit.top + edit.bottom) / 2;
    EXPECT_EQ(first.pixel(x, y),
              rgb(IMAGE_dwCouleurChamp(static_cast<std::uint8_t*>(town->descriptor) + kFondChamp, win::COLOR_WINDOW)))
        << "the first item's pane: the town";
    EXPECT_EQ(second.pixel(x, y), rgb(win::RGB(255, 200, 0))) << "the second item's pane: the remark";
    // The strip's row of tabs shows another item in front.
    int changed = 0;
    for (int ty = tabs.top; ty < tabs.top + 20 && ty < edit.top; ++ty)
        for (int tx = tabs.left; tx < tabs.right; ++tx) changed += first.pixel(tx, ty) != second.pixel(tx, ty);
    EXPECT_GT(changed, 10);
    // Outside the strip both images are the same window.
    EXPECT_EQ(first.pixel(outer.right - outer.left - 10, 10), second.pixel(outer.right - outer.left - 10, 10));
}

// A window of option groups and a button, rendered: each option with its
// glyph in its check state and its text, the button in its released face.
constexpr const char* kOptions = R"(
[window]
name = "OPTS"
title = "Options"
width = 260
height = 160

[[field]]
name = "RADIO"
kind = "radio"
x = 10
y = 10
width = 110
height = 70
options = { items = "One\nTwo\nThree" }

[[field]]
name = "BOXES"
kind = "check"
x = 130
y = 10
width = 110
height = 50
options = { items = "Left\nRight" }

[[field]]
name = "GO"
kind = "button"
x = 130
y = 100
caption = "Go"
)";

class OptionBitmaps : public BuiltWindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        start("qx-option-bitmaps-");
        const fs::path source = dir / "opts.toml";
        std::ofstream(source) << kOptions;
        open_built(source.string(), "OPTS");
        ASSERT_EQ(ONGLET_bCreeVolets(w->fields, 1), win::TRUE);
    }
};

TEST_F(OptionBitmaps, OptionsShowTheirCheckAndTheButtonItsFace) {
    CHAMPOBJET* radio = named("RADIO");
    CHAMPOBJET* boxes = named("BOXES");
    ASSERT_TRUE(radio && boxes);
    // The second check box is checked; the radio group's first option is
    // its choice.
    auto* checked = const_cast<std::uint8_t*>(CHAMP_pOption(boxes, 1));
    ASSERT_NE(checked, nullptr);
    checked[descoption::Valeur] = 1;
    ASSERT_EQ(IMAGE_nImageFenetre(w, "T:\\OPTS", win::TRUE), 1);
    const Fichier image(dir / "OPTS.BMP");
    win::RECT outer{};
    win::GetWindowRect(w->handle, &outer);
    const std::uint32_t ink = rgb(win::GetSysColor(win::COLOR_WINDOWTEXT));
    const auto* d = static_cast<const std::uint8_t*>(radio->descriptor);
    const int glyph = d[descoptions::Indicateur1];
    // The ink inside an option's glyph (its mark) and right of it (its text).
    const auto count = [&](CHAMPOBJET* group, int option, bool text) {
        const std::uint8_t* o = CHAMP_pOption(group, option);
        EXPECT_NE(o, nullptr);
        if (!o) return -1;
        win::RECT r{};
        win::GetWindowRect(static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton)), &r);
        win::OffsetRect(&r, -outer.left, -outer.top);
        // Inside the glyph's edges: 4 pixels in from its left, below its top.
        const int left = text ? r.left + glyph + 2 : r.left + 4, right = text ? r.right : r.left + glyph - 3;
        int n = 0;
        for (int y = r.top + 4; y < r.bottom - 3; ++y)
            for (int x = left; x < right; ++x) n += image.pixel(x, y) == ink;
        return n;
    };
    struct Case {
        const char* group;
        int option;
        bool marked;
    } cases[] = {{"RADIO", 0, true}, {"RADIO", 1, false}, {"RADIO", 2, false}, {"BOXES", 0, false}, {"BOXES", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.option));
        CHAMPOBJET* group = named(c.group);
        if (c.marked)
            EXPECT_GT(count(group, c.option, false), 4);
        else
            EXPECT_EQ(count(group, c.option, false), 0);
        EXPECT_GT(count(group, c.option, true), 4) << "the option's text";
        // Round the text, the window's background.
        win::RECT r{};
        win::GetWindowRect(static_cast<win::HWND>(bytes::get_u32(CHAMP_pOption(group, c.option), descoption::Bouton)),
                           &r);
        EXPECT_EQ(image.pixel(r.right - outer.left - 2, r.top - outer.top), rgb(GDI_dwGetCouleur(&w->aspect.background)));
    }
    // The button's released face: two outlines, then the light edge.
    CHAMPOBJET* go = named("GO");
    ASSERT_NE(go, nullptr);
    win::RECT b{};
    win::GetWindowRect(go->handle, &b);
    win::OffsetRect(&b, -outer.left, -outer.top);
    EXPECT_EQ(image.pixel(b.left + 10, b.top + 1), rgb(win::GetSysColor(win::COLOR_WINDOWFRAME)));
    EXPECT_EQ(image.pixel(b.left + 10, b.top + 2), rgb(win::GetSysColor(win::COLOR_BTNHIGHLIGHT)));
}

TEST(WindowBitmapNames, ExtensionByImageCountOnlyTheLastComponentCut) {
    struct Case {
        const char* base;
        int image, images;
        const char* expected;
    } cases[] = {
        {"ECRAN.BMP", 0, 1, "ECRAN.BMP"},
        {"ECRAN.BMP", 0, 3, "ECRAN.B01"},
        {"ECRAN", 2, 3, "ECRAN.B03"},
        {"C:\\IMG.V2\\ECRAN", 0, 5, "C:\\IMG.V2\\ECRAN.B01"},
        {"C:\\IMG.V2\\ECRAN.X.Y", 11, 12, "C:\\IMG.V2\\ECRAN.B12"},
        {"C:ECRAN.PCX", 0, 1, "C:ECRAN.BMP"},
        {"", 0, 1, ".BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        char out[260] = "x";
        EXPECT_EQ(IMAGE_NomFichierPlan(out, sizeof out, c.base, c.image, c.images), win::TRUE);
        EXPECT_STREQ(out, c.expected);
    }
    // A name that does not fit 260 characters, or the room given, is refused
    // and left empty.
    char out[260] = "x";
    EXPECT_EQ(IMAGE_NomFichierPlan(out, sizeof out, std::string(256, 'A').c_str(), 0, 1),
              win::FALSE);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(IMAGE_NomFichierPlan(out, sizeof out, std::string(255, 'A').c_str(), 0, 1),
              win::TRUE);
    char small[8] = "x";
    EXPECT_EQ(IMAGE_NomFichierPlan(small, sizeof small, "ABCD", 0, 1), win::FALSE);
    EXPECT_EQ(IMAGE_NomFichierPlan(small, sizeof small, nullptr, 0, 1), win::FALSE);
}

TEST_F(WindowBitmaps, HiddenFieldsPaintedByTheirHolderAndTheFlag) {
    CHAMPOBJET* always = named("ALWAYS");
    CHAMPOBJET* first = named("FIRST");
    ASSERT_TRUE(always && first);
    ASSERT_NE(first->owner, nullptr);
    ASSERT_EQ(first->owner->type, pseudo_champ::Volet);
    // Shown fields are painted whatever the flag.
    EXPECT_EQ(IMAGE_bChampDuPlan(always, win::FALSE), win::TRUE);
    // A hidden field outside the panes only with the flag.
    always->state |= etat_champ::Invisible;
    EXPECT_EQ(IMAGE_bChampDuPlan(always, win::TRUE), win::TRUE);
    EXPECT_EQ(IMAGE_bChampDuPlan(always, win::FALSE), win::FALSE);
    // A field on a hidden pane is not painted; on a shown pane it is,
    // whatever the flag, even hidden itself.
    IMAGE_vSelectionnePlan(w, 2);
    EXPECT_EQ(IMAGE_bChampDuPlan(first, win::TRUE), win::FALSE);
    IMAGE_vSelectionnePlan(w, 1);
    first->state |= etat_champ::Invisible;
    EXPECT_EQ(IMAGE_bChampDuPlan(first, win::FALSE), win::TRUE);
    // A holder of another kind hides its hidden fields.
    CHAMPOBJET* pane = first->owner;
    const std::int16_t kind = pane->type;
    pane->type = genre_champ::Liste;
    EXPECT_EQ(IMAGE_bChampDuPlan(first, win::TRUE), win::FALSE);
    pane->type = kind;
    EXPECT_EQ(IMAGE_bChampDuPlan(nullptr, win::TRUE), win::FALSE);
}

TEST(CaptionFont, The16BitRecordWidenedAndTheHeightInPixels) {
    std::uint8_t record[kTaillePoliceLegende] = {};
    const std::int16_t values[5] = {10, -3, 900, 1800, 700};
    for (int i = 0; i < 5; ++i) {
        record[2 * i] = static_cast<std::uint8_t>(values[i]);
        record[2 * i + 1] = static_cast<std::uint8_t>(values[i] >> 8);
    }
    for (int i = 0; i < 8; ++i)
        record[10 + i] = static_cast<std::uint8_t>(i + 1);
    std::memcpy(record + 18, "Arial", 5);
    win::LOGFONTA f{};
    IMAGE_vPoliceLegende(record, &f);
    EXPECT_EQ(f.lfHeight, -13) << "10 points at 96 dots an inch, truncated";
    EXPECT_EQ(f.lfWidth, -3);
    EXPECT_EQ(f.lfEscapement, 900);
    EXPECT_EQ(f.lfOrientation, 1800);
    EXPECT_EQ(f.lfWeight, 700);
    EXPECT_EQ(f.lfItalic, 1);
    EXPECT_EQ(f.lfPitchAndFamily, 8);
    EXPECT_STREQ(f.lfFaceName, "Arial");
    // A face name without its zero stops at the record's end.
    std::memset(record + 18, 'Z', kTaillePoliceLegende - 18);
    IMAGE_vPoliceLegende(record, &f);
    EXPECT_EQ(std::strlen(f.lfFaceName),
              std::min<std::size_t>(kTaillePoliceLegende - 18, sizeof f.lfFaceName - 1));
}

TEST_F(WindowBitmaps, RegistryValuesFoundByNameWithoutCase) {
    const char* key = ".Default\\Control Panel\\desktop\\WindowMetrics";
    std::uint8_t data[kTaillePoliceLegende] = {};
    win::DWORD type = 0, size = sizeof data;
    ASSERT_EQ(IMAGE_bLitValeurRegistre(win::HKEY_USERS, key, "captionfont", &type, data, &size),
              win::TRUE);
    EXPECT_EQ(type, win::REG_BINARY);
    EXPECT_EQ(size, kTaillePoliceLegende);
    win::LOGFONTA f{};
    IMAGE_vPoliceLegende(data, &f);
    EXPECT_EQ(f.lfHeight, -10);
    EXPECT_EQ(f.lfWeight, 700);
    // A missing name, a data block too small, a missing key.
    size = sizeof data;
    EXPECT_EQ(IMAGE_bLitValeurRegistre(win::HKEY_USERS, key, "NoSuchValue", &type, data, &size),
              win::FALSE);
    size = 8;
    EXPECT_EQ(IMAGE_bLitValeurRegistre(win::HKEY_USERS, key, "CaptionFont", &type, data, &size),
              win::FALSE);
    size = sizeof data;
    EXPECT_EQ(IMAGE_bLitValeurRegistre(win::HKEY_USERS, ".Default\\Nowhere", "CaptionFont", &type,
                                       data, &size),
              win::FALSE);
}

TEST_F(WindowBitmaps, ScrollBarsLongAndShort) {
    const win::COLORREF track = 0x00123456;
    COULEURS3D s{};
    GDI_vCouleurs3D(&s, GDI_bAspect3D());
    const win::HDC screen = win::GetDC(0);
    const win::HDC dc = win::CreateCompatibleDC(screen);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, 120, 120);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    auto at = [dc](int x, int y) { return win::GetPixel(dc, x, y); };
    struct Case {
        const char* what;
        int length;
        win::DWORD style;
        int a; // the arrow box's length
        bool thumb;
    } cases[] = {
        {"a long vertical bar", 100, win::SBS_VERT, 16, true},
        {"a short vertical bar: half boxes, no thumb", 16, win::SBS_VERT, 8, false},
        {"a long horizontal bar", 100, win::SBS_HORZ, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool vertical = c.style & win::SBS_VERT;
        const win::HWND bar = win::CreateWindowExA(
            0, "SCROLLBAR", "", win::WS_CHILD | c.style, 0, 0, vertical ? 16 : c.length,
            vertical ? c.length : 16, w->handle, 0, 0, nullptr);
        ASSERT_NE(bar, 0u);
        const win::RECT all{0, 0, 120, 120};
        win::FillRect(dc, &all, static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH)));
        IMAGE_vDessineAscenseur(dc, bar, track, 2, 3);
        // Along the bar, across it.
        auto along = [&](int a, int b) { return vertical ? at(2 + b, 3 + a) : at(2 + a, 3 + b); };
        EXPECT_EQ(along(0, 0), s.highlight) << "first box raised";
        EXPECT_EQ(along(c.length - c.a, 0), s.highlight) << "last box raised";
        EXPECT_EQ(along(c.length - 1, 15), s.frame);
        EXPECT_EQ(along(c.a, 0), c.thumb || c.a * 2 == c.length ? s.highlight : s.shadow)
            << "the thumb, or the last box, follows the first";
        if (c.thumb) {
            const int middle = (2 * c.a + c.length - c.a) / 2;
            EXPECT_EQ(along(middle, 0), s.shadow);
            EXPECT_EQ(along(middle, 1), s.face);
            EXPECT_EQ(along(middle, 8), track);
            EXPECT_EQ(along(middle, 14), s.face);
            EXPECT_EQ(along(middle, 15), s.shadow);
        }
        EXPECT_EQ(vertical ? at(2 + 8, 3 + c.length) : at(2 + c.length, 3 + 8), 0u)
            << "nothing past the bar";
        win::DestroyWindow(bar);
    }
    win::SelectObject(dc, old);
    win::DeleteObject(bitmap);
    win::DeleteDC(dc);
    win::ReleaseDC(0, screen);
}

} // namespace
} // namespace qx::test
