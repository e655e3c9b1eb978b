// The turns of a FOR loop whose body is one fused statement, run in a
// function of their own: the statement's steps and its back-edge, turn
// after turn, until the loop ends or a step or check declines. Out of the
// run loop, the accumulator and the step cursor keep registers of their
// own (in the run loop, which any computed jump may reach anywhere, the
// compiler keeps the accumulator in memory), and the call is made once per
// loop rather than once per turn.
#pragma once

#include <cstdint>

namespace qx {

struct StatementStep;
struct VARIABLEVM;

namespace statement {
// What run_statement_turns gives when a step refused on a turn's start:
// nothing of that turn has changed, the statement's instructions run.
inline constexpr std::uint32_t kRefused = 0xFFFFFFFF;
} // namespace statement

// Runs the statement whose first step is `first` (after its RunTurns step)
// on the activation's locals, turn after turn, the stack having the cell
// the back-edge's test needs (nothing in the turns moves the stack). Gives
// the code offset of the instruction that runs next: the loop's exit, the
// back-edge's own instructions when one of its checks failed, or
// statement::kRefused.
std::uint32_t run_statement_turns(const StatementStep* first, VARIABLEVM* locals);

} // namespace qx
