#include "run.h"

#include "command_line.h"
#include "language/asm/assembler.h"
#include "language/values/currency.h"
#include "language/values/dynstring.h"
#include "language/vm/errors.h"
#include "language/registry/library_registry.h"
#include "language/values/number_text.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "layer/codepage.h"
#include "win/module.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace qxasm {

namespace {

using Blocks = std::map<std::string, std::unique_ptr<qx::CodeBlock>>;
Blocks* g_blocks = nullptr;

qx::CodeBlock* find_procedure(qx::VMCONTEXTE*, const char* name) {
    if (!g_blocks || !name)
        return nullptr;
    auto it = g_blocks->find(name);
    return it == g_blocks->end() ? nullptr : it->second.get();
}

std::string utf8(const std::string& cp1252) { return win::cp1252_to_utf8(cp1252); }

// A built-in function's code by its French or English name, from the
// instance's library registry.
std::optional<std::uint16_t> function_code(std::string_view name) {
    const std::string n(name);
    std::uint16_t code = 0;
    if (qx::QRINTERF_nChercheNom(qx::QRINTERF_pGetTable(), n.c_str(), nullptr, &code, nullptr) !=
        qx::namekind::Function)
        return std::nullopt;
    return code;
}

// The result cell as "TYPE VALUE".
std::string show(const qx::CELLULEVM& c) {
    namespace type = qx::type;
    char buf[64];
    switch (c.type_word()) {
    case type::None:
        return "void";
    case type::I16:
        std::snprintf(buf, sizeof buf, "i16 %d", c.i16());
        return buf;
    case type::I32:
        std::snprintf(buf, sizeof buf, "i32 %d", c.i32());
        return buf;
    case type::U32:
        std::snprintf(buf, sizeof buf, "u32 %u", c.u32());
        return buf;
    case type::R4:
        return "r4 " + qx::real_text(c.f32(), 7, true);
    case type::R8:
        return "r8 " + qx::real_text(c.f64(), 15, true);
    case type::Currency: {
        qx::MONETAIRE10 m;
        std::memcpy(m.bytes, c.b, 10);
        return "cur " + qx::monetaire_to_text(m);
    }
    case type::DynString: {
        const char* s = c.string();
        return "str \"" + utf8(std::string(s ? s : "", qx::VAL_nChaineLongueur(s))) + "\"";
    }
    default:
        std::snprintf(buf, sizeof buf, "type %u", unsigned(c.type_word()));
        return buf;
    }
}

// A runtime instance, started as a host starts it and ended on every way out.
class Instance {
public:
    Instance() {
        module_ = win::LoadLibraryA("QX553EXE.DLL");
        auto init = reinterpret_cast<Init4>(win::GetProcAddress(module_, "QX4InitInstance"));
        fin_ = reinterpret_cast<Fin>(win::GetProcAddress(module_, "FinInstance"));
        started_ = init && fin_ && init(0, nullptr) == 1;
    }
    ~Instance() {
        if (started_)
            fin_(0);
        if (module_)
            win::FreeLibrary(module_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    bool started() const { return started_; }

private:
    using Init4 = std::uint32_t (*)(std::uint32_t, const void*);
    using Fin = std::uint32_t (*)(std::uint32_t);
    win::HMODULE module_ = 0;
    Fin fin_ = nullptr;
    bool started_ = false;
};

struct Outcome {
    bool ok = false;
    std::string text; // the result, or the error's text
};

// Runs a procedure as native code that waits for its end, with no arguments.
Outcome run_procedure(qx::CodeBlock* block) {
    Outcome o;
    qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, block);
    if (!ctx) {
        o.text = "no execution context could be created";
        return o;
    }
    ctx->frame_mode = -1;
    ctx->result_target = &ctx->result;
    ctx->AjouteRef(); // kept readable after the run
    qx::VMCONTEXTE* after = qx::VM_pExecuteContexte(ctx, 0);
    const bool released = after == nullptr || ctx->references == 1;
    if (ctx->state == qx::state::Running || ctx->state == qx::state::Finished) {
        o.ok = true;
        o.text = show(ctx->result);
    } else if (ctx->error) {
        o.text = utf8(ctx->error->pszTexteComplet());
    } else {
        o.text = "the run stopped in state " + std::to_string(ctx->state);
    }
    if (!released)
        qx::VM_pTermineContexte(ctx);
    qx::VM_bRelacheContexte(ctx);
    return o;
}

} // namespace

bool read_file(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::stringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

namespace {

const qxcli::Tool kRunTool{
    "qxasm",
    {"run LISTING [PROCEDURE]"},
    "Assembles the listing and runs its first procedure, or the one named, in a\n"
    "runtime instance; prints the result's type and value. Built-in functions\n"
    "named in CALLF are looked up in the instance's library registry.",
    {},
    2,
};

} // namespace

int run(const std::vector<std::string>& words, std::string* out, std::string* err) {
    const qxcli::Parsed parsed = qxcli::parse(kRunTool, words, out, err);
    if (parsed.exit)
        return *parsed.exit;
    if (auto refused = qxcli::check_count(kRunTool, parsed.args, 1, 2, err))
        return *refused;
    const std::vector<std::string>& args = parsed.args.operands;
    const std::string& path = args[0];
    std::string listing;
    if (!read_file(path, listing)) {
        *err += "qxasm: " + qxcli::where(path) + "cannot read the file\n";
        return 1;
    }
    Instance instance;
    if (!instance.started()) {
        *err += "qxasm: the runtime instance did not start\n";
        return 1;
    }
    std::vector<qx::AssembledProcedure> procs;
    qx::AsmError e;
    qx::AsmOptions options;
    options.function_code = function_code;
    if (!qx::assemble(listing, procs, e, options)) {
        *err += qxcli::where(path, e.line) + utf8(e.message) + "\n";
        return 1;
    }
    if (procs.empty()) {
        *err += "qxasm: " + path + " has no procedure\n";
        return 1;
    }
    Blocks blocks;
    for (const auto& p : procs) {
        qx::BlockError be;
        auto block = qx::VM_pChargeProcedure(p.bytes.data(), p.bytes.size(), &be);
        if (!block) {
            *err += "qxasm: " + p.name + ": " + utf8(be.text()) + "\n";
            return 1;
        }
        blocks[p.name] = std::move(block);
    }
    const std::string name = args.size() > 1 ? args[1] : procs.front().name;
    auto it = blocks.find(name);
    if (it == blocks.end()) {
        *err += "qxasm: " + path + " has no procedure " + name + "\n";
        return 1;
    }
    g_blocks = &blocks;
    const qx::ProcedureFinder previous = qx::VM_vSetChercheurProcedure(find_procedure);
    const Outcome o = run_procedure(it->second.get());
    qx::VM_vSetChercheurProcedure(previous);
    g_blocks = nullptr;
    if (!o.ok) {
        *err += "qxasm: " + name + ": " + o.text + "\n";
        return 1;
    }
    *out += o.text + "\n";
    return 0;
}

} // namespace qxasm
