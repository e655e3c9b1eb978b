// Ending the process, through one exit routine that tests can intercept.
#pragma once

#include "win/types.h"

#include <functional>
#include <string>

namespace win {

// Called with the exit code before the process ends. A hook that returns
// lets the process end; a test hook throws to get control back.
using ExitHook = std::function<void(UINT code)>;

// Installs a hook (an empty one removes it) and answers the previous one.
ExitHook set_exit_hook(ExitHook hook);

// Thrown by the hook that tests install with catch_exits().
struct ProcessExit {
    UINT code;
    std::string text; // the text of FatalAppExitA, empty otherwise
};

// Installs a hook that throws ProcessExit instead of ending the process.
void catch_exits();

[[noreturn]] void ExitProcess(UINT code);
// Reports the text (on standard error and in the message-box journal) and
// ends the process with code 3 (aborts in the fuzz build, so that the fuzzer
// keeps the input).
[[noreturn]] void FatalAppExitA(UINT action, LPCSTR text);

} // namespace win
