// The caret: one per thread, owned by a window, drawn by inverting its
// rectangle in the owner's client area and blinking on the system clock.
#pragma once

#include "win/types.h"

namespace win {

// `bitmap` 0 gives a solid caret (its rectangle inverted), (HBITMAP)1 a gray
// one (XOR with middle gray); any other bitmap gives the caret its shape and
// size (its pixels XOR-ed; the caret keeps a copy, so the caller may delete
// it). FALSE for a bitmap that is none. The caret starts hidden.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Each HideCaret needs one ShowCaret; hwnd 0 means the owner, whatever it is.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
// Client coordinates of the owner.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

} // namespace win
