// The class procedures of the runtime's own field windows: the message bar
// (its cells and gauge), the icon bar (its background) and the icon group
// (its frame).
#include "drawing/frames.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_events.h"
#include "fields/field_object.h"
#include "fields/field_release.h"
#include "fields/runtime_classes.h"
#include "fields/status_bar_painting.h"
#include "layer/bytes.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/focus_machine.h"
#include "windows/handle_registry.h"
#include "windows/window.h"

namespace qx {

namespace {

// The live field of one of these windows; null before it is registered,
// once it is released, or when the window is another kind's.
CHAMPOBJET* field_of(win::HWND hwnd, std::int16_t kind) {
    auto* f = static_cast<CHAMPOBJET*>(FEN_pGetObjetHwnd(hwnd));
    if (!f || f == kObjetSansObjet || !f->window || f->type != kind) return nullptr;
    return f;
}

// Paints with the DC of WPARAM when given, else between BeginPaint and
// EndPaint.
template <typename Paint> void paint(win::HWND hwnd, win::WPARAM wparam, Paint draw) {
    if (const auto given = static_cast<win::HDC>(wparam)) {
        draw(given);
        return;
    }
    win::PAINTSTRUCT ps{};
    if (const win::HDC dc = win::BeginPaint(hwnd, &ps)) draw(dc);
    win::EndPaint(hwnd, &ps);
}

const CADRE* frame_at(const std::uint8_t* d, std::size_t at) {
    return reinterpret_cast<const CADRE*>(CHAMP_pBloc(d, at));
}

} // namespace

win::LRESULT lRUN_TraiteBarmess(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    CHAMPOBJET* f = field_of(hwnd, genre_champ::BarreMessage);
    if (!f) return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    switch (msg) {
    case win::WM_PAINT:
        paint(hwnd, wparam, [&](win::HDC dc) { JAUGE_DessineBarreFenetre(dc, win::GetParent(hwnd), f); });
        return 0;
    case win::WM_NCDESTROY:
        CHAMP_bLibere(f);
        break;
    default:
        break;
    }
    return win::DefWindowProcA(hwnd, msg, wparam, lparam);
}

win::LRESULT lRUN_TraiteBaricon(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    CHAMPOBJET* f = field_of(hwnd, genre_champ::BarreIcones);
    if (!f || msg != win::WM_PAINT) return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    namespace B = descbarreicones;
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    const CADRE* frame = frame_at(d, B::Cadre);
    win::RECT owner{};
    win::GetClientRect(f->window->handle, &owner);
    POSTAILLE at{0, 0, static_cast<std::int16_t>(owner.right), f->height};
    // An outline outside the bevel goes just past the window's edges.
    if (frame && (BORDURE_nStyle(CADRE_pBordure(frame, 1)) & 1)) {
        at.x = at.y = -1;
        at.width = static_cast<std::int16_t>(at.width + 2);
    }
    paint(hwnd, wparam, [&](win::HDC dc) {
        GDI_vCadreChamp(dc, hwnd, frame, reinterpret_cast<IMAGEDESC*>(d + B::Image), &at, nullptr, nullptr,
                        win::FALSE, nullptr);
    });
    return 0;
}

win::LRESULT lRUN_TraiteGroupIcon(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    CHAMPOBJET* f = field_of(hwnd, genre_champ::Bouton);
    if (!f) return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    switch (msg) {
    case win::WM_PAINT: {
        auto* d = static_cast<std::uint8_t*>(f->descriptor);
        const POSTAILLE at{0, 0, f->width, f->height};
        paint(hwnd, wparam, [&](win::HDC dc) {
            GDI_vCadreChamp(dc, hwnd, frame_at(d, descgroupe::Cadre), nullptr, &at, nullptr, nullptr, win::FALSE,
                            nullptr);
        });
        return 0;
    }
    case win::WM_SETFOCUS:
        FOCUS_bSetChamp(f->window, f);
        return 0;
    case win::WM_RBUTTONDOWN:
        CHAMP_NotifieClicDroit(f->window, f);
        return 0;
    default:
        return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}

} // namespace qx
