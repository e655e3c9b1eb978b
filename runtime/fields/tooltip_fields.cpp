// What fields answer the tooltip engine: whether they are tools, their
// rectangle and their text, and the text they keep.
#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/tooltips.h"
#include "lists/tab_strip.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"
#include "windows/window_procedure.h"

#include <cstring>

namespace qx {

const char* BULLE_pszGetTexte(CHAMPOBJET* f) {
    if (!f) return nullptr;
    // A tab strip keeps one text per tab item.
    if (f->type == genre_champ::Onglet) return ONGLET_pszGetBulleItem(f);
    return f->tooltip;
}

void BULLE_SetTexte(CHAMPOBJET* f, const char* text) {
    if (!f) return;
    if (f->type == genre_champ::Onglet) return ONGLET_SetBulleItem(f, text);
    const std::size_t n = text ? std::min<std::size_t>(std::strlen(text), bulle::LongueurTexte) : 0;
    if (n) std::memcpy(f->tooltip, text, n);
    f->tooltip[n] = 0;
}

namespace {

// The tab under a point of the screen becomes the strip's item under the
// mouse.
void hover_tab(CHAMPOBJET* f, win::POINT p) {
    if (!f->window || !f->window->handle) return;
    win::ScreenToClient(f->window->handle, &p);
    ONGLET_SetItemSurvole(f, ONGLET_nItemSousPoint(f, p.x, p.y));
}

} // namespace

win::BOOL BULLE_bTraiteMessage(CHAMPOBJET* f, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                               win::LRESULT* result) {
    const win::UINT tooltip = BULLE_nMessage();
    if (!f || !tooltip || msg != tooltip) return win::FALSE;
    const win::HWND control = f->handle ? f->handle : f->main_window;
    switch (wparam) {
    case bulle::EstOutil:
        *result = f->type == genre_champ::Tableau || f->type == genre_champ::Onglet || f->tooltip[0] ? 1 : 0;
        break;
    case bulle::Rectangle:
        // Without the table engine a table is one tip for the whole control;
        // a tab strip gives the tab under the mouse.
        if (f->type == genre_champ::Onglet) {
            auto* r = reinterpret_cast<win::RECT*>(lparam);
            hover_tab(f, {r->left, r->top});
            ONGLET_bGetRectItemSurvole(f, r);
        } else if (control) {
            win::GetWindowRect(control, reinterpret_cast<win::RECT*>(lparam));
        }
        *result = 1;
        break;
    case bulle::Texte: {
        if (f->type == genre_champ::Onglet) {
            const auto packed = static_cast<std::uint32_t>(lparam);
            hover_tab(f, {static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16)});
        }
        const char* text = BULLE_pszGetTexte(f);
        char name[64];
        const win::HWND window = f->window ? f->window->handle : 0;
        const win::LRESULT runtime =
            window ? win::SendMessageA(window, msg_fenetre::EstFenetreRuntime, 1,
                                       reinterpret_cast<win::LPARAM>(CHAMP_pszGetNomObjet(f, name)))
                   : 0;
        *result = runtime && text && *text ? reinterpret_cast<win::LRESULT>(text) : 0;
        break;
    }
    default:
        break;
    }
    return win::TRUE;
}

} // namespace qx
