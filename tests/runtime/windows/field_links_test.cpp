// The pass over a window's ring (neighbour links, groups, panes) and the
// window's planes: group and pane pseudo-fields, links by name and their
// defaults, a plane loaded with its fields' initialisation in ring order,
// showing one plane hiding the others, greying keeping hidden fields hidden,
// and the code naming a plane by its pane and setting its state.
#include "kit.h"
#include "build.h"
#include "support/test_libs.h"

#include "fields/field_object.h"
#include "fields/field_parameters.h"
#include "fields/object_references.h"
#include "foundation/messages.h"
#include "language/registry/library_registry.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "lists/tab_descriptor.h"
#include "lists/tab_strip.h"
#include "win/module.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/description_library.h"
#include "windows/field_links.h"
#include "windows/field_names.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_planes.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// Writes the listing of a procedure named after the field, which calls library function 3329 with
// the field's name and so leaves a mark in the trace. The escapes are doubled because the result
// goes inside a quoted string of the description file, where \n and \" are decoded a second time.
std::string ini(const char* field) {
    return std::string(".proc ") + field + "_INI\\n.notfunc\\nPUSHSTR \\\"" + field + "\\\"\\nCALLF 3329, 1\\nEND\\n.end\\n";
}

// The extra text lands in the same field table, so it must be made of whole lines, each with its
// own line end; otherwise the next field's header would run on from it.
std::string button(const char* name, int x, const std::string& more = "") {
    return std::string("[[field]]\nname = \"") + name + "\"\nkind = \"button\"\nx = " + std::to_string(x) +
           "\ny = 10\nwidth = 40\nheight = 20\n" + more;
}

// Follows any of the rings (next, group_next, pane_next) from its head, which is left out of the
// result. The walk ends when it is back at the head, or at a null link if the ring isn't closed.
std::vector<std::string> names(CHAMPOBJET* head, CHAMPOBJET* CHAMPOBJET::* next) {
    std::vector<std::string> out;
    for (CHAMPOBJET* f = head->*next; f && f != head; f = f->*next) out.push_back(f->name);
    return out;
}

// Builds a small window description in a temporary directory, loads it through drive T and creates
// its contents. A and B lie on no plane and share the group GR, C is on plane 1, and D and E are
// on plane 2, which waits until a test asks for it. Fields with an INI process leave their name in
// a trace, so tests can check what was initialised and in which order.
class Panes : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        // The process number in the name keeps test runs at the same time out of each other's
        // files.
        dir = fs::temp_directory_path() / ("qx-panes-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        // The description library may already be started by an earlier test in this process, so
        // it's started only when its entry can't be found.
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        // Has to come before the trace library is loaded, which is looked up in these directories.
        win::modules::set_search_directories({::test::test_lib_dir()});
        int error = 0;
        TraceLibrary lib;
        ASSERT_TRUE(load_trace_library(&lib, &error)) << error;
        trace = lib.log;
        // Drops messages left by earlier work, so a test that finds the journal filled knows that
        // its own calls did it.
        win::msgbox::clear_journal();
        const std::string source = (dir / "PAGES.toml").string();
        std::ofstream(source)
            << "[window]\nname = \"PAGES\"\nwidth = 300\nheight = 200\nfirst_field = \"B\"\n" +
                   button("A", 10, "user_name = \"GR\"\nprevious_in_order = \"D\"\nnext_in_order = \"NOPE\"\n") +
                   button("B", 60, "user_name = \"GR\"\n") +
                   button("C", 10, "plane = 1\nprocesses = { INI = \"C_INI\" }\n") +
                   button("D", 60, "plane = 2\nprocesses = { INI = \"D_INI\" }\n") +
                   button("E", 110, "plane = 2\nprocesses = { INI = \"E_INI\" }\n") +
                   "[[procedure]]\nlisting = \"" + ini("C") + ini("D") + ini("E") + "\"\n";
        std::string out, err;
        // The build writes into the directory that drive T stands for, which is why the window can
        // be loaded as T:\PAGES just below.
        ASSERT_EQ(qxpack::build({{source}, dir.string(), ""}, &out, &err), 0) << err;
        CHARGEFENETRE q{};
        q.x = q.y = -1;
        q.deferred_planes = 1; // the planes' fields wait until the code asks for them
        ASSERT_EQ(FEN_bChargeFenetre("T:\\PAGES", &q), 0);
        w = q.window;
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(FEN_bCreeContenu(w), win::TRUE);
        // The pass needs the controls made by FEN_bCreeContenu. The tests rely on the groups,
        // links and panes it leaves behind.
        ASSERT_TRUE(ONGLET_bCreeVolets(w->fields, 1));
        // A child counts as visible only while its parents are, so the window must be shown for
        // the visibility checks to mean anything.
        win::ShowWindow(w->handle, win::SW_SHOWNOACTIVATE);
    }
    void TearDown() override {
        // Windows are closed first, while the drive and the files they were loaded from still
        // exist.
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
        win::modules::set_search_directories({});
    }
    CHAMPOBJET* named(const char* name) {
        int count = 0;
        return FEN_pChercheChamp(w, name, &count);
    }
    // Loads a plane (or sets its state) as the code's state request does.
    bool show_plane(int plane, std::uint8_t state) {
        // The request may be finished at once, or it may leave a call in r that has yet to run, as
        // when a plane's fields need initialising. In that case it's run to its end here, so a
        // test sees the finished state on return.
        APPELDIFFERE r{};
        const std::int16_t filled = FEN_nEtatPlan(w, plane, state, win::FALSE, 0, &r);
        return filled == pas::Fini || FEN_nAppelleSynchrone(w, filled, win::TRUE, &r) != win::FALSE;
    }
    bool visible(const char* name) {
        // A field that hasn't been created yet also counts as not visible, so a false answer alone
        // doesn't tell hidden from missing.
        CHAMPOBJET* f = named(name);
        return f && win::IsWindowVisible(f->handle);
    }
    fs::path dir;
    FENCONTEXTE* w = nullptr;
    const char* (*trace)() = nullptr;
};

TEST_F(Panes, GroupsBecomeOnePseudoFieldForTheirMembers) {
    CHAMPOBJET* group = named("GR");
    ASSERT_NE(group, nullptr) << "the group is found by name";
    EXPECT_EQ(group->type, pseudo_champ::Groupe);
    EXPECT_EQ(group->handle, 0u) << "no control";
    EXPECT_EQ(names(w->groups, &CHAMPOBJET::next), std::vector<std::string>{"GR"}) << "one pseudo-field for both";
    EXPECT_EQ(named("A")->group, group);
    EXPECT_EQ(named("B")->group, group);
    // Each member is put in directly behind the group, so the ring reads backwards: A was linked
    // first, then B went in ahead of it.
    EXPECT_EQ(names(group, &CHAMPOBJET::group_next), (std::vector<std::string>{"B", "A"}))
        << "each member linked after the group";
    ASSERT_NE(named("C"), nullptr);
    EXPECT_EQ(named("C")->group, nullptr);
    // A second pass changes nothing.
    ASSERT_TRUE(ONGLET_bCreeVolets(w->fields, 1));
    // Running the pass again must neither add a second GR nor link the members twice.
    EXPECT_EQ(names(w->groups, &CHAMPOBJET::next), std::vector<std::string>{"GR"});
    EXPECT_EQ(names(group, &CHAMPOBJET::group_next), (std::vector<std::string>{"B", "A"}));
}

TEST_F(Panes, LinksByNameAndTheirDefaults) {
    CHAMPOBJET* a = named("A");
    CHAMPOBJET* b = named("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(w->default_field, b) << "the description's first field";
    // The ring head has links too: index 0 leads to the default field, and index 1 leads back to
    // the head itself.
    EXPECT_EQ(w->fields->links[0], b);
    EXPECT_EQ(w->fields->links[1], w->fields);
    EXPECT_EQ(a->links[0], b) << "D is not created yet: the default field";
    // The two kinds of link fall back differently: an unresolved name at index 0 gives the default
    // field, and one at index 1 gives the ring head.
    EXPECT_EQ(a->links[1], w->fields) << "a name that names no field: the ring head";
    // B names no neighbours and gets the same defaults. As B is the default field, its link 0
    // points to itself.
    EXPECT_EQ(b->links[0], b);
    EXPECT_EQ(b->links[1], w->fields);
}

TEST_F(Panes, APaneNamedByNoFieldIsAPseudoFieldHoldingItsFields) {
    // Plane 1, the current one, is created with the window: its fields lie
    // on the pane "_ONGLET1", which no field defines.
    CHAMPOBJET* pane = named("_ONGLET1");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->type, pseudo_champ::Volet);
    EXPECT_EQ(pane->pane_mark, 1);
    EXPECT_EQ(pane->handle, 0u);
    // The window's own tab field "#ONGLET" stands first on this ring, with the pseudo-field behind
    // it.
    EXPECT_EQ(names(w->pane_fields, &CHAMPOBJET::next), (std::vector<std::string>{"#ONGLET", "_ONGLET1"}));
    CHAMPOBJET* c = named("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->owner, pane);
    EXPECT_EQ(c->pane_item, -1) << "not a tab field: no item";
    EXPECT_EQ(names(pane, &CHAMPOBJET::pane_next), std::vector<std::string>{"C"});
    // The fields without a pane come first on the ring.
    std::vector<std::string> ring;
    // Leaves out unnamed entries and those starting with #, so only the fields written in the
    // description are compared.
    for (CHAMPOBJET* g = w->fields->next; g != w->fields; g = g->next)
        if (g->name[0] != '#' && g->name[0]) ring.push_back(g->name);
    EXPECT_EQ(ring, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Panes, APlaneLoadsItsFieldsAndRunsTheirInitialisationInRingOrder) {
    EXPECT_EQ(named("D"), nullptr) << "plane 2 waits";
    EXPECT_TRUE(visible("C"));
    ASSERT_TRUE(show_plane(2, 0));
    // D comes before E as on the ring. The part after the colon is empty here because this test
    // gives the window no registered name.
    EXPECT_STREQ(trace(), "D:;E:;");
    CHAMPOBJET* pane = named("_ONGLET2");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->type, pseudo_champ::Volet);
    EXPECT_EQ(names(pane, &CHAMPOBJET::pane_next), (std::vector<std::string>{"D", "E"}));
    EXPECT_TRUE(visible("D"));
    EXPECT_TRUE(visible("E"));
    EXPECT_FALSE(visible("C")) << "showing plane 2 hid plane 1";
    // The mask 0x47 picks out the state bits looked at, and of these only 1, hidden, may be set.
    // The pane is marked as well as its fields being hidden.
    EXPECT_EQ(named("_ONGLET1")->state & 0x47, 1);
    EXPECT_EQ(w->state & etat::PlacementParNom, 0u) << "cleared once the plane is loaded";
    EXPECT_STREQ(w->plane_name, "_ONGLET2");
    ASSERT_TRUE(named("A") && named("D") && named("E"));
    // A names D as its previous field, and D now exists, yet A keeps the default it got earlier,
    // because this pass handles only fields of the plane being loaded.
    EXPECT_EQ(named("A")->links[0], named("B")) << "the pass kept to the plane's pane: A untouched";
    EXPECT_EQ(named("D")->links[0], named("B")) << "the plane's fields got their links";

    // Plane 1 shown again hides plane 2.
    ASSERT_TRUE(show_plane(1, 0));
    EXPECT_TRUE(visible("C"));
    EXPECT_FALSE(visible("D"));
    EXPECT_FALSE(visible("E"));
    EXPECT_STREQ(trace(), "D:;E:;") << "a loaded plane is not loaded again";

    // Greying plane 2 greys its fields but leaves a hidden one hidden.
    named("E")->state |= 0x01;
    // State 2 passed here greys the plane. The running code uses other values for the same
    // request: there 2 hides and 4 greys.
    ASSERT_TRUE(show_plane(2, 2));
    EXPECT_TRUE(visible("D"));
    EXPECT_FALSE(win::IsWindowEnabled(named("D")->handle));
    EXPECT_FALSE(visible("E"));
    EXPECT_TRUE(visible("C")) << "only showing a pane hides the others";
    // Shown, the hidden field stays hidden by its own state.
    ASSERT_TRUE(show_plane(2, 0));
    EXPECT_TRUE(win::IsWindowEnabled(named("D")->handle));
    EXPECT_FALSE(visible("E"));
    // This time the plane is shown and not greyed, so plane 1 is hidden again.
    EXPECT_FALSE(visible("C"));
}

// The code names a plane by its pane: the first request loads it as a
// resumable call of the process (its fields' initialisation in ring order),
// later ones set the pane's state.
TEST_F(Panes, TheCodeShowsAndHidesPlanesThroughTheirState) {
    // The names below can carry a window prefix, so the window must be the current one, have a
    // registered name and be in the tree before PAGES can be resolved.
    FEN_nSetIndexCourant(table(), w->table_index);
    std::strcpy(w->registered_name, "PAGES");
    ASSERT_TRUE(ARBOR_bAjouteFenetre(w, nullptr)); // found by its name
    struct Case {
        const char* name;
        std::uint8_t kind; // 0: names nothing
    } names_of[] = {
        {"_ONGLET2", genre_objet::Volet + 2}, {"PAGES._PLAN3", genre_objet::Volet + 3},
        {"PAGES->_LEVEL20", genre_objet::Volet + 20}, {"_onglet2", 0},
        {"NOWHERE._ONGLET2", genre_objet::Conteneur}, // message 189, and the window's tab field "#ONGLET"
        {"_ONGLET1", genre_objet::Conteneur}, // plane 1's pane exists: the pseudo-field
    };
    // A plane whose pane doesn't exist yet is answered by a kind that carries its number, Volet +
    // 3 for _PLAN3. All three prefixes work, with or without the window's name, but lower case
    // doesn't. Once the pane exists, as for plane 1, the pseudo-field itself is found and the kind
    // is Conteneur.
    for (const Case& c : names_of) {
        SCOPED_TRACE(c.name);
        FieldCell ref;
        win::msgbox::clear_journal();
        const int found = QLINTERF_bIsChamp(nullptr, c.name, &ref);
        EXPECT_EQ(found != 0, c.kind != 0);
        if (found) {
            EXPECT_EQ(ref.kind, c.kind);
        }
        if (c.kind > genre_objet::Volet) {
            // There is no field to point to yet, so the reference holds the window, and the
            // plane's number is known from the kind alone.
            EXPECT_EQ(ref.object, win::arena::slot_of(w));
        }
        if (std::string(c.name).find("NOWHERE") != std::string::npos) {
            EXPECT_STREQ(win::arena::ptr_as<CHAMPOBJET>(ref.object)->name, "#ONGLET");
            ASSERT_FALSE(win::msgbox::journal().empty()) << "a pane of no window";
            EXPECT_EQ(win::msgbox::journal()[0].text, std::string("L'onglet ") + c.name + " ne contient pas de champ.");
        }
    }

    // Pane..Etat = value, then a trace of "S".
    auto state = [&](const char* pane, int value) {
        // The pane's name is declared, its property 1 is bound and given the value, and then S is
        // traced. S can therefore appear only once the assignment is over.
        const std::string listing = std::string(".proc CLI\n .byname ") + pane + " field\n PROP 1\n REF.BIND " + pane +
                                    "\n PUSHI32 " + std::to_string(value) +
                                    "\n ASSIGN\n PUSHSTR \"S\"\n CALLF 3329, 1\n END\n.end\n";
        APPELDIFFERE r{};
        const std::int16_t filled = FEN_nExecuteTraitement(w, nullptr, code(listing), 0x80, 197, named("A"), 0, &r);
        // The process must not finish at once: it hands back a step to run, and the next line runs
        // it to the end, including any loading of a plane.
        ASSERT_EQ(filled, pas::SousEtape);
        EXPECT_TRUE(FEN_nAppelleSynchrone(w, filled, win::FALSE, &r));
    };
    // The lookup of NOWHERE above left a message, and the last check of this test needs a journal
    // that only the state requests could have filled.
    win::msgbox::clear_journal();
    state("_ONGLET2", 0);
    // S comes last, so the assignment waited for both initialisations. Entries now carry the
    // window's registered name.
    EXPECT_STREQ(trace(), "D:PAGES;E:PAGES;S:PAGES;") << "the code goes on once the plane is loaded";
    ASSERT_NE(named("_ONGLET2"), nullptr);
    EXPECT_TRUE(visible("D") && visible("E"));
    EXPECT_FALSE(visible("C")) << "plane 1 hidden";
    // _PLAN2 is another spelling for the pane created as _ONGLET2, and the value 2 hides it.
    state("_PLAN2", 2);
    EXPECT_FALSE(visible("D") || visible("E"));
    EXPECT_STREQ(trace(), "D:PAGES;E:PAGES;S:PAGES;S:PAGES;") << "loaded once";
    state("_ONGLET1", 0);
    EXPECT_TRUE(visible("C"));
    state("_ONGLET2", 4);
    EXPECT_TRUE(visible("D"));
    EXPECT_FALSE(win::IsWindowEnabled(named("D")->handle)) << "greyed";
    EXPECT_TRUE(win::msgbox::journal().empty());
}

TEST_F(Panes, APlaneWithoutFieldsShowsItsMessage) {
    // The request itself succeeds although no field of the description lies on plane 3; the
    // message is the only sign of it.
    ASSERT_TRUE(show_plane(3, 0));
    ASSERT_FALSE(win::msgbox::journal().empty());
    EXPECT_EQ(win::msgbox::journal().back().text, "L'onglet _ONGLET3 ne contient pas de champ.");
    // No pseudo-field may be left behind for a plane that has nothing to hold.
    EXPECT_EQ(named("_ONGLET3"), nullptr);
    EXPECT_EQ(w->state & etat::PlacementParNom, 0u) << "the window creates its fields as usual again";
    EXPECT_STREQ(trace(), "");
}

// A field placed on an item of a tab field shows only on the front item.
class TabItems : public WindowKit {};
TEST_F(TabItems, AFieldShowsOnlyOnTheFrontItem) {
    FENCONTEXTE* win = bound_window("TABS");
    ASSERT_TRUE(win);
    CHAMPOBJET* tab = field(win, "T", genre_champ::Onglet);
    // The test builds the tab's descriptor itself: three items, numbered from 0, with item 1 in
    // front.
    auto* d = static_cast<std::uint8_t*>(MEM_pAlloue(desconglet::Taille, gmem::MoveableZero));
    bytes::put_u16(d, desconglet::NbItems, 3);
    bytes::put_u16(d, desconglet::ItemDevant, 1);
    tab->descriptor = d;
    // A field alone on its pane ring links to itself both ways, which is the state that
    // ONGLET_AttacheChamp starts from here.
    tab->pane_next = tab->pane_previous = tab;
    CHAMPOBJET* f = field(win, "F", 8);
    f->pane_next = f->pane_previous = f;
    f->handle = win::CreateWindowExA(0, "BUTTON", "F", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 40, 20, win->handle,
                                     0, 0, nullptr);
    struct Case {
        int item;
        win::BOOL show;
        win::BOOL placed;
        bool visible;
    } cases[] = {
        {1, win::TRUE, win::TRUE, true},   {2, win::TRUE, win::TRUE, false}, {1, win::TRUE, win::TRUE, true},
        {1, win::FALSE, win::TRUE, false}, {-1, win::TRUE, win::TRUE, false}, {3, win::TRUE, win::FALSE, false},
        {-2, win::TRUE, win::FALSE, false},
    };
    // The same field is attached again and again. Item 2 exists but isn't in front, so the field
    // is placed there and hidden. -1 is accepted as no particular item and also hides it, while 3
    // and -2 are out of range and refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + (c.show ? " shown" : " hidden"));
        const std::int16_t before = f->pane_item;
        EXPECT_EQ(ONGLET_AttacheChamp(f, tab, c.item, c.show), c.placed);
        EXPECT_EQ(f->owner, tab);
        // A refused call must leave the item from the last accepted call in place.
        EXPECT_EQ(f->pane_item, c.placed ? c.item : before);
        if (c.placed) {
            EXPECT_EQ(win::IsWindowVisible(f->handle) != 0, c.visible);
        }
        // Hiding through the tab must not write into the field's own state bits, or the field
        // would stay hidden when its item comes to the front.
        EXPECT_EQ(f->state & 0x47, 0) << "its own state kept";
    }
    EXPECT_EQ(names(tab, &CHAMPOBJET::pane_next), std::vector<std::string>{"F"}) << "on the tab's ring once";
    // The test allocated the descriptor and frees it itself, so the field must let go of it before
    // the window is taken down.
    tab->descriptor = nullptr;
    MEM_Libere(d);
}

TEST(Planes, NamesOfPlanes) {
    struct Case {
        const char* name;
        int plane;
    } cases[] = {{"_ONGLET3", 3}, {"_PLAN3", 3}, {"_LEVEL3", 3}, {"_LEVEL12", 12}, {"_onglet3", -1},
                 {"_ONGLET", -1}, {"_ONGLET3A", -1}, {"ONGLET3", -1}, {"", -1}, {nullptr, -1}};
    // A name counts only as one of the three prefixes in capitals followed by digits up to its
    // end. Everything else, null included, gives -1.
    for (const Case& c : cases) EXPECT_EQ(FEN_nNumeroPlan(c.name), c.plane) << (c.name ? c.name : "null");
    char name[16];
    // The way back uses one spelling: plane 20 becomes _ONGLET20, even if the code called it
    // _PLAN20 or _LEVEL20.
    FEN_vNomPlan(name, 20);
    EXPECT_STREQ(name, "_ONGLET20");
}

TEST(Planes, ThePaneFilterKeepsToOnePane) {
    // Zeroed parameters have an empty tab name, which makes c a field on no pane. Field d goes
    // further and has no parameters at all, so the filter must cope with a null pointer there.
    PARAMCHAMP on_pane{}, elsewhere{}, none{};
    std::snprintf(on_pane.tab_name, sizeof on_pane.tab_name, "_ONGLET2");
    std::snprintf(elsewhere.tab_name, sizeof elsewhere.tab_name, "_ONGLET1");
    CHAMPOBJET a{}, b{}, c{}, d{};
    a.parameters = &on_pane;
    b.parameters = &elsewhere;
    c.parameters = &none;
    struct Case {
        const CHAMPOBJET* field;
        win::BOOL on;
        bool passes;
    } cases[] = {{&a, win::TRUE, true}, {&b, win::TRUE, false}, {&c, win::TRUE, false}, {&d, win::TRUE, false},
                 {&b, win::FALSE, true}, {&d, win::FALSE, true}};
    // With the filter on, only the field whose tab name is the asked pane passes. With it off,
    // fields of other panes and fields without parameters pass too.
    for (const Case& k : cases) EXPECT_EQ(ONGLET_bFiltreVolet(k.field, "_ONGLET2", k.on) != 0, k.passes);
}

} // namespace
} // namespace qx::test
