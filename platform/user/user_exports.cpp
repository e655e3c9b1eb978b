// USER's functions as exports of USER32, for code that finds them by name
// (GetProcAddress at start-up, calls into outside DLLs).
#include "win/module.h"
#include "win/paint.h"
#include "win/user.h"

namespace win {

namespace {

template <class F> FARPROC fn(F* f) { return reinterpret_cast<FARPROC>(f); }

const Export user32[] = {
    {"USER32.DLL", "SetScrollInfo", fn(&SetScrollInfo)},
    {"USER32.DLL", "GetScrollInfo", fn(&GetScrollInfo)},
    {"USER32.DLL", "GetSystemMetrics", fn(&GetSystemMetrics)},
    {"USER32.DLL", "MessageBoxA", fn(&MessageBoxA)},
    {"USER32.DLL", "MessageBeep", fn(&MessageBeep)},
};

} // namespace

} // namespace win
