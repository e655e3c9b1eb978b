// The window procedure of the STATIC windows of fields: the caption, frame
// and background of the field painted by its kind, right clicks, the
// field's cursor; hooks of the language before and after.
#include "fields/field_classes.h"
#include "fields/field_events.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "fields/field_procedures.h"
#include "fields/field_release.h"
#include "fields/tooltips.h"
#include "lists/tab_strip.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/handle_registry.h"
#include "windows/window_procedure_helpers.h"

namespace qx {

namespace {

win::LRESULT standard(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return CHAMP_lAppelleStandard(classe_champ::Static, hwnd, msg, wparam, lparam);
}

void paint(CHAMPOBJET* f, win::HWND hwnd, win::HDC given) {
    win::PAINTSTRUCT ps{};
    const win::HDC dc = win::BeginPaint(hwnd, &ps);
    if (given) {
        win::RECT client{};
        win::GetClientRect(hwnd, &client);
        CHAMP_vDessineStatique(given, f, &client, win::FALSE);
    } else if (dc) {
        CHAMP_vDessineStatique(dc, f, &ps.rcPaint, win::TRUE);
    }
    win::EndPaint(hwnd, &ps);
}

} // namespace

win::LRESULT lRUN_TraiteStatic(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    auto* f = static_cast<CHAMPOBJET*>(FEN_pGetObjetHwnd(hwnd));
    // Before its field is registered and once it is released, the window is
    // a plain STATIC: it still validates its paints and frees its record.
    if (!f || f == kObjetSansObjet || !f->window) return standard(hwnd, msg, wparam, lparam);
    win::LRESULT result = 0;
    if (CHAMP_bHookChamp(f, hwnd, msg, wparam, lparam, false, &result)) return result;
    if (BULLE_bTraiteMessage(f, msg, wparam, lparam, &result)) return result;
    switch (msg) {
    case win::WM_PAINT:
        paint(f, hwnd, static_cast<win::HDC>(wparam));
        return 0;
    case win::WM_NCDESTROY:
        // Static texts and images have no other window: their field goes
        // with this one.
        if (f->type == genre_champ::Libelle || f->type == genre_champ::Image) CHAMP_bLibere(f);
        return standard(hwnd, msg, wparam, lparam);
    case win::WM_RBUTTONDOWN:
        CHAMP_NotifieClicDroit(f->window, f);
        break;
    case win::WM_SETCURSOR:
        if (CHAMP_bAppliqueCurseur(f)) return 1;
        break;
    case win::WM_ERASEBKGND:
        return 1;
    case win::WM_MOVE:
    case win::WM_SIZE:
        if (f->type == genre_champ::Onglet) ONGLET_nDisposeRangees(f);
        break;
    default:
        break;
    }
    if (CHAMP_bHookChamp(f, hwnd, msg, wparam, lparam, true, &result)) return result;
    return standard(hwnd, msg, wparam, lparam);
}

} // namespace qx
