// Where the menu and caret modules plug into the window system. Each hook is
// optional: without it the window system does without (an empty menu-bar
// strip, a beep for an Alt+key no menu takes, no caret to hide).
#pragma once

#include "win/types.h"

namespace win::user {

struct Hooks {
    // Draws the menu bar of a top-level window into its window DC, inside
    // `bar` (window coordinates).
    void (*paint_menu_bar)(HWND hwnd, HDC dc, const RECT& bar) = nullptr;
    // WM_SYSCOMMAND SC_KEYMENU or SC_MOUSEMENU reaching DefWindowProcA;
    // answers whether a menu took it.
    bool (*menu_command)(HWND hwnd, WPARAM cmd, LPARAM lparam) = nullptr;
    // BeginPaint hides the caret of the window and EndPaint shows it again.
    void (*hide_caret)(HWND hwnd) = nullptr;
    void (*show_caret)(HWND hwnd) = nullptr;
};

Hooks& hooks();

} // namespace win::user
