// Owner-drawn buttons and options: each kind of face in its normal,
// released and pressed looks, the default button's frame following the
// focus, the check glyphs by shape, state and look, and the dispatcher.
#include "kit.h"

#include "../drawing/image_files.h"
#include "support/gdi_canvas.h"
#include "support/log_window.h"

#include "drawing/colours.h"
#include "drawing/field_descriptions.h"
#include "drawing/frames.h"
#include "drawing/image_desc.h"
#include "drawing/images.h"
#include "fields/button_faces.h"
#include "fields/caption_setters.h"
#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/field_object.h"
#include "fields/field_parameters.h"
#include "fields/list_items.h"
#include "fields/option_drawing.h"
#include "fields/owner_drawn.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "win/combobox.h"
#include "win/gdi.h"
#include "win/listbox.h"
#include "win/owner_draw.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "windows/window.h"
#include "windows/field_names.h"
#include "windows/focus_order.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qx::test {
namespace {

using gdi_test::Canvas;

constexpr win::COLORREF kMagenta = win::RGB(255, 0, 255), kAny = 0xFFFFFFFF;
constexpr win::COLORREF kCells[4] = {win::RGB(255, 0, 0), win::RGB(0, 160, 0), win::RGB(0, 0, 255),
                                     win::RGB(255, 255, 0)};

win::COLORREF sys(int index) {
    return win::GetSysColor(index);
}

class OwnerDrawn : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("FACES");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
    }
    // A strip of `count` square cells of `side` pixels, kCells in order, as
    // a 24-bit BMP on drive C:.
    std::string strip(int count, int side) {
        image_files::Bmp m;
        m.width = side * count;
        m.height = side;
        m.bits = 24;
        const int row = (m.width * 3 + 3) / 4 * 4;
        m.data.assign(static_cast<std::size_t>(row * side), 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < m.width; ++x) {
                std::uint8_t* p = m.data.data() + y * row + x * 3;
                const win::COLORREF c = kCells[x / side % 4];
                p[0] = win::GetBValue(c), p[1] = win::GetGValue(c), p[2] = win::GetRValue(c);
            }
        const image_files::Bytes file = image_files::bmp(m);
        std::filesystem::create_directories(host.data_dir() + "/c");
        const std::string name = "STRIP" + std::to_string(count) + ".BMP";
        std::ofstream(host.data_dir() + "/c/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return "C:\\" + name;
    }
    // A button of the default description with the kind of face given, its
    // image a strip of `cells` cells when `cells` is not 0.
    CHAMPOBJET* button(const char* name, std::uint16_t kind, POSCHAMP at, int cells = 0) {
        std::vector<std::uint8_t> d(1024, 0);
        CHAMP_vInitDescBouton(d.data());
        bytes::put_u16(d.data(), descbouton::Dessin, kind);
        if (cells) {
            auto* image = reinterpret_cast<IMAGEDESC*>(d.data() + descbouton::Image);
            IMAGE_vInit(image, strip(cells, at.height).c_str(), -1, -1);
            bytes::put_u16(image->b, imagedesc::Colonnes, static_cast<std::uint16_t>(cells));
            EXPECT_TRUE(IMAGE_bCharge(image, -1, win::FALSE, -1));
        }
        PARAMCHAMP p{};
        std::strcpy(p.name, name);
        return CHAMP_pCree(w, at.x, at.y, at.width, at.height, genre_champ::Bouton, d.data(), nullptr, &p);
    }
    static win::DRAWITEMSTRUCT item(CHAMPOBJET* f, win::HDC dc, win::UINT action, win::UINT state) {
        win::DRAWITEMSTRUCT di{};
        di.CtlType = win::ODT_BUTTON;
        di.itemAction = action;
        di.itemState = state;
        di.hwndItem = f->handle;
        di.hDC = dc;
        di.rcItem = {0, 0, f->width, f->height};
        return di;
    }
    FENCONTEXTE* w = nullptr;
};

// The looks a face is painted in.
enum class Look { Normal, Framed, Released, Pressed, CheckedOnly };

void paint(Canvas& c, CHAMPOBJET* f, Look look, bool focus = false) {
    c.clear(kMagenta);
    win::DRAWITEMSTRUCT di{};
    di.CtlType = win::ODT_BUTTON;
    di.hwndItem = f->handle;
    di.hDC = c.dc;
    di.itemAction = win::ODA_SELECT;
    switch (look) {
    case Look::Normal: CHAMP_DessineBouton(c.dc, f, win::FALSE, focus); return;
    case Look::Framed: CHAMP_DessineBouton(c.dc, f, win::TRUE, focus); return;
    case Look::Released: di.itemState = win::ODS_FOCUS; break;
    case Look::Pressed: di.itemState = win::ODS_SELECTED | win::ODS_FOCUS; break;
    case Look::CheckedOnly: di.itemState = win::ODS_CHECKED; break;
    }
    CHAMP_DessineBoutonEtat(nullptr, &di, f, focus);
}

// The box of the caption's (black) pixels inside the button's edges.
win::RECT caption_box(const Canvas& c) {
    win::RECT box{c.w, c.h, -1, -1};
    for (int y = 5; y < c.h - 5; ++y)
        for (int x = 5; x < c.w - 5; ++x)
            if (c.at(x, y) == win::RGB(0, 0, 0)) {
                box.left = std::min<int>(box.left, x), box.top = std::min<int>(box.top, y);
                box.right = std::max<int>(box.right, x), box.bottom = std::max<int>(box.bottom, y);
            }
    return box;
}

TEST_F(OwnerDrawn, ATextButtonInEachLook) {
    CHAMPOBJET* f = button("TEXT", face_bouton::Texte, {10, 10, 60, 24});
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(CHAMP_bSetLibelle(f, "III"));
    Canvas c(60, 24);
    const win::COLORREF frame = sys(win::COLOR_WINDOWFRAME), light = sys(win::COLOR_BTNHIGHLIGHT),
                        dark = sys(win::COLOR_BTNSHADOW);
    // Down the middle column from the top, and up from the bottom: the
    // outline, a second outline for the default frame, the 2-pixel bevel,
    // then what lies under the face (its colour is left undefined by the
    // creator). Pressed: the outline, the dotted line, the outline again,
    // one line of shading, no bevel below.
    struct Case {
        Look look;
        std::vector<win::COLORREF> top, bottom;
    } cases[] = {
        {Look::Normal, {frame, light, light, kMagenta}, {frame, dark, dark, kMagenta}},
        {Look::Framed, {frame, frame, light, light, kMagenta}, {frame, frame, dark, dark, kMagenta}},
        {Look::Released, {frame, frame, light, light, kMagenta}, {frame, frame, dark, dark, kMagenta}},
        {Look::Pressed, {frame, kAny, frame, dark, kMagenta}, {frame, kAny, frame, kMagenta}},
    };
    const int x = 6, column = 10; // left of the caption
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.look));
        paint(c, f, k.look);
        for (std::size_t i = 0; i < k.top.size(); ++i)
            if (k.top[i] != kAny) {
                EXPECT_EQ(c.at(column, static_cast<int>(i)), k.top[i]) << "top " << i;
            }
        for (std::size_t i = 0; i < k.bottom.size(); ++i)
            if (k.bottom[i] != kAny) {
                EXPECT_EQ(c.at(column, c.h - 1 - static_cast<int>(i)), k.bottom[i]) << "bottom " << i;
            }
        EXPECT_EQ(c.at(x, c.h / 2), kMagenta);
    }
    // The dotted line of the pressed face is in the dotted colour, every
    // other pixel.
    paint(c, f, Look::Pressed);
    const int dots = c.count(sys(win::COLOR_WINDOW), 2, 1, c.w - 2, 2);
    EXPECT_GT(dots, 10);
    EXPECT_LT(dots, c.w - 10);

    // Pressing moves the caption one pixel right and down; releasing puts
    // it back.
    paint(c, f, Look::Normal);
    const win::RECT normal = caption_box(c);
    ASSERT_LT(normal.left, normal.right) << "the caption is drawn";
    paint(c, f, Look::Pressed);
    const win::RECT down = caption_box(c);
    EXPECT_EQ(down.left, normal.left + 1);
    EXPECT_EQ(down.top, normal.top + 1);
    paint(c, f, Look::Released);
    EXPECT_EQ(caption_box(c).left, normal.left);

    // The focus rectangle round the caption, 6 pixels wider than it.
    const auto marked = [&] {
        int n = 0;
        for (int y = 4; y < c.h - 4; ++y)
            for (int x = normal.left - 5; x < normal.left - 1; ++x) n += c.at(x, y) != kMagenta;
        return n;
    };
    EXPECT_EQ(marked(), 0);
    paint(c, f, Look::Normal, true);
    EXPECT_GT(marked(), 2) << "the dotted focus mark";
    // A checked state alone draws nothing.
    paint(c, f, Look::CheckedOnly);
    EXPECT_EQ(c.count(kMagenta), c.w * c.h);
}

TEST_F(OwnerDrawn, ImageButtonsShowTheCellOfTheirState) {
    CHAMPOBJET* two = button("TWO", face_bouton::Image, {10, 10, 20, 20}, 4);
    CHAMPOBJET* four = button("FOUR", face_bouton::ImageEnfoncee, {40, 10, 20, 20}, 4);
    CHAMPOBJET* greyed = button("GREY", face_bouton::Image, {70, 10, 20, 20}, 4);
    CHAMPOBJET* few = button("FEW", face_bouton::ImageEnfoncee, {100, 10, 20, 20}, 2);
    CHAMPOBJET* none = button("NONE", face_bouton::Image, {130, 10, 20, 20});
    ASSERT_TRUE(two && four && greyed && few && none);
    greyed->state |= etat_champ::Grise;
    // Normal: the image index (0); greyed with 3 cells or more: +2;
    // released: a four-state button with more than 3 cells +3; pressed: +1.
    struct Case {
        CHAMPOBJET* f;
        Look look;
        win::COLORREF centre;
    } cases[] = {
        {two, Look::Normal, kCells[0]},   {two, Look::Released, kCells[0]},    {two, Look::Pressed, kCells[1]},
        {four, Look::Normal, kCells[0]},  {four, Look::Released, kCells[3]},   {four, Look::Pressed, kCells[1]},
        {greyed, Look::Normal, kCells[2]}, {greyed, Look::Released, kCells[2]},
    };
    Canvas c(20, 20);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.f->name) + " " + std::to_string(static_cast<int>(k.look)));
        paint(c, k.f, k.look);
        EXPECT_EQ(c.at(10, 10), k.centre);
        EXPECT_EQ(c.at(0, 0), k.centre) << "the cell fills the button";
    }
    // A four-state button with fewer than 4 cells is outlined as the default
    // button; without a loaded image nothing is drawn.
    paint(c, few, Look::Framed);
    EXPECT_EQ(c.at(10, 1), sys(win::COLOR_WINDOWFRAME));
    EXPECT_EQ(c.at(10, 0), kCells[0]);
    paint(c, few, Look::Normal);
    EXPECT_EQ(c.at(10, 1), kCells[0]);
    for (Look look : {Look::Normal, Look::Released, Look::Pressed}) {
        paint(c, none, look);
        EXPECT_EQ(c.count(kMagenta), c.w * c.h) << static_cast<int>(look);
    }
}

TEST_F(OwnerDrawn, AnImageFillingTheButtonIsBevelledRaisedOrSunken) {
    CHAMPOBJET* f = button("FILL", face_bouton::ImagePleine, {10, 10, 30, 30}, 1);
    ASSERT_NE(f, nullptr);
    Canvas c(30, 30);
    paint(c, f, Look::Normal);
    EXPECT_EQ(c.at(0, 15), kCells[0]) << "no bevel without the mouse";
    paint(c, f, Look::Released);
    EXPECT_EQ(c.at(0, 15), sys(win::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.at(29, 15), sys(win::COLOR_BTNSHADOW));
    EXPECT_EQ(c.at(15, 15), kCells[0]);
    paint(c, f, Look::Pressed);
    for (int x : {0, 3}) EXPECT_EQ(c.at(x, 15), sys(win::COLOR_BTNSHADOW)) << x;
    EXPECT_EQ(c.at(4, 15), kCells[0]);
    EXPECT_EQ(c.at(29, 15), sys(win::COLOR_BTNHIGHLIGHT));
}

TEST_F(OwnerDrawn, TheDefaultButtonLosesItsFrameWhileAnotherButtonHasTheFocus) {
    CHAMPOBJET* d = button("DEFAULT", face_bouton::Texte, {10, 10, 60, 24});
    CHAMPOBJET* other = button("OTHER", face_bouton::Texte, {80, 10, 60, 24});
    ASSERT_TRUE(d && other);
    PARAMCHAMP p{};
    std::strcpy(p.name, "EDIT");
    std::vector<std::uint8_t> desc(1024, 0);
    CHAMPOBJET* edit = CHAMP_pCree(w, 10, 50, 60, 20, genre_champ::Saisie, desc.data(), nullptr, &p);
    ASSERT_NE(edit, nullptr);
    w->default_button = d;
    win::UpdateWindow(w->handle);
    const auto second_line = [&] {
        win::POINT at{30, 1};
        win::ClientToScreen(d->handle, &at);
        return win::colorref_of(win::backend::screen_pixel(at.x, at.y));
    };
    const auto look = [&] { return bytes::get_u16(static_cast<std::uint8_t*>(d->descriptor), descbouton::Aspect) & 3; };
    Canvas c(60, 24);
    // The focus on the other button: the default button is drawn again on
    // its own DC without its frame, once.
    win::SetFocus(other->handle);
    win::DRAWITEMSTRUCT gain = item(other, c.dc, win::ODA_FOCUS, win::ODS_FOCUS);
    EXPECT_TRUE(CHAMP_bDessineElement(&gain));
    EXPECT_EQ(look(), aspect_bouton::SansCadre);
    EXPECT_EQ(second_line(), sys(win::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.at(30, 1), sys(win::COLOR_WINDOWFRAME)) << "the focused button framed, released";
    // The focus on a field that is no button: the frame comes back.
    win::SetFocus(edit->handle);
    win::DRAWITEMSTRUCT lose = item(other, c.dc, win::ODA_FOCUS, 0);
    EXPECT_TRUE(CHAMP_bDessineElement(&lose));
    EXPECT_EQ(look(), aspect_bouton::AvecCadre);
    EXPECT_EQ(second_line(), sys(win::COLOR_WINDOWFRAME));
    EXPECT_EQ(c.at(30, 1), sys(win::COLOR_BTNHIGHLIGHT)) << "the button that lost the focus, unframed";
    // A whole drawing of the default button itself while no button has the
    // focus shows its frame.
    Canvas mine(60, 24, kMagenta);
    win::DRAWITEMSTRUCT whole = item(d, mine.dc, win::ODA_DRAWENTIRE, 0);
    EXPECT_TRUE(CHAMP_bDessineElement(&whole));
    EXPECT_EQ(mine.at(30, 1), sys(win::COLOR_WINDOWFRAME));
    // An unusable default button is left alone.
    d->state |= etat_champ::Grise;
    win::SetFocus(other->handle);
    const int before = look();
    EXPECT_TRUE(CHAMP_bDessineElement(&gain));
    EXPECT_EQ(look(), before);
}

TEST_F(OwnerDrawn, TheImageOfACaptionedButtonSitsBesideAboveOrBelowTheCaption) {
    CHAMPOBJET* f = button("PLACE", face_bouton::TexteImage, {10, 10, 100, 40});
    ASSERT_NE(f, nullptr);
    IMAGEDESC image{};
    bytes::put_i32(image.b, imagedesc::Largeur, 16);
    const auto set = [&](int l, int t, int r, int b) {
        auto* d = static_cast<std::uint8_t*>(f->descriptor);
        bytes::put_i16(d, descbouton_libelle::Gauche, static_cast<std::int16_t>(l));
        bytes::put_i16(d, descbouton_libelle::Haut, static_cast<std::int16_t>(t));
        bytes::put_i16(d, descbouton_libelle::Droite, static_cast<std::int16_t>(r));
        bytes::put_i16(d, descbouton_libelle::Bas, static_cast<std::int16_t>(b));
    };
    // Border 3, the button 100 x 40, the image 16 wide.
    struct Case {
        int l, t, r, b;
        win::RECT expected;
    } cases[] = {
        {5, 6, 5, 6, {5, 6, 95, 34}},      // even insets: inside them
        {30, 4, 4, 4, {3, 3, 19, 37}},     // wider left: the image on the left, its own width
        {12, 4, 4, 4, {3, 3, 12, 37}},     //   cut at the caption's inset
        {4, 4, 30, 4, {81, 3, 97, 37}},    // wider right: on the right
        {4, 4, 10, 4, {90, 3, 97, 37}},    //   cut at the caption's inset
        {4, 4, 4, 20, {3, 20, 97, 37}},    // taller below: under the caption
        {4, 20, 4, 4, {3, 3, 97, 25}},     // taller above: over it, to 5 pixels below its top inset
    };
    ASSERT_TRUE(CHAMP_bSetLibelle(f, "Caption"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.l) + "," + std::to_string(c.t) + "," + std::to_string(c.r) + "," +
                     std::to_string(c.b));
        set(c.l, c.t, c.r, c.b);
        const win::RECT r = CHAMP_RectImageBouton(f, 3, &image);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(OwnerDrawn, TheFlatLookByTheLookFlags) {
    CHAMPOBJET* f = button("FLAT", face_bouton::Texte, {10, 10, 60, 24});
    ASSERT_NE(f, nullptr);
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    const bool look_3d = GDI_bAspect3D() != win::FALSE;
    for (std::uint16_t flags : {0, 0x10, 0x20, 0x30, 0x03}) {
        bytes::put_u16(d, descbouton::Aspect, flags);
        const bool flat = (flags & 0x10) || (look_3d && (flags & 0x20));
        EXPECT_EQ(CHAMP_bBoutonPlat(f) != win::FALSE, flat) << flags;
    }
    EXPECT_FALSE(CHAMP_bBoutonPlat(nullptr));
}

TEST_F(OwnerDrawn, TheDispatcherDrawsButtonsAndOptionsOnly) {
    CHAMPOBJET* f = button("B", face_bouton::Texte, {10, 10, 60, 24});
    ASSERT_NE(f, nullptr);
    Canvas c(60, 24, kMagenta);
    win::DRAWITEMSTRUCT di = item(f, c.dc, win::ODA_DRAWENTIRE, 0);
    EXPECT_FALSE(CHAMP_bDessineElement(nullptr));
    win::DRAWITEMSTRUCT list = di;
    list.CtlType = win::ODT_LISTBOX;
    EXPECT_FALSE(CHAMP_bDessineElement(&list)) << "a button's window drawn as a list";
    win::DRAWITEMSTRUCT stranger = di;
    stranger.hwndItem = make_window("STRANGER");
    EXPECT_FALSE(CHAMP_bDessineElement(&stranger)) << "no field has that window";
    EXPECT_EQ(c.count(kMagenta), c.w * c.h);
    EXPECT_TRUE(CHAMP_bDessineElement(&di));
    EXPECT_EQ(c.at(30, 0), sys(win::COLOR_WINDOWFRAME));
    // The rendering entry: no button, nothing.
    EXPECT_EQ(CHAMP_nDessineEtatFocus(w, &di, nullptr), 0);
    EXPECT_EQ(CHAMP_nDessineEtatFocus(w, &di, f), 1);
}

// A window of the runtime with an edit, its default button and another
// button: pressing and focusing through the mouse and the keyboard.
constexpr const char* kPress = R"(
[window]
name = "PRESS"
title = "Press"
width = 300
height = 120

[[field]]
name = "EDIT"
kind = "edit"
x = 10
y = 10
width = 100
height = 22
options = { value_type = 0 }

[[field]]
name = "OK"
kind = "button"
x = 10
y = 50
caption = "OK"
options = { option_1 = 1 }

[[field]]
name = "OTHER"
kind = "button"
x = 120
y = 50
caption = "Other"
)";

class PressedButtons : public DriveKit {};

TEST_F(PressedButtons, APressShowsThePressedFaceAndTheDefaultFrameFollowsTheFocus) {
    FENCONTEXTE* win = open_described(dir.string(), "PRESS", kPress);
    ASSERT_NE(win, nullptr);
    int count = 0;
    CHAMPOBJET* ok = FEN_pChercheChamp(win, "OK", &count);
    CHAMPOBJET* other = FEN_pChercheChamp(win, "OTHER", &count);
    CHAMPOBJET* edit = FEN_pChercheChamp(win, "EDIT", &count);
    ASSERT_TRUE(ok && other && edit);
    FEN_vVerifieBoutonDefaut(win);
    ASSERT_EQ(win->default_button, ok);
    win::ShowWindow(win->handle, win::SW_SHOW);
    win::SetFocus(edit->handle);
    win::InvalidateRect(win->handle, nullptr, win::TRUE);
    win::UpdateWindow(win->handle);
    // A pixel of a button, by its own client coordinates.
    const auto at = [](CHAMPOBJET* f, int x, int y) {
        win::POINT p{x, y};
        win::ClientToScreen(f->handle, &p);
        return win::colorref_of(win::backend::screen_pixel(p.x, p.y));
    };
    const win::COLORREF frame = sys(win::COLOR_WINDOWFRAME), light = sys(win::COLOR_BTNHIGHLIGHT),
                        dark = sys(win::COLOR_BTNSHADOW);
    EXPECT_EQ(at(ok, 30, 1), frame) << "the default button framed while an edit has the focus";
    EXPECT_EQ(at(other, 30, 1), light);
    const auto inside = [&](CHAMPOBJET* f) {
        std::vector<win::COLORREF> pixels;
        for (int y = 4; y < f->height - 4; ++y)
            for (int x = 4; x < f->width - 4; ++x) pixels.push_back(at(f, x, y));
        return pixels;
    };
    const std::vector<win::COLORREF> unfocused = inside(other);
    // The mouse down on the other button: it takes the focus and shows its
    // pressed face; the default button loses its frame.
    win::POINT p{30, 10};
    win::ClientToScreen(other->handle, &p);
    win::backend::mouse_button(win::backend::Button::Left, true, p.x, p.y);
    ::test::pump();
    EXPECT_EQ(win::GetFocus(), other->handle);
    EXPECT_EQ(at(other, 30, 3), dark) << "the shading of the pressed face";
    EXPECT_EQ(at(ok, 30, 1), light);
    // Released: the released face, framed while it has the focus.
    win::backend::mouse_button(win::backend::Button::Left, false, p.x, p.y);
    ::test::pump();
    EXPECT_EQ(at(other, 30, 1), frame);
    EXPECT_EQ(at(other, 30, 3), light);
    EXPECT_NE(inside(other), unfocused) << "the focus mark";
    // Back to the edit: the default button's frame comes back; the other
    // button's transparent face is drawn again over the window, its focus
    // mark gone.
    win::SetFocus(edit->handle);
    EXPECT_EQ(at(ok, 30, 1), frame);
    EXPECT_EQ(at(other, 30, 1), light);
    EXPECT_EQ(inside(other), unfocused);
}

constexpr const char* kLists = R"(
[window]
name = "LISTS"
title = "Lists"
width = 300
height = 160

[[field]]
name = "NAMES"
kind = "list"
x = 10
y = 10
width = 150
height = 100

[[field]]
name = "PICK"
kind = "combo"
x = 170
y = 10
width = 100
height = 24
)";

class ListItems : public DriveKit {
protected:
    void SetUp() override {
        DriveKit::SetUp();
        win = open_described(dir.string(), "LISTS", kLists);
        ASSERT_NE(win, nullptr);
        int count = 0;
        list = FEN_pChercheChamp(win, "NAMES", &count);
        combo = FEN_pChercheChamp(win, "PICK", &count);
        ASSERT_TRUE(list && combo);
        win::SendMessageA(list->handle, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>("Alpha"));
        win::SendMessageA(list->handle, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(std::string(700, 'W').c_str()));
        win::SendMessageA(combo->handle, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>("Beta"));
    }
    win::DRAWITEMSTRUCT item(CHAMPOBJET* f, win::HDC dc, int id, win::UINT action, win::UINT state) {
        win::DRAWITEMSTRUCT di{};
        di.CtlType = f == combo ? win::ODT_COMBOBOX : win::ODT_LISTBOX;
        di.itemID = static_cast<win::UINT>(id);
        di.itemAction = action;
        di.itemState = state;
        di.hwndItem = f->handle;
        di.hDC = dc;
        di.rcItem = {0, 0, 120, 16};
        return di;
    }
    FENCONTEXTE* win = nullptr;
    CHAMPOBJET *list = nullptr, *combo = nullptr;
};

TEST_F(ListItems, AnItemInTheFieldsColoursOrItsSelectionColoursWithItsFocus) {
    auto* d = static_cast<std::uint8_t*>(list->descriptor);
    const win::COLORREF back = GDI_dwGetCouleur(d + couleurs_liste::Fond), ink = GDI_dwGetCouleur(d + couleurs_liste::Texte);
    ASSERT_NE(back, kMagenta);
    ASSERT_NE(back, ink);
    Canvas c(120, 16);
    const auto draw = [&](CHAMPOBJET* f, int id, win::UINT action, win::UINT state) {
        c.clear(kMagenta);
        win::DRAWITEMSTRUCT di = item(f, c.dc, id, action, state);
        return CHAMP_bDessineElement(&di);
    };
    const auto inked = [&] { return c.count(ink, 2, 2, c.w - 2, c.h - 2); };
    // Drawn whole: the background, the text in the text colour.
    ASSERT_TRUE(draw(list, 0, win::ODA_DRAWENTIRE, 0));
    EXPECT_EQ(c.at(c.w - 2, 1), back);
    EXPECT_GT(inked(), 5);
    const int plain = inked();
    EXPECT_EQ(c.at(0, 0), back) << "no focus rectangle";
    // Selected without selection colours: the same colours, and the focus
    // rectangle when focused.
    ASSERT_TRUE(draw(list, 0, win::ODA_SELECT, win::ODS_SELECTED | win::ODS_FOCUS));
    EXPECT_EQ(c.at(c.w - 2, 5), back);
    EXPECT_LT(c.count(back, 0, 0, 1, c.h), c.h) << "the focus rectangle";
    // With selection colours: the selected colours.
    const win::COLORREF selected_back = win::RGB(0, 0, 128), selected_ink = win::RGB(255, 255, 0);
    COULEUR_vEcrit5(d + couleurs_liste::FondSelection, COULEUR_Rgb(selected_back));
    COULEUR_vEcrit5(d + couleurs_liste::TexteSelection, COULEUR_Rgb(selected_ink));
    d[couleurs_liste::SelectionDefinie] = 1;
    ASSERT_TRUE(draw(list, 0, win::ODA_SELECT, win::ODS_SELECTED));
    EXPECT_EQ(c.at(c.w - 2, 5), selected_back);
    EXPECT_GT(c.count(selected_ink), 5);
    ASSERT_TRUE(draw(list, 0, win::ODA_SELECT, 0));
    EXPECT_EQ(c.at(c.w - 2, 5), back) << "unselected again";
    // Greyed: the grey text colour.
    list->state |= etat_champ::Grise;
    ASSERT_TRUE(draw(list, 0, win::ODA_DRAWENTIRE, 0));
    EXPECT_EQ(inked(), 0);
    EXPECT_GT(c.count(win::GetSysColor(win::COLOR_GRAYTEXT)), 5);
    list->state &= static_cast<std::uint8_t>(~etat_champ::Grise);
    // A text longer than the stack buffer is drawn too.
    ASSERT_TRUE(draw(list, 1, win::ODA_DRAWENTIRE, 0));
    EXPECT_GT(inked(), plain);
    // A combo's item.
    ASSERT_TRUE(draw(combo, 0, win::ODA_DRAWENTIRE, 0));
    EXPECT_GT(c.count(GDI_dwGetCouleur(static_cast<std::uint8_t*>(combo->descriptor) + couleurs_liste::Texte), 2, 2,
                      c.w - 2, c.h - 2),
              5);
}

TEST_F(ListItems, EmptyListsFocusAloneAndUnreadableItems) {
    Canvas c(120, 16);
    const auto draw = [&](CHAMPOBJET* f, int id, win::UINT action, win::UINT state) {
        c.clear(kMagenta);
        win::DRAWITEMSTRUCT di = item(f, c.dc, id, action, state);
        return CHAMP_bDessineElement(&di);
    };
    const int all = c.w * c.h;
    // An empty list with the focus: the focus rectangle only.
    ASSERT_TRUE(draw(list, -1, win::ODA_FOCUS, win::ODS_FOCUS));
    EXPECT_LT(c.count(kMagenta), all);
    EXPECT_EQ(c.at(c.w / 2, c.h / 2), kMagenta);
    // The empty edit part of a combo: nothing.
    ASSERT_TRUE(draw(combo, -1, win::ODA_DRAWENTIRE, win::ODS_COMBOBOXEDIT));
    EXPECT_EQ(c.count(kMagenta), all);
    // A focus change alone: the focus rectangle over the item.
    ASSERT_TRUE(draw(list, 0, win::ODA_FOCUS, 0));
    EXPECT_EQ(c.at(c.w / 2, c.h / 2), kMagenta);
    EXPECT_LT(c.count(kMagenta), all);
    // An item the control does not have: its background, no text.
    ASSERT_TRUE(draw(list, 99, win::ODA_DRAWENTIRE, 0));
    EXPECT_EQ(c.count(GDI_dwGetCouleur(static_cast<std::uint8_t*>(list->descriptor) + couleurs_liste::Fond)), all);
    // No action asked: not drawn.
    EXPECT_FALSE(draw(list, 0, 0, 0));
    // A combo's list message from a list field's window is not a combo's.
    win::DRAWITEMSTRUCT wrong = item(list, c.dc, 0, win::ODA_DRAWENTIRE, 0);
    wrong.CtlType = win::ODT_COMBOBOX;
    EXPECT_FALSE(CHAMP_bDessineElement(&wrong));
}

constexpr const char* kRadio = R"(
[window]
name = "RADIO"
title = "Radio"
width = 200
height = 120

[[field]]
name = "CHOICE"
kind = "radio"
x = 10
y = 10
width = 120
height = 70
options = { items = "One\nTwo" }
)";

class OptionItems : public DriveKit {};

TEST_F(OptionItems, EachActionDrawsTheOptionInItsCheckWithItsFocus) {
    FENCONTEXTE* win = open_described(dir.string(), "RADIO", kRadio);
    ASSERT_NE(win, nullptr);
    int count = 0;
    CHAMPOBJET* group = FEN_pChercheChamp(win, "CHOICE", &count);
    ASSERT_NE(group, nullptr);
    auto* d = static_cast<std::uint8_t*>(group->descriptor);
    auto* first = const_cast<std::uint8_t*>(CHAMP_pOption(group, 0));
    const std::uint8_t* second = CHAMP_pOption(group, 1);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first[descoption::Valeur], 1) << "a radio group starts on its first option";
    const int width = bytes::get_i16(first, descoption::Largeur), height = bytes::get_i16(d, descoptions::HauteurOption);
    const int glyph = d[descoptions::Indicateur1];
    Canvas c(width, height);
    const win::COLORREF ink = sys(win::COLOR_WINDOWTEXT);
    const auto draw = [&](const std::uint8_t* o, win::UINT action, win::UINT state) {
        c.clear(kMagenta);
        win::DRAWITEMSTRUCT di{};
        di.CtlType = win::ODT_BUTTON;
        di.itemAction = action;
        di.itemState = state;
        di.hwndItem = static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton));
        di.hDC = c.dc;
        di.rcItem = {0, 0, width, height};
        return CHAMP_bDessineElement(&di);
    };
    // The mark inside the glyph, the text after it, the focus mark left of
    // the text.
    const auto mark = [&] { return c.count(ink, 4, 4, glyph - 3, height - 3); };
    const auto text = [&] { return c.count(ink, glyph + 2, 0, width, height); };
    const int focus_x = d[descoptions::Indicateur1] + d[descoptions::Indicateur2] - 3;
    const auto focus = [&] {
        int n = 0;
        for (int y = 0; y < height; ++y) n += c.at(focus_x, y) != c.at(focus_x, 0);
        return n;
    };
    ASSERT_TRUE(draw(first, win::ODA_DRAWENTIRE, 0));
    EXPECT_GT(mark(), 4);
    EXPECT_GT(text(), 4);
    EXPECT_EQ(focus(), 0);
    EXPECT_EQ(c.count(kMagenta), 0) << "the option's background painted";
    ASSERT_TRUE(draw(second, win::ODA_DRAWENTIRE, 0));
    EXPECT_EQ(mark(), 0);
    EXPECT_GT(text(), 4);
    // The focus, gained and lost; a press keeps the check it shows.
    ASSERT_TRUE(draw(first, win::ODA_FOCUS, win::ODS_FOCUS));
    EXPECT_GT(focus(), 2);
    ASSERT_TRUE(draw(first, win::ODA_FOCUS, 0));
    EXPECT_EQ(focus(), 0);
    ASSERT_TRUE(draw(second, win::ODA_SELECT, win::ODS_SELECTED | win::ODS_FOCUS));
    EXPECT_EQ(mark(), 0) << "pressed, not checked by the drawing";
    EXPECT_GT(focus(), 2);
    EXPECT_EQ(second[descoption::Valeur], 0);
    // A whole drawing asked with the check state alone draws nothing.
    ASSERT_TRUE(draw(first, win::ODA_DRAWENTIRE, win::ODS_CHECKED));
    EXPECT_EQ(c.count(kMagenta), width * height);
    // A greyed option: its glyph filled with the button face, its mark
    // embossed.
    first[descoption::Etat] |= 2;
    ASSERT_TRUE(draw(first, win::ODA_DRAWENTIRE, 0));
    EXPECT_EQ(mark(), 0);
    EXPECT_GT(c.count(sys(win::COLOR_BTNFACE), 2, 2, glyph - 2, height - 2), 10);
}

// A glyph style: the system's edges, a mark and a pressed mark of their
// own colours, a shadow.
STYLECOCHE glyph_style(std::int16_t shape, std::int16_t mark) {
    STYLECOCHE s{};
    bytes::put_i16(s.b, stylecoche::Forme, shape);
    bytes::put_i16(s.b, stylecoche::Marque, mark);
    COULEUR_vEcrit5(s.b + stylecoche::Bord1, COULEUR_Rgb(win::RGB(0, 0, 128)));
    COULEUR_vEcrit5(s.b + stylecoche::Bord2, COULEUR_Rgb(win::RGB(0, 128, 128)));
    COULEUR_vEcrit5(s.b + stylecoche::CouleurMarque, COULEUR_Rgb(win::RGB(200, 0, 0)));
    COULEUR_vEcrit5(s.b + stylecoche::MarqueEnfoncee, COULEUR_Rgb(win::RGB(0, 200, 0)));
    COULEUR_vEcrit5(s.b + stylecoche::Remplissage, COULEUR_Systeme(win::COLOR_BTNFACE));
    s.b[stylecoche::Ombre] = 1;
    COULEUR_vEcrit5(s.b + stylecoche::CouleurOmbre, COULEUR_Rgb(win::RGB(0, 0, 200)));
    return s;
}

TEST(CheckGlyphs, ShapesStatesAndLooks) {
    qxtest::Host host;
    const win::COLORREF mark = win::RGB(200, 0, 0), pressed_mark = win::RGB(0, 200, 0),
                        shadow = win::RGB(0, 0, 200), edge1 = win::RGB(0, 0, 128), edge2 = win::RGB(0, 128, 128);
    COULEURS3D scheme;
    GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
    const win::RECT box{0, 0, 13, 13};
    // Probes: the centre (the mark, or the fill), the middle of the left and
    // right outer edges, and a pixel only the mark's shadow (one pixel right
    // and down) reaches.
    struct Case {
        std::int16_t shape, mark;
        unsigned flags;
        int state;
        bool disabled;
        win::COLORREF centre, left, right, below;
    } cases[] = {
        // 3-D look: outer edges in the shadow and highlight colours.
        {stylecoche::Rond, 0, 1, 0, false, sys(win::COLOR_WINDOW), scheme.shadow, scheme.highlight, sys(win::COLOR_WINDOW)},
        {stylecoche::Rond, 0, 1, 1, false, mark, scheme.shadow, scheme.highlight, sys(win::COLOR_WINDOW)},
        {stylecoche::Rond, 0, 1, 3, false, pressed_mark, scheme.shadow, scheme.highlight, shadow},
        {stylecoche::Rond, 0, 1, 1, true, scheme.shadow, scheme.shadow, scheme.highlight, scheme.highlight},
        {stylecoche::Carre, 1, 1, 1, false, mark, scheme.shadow, scheme.highlight, sys(win::COLOR_WINDOW)},
        // The diamond's one set gives its outer edges first: under the 3-D
        // look they take the frame and light colours.
        {stylecoche::Losange, 0, 1, 1, false, mark, scheme.frame, scheme.light, sys(win::COLOR_WINDOW)},
        // Flat look: the style's edges, swapped while pressed.
        {stylecoche::Carre, 1, 0, 0, false, sys(win::COLOR_WINDOW), edge1, edge2, sys(win::COLOR_WINDOW)},
        {stylecoche::Carre, 1, 0, 2, false, sys(win::COLOR_WINDOW), edge2, edge1, sys(win::COLOR_WINDOW)},
        {stylecoche::Losange, 0, 0, 0, false, sys(win::COLOR_WINDOW), edge1, edge2, sys(win::COLOR_WINDOW)},
        // The flat square's mark kind 0 is a cross through the centre; kind
        // 4 draws no mark.
        {stylecoche::Carre, 0, 0, 1, false, mark, edge1, edge2, sys(win::COLOR_WINDOW)},
        {stylecoche::Rond, 4, 1, 1, false, sys(win::COLOR_WINDOW), scheme.shadow, scheme.highlight, sys(win::COLOR_WINDOW)},
        // Disabled: the fill in the button face.
        {stylecoche::Carre, 1, 1, 0, true, sys(win::COLOR_BTNFACE), scheme.shadow, scheme.highlight, sys(win::COLOR_BTNFACE)},
    };
    Canvas c(13, 13);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.shape) + "/" + std::to_string(k.mark) + " flags " + std::to_string(k.flags) +
                     " state " + std::to_string(k.state) + (k.disabled ? " disabled" : ""));
        c.clear(kMagenta);
        const STYLECOCHE style = glyph_style(k.shape, k.mark);
        ASSERT_TRUE(CHAMP_bDessineCoche(c.dc, k.flags, &box, nullptr, &style, k.state, k.disabled));
        EXPECT_EQ(c.at(6, 6), k.centre);
        EXPECT_EQ(c.at(0, 6), k.left);
        EXPECT_EQ(c.at(12, 6), k.right);
        if (k.shape == stylecoche::Rond) {
            EXPECT_EQ(c.at(7, 9), k.below);
            EXPECT_EQ(c.at(0, 0), kMagenta) << "the round glyph leaves its corners";
        }
    }
    // Margins move the glyph; no style, nothing.
    const STYLECOCHE style = glyph_style(stylecoche::Carre, 1);
    const std::int16_t margins[4] = {3, 2, 0, 0};
    const win::RECT wide{0, 0, 20, 20};
    Canvas m(20, 20, kMagenta);
    ASSERT_TRUE(CHAMP_bDessineCoche(m.dc, 1, &wide, margins, &style, 0, false));
    EXPECT_EQ(m.at(3, 8), scheme.shadow);
    EXPECT_EQ(m.at(2, 8), kMagenta);
    EXPECT_FALSE(CHAMP_bDessineCoche(m.dc, 1, &wide, margins, nullptr, 0, false));
}

} // namespace
} // namespace qx::test
