// Small routines of the window procedures (window_procedure_helpers.h).
#include "windows/window_procedure_helpers.h"

#include "fields/edit_state.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "foundation/system_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "lists/pending.h"
#include "lists/table_descriptor.h"
#include "foundation/memory.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"

#include <cstring>

namespace qx {

namespace {

// Serves the window procedures with row heights for owner-drawn lists, a field's cursor, a
// control's text, a test of whether a field takes input, and the change of choice in an option
// group. The text reader and the option change both work on the shared record from
// SAISIE_pEtatEdition. Group descriptors are raw bytes read at named offsets, with their size
// checked first.
constexpr win::UINT kHauteurInconnue = 14;
// Room the text is read with, beyond its length.
constexpr std::uint32_t kMarge = 10;
constexpr std::uint32_t kCapaciteMax = 0xFFFF;

} // namespace

win::BOOL CHAMP_bMesureElement(FENCONTEXTE* w, win::MEASUREITEMSTRUCT* m) {
    if (!m || (m->CtlType != win::ODT_LISTBOX && m->CtlType != win::ODT_COMBOBOX)) return win::FALSE;
    const auto control = static_cast<win::HWND>(m->CtlID);
    if (const CHAMPOBJET* f = w ? FEN_pTrouveIdent(control, w) : nullptr) {
        // A field without a row height gives FALSE and leaves the proposed height unchanged; the
        // fixed height is for controls that belong to no field.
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

// Answers a pointer into the shared buffer, not a copy: the next call overwrites it and may move
// it. It is "" or an empty buffer when there is nothing to read, never null.
const char* FEN_pszGetTexte(win::HWND hwnd) {
    ETATEDITION& shared = *SAISIE_pEtatEdition();
    if (!shared.text) return "";
    shared.text[0] = 0;
    if (!hwnd) return shared.text;
    // The length with its margin, computed in 32 bits and capped at the
    // largest capacity rather than wrapped round.
    std::uint32_t length = static_cast<std::uint32_t>(win::SendMessageA(hwnd, win::WM_GETTEXTLENGTH, 0, 0)) + kMarge;
    if (length > kCapaciteMax) length = kCapaciteMax;
    // The buffer holds capacity + 1 bytes, the last for the terminator. For 300 characters, length
    // is 310, so 311 bytes are requested and the capacity becomes 310.
    if (length > shared.capacity) {
        if (auto* grown = static_cast<char*>(MEM_pRealloue(shared.text, length + 1, gmem::MoveableZero))) {
            shared.text = grown;
            shared.capacity = length;
        } else {
            // If the buffer cannot grow, the old one is kept and the text is cut to what it holds.
            length = shared.capacity;
        }
    }
    std::memset(shared.text, 0, length + 1);
    win::SendMessageA(hwnd, win::WM_GETTEXT, length + 1, reinterpret_cast<win::LPARAM>(shared.text));
    return shared.text;
}

} // namespace qx

namespace qx {

namespace {
constexpr std::uint8_t kIndisponible = etat_champ::Invisible | etat_champ::Grise | etat_champ::Inactif | 0x40;
constexpr std::uint8_t kUnChoix = 0;

// Option n of a group descriptor; null when n is no option of the group.
std::uint8_t* option(std::uint8_t* d, int n) {
    if (n < 0 || n >= bytes::get_i16(d, descoptions::Nombre)) return nullptr;
    const std::size_t at = descoptions::Taille + static_cast<std::size_t>(n) * descoptions::TailleOption;
    // The option must also end within the allocated block, so a count larger than the data gives
    // null instead of an address past the end.
    return at + descoptions::TailleOption <= win::arena::size_of(d) ? d + at : nullptr;
}

win::BOOL invalidate(const std::uint8_t* o) {
    return UTIL_bInvalideSiVisible(static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton)), nullptr,
                                   win::TRUE);
}
} // namespace

win::BOOL CHAMP_bSaisissable(const CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    // A table with no first row takes input only if its descriptor allows an empty table.
    if (f->type == type_champ::Tableau && !TABLE_bVideSaisissable(f->descriptor) && !TABLE_bLigneExiste(f, 0))
        return win::FALSE;
    // The read-only bit gives TRUE even when one of the unavailable bits is set.
    return !(f->state & kIndisponible) || (f->state & etat_champ::LectureSeule) ? win::TRUE : win::FALSE;
}

win::BOOL CHAMP_nSelectOption(FENCONTEXTE*, std::uint8_t* d) {
    if (!d || win::arena::size_of(d) < descoptions::Taille) return win::FALSE;
    win::BOOL answer = win::FALSE;
    // In single-choice mode the current option is flipped first. With option 0 at 1, option 2
    // requested and a requested state of 1, option 0 drops to 0, option 2 becomes 1 and is the new
    // current one.
    if (d[descoptions::Mode] == kUnChoix)
        if (std::uint8_t* current = option(d, bytes::get_i16(d, descoptions::Courante))) {
            answer = invalidate(current);
            current[descoption::Valeur] = current[descoption::Valeur] == 1 ? 0 : 1;
        }
    SAISIE_pEtatEdition()->pressed = 0;
    const std::int16_t requested = bytes::get_i16(d, descoptions::Demandee);
    std::uint8_t* next = option(d, requested);
    // An invalid request leaves the current number as it was, but the flip above and the cleared
    // press remain.
    if (!next) return answer;
    next[descoption::Valeur] = d[descoptions::EtatDemande];
    bytes::put_u16(d, descoptions::Courante, static_cast<std::uint16_t>(requested));
    return invalidate(next);
}

} // namespace qx
