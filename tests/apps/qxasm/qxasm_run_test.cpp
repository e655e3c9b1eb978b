// qxasm run: a listing assembled and one procedure run in a runtime instance
// started and ended for each run.
#include "run.h"

#include "layer/drive_map.h"
#include "win/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class QxasmRun : public ::testing::Test {
protected:
    void SetUp() override {
        win::catch_exits();
        char tmpl[] = "/tmp/qxasm-run-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        win::set_data_directory(dir + "/data");
    }
    void TearDown() override {
        win::set_data_directory("");
        fs::remove_all(dir);
    }
    std::string write(const std::string& listing) {
        const std::string p = dir + "/listing" + std::to_string(++files) + ".qxa";
        std::ofstream(p, std::ios::binary) << listing;
        return p;
    }
    int run(std::vector<std::string> args) {
        out.clear();
        err.clear();
        return qxasm::run(args, &out, &err);
    }
    std::string dir, out, err;
    int files = 0;
};

TEST_F(QxasmRun, RunsTheExample) {
    ASSERT_EQ(run({QX_EXAMPLES "/hello.qxa"}), 0) << err;
    EXPECT_EQ(out, "str \"BONJOUR ! 10! = 3628800\"\n");
    EXPECT_EQ(err, "");
    // A procedure named on the command line; it calls itself by name.
    ASSERT_EQ(run({QX_EXAMPLES "/hello.qxa", "FACT"}), 1);
    EXPECT_EQ(err, "qxasm: FACT: error 2715: Pas assez de param\xC3\xA8tres envoy\xC3\xA9s (FACT)\n");
}

TEST_F(QxasmRun, PrintsTheResultTypeAndValue) {
    struct Case {
        const char* code;
        const char* shown;
    } cases[] = {
        {" PUSHI16 -7\n RETVAL\n", "i16 -7"},
        {" PUSHI32 40\n PUSHI32 2\n ADD.I32\n RETVAL\n", "i32 42"},
        {" PUSHR8 2.5\n RETVAL\n", "r8 2.5"},
        {" PUSHR8 1e20\n RETVAL\n", "r8 100000000000000000000"},
        {" PUSHR4 0.5\n RETVAL\n", "r4 0.5"},
        // Windows-1252 texts are printed as UTF-8.
        {" PUSHSTR \"caf\\xE9 \\x80\"\n RETVAL\n", "str \"caf\xC3\xA9 \xE2\x82\xAC\""},
        {" PUSHSTR \"\"\n RETVAL\n", "str \"\""},
        {" .notfunc\n", "void"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string p = write(".proc P\n" + std::string(c.code) + " END\n.end\n");
        ASSERT_EQ(run({p}), 0) << err;
        EXPECT_EQ(out, std::string(c.shown) + "\n");
    }
}

TEST_F(QxasmRun, BuiltInFunctionsByNameOrCode) {
    // Max of the standard library (library 1, its 57th function) by its
    // name, by its name in quotes and by its code.
    for (const char* f : {"Max", "\"Max\"", "1:57"}) {
        SCOPED_TRACE(f);
        const std::string p = write(".proc P\n PUSHI32 3\n PUSHR8 9.5\n PUSHI16 4\n CALLF " + std::string(f) +
                                    ", 3\n RESULT\n RETVAL\n END\n.end\n");
        ASSERT_EQ(run({p}), 0) << err;
        EXPECT_EQ(out, "r8 9.5\n");
    }
    // A name the registry does not know is an error of the listing.
    const std::string p = write(".proc P\n CALLF Nulle, 0\n NORESULT\n END\n.end\n");
    EXPECT_EQ(run({p}), 1);
    EXPECT_EQ(err, p + ":2: unknown function Nulle\n");
}

TEST_F(QxasmRun, FirstProcedureOrTheNamedOne) {
    const std::string p = write(".proc A\n PUSHI32 1\n RETVAL\n END\n.end\n"
                                ".proc B\n PUSHI32 2\n RETVAL\n END\n.end\n");
    ASSERT_EQ(run({p}), 0) << err;
    EXPECT_EQ(out, "i32 1\n");
    ASSERT_EQ(run({p, "B"}), 0) << err;
    EXPECT_EQ(out, "i32 2\n");
    EXPECT_EQ(run({p, "b"}), 1) << "names are case-sensitive";
    EXPECT_EQ(err, "qxasm: " + p + " has no procedure b\n");
    EXPECT_EQ(out, "");
}

TEST_F(QxasmRun, ErrorsGoToStandardErrorWithAFailingStatus) {
    // A run error: the language error's number and text.
    std::string p = write(".proc P\n PUSHI32 1\n PUSHI32 0\n DIV\n RETVAL\n END\n.end\n");
    EXPECT_EQ(run({p}), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "qxasm: P: error 2706: Division par z\xC3\xA9ro\n");
    // The next instance of the process finds the message texts as well.
    const std::string first = err;
    EXPECT_EQ(run({p}), 1);
    EXPECT_EQ(err, first);
    // An error the procedure handles itself is no failure.
    p = write(".proc P\n ONERROR SKIP\n ERRNO\n RETVAL\n END\nSKIP:\n PUSHI32 1\n PUSHI32 0\n DIV\n"
              " RETVAL\n END\n.end\n");
    EXPECT_EQ(run({p}), 0) << err;
    EXPECT_EQ(out, "i16 2706\n");
    // A listing that does not assemble: file, line and reason.
    p = write(".proc P\n PUSHI32 1\n BOGUS 3\n END\n.end\n");
    EXPECT_EQ(run({p}), 1);
    EXPECT_EQ(err, p + ":3: unknown mnemonic BOGUS\n");
    EXPECT_EQ(out, "");
    // No procedure at all, a file that cannot be read, a wrong command line.
    p = write("; nothing\n");
    EXPECT_EQ(run({p}), 1);
    EXPECT_NE(err.find("has no procedure"), std::string::npos) << err;
    EXPECT_EQ(run({dir + "/missing.qxa"}), 1);
    EXPECT_EQ(err, "qxasm: " + dir + "/missing.qxa: cannot read the file\n");
    EXPECT_EQ(run({}), 2);
    EXPECT_NE(err.find("usage: qxasm run"), std::string::npos);
    EXPECT_EQ(run({"--bogus", p}), 2);
    EXPECT_EQ(err.substr(0, err.find('\n')), "qxasm: unknown option --bogus");
}

TEST_F(QxasmRun, ArgumentsAfterTheProcedureNameArePassedToIt) {
    ASSERT_EQ(run({QX_EXAMPLES "/hello.qxa", "FACT", "10"}), 0) << err;
    EXPECT_EQ(out, "i32 3628800\n");
    const std::string p = write(".proc P\n .param A str\n .param B r8\n .param C i32\n"
                                " LD.STR A\n PUSHSTR \"/\"\n CONCAT\n LD.R8 B\n CONCAT\n PUSHSTR \"/\"\n CONCAT\n"
                                " LD.I32 C\n CONCAT\n RETVAL\n END\n.end\n");
    // Words that look like options are arguments once the procedure is named.
    ASSERT_EQ(run({p, "P", "caf\xC3\xA9 au lait", "2.5", "-7"}), 0) << err;
    EXPECT_EQ(out, "str \"caf\xC3\xA9 au lait/2.5/-7\"\n");
    EXPECT_EQ(run({p, "P", "a", "1", "2", "3"}), 1);
    EXPECT_EQ(err, "qxasm: P: error 2714: Trop de param\xC3\xA8tres envoy\xC3\xA9s (P)\n");
}

TEST_F(QxasmRun, ATextResultStaysOneLine) {
    const std::string p = write(".proc P\n PUSHSTR \"a\\r\\n\\tb\\x01\\\"q\\\" \\\\ \\x7F \\xE9\"\n RETVAL\n END\n.end\n");
    ASSERT_EQ(run({p}), 0) << err;
    EXPECT_EQ(out, "str \"a\\r\\n\\tb\\x01\\\"q\\\" \\\\ \\x7F \xC3\xA9\"\n");
}

TEST_F(QxasmRun, TheEnglishEditionByOptionOrEnvironment) {
    const std::string p = write(".proc P\n PUSHI32 1\n PUSHI32 0\n DIV\n RETVAL\n END\n.end\n");
    EXPECT_EQ(run({"--english", p}), 1);
    EXPECT_EQ(err, "qxasm: P: error 2706: Division by zero\n");
    // The option leaves the environment as it found it.
    EXPECT_EQ(std::getenv("QX_ENGLISH"), nullptr);
    EXPECT_EQ(run({p}), 1);
    EXPECT_EQ(err, "qxasm: P: error 2706: Division par z\xC3\xA9ro\n");
    ::setenv("QX_ENGLISH", "1", 1);
    EXPECT_EQ(run({p}), 1);
    ::unsetenv("QX_ENGLISH");
    EXPECT_EQ(err, "qxasm: P: error 2706: Division by zero\n");
}

TEST_F(QxasmRun, TestModeChecksConversions) {
    const std::string p = write(".proc P\n PUSHI32 100000\n CV.I32>I16\n RETVAL\n END\n.end\n");
    ASSERT_EQ(run({p}), 0) << err;
    EXPECT_EQ(out, "i16 -31072\n");
    EXPECT_EQ(run({"--test-mode", p}), 1);
    EXPECT_EQ(err.substr(0, err.find(':', 11)), "qxasm: P: error 4221") << err;
    // Test mode lasts for that run only.
    ASSERT_EQ(run({p}), 0) << err;
}

TEST_F(QxasmRun, ListingsAreUtf8) {
    // Accented letters reach the runtime as Windows-1252, and come back as UTF-8.
    std::string p = write("; caf\xC3\xA9\n.proc P\n PUSHSTR \"caf\xC3\xA9 \xC3\xA0 \xC3\xA7 \xC3\xA1 \xE2\x82\xAC\"\n"
                          " CALLF Majuscule, 1\n RESULT\n RETVAL\n END\n.end\n");
    ASSERT_EQ(run({p}), 0) << err;
    EXPECT_EQ(out, "str \"CAFE A C \xC3\xA1 \xE2\x82\xAC\"\n");
    // A byte-order mark is allowed.
    p = write("\xEF\xBB\xBF.proc P\n PUSHSTR \"\xC3\xA9\"\n RETVAL\n END\n.end\n");
    ASSERT_EQ(run({p}), 0) << err;
    EXPECT_EQ(out, "str \"\xC3\xA9\"\n");
    // What Windows-1252 cannot hold, and what is not UTF-8: file, line and column.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {".proc P\n PUSHSTR \"\xC3\xA9\xC4\x81\"\n", ":2:12: the character U+0101 has no Windows-1252 form"},
        {".proc P\n PUSHSTR \"\xF0\x9F\x98\x80\"\n", ":2:11: the character U+1F600 has no Windows-1252 form"},
        {".proc P\n\n PUSHSTR \"a\xE9\"\n", ":3:12: bytes that are not UTF-8"},
        {".proc P\n PUSHSTR \"\xC3\"\n", ":2:11: bytes that are not UTF-8"},
        {".proc P\n PUSHSTR \"\xED\xA0\x80\"\n", ":2:11: bytes that are not UTF-8"},
        {".proc P\n PUSHSTR \"\xC0\xAF\"\n", ":2:11: bytes that are not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        p = write(std::string(c.text) + " RETVAL\n END\n.end\n");
        EXPECT_EQ(run({p}), 1);
        EXPECT_EQ(err, p + c.error + "\n");
        EXPECT_EQ(out, "");
    }
}

} // namespace
