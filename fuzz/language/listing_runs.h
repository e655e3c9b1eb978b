// Runs of assembled listings for the language's fuzz targets: the blocks
// loaded as the run loop takes them or as stored code only, a procedure run
// in a started interpreter that finds the others by name, and how the run
// ended, compared between two ways of running the same listing.
#pragma once

#include "language/asm/assembler.h"
#include "language/values/dynstring.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "win/messages.h"
#include "win/user.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fuzz_listing {

// The blocks that calls by name find.
inline std::vector<qx::CodeBlock*> loaded;

inline qx::CodeBlock* find_loaded(qx::VMCONTEXTE*, const char* name) {
    for (qx::CodeBlock* b : loaded)
        if (b->name == name)
            return b;
    return nullptr;
}

using Blocks = std::vector<std::unique_ptr<qx::CodeBlock>>;

// Loads every procedure; `stored_only` drops the run copy, so that the
// stored code runs. The made listing must load: anything else is a fault of
// the generator, the assembler or the validator.
inline Blocks load(const std::vector<qx::AssembledProcedure>& procs, bool stored_only, const std::string& listing) {
    Blocks blocks;
    for (const qx::AssembledProcedure& p : procs) {
        qx::BlockError error;
        blocks.push_back(qx::VM_pChargeProcedure(p.bytes.data(), p.bytes.size(), &error));
        if (!blocks.back()) {
            std::fprintf(stderr, "%s: %s\n%s", p.name.c_str(), error.text().c_str(), listing.c_str());
            std::abort();
        }
        if (stored_only) {
            blocks.back()->run.clear();
            blocks.back()->statements = {};
        }
    }
    return blocks;
}

// Assembles the made listing, which must assemble.
inline std::vector<qx::AssembledProcedure> assemble_made(const std::string& listing) {
    std::vector<qx::AssembledProcedure> procs;
    qx::AsmError e;
    if (!qx::assemble(listing, procs, e)) {
        std::fprintf(stderr, "line %d: %s\n%s", e.line, e.message.c_str(), listing.c_str());
        std::abort();
    }
    return procs;
}

// How a run of the main procedure ended: its error, and its result (a
// text's content, not its address).
struct Outcome {
    std::uint32_t error = 0;
    qx::CELLULEVM result;
    std::string text;
    long strings_left = 0; // texts still alive once the context was released, less those before
};

// Reads the context's error and result.
inline Outcome outcome_of(const qx::VMCONTEXTE* ctx) {
    Outcome o;
    o.error = ctx->error ? ctx->error->message_id : 0;
    o.result = ctx->result;
    if (o.result.type_word() == qx::type::DynString) {
        const char* s = o.result.string();
        o.text.assign(s ? s : "", qx::VAL_nChaineLongueur(s));
    }
    return o;
}

// `with_result`: the results are compared even after an error (a handler
// took it and the procedure gave its result).
inline bool alike(const Outcome& a, const Outcome& b, bool with_result = false) {
    if (a.error != b.error)
        return false;
    if (a.error && !with_result)
        return true;
    const std::uint16_t t = a.result.type_word();
    if (t != b.result.type_word())
        return false;
    if (t == qx::type::DynString)
        return a.text == b.text;
    if (t == qx::type::R8) {
        const double x = a.result.f64(), y = b.result.f64();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return std::memcmp(a.result.value(), b.result.value(), 10) == 0;
}

inline void print(const char* how, const Outcome& o) {
    std::fprintf(stderr, "%s: error %u, type %u, value", how, o.error, o.result.type_word());
    for (int i = 0; i < 10; ++i)
        std::fprintf(stderr, " %02x", o.result.value()[i]);
    if (o.result.type_word() == qx::type::DynString)
        std::fprintf(stderr, " \"%s\"", o.text.c_str());
    std::fputc('\n', stderr);
}

// Starts the interpreter with the loaded blocks to be found by name and
// every message box answered. The journal of the boxes shown before is
// cleared: it would grow with every run that ends in an error.
inline void start_interpreter() {
    win::msgbox::clear_journal();
    win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
    qx::VM_bInit(0);
    qx::VM_vSetChercheurProcedure(find_loaded);
}

// How many texts are alive.
inline long live_strings() { return static_cast<long>(qx::VAL_nNbChainesVivantes()); }

// Runs `main` with no arguments through the run loop, keeping the context
// until its error and result are read.
inline Outcome run_and_read(qx::CodeBlock* main) {
    Outcome o;
    start_interpreter();
    const long before = live_strings();
    if (qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, main)) {
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        ctx->AjouteRef();
        qx::VM_pExecuteContexte(ctx, 0);
        o = outcome_of(ctx);
        qx::VM_pTermineContexte(ctx);
        qx::VM_bRelacheContexte(ctx);
    }
    o.strings_left = live_strings() - before;
    qx::VM_vTermine();
    return o;
}

} // namespace fuzz_listing
