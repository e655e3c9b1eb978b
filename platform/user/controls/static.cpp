// The STATIC control: text, filled rectangles, frames, etched lines, icons
// and bitmaps. Without SS_NOTIFY it is transparent to the mouse (the window
// beneath gets the click); with it, clicks become STN_ notifications.
#include "user/controls/control_text.h"
#include "user/state.h"
#include "win/dialog_codes.h"
#include "win/gdi.h"
#include "win/static.h"
#include "win/syscolors.h"
#include "win/user.h"

#include <memory>
#include <string>

namespace win::user {

namespace {

// Paints a label, shape or picture chosen by the window's style, and keeps a font and an image
// handle for it in a StaticData record. static_proc attaches the record at WM_NCCREATE and drops
// it at WM_NCDESTROY; the handlers between reach it through data_of. Setting an image stores the
// handle and invalidates the window, and the drawing waits for WM_PAINT. There paint first asks
// the parent for a brush, then picks the drawing by the style's type.
struct StaticData {
    HFONT font = 0;
    HANDLE image = 0; // icon or bitmap
};

StaticData& data_of(HWND hwnd) { return control_data<StaticData>(hwnd, "Static"); }

// The type is a number in the low bits, not a set of flags, so it must be compared whole: SS_ICON
// is 3, which is also SS_CENTER (1) and SS_RIGHT (2) together.
DWORD type_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & SS_TYPEMASK; }

// The parent gets the control's id in the low word and the code in the high word. Without
// SS_NOTIFY nothing is sent, so callers need not test the style.
void notify(HWND hwnd, UINT code) {
    if (!(GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY))
        return;
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd)), static_cast<WORD>(code)),
                 static_cast<LPARAM>(hwnd));
}

void fill(HDC dc, const RECT& r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

void paint_text(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush) {
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    FillRect(dc, &client, brush);
    std::string text = window_text(hwnd);
    int n = static_cast<int>(text.size());
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_SINGLELINE; break;
    default: format |= DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so centring turns word wrapping off, even
    // for the types that asked for it above.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // Without a font of its own the control draws with the one already in the DC, and old_font
    // stays 0 so that nothing is put back.
    HGDIOBJ old_font = data_of(hwnd).font ? SelectObject(dc, data_of(hwnd).font) : 0;
    SetBkMode(dc, TRANSPARENT);
    // Comes after the parent's WM_CTLCOLORSTATIC handler has run, so gray replaces any text colour
    // that handler set.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT r = client;
    DrawTextA(dc, text.c_str(), n, &r, format);
    if (old_font)
        SelectObject(dc, old_font);
}

void paint_image(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush, bool icon) {
    // Filled before the image is looked at, so a control without one still shows its background.
    FillRect(dc, &client, brush);
    HANDLE image = data_of(hwnd).image;
    if (!image)
        return;
    bool centre = GetWindowLongA(hwnd, GWL_STYLE) & SS_CENTERIMAGE;
    if (icon) {
        ICONINFO info{};
        int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
        if (GetIconInfo(image, &info)) {
            BITMAP bm{};
            if (GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm)) {
                w = bm.bmWidth;
                // An icon without a colour bitmap keeps two masks one above the other in hbmMask,
                // so a bitmap 64 rows high means an icon of 32.
                h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
            }
            // GetIconInfo makes new bitmaps that the caller must delete; left alone, they would
            // leak at each paint.
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
        }
        // A 32 pixel icon in a client 100 wide starts at x = 34. In one 20 wide it starts at -6
        // and is cut on both sides.
        int x = centre ? (client.right - w) / 2 : 0, y = centre ? (client.bottom - h) / 2 : 0;
        DrawIconEx(dc, x, y, image, w, h, 0, 0, DI_NORMAL);
        return;
    }
    BITMAP bm{};
    if (!GetObjectA(image, sizeof bm, &bm))
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, image);
    int x = centre ? (client.right - bm.bmWidth) / 2 : 0, y = centre ? (client.bottom - bm.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so it is taken out before the memory DC
    // goes. The image itself is not deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void paint(HWND hwnd, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    HWND parent = GetParent(hwnd);
    auto brush = static_cast<HBRUSH>(
        SendMessageA(parent ? parent : hwnd, WM_CTLCOLORSTATIC, static_cast<WPARAM>(dc), static_cast<LPARAM>(hwnd)));
    // A parent that answers with no brush gets the button face colour, so the text and image
    // painters have a brush to fill with.
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    switch (type_of(hwnd)) {
    case SS_BLACKRECT: fill(dc, client, COLOR_3DDKSHADOW); break;
    case SS_GRAYRECT: fill(dc, client, COLOR_3DSHADOW); break;
    case SS_WHITERECT: fill(dc, client, COLOR_3DHILIGHT); break;
    case SS_BLACKFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_3DHILIGHT)); break;
    case SS_ETCHEDHORZ: {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT: {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME: {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        break;
    }
    case SS_ICON: paint_image(hwnd, dc, client, brush, true); break;
    case SS_BITMAP: paint_image(hwnd, dc, client, brush, false); break;
    default: paint_text(hwnd, dc, client, brush); break;
    }
}

// Hands the previous handle back without deleting it, so freeing it is left to the sender of the
// message.
HANDLE set_image(HWND hwnd, HANDLE image) {
    HANDLE old = data_of(hwnd).image;
    data_of(hwnd).image = image;
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

} // namespace

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
    case WM_NCCREATE:
        set_control_record(hwnd, std::make_unique<StaticData>(), "Static");
        break;
    case WM_NCDESTROY:
        // StaticData holds plain handles and has no destructor, so dropping it deletes neither the
        // font nor the image.
        drop_control_state(hwnd);
        break;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // HTTRANSPARENT sends the mouse on to the window beneath, so the button cases below depend
        // on SS_NOTIFY being set.
        if (!(GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY))
            return HTTRANSPARENT;
        return HTCLIENT;
    case WM_LBUTTONDOWN:
        notify(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        notify(hwnd, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        notify(hwnd, wparam ? STN_ENABLE : STN_DISABLE);
        // Disabled text is drawn gray, so a change of state needs a repaint.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills all of it
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_GETFONT: {
        LRESULT r = 0;
        text_and_font_message(hwnd, msg, wparam, lparam, data_of(hwnd).font, TRUE, r);
        return r;
    }
    case STM_SETICON:
        return static_cast<LRESULT>(set_image(hwnd, static_cast<HANDLE>(wparam)));
    case STM_GETICON:
        return static_cast<LRESULT>(data_of(hwnd).image);
    case STM_SETIMAGE:
        // The kind is checked but not stored: the control's style decides whether paint treats the
        // handle as an icon or a bitmap. Here the handle is in lparam, while STM_SETICON has it in
        // wparam.
        if (wparam != IMAGE_BITMAP && wparam != IMAGE_ICON)
            return 0;
        return static_cast<LRESULT>(set_image(hwnd, static_cast<HANDLE>(lparam)));
    case STM_GETIMAGE:
        return static_cast<LRESULT>(data_of(hwnd).image);
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win::user
