// Creating a window's fields from its description records: the two passes,
// table columns created once by their table, the parameters gathered from
// the common objects (process slots by kind, cursors, ranges, the
// previous-field reference) and the deferred-plane filter.
#include "creation_kit.h"

#include "win/menu.h"
#include "windows/window_contents.h"

#include <cstring>

namespace qx::test {
namespace {

// Checks which fields are made from a window's description records, in which order and with which
// parameters. All tests but the last hand a TOML text to open(), run a creation pass and compare
// the recorded creation calls, read through calls, names() and call(), with the expected ones.
// Clearing calls separates one run from the next, and refuse makes the creations fail. The last
// test removes the recording creator, builds and loads a real window file and looks at the fields
// themselves.
const char* kTabAndTable = R"(
[[field]]
name = "first"
kind = "edit"
tab_pane = "TABS,ONE"
[[field]]
name = "GRID"
kind = "table"
options = { columns = "COL_B;col_a;COL_B;NOWHERE" }
[[field]]
name = "COL_A"
kind = "edit"
column = 1
[[field]]
name = "COL_B"
kind = "combo"
column = 1
[[field]]
name = "TABS"
kind = "tab"
options = { items = "ONE\nTWO" }
[[field]]
name = "LAST"
kind = "button"
)";

TEST_F(Creating, TabFieldsFirstThenTheRestWithColumnsCreatedOnceByTheirTable) {
    open(kTabAndTable);
    FEN_nCreeChampsDescription();
    // The tab placed after the pane's field is still first; the columns come
    // with their table, in the order of its list, each once; the table is
    // completed (type 21) after its columns; names are upper-cased.
    const std::vector<std::string> want = {"TABS", "FIRST", "GRID", "COL_B", "COL_A", "", "LAST"};
    EXPECT_EQ(names(), want);
    // A table makes two creation calls, type 20 before its columns and type 21 after them. GRID is
    // therefore at index 2, its columns at 3 and 4 and the unnamed completion at 5. NOWHERE, which
    // no record bears, and the second COL_B add no call.
    EXPECT_EQ(calls[2].type, 20);
    EXPECT_EQ(calls[5].type, 21);
    EXPECT_EQ(call("COL_B").height, 80) << "a combo column is 80 high";
    EXPECT_EQ(call("COL_A").height, 40);
    EXPECT_EQ(call("FIRST").parameters.binding_mode, 0);
    // The record's "TABS,ONE" is split at the comma into the tab's name and the pane's name.
    EXPECT_STREQ(call("FIRST").parameters.tab_name, "TABS");
    EXPECT_STREQ(call("FIRST").parameters.pane_name, "ONE");

    // A second run creates nothing more: every record has its field.
    calls.clear();
    FEN_nCreeChampsDescription();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Creating, ASingleRecordHasNoTabPassAndAColumnIsLeftToItsTable) {
    open(kTabAndTable);
    // Records count from 1 in the order of the text, so 6 is LAST.
    FEN_bCreeChamps(6, 6, win::FALSE);
    EXPECT_EQ(names(), std::vector<std::string>{"LAST"});
    // Record 3 is COL_A. The calls are not cleared after LAST was made, so a count still at 1
    // means that this run added nothing.
    FEN_bCreeChamps(3, 3, win::FALSE);
    EXPECT_EQ(calls.size(), 1u) << "a column record is never taken by itself";
}

TEST_F(Creating, NoFieldWhenTheWindowAsksForNone) {
    // The key has to stand before the first [[field]]: in TOML a key belongs to the last header
    // above it, and further down it would become a member of a field.
    open("create_fields = 0\n" + std::string(kTabAndTable));
    FEN_nCreeChampsDescription();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Creating, AFailedCreationLeavesTheRecordForLaterAndTheLoopGoesOn) {
    open(kTabAndTable);
    // The attempts at records 1, 2 and 6 fail while this is set. Their calls are cleared
    // afterwards, so the last check sees the second attempt at record 1 alone.
    refuse = true;
    FEN_bCreeChamps(1, 2, win::FALSE);
    FEN_bCreeChamps(6, 6, win::FALSE);
    refuse = false;
    calls.clear();
    FEN_bCreeChamps(1, 1, win::FALSE);
    EXPECT_EQ(names(), std::vector<std::string>{"FIRST"}) << "taken again";
}

TEST_F(Creating, ProcessSlotsByKind) {
    open(R"(
[[field]]
name = "B"
kind = "button"
processes = { INI = "P1", ENT = "P2", CLI = "P3" }
[[field]]
name = "E"
kind = "edit"
processes = { INI = "P1", ENT = "P2", SOR = "P3", MOD = "P4", CLI = "P5" }
[[field]]
name = "S"
kind = "spin"
processes = { INI = "P1", PRE = "P2", SUI = "P3", CLI = "P4" }
[[field]]
name = "T"
kind = "tree"
processes = { INI = "P1", CLG = "P2", DBL = "P3", CLD = "P4", LEN = "P5" }
[[procedure]]
listing = ".proc P1\n .notfunc\n END\n.end\n.proc P2\n .notfunc\n END\n.end\n.proc P3\n .notfunc\n END\n.end\n.proc P4\n .notfunc\n END\n.end\n.proc P5\n .notfunc\n END\n.end\n"
)");
    FEN_nCreeChampsDescription();
    // The slots each kind keeps (INI 0, ENT 1, SOR 2, MOD 3, CLI 4, LEN 5,
    // PRE 8, SUI 9, CLG 12, DBL 13, CLD 14); a slot the kind lacks stays 0.
    struct Case {
        // The slots in dropped are filled in the record and still expected to be 0, for instance
        // ENT (slot 1) of the button, which names P2.
        const char* field;
        std::vector<int> kept, dropped;
    } cases[] = {
        {"B", {0, 4}, {1}},
        {"E", {0, 1, 2, 3}, {4}},
        {"S", {0, 8, 9}, {4}},
        {"T", {0, 12, 13, 14}, {5}},
    };
    for (const Case& c : cases) {
        const PARAMCHAMP& p = call(c.field).parameters;
        for (int slot : c.kept) EXPECT_NE(p.processes[slot], 0) << c.field << " slot " << slot;
        for (int slot : c.dropped) EXPECT_EQ(p.processes[slot], 0) << c.field << " slot " << slot;
    }
    // Each slot names its own procedure.
    const PARAMCHAMP& e = call("E").parameters;
    // INI names P1 and ENT names P2, so their numbers must differ, while the INI of B names P1 as
    // well and must share the number of E's.
    EXPECT_NE(e.processes[0], e.processes[1]);
    EXPECT_EQ(call("B").parameters.processes[0], e.processes[0]) << "the same procedure, the same number";
}

TEST_F(Creating, CursorsCaptionsRangesAndThePreviousField) {
    open(R"(
[[field]]
name = "DUP"
kind = "edit"
cursor = "#\u0004"
short_caption = "Un libelle"
[[field]]
name = "dup"
kind = "numeric"
cursor = "#\u000D"
options = { value_type = 4, minimum = "10", maximum = "99" }
[[field]]
name = "N2"
kind = "numeric"
cursor = "#\u0001"
options = { value_type = 3, minimum = "5", maximum = "5" }
[[field]]
name = "C"
kind = "currency"
cursor = "hand.cur"
options = { minimum = "", maximum = "" }
)");
    FEN_nCreeChampsDescription();
    // The cursor text is a '#' followed by one byte; byte 4 leads to 32513, the system's I-beam
    // cursor.
    EXPECT_EQ(call("DUP").parameters.standard_cursor, 32513u);
    EXPECT_STREQ(call("DUP").parameters.caption, "Un libelle");
    EXPECT_EQ(call("N2").parameters.standard_cursor, 0u) << "byte 1: none";
    EXPECT_EQ(call("DUP").parameters.previous_field[0], 0) << "no earlier field";
    // Two records named alike: the second's reference counts the first.
    const PARAMCHAMP& second = calls[1].parameters;
    // This record is taken by its position because both names become DUP once upper-cased, so the
    // name cannot tell them apart.
    EXPECT_EQ(second.standard_cursor, 0u) << "byte 13: none";
    EXPECT_STREQ(second.previous_field, "DUP,1");
    EXPECT_EQ(second.minimum.present, 1);
    EXPECT_EQ(bytes::get_u32(second.minimum.value, 0), 10u);
    EXPECT_EQ(bytes::get_u32(second.maximum.value, 0), 99u);
    const PARAMCHAMP& n2 = call("N2").parameters;
    // The number after the comma is the rank among the fields of that name: the field before N2 is
    // the second DUP.
    EXPECT_STREQ(n2.previous_field, "DUP,2");
    EXPECT_EQ(n2.minimum.present, 0) << "equal texts give no range";
    EXPECT_EQ(n2.maximum.present, 0);
    const PARAMCHAMP& c = call("C").parameters;
    EXPECT_STREQ(c.cursor_file, "hand.cur");
    EXPECT_EQ(c.minimum.present, 0);
    // The record gives no value_type; the 7 comes from the kind and is read from the description
    // block at offset 90.
    EXPECT_EQ(bytes::get_u16(call("C").block.data(), 90), 7) << "a currency edit is of value type 7";
}

TEST_F(Creating, DeferredPlanesLeaveOtherPlanesAndPanesForLater) {
    open(R"(
[[field]]
name = "ALL"
kind = "edit"
[[field]]
name = "PLANE2"
kind = "edit"
plane = 2
[[field]]
name = "PANE_ONE"
kind = "edit"
tab_pane = "TABS,one"
[[field]]
name = "PANE_TWO"
kind = "edit"
tab_pane = "TABS,TWO"
[[field]]
name = "TABS"
kind = "tab"
options = { items = "ONE\nTWO", current_pane = "ONE" }
)");
    // With the deferral on, PLANE2 is passed over for its plane, and PANE_TWO because the tab's
    // current pane is ONE. PANE_ONE is made although its record writes the pane as "one": case
    // does not count.
    FEN_vSetPlansDifferes(1);
    FEN_nCreeChampsDescription();
    EXPECT_EQ(names(), (std::vector<std::string>{"TABS", "ALL", "PANE_ONE"}));
    FEN_vSetPlansDifferes(0);
    calls.clear();
    FEN_nCreeChampsDescription();
    EXPECT_EQ(names(), (std::vector<std::string>{"PLANE2", "PANE_TWO"}));
    // The reference follows the order of the records, not that of the creations: PANE_ONE was made
    // in the earlier run, while PLANE2 was the creation just before this one.
    EXPECT_STREQ(call("PANE_TWO").parameters.previous_field, "PANE_ONE,1");
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(Creating, RealFieldsTakeTheirDragModesAndContextMenus) {
    // A null creator takes the recording one out, so the fields below are really made, with
    // windows and menus to look at.
    FEN_vSetCreateurChamp(nullptr);
    std::ofstream(dir / "W.toml") << R"([window]
name = "W"
menu = "MAIN"
[[field]]
name = "BOTH"
kind = "edit"
drag_source = 1
drop_target = 1
context_menu = "&Fichier"
[[field]]
name = "TARGET"
kind = "list"
drop_target = 1
[[field]]
name = "PICTURES"
kind = "list"
drag_source = 1
options = { option_8 = 1 }
[[field]]
name = "LABEL"
kind = "label"
drag_source = 1
context_menu = "&Nothing"
[[menu]]
name = "MAIN"
[[menu.entry]]
name = "FILE"
caption = "&Fichier"
[[menu.entry]]
name = "OPEN"
level = 1
caption = "&Ouvrir"
)";
    std::string out, err;
    ASSERT_EQ(qxpack::build({{(dir / "W.toml").string()}, dir.string(), ""}, &out, &err), 0) << err;
    CHARGEFENETRE q{};
    q.x = q.y = -1;
    ASSERT_EQ(FEN_bChargeFenetre("T:\\W", &q), 0);
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(FEN_bCreeContenu(q.window));
    const auto named = [&](const char* name) {
        // The creation chain is a ring through the window's list head, so the walk ends on coming
        // back to the head, which is not a field itself.
        for (CHAMPOBJET* f = q.window->fields->creation_next; f && f != q.window->fields; f = f->creation_next)
            if (std::string(f->name) == name) return f;
        ADD_FAILURE() << "no field " << name;
        // The cast gives both returns the same type, which a lambda without a declared result type
        // requires.
        return static_cast<CHAMPOBJET*>(nullptr);
    };
    struct Case {
        const char* name;
        // Bit 1 is set for a drag source and bit 16 for a drop target, so BOTH has 17. PICTURES
        // and LABEL ask to be drag sources too and still end with 0.
        std::uint16_t mode;
    } cases[] = {{"BOTH", 1 | 16}, {"TARGET", 16}, {"PICTURES", 0}, {"LABEL", 0}};
    for (const Case& c : cases) {
        CHAMPOBJET* f = named(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->dnd_mode, c.mode) << c.name;
    }
    // Position 0 is "&Fichier", a popup because OPEN lies under it at level 1. The field's context
    // menu must be this very handle of the menu bar, not a copy.
    const win::HMENU file = win::GetSubMenu(win::GetMenu(q.window->handle), 0);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(named("BOTH")->context_menu, file);
    EXPECT_EQ(named("LABEL")->context_menu, 0u) << "no top-level option of that caption";
    EXPECT_EQ(named("TARGET")->context_menu, 0u) << "none asked";
}

} // namespace
} // namespace qx::test
