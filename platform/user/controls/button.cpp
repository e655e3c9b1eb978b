// The BUTTON control: push buttons, check boxes (two and three states),
// radio buttons, group boxes and owner-drawn buttons, in the classic 3-D
// look. A press captures the mouse; the release inside (or the space bar's
// release) clicks: auto styles change their check, then BN_CLICKED goes to
// the parent. Arrow keys on a radio button walk its group (WS_GROUP bounds)
// as a dialog's keyboard does.
#include "user/controls/control_text.h"
#include "user/state.h"
#include "win/button.h"
#include "win/dialog_codes.h"
#include "win/gdi.h"
#include "win/owner_draw.h"
#include "win/rect.h"
#include "win/syscolors.h"
#include "win/user.h"

#include <memory>
#include <string>

namespace win::user {

namespace {

// Runs a button from its window messages, with button_proc as the entry point. The ButtonData
// record is attached at WM_NCCREATE and dropped at WM_NCDESTROY, and the handlers between rely on
// it. Mouse and keyboard input changes the pushed bit through set_pushed and ends in click, which
// updates the check and tells the parent. Changes of state either invalidate the window, so that
// paint draws it from the record, or, for a visible owner-drawn button, ask the parent to draw at
// once.
struct ButtonData {
    UINT state = 0; // BST_* bits: the check in the low two, pushed, focus
    HFONT font = 0;
};

ButtonData& data_of(HWND hwnd) { return control_data<ButtonData>(hwnd, "Button"); }

constexpr int box_size = 13;

DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }
// The type is one number in the masked bits, not a set of flags, so it is compared with ==.
DWORD type_of(HWND h) { return style_of(h) & BS_TYPEMASK; }
// The reference leads into the window's record and must not be used once the record is dropped.
UINT& state_of(HWND h) { return data_of(h).state; }

// The parent gets the control's id in the low word, the code in the high word and the window
// handle in lparam. SendMessageA returns only after the parent has handled it, and the parent may
// do anything meanwhile, even destroy the button.
void notify(HWND hwnd, UINT code) {
    SendMessageA(GetParent(hwnd), WM_COMMAND,
                 MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd)), static_cast<WORD>(code)),
                 static_cast<LPARAM>(hwnd));
}

bool is_radio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void set_check(HWND hwnd, UINT check) {
    UINT& s = state_of(hwnd);
    // Setting the same check again causes no repaint.
    if ((s & 3) == check)
        return;
    // Only the low two bits change. A pushed, focused button (4 + 8 = 12) that gets checked goes
    // to 13.
    s = (s & ~3u) | (check & 3);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The other auto-radio buttons of the group lose their check: the group runs
// from the sibling with WS_GROUP at or before this one to the next WS_GROUP.
void uncheck_group(HWND hwnd) {
    HWND first = hwnd;
    // Walks back to the start of the group. With siblings A (WS_GROUP), B, C and D (WS_GROUP) and
    // C clicked, first moves to B and then A. Without any WS_GROUP it ends at the first sibling.
    for (HWND h = hwnd; h && !(style_of(h) & WS_GROUP);) {
        HWND prev = GetWindow(h, GW_HWNDPREV);
        if (!prev)
            break;
        first = h = prev;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The first window usually carries WS_GROUP itself, so only a later one ends the group; in
        // the example, D.
        if (h != first && (style_of(h) & WS_GROUP))
            break;
        // BM_SETCHECK changes only the button it is sent to and never comes back here, so the
        // buttons do not uncheck each other in a loop.
        if (h != hwnd && type_of(h) == BS_AUTORADIOBUTTON)
            SendMessageA(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void click(HWND hwnd) {
    switch (type_of(hwnd)) {
    // Any check, the third state included, turns to unchecked.
    case BS_AUTOCHECKBOX: set_check(hwnd, (state_of(hwnd) & 3) ? BST_UNCHECKED : BST_CHECKED); break;
    // The check runs 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: set_check(hwnd, ((state_of(hwnd) & 3) + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        set_check(hwnd, BST_CHECKED);
        uncheck_group(hwnd);
        break;
    // The other types keep their check; for a plain check box or radio button the parent changes
    // it on BN_CLICKED.
    default: break;
    }
    // The notice goes last, so a parent that asks for the check in its handler gets the new one,
    // and nothing here touches the button after the parent has run.
    notify(hwnd, BN_CLICKED);
}

// Tells a dialog's keyboard handling what kind of control this is. arrow_in_group compares the
// answer for radio buttons exactly, so added bits there would stop arrow keys from clicking.
LRESULT dialog_code(HWND hwnd) {
    switch (type_of(hwnd)) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

// An arrow key on a radio button moves the focus to the next (Down, Right)
// or previous (Up, Left) control of its group, as a dialog's keyboard does;
// an auto-radio button reached that way is clicked (checked, the others of
// its group unchecked, BN_CLICKED). Answers whether the key was taken.
bool arrow_in_group(HWND hwnd, WPARAM vk) {
    if (!is_radio(type_of(hwnd)) || (vk != VK_UP && vk != VK_DOWN && vk != VK_LEFT && vk != VK_RIGHT))
        return false;
    HWND parent = GetParent(hwnd);
    HWND next = parent ? GetNextDlgGroupItem(parent, hwnd, vk == VK_UP || vk == VK_LEFT) : 0;
    // With nowhere to go the key still counts as taken, so it does not reach DefWindowProcA.
    if (!next || next == hwnd)
        return true;
    SetFocus(next);
    // The focus change has run other handlers by now. The click is sent only if the target still
    // answers as a plain radio button and is not checked yet, so arriving at a checked button
    // sends no second BN_CLICKED.
    if (type_of(next) == BS_AUTORADIOBUTTON && IsWindow(next) &&
        SendMessageA(next, WM_GETDLGCODE, 0, 0) == (DLGC_BUTTON | DLGC_RADIOBUTTON) &&
        SendMessageA(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
        SendMessageA(next, BM_CLICK, 0, 0);
    return true;
}

// The owner-draw record of the button's present state.
DRAWITEMSTRUCT draw_item(HWND hwnd, HDC dc, UINT action) {
    RECT client;
    GetClientRect(hwnd, &client);
    const UINT state = state_of(hwnd);
    // The state bits come from the record at this moment, so callers change the record before they
    // build the structure.
    return DRAWITEMSTRUCT{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, action,
                          (state & BST_PUSHED ? ODS_SELECTED : 0u) | (state & BST_FOCUS ? ODS_FOCUS : 0u) |
                              (IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED),
                          hwnd, dc, client, 0};
}

void send_draw_item(HWND hwnd, DRAWITEMSTRUCT& di) {
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
}

// A change of the pushed state (ODA_SELECT) or of the focus (ODA_FOCUS):
// an owner-drawn button asks its parent at once to draw only what changed,
// any other button is painted again.
void state_changed(HWND hwnd, UINT action) {
    // A hidden owner-drawn button is only invalidated, so its parent is not asked to draw
    // something that cannot be seen.
    if (type_of(hwnd) != BS_OWNERDRAW || !IsWindowVisible(hwnd)) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    DRAWITEMSTRUCT di = draw_item(hwnd, dc, action);
    send_draw_item(hwnd, di);
    ReleaseDC(hwnd, dc);
}

void set_pushed(HWND hwnd, bool on) {
    UINT& s = state_of(hwnd);
    bool was = s & BST_PUSHED;
    // Mouse moves and a repeating space key call this again and again; only a real change draws.
    if (was == on)
        return;
    // The bit is stored before drawing, because draw_item reads it back.
    s = on ? (s | BST_PUSHED) : (s & ~BST_PUSHED);
    state_changed(hwnd, ODA_SELECT);
}

void draw_check_mark(HDC dc, const RECT& box, UINT check) {
    // A tick of three-pixel-thick strokes in the window text colour (gray
    // for the third state).
    COLORREF c = GetSysColor(check == BST_INDETERMINATE ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    // For a box at 0,0 the first stroke runs from 3,5 down to 5,7 and up towards 10,2. The next
    // two passes repeat it one pixel lower each, which gives the thickness.
    int x = box.left + 3, y = box.top + 5;
    for (int i = 0; i < 3; ++i) {
        MoveToEx(dc, x, y + i, nullptr);
        LineTo(dc, x + 2, y + 2 + i);
        LineTo(dc, x + 7, y - 3 + i);
    }
    // The old pen goes back first, since a pen must not be deleted while it is selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void paint(HWND hwnd, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    DWORD style = style_of(hwnd);
    DWORD type = style & BS_TYPEMASK;
    UINT state = state_of(hwnd);
    HFONT font = data_of(hwnd).font;
    // old_font stays 0 when the button has no font of its own, and then nothing is put back at the
    // end.
    HGDIOBJ old_font = font ? SelectObject(dc, font) : 0;
    HWND parent = GetParent(hwnd);
    // The parent may choose the background brush and change the DC's colours here. A button
    // without a parent asks itself.
    auto brush = static_cast<HBRUSH>(SendMessageA(parent ? parent : hwnd, WM_CTLCOLORBTN,
                                                  static_cast<WPARAM>(dc), static_cast<LPARAM>(hwnd)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    std::string text = window_text(hwnd);
    // The text settings come after the parent's answer and so override any it made in the DC.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    bool focus = state & BST_FOCUS;

    if (type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT di = draw_item(hwnd, dc, ODA_DRAWENTIRE);
        send_draw_item(hwnd, di);
    } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        RECT r = client;
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            // The default button's dark frame takes the outer pixel, so the edge and the focus
            // rectangle move in by one.
            InflateRect(&r, -1, -1);
        }
        if (state & BST_PUSHED) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        } else {
            RECT e = r;
            DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
        }
        RECT t = r;
        // The text moves one pixel right and down with the press.
        if (state & BST_PUSHED)
            OffsetRect(&t, 1, 1);
        DrawTextA(dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focus) {
            RECT f = r;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    } else if (type == BS_GROUPBOX) {
        FillRect(dc, &client, brush);
        SIZE ext{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &ext);
        RECT frame = client;
        // The frame's top line runs through the middle of the caption: text 16 pixels high puts it
        // 8 below the top.
        frame.top += ext.cy / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            // Clears a gap in the frame for the caption. Text 40 wide gets a strip from 8 to 50
            // and is drawn from 9, which leaves a pixel free on each side.
            RECT t{client.left + 8, client.top, client.left + 10 + ext.cx, client.top + ext.cy};
            FillRect(dc, &t, brush);
            t.left += 1;
            DrawTextA(dc, text.c_str(), -1, &t, DT_SINGLELINE);
        }
    } else {
        // Check boxes and radio buttons: the box, then the text beside it.
        FillRect(dc, &client, brush);
        bool left_text = style & BS_LEFTTEXT;
        // Centres the box: a client height of 21 gives (21 - 13) / 2 = 4, so it runs from 4 to 17.
        int top = (client.bottom - box_size) / 2;
        RECT box = left_text ? RECT{client.right - box_size, top, client.right, top + box_size}
                             : RECT{0, top, box_size, top + box_size};
        UINT check = state & 3;
        if (is_radio(type)) {
            SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
            HGDIOBJ old = SelectObject(dc, pen);
            Ellipse(dc, box.left, box.top, box.right, box.bottom);
            if (check) {
                SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
                // An inset of 4 on each side leaves a dot of 5 pixels in the 13-pixel circle.
                Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
            }
            SelectObject(dc, old);
            DeleteObject(pen);
        } else {
            RECT inner = box;
            FillRect(dc, &inner, GetSysColorBrush(state & BST_PUSHED ? COLOR_BTNFACE : COLOR_WINDOW));
            RECT e = box;
            DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
            if (check)
                draw_check_mark(dc, box, check);
        }
        // Four pixels separate the box from the text, on whichever side the text stands.
        RECT t = left_text ? RECT{0, 0, box.left - 4, client.bottom} : RECT{box.right + 4, 0, client.right, client.bottom};
        RECT measured = t;
        // DT_CALCRECT measures without drawing, and works on a copy so that t keeps its left edge
        // for the line below.
        DrawTextA(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
        int h = measured.bottom - measured.top;
        RECT line{t.left, (client.bottom - h) / 2, t.left + (measured.right - measured.left), (client.bottom - h) / 2 + h};
        DrawTextA(dc, text.c_str(), -1, &line, DT_SINGLELINE);
        // The focus rectangle surrounds the text rather than the box, so a button without text
        // shows none.
        if (focus && !text.empty()) {
            RECT f = line;
            InflateRect(&f, 1, 1);
            DrawFocusRect(dc, &f);
        }
    }
    if (old_font)
        SelectObject(dc, old_font);
}

void repaint_now(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    // UpdateWindow has the window painted before the call returns instead of at the next WM_PAINT.
    UpdateWindow(hwnd);
}

} // namespace

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
    case WM_NCCREATE:
        // The record must exist before any message that reads the state. The break lets
        // DefWindowProcA do its own part of the creation.
        set_control_record(hwnd, std::make_unique<ButtonData>(), "Button");
        break;
    case WM_NCDESTROY:
        drop_control_state(hwnd);
        break;
    case WM_ERASEBKGND:
        // Claims the background as erased; the painting fills it, which avoids a flash between the
        // two.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // These buttons report a double click. For the others the second press counts as an
        // ordinary one, so quick clicks on a check box are not lost.
        if (style_of(hwnd) & BS_NOTIFY || is_radio(type_of(hwnd)) || type_of(hwnd) == BS_OWNERDRAW) {
            notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type_of(hwnd) == BS_GROUPBOX)
            return 0;
        SetFocus(hwnd);
        // With the capture, the release arrives here even when the mouse has left the button.
        SetCapture(hwnd);
        set_pushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) {
            RECT r;
            GetClientRect(hwnd, &r);
            // Under capture the mouse can be left of or above the window. The signed cast turns
            // 0xFFFF into -1 instead of 65535.
            POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
            // Dragging out lifts the button and dragging back in presses it again, while the
            // capture lasts.
            set_pushed(hwnd, PtInRect(&r, p));
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            RECT r;
            GetClientRect(hwnd, &r);
            POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
            bool inside = PtInRect(&r, p);
            // The pushed bit is cleared before the capture is released, so WM_CAPTURECHANGED finds
            // nothing left to change. The click comes last, because the parent's handler may open
            // a window or destroy this one.
            set_pushed(hwnd, false);
            ReleaseCapture();
            if (inside)
                click(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wparam == VK_SPACE && type_of(hwnd) != BS_GROUPBOX) {
            set_pushed(hwnd, true);
            return 0;
        }
        if (arrow_in_group(hwnd, wparam))
            return 0;
        break;
    case WM_GETDLGCODE:
        return dialog_code(hwnd);
    case WM_KEYUP:
        // The release clicks only if the button is still pushed. Losing the focus in between
        // clears that bit and so cancels the click.
        if (wparam == VK_SPACE && (state_of(hwnd) & BST_PUSHED)) {
            set_pushed(hwnd, false);
            click(hwnd);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        // The bit is set before state_changed, which passes it on to the owner as ODS_FOCUS.
        state_of(hwnd) |= BST_FOCUS;
        state_changed(hwnd, ODA_FOCUS);
        if (style_of(hwnd) & BS_NOTIFY)
            notify(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // A press under way is given up without a click when the focus leaves.
        if (state_of(hwnd) & BST_PUSHED)
            set_pushed(hwnd, false);
        state_of(hwnd) &= ~BST_FOCUS;
        state_changed(hwnd, ODA_FOCUS);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (style_of(hwnd) & BS_NOTIFY)
            notify(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken by another window ends the press, again without a click.
        set_pushed(hwnd, false);
        return 0;
    case WM_ENABLE: {
        LRESULT r = DefWindowProcA(hwnd, msg, wparam, lparam);
        // The text is gray while disabled, so the button must be painted again.
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_GETFONT: {
        LRESULT r = 0;
        text_and_font_message(hwnd, msg, wparam, lparam, data_of(hwnd).font, FALSE, r);
        return r;
    }
    case BM_GETCHECK:
        return state_of(hwnd) & 3;
    case BM_SETCHECK: {
        DWORD type = type_of(hwnd);
        // These types show no check, so the request is ignored.
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX || type == BS_OWNERDRAW)
            return 0;
        UINT check = static_cast<UINT>(wparam);
        // Only the three-state types can hold the third state; elsewhere it becomes a plain check.
        // Values above 2 count as unchecked.
        if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            check = BST_CHECKED;
        set_check(hwnd, check > 2 ? BST_UNCHECKED : check);
        return 0;
    }
    case BM_GETSTATE:
        return state_of(hwnd);
    case BM_SETSTATE:
        set_pushed(hwnd, wparam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Only the low word, which holds the button styles, is replaced. Style 0x50010004 with
        // wparam 9 becomes 0x50010009, so WS_GROUP and the other window bits stay.
        DWORD style = (style_of(hwnd) & ~0xFFFFu) | (static_cast<DWORD>(wparam) & 0xFFFF);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (LOWORD(lparam))
            repaint_now(hwnd);
        return 0;
    }
    case BM_CLICK:
        // A click asked for by message skips the pushed look and the capture, but changes the
        // check and notifies the parent as a mouse click does.
        if (type_of(hwnd) != BS_GROUPBOX)
            click(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win::user
