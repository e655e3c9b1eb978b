// Scrolling windows: their scroll bars and the moving of their fields.

#include "windows/scrolling_windows.h"

#include "drawing/gdi_utils.h"
#include "fields/field.h"
#include "fields/field_object.h"
#include "foundation/instance.h"
#include "win/messages.h"
#include "win/rect.h"
#include "win/user.h"
#include "win/paint.h"
#include "win/window.h"
#include "windows/field_overlaps.h"
#include "windows/window.h"
#include "windows/window_record.h"

#include <algorithm>

namespace qx {

namespace {

// Showing one bar takes room from the other axis, so the bars are fitted again after a change; the
// limit prevents an endless exchange between them.
constexpr int kPassesMax = 3;
constexpr std::uint16_t kAucuneBarre = 0xFFFF;

int position(win::HWND hwnd, int bar) {
    return win::GetScrollPos(hwnd, bar);
}

void move_on_axis(FENCONTEXTE* w, int bar, int delta) {
    // A positive delta moves the fields right or down, which is the direction of scrolling back
    // towards 0.
    if (delta) FEN_vDeplaceChamps(w, bar == win::SB_HORZ ? delta : 0, bar == win::SB_VERT ? delta : 0);
}

void hide_bar(win::HWND hwnd, int bar) {
    // The position is lost here: a caller that needs it to put the fields back must read it
    // beforehand.
    win::SetScrollPos(hwnd, bar, 0, win::FALSE);
    win::SetScrollRange(hwnd, bar, 0, 0, win::FALSE);
    GDI_vSetScrollPage(hwnd, bar, 0, win::FALSE);
    win::ShowScrollBar(hwnd, bar, win::FALSE);
}

} // namespace

win::BOOL FEN_bDefilante(const FENCONTEXTE* w) {
    return w && (w->aspect.flags & aspect::Bit10) ? win::TRUE : win::FALSE;
}

win::DWORD FEN_lStyleDefilement(FENCONTEXTE* w) {
    return FEN_bDefilante(w) ? win::WS_HSCROLL | win::WS_VSCROLL : 0;
}

win::BOOL FEN_bABarre(win::HWND hwnd, int bar) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLongA(hwnd, win::GWL_STYLE));
    return (style & (bar == win::SB_HORZ ? win::WS_HSCROLL : win::WS_VSCROLL)) ? win::TRUE : win::FALSE;
}

win::BOOL FEN_bHorsZone(const win::RECT& area, win::HWND control) {
    win::RECT r{}, common{};
    win::GetWindowRect(control, &r);
    // Both rectangles must be in screen coordinates. An empty control rectangle intersects nothing
    // and so counts as outside.
    return win::IntersectRect(&common, &area, &r) ? win::FALSE : win::TRUE;
}

void CHAMP_vDeplaceDansParent(CHAMPOBJET* f, int dx, int dy, win::BOOL outside) {
    const win::HWND parent = f->window ? f->window->handle : 0;
    const win::HWND windows[3] = {f->main_window, f->handle, f->euro_control};
    for (int i = 0; i < 3; ++i) {
        const win::HWND h = windows[i];
        // Only direct children of the window are moved. A control nested in another one follows
        // its own parent and would otherwise be shifted twice.
        if (!h || !win::IsWindow(h) || win::GetParent(h) != parent) continue;
        // The three handles may repeat; a handle already met earlier in the array is skipped, or
        // it would move by twice the distance.
        if (std::find(windows, windows + i, h) != windows + i) continue;
        win::RECT r{};
        win::GetWindowRect(h, &r);
        win::POINT origin{r.left, r.top};
        // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
        // parent's client coordinates.
        win::ScreenToClient(parent, &origin);
        win::SetWindowPos(h, 0, origin.x + dx, origin.y + dy, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              (outside ? win::SWP_NOREDRAW : 0));
    }
    // The stored position follows even if no control was moved, so a field without a live handle
    // stays in step with the others.
    f->x = static_cast<std::int16_t>(f->x + dx);
    f->y = static_cast<std::int16_t>(f->y + dy);
    // The fields placed on a tab strip's items move with it.
    if (f->type == genre_champ::Onglet) {
        int n = 0;
        // The items form a ring that leads back to the strip. The walk stops there, at a null
        // link, or after 1000 items if the ring never closes on the strip.
        for (CHAMPOBJET* m = f->pane_next; m && m != f && n < 1000; m = m->pane_next, ++n)
            CHAMP_vDeplaceDansParent(m, dx, dy, outside);
    }
}

void FEN_vDeplaceChamps(FENCONTEXTE* w, int dx, int dy) {
    if (!w || !w->fields || (!dx && !dy)) return;
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    // The client rectangle is converted as two points to screen coordinates, as FEN_bHorsZone
    // needs.
    win::MapWindowPoints(w->handle, 0, reinterpret_cast<win::POINT*>(&client), 2);
    // The list is a ring whose entry node is only a stopping point: it is not moved itself.
    for (CHAMPOBJET* f = w->fields->next; f != w->fields; f = f->next) {
        if (f->owner) continue;
        const win::HWND control = f->main_window ? f->main_window : f->handle;
        // Visibility is judged at the position before the move; a field outside the client area
        // moves without redrawing.
        CHAMP_vDeplaceDansParent(f, dx, dy, control && FEN_bHorsZone(client, control));
    }
    // Overlaps are computed once, when all the fields have reached their new places.
    FEN_bCalculeRecouvrements(w);
}

// TRUE means a bar appeared or disappeared, so the client size the caller measured is out of date.
// For a design of 500 in a client of 400, the overflow is 100 and the range 0 to 499; with a page
// of 400 the last position Windows allows is 499 - 400 + 1 = 100, exactly the overflow.
win::BOOL FEN_bAjusteBarre(FENCONTEXTE* w, int bar, int design, int client) {
    const win::HWND hwnd = w->handle;
    const int overflow = design - client;
    const bool shown = FEN_bABarre(hwnd, bar) != win::FALSE;
    if (overflow >= 1) {
        const int maximum = design - 1;
        if (shown) {
            const int old = position(hwnd, bar);
            // The window has grown past the scrolled position. With a position of 150 and an
            // overflow of 100, the bar goes to 100 and the fields come back by 50.
            if (old > overflow) {
                win::SetScrollPos(hwnd, bar, overflow, win::TRUE);
                move_on_axis(w, bar, old - overflow);
            }
            GDI_vSetScrollPage(hwnd, bar, client, win::FALSE);
            win::SetScrollRange(hwnd, bar, 0, maximum, win::TRUE);
            return win::FALSE;
        }
        win::ShowScrollBar(hwnd, bar, win::TRUE);
        win::SetScrollRange(hwnd, bar, 0, maximum, win::TRUE);
        GDI_vSetScrollPage(hwnd, bar, client, win::TRUE);
        return win::TRUE;
    }
    if (!shown) return win::FALSE;
    // Read before hide_bar sets it to 0; the fields then move back by this amount to their
    // unscrolled places.
    const int old = position(hwnd, bar);
    hide_bar(hwnd, bar);
    move_on_axis(w, bar, old);
    return win::TRUE;
}

void FEN_vAfficheBarres(FENCONTEXTE* w) {
    EXECONTEXTE* context = EXE_pGetContexte();
    // Showing or hiding a bar changes the client area and can bring a resize back into this
    // function; the guard makes that inner call return at once.
    if (!FEN_bDefilante(w) || !w->handle || !context || context->scroll_guard) return;
    context->scroll_guard = 1;
    const win::HWND hwnd = w->handle;
    // The fields return to their unscrolled places while the positions can still be read, so the
    // fitting below starts from 0 on both axes.
    FEN_vDeplaceChamps(w, position(hwnd, win::SB_HORZ), position(hwnd, win::SB_VERT));
    hide_bar(hwnd, win::SB_HORZ);
    hide_bar(hwnd, win::SB_VERT);
    for (int pass = 0; pass < kPassesMax; ++pass) {
        win::RECT client{};
        win::GetClientRect(hwnd, &client);
        bool changed = FEN_bAjusteBarre(w, win::SB_HORZ, w->client[2], client.right) != win::FALSE;
        // The vertical axis waits for the next pass when the horizontal bar changed, because
        // `client` no longer holds. For example, a vertical bar shown in pass 1 narrows the
        // client, pass 2 may then need the horizontal bar, and pass 3 checks the result.
        if (!changed) changed = FEN_bAjusteBarre(w, win::SB_VERT, w->client[3], client.bottom) != win::FALSE;
        if (!changed) break;
    }
    context->scroll_guard = 0;
}

void FEN_vDefile(FENCONTEXTE* w, win::UINT msg, win::WPARAM wparam) {
    if (!w || !w->handle) return;
    const win::HWND hwnd = w->handle;
    const int bar = msg == win::WM_HSCROLL ? win::SB_HORZ : win::SB_VERT;
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    // A page is four fifths of the visible length, so a client of 400 scrolls by 320 and keeps 80
    // in view.
    const int page = (bar == win::SB_HORZ ? client.right : client.bottom) * 4 / 5;
    int minimum = 0, maximum = 0;
    win::GetScrollRange(hwnd, bar, &minimum, &maximum);
    const int old = position(hwnd, bar);
    int wanted = old;
    switch (win::LOWORD(wparam)) {
    case win::SB_LINEUP: wanted = old - kLigneDefilement; break;
    case win::SB_LINEDOWN: wanted = old + kLigneDefilement; break;
    case win::SB_PAGEUP: wanted = old - page; break;
    case win::SB_PAGEDOWN: wanted = old + page; break;
    case win::SB_THUMBPOSITION:
    case win::SB_THUMBTRACK: wanted = static_cast<std::int16_t>(win::HIWORD(wparam)); break;
    case win::SB_TOP: wanted = minimum; break;
    case win::SB_BOTTOM: wanted = maximum; break;
    default: break;
    }
    // std::clamp needs its upper bound not to be below the lower one, hence the inner max.
    wanted = std::clamp(wanted, minimum, std::max(minimum, maximum));
    if (wanted == old) return;
    win::SetScrollPos(hwnd, bar, wanted, win::TRUE);
    // The position is read back because Windows may stop it short of `wanted` on account of the
    // page. From 90 with 110 wanted and a limit of 100, delta is -10 and the fields move by that,
    // not by -20.
    const int delta = old - position(hwnd, bar);
    if (!delta) return;
    // The message bar is hidden during the scroll so that its image is not carried along with the
    // contents.
    FEN_vMasqueBarreEtat(w, win::TRUE);
    move_on_axis(w, bar, delta);
    // Given a rectangle, ScrollWindow shifts the pixels but not the child windows, which
    // move_on_axis has already moved.
    win::ScrollWindow(hwnd, bar == win::SB_HORZ ? delta : 0, bar == win::SB_VERT ? delta : 0, &client, &client);
    win::UpdateWindow(hwnd);
    FEN_vMasqueBarreEtat(w, win::FALSE);
}

void FEN_vRetailleAvecBarres(FENCONTEXTE* w) {
    EXECONTEXTE* context = EXE_pGetContexte();
    if (!FEN_bDefilante(w) || !w->handle || !context) return;
    // The former value is put back rather than 0, so a call made under an outer guard does not
    // lift it.
    const std::uint32_t guard = context->scroll_guard;
    context->scroll_guard = 1;
    win::ShowScrollBar(w->handle, win::SB_BOTH, win::FALSE);
    context->scroll_guard = guard;
    win::RECT r{};
    win::GetWindowRect(w->handle, &r);
    // Each dimension is limited to the primary screen's; the position is left alone.
    const int width = std::min<int>(r.right - r.left, win::GetSystemMetrics(win::SM_CXSCREEN));
    const int height = std::min<int>(r.bottom - r.top, win::GetSystemMetrics(win::SM_CYSCREEN));
    win::SetWindowPos(w->handle, 0, 0, 0, width, height, win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void FEN_vMasqueBarreEtat(FENCONTEXTE* w, win::BOOL hide) {
    const LISTEBARRES& bars = w->message_bars;
    // 0xFFFF stands for no bar; any other index must still lie within the list before it is used.
    if (!bars.items || bars.last == kAucuneBarre || bars.last >= bars.count) return;
    CHAMPOBJET* f = bars.items[bars.last];
    if (f && f->handle) win::ShowWindow(f->handle, hide ? win::SW_HIDE : win::SW_SHOW);
}

} // namespace qx
