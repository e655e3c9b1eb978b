// Process runs: the context a process's code runs in, its parent found on the
// window and its owners, results, and an error without a handler carried up
// to the owner window's code suspended in a protected call.
#include "kit.h"

#include "language/asm/assembler.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "windows/focus_order.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace qx::test {
namespace {

class ProcessRuns : public WindowKit {
protected:
    static APPELTRAITEMENT* call_in(const APPELDIFFERE& record) {
        APPELTRAITEMENT* call = nullptr;
        std::memcpy(&call, record.frame, sizeof call);
        return call;
    }

    // Runs a filled record on the window until its stack is done.
    static bool run(FENCONTEXTE* w, std::int16_t filled, APPELDIFFERE& record) {
        return FEN_nAppelleSynchrone(w, filled, win::FALSE, &record) != win::FALSE;
    }

    // A window's program code that stops after its declarations (its context
    // stays as the window's program context), run on the window.
    VMCONTEXTE* start_program(FENCONTEXTE* w, const std::string& listing, CELLULEVM* result = nullptr) {
        APPELDIFFERE r{};
        const std::int16_t filled = FEN_nExecuteTraitement(w, nullptr, code(listing), result ? 0x80 : 0,
                                                           traitement::Programme, nullptr, 0, &r, result);
        EXPECT_EQ(filled, pas::SousEtape);
        EXPECT_TRUE(run(w, filled, r));
        return static_cast<VMCONTEXTE*>(w->code_context);
    }
};

const char* kProgram = ".proc PROG\n .notfunc\n ENDGLOBALS\n END\n.end\n";

TEST_F(ProcessRuns, AFieldProcessRunsUnderItsWindowsProgramContext) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    CHAMPOBJET* f = field(w, "NAME");
    VMCONTEXTE* program = start_program(w, kProgram);
    ASSERT_TRUE(program) << "the stopped program code stays as the window's program context";
    EXPECT_EQ(program->state, state::Globals);
    ASSERT_EQ(FEN_pGetFenetreContexte(program), w);

    APPELDIFFERE r{};
    CELLULEVM result{};
    result.clear();
    const std::int16_t filled = FEN_nExecuteTraitement(w, nullptr, code(".proc CLI\n PUSHI32 41\n PUSHI32 1\n ADD\n"
                                                                        " RETVAL\n END\n.end\n"),
                                                       0x80, 197, f, 0, &r, &result);
    ASSERT_EQ(filled, pas::SousEtape);
    APPELTRAITEMENT* call = call_in(r);
    ASSERT_TRUE(call);
    VMCONTEXTE* ctx = call->context;
    ASSERT_TRUE(ctx);
    EXPECT_NE(ctx, program) << "a context of its own";
    EXPECT_EQ(ctx->parent, program);
    EXPECT_EQ(ctx->call_record, call);
    std::uint16_t kind = 0;
    EXPECT_EQ(FEN_nGetInfoAppel(call, &kind), f);
    EXPECT_EQ(kind, 197);
    EXPECT_EQ(process_window_handle(call), w->handle);

    const std::size_t before = VM_nNbContextes();
    EXPECT_TRUE(run(w, filled, r));
    EXPECT_EQ(result.i32(), 42);
    EXPECT_EQ(VM_nNbContextes(), before - 1) << "the process's context ended with its run";
    EXPECT_EQ(w->code_context, program) << "the program context lives on";
    FEN_vTermineCodeFenetre(w);
    EXPECT_FALSE(w->code_context);
    EXPECT_EQ(VM_nNbContextes(), before - 2);
}

TEST_F(ProcessRuns, TheParentIsFoundUpTheOwnerChain) {
    FENCONTEXTE* owner = bound_window("OWNER");
    FENCONTEXTE* child = bound_window("CHILD", owner);
    ASSERT_TRUE(owner && child);
    child->owner = owner;
    EXPECT_FALSE(FEN_pGetContexteProprietaire(child)) << "no program context anywhere";
    VMCONTEXTE* program = start_program(owner, kProgram);
    ASSERT_TRUE(program);
    EXPECT_EQ(FEN_pGetContexteProprietaire(child), program);

    // Without a caller, the first program context met from the window; a
    // program run of the child's own takes its owner's as parent.
    APPELDIFFERE r{};
    ASSERT_EQ(FEN_nExecuteTraitement(child, nullptr, code(kProgram), 0, traitement::Programme, nullptr, 0, &r),
              pas::SousEtape);
    APPELTRAITEMENT* call = call_in(r);
    EXPECT_EQ(call->context->parent, program);
    EXPECT_EQ(child->code_context, call->context);
    EXPECT_TRUE(run(child, pas::SousEtape, r));
    VMCONTEXTE* child_program = static_cast<VMCONTEXTE*>(child->code_context);
    ASSERT_TRUE(child_program);
    EXPECT_EQ(FEN_pGetContexteProprietaire(child), child_program) << "the nearest program context wins";

    // With a calling context and bit 1: the caller itself.
    APPELDIFFERE r2{};
    ASSERT_EQ(FEN_nExecuteTraitement(child, program, code(".proc P\n END\n.end\n"), 2, 197, nullptr, 0, &r2),
              pas::SousEtape);
    EXPECT_EQ(call_in(r2)->context->parent, program);
    EXPECT_EQ(call_in(r2)->context->caller, program);
    EXPECT_TRUE(run(child, pas::SousEtape, r2));
    FEN_vTermineCodeFenetre(child);
    FEN_vTermineCodeFenetre(owner);
}

TEST_F(ProcessRuns, NoCodeRunsNothing) {
    FENCONTEXTE* w = bound_window("MAIN");
    APPELDIFFERE r{};
    const std::size_t before = VM_nNbContextes();
    EXPECT_EQ(FEN_nExecuteTraitement(w, nullptr, nullptr, 0, 197, nullptr, 0, &r), 0);
    EXPECT_EQ(VM_nNbContextes(), before);
}

// A refusal bit left set by an earlier process (an exit process, a lost
// activation) would otherwise refuse a later close whose "FEF" says nothing.
TEST_F(ProcessRuns, AProcessStartsWithTheRefusalBitClear) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    FEN_bSetBit400000(w, win::TRUE);
    APPELDIFFERE r{};
    const std::int16_t filled = FEN_nExecuteTraitement(w, nullptr, code(".proc FEF\n .notfunc\n END\n.end\n"), 0,
                                                       traitement::Fermeture, w, 0, &r);
    ASSERT_EQ(filled, pas::SousEtape);
    EXPECT_TRUE(FEN_bBit400000(w)) << "cleared when the code starts, not when the run is prepared";
    EXPECT_TRUE(run(w, filled, r));
    EXPECT_FALSE(FEN_bBit400000(w));
}

TEST_F(ProcessRuns, AnErrorWithoutHandlerInAChildResumesTheOwnersHandler) {
    FENCONTEXTE* owner = bound_window("OWNER");
    FENCONTEXTE* child = bound_window("CHILD", owner);
    ASSERT_TRUE(owner && child);
    child->owner = owner;
    // The owner's code is suspended inside a protected part; its handler
    // answers 7, the normal way 1.
    CELLULEVM result{};
    result.clear();
    VMCONTEXTE* program = start_program(owner,
                                        ".proc PROG\n .notfunc\n ONERROR GO\n PUSHI32 7\n RETVAL\n END\nGO:\n"
                                        " ENDGLOBALS\n PUSHI32 1\n RETVAL\n END\n.end\n",
                                        &result);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->handler_depth, 1);

    CHAMPOBJET* f = field(child, "BUTTON", 8);
    APPELDIFFERE r{};
    const std::int16_t filled = FEN_nExecuteTraitement(
        child, nullptr, code(".proc CLI\n PUSHI32 1\n PUSHI32 0\n DIV\n PUSHI32 0\n RETVAL\n END\n.end\n"), 0, 197, f,
        0, &r);
    ASSERT_EQ(filled, pas::SousEtape);
    EXPECT_EQ(call_in(r)->context->parent, program);
    const std::size_t boxes_before = win::msgbox::journal().size();
    run(child, filled, r);
    EXPECT_EQ(result.i32(), 7) << "the owner's handler ran";
    EXPECT_FALSE(owner->code_context) << "the owner's code ended in its handler";
    EXPECT_EQ(win::msgbox::journal().size(), boxes_before) << "a handled error shows no box";
    EXPECT_FALSE(EXE_bArretEnCours());
}

TEST_F(ProcessRuns, AnErrorNoHandlerTakesEndsTheRun) {
    FENCONTEXTE* w = bound_window("MAIN");
    APPELDIFFERE r{};
    const std::size_t before = VM_nNbContextes();
    const std::int16_t filled = FEN_nExecuteTraitement(
        w, nullptr, code(".proc CLI\n PUSHI32 1\n PUSHI32 0\n DIV\n PUSHI32 0\n RETVAL\n END\n.end\n"), 0, 197,
        nullptr, 0, &r);
    run(w, filled, r);
    EXPECT_TRUE(EXE_bArretEnCours()) << "the run ends";
    EXPECT_EQ(VM_nNbContextes(), before);
    EXE_SetArretEnCours(win::FALSE);
    VM_bSetTerminaison(win::FALSE);
}

} // namespace
} // namespace qx::test
