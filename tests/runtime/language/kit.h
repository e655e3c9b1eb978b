// Test kit of the language engine: a fake description store that hands out
// assembled procedures, scripted error boxes, and runs of a procedure in a
// started interpreter.
#pragma once

#include "language/asm/assembler.h"
#include "language/values/dynstring.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {

struct Box {
    std::string text;
    std::string caption;
    unsigned flags;
};

// Procedures found by name, as the window's description would give them.
class FakeStore {
public:
    // Assembles a listing and keeps every procedure of it; fails the test on an error.
    void add(const std::string& listing);
    CodeBlock* find(const std::string& name);
    void clear() { blocks_.clear(); }

private:
    std::map<std::string, std::unique_ptr<CodeBlock>> blocks_;
};

struct RunResult {
    std::uint16_t state = 0;
    bool released = false; // the run released its context
    CELLULEVM result{};    // the result cell (strings copied into `text`)
    std::string text;      // text of a string result
    std::uint32_t error_id = 0;
    std::string error_text; // full text of the context's error, when any
};

// A started interpreter with its own data directory, the fake store as the
// procedure finder, and every message box recorded and answered from
// `answers` (IDOK when empty).
class VmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs before the interpreter starts (profile files, settings).
    virtual void prepare() {}
    // Writes a file of the Windows directory (such as Quilex.ini).
    void write_windows_file(const std::string& name, const std::string& text);

    // Runs a procedure as native code that waits for its end (frame mode -1)
    // with the given argument cells; the result lands in the context's result
    // cell when `want_result`.
    RunResult run(const std::string& name, std::vector<CELLULEVM> args = {}, bool want_result = true);
    // Runs a procedure as the window engine does (frame mode 1).
    RunResult run_process(const std::string& name);

    static CELLULEVM i16(std::int16_t v);
    static CELLULEVM i32(std::int32_t v);
    static CELLULEVM text(const std::string& s); // a temporary dynamic string

    FakeStore store;
    std::vector<Box> boxes;
    std::vector<int> answers; // scripted answers, IDOK when empty
    std::size_t strings_at_start = 0;
    std::string data_dir; // this test's data directory (drive C: and the Windows directory)
};

// A started interpreter with one context for native calls.
class ContextTest : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
        ASSERT_TRUE(ctx);
    }
    void TearDown() override {
        VM_bRelacheContexte(ctx);
        VmTest::TearDown();
    }
    VMCONTEXTE* ctx = nullptr;
};

// Calls native code of the engine under a recovery point of the context, as
// a run entry would: the id of the error it raised, 0 when none. The
// abandon flag that an error without handler sets is put back.
std::uint32_t raised_by(VMCONTEXTE* ctx, const std::function<void()>& f);

// The bytes of a listing with exactly one procedure, unvalidated.
std::vector<std::uint8_t> assemble_one(const std::string& listing, bool validate = true);
std::string read_fixture(const std::string& name);

} // namespace qx::test
