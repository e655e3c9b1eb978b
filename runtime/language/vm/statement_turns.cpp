#include "language/vm/statement_turns.h"

#include "language/values/currency.h"
#include "language/vm/element_statements.h"
#include "language/vm/fused_statements.h"
#include "language/vm/procedure.h"
#include "language/vm/statement_step_dispatch.h"
#include "language/vm/vm.h"

namespace qx {

[[gnu::flatten]] std::uint32_t run_statement_turns(const StatementStep* first, VARIABLEVM* locals) {
    const std::uint8_t* ip = reinterpret_cast<const std::uint8_t*>(first);
    StatementSlot slot[statement::kSlots + 1]; // an operator's second slot lies past the first
    std::int64_t acc = 0;                      // slot 0, whole numbers and currency
    double accf = 0;                           // slot 0, reals
    STEP_LABEL_TABLE();
#define LEAVE(offset) return static_cast<std::uint32_t>(offset)
#define LOOP_ROOM true
    // Every turn starts again at the first step (the run loop starts only
    // such a statement's turns here).
#if QX_THREADED_DISPATCH
    void* const again = step_labels[first->code];
#define LOOP_AGAIN(data)                                                                           \
    do {                                                                                           \
        ip = reinterpret_cast<const std::uint8_t*>(first);                                         \
        goto* again;                                                                               \
    } while (0)
#else
#define LOOP_AGAIN(data)                                                                           \
    do {                                                                                           \
        ip = reinterpret_cast<const std::uint8_t*>(first);                                         \
        RUN_STEP();                                                                                \
    } while (0)
#endif
    RUN_STEP();
#if !QX_THREADED_DISPATCH
next_step:
    switch (STEP_NOW->code) {
#endif
    // Only the run loop starts the turns.
    STEP(RunTurns) goto step_slow;
#include "language/vm/statement_steps.inc"
#if !QX_THREADED_DISPATCH
    default:
        goto step_slow;
    }
#endif
loop_declined:
    LEAVE(LoopData::back_edge_of(STEP_NOW[1]));
step_slow:
    return statement::kRefused;
#undef LEAVE
#undef LOOP_ROOM
#undef LOOP_AGAIN
}

} // namespace qx
