// The classic Windows colour scheme, fixed and documented in docs/gdi.md.
#include "gdi/gdi_internal.h"
#include "win/syscolors.h"

#include <array>

namespace win {

using namespace gdi;

namespace {

constexpr std::array<COLORREF, SYS_COLOR_COUNT> kClassic = {
    RGB(192, 192, 192), // SCROLLBAR
    RGB(0, 128, 128),   // BACKGROUND
    RGB(0, 0, 128),     // ACTIVECAPTION
    RGB(128, 128, 128), // INACTIVECAPTION
    RGB(192, 192, 192), // MENU
    RGB(255, 255, 255), // WINDOW
    RGB(0, 0, 0),       // WINDOWFRAME
    RGB(0, 0, 0),       // MENUTEXT
    RGB(0, 0, 0),       // WINDOWTEXT
    RGB(255, 255, 255), // CAPTIONTEXT
    RGB(192, 192, 192), // ACTIVEBORDER
    RGB(192, 192, 192), // INACTIVEBORDER
    RGB(128, 128, 128), // APPWORKSPACE
    RGB(0, 0, 128),     // HIGHLIGHT
    RGB(255, 255, 255), // HIGHLIGHTTEXT
    RGB(192, 192, 192), // BTNFACE
    RGB(128, 128, 128), // BTNSHADOW
    RGB(128, 128, 128), // GRAYTEXT
    RGB(0, 0, 0),       // BTNTEXT
    RGB(192, 192, 192), // INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // BTNHIGHLIGHT
    RGB(0, 0, 0),       // 3DDKSHADOW
    RGB(223, 223, 223), // 3DLIGHT
    RGB(0, 0, 0),       // INFOTEXT
    RGB(255, 255, 225), // INFOBK
    RGB(180, 180, 180), // 25, unused
    RGB(0, 0, 255),     // HOTLIGHT
    RGB(16, 132, 208),  // GRADIENTACTIVECAPTION
    RGB(181, 181, 181), // GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),     // MENUHILIGHT
    RGB(192, 192, 192), // MENUBAR
};

struct SysColors {
    std::array<COLORREF, SYS_COLOR_COUNT> colors = kClassic;
    std::array<HBRUSH, SYS_COLOR_COUNT> brushes{};
};

SysColors& sys() {
    static SysColors s;
    return s;
}

// System brushes are stock-like: a solid brush whose colour follows the scheme.
Brush* sys_brush(int i) {
    SysColors& s = sys();
    if (!brush_of(s.brushes[std::size_t(i)])) {
        auto b = std::make_unique<Brush>();
        b->stock = true;
        b->color = s.colors[std::size_t(i)];
        s.brushes[std::size_t(i)] = objects().add(std::move(b));
    }
    return brush_of(s.brushes[std::size_t(i)]);
}

} // namespace

DWORD GetSysColor(int i) {
    if (i < 0 || i >= SYS_COLOR_COUNT)
        return 0;
    return sys().colors[std::size_t(i)];
}

HBRUSH GetSysColorBrush(int i) {
    if (i < 0 || i >= SYS_COLOR_COUNT)
        return 0;
    sys_brush(i);
    return sys().brushes[std::size_t(i)];
}

BOOL set_sys_colors(int count, const int* indices, const COLORREF* colors) {
    if (count < 0 || (count && (!indices || !colors)))
        return FALSE;
    for (int k = 0; k < count; ++k) {
        int i = indices[k];
        if (i < 0 || i >= SYS_COLOR_COUNT)
            continue;
        sys().colors[std::size_t(i)] = colors[k] & 0xFFFFFF;
        if (Brush* b = brush_of(sys().brushes[std::size_t(i)]))
            b->color = colors[k] & 0xFFFFFF;
    }
    return TRUE;
}

void reset_sys_colors() {
    for (int i = 0; i < SYS_COLOR_COUNT; ++i) {
        sys().colors[std::size_t(i)] = kClassic[std::size_t(i)];
        if (Brush* b = brush_of(sys().brushes[std::size_t(i)]))
            b->color = kClassic[std::size_t(i)];
    }
}

} // namespace win
