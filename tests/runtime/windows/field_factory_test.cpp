// The field factory and the creators: each description type makes its kind
// with its child windows, classes and styles (types without a creator make
// nothing); the common steps (tab placement, tab order by name, the message
// bar at the bottom, the euro mask); the creators' edge cases; the option
// layout and the image lists.
#include "factory_kit.h"

#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/field_messages.h"
#include "fields/field_parameters.h"
#include "fields/window_field_tables.h"
#include "fields/image_lists.h"
#include "fields/option_layout.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/codepage.h"
#include "layer/drive_map.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/gdi_icon.h"
#include "win/listbox.h"
#include "win/lstr.h"
#include "win/messages.h"
#include "win/resource.h"
#include "win/scrollbar.h"
#include "win/static.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/field_names.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// Creates fields from description blocks built in memory and reads the outcome back from the field
// object, from its descriptor by byte offset, and from the child windows themselves. The Factory
// fixture binds a new window w for each test and closes the windows after it, so nothing passes
// from one test to the next, but within a test the fields pile up on w. The tests after the
// Factory ones need no bound window: they call the cursor loader, the euro mask, the option layout
// and the image lists directly, the last two on records laid out by hand.
win::DWORD style_of(win::HWND hwnd) {
    return static_cast<win::DWORD>(win::GetWindowLongA(hwnd, win::GWL_STYLE));
}

// The child windows of a window (not their own children), in creation
// order.
std::vector<win::HWND> children(win::HWND parent) {
    // EnumChildWindows also goes down into the children of children, so everything is gathered in
    // all first and then filtered by parent.
    std::vector<win::HWND> all, out;
    win::EnumChildWindows(
        parent,
        [](win::HWND child, win::LPARAM list) {
            // The callback is a plain function pointer and cannot capture, so the address of the
            // vector travels in the LPARAM.
            reinterpret_cast<std::vector<win::HWND>*>(list)->push_back(child);
            // Returning FALSE here would end the enumeration at the first child.
            return win::TRUE;
        },
        reinterpret_cast<win::LPARAM>(&all));
    for (win::HWND h : all)
        if (win::GetParent(h) == parent) out.push_back(h);
    return out;
}


TEST_F(Factory, EachTypeMakesItsKindWithItsChildWindows) {
    struct Case {
        std::int16_t type;
        std::int16_t kind;
        std::vector<std::string> classes; // the field's child windows, in creation order
        // These bits must all be present, but others may be too; 0 therefore asks nothing of the
        // style.
        win::DWORD control_style;         // bits the control window has
    };
    const Case cases[] = {
        {2, genre_champ::Libelle, {"STATIC"}, 0},
        {3, genre_champ::Saisie, {"STATIC", "EDIT"}, 0},
        {4, genre_champ::GroupeOptions, {"STATIC", "BUTTON", "BUTTON", "BUTTON"}, win::BS_OWNERDRAW},
        {5, genre_champ::GroupeOptions, {"STATIC", "BUTTON", "BUTTON", "BUTTON"}, win::BS_OWNERDRAW},
        {8, genre_champ::Bouton, {"BUTTON"}, win::BS_OWNERDRAW},
        {9, genre_champ::Ascenseur, {"STATIC", "SCROLLBAR"}, win::SBS_VERT},
        {10, genre_champ::Liste, {"STATIC", "LISTBOX"},
         win::LBS_NOTIFY | win::LBS_OWNERDRAWFIXED | win::LBS_NOINTEGRALHEIGHT | win::LBS_HASSTRINGS},
        {11, genre_champ::Combo, {"STATIC", "COMBOBOX"}, win::CBS_OWNERDRAWFIXED | win::CBS_HASSTRINGS},
        {13, genre_champ::BoutonImage, {"BUTTON"}, win::BS_OWNERDRAW},
        {15, genre_champ::Image, {"STATIC"}, 0},
        {17, genre_champ::Bouton, {"GROUPICON"}, 0},
        {19, genre_champ::BarreIcones, {"BARICON"}, 0},
        // Last: the message bar goes to the bottom of the z-order.
        {18, genre_champ::BarreMessage, {"BARMESS"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The fields of the earlier cases are still on the window, so the children of this one are
        // those found from index before onwards.
        const std::size_t before = children(w->handle).size();
        auto d = block(c.type, "Libellé");
        CHAMPOBJET* f = make(c.type, d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.kind);
        EXPECT_EQ(f->window, w);
        const std::vector<win::HWND> all = children(w->handle);
        ASSERT_EQ(all.size() - before, c.classes.size());
        for (std::size_t i = 0; i < c.classes.size(); ++i) {
            EXPECT_EQ(class_of(all[before + i]), c.classes[i]) << i;
            EXPECT_NE(style_of(all[before + i]) & win::WS_CHILD, 0u);
        }
        // A field without a control window of its own has handle 0; its main window is then the
        // one to look at.
        const win::HWND control = f->handle ? f->handle : f->main_window;
        EXPECT_EQ(style_of(control) & c.control_style, c.control_style);
        if (c.type != 17 && c.type != 19) {
            EXPECT_EQ(FEN_pTrouveIdent(control, w), f);
        }
        if (c.type == 19) {
            // The fields that follow an icon bar are its children.
            w->in_container = 0;
            // Without this reset the message bar, which comes next, would be made inside the icon
            // bar and be missing from the window's direct children.
            w->container = nullptr;
        }
    }
}

TEST_F(Factory, TypesWithoutACreatorOrWithoutAWindowMakeNothing) {
    for (std::int16_t type : {0, 1, 6, 7, 12, 14, 16, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, -1}) {
        auto d = block(type);
        EXPECT_EQ(make(type, d), nullptr) << type;
    }
    EXPECT_TRUE(children(w->handle).empty());
    // No window given and no current window: nothing.
    auto d = block(2);
    table()->current = -1;
    // Type 2 has a creator and its block is valid, so the missing window alone accounts for the
    // null result.
    EXPECT_EQ(CHAMP_pCree(nullptr, 0, 0, 10, 10, 2, d.data(), nullptr, nullptr), nullptr);
}

TEST_F(Factory, CaptionsTextsAndRectangles) {
    auto label = block(2, "Nom :");
    bytes::put_u16(label.data(), descaspect::Alignement, 0x08);
    CHAMPOBJET* l = make(2, label, nullptr, {5, 6, 70, 20});
    ASSERT_NE(l, nullptr);
    EXPECT_NE(style_of(l->handle) & win::SS_CENTER, 0u);
    // The length counts the terminating zero: "Nom :" has 5 characters, which gives 6.
    EXPECT_EQ(bytes::get_u16(static_cast<std::uint8_t*>(l->descriptor), desclibelle::LongueurTexte), 6);
    EXPECT_EQ(placed(l->handle).left, 5);
    // The rectangle is given as position and size, while placed() returns edges: 5 + 70 = 75.
    EXPECT_EQ(placed(l->handle).right, 75);

    auto button = block(8, "&Ouvrir");
    CHAMPOBJET* b = make(8, button, nullptr, {130, 200, 80, 20});
    ASSERT_NE(b, nullptr);
    char text[32] = {};
    win::GetWindowTextA(b->handle, text, sizeof text);
    EXPECT_STREQ(text, "&Ouvrir");
    EXPECT_EQ(placed(b->handle).bottom, 220);

    // Without a layout of its own, the edit's caption is on the left at the
    // width of its text and the control after it; the caption STATIC spans
    // the field.
    auto edit = block(3, "&Chercher");
    CHAMPOBJET* e = make(3, edit, nullptr, {10, 10, 200, 22});
    ASSERT_NE(e, nullptr);
    const auto* own = static_cast<const std::uint8_t*>(e->descriptor);
    EXPECT_EQ(bytes::get_u32(own, descsaisie::Hwnd), static_cast<std::uint32_t>(e->handle));
    // Unlike the label's length, this one leaves out the terminating zero but counts the '&': 1 +
    // 8 = 9.
    EXPECT_EQ(bytes::get_u16(own, descsaisie::LongueurLibelle), 9);
    EXPECT_EQ(e->layout.kind, 3);
    // The first margin is the room kept on the left for the caption. Its width depends on the
    // font, so it is held between bounds and then reused in the checks that follow.
    const int caption = e->layout.margins[0];
    EXPECT_GT(caption, 20);
    EXPECT_LT(caption, 100);
    // The control gets what the caption leaves of the 200 pixels and keeps the full height of 22.
    EXPECT_EQ(bytes::get_u16(own, descsaisie::LargeurSaisie), 200 - caption);
    EXPECT_EQ(bytes::get_u16(own, descsaisie::HauteurSaisie), 22);
    // For an edit main_window is the caption STATIC and handle the EDIT; both end at 10 + 200 =
    // 210, and only their left edges differ.
    EXPECT_EQ(placed(e->main_window).left, 10);
    EXPECT_EQ(placed(e->main_window).right, 210);
    EXPECT_EQ(placed(e->handle).left, 10 + caption);
    EXPECT_EQ(placed(e->handle).right, 210);

    // A layout given by the description is kept: frame offsets at 0, the
    // caption rectangle at 49.
    auto placed_edit = block(3, "&Nom");
    // The left frame offset of 60 moves the control from 10 to 70, whatever width the text "&Nom"
    // would need.
    bytes::put_u16(placed_edit.data(), 0, 60);
    // With the caption rectangle's corner left at 0, these two values give it an extent of 50 by
    // 20, which fits in the 60 pixels kept on the left.
    bytes::put_u16(placed_edit.data(), 53, 50);
    bytes::put_u16(placed_edit.data(), 55, 20);
    CHAMPOBJET* p = make(3, placed_edit, nullptr, {10, 40, 200, 22});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->layout.margins[0], 60);
    EXPECT_EQ(placed(p->handle).left, 70);
    // An edit without caption fills its field.
    auto bare = block(3);
    CHAMPOBJET* n = make(3, bare, nullptr, {10, 70, 200, 22});
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(placed(n->handle).left, 10);
    EXPECT_EQ(placed(n->handle).right, 210);
}

TEST_F(Factory, EditStylesMasksLimitsAndPasswordCharacters) {
    struct Case {
        const char* what;
        std::uint16_t style;
        std::uint8_t align;
        std::int16_t lines;
        // All bits of has must be set and none of lacks may be; a 0 in either asks nothing.
        win::DWORD has, lacks;
    } cases[] = {
        {"plain", 0, 0, 1, 0, win::ES_MULTILINE | win::ES_PASSWORD},
        {"two lines", 0, 0, 2, win::ES_MULTILINE | win::ES_WANTRETURN, 0},
        {"centred", 0, 0x08, 1, win::ES_CENTER | win::ES_MULTILINE, 0},
        {"right", 0, 0x20, 1, win::ES_RIGHT | win::ES_MULTILINE, win::ES_CENTER},
        {"scroll bars", 0x0003, 0, 1, win::WS_VSCROLL | win::WS_HSCROLL, 0},
        {"automatic scrolling", 0x000C, 0, 1, win::ES_AUTOHSCROLL | win::ES_AUTOVSCROLL, 0},
        {"password, upper case", 0x0120, 0, 1, win::ES_PASSWORD | win::ES_UPPERCASE, win::ES_LOWERCASE},
        {"lower case", 0x0200, 0, 1, win::ES_LOWERCASE, win::ES_UPPERCASE},
    };
    for (const auto& c : cases) {
        auto d = block(3);
        // The bits add up: 0x0120 joins 0x0020, the password bit used alone further down, with
        // 0x0100 for upper case. In the same way 0x0003 asks for both scroll bars and 0x000C for
        // automatic scrolling in both directions.
        bytes::put_u16(d.data(), descsaisie::Style, c.style);
        // Centring or right alignment makes the control multi-line even with a single line, as the
        // table expects of 0x08 and 0x20.
        d[descsaisie::Alignement] = c.align;
        bytes::put_u16(d.data(), descsaisie::Lignes, static_cast<std::uint16_t>(c.lines));
        // Every case is greyed, so the WS_DISABLED checks at the end of the loop hold for each
        // combination of styles.
        d[descsaisie::Etat] = etat_champ::Grise;
        CHAMPOBJET* f = make(3, d);
        ASSERT_NE(f, nullptr) << c.what;
        const win::DWORD s = style_of(f->handle);
        EXPECT_EQ(s & c.has, c.has) << c.what;
        EXPECT_EQ(s & c.lacks, 0u) << c.what;
        // A greyed edit is never created disabled; its caption is.
        EXPECT_EQ(s & win::WS_DISABLED, 0u) << c.what;
        EXPECT_NE(style_of(f->main_window) & win::WS_DISABLED, 0u) << c.what;
    }

    // The mask copy keeps 50 characters; the length 0 means 32767.
    const std::string mask(60, '9');
    auto d = block(3);
    bytes::put_u32(d.data(), descsaisie::Masque, low_text(mask.c_str()));
    CHAMPOBJET* f = make(3, d);
    ASSERT_NE(f, nullptr);
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    const char* copy = win::arena::ptr_as<const char>(bytes::get_u32(own, descsaisie::Masque));
    // The reference in the descriptor leads to the copy inside the descriptor itself, no longer to
    // the text that was handed in.
    EXPECT_EQ(copy, reinterpret_cast<const char*>(own + descsaisie::CopieMasque));
    EXPECT_EQ(std::string(copy), mask.substr(0, 50));
    EXPECT_EQ(win::SendMessageA(f->handle, win::EM_GETLIMITTEXT, 0, 0), 32767);

    struct Password {
        char given;
        // A 0 asks only that the control has some password character, without saying which; that
        // is the case for '*' and the blank.
        char kept;
    } passwords[] = {{'#', '#'}, {'*', 0}, {' ', 0}};
    for (const Password& p : passwords) {
        auto e = block(3);
        bytes::put_u16(e.data(), descsaisie::Style, 0x0020);
        bytes::put_u16(e.data(), descsaisie::LongueurMax, 12);
        e[descsaisie::CarMotPasse] = static_cast<std::uint8_t>(p.given);
        CHAMPOBJET* g = make(3, e);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(win::SendMessageA(g->handle, win::EM_GETLIMITTEXT, 0, 0), 12);
        const auto standard = win::SendMessageA(g->handle, win::EM_GETPASSWORDCHAR, 0, 0);
        if (p.kept) {
            EXPECT_EQ(standard, p.kept) << p.given;
        } else {
            EXPECT_NE(standard, 0) << p.given;
        }
    }
}

TEST_F(Factory, OptionGroupsSplitTheirTextsAndCheckTheFirstRadio) {
    for (std::int16_t type : {4, 5}) {
        auto d = block(type, "Choix");
        CHAMPOBJET* f = make(type, d);
        ASSERT_NE(f, nullptr);
        auto* own = static_cast<std::uint8_t*>(f->descriptor);
        const char* expected[] = {"Un", "Deux", "Trois"};
        for (int i = 0; i < 3; ++i) {
            // The options follow the fixed part of the descriptor as an array of equal records, so
            // option i starts at Taille + i * TailleOption.
            const std::uint8_t* o = own + descoptions::Taille + i * descoptions::TailleOption;
            const auto button = static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton));
            char text[16] = {};
            win::GetWindowTextA(button, text, sizeof text);
            EXPECT_STREQ(text, expected[i]);
            EXPECT_EQ(static_cast<std::int32_t>(bytes::get_u32(o, descoption::Y)), 18 * i);
            // The stored Y is relative to the group, whereas the button is placed in the window:
            // make() puts the field at 20, and each option lies 18 below the one before, so the
            // third is at 20 + 36 = 56. With buttons 16 high, 2 pixels stay free between them.
            EXPECT_EQ(placed(button).top, 20 + 18 * i);
            EXPECT_EQ(placed(button).bottom - placed(button).top, 16);
            // A radio group starts with its first option checked, a check-box group with none.
            const int checked = type == 4 && i == 0 ? 1 : 0;
            EXPECT_EQ(o[descoption::Valeur], checked) << type << " " << i;
        }
        // Mode tells the two types apart in the descriptor: 1 for check boxes, 0 for radio
        // buttons.
        EXPECT_EQ(own[descoptions::Mode], type == 5 ? 1 : 0);
        // A group has several controls, and the field's handle is that of its first option.
        EXPECT_EQ(f->handle, static_cast<win::HWND>(bytes::get_u32(own + descoptions::Taille, descoption::Bouton)));
    }
}

TEST_F(Factory, BadOptionGroupsIconGroupsAndListsAreRefused) {
    // No option: nothing, no message.
    auto none = block(4, "Choix");
    bytes::put_u16(none.data(), descoptions::Nombre, 0);
    EXPECT_EQ(make(4, none), nullptr);
    EXPECT_TRUE(win::msgbox::journal().empty());
    // More options described than texts: message 233.
    auto short_texts = block(4, "Choix");
    // The block brings three texts, so the options 4 and 5 have none and the whole group is
    // refused.
    bytes::put_u16(short_texts.data(), descoptions::Nombre, 5);
    EXPECT_EQ(make(4, short_texts), nullptr);
    ASSERT_FALSE(win::msgbox::journal().empty());
    EXPECT_NE(win::msgbox::journal().back().text.find("PDI 00043"), std::string::npos);
    // An icon group of 0 or 255 icons: nothing.
    for (std::uint8_t count : {0, 255}) {
        auto g = block(17);
        g[descgroupe::Nombre] = count;
        EXPECT_EQ(make(17, g), nullptr) << int(count);
    }
    // A list whose column width and width are both to be computed: message 43.
    auto list = block(10);
    // The block leaves the column width at 0, so a width of -1 has nothing to be computed from.
    // With 2 columns of 50, as in the next test, the same -1 gives 100.
    EXPECT_EQ(make(10, list, nullptr, {0, 0, -1, 100}), nullptr);
    EXPECT_NE(win::msgbox::journal().back().text.find("PDI 00069"), std::string::npos);
}

TEST_F(Factory, ComputedSizesOfScrollBarsAndLists) {
    auto bar = block(9);
    // A size of -1 asks the creator to work it out: here the width, for a vertical bar, and
    // further down the height, for a horizontal one.
    CHAMPOBJET* v = make(9, bar, nullptr, {0, 0, -1, 100});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, win::GetSystemMetrics(win::SM_CXVSCROLL) + 2);
    auto horizontal = block(9);
    horizontal[descascenseur::Options] = descascenseur::Horizontal;
    // The range is set along with the position: 20 lies between 5 and 50, so the control can take
    // it unchanged.
    bytes::put_u16(horizontal.data(), descascenseur::Minimum, 5);
    bytes::put_u16(horizontal.data(), descascenseur::Maximum, 50);
    bytes::put_u16(horizontal.data(), descascenseur::Position, 20);
    CHAMPOBJET* h = make(9, horizontal, nullptr, {0, 0, 100, -1});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->height, win::GetSystemMetrics(win::SM_CYHSCROLL) + 2);
    EXPECT_EQ(style_of(h->handle) & win::SBS_VERT, 0u);
    EXPECT_EQ(win::GetScrollPos(h->handle, win::SB_CTL), 20);

    // A list of 4 visible rows of 15 pixels, 2 columns of 50.
    auto list = block(10);
    bytes::put_u16(list.data(), descliste::HauteurLigne, 15);
    bytes::put_u16(list.data(), descliste::LignesVisibles, 4);
    bytes::put_u16(list.data(), descliste::Colonnes, 2);
    bytes::put_u16(list.data(), descliste::LargeurColonne, 50);
    // Both sizes are to be computed: 4 rows of 15 give a height of 60, and 2 columns of 50 a width
    // of 100.
    CHAMPOBJET* l = make(10, list, nullptr, {0, 0, -1, -1});
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->height, 60);
    EXPECT_EQ(l->width, 100);
    EXPECT_NE(style_of(l->handle) & win::LBS_MULTICOLUMN, 0u);
    EXPECT_EQ(l->row_height, 15);
}

TEST_F(Factory, AFieldOnATabStripIsCreatedHidden) {
    auto d = block(2);
    // The window has no field called TABS; the tab name in the parameters is enough for the field
    // to start hidden.
    PARAMCHAMP on_tab = named("ON_TAB", "", "TABS");
    CHAMPOBJET* hidden = make(2, d, &on_tab);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(style_of(hidden->handle) & win::WS_VISIBLE, 0u);
    PARAMCHAMP plain = named("PLAIN");
    // The same block serves both fields, so the tab name in the parameters is what makes the
    // difference in visibility.
    CHAMPOBJET* shown = make(2, d, &plain);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(style_of(shown->handle) & win::WS_VISIBLE, 0u);
    // The field takes its creation parameters and its name.
    EXPECT_STREQ(shown->name, "PLAIN");
    int count = 0;
    EXPECT_EQ(FEN_pChercheChamp(w, "PLAIN", &count), shown);
    ASSERT_NE(shown->parameters, nullptr);
    EXPECT_STREQ(static_cast<PARAMCHAMP*>(shown->parameters)->name, "PLAIN");
}

TEST_F(Factory, TheFieldTakesItsEventProcessesFromItsParameters) {
    auto d = block(8);
    PARAMCHAMP p = named("BTN");
    // The two numbers differ, so a mix-up of slots would show, and slot 2, zero in the parameters,
    // must stay 0 in the field.
    p.processes[0] = 3;
    p.processes[4] = 7;
    CHAMPOBJET* f = make(8, d, &p);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->processes[0], 3);
    EXPECT_EQ(f->processes[4], 7) << "the click process the window engine runs";
    EXPECT_EQ(f->processes[2], 0);
}

TEST_F(Factory, PlacementInTheTabOrderByName) {
    auto d = block(2);
    const PARAMCHAMP a = named("A"), b = named("B"), c = named("C");
    ASSERT_NE(make(2, d, &a), nullptr);
    ASSERT_NE(make(2, d, &b), nullptr);
    ASSERT_NE(make(2, d, &c), nullptr);
    // Without the placement flag fields are simply appended, although none of the three names a
    // previous field. order() puts a blank after each name, hence the one at the end.
    EXPECT_EQ(order(), "A B C ");
    // From here on the place comes from previous_field: "A,1" is the first field named A, and the
    // new one goes right behind it. A name that is not found, or an empty one, puts the field at
    // the head of the ring, so F comes before E.
    w->state |= etat::PlacementParNom;
    const PARAMCHAMP after_a = named("D", "A,1"), unknown = named("E", "NOWHERE,1"), empty = named("F");
    ASSERT_NE(make(2, d, &after_a), nullptr);
    EXPECT_EQ(order(), "A D B C ");
    ASSERT_NE(make(2, d, &unknown), nullptr);
    EXPECT_EQ(order(), "E A D B C ");
    ASSERT_NE(make(2, d, &empty), nullptr);
    EXPECT_EQ(order(), "F E A D B C ");
}

TEST_F(Factory, TheMessageBarStaysAtTheBottomOfTheZOrder) {
    auto bar = block(18);
    bytes::put_u16(bar.data(), descbarremessage::Hauteur, 20);
    CHAMPOBJET* m = make(18, bar);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(w->message_bars.count, 1);
    // The bar spans the client area at its bottom edge.
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    const win::RECT r = placed(m->main_window);
    // The bar reaches one pixel beyond the client area on the left, the right and at the bottom.
    // With one more at the top, the 20 pixels asked for make a window of 22.
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.right, client.right + 1);
    EXPECT_EQ(r.bottom, client.bottom + 1);
    EXPECT_EQ(r.bottom - r.top, 22);
    auto d = block(2);
    // The label is made after the bar, so a bar that was lowered only at its own creation might
    // not stay last.
    ASSERT_NE(make(2, d), nullptr);
    // No next sibling means that nothing lies below the bar in the z-order.
    EXPECT_EQ(win::GetWindow(m->main_window, win::GW_HWNDNEXT), 0u);
    // GW_CHILD returns the topmost child, which must be a window other than the bar.
    EXPECT_EQ(win::GetWindow(w->handle, win::GW_CHILD) == m->main_window, false);
}

TEST_F(Factory, FieldsAfterAnIconBarAreItsChildren) {
    auto bar = block(19);
    CHAMPOBJET* icons = make(19, bar);
    ASSERT_NE(icons, nullptr);
    // The window remembers the bar as its current container, and a field created afterwards goes
    // there without its parameters saying so.
    EXPECT_EQ(w->container, icons);
    ASSERT_NE(icons->children, nullptr);
    auto d = block(8, "OK");
    CHAMPOBJET* inside = make(8, d);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->owner, icons);
    // The bar's children form a ring of their own with a head element, so the first child is the
    // one after the head.
    EXPECT_EQ(icons->children->next, inside);
    EXPECT_EQ(win::GetParent(inside->handle), icons->main_window);
    // It is not on the window's own ring.
    for (CHAMPOBJET* f = w->fields->next; f != w->fields; f = f->next) EXPECT_NE(f, inside);
}

TEST_F(Factory, ShortcutsGoToTheIdTable) {
    auto d = block(8, "&Ouvrir");
    bytes::put_u16(d.data(), descbouton::Raccourci, 0x204F);
    CHAMPOBJET* b = make(8, d);
    auto e = block(3);
    CHAMPOBJET* plain = make(3, e);
    ASSERT_TRUE(b && plain);
    // The edit has no shortcut and adds no row, so two fields leave a single entry, whose code is
    // the description's value unchanged.
    ASSERT_EQ(w->ids.count, 1);
    const auto* rows = static_cast<const IDCHAMP*>(w->ids.rows);
    EXPECT_EQ(rows[0].code, 0x204F);
    EXPECT_EQ(rows[0].field, b);
}

TEST_F(Factory, ASharedCursorIsNeverDestroyed) {
    auto d = block(2);
    CHAMPOBJET* f = make(2, d);
    ASSERT_NE(f, nullptr);
    // A monochrome mask of 32 by 32 takes 4 bytes a row, 128 in all.
    const win::BYTE and_bits[32 * 4] = {}, xor_bits[32 * 4] = {};
    // Each call makes a new handle, so the fate of the three cursors can be told apart.
    auto cursor = [&] { return win::CreateIcon(0, 32, 32, 1, 1, and_bits, xor_bits); };
    const win::HCURSOR own = cursor(), shared = cursor(), last = cursor();
    CHAMP_vSetCurseurSouris(f, own, win::FALSE);
    EXPECT_EQ(f->flags & drapeau_champ::CurseurPartage, 0);
    // Setting a cursor replaces the one before, and the flag in force at that moment decides about
    // the old one: own is not shared and is destroyed, and only then is the new cursor marked as
    // shared.
    CHAMP_vSetCurseurSouris(f, shared, win::TRUE);
    EXPECT_NE(f->flags & drapeau_champ::CurseurPartage, 0);
    // DestroyCursor fails on a handle that no longer exists, so FALSE shows that the field had
    // already destroyed it.
    EXPECT_FALSE(win::DestroyCursor(own)) << "the field's own cursor was destroyed";
    // This replaces the shared cursor, which must survive, and clears the flag, so last belongs to
    // the field again.
    CHAMP_vSetCurseurSouris(f, last, win::FALSE);
    EXPECT_EQ(f->cursor, last);
    EXPECT_EQ(f->flags & drapeau_champ::CurseurPartage, 0);
    EXPECT_TRUE(win::DestroyCursor(shared)) << "the shared cursor is still alive";
    // A cursor of 0 takes the current one away; last was not shared, so it goes with it.
    CHAMP_vSetCurseurSouris(f, 0, win::FALSE);
    EXPECT_EQ(f->cursor, 0u);
    EXPECT_FALSE(win::DestroyCursor(last));
}

// Cursors by number (system ones, shared) and from files (the caller's own).
TEST(FieldCursors, ByNumberOrFromAFile) {
    ASSERT_TRUE(win::map_drive('V', std::string(QX_FIXTURES) + "/resources"));
    struct Case {
        const char* text;
        win::HCURSOR expected; // 1: a cursor of its own
        win::BOOL shared;
    } cases[] = {
        {"32513", win::LoadCursorA(0, win::IDC_IBEAM), win::TRUE},
        {"32649", win::LoadCursorA(0, win::IDC_HAND), win::TRUE},
        {"V:\\DEPLACE.CUR", 1, win::FALSE},
        {"32640", 0, win::FALSE},  // the program has no "CURSIZE"
        {"1", 0, win::FALSE},      // no system cursor of that id
        {"0", 0, win::FALSE},      // not a number: no such file
        {"32513.5", 0, win::FALSE}, // a '.': a file name
        {"V:\\NONE.CUR", 0, win::FALSE},
        {"", 0, win::FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 7 is neither TRUE nor FALSE, so the check also shows that the flag is written when the
        // loading fails.
        win::BOOL shared = 7;
        const win::HCURSOR h = CHAMP_hChargeCurseur(c.text, 0, &shared);
        EXPECT_EQ(shared, c.shared);
        // 1 is only a marker here: the handle of a cursor read from a file cannot be known
        // beforehand, so the test asks that there is one and that the caller can destroy it.
        if (c.expected == 1) {
            ASSERT_NE(h, 0u);
            EXPECT_TRUE(win::DestroyCursor(h));
            EXPECT_FALSE(win::DestroyCursor(h)) << "its own: destroyed once";
        } else {
            EXPECT_EQ(h, c.expected);
        }
    }
    // The drive mapping outlives the test unless it is taken back, and later tests would still see
    // V:.
    win::unmap_drive('V');
}

TEST(EuroMask, TheDefaultMaskTakesTheDecimalSeparator) {
    // The expected text has a comma as separator, so the check holds only while the separator in
    // force is a comma.
    EXPECT_STREQ(EURO_pszMasqueDefaut(), "99999999999999999,999999");
}

// ---- Option layout ------------------------------------------------------------------------

struct Group {
    // There is room for eight options after the fixed part. The constructor does not check count
    // against it, nor against the number of text widths, which must be at least count.
    std::vector<std::uint8_t> d = std::vector<std::uint8_t>(descoptions::Taille + 8 * descoptions::TailleOption);
    Group(int count, int columns, int per_column, int first_x, std::vector<int> text_widths) {
        bytes::put_u16(d.data(), descoptions::Nombre, static_cast<std::uint16_t>(count));
        bytes::put_u16(d.data(), descoptions::Colonnes, static_cast<std::uint16_t>(columns));
        bytes::put_u16(d.data(), descoptions::ParColonne, static_cast<std::uint16_t>(per_column));
        // The two parts of the indicator add up to 12 + 4 = 16, the indicator width that the tests
        // below count for each option.
        d[descoptions::Indicateur1] = 12;
        d[descoptions::Indicateur2] = 4;
        for (int i = 0; i < count; ++i) {
            // Every option starts with the same x; the layout later moves those of the other
            // columns to their own place.
            bytes::put_u32(option(i), descoption::X, static_cast<std::uint32_t>(first_x));
            bytes::put_u16(option(i), descoption::LargeurTexte, static_cast<std::uint16_t>(text_widths[i]));
        }
    }
    std::uint8_t* option(int i) { return d.data() + descoptions::Taille + i * descoptions::TailleOption; }
    int column(int i) { return option(i)[descoption::Colonne]; }
    // X is read as 32 bits and the width as 16, both signed, as the layout stores them.
    int x(int i) { return static_cast<std::int32_t>(bytes::get_u32(option(i), descoption::X)); }
    int width(int i) { return bytes::get_i16(option(i), descoption::Largeur); }
};

TEST(OptionLayout, ColumnsMinimumWidthAndShares) {
    // Four options, two per column, in two columns.
    Group four(4, 2, 2, 3, {20, 20, 20, 20});
    // The column number is the option's index divided by the options per column: 0 and 1 go to
    // column 0, 2 and 3 to column 1. This call also sets the indicator width and the minimum width
    // that CHAMP_DisposeOptions starts from, so it comes first.
    CHAMP_RangeOptions(four.d.data());
    EXPECT_EQ(std::vector<int>({four.column(0), four.column(1), four.column(2), four.column(3)}),
              std::vector<int>({0, 0, 1, 1}));
    EXPECT_EQ(four.d[descoptions::LargeurIndicateur], 16);
    EXPECT_EQ(bytes::get_i16(four.d.data(), descoptions::LargeurMin), 16 * 2 + 3 + 3);
    // A group given less than its minimum width is widened to it; the extra
    // of a wider one is shared by the columns.
    int width = 10;
    // The width is passed by address because the layout may raise it: 10 is below the minimum of
    // 16 * 2 + 3 + 3 = 38 and comes back as 38.
    CHAMP_DisposeOptions(four.d.data(), 0, 0, &width, 0);
    EXPECT_EQ(width, 38);
    width = 138;
    // 138 is 100 more than the minimum, so each of the two columns gets 50 on top of its
    // indicator. An option is then 66 wide, and the second column starts at 3 + 66 = 69.
    CHAMP_DisposeOptions(four.d.data(), 0, 0, &width, 0);
    EXPECT_EQ(four.width(0), 16 + 50);
    EXPECT_EQ(four.x(2), 3 + 16 + 50);
    EXPECT_EQ(four.width(3), 16 + 50);

    // Three options in one row whose texts do not fit share the width in
    // proportion to their texts, each keeping the indicator width.
    Group row(3, 3, 1, 0, {100, 50, 50});
    CHAMP_RangeOptions(row.d.data());
    // Three indicators take 48 and leave 100 for texts that want 200, so each text gets half: 50,
    // 25 and 25. With the indicator that makes 66, 41 and 41, which fill the 148 exactly.
    width = 48 + 100;
    CHAMP_DisposeOptions(row.d.data(), 0, 0, &width, 0);
    EXPECT_EQ(std::vector<int>({row.width(0), row.width(1), row.width(2)}), std::vector<int>({66, 41, 41}));
    EXPECT_EQ(std::vector<int>({row.x(0), row.x(1), row.x(2)}), std::vector<int>({0, 66, 107}));
    // When they fit, each takes its text and an equal part of the surplus,
    // the last one only what it needs.
    width = 400;
    CHAMP_DisposeOptions(row.d.data(), 0, 0, &width, 0);
    // The options need 116, 66 and 66. What is left of 400 is 152, so each of the first two gets
    // 76 more. The widths become 192, 142 and 66, which add up to 400 again.
    const int last = 16 + 50, surplus = (400 - last - (16 + 100) - (16 + 50)) / 2;
    EXPECT_EQ(row.width(0), 16 + 100 + surplus);
    EXPECT_EQ(row.width(1), 16 + 50 + surplus);
    EXPECT_EQ(row.width(2), last);
    // The options stand side by side without a gap: the third begins where the second ends, at 192
    // + 142 = 334.
    EXPECT_EQ(row.x(2), row.x(1) + row.width(1));
}

// ---- Image lists ---------------------------------------------------------------------------

TEST(ImageLists, OnlyAListWithItsFlagGetsAnArray) {
    std::uint8_t record[listeimages::Taille] = {};
    // A list without its flag is not a failure: the call returns TRUE and leaves the array
    // reference at 0.
    EXPECT_TRUE(CHAMP_bInitListeImages(record, nullptr, nullptr, win::TRUE));
    EXPECT_EQ(bytes::get_u32(record, listeimages::Tableau), 0u);
    // Releasing a list that never got an array has to be accepted too, so callers need not look at
    // the flag first.
    CHAMP_LibereListeImages(record);

    record[listeimages::Drapeaux] = listeimages::Active;
    const std::uint8_t text[5] = {0x11, 0x22, 0x33, 0, 0};
    std::uint8_t background[6] = {0x44, 0x55, 0x66, 0, 0, 0}; // not defined
    ASSERT_TRUE(CHAMP_bInitListeImages(record, text, background, win::TRUE));
    // The first three bytes are joined with the lowest first: 0x11, 0x22, 0x33 become 0x332211.
    // The background's bytes are not used in this way; as it is not defined, its colour is stored
    // as 0xFFFFFFFF.
    EXPECT_EQ(bytes::get_u32(record, listeimages::Texte), 0x332211u);
    EXPECT_EQ(bytes::get_u32(record, listeimages::Fond), 0xFFFFFFFFu);
    // The array is made with room for two images before there is any, so capacity and count differ
    // from the start.
    EXPECT_EQ(bytes::get_u16(record, listeimages::Capacite), 2);
    EXPECT_EQ(bytes::get_u16(record, listeimages::Nombre), 0);
    EXPECT_NE(record[listeimages::Drapeaux] & listeimages::DrapeauImage, 0);
    EXPECT_NE(bytes::get_u32(record, listeimages::Tableau), 0u);
    CHAMP_LibereListeImages(record);
    // The reference is cleared on release, so the record does not go on pointing at an array that
    // is gone.
    EXPECT_EQ(bytes::get_u32(record, listeimages::Tableau), 0u);
}

} // namespace
} // namespace qx::test
