/*
 * Passes the characters typed, deleted or pasted in an edit field through its input mask. All
 * three lead to `filter`, which copies the control's text, lets MASQUE_bVerifieSaisie work on the
 * copy and writes it back only if it changed. One explicit change notification follows, which
 * marks the field modified and may post event 20.
 */
#include "fields/edit_typing.h"

#include "fields/edit_descriptor.h"
#include "fields/field_object.h"
#include "fields/field_events.h"
#include "fields/field_properties.h"
#include "fields/input_masks.h"
#include "fields/key_filter.h"
#include "fields/shortcut_keys.h"
#include "foundation/memory.h"
#include "foundation/system_utils.h"
#include "win/clipboard.h"
#include "win/edit.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/pending_events.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

constexpr std::uint16_t kEvtModifie = 20;
constexpr std::size_t kTexteMasqueMin = 64;
constexpr std::uint32_t kCollerMin = 255; // a paste into a field without a maximum length

enum class Resultat { Laisse, Accepte, Refuse };

bool is_edit(const CHAMPOBJET* f) {
    return f && f->type == genre_champ::Saisie;
}

// The character through the field's mask, with what became of it.
Resultat filter(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND control, unsigned char c, bool pasted) {
    if (!is_edit(f) || !control) return Resultat::Laisse;
    // Control characters other than the three editing ones are left to the control, even when a
    // mask is active.
    if (c < 0x20 && c != masque_car::Coupe && c != masque_car::Supprime && c != masque_car::Retour)
        return Resultat::Laisse;
    const MASQUESAISIE mask = SAISIE_Masque(f);
    if (!mask.active) return Resultat::Laisse;
    const int length = win::GetWindowTextLengthA(control);
    // Leaves room for one more character and the final zero beyond both the present text and the
    // limit; a field without a maximum length gets at least 32769 bytes.
    std::vector<char> text(std::max<std::size_t>({static_cast<std::size_t>(length) + 2, mask.limit() + 2u,
                                                  kTexteMasqueMin}));
    win::GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    const std::string before(text.data());
    win::DWORD start = 0, end = 0;
    win::SendMessageA(control, win::EM_GETSEL, reinterpret_cast<win::WPARAM>(&start),
                      reinterpret_cast<win::LPARAM>(&end));
    std::uint16_t caret = static_cast<std::uint16_t>(start);
    std::uint16_t full = 0;
    const bool accepted = MASQUE_bVerifieSaisie(mask.text, text.data(), c, &caret, static_cast<std::uint16_t>(end),
                                                &full, mask.limit(), mask.code, mask.kind) != 0;
    if (!accepted) {
        win::MessageBeep(0);
        return Resultat::Refuse;
    }
    if (before != text.data()) {
        // While the field is not modifiable, SAISIE_lNotification ignores the EN_CHANGE raised by
        // setting the text. The explicit call after the restore then reports the change once.
        const win::BOOL was = CHAMP_bSetModifiable(f, win::FALSE);
        win::SetWindowTextA(control, text.data());
        CHAMP_bSetModifiable(f, was);
        // Setting the text resets the selection, so the caret is placed afterwards.
        win::SendMessageA(control, win::EM_SETSEL, caret, caret);
        SAISIE_lNotification(f, win::EN_CHANGE);
    } else {
        win::SendMessageA(control, win::EM_SETSEL, caret, caret);
    }
    // Pasted characters never move to the next field, as the rest of the paste still has to go
    // into this one.
    if (!pasted && full && (SAISIE_nStyle(f) & descsaisie::style::SautAutomatique)) CHAMP_bTabulation(w, f, 0);
    return Resultat::Accepte;
}

} // namespace

win::BOOL SAISIE_bFiltreCaractere(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND control, unsigned char c,
                                  win::BOOL pasted) {
    // A refused character counts as handled too, so the caller does not let the control insert it.
    return filter(w, f, control, c, pasted != 0) == Resultat::Laisse ? win::FALSE : win::TRUE;
}

win::BOOL CHAMP_bCaractere(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND control, unsigned char c) {
    if (is_edit(f)) return SAISIE_bFiltreCaractere(w, f, control, c, win::FALSE);
    return win::FALSE;
}

win::BOOL SAISIE_bColler(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND control) {
    if (!is_edit(f) || !SAISIE_Masque(f).active) return win::FALSE;
    std::uint32_t size = 0;
    auto* data = static_cast<char*>(UTIL_bLitPressePapiers(win::CF_TEXT, &size));
    if (!data) return win::FALSE;
    // Outside text: never more characters than the field holds, and the
    // first refusal ends the paste.
    const std::uint16_t max_length = SAISIE_Masque(f).max_length;
    // With a maximum length of 10, at most 10 clipboard characters are tried, whatever the field
    // already holds.
    const std::uint32_t limit = std::min<std::uint32_t>(size, max_length ? max_length : kCollerMin);
    // Only a refusal stops the loop; a control character that `filter` leaves alone is skipped and
    // the next one is tried.
    for (std::uint32_t i = 0; i < limit && data[i]; ++i)
        if (filter(w, f, control, static_cast<unsigned char>(data[i]), true) == Resultat::Refuse) break;
    MEM_Libere(data);
    // The paste counts as handled even if its first character was refused.
    return win::TRUE;
}

win::BOOL SAISIE_bSupprime(CHAMPOBJET* f, win::HWND control, std::uint16_t modifiers) {
    // Shift turns the deletion into a cut, each sent to the mask as its own special character.
    const unsigned char c = (modifiers & modif::Shift) ? masque_car::Coupe : masque_car::Supprime;
    return SAISIE_bFiltreCaractere(f ? f->window : nullptr, f, control, c, win::FALSE);
}

win::BOOL SAISIE_bPosteModification(CHAMPOBJET* f) {
    if (!is_edit(f) || !(SAISIE_nStyle(f) & descsaisie::style::PosteModif)) return win::FALSE;
    return EVT_bPosteEvenement(kEvtModifie, f);
}

win::LRESULT SAISIE_lNotification(CHAMPOBJET* f, std::uint16_t code) {
    if (!f) return 0;
    if (code == win::EN_MAXTEXT) {
        win::MessageBeep(0);
        return 0;
    }
    if (code != win::EN_CHANGE || !CHAMP_bModifiable(f)) return 0;
    CHAMP_SetModifie(f, win::TRUE);
    // A combo posts the event whatever its style, while an edit needs the PosteModif style bit.
    if (f->type == genre_champ::Combo) return EVT_bPosteEvenement(kEvtModifie, f);
    return SAISIE_bPosteModification(f);
}

} // namespace qx
