// qxrun runs the example application headless with a script and leaves its
// screenshot; a project that is missing, a file that is not a description and
// a description of another kind each get a message and a non-zero status,
// and nothing is written.
#include "support/tool_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using tooltest::run_tool;

std::string example() {
    return tooltest::bin_dir() + "/../examples/contacts";
}

class Qxrun : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qxrun-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir + "/data");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The files under the test's directory, the data directory aside.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().string().rfind(dir + "/data", 0) != 0) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string run_args(const std::string& project) const {
        return "'" + project + "' --data '" + dir + "/data' --screenshots '" + dir + "/shots'";
    }
    std::string dir;
};

TEST_F(Qxrun, RunsTheExampleWithAScriptAndLeavesItsScreenshot) {
    std::ofstream(dir + "/run.qxs") << "wait 50\nscreenshot \"" + dir + "/asked.png\"\n";
    const auto o = run_tool("qxrun", run_args(example() + "/CONTACTS.QXP") + " --script '" + dir + "/run.qxs'");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    const std::string png = tooltest::read_file(dir + "/shots/end.png");
    ASSERT_GE(png.size(), 8u) << o.err;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(tooltest::read_file(dir + "/asked.png").substr(0, 4), "\x89PNG") << "the script's own screenshot";
}

TEST_F(Qxrun, TheExtensionMayBeLeftOutAndNoScriptEndsAtOnce) {
    const auto o = run_tool("qxrun", "'" + example() + "/CONTACTS' --data '" + dir + "/data'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
}

TEST_F(Qxrun, AProjectThatCannotStartGetsItsMessageAndWritesNothing) {
    std::ofstream(dir + "/NOTDESC.QXP") << "not a description";
    struct Case {
        std::string project;
        std::string environment;
        std::string message;
        std::string why;
    } cases[] = {
        {dir + "/NOPE", "", "Nom du programme inconnu : Z:\\", "(no such file)"},
        {dir + "/NOPE", "QX_ENGLISH=1", "Unknown program name: Z:\\", "(no such file)"},
        {dir + "/NOTDESC.QXP", "", "Nom du programme inconnu : Z:\\", "(the file is not a project description)"},
        {example() + "/LIST.QXW", "", "Programme invalide : Z:\\", "(the file is not a project description)"},
    };
    const auto before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project + " " + c.environment);
        const auto o = run_tool("qxrun", run_args(c.project), c.environment);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("the project could not be started " + c.why), std::string::npos) << o.err;
        EXPECT_EQ(files(), before) << "nothing is written";
    }
}

TEST_F(Qxrun, WrongCommandLinesAndScripts) {
    std::ofstream(dir + "/bad.qxs") << "wait 10\nkey F13\n";
    struct Case {
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"", 2, "qxrun: nothing to do"},
        {"A B", 2, "unexpected argument B"},
        {"A --frobnicate", 2, "unknown option --frobnicate"},
        {"A --script", 2, "needs a value"},
        {"'" + example() + "/CONTACTS.QXP' --script '" + dir + "/bad.qxs'", 2, "bad.qxs:2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto o = run_tool("qxrun", c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
    const auto help = run_tool("qxrun", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: qxrun PROJECT"), std::string::npos);
    EXPECT_EQ(run_tool("qxrun", "--version").out, "qxrun 0.1\n");
}

} // namespace
