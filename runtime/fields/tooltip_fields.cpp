// What fields answer the tooltip engine: whether they are tools, their
// rectangle and their text, and the text they keep.
#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/tooltips.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"
#include "windows/window_procedure.h"

#include <cstring>

namespace qx {

const char* BULLE_pszGetTexte(CHAMPOBJET* f) {
    if (!f) return nullptr;
    // A tab strip keeps one text per tab item; without the tab strip engine
    // no item is under the mouse.
    if (f->type == genre_champ::Onglet) return nullptr;
    return f->tooltip;
}

void BULLE_SetTexte(CHAMPOBJET* f, const char* text) {
    if (!f || f->type == genre_champ::Onglet) return;
    const std::size_t n = text ? std::min<std::size_t>(std::strlen(text), bulle::LongueurTexte) : 0;
    if (n) std::memcpy(f->tooltip, text, n);
    f->tooltip[n] = 0;
}

win::BOOL BULLE_bTraiteMessage(CHAMPOBJET* f, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                               win::LRESULT* result) {
    const win::UINT tooltip = BULLE_nMessage();
    if (!f || !tooltip || msg != tooltip) return win::FALSE;
    const win::HWND control = f->handle ? f->handle : f->main_window;
    switch (wparam) {
    case bulle::EstOutil:
        *result = f->type == genre_champ::Tableau || f->tooltip[0] ? 1 : 0;
        break;
    case bulle::Rectangle:
        // Without the table and tab strip engines a table is one tip for
        // the whole control and a tab strip has no item under the mouse.
        if (control) win::GetWindowRect(control, reinterpret_cast<win::RECT*>(lparam));
        *result = 1;
        break;
    case bulle::Texte: {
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
