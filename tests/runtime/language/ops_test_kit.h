// Running small listings and showing their results, for the opcode tables.
#pragma once

#include "kit.h"

#include "language/values/conversions.h"
#include "language/values/currency.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qx::test {

// A cell as "TYPE VALUE" (the text of a string cell given apart).
inline std::string show_cell(const CELLULEVM& c, const std::string& text = {}) {
    char buf[64];
    switch (c.type_word()) {
    case type::I16:
        std::snprintf(buf, sizeof buf, "i16 %d", c.i16());
        return buf;
    case type::I32:
        std::snprintf(buf, sizeof buf, "i32 %d", c.i32());
        return buf;
    case type::U32:
        std::snprintf(buf, sizeof buf, "u32 %u", c.u32());
        return buf;
    case type::R4:
        std::snprintf(buf, sizeof buf, "r4 %.9g", double(c.f32()));
        return buf;
    case type::R8:
        std::snprintf(buf, sizeof buf, "r8 %.17g", c.f64());
        return buf;
    case type::Currency: {
        MONETAIRE10 m;
        std::memcpy(m.bytes, c.b, 10);
        return "cur " + monetaire_to_text(m);
    }
    case type::DynString:
        return "str \"" + text + "\"";
    default:
        return "type " + std::to_string(c.type_word());
    }
}

// "error N", or the result as "TYPE VALUE" (NUL bytes shown as \0).
inline std::string show(const RunResult& r) {
    if (r.error_id)
        return "error " + std::to_string(r.error_id);
    std::string shown = show_cell(r.result, r.text);
    for (std::size_t i = 0; (i = shown.find('\0', i)) != std::string::npos;)
        shown.replace(i, 1, "\\0");
    return shown;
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
