// The text of a control's window, for drawing it.
#pragma once

#include "win/user.h"

#include <string>

namespace win::user {

inline std::string window_text(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    std::string t(static_cast<std::size_t>(n) + 1, '\0');
    GetWindowTextA(hwnd, t.data(), n + 1);
    t.resize(static_cast<std::size_t>(n));
    return t;
}

} // namespace win::user
