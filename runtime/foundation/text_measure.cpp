/*
 * Measures a text on the screen's device context, without drawing it, in the message font read
 * from the system's non-client metrics.
 */
#include "foundation/text_measure.h"

#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/paint.h"
#include "win/user.h"

namespace qx {

win::BOOL GDI_bMesureTexteMessage(const char* text, int* width, int* height) {
    win::NONCLIENTMETRICSA m{};
    m.cbSize = sizeof m;
    win::SystemParametersInfoA(win::SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    win::HFONT font = win::CreateFontIndirectA(&m.lfMessageFont);
    win::HDC dc = win::GetDC(0);
    win::HGDIOBJ previous = win::SelectObject(dc, font);
    win::RECT r{0, 0, 0, 0};
    win::DrawTextA(dc, text ? text : "", -1, &r, win::DT_CALCRECT | win::DT_SINGLELINE | win::DT_VCENTER);
    // The font must leave the context before it is deleted, since GDI objects must not be deleted
    // while selected.
    win::SelectObject(dc, previous);
    win::ReleaseDC(0, dc);
    win::DeleteObject(font);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return win::TRUE;
}

} // namespace qx
