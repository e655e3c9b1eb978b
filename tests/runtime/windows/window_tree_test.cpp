// The window tree: relations, names and aliases, walks, the node limit, and
// the modality that disables and re-enables exactly the right windows.
#include "kit.h"

#include "win/input.h"
#include "win/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstring>
#include <string>

namespace {

using namespace qx;

// Windows are registered in the tree under a name and a parent, then the tests ask about
// relations, names, walks and modality, and close some windows to see what changes. The
// five-window kit gives a and b at the top, c and d under a, and e under c. Node numbers identify
// places in the tree, with 0 for the root, while FEN_nFermeUne takes a window out of both the
// table and the tree. Modality combines an option bit, which the tree searches look at, with
// FEN_DesactiveAutres, which disables the other windows and lets closing restore them.
class Tree : public test::FiveWindowKit {
protected:
    // An alias left empty means the base name is still free, so that name is returned. The buffer
    // starts empty so that an untouched one reads the same way.
    static std::string alias_for(const char* path) {
        char alias[261] = "";
        ARBOR_ChoisitNomFenetre(path, alias);
        if (alias[0]) return alias;
        char base[261];
        ARBOR_vNomDeBase(path, base);
        return base;
    }
    FENCONTEXTE* named(const std::string& name, FENCONTEXTE* parent = nullptr) {
        FENCONTEXTE* w = object();
        // The name has to be in place before the window is added, because adding checks it against
        // the names already registered.
        std::strcpy(w->registered_name, name.c_str());
        EXPECT_TRUE(ARBOR_bAjouteFenetre(w, parent)) << name;
        return w;
    }
    static bool enabled(const FENCONTEXTE* w) { return win::IsWindowEnabled(w->handle) != 0; }
};

TEST_F(Tree, RelationsOnAFiveWindowTree) {
    build_five();
    auto n = [](const FENCONTEXTE* w) { return w ? w->tree_node : 0; };
    // Relations read from x to y: 0 is the same window, 1 means x is above y at any depth, 2
    // siblings, 3 x below y, and 4 neither. So a to e gives 1 across two levels, and c to b gives
    // 4 because their parents differ.
    struct Case {
        FENCONTEXTE *x, *y;
        int relation;
    } cases[] = {
        {a, a, 0}, {nullptr, e, 1}, {a, b, 2}, {c, d, 2}, {a, c, 1}, {a, e, 1},
        {e, c, 3}, {e, a, 3}, {c, a, 3}, {e, nullptr, 3}, {c, b, 4}, {e, d, 4}, {b, e, 4},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ARBOR_nRelationFenetre(n(k.x), n(k.y)), k.relation)
            << (k.x ? k.x->registered_name : "root") << " " << (k.y ? k.y->registered_name : "root");
    EXPECT_EQ(ARBOR_nCompteFilles(a), 2);
    EXPECT_EQ(ARBOR_pGetFenetreFille(a, 1), d);
    EXPECT_EQ(ARBOR_pGetFenetreFille(a, 2), nullptr);
    EXPECT_EQ(ARBOR_pGetPremiereFenetre(), a);
    EXPECT_EQ(ARBOR_pGetFenetreRacine(), root);
    EXPECT_EQ(ARBOR_nGetNoeud(e), e->tree_node);
    EXPECT_EQ(ARBOR_nGetNbFenetre(), 5);
}

TEST_F(Tree, WindowsByName) {
    build_five();
    EXPECT_EQ(ARBOR_pstGetContexteFromName(nullptr, "c"), c);
    EXPECT_EQ(ARBOR_pstGetContexteFromName(nullptr, "NONE"), nullptr);
    // An empty name stands for the window passed in, and d comes back.
    EXPECT_EQ(ARBOR_pstGetContexteFromName(d, ""), d);
    // No name and no window with a handle: the current window of the table.
    FEN_nSetIndexCourant(table(), b->table_index);
    EXPECT_EQ(ARBOR_pstGetContexteFromName(nullptr, nullptr), b);
    FEN_nFermeUne(c);
    EXPECT_EQ(ARBOR_pstGetContexteFromName(nullptr, "C"), nullptr);
}

TEST_F(Tree, TheSameDescriptionOpenedTwiceGetsDistinctNames) {
    const char* path = "C:\\APP\\CLIENT.QXW";
    EXPECT_EQ(alias_for(path), "CLIENT");
    FENCONTEXTE* first = named(alias_for(path));
    EXPECT_EQ(alias_for(path), "A00000");
    FENCONTEXTE* second = named("A00000");
    // A00001 is handed out here but never registered, and A00000 is closed next, yet the following
    // alias is A00002. The number advances with each alias given and does not look for gaps.
    EXPECT_EQ(alias_for(path), "A00001");
    FEN_nFermeUne(second);
    // Closing and reopening takes the next number.
    EXPECT_EQ(alias_for(path), "A00002");
    EXPECT_STREQ(first->registered_name, "CLIENT");
    // A name registered twice is refused with message 98.
    FENCONTEXTE* twice = object();
    std::strcpy(twice->registered_name, "client");
    EXPECT_FALSE(ARBOR_bAjouteFenetre(twice, nullptr));
    // The literal is split before the last e, which would otherwise be read as part of the
    // hexadecimal escape.
    EXPECT_EQ(qxtest::boxes_with("La fen\xeatre CLIENT est d\xe9j\xe0 charg\xe9" "e"), 1);
    // A drive colon ends the path part even without a backslash, and spaces before the extension
    // are dropped.
    EXPECT_EQ(alias_for("D:CODE.QXW"), "CODE");
    EXPECT_EQ(alias_for("PLAIN  .X"), "PLAIN");
}

TEST_F(Tree, AWalkReachesEveryWindowAfterEarlyCloses) {
    std::vector<FENCONTEXTE*> w;
    for (int i = 0; i < 6; ++i) w.push_back(named("W" + std::to_string(i)));
    FEN_nFermeUne(w[0]);
    FEN_nFermeUne(w[2]);
    // LATE is added after two nodes were released and under a window that had no children, so the
    // walk must cope with both reuse and depth.
    FENCONTEXTE* late = named("LATE", w[1]);
    std::vector<FENCONTEXTE*> seen;
    int i = 0;
    // The integer is the walk's position, carried from one call to the next. Both lists are sorted
    // because the order of the walk is not what is tested.
    for (FENCONTEXTE* x = ARBOR_pDebutParcours(&i); x; x = ARBOR_pSuiteParcours(&i)) seen.push_back(x);
    std::vector<FENCONTEXTE*> expected = {w[1], w[3], w[4], w[5], late};
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
}

TEST_F(Tree, The221stNodeCannotBeAllocated) {
    // The root's ring head and 219 windows fill the 220 nodes.
    for (int i = 0; i < 219; ++i) named("N" + std::to_string(i));
    FENCONTEXTE* over = object();
    std::strcpy(over->registered_name, "OVER");
    EXPECT_FALSE(ARBOR_bAjouteFenetre(over, nullptr));
    EXPECT_EQ(qxtest::boxes_with("Pas assez de m\xe9moire pour g\xe9rer la fen\xeatre"), 1);
    EXPECT_EQ(ARBOR_pstGetContexteFromName(nullptr, "OVER"), nullptr);
    // The last window accepted, N218, can still be found after the refusal.
    EXPECT_NE(ARBOR_pstGetContexteFromName(nullptr, "N218"), nullptr);
}

TEST_F(Tree, ModalityRestoresTheExactPriorEnabledSet) {
    build_five();
    FENCONTEXTE* kept = bound_window("KEPT");
    kept->creation_flags |= creation::NoeudArbre; // never disabled by modality
    win::EnableWindow(d->handle, win::FALSE);    // disabled by the application

    FENCONTEXTE* m1 = bound_window("M1", a);
    // The option is set before the others are disabled, since the searches for a modal window rely
    // on it.
    m1->open_options |= ouverture::Modale;
    FEN_DesactiveAutres(m1);
    for (FENCONTEXTE* x : {a, b, c, d, e}) EXPECT_FALSE(enabled(x)) << x->registered_name;
    EXPECT_TRUE(enabled(kept));
    EXPECT_TRUE(enabled(m1));
    FENCONTEXTE* blocking = nullptr;
    EXPECT_FALSE(ARBOR_bFenetreActivable(a->handle, &blocking));
    EXPECT_EQ(blocking, m1);
    // b is disabled at this point, yet the answer is yes: it depends on the place in the tree, not
    // on the enabled state. Only a has the modal window below it.
    EXPECT_TRUE(ARBOR_bFenetreActivable(b->handle, &blocking));

    // A modal window opened by the first disables it too.
    FENCONTEXTE* m2 = bound_window("M2", m1);
    m2->open_options |= ouverture::Modale;
    FEN_DesactiveAutres(m2);
    EXPECT_FALSE(enabled(m1));
    EXPECT_TRUE(enabled(m2));
    EXPECT_EQ(ARBOR_nChercheModale(0, 0), m2->tree_node);

    // Closing the inner one gives back only what it disabled.
    FEN_nFermeUne(m2);
    // m2 found the five windows already disabled, so m1 is the one window it gives back. The rest
    // wait for m1 to close, and d stays disabled because it was so before either modal window
    // opened.
    EXPECT_TRUE(enabled(m1));
    for (FENCONTEXTE* x : {a, b, c, d, e}) EXPECT_FALSE(enabled(x)) << x->registered_name;

    FEN_nFermeUne(m1);
    for (FENCONTEXTE* x : {a, b, c, e}) EXPECT_TRUE(enabled(x)) << x->registered_name;
    EXPECT_FALSE(enabled(d));
    EXPECT_TRUE(enabled(kept));
    EXPECT_TRUE(ARBOR_bFenetreActivable(a->handle, &blocking));
}

TEST_F(Tree, AWindowThatDisablesItsOwnerGivesItBack) {
    build_five();
    // The same ending is expected whether or not the window is modal as well.
    for (std::uint16_t options : {ouverture::DesactiveProprietaire,
                                  static_cast<std::uint16_t>(ouverture::DesactiveProprietaire | ouverture::Modale)}) {
        FENCONTEXTE* owned = bound_window("OWNED", b);
        owned->open_options = options;
        owned->owner_handle = b->handle;
        FEN_DesactiveAutres(owned);
        EXPECT_FALSE(enabled(b));
        // The owner is given back explicitly and then the window is closed, which restores windows
        // too; doing both must still leave b and a enabled. Closing also frees the name OWNED for
        // the second round.
        FEN_vReactiveAutres(owned);
        FEN_nFermeUne(owned);
        EXPECT_TRUE(enabled(b)) << options;
        EXPECT_TRUE(enabled(a)) << options;
    }
}

TEST_F(Tree, TheWindowToActivateWhenOneGoes) {
    build_five();
    // Without a modal window: below the first top-level window, deepest
    // first, the window that goes left out.
    EXPECT_EQ(ARBOR_pGetFenetreAActiver(e), c);
    EXPECT_EQ(ARBOR_pGetFenetreAActiver(b), e);
    // A modal window open: it is the one to activate.
    FENCONTEXTE* m1 = bound_window("M1", b);
    m1->open_options |= ouverture::Modale;
    EXPECT_EQ(ARBOR_pGetFenetreAActiver(e), m1);
    // A disabled window is not activated.
    win::EnableWindow(m1->handle, win::FALSE);
    // With the modal window disabled the result is null, and no other window is offered in its
    // place.
    EXPECT_EQ(ARBOR_pGetFenetreAActiver(e), nullptr);
}

} // namespace

namespace {

using namespace qx;

class TreeExports : public test::WindowKit {};

TEST_F(TreeExports, TheHostReachesTheTreeByName) {
    using Relation = int (*)(int, int);
    using FromName = FENCONTEXTE* (*)(FENCONTEXTE*, const char*);
    using Idle = void (*)(void (*)());
    // Functions are fetched from the host by name, so the types written above must match the
    // exported ones. The third entry is only checked for being there and is not called.
    auto relation = host.entry<Relation>("ARBOR_nRelationFenetre");
    auto from_name = host.entry<FromName>("ARBOR_pstGetContexteFromName");
    ASSERT_NE(relation, nullptr);
    ASSERT_NE(from_name, nullptr);
    ASSERT_NE(host.entry<Idle>("SetonIDLECallBack"), nullptr);
    FENCONTEXTE* a = bound_window("A");
    FENCONTEXTE* c = bound_window("C", a);
    EXPECT_EQ(relation(a->tree_node, c->tree_node), 1);
    EXPECT_EQ(relation(c->tree_node, a->tree_node), 3);
    EXPECT_EQ(from_name(nullptr, "c"), c);
}

} // namespace
