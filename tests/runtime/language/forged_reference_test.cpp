// Code that tries to make a number (or a cell it can replace) pass for a
// reference: every such run ends in a language error, and nothing is
// written through the number.
#include "kit.h"

#include <string>

namespace qx::test {
namespace {

class ForgedReferenceTest : public VmTest {};

struct ForgeCase {
    const char* name;
    const char* listing; // procedures, MAIN first
    std::uint32_t error;
};

// A store through a plain number as the target.
std::string store_through_number(const char* address, const char* value, const char* store) {
    return std::string(".proc MAIN\n .notfunc\n .local N i32\n PUSHI32 ") + address + "\n " + value + "\n " + store +
           "\n END\n.end\n";
}

TEST_F(ForgedReferenceTest, EveryStoreThroughANumberIsALanguageError) {
    const std::string cases[][2] = {
        {"ASSIGN inside the arena", store_through_number("0x10001000", "PUSHI32 7", "ASSIGN")},
        {"ASSIGN outside the committed arena", store_through_number("0x20000000", "PUSHI32 7", "ASSIGN")},
        {"ASSIGN of a text", store_through_number("0x10001000", "PUSHSTR \"abc\"", "ASSIGN")},
        {"ASSIGN.I16", store_through_number("0x10001000", "PUSHI16 7", "ASSIGN.I16")},
        {"ASSIGN.8", store_through_number("0x10001000", "PUSHR8 7", "ASSIGN.8")},
        {"ADDEQ", store_through_number("0x10001000", "PUSHI16 7", "ADDEQ")},
        {"SUBEQ", store_through_number("0x10001000", "PUSHI16 7", "SUBEQ")},
        {"ADDEQ.I16", store_through_number("0x10001000", "PUSHI16 7", "ADDEQ.I16")},
        {"SUBEQ.R8", store_through_number("0x10001000", "PUSHR8 7", "SUBEQ.R8")},
        {"INC", store_through_number("0x10001000", "", "INC")},
        {"DEC.I16", store_through_number("0x10001000", "", "DEC.I16")},
        {"INC.R8", store_through_number("0x10001000", "", "INC.R8")},
    };
    for (const auto& [name, listing] : cases) {
        SCOPED_TRACE(name);
        store.clear();
        store.add(listing);
        RunResult r = run("MAIN", {}, false);
        EXPECT_EQ(r.error_id, 2713u) << r.error_text;
        EXPECT_EQ(r.state, state::Failed);
        VM_bSetTerminaison(win::FALSE);
    }
}

TEST_F(ForgedReferenceTest, CellsThatVariablesOrResultsUseCannotBeReplaced) {
    const ForgeCase cases[] = {
        // A subscript of a number is no array element.
        {"subscript of a number",
         ".proc MAIN\n .notfunc\n PUSHI32 0x10001000\n PUSHI16 1\n IDX.REF\n PUSHI32 7\n ASSIGN\n END\n.end\n",
         2708},
        // The argument cell holds the parameter's string: the callee cannot pop
        // it and push a number in its place.
        {"parameter cell",
         ".proc MAIN\n .notfunc\n .byname F nostore\n RES.NONE\n PUSHSTR \"abc\"\n CALLN F, 1\n END\n.end\n"
         ".proc F\n .notfunc\n .param S str\n DROP\n PUSHI32 0x10001000\n REF S\n PUSHSTR \"x\"\n ASSIGN\n END\n.end\n",
         2790},
        // The same for the cell an optional parameter's default stays in.
        {"default of an optional parameter",
         ".proc MAIN\n .notfunc\n .optparam S str\n OPT.BEGIN S, DONE\n PUSHSTR \"x\"\n OPT.END\nDONE:\n DROP\n"
         " PUSHI32 0x10001000\n REF S\n PUSHSTR \"y\"\n ASSIGN\n END\n.end\n",
         2790},
        // The reserved result cell stays where the result goes.
        {"reserved result cell",
         ".proc MAIN\n .notfunc\n .byname F nostore\n RES.RESERVE\n DROP\n PUSHI32 0x10001000\n CALLN F, 0\n END\n.end\n"
         ".proc F\n PUSHI32 7\n RETVAL\n END\n.end\n",
         2790},
        // A result is a value: a reference to the returning procedure's local
        // (gone once it returned) comes back as that local's value.
        {"reference as a result",
         ".proc MAIN\n .notfunc\n .byname F nostore\n RES.RESERVE\n CALLN F, 0\n PUSHI32 7\n ASSIGN\n END\n.end\n"
         ".proc F\n .local X i32\n REF X\n RETVAL\n END\n.end\n",
         2713},
    };
    for (const ForgeCase& k : cases) {
        SCOPED_TRACE(k.name);
        store.clear();
        store.add(k.listing);
        RunResult r = run("MAIN", {}, false);
        EXPECT_EQ(r.error_id, k.error) << r.error_text;
        EXPECT_EQ(r.state, state::Failed);
        VM_bSetTerminaison(win::FALSE);
    }
}

TEST_F(ForgedReferenceTest, ReferencesMadeByTheCodeStillWork) {
    // A reference to a local, a parameter passed by reference and stored
    // into by the callee, a returned local's value and a default used after
    // the procedure's own cells came and went.
    store.add(".proc MAIN\n .byname F nostore\n .byname G nostore\n .local N i32\n .local S str\n"
              " REF N\n PUSHI32 5\n ASSIGN\n"
              " RES.NONE\n REF S\n CALLN F, 1\n"
              " RES.RESERVE\n CALLN G, 0\n LD.I32 N\n ADD\n"
              " VAL S\n CONCAT\n RETVAL\n END\n.end\n"
              ".proc F\n .notfunc\n .param T str\n .optparam K i32\n OPT.BEGIN K, DONE\n PUSHI32 3\n OPT.END\nDONE:\n"
              " PUSHI32 1\n DROP\n REF T\n PUSHSTR \"ok\"\n ASSIGN\n END\n.end\n"
              ".proc G\n .local X i32\n REF X\n PUSHI32 37\n ASSIGN\n REF X\n RETVAL\n END\n.end\n");
    RunResult r = run("MAIN");
    EXPECT_EQ(r.error_id, 0u) << r.error_text;
    EXPECT_EQ(r.result.type_word(), type::DynString);
    EXPECT_EQ(r.text, "42ok");
}

} // namespace
} // namespace qx::test
