#include "win/process.h"

#include "win/user.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace win {

namespace {
ExitHook& hook() {
    static ExitHook h;
    return h;
}
thread_local std::string fatal_text;
} // namespace

ExitHook set_exit_hook(ExitHook h) {
    ExitHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

void catch_exits() {
    set_exit_hook([](UINT code) { throw ProcessExit{code, fatal_text}; });
}

static void run_hook(UINT code) {
    if (hook())
        hook()(code);
}

void ExitProcess(UINT code) {
    fatal_text.clear();
    run_hook(code);
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(code));
}

void FatalAppExitA(UINT, LPCSTR text) {
    fatal_text = text ? text : "";
    std::fprintf(stderr, "fatal: %s\n", fatal_text.c_str());
    msgbox::record_fatal(fatal_text.c_str());
    run_hook(3);
    std::fflush(nullptr);
#if QX_FUZZ
    // Under the fuzzer a fatal end is a fault found: abort, so that the
    // input that led to it is recorded.
    std::abort();
#else
    std::_Exit(3);
#endif
}

} // namespace win
