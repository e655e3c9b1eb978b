// Every tool answers --help on standard output with status 0, --version with
// its name and version, and refuses an unknown option or a wrong operand
// count on standard error with status 2.
#include "support/tool_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tooltest::Outcome;
using tooltest::run_tool;

struct ToolCase {
    const char* tool;
    const char* wrong_count; // a command line with too many or too few operands
};

class ToolConventions : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolConventions, HelpGoesToStandardOutputWithStatusZero) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Outcome o = run_tool(GetParam().tool, option);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out.rfind(std::string("usage: ") + GetParam().tool, 0), 0u) << o.out;
        EXPECT_NE(o.out.find("--version"), std::string::npos) << o.out;
        EXPECT_EQ(o.err, "");
    }
}

TEST_P(ToolConventions, VersionComesFromTheToolsResources) {
    const Outcome o = run_tool(GetParam().tool, "--version");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, std::string(GetParam().tool) + " 0.1\n");
    EXPECT_EQ(o.err, "");
}

TEST_P(ToolConventions, AnUnknownOptionIsAUsageError) {
    const Outcome o = run_tool(GetParam().tool, "--frobnicate");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    const std::string first = std::string(GetParam().tool) + ": unknown option --frobnicate\n";
    EXPECT_EQ(o.err.rfind(first, 0), 0u) << o.err;
    EXPECT_NE(o.err.find("usage: " + std::string(GetParam().tool)), std::string::npos) << o.err;
}

TEST_P(ToolConventions, AWrongArgumentCountIsAUsageError) {
    const Outcome o = run_tool(GetParam().tool, GetParam().wrong_count);
    EXPECT_EQ(o.status, 2) << o.out << o.err;
    EXPECT_EQ(o.out, "");
    // One line of reason, then the usage.
    const std::size_t eol = o.err.find('\n');
    ASSERT_NE(eol, std::string::npos) << o.err;
    EXPECT_EQ(o.err.rfind(std::string(GetParam().tool) + ": ", 0), 0u) << o.err;
    EXPECT_EQ(o.err.compare(eol + 1, 7, "usage: "), 0) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolConventions,
                         ::testing::Values(ToolCase{"qxasm", ""}, ToolCase{"qxpack", "create"},
                                           ToolCase{"qxrc", "a.qrc b.qrc -o x.cpp"},
                                           ToolCase{"qxinfo", "extra"}),
                         [](const auto& info) { return std::string(info.param.tool); });

} // namespace
