// Small routines of the window procedures (window_procedure_helpers.h).
#include "windows/window_procedure_helpers.h"

#include "fields/edit_state.h"
#include "fields/field.h"
#include "fields/field_object.h"
#include "foundation/memory.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"

#include <cstring>

namespace qx {

namespace {

constexpr win::UINT kHauteurInconnue = 14;
// Room the text is read with, beyond its length.
constexpr std::uint32_t kMarge = 10;
constexpr std::uint32_t kCapaciteMax = 0xFFFF;

} // namespace

win::BOOL CHAMP_bMesureElement(FENCONTEXTE* w, win::MEASUREITEMSTRUCT* m) {
    if (!m || (m->CtlType != win::ODT_LISTBOX && m->CtlType != win::ODT_COMBOBOX)) return win::FALSE;
    const auto control = static_cast<win::HWND>(m->CtlID);
    if (const CHAMPOBJET* f = w ? FEN_pTrouveIdent(control, w) : nullptr) {
        if (!f->row_height) return win::FALSE;
        m->itemHeight = f->row_height;
        return win::TRUE;
    }
    if (!win::IsWindow(control)) return win::FALSE;
    m->itemHeight = kHauteurInconnue;
    return win::TRUE;
}

win::BOOL CHAMP_bAppliqueCurseur(const CHAMPOBJET* f) {
    if (!f || !f->cursor) return win::FALSE;
    win::SetCursor(f->cursor);
    return win::TRUE;
}

const char* FEN_pszGetTexte(win::HWND hwnd) {
    ETATEDITION& shared = *SAISIE_pEtatEdition();
    if (!shared.text) return "";
    shared.text[0] = 0;
    if (!hwnd) return shared.text;
    // The length with its margin, computed in 32 bits and capped at the
    // largest capacity rather than wrapped round.
    std::uint32_t length = static_cast<std::uint32_t>(win::SendMessageA(hwnd, win::WM_GETTEXTLENGTH, 0, 0)) + kMarge;
    if (length > kCapaciteMax) length = kCapaciteMax;
    if (length > shared.capacity) {
        if (auto* grown = static_cast<char*>(MEM_pRealloue(shared.text, length + 1, gmem::MoveableZero))) {
            shared.text = grown;
            shared.capacity = length;
        } else {
            length = shared.capacity;
        }
    }
    std::memset(shared.text, 0, length + 1);
    win::SendMessageA(hwnd, win::WM_GETTEXT, length + 1, reinterpret_cast<win::LPARAM>(shared.text));
    return shared.text;
}

} // namespace qx
