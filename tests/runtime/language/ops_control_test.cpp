// Loops and the results of built-in functions.
#include "ops_test_kit.h"

#include "language/values/conversions.h"

namespace qx::test {
namespace {

class ControlTest : public OpsTest {};

TEST_F(ControlTest, TableOfCases) {
    const OpCase cases[] = {
        // An upward loop from 1 to 0 runs zero times.
        {".local I i32\n .local N i32\n PUSHI32 1\n ST.I32 I\nTOP:\n PUSHI32 0\n FOR.TEST.I32 I, 1, DONE\n"
         " INCL.I32 N\n FOR.STEP.I32 I, 1, TOP\nDONE:\n LD.I32 N",
         "i32 0", nullptr},
        // Upward from 1 to 10 by 3: 1, 4, 7, 10.
        {".local I i32\n .local N i32\n PUSHI32 1\n ST.I32 I\nTOP:\n PUSHI32 10\n FOR.TEST.I32 I, 1, DONE\n"
         " INCL.I32 N\n FOR.STEP.I32 I, 3, TOP\nDONE:\n LD.I32 N",
         "i32 4", nullptr},
        // Downward with the general test and step.
        {".local I i32\n .local N i32\n PUSHI32 5\n ST.I32 I\nTOP:\n PUSHI16 1\n FOR.TEST I, 0, DONE\n"
         " INCL.I32 N\n FOR.STEP I, -2, TOP\nDONE:\n LD.I32 N",
         "i32 3", nullptr},
        // A real variable with a real step: 0, 0.5, 1, 1.5, 2.
        {".local X r8\n .local N i32\n PUSHR8 0\n ST.8 X\nTOP:\n PUSHI16 2\n FOR.TEST X, 1, DONE\n"
         " INCL.I32 N\n FOR.STEP.R8 X, 0.5, TOP\nDONE:\n LD.I32 N",
         "i32 5", nullptr},
        // An integer variable takes a real step truncated.
        {".local I i16\n .local N i32\n PUSHI16 0\n ST.I16 I\nTOP:\n PUSHI16 5\n FOR.TEST I, 1, DONE\n"
         " INCL.I32 N\n FOR.STEP.R8 I, 2.9, TOP\nDONE:\n LD.I32 N",
         "i32 3", nullptr},
        // A 16-bit variable at 32767 wraps and does not end by itself: a
        // counter stops it.
        {".local I i16\n .local N i32\n PUSHI16 32760\n ST.I16 I\nTOP:\n PUSHI16 32767\n FOR.TEST.I16 I, 1, DONE\n"
         " INCL.I32 N\n LD.I32 N\n PUSHI32 20\n EQ.I32\n JZ.I16 STEP\n JMP DONE\nSTEP:\n"
         " FOR.STEP.I16 I, 1, TOP\nDONE:\n LD.I32 N",
         "i32 20", nullptr},
        {".local S str\n FOR.STEP S, 1, 0\n PUSHI16 0", "error 4526", nullptr, "S"},
        {".local S str\n PUSHI16 1\n FOR.TEST.I16 S, 1, 0\n PUSHI16 0", "error 4526", nullptr},
        // The result of a built-in function.
        {"RESULT", "error 2717", nullptr},
        {"NORESULT\n PUSHI16 4", "i16 4", nullptr},
        // Conditions.
        {"PUSHR8 -0.0\n JZ Z\n PUSHI16 1\n JMP OUT\nZ:\n PUSHI16 0\nOUT:", "i16 0", nullptr},
        {"PUSHSTR \"x\"\n JZ Z\nZ:\n PUSHI16 0", "error 2713", nullptr, "une condition"},
    };
    run_cases(cases);
}

TEST_F(ControlTest, ResultCellIsTakenOnce) {
    store.add(".proc P\n RESULT\n RESULT\n DROP2\n PUSHI16 0\n RETVAL\n END\n.end\n");
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, store.find("P"));
    ASSERT_NE(ctx, nullptr);
    std::int32_t v = 41;
    VM_vSetResultat(ctx, type::I32, 4, &v);
    ctx->frame_mode = -1;
    ctx = VM_pExecuteContexte(ctx, 0);
    // The second RESULT finds the cell cleared.
    ASSERT_NE(ctx, nullptr);
    ASSERT_NE(ctx->error, nullptr);
    EXPECT_EQ(ctx->error->message_id, 2717u);
    VM_bRelacheContexte(ctx);
}

} // namespace
} // namespace qx::test
