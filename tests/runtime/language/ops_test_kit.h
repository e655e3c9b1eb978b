// Running small listings and showing their results, for the opcode tables.
#pragma once

#include "kit.h"

#include "language/asm/cell_text.h"
#include "language/values/conversions.h"

#include <string>

namespace qx::test {

// "error N", or the result as "TYPE VALUE".
inline std::string show(const RunResult& r) {
    if (r.error_id)
        return "error " + std::to_string(r.error_id);
    return cell_text(r.result, r.text);
}

// One row of an opcode table: the listing, its result in test mode and in
// run mode ("error N" or "TYPE VALUE"), and a text the error must contain.
struct OpCase {
    const char* body;
    const char* test_mode;
    const char* run_mode; // nullptr: as in test mode
    const char* detail = nullptr;
};

class OpsTest : public VmTest {
protected:
    // Runs the body (declarations, then code) as a function that gives the
    // top of its stack.
    RunResult eval(const std::string& body, std::vector<CELLULEVM> args = {}) {
        store.clear();
        store.add(".proc P\n" + body + "\n RETVAL\n END\n.end\n");
        return run("P", std::move(args));
    }
    // Runs every row in test mode, then in run mode.
    template <std::size_t N> void run_cases(const OpCase (&cases)[N]) {
        for (bool test_mode : {true, false}) {
            for (const OpCase& k : cases) {
                SCOPED_TRACE(std::string(k.body) + (test_mode ? " (test mode)" : " (run mode)"));
                VAL_vSetModeTest(test_mode);
                RunResult r = eval(k.body);
                EXPECT_EQ(show(r), test_mode || !k.run_mode ? k.test_mode : k.run_mode);
                if (k.detail && r.error_id) {
                    EXPECT_NE(r.error_text.find(k.detail), std::string::npos) << r.error_text;
                }
            }
        }
        VAL_vSetModeTest(false);
    }
};

} // namespace qx::test
