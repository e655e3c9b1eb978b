// Fuzz target over procedure calls: the input's bytes are choices for a
// listing of two to five procedures that call one another (call_program.h),
// assembled, loaded and run from its main procedure in four ways that must
// end alike (the same error, the same result; texts by their content):
// through the run loop as loaded, where the direct call and return and the
// combined reserve and call are taken wherever they can be; through the run
// loop on the stored code only; one opcode at a time through the handler
// table; and through the run loop again while the debugger link watches, so
// that every call and return takes its handler. A call or return of the run
// loop that does otherwise than its handler is a fault. Every run must also
// leave no text alive once its context is released.
#include "call_program.h"
#include "language/values/dynstring.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "links/debugger.h"
#include "listing_runs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzz_listing::Outcome;

constexpr long kMaxSteps = 5'000'000; // far above what the budget lets a listing run

// `main` run from its start opcode by opcode through the handler table, until
// it returned or an error found no handler.
Outcome stepped(qx::CodeBlock* main, const std::string& listing) {
    Outcome o;
    fuzz_listing::start_interpreter();
    const long before = fuzz_listing::live_strings();
    if (qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, main)) {
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        ctx->push_result_target(ctx->result_target);
        ctx->procedure = nullptr;
        qx::VM_vAppel(ctx, main, nullptr, -1, 0, 0);
        long steps = 0;
        while (ctx->procedure && !qx::VM_bAbandon() && !(ctx->state & qx::state::NoHandler)) {
            if (++steps > kMaxSteps) {
                std::fprintf(stderr, "the listing did not end\n%s", listing.c_str());
                std::abort();
            }
            qx::VM_vExecutePas(ctx, nullptr);
        }
        o = fuzz_listing::outcome_of(ctx);
        qx::VM_bRelacheContexte(ctx);
    }
    o.strings_left = fuzz_listing::live_strings() - before;
    qx::VM_vTermine();
    return o;
}

// The listing's blocks loaded afresh for one run (a run changes its blocks'
// caches and spare records), found by name while `run` runs the last.
template <class Run>
Outcome with_blocks(const std::vector<qx::AssembledProcedure>& procs, bool stored_only, const std::string& listing,
                    Run run) {
    const fuzz_listing::Blocks blocks = fuzz_listing::load(procs, stored_only, listing);
    fuzz_listing::loaded.clear();
    for (const auto& b : blocks)
        fuzz_listing::loaded.push_back(b.get());
    Outcome o = run(fuzz_listing::loaded.back());
    fuzz_listing::loaded.clear();
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_listing::Choices choices(data, size);
    const std::string listing = call_program::Generator(choices).listing();
    const std::vector<qx::AssembledProcedure> procs = fuzz_listing::assemble_made(listing);
    static const char* const ways[] = {"run loop", "stored code", "handler table", "debugger watching"};
    Outcome outcome[4];
    outcome[0] = with_blocks(procs, false, listing, fuzz_listing::run_and_read);
    outcome[1] = with_blocks(procs, true, listing, fuzz_listing::run_and_read);
    outcome[2] = with_blocks(procs, false, listing, [&](qx::CodeBlock* main) { return stepped(main, listing); });
    qx::DBG_vSurveille(true);
    outcome[3] = with_blocks(procs, false, listing, fuzz_listing::run_and_read);
    qx::DBG_vSurveille(false);
    for (int k = 0; k < 4; ++k)
        if (outcome[k].strings_left) {
            std::fprintf(stderr, "%s: %ld texts left alive\n%s", ways[k], outcome[k].strings_left, listing.c_str());
            std::abort();
        }
    for (int k = 1; k < 4; ++k)
        if (!fuzz_listing::alike(outcome[0], outcome[k], true)) {
            fuzz_listing::print(ways[0], outcome[0]);
            fuzz_listing::print(ways[k], outcome[k]);
            std::fputs(listing.c_str(), stderr);
            std::abort();
        }
    return 0;
}
