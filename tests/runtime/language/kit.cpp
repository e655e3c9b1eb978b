/*
 * Starts an interpreter for a test, feeds it procedures assembled from text, runs them and copies
 * what a run leaves behind into a plain result. Listings become code blocks owned by the fixture's
 * store, and the interpreter reaches them through one file-wide pointer that set-up fills and
 * tear-down clears, so one fixture can be live at a time. A run puts cells on a new context,
 * executes it and reads state, result and error before giving up its own reference.
 */
#include "kit.h"

#include "layer/drive_map.h"
#include "win/registry.h"
#include "win/user.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qx::test {

namespace {
FakeStore* current_store = nullptr;
// The finder's parameters carry no store, so it goes through current_store and answers null while
// no fixture is set up.
CodeBlock* find_in_store(VMCONTEXTE*, const char* name) {
    return current_store ? current_store->find(name) : nullptr;
}
} // namespace

// A failed assertion leaves only this function: blocks stored before it stay and the caller goes
// on. A name added twice replaces the old block and destroys it, so pointers from find() to it end
// there.
void FakeStore::add(const std::string& listing) {
    std::vector<AssembledProcedure> procs;
    AsmError e;
    ASSERT_TRUE(assemble(listing, procs, e)) << "line " << e.line << ": " << e.message;
    for (auto& p : procs) {
        BlockError be;
        auto block = VM_pChargeProcedure(p.bytes.data(), p.bytes.size(), &be);
        ASSERT_TRUE(block) << be.text();
        blocks_[p.name] = std::move(block);
    }
}

CodeBlock* FakeStore::find(const std::string& name) {
    auto it = blocks_.find(name);
    return it == blocks_.end() ? nullptr : it->second.get();
}

void VmTest::SetUp() {
    // mkdtemp writes the unique name over the X characters, hence a writable array and not a
    // literal.
    char tmpl[] = "/tmp/qx-lang-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    data_dir = tmpl;
    win::set_data_directory(data_dir);
    win::registry::set_store_file("");
    // Runs once the data directory is set and before the start, so files written here are in place
    // when the interpreter starts.
    prepare();
    ASSERT_TRUE(VM_bInit(0));
    current_store = &store;
    VM_vSetChercheurProcedure(find_in_store);
    win::msgbox::clear_journal();
    // With answers {a, b} the first box gets a, the second b and the third IDOK.
    win::msgbox::set_responder([this](const win::msgbox::Record& box) {
        boxes.push_back({box.text, box.caption, box.flags});
        if (answers.empty())
            return win::IDOK;
        int a = answers.front();
        answers.erase(answers.begin());
        return a;
    });
    // Counted after the start, so strings made by the start belong to the baseline.
    strings_at_start = VAL_nNbChainesVivantes();
}

// The responder captures this fixture and must go before it does; the blocks are freed only after
// the interpreter has ended.
void VmTest::TearDown() {
    VM_vSetChercheurProcedure(nullptr);
    win::msgbox::set_responder(nullptr);
    current_store = nullptr;
    VM_vTermine();
    store.clear();
    win::set_data_directory(data_dir + "/gone");
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
}

std::uint32_t raised_by(VMCONTEXTE* ctx, const std::function<void()>& f) {
    RecoveryPoint point;
    point.previous = ctx->recovery;
    ctx->recovery = &point;
    std::uint32_t id = 0;
    try {
        f();
    } catch (const VmAbandon& a) {
        EXPECT_EQ(a.ctx, ctx);
        // 0xFFFFFFFF marks an abandon without an error object, keeping it apart from 0, which
        // means nothing was raised.
        id = ctx->error ? ctx->error->message_id : 0xFFFFFFFFu;
    }
    // The point lives on this stack frame, so it must be unlinked before returning.
    ctx->recovery = point.previous;
    VM_bSetTerminaison(win::FALSE);
    return id;
}

void VmTest::write_windows_file(const std::string& name, const std::string& text) {
    const std::string dir = data_dir + "/c/WINDOWS";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
}

namespace {

RunResult run_in(FakeStore& store, const std::string& name, std::vector<CELLULEVM> args, bool want_result,
                 int mode) {
    RunResult r;
    CodeBlock* block = store.find(name);
    EXPECT_TRUE(block) << "no procedure " << name;
    if (!block)
        return r;
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, block);
    EXPECT_TRUE(ctx);
    if (!ctx)
        return r;
    for (const auto& a : args)
        *ctx->push() = a;
    ctx->argument_count = static_cast<std::int16_t>(args.size());
    ctx->frame_mode = static_cast<std::int16_t>(mode);
    ctx->result_target = want_result ? &ctx->result : nullptr;
    ctx->AjouteRef(); // keep it readable after the run
    VMCONTEXTE* after = VM_pExecuteContexte(ctx, 0);
    // One remaining reference is the one added above, so the run has dropped its own.
    r.released = after == nullptr || ctx->references == 1;
    r.state = ctx->state;
    r.result = ctx->result;
    if (ctx->result.type_word() == type::DynString) {
        char* s = ctx->result.string();
        // Copied by length, so zero bytes inside the string are kept.
        r.text.assign(s ? s : "", VAL_nChaineLongueur(s));
    }
    if (ctx->error) {
        r.error_id = ctx->error->message_id;
        r.error_text = ctx->error->pszTexteComplet();
    }
    if (!r.released)
        VM_pTermineContexte(ctx); // drops the run's reference
    VM_bRelacheContexte(ctx);
    return r;
}

} // namespace

RunResult VmTest::run(const std::string& name, std::vector<CELLULEVM> args, bool want_result) {
    return run_in(store, name, std::move(args), want_result, -1);
}

RunResult VmTest::run_process(const std::string& name) { return run_in(store, name, {}, false, 1); }

CELLULEVM VmTest::i16(std::int16_t v) {
    CELLULEVM c;
    c.set_i16(v);
    return c;
}
CELLULEVM VmTest::i32(std::int32_t v) {
    CELLULEVM c;
    c.set_i32(v);
    return c;
}
CELLULEVM VmTest::text(const std::string& s) {
    CELLULEVM c;
    c.set_string(VAL_pChaineAlloue(nullptr, s.data(), static_cast<std::uint32_t>(s.size()), true));
    return c;
}

std::vector<std::uint8_t> assemble_one(const std::string& listing, bool validate) {
    std::vector<AssembledProcedure> procs;
    AsmError e;
    AsmOptions o;
    o.validate = validate;
    EXPECT_TRUE(assemble(listing, procs, e, o)) << "line " << e.line << ": " << e.message;
    EXPECT_EQ(procs.size(), 1u);
    return procs.empty() ? std::vector<std::uint8_t>{} : procs[0].bytes;
}

std::string read_fixture(const std::string& name) {
    std::ifstream f(std::string(QX_FIXTURES) + "/language/" + name, std::ios::binary);
    EXPECT_TRUE(f) << "missing fixture " << name;
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace qx::test
