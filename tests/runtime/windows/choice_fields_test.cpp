// Option groups, lists and combos made from a description, under the mouse
// and the keyboard: a radio button clicked selects its option, a check box
// released inside toggles, a release outside changes nothing; arrows, Tab
// and space move through the options; a list notes its selection when
// clicked and takes its columns from its first item with tabs; the edit
// zone of a combo hands its keys to the key filter.
#include "built_window_kit.h"

#include "drawing/colours.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_text.h"
#include "fields/list_columns.h"
#include "fields/option_clicks.h"
#include "foundation/memory.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "support/log_window.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/listbox.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/pending_events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qx::test {
namespace {

namespace backend = win::backend;

// In a raw string the characters \n reach the file unchanged, and the TOML reader turns them into
// line breaks: "One\nTwo\nThree" makes three options. The tests find the fields by name and count
// options from 0, so names and option order must stay in step with them.
constexpr const char* kChoices = R"(
[window]
name = "CHOICES"
width = 420
height = 400

[[field]]
name = "FIRST"
kind = "edit"
x = 250
y = 0

[[field]]
name = "RADIO"
kind = "radio"
y = 0
height = 80
options = { items = "One\nTwo\nThree" }

[[field]]
name = "CHECK"
kind = "check"
y = 90
height = 60
options = { items = "Left\nRight" }

[[field]]
name = "LIST"
kind = "list"
y = 160
width = 200
height = 90

[[field]]
name = "MULTI"
kind = "list"
x = 210
y = 160
width = 200
height = 90
options = { option_6 = 1 }

[[field]]
name = "COMBO"
kind = "combo"
y = 260
options = { option_2 = 1 }

[[field]]
name = "GRAPHIC"
kind = "list"
x = 210
y = 260
width = 200
height = 60
options = { option_8 = 1 }
)";

// Builds and opens a new window from kChoices for each test. The input helpers pump messages
// before they return, so a check can follow at once; add() does not pump, since SendMessageA
// returns after the list has handled the item.
class ChoiceFields : public BuiltWindowKit {
protected:
    void SetUp() override {
        BuiltWindowKit::SetUp();
        start("qx-choices-");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before open_built reads it.
        std::ofstream(dir / "CHOICES.toml") << kChoices;
        open_built((dir / "CHOICES.toml").string(), "CHOICES");
        // A fatal assertion inside a called helper returns from that helper alone. This check
        // stops SetUp before w is used.
        ASSERT_FALSE(HasFatalFailure());
        // The window is shown and made active so that keyboard input can reach it. The events this
        // raises are then dropped, so a test's first field_events() is not mixed with them.
        win::ShowWindow(w->handle, win::SW_SHOW);
        win::SetActiveWindow(w->handle);
        ::test::pump();
        EVT_vVideFile();
    }
    // n counts from 0. The option record keeps its button's handle as 32 bits at Bouton; an option
    // without a record gives 0, which the tests assert against before sending input.
    win::HWND option_button(CHAMPOBJET* group, int n) {
        const std::uint8_t* o = CHAMP_pOption(group, n);
        return o ? static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton)) : 0;
    }
    // For a radio group the text is the number of the chosen option, counted from 1; for a check
    // group it is "0" or "1" for the option at index, counted from 0. The text stays empty if
    // nothing is written to it.
    std::string value(CHAMPOBJET* f, int index = 0) {
        char text[32] = "";
        CHAMP_bGetValeur(f, text, sizeof text, index);
        return text;
    }
    // Moving the focus can raise events of its own. They are dropped here, so the next
    // field_events() shows what the following key did.
    void focus(win::HWND h) {
        win::SetFocus(h);
        ::test::pump();
        EVT_vVideFile();
    }
    // Held keys go down in the order given and come up in reverse, around the main key, as in a
    // real chord. Events are left queued for the caller to read.
    void press(int vk, std::vector<int> held = {}) {
        for (int h : held) backend::key(h, true);
        backend::key_press(vk);
        for (auto it = held.rbegin(); it != held.rend(); ++it) backend::key(*it, false);
        ::test::pump();
    }
    // A press at (x, y) of the window's client area and its release at
    // (ux, uy) of the same window.
    void drag(win::HWND h, int x, int y, int ux, int uy) {
        // The backend's mouse calls take screen coordinates, so both points are converted. The
        // release point may lie outside h: that is how the tests let go of a button away from it.
        const win::POINT down = backend::client_to_screen(h, x, y), up = backend::client_to_screen(h, ux, uy);
        backend::mouse_button(backend::Button::Left, true, down.x, down.y);
        // The pointer travels while the button is down, so the control sees it leave before the
        // release comes.
        backend::mouse_move(up.x, up.y);
        backend::mouse_button(backend::Button::Left, false, up.x, up.y);
        ::test::pump();
    }
    void click(win::HWND h, int x = 4, int y = 4) {
        backend::click_window(h, x, y);
        ::test::pump();
    }
    void add(CHAMPOBJET* list, const char* text) {
        win::SendMessageA(list->handle, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(text));
    }
};

TEST_F(ChoiceFields, ARadioButtonClickedSelectsItsOptionAndAReleaseAwayDoesNot) {
    CHAMPOBJET* radio = named("RADIO");
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(value(radio), "1");
    struct Step {
        int option;
        bool release_inside;
        const char* value;
        bool modified;
    };
    // The steps are chained: each starts from the value the one before it left. Option indexes
    // count from 0 and values from 1, so clicking option 1 gives "2".
    const Step steps[] = {
        {1, true, "2", true},
        {1, true, "2", false}, // the option already chosen
        {2, false, "2", false}, // released outside the button
        {2, true, "3", true},
        {0, true, "1", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.option);
        const win::HWND b = option_button(radio, s.option);
        ASSERT_TRUE(b);
        // Pressed at x 5, the button is released at 6, still inside it, or at 300, well past its
        // right edge.
        drag(b, 5, 5, s.release_inside ? 6 : 300, 5);
        EXPECT_EQ(value(radio), s.value);
        EXPECT_EQ(w->pending_list, radio) << "the group is the window's last clicked field";
        // Reading the events also empties them, so they are kept in a variable for both the check
        // and its message. A second call would return nothing from this step.
        const std::string events = field_events();
        EXPECT_EQ(events.find("20:RADIO") != std::string::npos, s.modified) << events;
        // The option records must agree with the group's value: for "2" their Valeur bytes are 0,
        // 1, 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(CHAMP_pOption(radio, i)[descoption::Valeur], value(radio) == std::to_string(i + 1) ? 1 : 0);
    }
}

TEST_F(ChoiceFields, ACheckBoxToggledOnReleaseInsideNotesThePressFirst) {
    CHAMPOBJET* check = named("CHECK");
    ASSERT_NE(check, nullptr);
    const win::HWND left = option_button(check, 0), right = option_button(check, 1);
    ASSERT_TRUE(left && right);
    const auto* d = static_cast<const std::uint8_t*>(check->descriptor);
    struct Step {
        win::HWND button;
        bool inside;
        const char* left, *right;
        bool modified;
        int before; // the value noted at the press
    };
    // Also chained. The third step is released outside, so the values stay "1" and "1", yet its
    // press has already noted the left option's 1. The fourth notes that same 1 and then toggles
    // it to 0.
    const Step steps[] = {
        {left, true, "1", "0", true, 0},
        {right, true, "1", "1", true, 0},
        {left, false, "1", "1", false, 1},
        {left, true, "0", "1", true, 1},
    };
    for (const Step& s : steps) {
        drag(s.button, 5, 5, s.inside ? 6 : 300, 5);
        EXPECT_EQ(value(check, 0), s.left);
        EXPECT_EQ(value(check, 1), s.right);
        EXPECT_EQ(field_events().find("20:CHECK") != std::string::npos, s.modified);
        // The descriptor holds the index of the option pressed and its value before any toggle,
        // whether or not the release lands inside.
        EXPECT_EQ(bytes::get_u16(d, descoptions::Demandee), s.button == left ? 0 : 1);
        EXPECT_EQ(d[descoptions::EtatDemande], s.before);
    }
    EXPECT_EQ(check->current_element, 0) << "the last option toggled is the current one";
    // A double click shows the button pushed while held and releases it.
    backend::double_click_window(right, 5, 5);
    ::test::pump();
    EXPECT_EQ(win::GetFocus(), right);
    // BM_GETSTATE returns several flags together, check state and focus among them, so the pushed
    // bit is masked out.
    EXPECT_EQ(win::SendMessageA(right, win::BM_GETSTATE, 0, 0) & win::BST_PUSHED, 0);
}

TEST_F(ChoiceFields, ArrowsTabAndSpaceMoveThroughTheOptions) {
    CHAMPOBJET* radio = named("RADIO");
    CHAMPOBJET* check = named("CHECK");
    ASSERT_TRUE(radio && check);
    focus(option_button(radio, 0));
    press(win::VK_DOWN);
    EXPECT_EQ(win::GetFocus(), option_button(radio, 1));
    EXPECT_EQ(value(radio), "2");
    EXPECT_NE(field_events().find("20:RADIO"), std::string::npos);
    // Two presses from option 2: the first reaches "3", the second finds no further option and
    // does not wrap round to "1".
    press(win::VK_RIGHT);
    press(win::VK_RIGHT);
    EXPECT_EQ(value(radio), "3") << "the last option stays";
    press(win::VK_UP);
    EXPECT_EQ(value(radio), "2");
    EXPECT_EQ(win::GetFocus(), option_button(radio, 1));
    // An option that is not active is passed over.
    const_cast<std::uint8_t*>(CHAMP_pOption(radio, 0))[descoption::Etat] = etat_champ::Inactif;
    // The focus is on the second option and the first is now inactive, so Left has no option to
    // move to and the value stays "2".
    press(win::VK_LEFT);
    EXPECT_EQ(value(radio), "2");

    // Tab walks a check-box group's options, then leaves it.
    focus(option_button(check, 0));
    // Event 4 marks the field being left. The first Tab stays within the group and must not raise
    // it; the second, from the last option, must.
    press(win::VK_TAB);
    EXPECT_EQ(win::GetFocus(), option_button(check, 1));
    EXPECT_EQ(field_events().find("4:CHECK"), std::string::npos);
    press(win::VK_TAB);
    EXPECT_NE(field_events().find("4:CHECK"), std::string::npos);
    focus(option_button(check, 1));
    press(win::VK_TAB, {win::VK_SHIFT});
    EXPECT_EQ(win::GetFocus(), option_button(check, 0));
    // Space toggles the focused check box.
    EVT_vVideFile();
    press(win::VK_SPACE);
    EXPECT_EQ(value(check, 0), "1");
    EXPECT_NE(field_events().find("20:CHECK"), std::string::npos);
    press(win::VK_SPACE);
    EXPECT_EQ(value(check, 0), "0");
}

TEST_F(ChoiceFields, AListNotesItsSelectionWhenClicked) {
    CHAMPOBJET* list = named("LIST");
    CHAMPOBJET* multi = named("MULTI");
    ASSERT_TRUE(list && multi);
    for (CHAMPOBJET* f : {list, multi})
        for (const char* t : {"alpha", "beta", "gamma", "delta"}) add(f, t);
    ::test::pump();
    int count = -1;
    // A single-selection list with no row chosen has nothing to note and answers FALSE. A
    // multiple-selection list in the same state answers TRUE with a count of 0, as the cases below
    // show.
    EXPECT_EQ(LISTE_bNoteSelection(list), win::FALSE) << "nothing selected yet";
    // The press notes the selection as it was; the release changes it and
    // the list is modified.
    win::SendMessageA(list->handle, win::LB_SETCURSEL, 2, 0);
    const int row = list->row_height;
    // One row height plus 2 pixels falls in the second row, index 1. The noted row is still 2
    // because the press is noted before the list box moves its selection.
    click(list->handle, 5, row + 2);
    const std::int32_t* noted = LISTE_pSelectionNotee(list, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(noted[0], 2);
    EXPECT_EQ(win::SendMessageA(list->handle, win::LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(w->pending_list, list);
    EXPECT_NE(field_events().find("20:LIST"), std::string::npos);

    // Several rows of a multiple-selection list; none; and growing again.
    struct Case {
        std::vector<int> selected;
    };
    // The counts go 2, 0, 3: the noted selection must empty fully, then hold more rows than it has
    // held before.
    for (const Case& c : {Case{{0, 3}}, Case{{}}, Case{{0, 1, 2}}}) {
        // Index -1 applies to all rows, which clears what the previous case selected.
        win::SendMessageA(multi->handle, win::LB_SETSEL, win::FALSE, -1);
        for (int i : c.selected) win::SendMessageA(multi->handle, win::LB_SETSEL, win::TRUE, i);
        ASSERT_EQ(LISTE_bNoteSelection(multi), win::TRUE);
        noted = LISTE_pSelectionNotee(multi, &count);
        ASSERT_EQ(count, static_cast<int>(c.selected.size()));
        for (int i = 0; i < count; ++i) EXPECT_EQ(noted[i], c.selected[static_cast<std::size_t>(i)]);
    }
}

TEST_F(ChoiceFields, TheFirstItemWithTabsGivesTheListItsColumnsOnce) {
    CHAMPOBJET* list = named("LIST");
    ASSERT_NE(list, nullptr);
    int count = -1;
    add(list, "plain");
    EXPECT_EQ(LISTE_pColonnesChamp(list, &count), nullptr) << "an item without tabs sets none";
    add(list, "abc\t\x04xy\tz");
    const COLONNETEXTE* columns = LISTE_pColonnesChamp(list, &count);
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(count, 3);
    // This item would give two columns. The same pointer and a count of 3 show that the first item
    // with tabs settled them.
    add(list, "a\tb");
    EXPECT_EQ(LISTE_pColonnesChamp(list, &count), columns);
    EXPECT_EQ(count, 3) << "set once";
    win::HDC dc = win::GetDC(list->handle);
    // A fresh device context carries the default font. Without the list's own font, the "E"
    // measured here would not match the one behind the column widths.
    win::SelectObject(dc, static_cast<win::HGDIOBJ>(win::SendMessageA(list->handle, win::WM_GETFONT, 0, 0)));
    win::SIZE e{};
    win::GetTextExtentPoint32A(dc, "E", 1, &e);
    win::ReleaseDC(list->handle, dc);
    win::RECT client{};
    win::GetClientRect(list->handle, &client);
    EXPECT_EQ(columns[0].width, 3 * e.cx);
    EXPECT_EQ(columns[0].alignment, 0);
    EXPECT_EQ(columns[1].width, 2 * e.cx) << "the character 4 is not counted";
    EXPECT_EQ(columns[1].alignment, kAligneDroite);
    // With an "E" 8 pixels wide and a client area of 196, the three widths would be 24, 16 and 196
    // - 40 = 156.
    EXPECT_EQ(columns[2].width, client.right - 5 * e.cx) << "the last column takes the rest";
    // A list with its own item store is given item ids, not texts: they are
    // never read as text.
    CHAMPOBJET* graphic = named("GRAPHIC");
    ASSERT_NE(graphic, nullptr);
    ASSERT_NE(static_cast<const std::uint8_t*>(graphic->descriptor)[descliste::CopieStockage] & 1, 0);
    // The value is an id passed in place of a pointer; looking for tabs in it would read from a
    // meaningless address.
    win::SendMessageA(graphic->handle, win::LB_ADDSTRING, 0, static_cast<win::LPARAM>(0x00010002));
    EXPECT_EQ(LISTE_pColonnesChamp(graphic, &count), nullptr);
}

TEST_F(ChoiceFields, ColumnsAreCutToTheWidthAndDrawnInTheirPlaces) {
    win::HDC dc = win::CreateCompatibleDC(0);
    // The bitmap is made compatible with the screen: a new memory context holds a monochrome one,
    // and a bitmap made from it would be monochrome too.
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(win::GetDC(0), 200, 20);
    win::SelectObject(dc, bitmap);
    win::SIZE e{};
    win::GetTextExtentPoint32A(dc, "E", 1, &e);
    ASSERT_GT(e.cx, 0);
    struct Case {
        const char* text;
        int width;
        std::vector<int> widths;
        std::vector<std::uint16_t> alignments;
    };
    // Widths are counts of "E", cut to the room left: 8 characters in a width of 3 "E" give 3 and
    // leave 0 for the last column. The "\x04" literal stands apart from "ab" because a and b are
    // hex digits and would join the escape.
    const Case cases[] = {
        {"ab\tcd", 200, {2 * e.cx, 200 - 2 * e.cx}, {0, 0}},
        {"\x04" "ab\t", 200, {2 * e.cx, 200 - 2 * e.cx}, {kAligneDroite, 0}},
        {"abcdefgh\tx", 3 * e.cx, {3 * e.cx, 0}, {0, 0}}, // a column that does not fit
        {"\t\t", 200, {0, 0, 200}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const win::RECT r{0, 0, c.width, 20};
        int count = 0;
        COLONNETEXTE* columns = LISTE_pColonnesTexte(dc, &count, &r, c.text);
        ASSERT_NE(columns, nullptr);
        ASSERT_EQ(count, static_cast<int>(c.widths.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(columns[i].width, c.widths[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(columns[i].alignment, c.alignments[static_cast<std::size_t>(i)]) << i;
        }
        // The array belongs to the caller, who frees it with MEM_Libere.
        MEM_Libere(columns);
    }
    std::string many;
    // 300 tabs would make 301 columns; the count must stop at kNbColonnesTexteMax.
    for (int i = 0; i < 300; ++i) many += "x\t";
    int count = 0;
    const win::RECT wide{0, 0, 200, 20};
    COLONNETEXTE* columns = LISTE_pColonnesTexte(dc, &count, &wide, many.c_str());
    EXPECT_EQ(count, kNbColonnesTexteMax);
    MEM_Libere(columns);

    // A right-aligned second column: its text lies against the right edge.
    const COLONNETEXTE two[2] = {{100, 0}, {100, kAligneDroite}};
    const win::RECT all{0, 0, 200, 20};
    // A new bitmap has undefined contents, so it is painted white before black pixels are counted.
    win::PatBlt(dc, 0, 0, 200, 20, win::WHITENESS);
    win::SetTextColor(dc, 0);
    win::SetBkMode(dc, win::TRANSPARENT);
    // The text before the tab is empty, so the first column draws nothing. "W" ends at the right
    // edge of the second, which spans 100 to 200, so its ink falls in the last 20 pixels.
    LISTE_vDessineColonnes(dc, &all, 2, two, "\tW");
    auto ink = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 20; ++y) n += win::GetPixel(dc, x, y) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(ink(0, 100), 0);
    EXPECT_EQ(ink(100, 180), 0);
    EXPECT_GT(ink(180, 200), 0);
    // The context goes first: a bitmap still selected into one cannot be deleted.
    win::DeleteDC(dc);
    win::DeleteObject(bitmap);
}

TEST_F(ChoiceFields, TheEditZoneOfAComboHandsItsKeysToTheKeyFilter) {
    CHAMPOBJET* combo = named("COMBO");
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(CHAMP_bComboSaisie(combo));
    win::HWND edit = win::GetWindow(combo->handle, win::GW_CHILD);
    ASSERT_TRUE(edit);
    for (const char* t : {"red", "green", "blue"})
        win::SendMessageA(combo->handle, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(t));
    focus(edit);
    backend::type_text("ab");
    ::test::pump();
    char text[32] = "";
    win::GetWindowTextA(edit, text, sizeof text);
    EXPECT_EQ(std::string(text), "ab");
    EXPECT_NE(field_events().find("20:COMBO"), std::string::npos) << "typed text modifies the combo";
    press(win::VK_TAB);
    // The whole event text is compared, so a change event raised by Tab would fail here too.
    EXPECT_EQ(field_events(), "4:COMBO") << "Tab moves on from the combo, the edit does not see it";
    win::GetWindowTextA(edit, text, sizeof text);
    EXPECT_EQ(std::string(text), "ab");
    // The drop list opened and an item chosen by keyboard: the value and
    // the modification reach the combo.
    focus(edit);
    press(win::VK_DOWN, {win::VK_MENU});
    EXPECT_EQ(win::SendMessageA(combo->handle, win::CB_GETDROPPEDSTATE, 0, 0), win::TRUE);
    // The typed "ab" matches no item, so Down starts at the first one, "red"; Return then closes
    // the list and keeps the choice.
    press(win::VK_DOWN);
    press(win::VK_RETURN);
    EXPECT_EQ(win::SendMessageA(combo->handle, win::CB_GETDROPPEDSTATE, 0, 0), win::FALSE);
    EXPECT_EQ(value(combo), "red");
    EXPECT_NE(field_events().find("20:COMBO"), std::string::npos);
    // The edit zone in the combo's own colours.
    win::HDC dc = win::GetDC(edit);
    const auto* d = static_cast<const std::uint8_t*>(combo->descriptor);
    // The message is sent by hand, as the edit zone does before painting. The answer is the
    // background brush, so it must not be 0, and the colours are set on dc itself, where the next
    // check reads them.
    EXPECT_NE(win::SendMessageA(combo->handle, win::WM_CTLCOLOREDIT, static_cast<win::WPARAM>(dc),
                                static_cast<win::LPARAM>(edit)),
              0);
    EXPECT_EQ(win::GetBkColor(dc), GDI_dwGetCouleur(d + desccombo::Fond));
    win::ReleaseDC(edit, dc);
}

} // namespace
} // namespace qx::test
