// The parser of the tools' command lines, in process.
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Feeds the parser literal word lists in process and compares operands, option values, exit status
// and both output texts with exact expectations. One constant tool, with a valued option, a flag
// and two usage forms, serves the parsing, help and operand-count tests; the last test builds its
// own tool around the shared English option. A parse either leaves exit empty and hands over
// arguments, or sets it to the status to end with: 0 after help, 2 after a refusal. The strings
// are cleared between calls whose texts are compared.
const qxcli::Tool kTool{
    "tool",
    {"[-o DIR] FILE...", "run NAME [ARG...]"},
    "Does things.",
    {{"--output", 'o', "DIR", "where"}, {"--force", 'f', "", "replaces"}},
    2,
};

struct Case {
    std::vector<std::string> args;
    int exit; // -1: runs
    const char* operands; // joined by '|'
    const char* output;   // value of --output
    bool force;
    const char* first_error_line;
};

// The separator goes in only once the text is non-empty, so {"a", "b"} gives "a|b". An empty first
// word would leave no trace: {"", "a"} gives "a".
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& w : v)
        s += (s.empty() ? "" : "|") + w;
    return s;
}

// In {"a", "-o", "d", "b"} the option takes d as its value and leaves a and b as operands. A
// repeated option keeps its last value, and --outputs is refused although it begins with --output.
TEST(CommandLine, ParsesOptionsAnywhereAndRefusesWhatItDoesNotKnow) {
    const Case cases[] = {
        {{"a", "-o", "d", "b"}, -1, "a|b", "d", false, ""},
        {{"--output=x", "a"}, -1, "a", "x", false, ""},
        {{"--output", "x", "--output", "y", "a"}, -1, "a", "y", false, ""},
        {{"-f", "a"}, -1, "a", "", true, ""},
        // "--" ends the options; so does the second operand.
        {{"--", "-f"}, -1, "-f", "", false, ""},
        {{"run", "P", "-5", "--force"}, -1, "run|P|-5|--force", "", false, ""},
        {{"-"}, -1, "-", "", false, ""},
        {{"-x"}, 2, "", "", false, "tool: unknown option -x"},
        {{"--outputs", "a"}, 2, "", "", false, "tool: unknown option --outputs"},
        {{"a", "-o"}, 2, "", "", false, "tool: option -o needs a value (DIR)"},
        {{"--force=yes"}, 2, "", "", false, "tool: option --force takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        std::string out, err;
        const qxcli::Parsed p = qxcli::parse(kTool, c.args, &out, &err);
        EXPECT_EQ(out, "");
        if (c.exit < 0) {
            EXPECT_FALSE(p.exit);
            EXPECT_EQ(joined(p.args.operands), c.operands);
            EXPECT_EQ(p.args.value("--output"), c.output);
            EXPECT_EQ(p.args.has("--force"), c.force);
            EXPECT_EQ(err, "");
        } else {
            // This must be an ASSERT: the next line dereferences exit, which is undefined when it
            // is empty.
            ASSERT_TRUE(p.exit);
            EXPECT_EQ(*p.exit, c.exit);
            // The whole text is compared, so nothing may follow the usage. The second form is
            // indented by seven spaces, the width of "usage: ".
            EXPECT_EQ(err, std::string(c.first_error_line) +
                               "\nusage: tool [-o DIR] FILE...\n       tool run NAME [ARG...]\n");
        }
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    std::string out, err;
    const qxcli::Parsed p = qxcli::parse(kTool, {"x", "--help", "--bogus"}, &out, &err);
    // An unknown option is refused even beside --help.
    EXPECT_EQ(p.exit, 2);
    // The refused call above left its message in err, which would fail the empty check at the end.
    out.clear();
    err.clear();
    const qxcli::Parsed h = qxcli::parse(kTool, {"x", "--help"}, &out, &err);
    EXPECT_EQ(h.exit, 0);
    // The last two options come from the parser, not from kTool. The widest entry, "--output DIR",
    // has 12 characters and sets the column of the descriptions, two spaces further on.
    EXPECT_EQ(out, "usage: tool [-o DIR] FILE...\n       tool run NAME [ARG...]\n\nDoes things.\n\noptions:\n"
                   "  -o, --output DIR  where\n"
                   "  -f, --force       replaces\n"
                   "  -h, --help        shows this help\n"
                   "  --version         shows the name and version\n");
    EXPECT_EQ(err, "");
}

// The two numbers are the inclusive least and greatest operand counts. Three operands against 1 to
// 2 name the first surplus one, c; one operand against 2 to 3 is too few; one against 1 to 1
// passes with no text.
TEST(CommandLine, OperandCounts) {
    qxcli::Arguments a;
    std::string err;
    EXPECT_EQ(qxcli::check_count(kTool, a, 1, 2, &err), 2);
    EXPECT_EQ(err.substr(0, err.find('\n')), "tool: nothing to do");
    a.operands = {"a", "b", "c"};
    err.clear();
    EXPECT_EQ(qxcli::check_count(kTool, a, 1, 2, &err), 2);
    EXPECT_EQ(err.substr(0, err.find('\n')), "tool: unexpected argument c");
    a.operands = {"a"};
    err.clear();
    EXPECT_EQ(qxcli::check_count(kTool, a, 2, 3, &err), 2);
    EXPECT_EQ(err.substr(0, err.find('\n')), "tool: missing arguments");
    err.clear();
    EXPECT_FALSE(qxcli::check_count(kTool, a, 1, 1, &err));
    EXPECT_EQ(err, "");
}

TEST(CommandLine, PlacesInFiles) {
    EXPECT_EQ(qxcli::where("a.qxa", 3, 7), "a.qxa:3:7: ");
    EXPECT_EQ(qxcli::where("a.qxa", 3), "a.qxa:3: ");
    EXPECT_EQ(qxcli::where("a.qxa"), "a.qxa: ");
}

TEST(CommandLine, TheEnglishEditionByOptionOrEnvironment) {
    const qxcli::Tool tool{"t", {""}, "", {qxcli::english_option()}};
    std::string out, err;
    ::unsetenv("QX_ENGLISH");
    // The variable was removed first, as one inherited from the caller's environment would make
    // this check fail.
    EXPECT_FALSE(qxcli::english(qxcli::parse(tool, {}, &out, &err).args));
    EXPECT_TRUE(qxcli::english(qxcli::parse(tool, {"--english"}, &out, &err).args));
    for (const char* value : {"1", "yes"}) {
        ::setenv("QX_ENGLISH", value, 1);
        EXPECT_TRUE(qxcli::english(qxcli::parse(tool, {}, &out, &err).args)) << value;
    }
    // A variable that is set does not suffice: 0 still selects French.
    for (const char* value : {"", "0"}) {
        ::setenv("QX_ENGLISH", value, 1);
        EXPECT_FALSE(qxcli::english(qxcli::parse(tool, {}, &out, &err).args)) << value;
    }
    ::unsetenv("QX_ENGLISH");
}

} // namespace
