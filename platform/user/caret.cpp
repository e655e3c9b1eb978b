// The caret. Drawing it inverts its rectangle in the owner's client area, so
// drawing it twice takes it away again. It blinks on a timer of the owner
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
};

Caret& caret() {
    static Caret c;
    return c;
}

bool exists() {
    Caret& c = caret();
    if (c.owner && !IsWindow(c.owner))
        c = Caret{0, 0, 0, {0, 0}, 0, false, c.blink};
    return c.owner != 0;
}

void invert() {
    Caret& c = caret();
    HDC dc = GetDC(c.owner);
    if (!dc)
        return;
    RECT r{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
    InvertRect(dc, &r);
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

} // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    if (!IsWindow(hwnd))
        return FALSE;
    DestroyCaret();
    Caret& c = caret();
    if (bitmap && bitmap != static_cast<HBITMAP>(1)) {
        BITMAP bm{};
        if (GetObjectA(bitmap, sizeof bm, &bm)) {
            width = bm.bmWidth;
            height = bm.bmHeight;
        }
    }
    // A width or height of 0 is the width of a window border.
    c.owner = hwnd;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.pos = {0, 0};
    c.hidden = 1;
    c.drawn = false;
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
