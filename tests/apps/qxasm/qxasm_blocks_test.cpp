// The program assembles listings into blocks and disassembles them, knowing
// the built-in functions' names without a runtime instance.
#include "support/tool_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using tooltest::run_tool;

// Runs the qxasm program on small listings and blocks and checks its status, its error text and
// the files it leaves. Assembling writes a .qxo file named after the procedure, and -d turns such
// a file back into a listing on standard output, so a test can follow a procedure in both
// directions. Each test works in a directory made before it and removed after it, in which out
// already exists for the -o option.
class QxasmBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("qxasm_blocks_" + std::to_string(getpid()));
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(QxasmBlocks, TheExampleAssemblesAndDisassemblesByName) {
    auto o = run_tool("qxasm", "-o " + (dir / "out").string() + " " QX_EXAMPLES "/hello.qxa");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    ASSERT_TRUE(fs::exists(dir / "out/HELLO.qxo"));
    ASSERT_TRUE(fs::exists(dir / "out/FACT.qxo"));
    // These are the reference bytes that both passes of the loop must reproduce from their own
    // disassembly.
    const std::string block = tooltest::read_file(dir / "out/HELLO.qxo");

    // French names by default, English ones on demand; both assemble back to
    // the same bytes.
    for (const char* options : {"", "--english"}) {
        SCOPED_TRACE(options);
        o = run_tool("qxasm", std::string("-d ") + options + " " + (dir / "out/HELLO.qxo").string());
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("CALLF Max, 3"), std::string::npos) << o.out;
        // The first character of options tells the passes apart: it is null when no option is
        // given. Max has the same name in both languages, so only the other call shows which one
        // was used.
        EXPECT_NE(o.out.find(*options ? "CALLF Upper, 1" : "CALLF Majuscule, 1"), std::string::npos) << o.out;
        // The temporary stream closes at the end of this statement, so the listing is complete on
        // disk before the tool reads it.
        std::ofstream(dir / "back.qxa", std::ios::binary) << o.out;
        // On the second pass the directory exists already, which create_directories accepts
        // without an error.
        fs::create_directories(dir / "back");
        o = run_tool("qxasm", "-o " + (dir / "back").string() + " " + (dir / "back.qxa").string());
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(tooltest::read_file(dir / "back/HELLO.qxo"), block);
    }
}

// The accented letters take two bytes each, C3 A9 and C3 A8. The name is resolved to a function
// when assembling and must come back in the same bytes when disassembling.
TEST_F(QxasmBlocks, AccentedFunctionNamesAndTextsAreUtf8) {
    std::ofstream(dir / "a.qxa", std::ios::binary)
        << ".proc P\n PUSHSTR \"ab\"\n PUSHI32 3\n CALLF R\xC3\xA9p\xC3\xA8te, 2\n RESULT\n RETVAL\n END\n.end\n";
    auto o = run_tool("qxasm", "-o " + (dir / "out").string() + " " + (dir / "a.qxa").string());
    ASSERT_EQ(o.status, 0) << o.err;
    o = run_tool("qxasm", "-d " + (dir / "out/P.qxo").string());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("CALLF R\xC3\xA9p\xC3\xA8te, 2"), std::string::npos) << o.out;
}

TEST_F(QxasmBlocks, RefusedBlocksAreDescribedInTheEditionsLanguage) {
    std::ofstream(dir / "short.qxo", std::ios::binary) << "abc";
    const std::string file = (dir / "short.qxo").string();
    auto o = run_tool("qxasm", "-d " + file);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "qxasm: " + file + ": bloc plus court que son en-t\xC3\xAAte (position 0, valeur 3)\n");
    o = run_tool("qxasm", "-d --english " + file);
    EXPECT_EQ(o.err, "qxasm: " + file + ": block shorter than its header (position 0, value 3)\n");
    // A listing whose procedure the validator refuses.
    std::ofstream(dir / "jump.qxa", std::ios::binary) << ".proc P\n JMP 1\n PUSHI32 7\n END\n.end\n";
    o = run_tool("qxasm", "--english -o " + (dir / "out").string() + " " + (dir / "jump.qxa").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, (dir / "jump.qxa").string() + ":1: procedure P refused: jump outside the code (position 0, value 1)\n");
}

// A mistake in a listing gives its file and line without the tool's name, while an unreadable file
// is reported after "qxasm: ". Both end with status 1; options that do not go together end with
// status 2.
TEST_F(QxasmBlocks, ErrorsNameTheFileAndLine) {
    std::ofstream(dir / "bad.qxa", std::ios::binary) << ".proc P\n CALLF Nulle, 0\n END\n.end\n";
    auto o = run_tool("qxasm", "-o " + (dir / "out").string() + " " + (dir / "bad.qxa").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, (dir / "bad.qxa").string() + ":2: unknown function Nulle\n");
    o = run_tool("qxasm", "-d " + (dir / "missing.qxo").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "qxasm: " + (dir / "missing.qxo").string() + ": cannot read the file\n");
    o = run_tool("qxasm", "-d -o " + (dir / "out").string() + " x.qxo");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "qxasm: -o has no use with -d");
}

} // namespace
