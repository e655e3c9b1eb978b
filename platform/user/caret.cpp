// The caret. Drawing it XORs its shape into the owner's client area, so
// drawing it twice takes it away again: a solid caret inverts its rectangle,
// a gray one XORs it with middle gray, a bitmap caret XORs the bitmap's
// pixels (the white of a monochrome bitmap inverts, its black leaves the
// screen alone). It blinks on a timer of the owner
// with a procedure of its own; BeginPaint takes it off the screen while the
// window paints (hooks.h) and EndPaint puts it back.
#include "user/hooks.h"

#include "win/caret.h"
#include "win/gdi.h"
#include "win/user.h"

namespace win {

namespace {

// The timer id of the blink; high enough to stay clear of a program's ids.
constexpr UINT_PTR blink_timer_id = 0x7FFF0CA1;

struct Caret {
    HWND owner = 0;
    int width = 0;
    int height = 0;
    POINT pos{0, 0};
    int hidden = 0;     // HideCaret count; 0 means shown
    bool drawn = false; // inverted on the screen now
    UINT blink = 500;
    bool gray = false;
    HBITMAP image = 0; // the caret's own copy of a bitmap caret
};

Caret& caret() {
    static Caret c;
    return c;
}

bool exists() {
    Caret& c = caret();
    if (c.owner && !IsWindow(c.owner)) {
        if (c.image)
            DeleteObject(c.image);
        c = Caret{0, 0, 0, {0, 0}, 0, false, c.blink, false, 0};
    }
    return c.owner != 0;
}

void invert() {
    Caret& c = caret();
    HDC dc = GetDC(c.owner);
    if (!dc)
        return;
    if (c.image) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, c.image);
        BitBlt(dc, c.pos.x, c.pos.y, c.width, c.height, mem, 0, 0, SRCINVERT);
        SelectObject(mem, old);
        DeleteDC(mem);
    } else if (c.gray) {
        HBRUSH gray = CreateSolidBrush(RGB(128, 128, 128));
        HGDIOBJ old = SelectObject(dc, gray);
        PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, PATINVERT);
        SelectObject(dc, old);
        DeleteObject(gray);
    } else {
        RECT r{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
        InvertRect(dc, &r);
    }
    ReleaseDC(c.owner, dc);
    c.drawn = !c.drawn;
}

void take_off() {
    if (caret().drawn)
        invert();
}

void blink_proc(HWND, UINT, UINT_PTR, DWORD) {
    if (!exists())
        return;
    if (caret().hidden == 0 || caret().drawn)
        invert();
}

// Shows the caret now and starts a full blink period from here.
void draw_and_restart() {
    Caret& c = caret();
    if (c.hidden != 0)
        return;
    if (!c.drawn)
        invert();
    SetTimer(c.owner, blink_timer_id, c.blink, blink_proc);
}

bool owns(HWND hwnd) { return exists() && (hwnd == 0 || hwnd == caret().owner); }

void paint_hide(HWND hwnd) {
    if (exists() && hwnd == caret().owner)
        HideCaret(hwnd);
}

void paint_show(HWND hwnd) {
    if (exists() && hwnd == caret().owner)
        ShowCaret(hwnd);
}

// The caret's copy of a bitmap, as 32-bit pixels (0 when it is no bitmap).
HBITMAP copy_bitmap(HBITMAP bitmap, int width, int height) {
    HBITMAP copy = CreateBitmap(width, height, 1, 32, nullptr);
    HDC src = CreateCompatibleDC(0), dst = CreateCompatibleDC(0);
    HGDIOBJ old_src = SelectObject(src, bitmap), old_dst = SelectObject(dst, copy);
    BitBlt(dst, 0, 0, width, height, src, 0, 0, SRCCOPY);
    SelectObject(src, old_src);
    SelectObject(dst, old_dst);
    DeleteDC(src);
    DeleteDC(dst);
    return copy;
}

} // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    if (!IsWindow(hwnd))
        return FALSE;
    bool gray = bitmap == static_cast<HBITMAP>(1);
    HBITMAP image = 0;
    if (bitmap && !gray) {
        BITMAP bm{};
        if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
            return FALSE; // GetObjectA has set the error
        width = bm.bmWidth;
        height = bm.bmHeight;
        image = copy_bitmap(bitmap, width, height);
        if (!image)
            return FALSE;
    }
    DestroyCaret();
    Caret& c = caret();
    // A width or height of 0 is the width of a window border.
    c.owner = hwnd;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.pos = {0, 0};
    c.hidden = 1;
    c.drawn = false;
    c.gray = gray;
    c.image = image;
    user::hooks().hide_caret = paint_hide;
    user::hooks().show_caret = paint_show;
    return TRUE;
}

BOOL DestroyCaret() {
    if (!exists())
        return FALSE;
    Caret& c = caret();
    take_off();
    KillTimer(c.owner, blink_timer_id);
    if (c.image)
        DeleteObject(c.image);
    c.image = 0;
    c.gray = false;
    c.owner = 0;
    c.hidden = 0;
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    if (!owns(hwnd))
        return FALSE;
    Caret& c = caret();
    if (c.hidden > 0 && --c.hidden == 0)
        draw_and_restart();
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    if (!owns(hwnd))
        return FALSE;
    Caret& c = caret();
    ++c.hidden;
    take_off();
    KillTimer(c.owner, blink_timer_id);
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!exists())
        return FALSE;
    Caret& c = caret();
    if (c.pos.x == x && c.pos.y == y)
        return TRUE;
    take_off();
    c.pos = {x, y};
    draw_and_restart();
    return TRUE;
}

BOOL GetCaretPos(POINT* point) {
    if (!point)
        return FALSE;
    *point = exists() ? caret().pos : POINT{0, 0};
    return exists();
}

UINT GetCaretBlinkTime() { return caret().blink; }

BOOL SetCaretBlinkTime(UINT ms) {
    if (ms == 0)
        return FALSE;
    caret().blink = ms;
    if (exists() && caret().hidden == 0)
        SetTimer(caret().owner, blink_timer_id, ms, blink_proc);
    return TRUE;
}

} // namespace win
