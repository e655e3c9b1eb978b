// A record of the text calls made on DCs, so that tests can check what text
// was drawn where without comparing glyph pixels.
#pragma once

#include "win/gdi_types.h"

#include <string>
#include <vector>

namespace win {

struct TextCall {
    enum Kind { TextOut, ExtTextOut, DrawText } kind;
    HDC dc;
    HWND window;     // of a window DC, 0 otherwise
    std::string text; // as given (Windows-1252, prefixes kept)
    POINT at;        // TextOut / ExtTextOut reference point, logical
    RECT rect;       // ExtTextOut / DrawText rectangle, logical (zeros when none)
    UINT flags;      // ExtTextOut options / DrawText format
    COLORREF text_color, bk_color;
    int bk_mode;
};

// Off at start. Turning it on or off keeps what was recorded.
void record_text_calls(bool on);
const std::vector<TextCall>& recorded_text_calls();
void clear_recorded_text_calls();

} // namespace win
