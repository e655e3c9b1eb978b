// What a control answers to WM_GETDLGCODE, and the group navigation of
// dialog keyboards (arrow keys among the controls of a WS_GROUP group).
#pragma once

#include "win/types.h"

namespace win {

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The next (or, with `previous`, the preceding) visible and enabled control
// of the group of `control` among the children of `dialog`, wrapping inside
// the group: a group runs from a child with WS_GROUP to the child before the
// next one with WS_GROUP. `control` 0 starts from the first child. Answers
// `control` itself when it is the only one, 0 for a bad handle.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

} // namespace win
