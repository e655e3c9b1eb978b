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

// WM_SETTEXT, WM_SETFONT and WM_GETFONT as a drawn control answers them: the
// text is kept by the default procedure, the font by the control, and either
// change repaints it (erasing the background when `erase`). Answers false for
// any other message.
inline bool text_and_font_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, HFONT& font,
                                  BOOL erase, LRESULT& result) {
    switch (msg) {
    case WM_SETTEXT:
        result = DefWindowProcA(hwnd, msg, wparam, lparam);
        InvalidateRect(hwnd, nullptr, erase);
        return true;
    case WM_SETFONT:
        font = static_cast<HFONT>(wparam);
        if (LOWORD(lparam))
            InvalidateRect(hwnd, nullptr, erase);
        result = 0;
        return true;
    case WM_GETFONT:
        result = static_cast<LRESULT>(font);
        return true;
    default:
        return false;
    }
}

} // namespace win::user
