// qxpack's commands on a temporary directory, through its core and through
// the program itself.
#include "pack.h"

#include "foundation/numbered_files.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The commands work in a directory of the test's own fresh root (the data
// directory), so a path that climbs out of it lands in that root, never in
// whatever /tmp happens to hold.
class Qxpack : public TempDataDir {
protected:
    // The base SetUp has to run first: dir is built from the root it provides. Using a
    // subdirectory leaves one level above it, inside the root, where a climbing path would show
    // up.
    void SetUp() override {
        TempDataDir::SetUp();
        dir = root + "/work";
        fs::create_directories(dir);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The files of the directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        // directory_iterator promises no order, so the sort is what lets tests compare the result
        // with a literal vector.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Both strings are cleared first, so an assertion sees the text of the last command only. The
    // tests expect 0 for success, 1 for a refused operation and 2 for an unknown command.
    int run(std::vector<std::string> args) {
        out.clear();
        err.clear();
        return qxpack::run(args, &out, &err);
    }
    std::string dir, out, err;
};

TEST_F(Qxpack, CreateAddListExtractDelete) {
    std::string lib = path("app.lib");
    ASSERT_EQ(run({"create", lib}), 0) << err;
    write_file(path("hello.txt"), "hello, world");
    std::string blob(200000, '\0');
    // 7 is odd, so the low byte of k * 7 runs through all 256 values before repeating: k = 37
    // gives 259, stored as 3. Zeros, newlines and bytes above 0x7F must all survive the round
    // trip.
    for (std::size_t k = 0; k < blob.size(); ++k)
        blob[k] = static_cast<char>(k * 7);
    write_file(path("blob.bin"), blob);
    // With no third operand the member takes the file's own name, in upper case: hello.txt is
    // listed as HELLO.TXT. The next add names its member explicitly instead.
    ASSERT_EQ(run({"add", lib, path("hello.txt")}), 0) << err;
    ASSERT_EQ(run({"add", lib, path("blob.bin"), "data.bin"}), 0) << err;
    ASSERT_EQ(run({"list", lib}), 0) << err;
    EXPECT_NE(out.find("HELLO.TXT"), std::string::npos) << out;
    EXPECT_NE(out.find("DATA.BIN         200000"), std::string::npos) << out;

    // Member lookup ignores case: data.bin finds DATA.BIN.
    ASSERT_EQ(run({"extract", lib, "data.bin", path("back.bin")}), 0) << err;
    EXPECT_EQ(read_file(path("back.bin")), blob);
    // Replacing a member keeps one member of that name.
    write_file(path("hello.txt"), "second");
    // Unlike create and extract, add replaces what is there without --force.
    ASSERT_EQ(run({"add", lib, path("hello.txt")}), 0) << err;
    ASSERT_EQ(run({"extract", lib, "HELLO.TXT", path("h2.txt")}), 0) << err;
    EXPECT_EQ(read_file(path("h2.txt")), "second");

    ASSERT_EQ(run({"delete", lib, "hello.txt"}), 0) << err;
    ASSERT_EQ(run({"list", lib}), 0);
    EXPECT_EQ(out.find("HELLO.TXT"), std::string::npos) << out;
    // Extracting an absent member must fail before the output file is created, hence the check
    // that h3.txt does not exist.
    EXPECT_NE(run({"extract", lib, "hello.txt", path("h3.txt")}), 0);
    EXPECT_FALSE(fs::exists(path("h3.txt")));
    EXPECT_NE(run({"delete", lib, "hello.txt"}), 0);
}

TEST_F(Qxpack, BadInputIsRefusedAndChangesNothing) {
    std::string lib = path("app.lib");
    ASSERT_EQ(run({"create", lib}), 0);
    write_file(path("a.txt"), "a");
    ASSERT_EQ(run({"add", lib, path("a.txt")}), 0);
    // Taken after a successful add, so the final comparison would also catch the loss of a member
    // that was already there.
    std::string before = read_file(lib);
    EXPECT_EQ(run({"add", lib, path("a.txt"), "much_too_long_name.txt"}), 1);
    EXPECT_NE(err.find("12 characters"), std::string::npos) << err;
    EXPECT_EQ(run({"add", lib, path("missing.txt")}), 1);
    // An unknown command gives 2 and the usage text, apart from the 1 of a known command that is
    // refused.
    EXPECT_EQ(run({"frobnicate", lib}), 2);
    EXPECT_NE(err.find("usage"), std::string::npos);
    EXPECT_EQ(read_file(lib), before);

    // A damaged library: directory pointing past the end.
    std::string bad = before;
    // The damage is done to a copy. bad then serves twice: as the file to refuse, and as the
    // expected content once add has been refused.
    bytes::put_u16(bad.data(), 110, 999);
    write_file(path("bad.lib"), bad);
    EXPECT_EQ(run({"list", path("bad.lib")}), 1);
    EXPECT_NE(err.find("not a library"), std::string::npos) << err;
    EXPECT_EQ(run({"add", path("bad.lib"), path("a.txt"), "B.TXT"}), 1);
    EXPECT_EQ(read_file(path("bad.lib")), bad);
    EXPECT_EQ(run({"list", path("none.lib")}), 1);
}

TEST_F(Qxpack, ExistingFilesAreKeptUnlessForced) {
    const std::string lib = path("app.lib");
    ASSERT_EQ(run({"create", lib}), 0) << err;
    write_file(path("a.txt"), "member text");
    ASSERT_EQ(run({"add", lib, path("a.txt")}), 0) << err;
    // The snapshot holds a member, so a create that emptied the library despite refusing would be
    // noticed.
    const std::string library = read_file(lib);
    // create on an existing library, or on any existing file.
    EXPECT_EQ(run({"create", lib}), 1);
    EXPECT_EQ(err, "qxpack: " + lib + ": the file exists (--force replaces it)\n");
    EXPECT_EQ(read_file(lib), library);
    EXPECT_EQ(run({"create", path("a.txt")}), 1);
    EXPECT_EQ(read_file(path("a.txt")), "member text");
    // extract onto an existing file.
    write_file(path("out.txt"), "keep me");
    EXPECT_EQ(run({"extract", lib, "A.TXT", path("out.txt")}), 1);
    EXPECT_EQ(err, "qxpack: " + path("out.txt") + ": the file exists (--force replaces it)\n");
    EXPECT_EQ(read_file(path("out.txt")), "keep me");
    // A dangling link counts as an existing name: nothing is written through it.
    fs::create_symlink(path("nowhere"), path("link.txt"));
    EXPECT_EQ(run({"extract", lib, "A.TXT", path("link.txt")}), 1);
    // fs::exists follows links, so the test looks at the link's target: that file would appear if
    // extract had opened the link for writing.
    EXPECT_FALSE(fs::exists(path("nowhere")));
    // Names are matched exactly: a file whose name differs in case is neither
    // the one named nor written in its place.
    EXPECT_EQ(run({"extract", "--force", lib, "A.TXT", path("OUT.txt")}), 1);
    // --force does not lift this refusal: it allows replacing the exact name given, and out.txt is
    // another name than OUT.txt.
    EXPECT_NE(err.find("differ in case"), std::string::npos) << err;
    EXPECT_EQ(read_file(path("out.txt")), "keep me");
    EXPECT_FALSE(fs::exists(path("OUT.txt")));

    // --force, before or after the operands.
    ASSERT_EQ(run({"extract", "--force", lib, "A.TXT", path("out.txt")}), 0) << err;
    EXPECT_EQ(read_file(path("out.txt")), "member text");
    // The short form, placed last. Forcing create starts the library afresh, so the list below
    // succeeds and prints nothing.
    ASSERT_EQ(run({"create", lib, "-f"}), 0) << err;
    ASSERT_EQ(run({"list", lib}), 0) << err;
    EXPECT_EQ(out, "");
}

TEST_F(Qxpack, LinuxNamesInUtf8AreTakenAsTheyAre) {
    // "naïve.qxl" and "café.txt": accented letters on the Linux side.
    std::string lib = path("na\xC3\xAFve.qxl"), file = path("caf\xC3\xA9.txt");
    ASSERT_EQ(run({"create", lib}), 0) << err;
    EXPECT_EQ(names(), (std::vector<std::string>{"na\xC3\xAFve.qxl"})); // no other spelling
    write_file(file, "au lait");
    ASSERT_EQ(run({"add", lib, file}), 0) << err;
    ASSERT_EQ(run({"list", lib}), 0) << err;
    // Name and size fill 23 columns, but É takes two bytes in UTF-8, so 24 bytes are compared: 9
    // for the name, 14 spaces and the digit 7, the length of "au lait".
    EXPECT_EQ(out.substr(0, 24), "CAF\xC3\x89.TXT              7") << out; // CAFÉ.TXT, in UTF-8
    ASSERT_EQ(run({"extract", lib, "caf\xC3\xA9.txt", path("back.txt")}), 0) << err;
    EXPECT_EQ(read_file(path("back.txt")), "au lait");
    ASSERT_EQ(run({"extract", lib, "CAF\xC3\x89.TXT", path("\xC3\xA9t\xC3\xA9.txt")}), 0) << err;
    EXPECT_EQ(read_file(path("\xC3\xA9t\xC3\xA9.txt")), "au lait");
    // Case folding covers accented letters too: this mixed spelling, é in lower case and TXT in
    // upper, still finds CAFÉ.TXT.
    ASSERT_EQ(run({"delete", lib, "caf\xC3\xA9.TXT"}), 0) << err;
}

TEST_F(Qxpack, PathsTheRuntimeCannotNameAreRefused) {
    std::string lib = path("app.lib");
    ASSERT_EQ(run({"create", lib}), 0) << err;
    write_file(path("m.txt"), "m");
    ASSERT_EQ(run({"add", lib, path("m.txt")}), 0) << err;
    std::string before = read_file(lib);
    // If backslashes were taken as separators, a\..\..\x would go through this directory and end
    // at x beside the work directory. It has to exist for that climb to succeed and be caught
    // below.
    fs::create_directories(path("a"));
    std::string deep = dir;
    // Each step adds 41 characters, so the loop stops between 300 and 340. Every component stays
    // short enough for Linux to create the directory, which leaves the runtime's own limit as the
    // cause of the refusal.
    while (deep.size() < 300)
        deep += "/" + std::string(40, 'd');
    fs::create_directories(deep);
    // Windows-1252 has no Ω. With an explicit member name the path is what gets refused; without
    // one, the member name derived from the file is refused instead.
    write_file(path("\xCE\xA9.txt"), "omega");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        // A backslash is a character of a Linux name, never a separator.
        {{"extract", lib, "M.TXT", path("a\\..\\..\\x")}, "cannot name this path"},
        {{"add", lib, path("\xCE\xA9.txt"), "OMEGA.TXT"}, "cannot name this path"},
        {{"add", lib, path("\xCE\xA9.txt")}, "at most 12 characters of Windows-1252"},
        {{"create", path("bad\\name.lib")}, "cannot name this path"},
        {{"create", deep + "/long.lib"}, "too long for the runtime"},
        {{"extract", lib, "M.TXT", deep + "/m.txt"}, "too long for the runtime"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), 1) << c.args[0] << " " << c.args.back();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(path("a\\..\\..\\x")));
    EXPECT_FALSE(fs::exists(fs::path(dir).parent_path() / "x"));
    EXPECT_FALSE(fs::exists(path("bad\\name.lib")));
    EXPECT_FALSE(fs::exists(deep + "/long.lib"));
    EXPECT_FALSE(fs::exists(deep + "/m.txt"));
    EXPECT_EQ(read_file(lib), before);
}

TEST_F(Qxpack, MemberNamesNoFileCanHaveAreRefused) {
    std::string lib = path("app.lib");
    ASSERT_EQ(run({"create", lib}), 0) << err;
    write_file(path("a.txt"), "a");
    std::string before = read_file(lib);
    // All of these fit in 12 characters, so the refusal is due to their content and not to their
    // length.
    for (const char* name : {" ", ".", "..", "A*.TXT", "WHY?", "<A>", "SAY\"HI\"", "TAB\tX"}) {
        EXPECT_EQ(run({"add", lib, path("a.txt"), name}), 1) << name;
        EXPECT_NE(err.find("a member name has"), std::string::npos) << err;
        EXPECT_EQ(err.find('\t'), std::string::npos) << err; // shown escaped
    }
    EXPECT_EQ(read_file(lib), before);
}

TEST_F(Qxpack, ControlBytesOfMemberNamesNeverReachTheTerminal) {
    std::string lib = path("odd.lib");
    ASSERT_EQ(run({"create", lib}), 0) << err;
    write_file(path("a.txt"), "a");
    ASSERT_EQ(run({"add", lib, path("a.txt"), "ABCDEFGH.TXT"}), 0) << err;
    // A library from elsewhere whose member is named ESC [2J \ é BEL.
    std::string bytes = read_file(lib);
    // Eight bytes replace ABCDEFGH in the stored name. The zero written next, at 128 + 8 = 136,
    // ends the name there and cuts off the .TXT that followed.
    std::memcpy(bytes.data() + 128, "\x1B[2J\\\xE9\x07\x81", 8);
    bytes[136] = 0;
    write_file(lib, bytes);
    ASSERT_EQ(run({"list", lib}), 0) << err;
    EXPECT_EQ(out.rfind("\\x1B[2J\\x5C\xC3\xA9\\x07\\u0081 ", 0), 0u) << out;
    // The cast matters where char is signed: the UTF-8 bytes of é would be negative and fail the
    // comparison.
    for (char c : out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << out;
}

// Hook for set_avant_ecriture that returns its argument. While it is installed, the extract below
// fails as it would on a full disk.
bool disk_full(bool truncation) { return truncation; }

TEST_F(Qxpack, ExtractOntoAFullDiskKeepsTheExistingFile) {
    std::string lib = path("app.lib");
    ASSERT_EQ(run({"create", lib}), 0) << err;
    write_file(path("m.txt"), std::string(100000, 'm'));
    ASSERT_EQ(run({"add", lib, path("m.txt")}), 0) << err;
    write_file(path("target.txt"), "keep me");
    // The hook outlives the command, so it is removed straight after the run and before any
    // assertion; otherwise the later extract would fail too.
    qx::fic::set_avant_ecriture(disk_full);
    int status = run({"extract", "--force", lib, "M.TXT", path("target.txt")});
    qx::fic::set_avant_ecriture(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("an existing file is kept"), std::string::npos) << err;
    EXPECT_EQ(read_file(path("target.txt")), "keep me");
    // No temporary file is left beside it.
    EXPECT_EQ(names(), (std::vector<std::string>{"app.lib", "m.txt", "target.txt"}));
    // With room, the file is replaced.
    ASSERT_EQ(run({"extract", "--force", lib, "M.TXT", path("target.txt")}), 0) << err;
    EXPECT_EQ(read_file(path("target.txt")), std::string(100000, 'm'));
}

TEST_F(Qxpack, TheProgramRuns) {
    char buf[PATH_MAX];
    // readlink does not end the text with a zero, so the string is built from the returned length.
    // A failure gives -1, which the assertion stops before the cast.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    std::string exe = std::string(buf, static_cast<std::size_t>(n));
    // The program is looked for beside the test binary; when it is not there the test is skipped,
    // not failed.
    exe = exe.substr(0, exe.rfind('/')) + "/qxpack";
    if (!fs::exists(exe))
        GTEST_SKIP() << "no program at " << exe;
    std::string lib = path("p.lib");
    write_file(path("x.txt"), "xyz");
    // && stops at the first command that fails, so a zero status means that all three succeeded.
    // The redirection applies to list alone.
    std::string cmd = exe + " create " + lib + " && " + exe + " add " + lib + " " + path("x.txt") + " && " + exe +
                      " list " + lib + " > " + path("list.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(read_file(path("list.txt")).find("X.TXT"), std::string::npos);
}

} // namespace
