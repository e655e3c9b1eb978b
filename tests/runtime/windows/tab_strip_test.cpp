// Tab strips: creation from the description's item list (and the lists
// refused), rows and hit test, clicks and shortcut keys choosing an item,
// the fields of the front item shown and the others hidden, item and strip
// states, property requests, tooltips and the painting of the front tab.
#include "factory_kit.h"

#include "fields/caption_setters.h"
#include "fields/field_properties.h"
#include "fields/shortcut_keys.h"
#include "fields/tooltips.h"
#include "lists/tab_descriptor.h"
#include "lists/tab_strip.h"
#include "win/messages.h"
#include "win/syscolors.h"
#include "windows/field_links.h"
#include "windows/message_handlers.h"
#include "windows/pending_events.h"
#include "windows/scrolling_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <deque>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// An item list of captioned items without names.
std::string captions(std::initializer_list<const char*> list) {
    // A tab separates items and a newline separates the parts of one item. The four newlines leave
    // the parts before the caption empty, so {"A", "B"} gives "\n\n\n\nA\t\n\n\n\nB".
    std::string out;
    for (const char* c : list) out += std::string(out.empty() ? "" : "\t") + "\n\n\n\n" + c;
    return out;
}

// Builds tab strips from a description block and an item list, and buttons placed on their items
// by name. Two item numbers matter throughout: the current item is the one chosen, and the front
// item is the one shown. ONGLET_nActiveItem brings the second in line with the first and shows
// that item's fields.
class TabStrip : public Factory {
protected:
    // A tab strip of the items text at (x, y), `width` x `height`.
    CHAMPOBJET* strip(const std::string& items, std::uint16_t style = 0, int width = 300, int height = 120,
                      const char* name = "TABS", int x = 10, int y = 10) {
        // The block is cleared and initialised for each strip, so no value from an earlier one is
        // left in it.
        desc.assign(desconglet::Taille, 0);
        ONGLET_InitDescripteur(desc.data());
        bytes::put_u16(desc.data(), desconglet::Style, style);
        // The description holds the list as a 32-bit value, and 0 means that there is no list.
        bytes::put_u32(desc.data(), desconglet::Items, items.empty() ? 0 : low_text(items.c_str()));
        PARAMCHAMP p = named(name);
        return make(genre_champ::Onglet, desc, &p, {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                     static_cast<std::int16_t>(width),
                                                     static_cast<std::int16_t>(height)});
    }
    // A button placed on item `item` of the strip named TABS.
    CHAMPOBJET* placed_button(const char* name, const char* item, int x) {
        // The block is kept in the fixture and outlives this call. A deque leaves its earlier
        // entries in place when it grows, so references to them stay valid.
        std::vector<std::uint8_t>& d = buttons.emplace_back(block(8, name));
        PARAMCHAMP p = named(name, "", "TABS");
        // Names the item of TABS that the button belongs to. ONGLET_bCreeVolets later turns this
        // name into an item number.
        std::strcpy(p.pane_name, item);
        return make(8, d, &p, {static_cast<std::int16_t>(x), 60, 60, 24});
    }
    static int front(const CHAMPOBJET* tab) {
        return bytes::get_i16(static_cast<const std::uint8_t*>(tab->descriptor), desconglet::ItemDevant);
    }
    static int rows(const CHAMPOBJET* tab) {
        return bytes::get_i16(static_cast<const std::uint8_t*>(tab->descriptor), desconglet::NbRangees);
    }
    static bool visible(const CHAMPOBJET* f) { return win::IsWindowVisible(f->handle) != 0; }
    // Item rectangles are relative to the strip. The strip's position is added to get a point in
    // the window, as mouse messages carry it.
    static win::POINT centre(const CHAMPOBJET* tab, int item) {
        const ONGLETITEM* it = ONGLET_pItem(tab, item);
        return {tab->x + (it->rect.left + it->rect.right) / 2, tab->y + (it->rect.top + it->rect.bottom) / 2};
    }
    std::vector<std::uint8_t> desc;
    std::deque<std::vector<std::uint8_t>> buttons;
};

TEST_F(TabStrip, ItemsComeFromTheDescriptionsList) {
    // The parts of an item are its name, state letter, side letter, one part left empty here,
    // caption and tooltip. The tabs after "First" start new items, so "tip" is an item with a name
    // and nothing else. The letters are accepted in both cases, as "G" and "i" show.
    CHAMPOBJET* tab = strip("A\nG\n\n\nFirst\ttip\tc3\ni\nd\n\n&Third\nThe third tab");
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(ONGLET_nNbItems(tab), 3);
    struct Expected {
        const char* name;
        std::uint16_t flags;
        const char* caption;
        const char* tooltip;
    } expected[] = {
        {"A", item_onglet::Grise | item_onglet::Devant, "First", ""},
        {"tip", 0, "", ""},
        {"c3", item_onglet::Inactif | item_onglet::Droite, "&Third", "The third tab"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ONGLETITEM* it = ONGLET_pItem(tab, i);
        ASSERT_NE(it, nullptr);
        EXPECT_STREQ(it->name, expected[i].name);
        EXPECT_EQ(it->flags, expected[i].flags);
        EXPECT_STREQ(it->caption, expected[i].caption);
        EXPECT_STREQ(it->tooltip, expected[i].tooltip);
    }
    EXPECT_EQ(ONGLET_pItem(tab, 3), nullptr);
    // Numbers outside the list give null, which the tests below use to look at a neighbour without
    // checking the ends first.
    EXPECT_EQ(ONGLET_pItem(tab, -1), nullptr);
    // The page window over the field, the 2 x 2 focus window out of sight.
    EXPECT_EQ(class_of(tab->main_window), "STATIC");
    EXPECT_EQ(class_of(tab->handle), "BUTTON");
    const win::RECT page = placed(tab->main_window), focus = placed(tab->handle);
    EXPECT_EQ(page.left, 10);
    EXPECT_EQ(page.right - page.left, 300);
    // The focus window is real but stands at x = -1000, so the strip can hold the keyboard focus
    // without showing a control.
    EXPECT_EQ(focus.left, -1000);
    EXPECT_EQ(focus.right - focus.left, 2);
    EXPECT_EQ(bytes::get_u32(static_cast<std::uint8_t*>(tab->descriptor), desconglet::Controle),
              static_cast<std::uint32_t>(tab->handle));
    EXPECT_EQ(bytes::get_u32(static_cast<std::uint8_t*>(tab->descriptor), desconglet::Items), 0u)
        << "the reader's item list is not kept";
    EXPECT_EQ(ONGLET_nGetItemCourant(tab), 0);
    EXPECT_EQ(tab->layout.margins[1], 24) << "one row: a band of 22 + 2 on top";
}

TEST_F(TabStrip, ListsWithoutItemsOrWithTooManyAreRefused) {
    EXPECT_EQ(strip(""), nullptr) << "no list";
    // The loop adds I1 to I123 to I0, 124 items in all. One more makes the creation fail as a
    // whole instead of dropping the last item.
    std::string items = "I0";
    for (int i = 1; i < 124; ++i) items += "\tI" + std::to_string(i);
    CHAMPOBJET* largest = strip(items, 0, 300, 120, "LARGEST");
    ASSERT_NE(largest, nullptr) << "124 items";
    EXPECT_EQ(ONGLET_nNbItems(largest), 124);
    EXPECT_EQ(strip(items + "\tI124", 0, 300, 120, "TOOMANY"), nullptr) << "125 items";
    // Long parts are cut to the item's sizes; a bad state letter is active.
    CHAMPOBJET* tab = strip(std::string(40, 'N') + "\nx\n\n\n" + std::string(200, 'c') + "\n" +
                                std::string(200, 't'),
                            0, 300, 120, "LONG");
    ASSERT_NE(tab, nullptr);
    const ONGLETITEM* it = ONGLET_pItem(tab, 0);
    // A name keeps 10 characters, a caption and a tooltip 80 each. The unknown letter "x" sets no
    // state flag, which leaves just the front flag of the first item.
    EXPECT_EQ(std::string(it->name), std::string(10, 'N'));
    EXPECT_EQ(std::string(it->caption), std::string(80, 'c'));
    EXPECT_EQ(std::string(it->tooltip), std::string(80, 't'));
    EXPECT_EQ(it->flags, item_onglet::Devant);
    // A description without its block makes nothing.
    EXPECT_EQ(ONGLET_pCreeChamp(w, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(TabStrip, ItemsFillRowsTheFrontRowNextToThePage) {
    // The rows follow from the captions' widths or from a fixed number per row: 5 items at 2 per
    // row make 3 rows, and a band of 3 x 22 + 2 = 68 pixels.
    struct Case {
        std::string items;
        std::uint16_t style;
        std::int16_t per_row;
        int width, rows;
        bool equal;
    } cases[] = {
        {captions({"One", "Two", "Three"}), 0, 0, 300, 1, false},
        {captions({"A rather long first caption", "A rather long second", "A rather long third one"}), 0, 0, 200, 2,
         false},
        {captions({"1", "2", "3", "4", "5"}), 0x20, 2, 300, 3, true},
        {captions({"Short", "A much longer caption", "Mid"}), 0x08, 0, 300, 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CHAMPOBJET* tab = nullptr;
        {
            std::vector<std::uint8_t> d(desconglet::Taille, 0);
            ONGLET_InitDescripteur(d.data());
            bytes::put_u16(d.data(), desconglet::Style, c.style);
            bytes::put_i16(d.data(), desconglet::ItemsParRangee, c.per_row);
            bytes::put_u32(d.data(), desconglet::Items, low_text(c.items.c_str()));
            // The strips of all cases stay in one window, so each gets its own name, T0 to T3.
            PARAMCHAMP p = named(("T" + std::to_string(n++)).c_str());
            tab = make(genre_champ::Onglet, d, &p, {10, 10, static_cast<std::int16_t>(c.width), 120});
        }
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(rows(tab), c.rows);
        EXPECT_EQ(tab->layout.margins[1], c.rows * 22 + 2);
        const int count = ONGLET_nNbItems(tab);
        auto width = [&](int i) { return ONGLET_pItem(tab, i)->rect.right - ONGLET_pItem(tab, i)->rect.left; };
        for (int i = 0; i < count; ++i) {
            // Row 0 lies against the page, further rows above it.
            EXPECT_LE(ONGLET_pItem(tab, i)->rect.bottom, tab->layout.margins[1]) << i;
            // Item 1 is the measure because item 0 is in front and is drawn 2 pixels wider on each
            // side.
            if (c.equal && i > 0) {
                EXPECT_EQ(width(i), width(1)) << i;
            }
        }
        // For strips without equal widths the right side comes down to width(0), so the 4 pixels
        // are tested in the equal cases alone.
        EXPECT_EQ(width(0), width(1) + (c.equal ? 4 : width(0) - width(1))) << "the front tab 4 pixels wider";
        EXPECT_EQ(ONGLET_pItem(tab, 0)->row, 0) << "the front item's row is next to the page";
        // Choosing an item of another row brings its row to the page.
        const int last = count - 1;
        // The last item starts in another row in the strips with several rows. Bringing it to the
        // front must renumber the rows so that its own becomes 0.
        ONGLET_nActiveItem(tab, last, 0);
        EXPECT_EQ(ONGLET_pItem(tab, last)->row, 0);
        EXPECT_EQ(front(tab), last);
    }
}

TEST_F(TabStrip, APointBelongsToExactlyOneTab) {
    CHAMPOBJET* tab = strip(captions({"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa"}), 0, 220);
    ASSERT_NE(tab, nullptr);
    // With a single row the checks on rows and neighbours below would say little, so the test
    // insists on at least two.
    ASSERT_GT(rows(tab), 1) << "justified rows";
    for (int i = 0; i < ONGLET_nNbItems(tab); ++i) {
        const ONGLETITEM* it = ONGLET_pItem(tab, i);
        SCOPED_TRACE(i);
        const int y = tab->y + (it->rect.top + it->rect.bottom) / 2;
        // The front tab stands over its neighbours' first 2 pixels.
        const ONGLETITEM* before = ONGLET_pItem(tab, i - 1);
        // A tab gives up its first 2 pixels when the tab before it is in front and in the same
        // row. The point on its left edge then moves 2 pixels in.
        const bool covered = before && i - 1 == front(tab) && before->row == it->row;
        EXPECT_EQ(ONGLET_nItemSousPoint(tab, tab->x + it->rect.left + (covered ? 2 : 0), y), i) << "left edge inside";
        // A point on the right edge belongs to the next tab of the row.
        const ONGLETITEM* next = ONGLET_pItem(tab, i + 1);
        if (next && next->row == it->row) {
            // The right edge is outside a tab, as in any RECT, and is the first pixel of the next
            // one in the row.
            EXPECT_EQ(ONGLET_nItemSousPoint(tab, tab->x + it->rect.right, y), i + 1);
        }
    }
    // No point of a justified row falls between two tabs.
    for (int r = 0; r < rows(tab); ++r) {
        int left = 10000, right = -1, y = 0;
        for (int i = 0; i < ONGLET_nNbItems(tab); ++i)
            if (const ONGLETITEM* it = ONGLET_pItem(tab, i); it->row == r) {
                // The front tab sticks out 2 pixels on each side. Taking them off lets its row be
                // measured like the others.
                const int out = i == front(tab) ? 2 : 0;
                left = std::min<int>(left, it->rect.left + out);
                right = std::max<int>(right, it->rect.right - out);
                y = (it->rect.top + it->rect.bottom) / 2;
            }
        // A strip 220 pixels wide leaves 2 at each side, so each row must span 216.
        EXPECT_EQ(right - left, tab->width - 4) << "row " << r << " justified";
        // Tries the row pixel by pixel, since a gap of a single pixel between two tabs would make
        // clicks there miss.
        for (int x = left; x < right; ++x) EXPECT_GE(ONGLET_nItemSousPoint(tab, tab->x + x, tab->y + y), 0) << x;
    }
    EXPECT_EQ(ONGLET_nItemSousPoint(tab, tab->x + 150, tab->y + 100), -1) << "the page is no tab";
    // This rectangle is in window coordinates, with the strip's position added, unlike the item's
    // own rect.
    std::int16_t r[4] = {};
    EXPECT_TRUE(ONGLET_bGetRectItem(tab, 1, r));
    EXPECT_EQ(r[0], tab->x + ONGLET_pItem(tab, 1)->rect.left);
    EXPECT_FALSE(ONGLET_bGetRectItem(tab, 10, r));
}

// Clicks and keys: the choice, then its activation by the window engine.
TEST_F(TabStrip, ClicksAndShortcutsChooseItemsAndShowTheirFields) {
    CHAMPOBJET* tab = strip("ONE\n\n\n\n&One\tTWO\n\n\n\n&Two\tTHREE\nG\n\n\n&Three");
    ASSERT_NE(tab, nullptr);
    CHAMPOBJET* a = placed_button("A", "ONE", 20);
    CHAMPOBJET* b = placed_button("B", "two", 100);
    CHAMPOBJET* c = placed_button("C", "THREE", 180);
    ASSERT_TRUE(a && b && c);
    // The item in front answers 3 and the one behind it 2, whatever the case of the name. An
    // unknown strip gives 1 and an empty strip name 0.
    EXPECT_EQ(ONGLET_nVerifieNomItem(w, "TABS", "one"), 3);
    EXPECT_EQ(ONGLET_nVerifieNomItem(w, "TABS", "TWO"), 2);
    EXPECT_EQ(ONGLET_nVerifieNomItem(w, "NOSUCH", "TWO"), 1);
    EXPECT_EQ(ONGLET_nVerifieNomItem(w, "", "TWO"), 0);
    // Links the placed fields to their items by name, so it must come after the strip and the
    // three buttons exist.
    ASSERT_TRUE(ONGLET_bCreeVolets(w->fields, 1));
    EXPECT_EQ(b->pane_item, 1) << "placed by item name, whatever the case";
    // The steps run in order and each starts from the state the last one left. The first, with -2,
    // does nothing and checks the state after creation. The `posted` column is not looked at for
    // the keys.
    struct Step {
        const char* what;
        int item;       // clicked (-1: Alt+letter of `key`)
        char key;
        int requested;  // after the choice
        bool posted;    // event 22 for the strip
        int shown;      // the field shown once activated (0 a, 1 b, 2 c)
    } steps[] = {
        {"start", -2, 0, 0, false, 0},
        {"click on Two", 1, 0, 1, true, 1},
        {"click on the front tab", 1, 0, 1, false, 1},
        {"click on the greyed Three", 2, 0, 1, false, 1},
        {"Alt+O", -1, 'O', 0, false, 0},
        {"Alt+T", -1, 'T', 1, false, 1},
    };
    CHAMPOBJET* fields[] = {a, b, c};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Empties the queue so that an event 22 found below can come from this step only.
        EVT_vVideFile();
        if (s.item >= 0) {
            const win::POINT p = centre(tab, s.item);
            // The point is packed with x in the low word and y in the high word, as in the lParam
            // of a mouse message.
            RUN_vClicGauche(w, static_cast<win::LPARAM>(win::MAKELONG(p.x, p.y)));
            // A click changes the current item at once and posts event 22, while the front item
            // stays as it was until the event is handled. A click on the front tab or on a greyed
            // one changes nothing and posts nothing.
            EXPECT_EQ(ONGLET_nGetItemCourant(tab), s.requested);
            EXPECT_EQ(EVT_bRetireEvenement(22, tab) != 0, s.posted);
            if (s.posted) {
                EXPECT_NE(front(tab), s.requested) << "the front item waits for the window engine";
            }
            // The window engine's handling of event 22.
            ONGLET_nActiveItem(tab, ONGLET_nGetItemCourant(tab), 0);
        } else if (s.item == -1) {
            // A shortcut needs no separate activation: right after this call the front item and
            // the visible fields must already have changed.
            EXPECT_TRUE(FEN_bActiveRaccourci(w, CHAMP_nMnemoniqueTexte(s.key == 'O' ? "&O" : "&T"), win::TRUE));
        }
        EXPECT_EQ(front(tab), s.requested);
        // Exactly one of the three buttons may be visible, the one placed on the front item.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(visible(fields[i]), i == s.shown) << "field " << i;
        EXPECT_EQ(ONGLET_bItemSurvole(fields[s.shown]), win::TRUE);
    }
    // Scrolled, the strip takes the fields placed on it along.
    const win::RECT before = placed(b->handle);
    CHAMP_vDeplaceDansParent(tab, 5, -7, win::FALSE);
    EXPECT_EQ(placed(b->handle).left, before.left + 5);
    EXPECT_EQ(placed(b->handle).top, before.top - 7);
    // The record follows the window: 100 + 5 = 105.
    EXPECT_EQ(b->x, 105);
    CHAMP_vDeplaceDansParent(tab, -5, 7, win::FALSE);
    // The window editor's look-up of the strip under a field.
    CHAMPOBJET* under = nullptr;
    char item[11] = "x";
    // The search goes by position and not by the field's own link: A belongs to ONE but lies on
    // the page while TWO is in front, so the answer is TWO.
    EXPECT_TRUE(ONGLET_bChercheOngletSousChamp(a, &under, item));
    EXPECT_EQ(under, tab);
    EXPECT_STREQ(item, "TWO") << "the front item's name";
    // The strip ends at y = 10 + 120 = 130, so 300 is off the page. A failed search must also
    // clear both results, which still hold TABS and TWO.
    a->y = 300;
    EXPECT_FALSE(ONGLET_bChercheOngletSousChamp(a, &under, item)) << "off the page";
    EXPECT_EQ(under, nullptr);
    EXPECT_STREQ(item, "");
    a->y = 60;
    // A field of another item is invisible whatever its own state.
    EXPECT_EQ(ONGLET_nGetEtatChampPlace(a), etat_champ::Invisible);
    // Being behind another item is worked out on request and not written into the field, so its
    // own state is there again when its item comes to the front.
    EXPECT_EQ(a->state & 0x47, 0) << "its own state kept";
    // The focus goes to a field of the front item, here the single one placed on TWO.
    EXPECT_EQ(ONGLET_pGetChampFocus(tab), b);
    // In the window editor a choice is carried out at once.
    w->creation_flags |= creation::Editeur;
    // Outside the editor a choice waits for event 22. Here the front item must change before the
    // call returns.
    ONGLET_SelectionneItem(tab, 0);
    EXPECT_EQ(front(tab), 0);
    EXPECT_TRUE(visible(a));
    // The editor flag is taken off again so that the window is closed as an ordinary one.
    w->creation_flags &= static_cast<std::uint16_t>(~creation::Editeur);
}

TEST_F(TabStrip, StatesCombine) {
    constexpr std::uint8_t A = 0, V = 1, G = 2, I = 4;
    // Imposed state (rows) with a field's own (columns: A V G I).
    const std::uint8_t combined[4][4] = {{A, V, G, I}, {V, V, V, V}, {G, V, G, G}, {I, V, G, I}};
    const std::uint8_t states[4] = {A, V, G, I};
    for (int a = 0; a < 4; ++a)
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(ONGLET_nCombineEtats(states[a], states[f]), combined[a][f]) << a << " with " << f;
    CHAMPOBJET* tab = strip("A\tG\nG\tI\nI\tV\nV");
    ASSERT_NE(tab, nullptr);
    // Strip state (rows) with the item's own (columns: A G I V).
    const std::uint8_t item[4][4] = {{A, G, I, V}, {V, V, V, V}, {G, G, G, V}, {I, G, I, V}};
    for (int s = 0; s < 4; ++s) {
        // 0x47 covers the state bits; the other bits of the byte are kept.
        tab->state = static_cast<std::uint8_t>((tab->state & ~0x47) | states[s]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ONGLET_nGetEtatItem(tab, i), item[s][i]) << s << " item " << i;
        // A number outside the list answers invisible, so it can never be taken for a usable item.
        EXPECT_EQ(ONGLET_nGetEtatItem(tab, 4), V) << "no item 4";
        EXPECT_EQ(ONGLET_nGetEtatItem(tab, -1), V);
    }
    // The loop ended with the strip inactive. Back to active, the answers below depend on the
    // items alone.
    tab->state &= ~0x47;
    EXPECT_TRUE(ONGLET_bItemSelectionnable(tab, 0));
    EXPECT_FALSE(ONGLET_bItemSelectionnable(tab, 1)) << "greyed";
    EXPECT_FALSE(ONGLET_bItemSelectionnable(tab, 3)) << "invisible";
    EXPECT_FALSE(ONGLET_bItemSelectionnable(tab, 4));
}

TEST_F(TabStrip, ItemAndStripStatesShowOnTheirFields) {
    CHAMPOBJET* tab = strip("ONE\tTWO\tTHREE");
    ASSERT_NE(tab, nullptr);
    CHAMPOBJET* a = placed_button("A", "ONE", 20);
    CHAMPOBJET* greyed = placed_button("G", "ONE", 100);
    CHAMPOBJET* b = placed_button("B", "TWO", 180);
    ASSERT_TRUE(a && greyed && b);
    // Greyed by its own state, to tell it apart from A when the strip's state is laid over both.
    greyed->state |= etat_champ::Grise;
    ASSERT_TRUE(ONGLET_bCreeVolets(w->fields, 1));
    ASSERT_EQ(front(tab), 0);
    // A greyed strip shows its front fields greyed; an inactive one keeps
    // greyed fields as they are and makes active ones inactive.
    struct Case {
        std::uint8_t strip;
        std::uint8_t a, greyed;
        bool main_visible;
    } cases[] = {
        {etat_champ::Grise, etat_champ::Grise, etat_champ::Grise, true},
        {etat_champ::Inactif, etat_champ::Inactif, etat_champ::Grise, true},
        {etat_champ::Invisible, etat_champ::Invisible, etat_champ::Invisible, false},
        {0, 0, etat_champ::Grise, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.strip));
        // Item number -1 addresses the strip itself and not one of its tabs.
        EXPECT_EQ(ONGLET_nChangeItem(tab, -1, c.strip, 0), 3);
        EXPECT_EQ(ONGLET_nGetEtat(tab), c.strip);
        EXPECT_EQ(ONGLET_nGetEtatChampPlace(a), c.a);
        EXPECT_EQ(ONGLET_nGetEtatChampPlace(greyed), c.greyed);
        EXPECT_EQ(win::IsWindowVisible(tab->main_window) != 0, c.main_visible);
        EXPECT_EQ(visible(a), c.a != etat_champ::Invisible);
        // B is on an item behind the front one and so stays invisible in each of the strip states.
        EXPECT_EQ(ONGLET_nGetEtatChampPlace(b), etat_champ::Invisible);
    }
    // Making the front item invisible brings the first usable one forward.
    EXPECT_EQ(ONGLET_nChangeItem(tab, 0, etat_champ::Invisible, 0), 3);
    EXPECT_EQ(front(tab), 1);
    EXPECT_TRUE(visible(b));
    EXPECT_FALSE(visible(a));
    EXPECT_EQ(ONGLET_pItem(tab, 0)->row, -1) << "an invisible item takes no place";
    // Greyed and inactive items stay behind a usable one.
    EXPECT_EQ(ONGLET_nChangeItem(tab, 1, etat_champ::Grise, 0), 3);
    // Item 0 is invisible and item 1 now greyed, so item 2 is the one usable item left.
    EXPECT_EQ(front(tab), 2);
    EXPECT_EQ(ONGLET_nChangeItem(tab, 2, etat_champ::Inactif, 0), 3);
    // No usable item is left now: 0 is invisible, 1 greyed and 2 inactive. The front item
    // therefore stays, and the answer 4 tells that apart from the 1 given when none is visible.
    EXPECT_EQ(ONGLET_nValideItemCourant(0, tab, 0), 4) << "the inactive front item stays";
    EXPECT_EQ(front(tab), 2);
    // Every item invisible: the front item stays and the answer is 1.
    for (int i : {1, 2}) ONGLET_nChangeItem(tab, i, etat_champ::Invisible, 0);
    EXPECT_EQ(ONGLET_nValideItemCourant(0, tab, 0), 1);
    EXPECT_EQ(front(tab), 2);
    // The answer 3 is the same as for a valid item, so it does not tell whether anything changed.
    EXPECT_EQ(ONGLET_nChangeItem(tab, 7, 0, 0), 3) << "an invalid item changes nothing";
    // Back to active: the first item shows again.
    ONGLET_nChangeItem(tab, 0, 0, 0);
    // Items 1 and 2 are still invisible, so item 0 comes forward as soon as it is active again.
    EXPECT_EQ(front(tab), 0);
    EXPECT_TRUE(visible(a));
}

TEST_F(TabStrip, PropertyRequestsAndTooltips) {
    CHAMPOBJET* tab = strip("ONE\n\n\n\nFirst\nTip one\tTWO\n\n\n\nSecond\nTip two");
    ASSERT_NE(tab, nullptr);
    // Sends one property request to the strip and can copy the buffer out before it goes. The
    // answer 3 is expected for refused values too, so the tests look at the front item to see the
    // effect.
    auto request = [&](std::int16_t code, std::int16_t index, const char* text, char* out = nullptr) {
        REQPROPRIETE r{};
        r.code = code;
        r.index = index;
        char buffer[64] = {};
        if (text) std::strcpy(buffer, text);
        r.buffer = buffer;
        r.buffer_capacity = sizeof buffer;
        EXPECT_EQ(PROP_nTraiteChamp(tab, &r, nullptr), 3);
        if (out) std::strcpy(out, buffer);
        return r;
    };
    char text[64];
    // Items are numbered from 1 in the property's text, so "2" selects index 1. "9" is past the
    // end and "x" is no number, and both leave the front item alone.
    request(requete::Ecrit, -1, "2");
    EXPECT_EQ(front(tab), 1);
    request(requete::Ecrit, -1, "9");
    EXPECT_EQ(front(tab), 1) << "an invalid number keeps the front item";
    request(requete::Ecrit, -1, "x");
    EXPECT_EQ(front(tab), 1);
    request(requete::LitTexte, -1, nullptr, text);
    // Read back, the value is the same number counted from 1, as text.
    EXPECT_STREQ(text, "2");
    // Captions: written through the item, read back by index.
    ONGLET_MesureItems(tab, 0, "&Premier");
    EXPECT_STREQ(ONGLET_pItem(tab, 0)->caption, "&Premier");
    // Writing a caption also measures it again, since the tab's width depends on it.
    EXPECT_GT(ONGLET_pItem(tab, 0)->caption_width, 0);
    ONGLET_MesureItems(tab, 5, "Nothing");
    // Item 1 is in front at this point, so the check on the front item below shows that the
    // shortcut "P" was found in the new caption.
    EXPECT_EQ(FEN_bActiveRaccourci(w, CHAMP_nMnemoniqueTexte("&P"), win::TRUE), win::TRUE)
        << "the new caption's mnemonic";
    EXPECT_EQ(front(tab), 0);
    char front_name[16];
    EXPECT_TRUE(ONGLET_bGetTexteItemCourant(tab, front_name));
    // The text given is the item's name and not its caption.
    EXPECT_STREQ(front_name, "ONE");
    // Tooltips go to the item under the mouse, else to the strip itself.
    ONGLET_SetItemSurvole(tab, 1);
    EXPECT_STREQ(BULLE_pszGetTexte(tab), "Tip two");
    BULLE_SetTexte(tab, std::string(100, 'x').c_str());
    // A tooltip set later is cut to 80 characters, like one from the item list.
    EXPECT_EQ(std::string(ONGLET_pItem(tab, 1)->tooltip), std::string(80, 'x'));
    // There is no item 9, so no tab is under the mouse and the text goes to the strip; the items
    // keep theirs.
    ONGLET_SetItemSurvole(tab, 9);
    BULLE_SetTexte(tab, "The strip");
    EXPECT_STREQ(BULLE_pszGetTexte(tab), "The strip");
    EXPECT_STREQ(ONGLET_pItem(tab, 0)->tooltip, "Tip one");
    ONGLET_SetItemSurvole(tab, 0);
    win::RECT r{};
    EXPECT_TRUE(ONGLET_bGetRectItemSurvole(tab, &r));
    win::RECT screen{};
    win::GetWindowRect(tab->main_window, &screen);
    // The rectangle is in screen coordinates: the item's place is added to that of the page
    // window, which covers the strip.
    EXPECT_EQ(r.left, screen.left + ONGLET_pItem(tab, 0)->rect.left);
    EXPECT_EQ(ONGLET_pszGetBulleItem(nullptr), nullptr);
}

TEST_F(TabStrip, TheFrontTabJoinsThePage) {
    CHAMPOBJET* tab = strip("ONE\n\n\n\nOne\tTWO\n\n\n\nTwo");
    ASSERT_NE(tab, nullptr);
    // Both windows are painted now, because the checks below read single pixels and a pending
    // paint would leave old ones.
    win::UpdateWindow(w->handle);
    win::UpdateWindow(tab->main_window);
    const ONGLETITEM* first = ONGLET_pItem(tab, 0);
    const ONGLETITEM* second = ONGLET_pItem(tab, 1);
    EXPECT_EQ(first->rect.top, second->rect.top - 2) << "the front tab stands 2 pixels out";
    // The front tab also reaches 2 pixels over its right neighbour, the overlap the hit test
    // allows for.
    EXPECT_EQ(first->rect.right, second->rect.left + 2);
    const int band = tab->layout.margins[1];
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    const win::COLORREF highlight = win::GetSysColor(win::COLOR_BTNHIGHLIGHT);
    // Looks at one pixel, given relative to the strip, so the count is 1 when it has the colour
    // and 0 when not.
    auto at = [&](int x, int y, win::COLORREF colour) {
        return client_pixels(w->handle, {tab->x + x, tab->y + y, tab->x + x + 1, tab->y + y + 1}, colour);
    };
    // The middle of each tab is taken, away from the side edges, whose lines would disturb the
    // check.
    const int under_first = (first->rect.left + first->rect.right) / 2;
    const int under_second = (second->rect.left + second->rect.right) / 2;
    // At the height where the tab band ends, the page's top edge is left out under the front tab
    // and drawn under the others. That gap makes the tab and the page look like one surface.
    EXPECT_EQ(at(under_first, band, face), 1) << "no line between the front tab and the page";
    EXPECT_EQ(at(under_second, band, highlight), 1) << "the page's edge under another tab";
    EXPECT_EQ(at(first->rect.left, band - 4, highlight), 1) << "the front tab's left edge";
    EXPECT_EQ(at(under_first, first->rect.top, highlight), 1) << "its top edge";
    EXPECT_EQ(at(under_second, second->rect.top, highlight), 1);
    // Another item to the front: the join moves with it.
    ONGLET_nActiveItem(tab, 1, 0);
    // The new front item is painted before the pixels are read again. The gap must open under the
    // second tab and the edge must close under the first.
    win::UpdateWindow(tab->main_window);
    EXPECT_EQ(at(under_second, band, face), 1);
    EXPECT_EQ(at(under_first, band, highlight), 1);
}

} // namespace
} // namespace qx::test
