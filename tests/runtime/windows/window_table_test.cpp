// The table of open windows: growth, reuse of indexes, keys, the current
// index, the editor's grid, binding a handle behind the pre-filter
// procedure, and destruction.
#include "kit.h"

#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/handle_registry.h"
#include "windows/window_table.h"

namespace {

using namespace qx;

// Each test starts from an empty table, fills it with bare objects or with records bound to real
// windows, then compares what the calls return with the table's own fields. Four values tie the
// tests together: capacity grows in steps, count bounds the indexes in use, next_free is where the
// next object goes, and current is -1 or the index of the current window. Creating, binding and
// closing change these together, so the tests read several of them after one step. A bound window
// is also reachable from its handle, through the table's key and through a window property.
class Table : public test::WindowKit {};

// The twenty-first object is the one that matters: 20 fit the first block, so index 20 forces a
// second one and capacity becomes 40 while count is 21. The loop then checks that earlier records
// kept their index and address through the growth.
TEST_F(Table, GrowsBy20AndKeepsIndexesStable) {
    std::vector<FENCONTEXTE*> made;
    for (int i = 0; i < 21; ++i) made.push_back(object());
    EXPECT_EQ(table()->capacity, 40);
    EXPECT_EQ(table()->count, 21);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(made[i]->table_index, i);
        EXPECT_EQ(FEN_pGetParIndex(table(), i), made[i]);
    }
    // Objects made with keep-current leave the current index alone.
    EXPECT_EQ(FEN_nGetIndexCourant(table()), -1);
}

TEST_F(Table, AClosedIndexIsReusedAndTheCurrentIndexMoves) {
    std::vector<FENCONTEXTE*> w;
    // FALSE makes each new object current, so after five creations the current index is 4. TRUE,
    // used further down, leaves it alone.
    for (int i = 0; i < 5; ++i) w.push_back(FEN_pCree(table(), win::FALSE));
    ASSERT_EQ(FEN_nGetIndexCourant(table()), 4);
    FEN_nSetIndexCourant(table(), 3);
    FEN_nFermeUne(w[3]);
    EXPECT_EQ(table()->next_free, 3);
    EXPECT_FALSE(FEN_bEstValide(table(), w[3]));
    // The current window went: the root's entry becomes current.
    EXPECT_EQ(FEN_nGetIndexCourant(table()), 0);
    // The free entry is taken before the table is extended: the object gets index 3, then
    // next_free skips index 4, still in use, and lands on 5. Count stays 5 because no entry was
    // added at the end.
    FENCONTEXTE* again = FEN_pCree(table(), win::TRUE);
    EXPECT_EQ(again->table_index, 3);
    EXPECT_EQ(table()->next_free, 5);
    EXPECT_EQ(table()->count, 5);
}

TEST_F(Table, KeysAndIndexes) {
    FENCONTEXTE* a = bound_window("KEYS", nullptr, false);
    // The handle and the index are copied now because the record is closed before they are looked
    // up again.
    const win::HWND h = a->handle;
    const int a_index = a->table_index;
    EXPECT_EQ(FEN_pTrouveCle(table(), h), a);
    EXPECT_EQ(FEN_pTrouveCle(table(), 0), nullptr);
    EXPECT_EQ(FEN_pTrouveCle(table(), h + 1000), nullptr);
    FEN_nFermeUne(a);
    // The closed window's key finds nothing, though its entry once held it.
    EXPECT_EQ(FEN_pTrouveCle(table(), h), nullptr);

    const int count = table()->count;
    FEN_nSetIndexCourant(table(), 0);
    // Emptying the journal makes the message counts below cover just the calls that follow.
    win::msgbox::clear_journal();
    // Valid indexes run from 0 to count - 1, so count itself is the first one refused. The refusal
    // returns -1, shows one message and leaves the current index at 0.
    EXPECT_EQ(FEN_nSetIndexCourant(table(), count), -1);
    EXPECT_EQ(qxtest::boxes_with("Contexte " + std::to_string(count) + " invalide"), 1);
    EXPECT_EQ(table()->current, 0);
    EXPECT_EQ(FEN_pGetParIndex(table(), count), nullptr);
    // An empty entry below count is an internal error.
    EXPECT_EQ(FEN_pGetParIndex(table(), a_index), nullptr);
    EXPECT_EQ(qxtest::boxes_with("Erreur interne. 9 Pas de contexte courant"), 1);
}

TEST_F(Table, TheGridIsClampedAndRepaintsOnlyWhenItChanges) {
    FENCONTEXTE* w = bound_window("GRID", nullptr, false);
    // Painting what creation left pending gives an empty update region, so a later non-empty one
    // can come only from a grid change.
    win::UpdateWindow(w->handle);
    win::RECT r{};
    ASSERT_FALSE(win::GetUpdateRect(w->handle, &r, win::FALSE));
    // The rows run in order on one table, and each is judged against the grid left by the row
    // before. The first turns 0 into 1 and 25 into 20. The third passes 1 and 20 directly and
    // causes no repaint, which shows that the comparison uses the clamped values.
    struct Case {
        GRILLE set, got;
        bool repaints;
    } cases[] = {
        {{1, 7, 0, 25}, {1, 7, 1, 20}, true},
        {{1, 7, 0, 25}, {1, 7, 1, 20}, false}, // the same grid again
        {{1, 9, 1, 20}, {1, 9, 1, 20}, false}, // only the option word
        {{0, 9, 1, 20}, {0, 9, 1, 20}, true},  // hidden
        {{0, 9, 5, 20}, {0, 9, 5, 20}, true},  // a step
    };
    for (const Case& c : cases) {
        FEN_vSetGrille(table(), c.set);
        GRILLE got{};
        FEN_vGetGrille(table(), &got);
        EXPECT_EQ(got.shown, c.got.shown);
        EXPECT_EQ(got.option, c.got.option);
        EXPECT_EQ(got.x, c.got.x);
        EXPECT_EQ(got.y, c.got.y);
        EXPECT_EQ(win::GetUpdateRect(w->handle, &r, win::FALSE) != 0, c.repaints) << c.set.x << "," << c.set.y;
        // The region must be emptied again, or one repaint would be counted for the next row too.
        win::UpdateWindow(w->handle);
    }
}

TEST_F(Table, ABoundWindowGoesThroughThePreFilterAndIsRestoredOnDestruction) {
    const win::HWND h = make_window("BOUND");
    const win::LONG_PTR original = win::GetWindowLongPtrA(h, win::GWLP_WNDPROC);
    FENCONTEXTE* root = object();
    FEN_nSetIndexCourant(table(), root->table_index);
    // Binding makes the new window current and returns the index that was current before, which
    // lets a caller put it back.
    const int before = FEN_bInitFenetreWindows(table(), h, creation::Liee);
    ASSERT_EQ(before, root->table_index);
    FENCONTEXTE* w = FEN_pTrouveCle(table(), h);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FEN_nGetIndexCourant(table()), w->table_index);
    EXPECT_EQ(FEN_pGetObjetHwnd(h), w);
    EXPECT_EQ(win::GetPropA(h, "ProcWin"), reinterpret_cast<win::UINT_PTR>(w));
    EXPECT_NE(win::GetWindowLongPtrA(h, win::GWLP_WNDPROC), original);
    win::RECT client{};
    win::GetClientRect(h, &client);
    EXPECT_EQ(w->client[2], client.right);
    EXPECT_EQ(w->client[3], client.bottom);

    // The saved procedure still gets what the pre-filter passes on.
    const int sizes = received(h, win::WM_SIZE);
    win::SendMessageA(h, win::WM_SIZE, 0, 0);
    EXPECT_EQ(received(h, win::WM_SIZE), sizes + 1);

    test::log.clear();
    // The window is destroyed directly, without FEN_nFermeUne, so the table entry has to be
    // released from the messages the pre-filter sees. After this w is a stale pointer: the test
    // passes it as a value and does not read through it.
    win::DestroyWindow(h);
    EXPECT_FALSE(FEN_bEstValide(table(), w));
    EXPECT_EQ(FEN_pGetObjetHwnd(h), nullptr);
    // The original procedure got its WM_NCDESTROY back.
    EXPECT_EQ(received(h, win::WM_NCDESTROY), 1);
    EXPECT_EQ(FEN_nGetIndexCourant(table()), root->table_index);
}

TEST_F(Table, AFailedBindingLeavesNothing) {
    const int count = table()->count;
    // A handle that is no window: no procedure to save.
    EXPECT_EQ(FEN_bInitFenetreWindows(table(), 0x7FFFFF0, 0), -1);
    EXPECT_EQ(FEN_pTrouveCle(table(), 0x7FFFFF0), nullptr);
    EXPECT_EQ(FEN_pGetObjetHwnd(0x7FFFFF0), nullptr);
    // The next free index is still the old count, so the entry tried for the bad handle was given
    // back.
    EXPECT_EQ(table()->next_free, count);
    EXPECT_EQ(FEN_nGetIndexCourant(table()), -1);
}

TEST_F(Table, CloseAllEmptiesTheTable) {
    bound_window("ONE", nullptr, false);
    object();
    bound_window("TWO", nullptr, false);
    // Live blocks are counted after the three objects exist, so a lower number afterwards shows
    // that closing released memory as well as resetting the counters.
    const int live = win::global_blocks_live();
    EXPECT_TRUE(FEN_vFermeToutes(table()));
    EXPECT_EQ(table()->count, 0);
    EXPECT_EQ(table()->next_free, 0);
    EXPECT_EQ(table()->current, -1);
    EXPECT_LT(win::global_blocks_live(), live);
}

} // namespace
