// The resource compiler refuses bad resource files with a message naming the
// file and line, and writes nothing then.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Directory of the test binary, without a final slash: /b/tests/qxrc_test gives /b/tests. If
// readlink fails, the result is an empty string.
std::string exe_dir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.substr(0, p.rfind('/'));
}

struct Outcome {
    // The raw wait status from pclose, not the exit code: on Linux an exit with 1 arrives here as
    // 256. It is -1 when the command could not be started.
    int status;
    std::string output;
};

class Qxrc : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the name, and TearDown empties it between them.
        dir_ = fs::temp_directory_path() / ("qxrc_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The input is always called in.qrc, which is why expected messages can begin with
    // "in.qrc:3:". The temporary stream closes at the end of its statement, so the text is on disk
    // before qxrc starts.
    Outcome compile(const std::string& source) {
        std::ofstream(dir_ / "in.qrc", std::ios::binary) << source;
        return run(dir_ / "in.qrc");
    }
    // Runs qxrc on an input file, the name quoted for the shell.
    Outcome run(const fs::path& input) {
        // Within single quotes the shell takes everything literally, newlines and backslashes
        // included. A quote itself is written by closing, adding an escaped one and reopening: a'b
        // becomes 'a'\''b'.
        std::string quoted = "'";
        for (char c : input.string())
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        // popen captures standard output only, so 2>&1 is needed for the error messages to reach
        // r.output.
        std::string cmd = exe_dir() + "/qxrc " + quoted + " -o " + (dir_ / "out.cpp").string() + " 2>&1";
        Outcome r{0, {}};
        FILE* p = popen(cmd.c_str(), "r");
        char buf[512];
        // A line longer than 511 characters arrives in several pieces; appending them restores it.
        while (p && fgets(buf, sizeof buf, p))
            r.output += buf;
        r.status = p ? pclose(p) : -1;
        return r;
    }

    fs::path dir_;
};

TEST_F(Qxrc, AGoodFileCompiles) {
    // The test never changes its working directory, so the bare name data.bin has to be found
    // relative to the folder of in.qrc.
    std::ofstream(dir_ / "data.bin", std::ios::binary) << "abc";
    Outcome r = compile(
        "# comment\nstrings {\n  1 \"un\" # after\n  10001 \"one\"\n}\nbinary BIN X data.bin\n"
        "version { fileversion 1.2 block 040C04E4 { FileVersion \"1.2\" } }\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "out.cpp"));
}

// Messages pair up 10000 apart: 10005 is checked against 5. Here 6 and 10007 have no partner, so
// their different arguments are accepted, and 20 and 10020 may differ because they stand in a
// plain strings block.
TEST_F(Qxrc, MessagePairsTakeTheSameArguments) {
    // Flags, widths, "l" on integers and %% do not change the arguments.
    Outcome r = compile("strings messages {\n"
                        "  5 \"2Le fichier %-.60s (%ld) est plein \xc3\xa0 100%%\"\n"
                        "  10005 \"2File %s (%5i) is 100%% full\"\n"
                        "  6 \"1Seulement en fran\xc3\xa7"
                        "ais %d\"\n"
                        "  10007 \"1Only in English %s\"\n"
                        "}\n"
                        "strings {\n  20 \"%s sans chiffre\"\n  10020 \"%d\"\n}\n");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(Qxrc, BadFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"strings {\n 1 \"a\"\n 1 \"b\"\n}\n", "in.qrc:3: string 1 defined twice"},
        {"strings {\n 70000 \"a\"\n}\n", "in.qrc:2: string id \"70000\""},
        {"strings {\n 5 \"sans fin\n}\n", "in.qrc:2: text not closed"},
        {"strings {\n 5 \"\xCE\xA9mega\"\n}\n",
         "in.qrc:2: text holds a character that Windows-1252 lacks"},
        {"strings {\n 5 \"\xE9t\xE9\"\n}\n", "in.qrc:2: text holds a character"},
        {"strings {\n 5 \"\\q\"\n}\n", "in.qrc:2: unknown escape"},
        {"strings {\n 5 \"\\x0\"\n}\n", "in.qrc:2: \\x needs two hex digits"},
        {"strings {\n 5\n}\n", "in.qrc:3: expected the text of string 5"},
        {"\n\nmenus { }\n", "in.qrc:3: unknown resource kind \"menus\""},
        {"binary BIN X absent.bin\n", "in.qrc:1: cannot read the binary file"},
        {"binary BIN 0 x\n", "in.qrc:1: a numbered resource name runs from 1 to 65535"},
        {"cursor C data.bin\n", "in.qrc:1: not a .cur file"},
        {"bitmap B data.bin\n", "in.qrc:1: not a BMP file"},
        {"binary BIN X .\n", "in.qrc:1: the binary file " /* the folder itself */},
        {"icon I sub\n", "in.qrc:1: the icon file "},
        {"bitmap B \"/dev/zero\"\n", "in.qrc:1: the bitmap file /dev/zero is not a regular file"},
        {"binary BIN X big.bin\n", "big.bin is larger than 16777216 bytes"},
        {"version { block 040C { } }\n", "in.qrc:1: a block key is eight hex digits"},
        {"version { fileversion 1.2.3.4.5 }\n", "in.qrc:1: a version has up to four numbers"},
        {"version { }\nversion { }\n", "in.qrc:2: version defined twice"},
        {"strings {\n 1 \"a\"\n", "in.qrc:3: expected } or a string id"},
        {"strings messages {\n 5 \"2Fichier %s\"\n 10005 \"2File %d\"\n}\n",
         "in.qrc:3: message 10005 takes %d, message 5 takes %s"},
        {"strings messages {\n 7 \"1%s et %d\"\n 10007 \"1%d and %s\"\n}\n",
         "in.qrc:3: message 10007 takes %d %s, message 7 takes %s %d"},
        {"strings messages {\n 8 \"1Sans argument\"\n 10008 \"1With %s\"\n}\n",
         "message 10008 takes %s, message 8 takes none"},
        {"strings messages {\n 9 \"Pas de chiffre\"\n}\n",
         "in.qrc:2: message 9 does not start with its type digit"},
    };
    // The file exists but holds plain text, so the cursor and bitmap cases get as far as the check
    // of the content.
    std::ofstream(dir_ / "data.bin", std::ios::binary) << "not an image";
    fs::create_directories(dir_ / "sub");
    // The left side of the comma creates an empty file, the right side supplies its path. The size
    // becomes 16777217, one byte over the limit named in the message.
    fs::resize_file((std::ofstream(dir_ / "big.bin"), dir_ / "big.bin"), (16u << 20) + 1);
    for (const Case& c : cases) {
        // Removes what an earlier case may have left, so the check at the end of the loop speaks
        // for this case alone.
        fs::remove(dir_ / "out.cpp");
        Outcome r = compile(c.source);
        EXPECT_NE(r.status, 0) << c.source;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.source << "\n-> " << r.output;
        EXPECT_FALSE(fs::exists(dir_ / "out.cpp")) << c.source;
    }
}

TEST_F(Qxrc, FoldersAndDevicesAreNoInput) {
    fs::create_directories(dir_ / "folder.qrc");
    // /dev/zero never ends, so the kind of file must be checked before reading. The folder carries
    // the usual extension, so its name cannot be the reason for the refusal.
    for (fs::path input : {dir_ / "folder.qrc", fs::path("/dev/zero")}) {
        Outcome r = run(input);
        // Shifting takes the exit code out of the wait status: 256 >> 8 is 1. A process killed by
        // a signal would give 0 here and fail the test.
        EXPECT_EQ(r.status >> 8, 1) << r.output;
        EXPECT_NE(r.output.find(input.string() + ": the file is not a regular file"), std::string::npos)
            << r.output;
        EXPECT_FALSE(fs::exists(dir_ / "out.cpp"));
    }
}

TEST_F(Qxrc, TheInputNameNeverBecomesCode) {
    // A newline would end the generated comment; a final backslash would
    // splice the next line into it.
    fs::path input = dir_ / "in\nint injected = 1;\\\nint spliced = 2;.qrc";
    std::ofstream(input, std::ios::binary) << "strings {\n 1 \"un\"\n}\n";
    Outcome r = run(input);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream out(dir_ / "out.cpp");
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    // Each newline must appear as \x0A and each backslash as \x5C, which keeps the whole name on
    // the comment's single line.
    EXPECT_NE(line.find("in\\x0Aint injected = 1;\\x5C\\x0Aint spliced = 2;.qrc"), std::string::npos) << line;
    // Reading goes on from the second line, so the name's text is allowed in the opening comment
    // and nowhere after it.
    while (std::getline(out, line)) {
        EXPECT_EQ(line.find("injected"), std::string::npos) << line;
        EXPECT_EQ(line.find("spliced"), std::string::npos) << line;
    }
}

} // namespace
