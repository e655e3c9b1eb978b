// qxpack's commands on a temporary directory, through its core and through
// the program itself.
#include "pack.h"

#include "layer/bytes.h"
#include "layer/drive_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Qxpack : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qxpack-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        win::set_data_directory(dir + "/data");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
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
    write(path("hello.txt"), "hello, world");
    std::string blob(200000, '\0');
    for (std::size_t k = 0; k < blob.size(); ++k)
        blob[k] = static_cast<char>(k * 7);
    write(path("blob.bin"), blob);
    ASSERT_EQ(run({"add", lib, path("hello.txt")}), 0) << err;
    ASSERT_EQ(run({"add", lib, path("blob.bin"), "data.bin"}), 0) << err;
    ASSERT_EQ(run({"list", lib}), 0) << err;
    EXPECT_NE(out.find("HELLO.TXT"), std::string::npos) << out;
    EXPECT_NE(out.find("DATA.BIN         200000"), std::string::npos) << out;

    ASSERT_EQ(run({"extract", lib, "data.bin", path("back.bin")}), 0) << err;
    EXPECT_EQ(read(path("back.bin")), blob);
    // Replacing a member keeps one member of that name.
    write(path("hello.txt"), "second");
    ASSERT_EQ(run({"add", lib, path("hello.txt")}), 0) << err;
    ASSERT_EQ(run({"extract", lib, "HELLO.TXT", path("h2.txt")}), 0) << err;
    EXPECT_EQ(read(path("h2.txt")), "second");

    ASSERT_EQ(run({"delete", lib, "hello.txt"}), 0) << err;
    ASSERT_EQ(run({"list", lib}), 0);
    EXPECT_EQ(out.find("HELLO.TXT"), std::string::npos) << out;
    EXPECT_NE(run({"extract", lib, "hello.txt", path("h3.txt")}), 0);
    EXPECT_FALSE(fs::exists(path("h3.txt")));
    EXPECT_NE(run({"delete", lib, "hello.txt"}), 0);
}

TEST_F(Qxpack, BadInputIsRefusedAndChangesNothing) {
    std::string lib = path("app.lib");
    ASSERT_EQ(run({"create", lib}), 0);
    write(path("a.txt"), "a");
    ASSERT_EQ(run({"add", lib, path("a.txt")}), 0);
    std::string before = read(lib);
    EXPECT_EQ(run({"add", lib, path("a.txt"), "much_too_long_name.txt"}), 1);
    EXPECT_NE(err.find("12 characters"), std::string::npos) << err;
    EXPECT_EQ(run({"add", lib, path("missing.txt")}), 1);
    EXPECT_EQ(run({"frobnicate", lib}), 2);
    EXPECT_NE(err.find("usage"), std::string::npos);
    EXPECT_EQ(read(lib), before);

    // A damaged library: directory pointing past the end.
    std::string bad = before;
    bytes::put_u16(bad.data(), 110, 999);
    write(path("bad.lib"), bad);
    EXPECT_EQ(run({"list", path("bad.lib")}), 1);
    EXPECT_NE(err.find("not a library"), std::string::npos) << err;
    EXPECT_EQ(run({"add", path("bad.lib"), path("a.txt"), "B.TXT"}), 1);
    EXPECT_EQ(read(path("bad.lib")), bad);
    EXPECT_EQ(run({"list", path("none.lib")}), 1);
}

TEST_F(Qxpack, ExistingFilesAreKeptUnlessForced) {
    const std::string lib = path("app.lib");
    ASSERT_EQ(run({"create", lib}), 0) << err;
    write(path("a.txt"), "member text");
    ASSERT_EQ(run({"add", lib, path("a.txt")}), 0) << err;
    const std::string library = read(lib);
    // create on an existing library, or on any existing file.
    EXPECT_EQ(run({"create", lib}), 1);
    EXPECT_EQ(err, "qxpack: " + lib + ": the file exists (--force replaces it)\n");
    EXPECT_EQ(read(lib), library);
    EXPECT_EQ(run({"create", path("a.txt")}), 1);
    EXPECT_EQ(read(path("a.txt")), "member text");
    // extract onto an existing file.
    write(path("out.txt"), "keep me");
    EXPECT_EQ(run({"extract", lib, "A.TXT", path("out.txt")}), 1);
    EXPECT_EQ(err, "qxpack: " + path("out.txt") + ": the file exists (--force replaces it)\n");
    EXPECT_EQ(read(path("out.txt")), "keep me");
    // A dangling link counts as an existing name: nothing is written through it.
    fs::create_symlink(path("nowhere"), path("link.txt"));
    EXPECT_EQ(run({"extract", lib, "A.TXT", path("link.txt")}), 1);
    EXPECT_FALSE(fs::exists(path("nowhere")));
    // Names are matched exactly: a file whose name differs in case is neither
    // the one named nor written in its place.
    EXPECT_EQ(run({"extract", "--force", lib, "A.TXT", path("OUT.txt")}), 1);
    EXPECT_NE(err.find("differ in case"), std::string::npos) << err;
    EXPECT_EQ(read(path("out.txt")), "keep me");
    EXPECT_FALSE(fs::exists(path("OUT.txt")));

    // --force, before or after the operands.
    ASSERT_EQ(run({"extract", "--force", lib, "A.TXT", path("out.txt")}), 0) << err;
    EXPECT_EQ(read(path("out.txt")), "member text");
    ASSERT_EQ(run({"create", lib, "-f"}), 0) << err;
    ASSERT_EQ(run({"list", lib}), 0) << err;
    EXPECT_EQ(out, "");
}

TEST_F(Qxpack, TheProgramRuns) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    std::string exe = std::string(buf, static_cast<std::size_t>(n));
    exe = exe.substr(0, exe.rfind('/')) + "/qxpack";
    if (!fs::exists(exe))
        GTEST_SKIP() << "no program at " << exe;
    std::string lib = path("p.lib");
    write(path("x.txt"), "xyz");
    std::string cmd = exe + " create " + lib + " && " + exe + " add " + lib + " " + path("x.txt") + " && " + exe +
                      " list " + lib + " > " + path("list.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(read(path("list.txt")).find("X.TXT"), std::string::npos);
}

} // namespace
