// qxinfo runs its checks, in French or in the English edition.
#include "support/tool_process.h"

#include <gtest/gtest.h>

namespace {

using tooltest::run_tool;

// Runs qxinfo with an option, an environment setting or neither, and looks in its output for one
// of its own strings and one runtime message, which must agree in language. QX_ENGLISH=0 selects
// French, just as no setting does. Whatever the language, the run must end with status 0 and
// report that its checks passed.
TEST(Qxinfo, ShowsTheRuntimesMessagesInTheEditionsLanguage) {
    struct Case {
        const char* args;
        const char* environment;
        const char* own_string;
        const char* runtime_message;
    } cases[] = {
        {"", "", "\"Ressources pr\xC3\xA9sentes\"", "message 104 \"Format incorrect\""},
        {"", "QX_ENGLISH=0", "\"Ressources pr\xC3\xA9sentes\"", "message 104 \"Format incorrect\""},
        {"--english", "", "\"Resources found\"", "message 104 \"Incorrect format\""},
        {"", "QX_ENGLISH=1", "\"Resources found\"", "message 104 \"Incorrect format\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + c.environment);
        const auto o = run_tool("qxinfo", c.args, c.environment);
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        EXPECT_NE(o.out.find(c.own_string), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(c.runtime_message), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("all checks passed"), std::string::npos) << o.out;
    }
}

} // namespace
