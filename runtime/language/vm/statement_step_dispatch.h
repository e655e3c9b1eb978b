// How the functions that run a fused statement's steps (the run loop, and
// the turns of a loop whose body is one statement) go from step to step:
// threaded with GNU C++ (one indirect jump per step through the function's
// table `step_labels`), a switch on the step's code at `next_step`
// otherwise. The step cursor is `ip`. Included only by those functions'
// files.
#pragma once

#ifndef QX_THREADED_DISPATCH
#if defined(__GNUC__)
#define QX_THREADED_DISPATCH 1
#else
#define QX_THREADED_DISPATCH 0
#endif
#endif

// The running step.
#define STEP_NOW (reinterpret_cast<const StatementStep*>(ip))
#if QX_THREADED_DISPATCH
// The table of the steps' labels, by code.
#define STEP_LABEL_TABLE()                                                                         \
    static void* const step_labels[] = {QX_STATEMENT_STEPS(STEP_LABEL_ENTRY)}
#define STEP_LABEL_ENTRY(name) &&step_##name,
#define STEP(name) step_##name:
#define RUN_STEP() goto* step_labels[STEP_NOW->code]
#else
#define STEP_LABEL_TABLE() static_assert(true)
#define STEP(name) case statement::name:
#define RUN_STEP() goto next_step
#endif
#define NEXT_STEP()                                                                                \
    do {                                                                                           \
        ip += sizeof(StatementStep);                                                               \
        RUN_STEP();                                                                                \
    } while (0)
