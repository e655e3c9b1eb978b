/*
 * Draws one of three overlays straight onto a window through its device context, and takes it off
 * by having the covered places painted again. Showing walks the editor's ring of fields, draws a
 * label or an outline for each visible one it keeps and records the rectangle it covered. Removal
 * invalidates those rectangles and runs the message queue until it is empty. Both sides share a
 * single record of the mode, the window and the places, so an overlay must be removed before
 * another can be shown.
 */
#include "fields/editor_overlays.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layer/codepage.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/rect.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

constexpr std::uint32_t kMsgSansChampSaisie = 174;
constexpr win::COLORREF kRouge = 0x0000FF, kGrisClair = 0xC0C0C0;
constexpr std::uint8_t kHorsNumerotation = 0x20;

struct Overlay {
    int mode = surimpression::Aucune;
    win::HWND window = 0;
    std::vector<win::RECT> places; // in the window's client area
};

// The one overlay of the whole program, whatever the window; a mode of Aucune means that nothing
// is shown and another may start.
Overlay overlay;

// Tables are numbered even when inactive; the other listed kinds lose their number with the
// Inactif bit. The state bit tested first rules a field out whatever its type.
bool numbered(const CHAMPOBJET* f) {
    if (f->state & kHorsNumerotation) return false;
    switch (f->type) {
    case genre_champ::Tableau: return true;
    case genre_champ::Saisie:
    case genre_champ::Bouton:
    case genre_champ::Liste:
    case genre_champ::Combo:
    case genre_champ::GroupeOptions:
    case genre_champ::Arbre:
    case genre_champ::Spin:
    case genre_champ::Potar:
    case genre_champ::Ombre: return !(f->state & etat_champ::Inactif);
    default: return false;
    }
}

win::RECT place_of(win::HWND window, win::HWND control) {
    win::RECT r{};
    win::GetWindowRect(control, &r);
    // The rectangle is converted as two points, top left and bottom right, from screen to client
    // coordinates.
    win::MapWindowPoints(0, window, reinterpret_cast<win::POINT*>(&r), 2);
    return r;
}

// A label centred on `around`: two nested light-grey rectangles with the
// text inside them; the place it took.
win::RECT label(win::HDC dc, const win::RECT& around, const char* text, int grow_x, int grow_y) {
    win::SIZE size{};
    const int length = static_cast<int>(std::strlen(text));
    win::GetTextExtentPoint32A(dc, text, length, &size);
    // A text 20 by 13 centred on (0, 0, 100, 20) with both margins 2 has its centre at (50, 10),
    // so the box starts at (38, 2) and ends at (62, 19).
    const int cx = (around.left + around.right) / 2, cy = (around.top + around.bottom) / 2;
    win::RECT box{cx - size.cx / 2 - grow_x, cy - size.cy / 2 - grow_y, 0, 0};
    box.right = box.left + size.cx + 2 * grow_x;
    box.bottom = box.top + size.cy + 2 * grow_y;
    win::Rectangle(dc, box.left, box.top, box.right, box.bottom);
    win::Rectangle(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
    win::RECT inside = box;
    // Leaves both one-pixel frames outside the text's rectangle, so that drawing the text doesn't
    // erase them.
    win::InflateRect(&inside, -2, -2);
    win::DrawTextA(dc, text, length, &inside, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX);
    return box;
}

// The caller owns the font and deletes it, once it is no longer selected in a device context.
win::HFONT names_font() {
    win::LOGFONTA lf{};
    lf.lfHeight = 8;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return win::CreateFontIndirectA(&lf);
}

void outline(win::HDC dc, const win::RECT& r) {
    if (win::GetDeviceCaps(dc, win::BITSPIXEL) <= 8) {
        win::FillRect(dc, &r, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
    } else {
        // A light-grey rectangle with a black border, merged onto the control.
        const int width = r.right - r.left, height = r.bottom - r.top;
        const win::HDC memory = win::CreateCompatibleDC(dc);
        const win::HBITMAP bitmap = win::CreateCompatibleBitmap(dc, width, height);
        const win::HGDIOBJ old = win::SelectObject(memory, bitmap);
        const win::RECT all{0, 0, width, height};
        const win::HBRUSH grey = win::CreateSolidBrush(kGrisClair);
        win::FillRect(memory, &all, grey);
        win::FrameRect(memory, &all, static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH)));
        // MERGEPAINT inverts the source and ORs it into the control: the grey C0 becomes 3F, so a
        // black pixel turns to 3F3F3F and white stays white, while the black border comes out
        // white.
        win::BitBlt(dc, r.left, r.top, width, height, memory, 0, 0, win::MERGEPAINT);
        // A bitmap can't be deleted properly while a device context still holds it, hence the old
        // one goes back first.
        win::SelectObject(memory, old);
        win::DeleteObject(bitmap);
        win::DeleteObject(grey);
        win::DeleteDC(memory);
    }
    win::RECT focus = r;
    win::InflateRect(&focus, 1, 1);
    win::DrawFocusRect(dc, &focus);
}

void show(FENCONTEXTE* w, int mode) {
    const win::HWND window = w->handle;
    win::HDC dc = win::GetDC(window);
    win::SetTextColor(dc, kRouge);
    // The hollow brush lets the labels' rectangles draw their frames without filling what they
    // cover.
    const win::HGDIOBJ old_brush = win::SelectObject(dc, win::GetStockObject(win::HOLLOW_BRUSH));
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, kGrisClair);
    const win::HGDIOBJ old_pen = win::SelectObject(dc, pen);
    const win::HFONT font = mode == surimpression::Noms ? names_font() : 0;
    const win::HGDIOBJ old_font = font ? win::SelectObject(dc, font) : 0;
    // Recorded before the drawing, since the loop adds to its places and the message box at the
    // end dispatches messages while the overlay counts as shown.
    overlay = {mode, window, {}};
    int number = 0;
    // The ring is closed on its sentinel, w->fields, which is not a field to draw; a null link
    // ends the walk too.
    for (CHAMPOBJET* f = w->fields ? w->fields->editor_next : nullptr; f && f != w->fields; f = f->editor_next) {
        if (!f->main_window || !win::IsWindowVisible(f->main_window)) continue;
        const win::RECT at = place_of(window, f->main_window);
        if (mode == surimpression::Ordre) {
            // Skipped before the counter moves, so the numbers shown have no gaps.
            if (!numbered(f)) continue;
            char text[16];
            std::snprintf(text, sizeof text, " %d ", ++number);
            overlay.places.push_back(label(dc, at, text, 2, 2));
        } else if (f->type != genre_champ::BarreMessage) {
            if (mode == surimpression::Noms) {
                // Room for the longest name, 30 characters, with two spaces on each side and the
                // final zero: 35 of the 38 bytes.
                char text[kLongueurNomChamp + 8];
                std::string rest(f->name[0] ? f->name + 1 : "");
                // The first letter is kept and the others are lowered by code page 1252, accented
                // ones included: "CLIENT" is shown as "Client".
                for (char& c : rest) c = static_cast<char>(win::cp1252_lower(static_cast<unsigned char>(c)));
                std::snprintf(text, sizeof text, "  %c%s  ", f->name[0] ? f->name[0] : ' ', rest.c_str());
                overlay.places.push_back(label(dc, at, text, 0, 1));
            } else {
                // The outline goes round the control itself when there is one, not round the
                // caption or frame window that holds it.
                const win::RECT control = f->handle ? place_of(window, f->handle) : at;
                outline(dc, control);
                win::RECT painted = control;
                // The focus rectangle lies one pixel outside the control, so the place to repaint
                // must be that much larger.
                win::InflateRect(&painted, 1, 1);
                overlay.places.push_back(painted);
            }
        }
    }
    if (old_font) win::SelectObject(dc, old_font);
    if (font) win::DeleteObject(font);
    win::SelectObject(dc, old_pen);
    win::DeleteObject(pen);
    win::SelectObject(dc, old_brush);
    win::ReleaseDC(window, dc);
    // With nothing to number the user is told so, yet the mode stays set with no places: it still
    // has to be removed before another overlay can be shown.
    if (mode == surimpression::Ordre && number == 0)
        win::MessageBoxA(window, MSG_pszFormate(EXE_pGetBibContexte(), kMsgSansChampSaisie), "Message", win::MB_OK);
}

int remove() {
    const int n = static_cast<int>(overlay.places.size());
    // The window may have been destroyed since the drawing; its places are then still counted but
    // not invalidated.
    if (win::IsWindow(overlay.window))
        for (const win::RECT& r : overlay.places) win::InvalidateRect(overlay.window, &r, win::TRUE);
    // Emptied before the messages run, because a handler called from the loop may ask for the mode
    // or remove the overlay again.
    overlay = {};
    // The places are painted again before anything else happens.
    win::MSG m{};
    while (win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessageA(&m);
    }
    return n;
}

} // namespace

int FEN_nSurimpression(FENCONTEXTE* w, int mode, win::BOOL on) {
    if (on) {
        if (overlay.mode != surimpression::Aucune || !w || !w->handle || mode < surimpression::Ordre ||
            mode > surimpression::Contours)
            return 0;
        show(w, mode);
        return static_cast<int>(overlay.places.size());
    }
    // Removal looks at the mode alone, not at the window passed: mode 0 matches whichever overlay
    // is shown, while 2 asked during overlay 1 returns 0 and leaves it in place.
    if (overlay.mode == surimpression::Aucune || (mode != surimpression::Aucune && mode != overlay.mode)) return 0;
    return remove();
}

win::BOOL FEN_bEffaceSurimpression(FENCONTEXTE* w) {
    // Another window's overlay is left alone, so a window can call this without knowing who shows
    // one.
    if (!w || overlay.mode == surimpression::Aucune || overlay.window != w->handle) return win::FALSE;
    remove();
    return win::TRUE;
}

int FEN_nModeSurimpression() {
    return overlay.mode;
}

} // namespace qx
