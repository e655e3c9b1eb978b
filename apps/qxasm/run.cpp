/*
 * Assembles a listing, loads its procedures as blocks and runs one of them in a live runtime
 * instance, giving its result or error as text. The instance has to be started before the
 * assembly, because the codes of built-in functions come from its library registry. During the run
 * g_blocks points to the loaded blocks, and find_procedure answers the machine's lookups from
 * them. That pointer and the installed finder are shared by the whole process, so runs must not
 * overlap.
 */
#include "run.h"

#include "command_line.h"
#include "language/asm/cell_text.h"
#include "language/asm/assembler.h"
#include "language/registry/library_registry.h"
#include "language/values/conversions.h"
#include "language/values/dynstring.h"
#include "language/vm/errors.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "layer/codepage.h"
#include "runtime_instance.h"
#include "text_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace qxasm {

namespace {

using Blocks = std::map<std::string, std::unique_ptr<qx::CodeBlock>>;
// Does not own the map; it is set only around the call of run_procedure and is null otherwise.
Blocks* g_blocks = nullptr;

// The block stays owned by the map. An unknown name answers null, and names must match exactly,
// case included.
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
    // Copied because the lookup takes a C string and a string_view need not end in a null byte.
    const std::string n(name);
    std::uint16_t code = 0;
    // A name that the registry knows as another kind counts as not found.
    if (qx::QRINTERF_nChercheNom(qx::QRINTERF_pGetTable(), n.c_str(), nullptr, &code, nullptr) !=
        qx::namekind::Function)
        return std::nullopt;
    return code;
}

struct Outcome {
    bool ok = false;
    std::string text; // the result, or "error N: " and the error's message
};

// An argument of the command line as a value: a whole number that fits 32
// bits is an i32, another number an r8, anything else a text.
qx::CELLULEVM argument_cell(const std::string& word) {
    qx::CELLULEVM c;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(word.c_str(), &end, 10);
    // `*end` catches trailing text and errno an overflow of long long. "42" is an i32;
    // "3000000000" parses but exceeds 32 bits, so it goes on to become an r8; "12a" ends as a
    // text.
    if (!word.empty() && !*end && errno == 0 && n >= INT32_MIN && n <= INT32_MAX) {
        c.set_i32(static_cast<std::int32_t>(n));
        return c;
    }
    const double d = std::strtod(word.c_str(), &end);
    // strtod also reads "inf", "nan" and hexadecimal; the finite test and the search for "x" leave
    // these as texts. "1e999" overflows to infinity and is a text too.
    if (!word.empty() && !*end && std::isfinite(d) && word.find_first_of("xX") == std::string::npos) {
        c.set_f64(d);
        return c;
    }
    const std::string text = win::utf8_to_cp1252(word);
    c.set_string(qx::VAL_pChaineAlloue(nullptr, text.data(), static_cast<std::uint32_t>(text.size()), true));
    return c;
}

// The error's message (without the header naming the procedure, which the
// caller prints) and what was under way.
std::string error_text(qx::CErreurInfo& e) {
    // The parts are joined in Windows-1252 and converted once, at the end.
    std::string t = e.pszMessage();
    if (!e.during.empty())
        t += " " + qx::ERR_sTexteMessage(qx::msg::Pendant) + " " + e.during;
    return "error " + std::to_string(e.message_id) + ": " + utf8(t);
}

// Runs a procedure as native code that waits for its end.
Outcome run_procedure(qx::CodeBlock* block, const std::vector<std::string>& arguments) {
    Outcome o;
    qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, block);
    if (!ctx) {
        o.text = "no execution context could be created";
        return o;
    }
    // Pushed from left to right before the run starts: the arguments "a b" put a below b, with a
    // count of 2.
    for (const std::string& a : arguments)
        *ctx->push() = argument_cell(a);
    ctx->argument_count = static_cast<std::int16_t>(arguments.size());
    ctx->frame_mode = -1;
    // The result is written into the context itself, so it can be read only while the context is
    // held; that is why a reference is added before the run.
    ctx->result_target = &ctx->result;
    ctx->AjouteRef(); // kept readable after the run
    qx::VMCONTEXTE* after = qx::VM_pExecuteContexte(ctx, 0);
    // The reference added above is still counted, so a count of 1 means that no other holder is
    // left. Otherwise the context is terminated below before that reference is given up.
    const bool released = after == nullptr || ctx->references == 1;
    // Result and error are turned into text here, before the release at the end, since both belong
    // to the context.
    if (ctx->state == qx::state::Running || ctx->state == qx::state::Finished) {
        o.ok = true;
        o.text = utf8(qx::cell_text(ctx->result));
    } else if (ctx->error) {
        o.text = error_text(*ctx->error);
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
    // An empty file makes this insertion fail on `s`, but str() is then empty and the answer is
    // still true. `out` is untouched when the file cannot be opened.
    s << f.rdbuf();
    out = s.str();
    return true;
}

namespace {

// The final 2 ends the options after the listing and the procedure name, so that "run FILE PROC
// -5" passes -5 to the procedure as an i32.
const qxcli::Tool kRunTool{
    "qxasm",
    {"run [--test-mode] [--english] LISTING [PROCEDURE [ARGUMENT...]]"},
    "Assembles the listing (UTF-8) and runs its first procedure, or the one\n"
    "named, in a runtime instance, with the arguments that follow its name (a\n"
    "whole number is an i32, another number an r8, anything else a text);\n"
    "prints the result's type and value. Built-in functions named in CALLF are\n"
    "looked up in the instance's library registry. Options come before the\n"
    "procedure's arguments.",
    {{"--test-mode", 0, "", "runs with the language's test-mode checks"}, qxcli::english_option()},
    2,
};

} // namespace

bool read_listing(const std::string& path, std::string& out, std::string* err) {
    std::string bytes;
    if (!read_file(path, bytes)) {
        *err += "qxasm: " + qxcli::where(path) + "cannot read the file\n";
        return false;
    }
    qxcli::TextFault fault;
    if (!qxcli::utf8_to_cp1252(bytes, &out, &fault)) {
        *err += qxcli::where(path, fault.line, fault.column) + fault.reason + "\n";
        return false;
    }
    return true;
}

int run(const std::vector<std::string>& words, std::string* out, std::string* err) {
    const qxcli::Parsed parsed = qxcli::parse(kRunTool, words, out, err);
    if (parsed.exit)
        return *parsed.exit;
    if (auto refused = qxcli::check_count(kRunTool, parsed.args, 1, static_cast<std::size_t>(-1), err))
        return *refused;
    const std::vector<std::string>& args = parsed.args.operands;
    const std::string& path = args[0];
    std::string listing;
    if (!read_listing(path, listing, err))
        return 1;
    // Declared before the instance, so that QX_ENGLISH is set when the runtime starts and is put
    // back only after the instance has ended.
    const qxcli::EnglishEdition edition(qxcli::english(parsed.args));
    const qxhost::RuntimeInstance instance;
    if (!instance.started()) {
        *err += "qxasm: the runtime instance did not start\n";
        return 1;
    }
    // The instance's start took the test mode from the host, which has none.
    qx::VAL_vSetModeTest(parsed.args.has("--test-mode"));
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
    // Declared after the instance, so the blocks are freed before it ends. All procedures are
    // loaded before the run because the chosen one may look up the others by name; one that does
    // not load stops everything.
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
    // The default comes from `procs`, which keeps the order of the listing; the map is sorted by
    // name.
    const std::string name = args.size() > 1 ? args[1] : procs.front().name;
    auto it = blocks.find(name);
    if (it == blocks.end()) {
        *err += "qxasm: " + path + " has no procedure " + name + "\n";
        return 1;
    }
    g_blocks = &blocks;
    const qx::ProcedureFinder previous = qx::VM_vSetChercheurProcedure(find_procedure);
    // The min keeps the start within range: with only the listing given, it is begin + 1, which is
    // the end, and no arguments are passed.
    const Outcome o = run_procedure(it->second.get(), {args.begin() + std::min<std::size_t>(args.size(), 2), args.end()});
    // The finder and the pointer are reset before `blocks` is destroyed, so that no later lookup
    // reaches freed blocks.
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
