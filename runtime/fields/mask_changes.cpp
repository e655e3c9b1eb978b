/*
 * Swaps the input mask stored in an edit field's descriptor without losing the text the user sees.
 * The text is first converted to its stored form and the control emptied, then the mask is chosen
 * by display type and written, and finally the text is put back through the formatter or the
 * character filter. Saving also changes the field's modifiable state and, for dates, its returned
 * format, so a save must be followed by a restore with the same structure, even when the mask is
 * refused.
 */
#include "fields/mask_changes.h"

#include "fields/display_formats.h"
#include "fields/edit_descriptor.h"
#include "fields/edit_typing.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_properties.h"
#include "fields/numeric_masks.h"
#include "fields/predefined_formats.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/edit.h"
#include "win/lstr.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/field_readers.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

constexpr int kTexteMin = 255;
// 0xFF lies outside the standard codes 0 to 15 and marks a mask that is described by its own text.
constexpr std::uint8_t kCodeTexte = 0xFF, kSaisieMasquee = 2;
constexpr std::uint16_t kRenduAnneeMoisJour = 6, kModelesDate = 7, kModelesHeure = 4;

// The standard text masks by code, French and English names.
constexpr const char* kNoms[16][2] = {
    {"maskAucun", "maskNone"},
    {"maskPMajus", "maskFUpper"},
    {"maskMajus", "maskUpper"},
    {"maskMinus", "maskLower"},
    {"maskAlpha", "maskAlpha"},
    {"maskAlphaNum", "maskAlphaNum"},
    {"maskNum", "maskNum"},
    {"maskAlphaMajus", "maskAlphaUpper"},
    {"maskAlphaNumMajus", "maskAlphaNumUpper"},
    {"maskTel", "maskTel"},
    {"maskNomFic", "maskFileName"},
    {"maskINSEE", "maskINSEE"},
    {"maskINSEECl\xe9", "maskINSEEKey"},
    {"maskAAlphaNum", "maskAAlphaNum"},
    {"maskAAlphaNumMajus", "maskAAlphaNumUpper"},
    {"maskNumPlus", "maskNumPlus"},
};

// The row number is the mask code, and both languages are compared without regard to case:
// "MASKUPPER" gives 2. The answer -1 means the text is not a standard name.
int standard_code(const char* text) {
    for (int i = 0; i < 16; ++i)
        for (const char* name : kNoms[i])
            if (win::lstrcmpiA(text, name) == 0) return i;
    return -1;
}

// The size check covers the whole edit descriptor, so the functions below can use its offsets
// without checking again.
bool is_edit(const CHAMPOBJET* f) {
    return f && f->type == genre_champ::Saisie && f->descriptor &&
           win::arena::size_of(f->descriptor) >= descsaisie::Taille;
}

} // namespace

const char* SAISIE_pszNomMasque(unsigned code) {
    return kNoms[code < 16 ? code : 0][0];
}

TEXTESAUVE SAISIE_pSauveTexte(CHAMPOBJET* f) {
    TEXTESAUVE s;
    if (!is_edit(f) || !f->handle) return s;
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    const int n = win::GetWindowTextLengthA(f->handle);
    // One byte is added for the terminator. The reported length can exceed the real one, so the
    // string is cut at its terminator after reading.
    std::string text(static_cast<std::size_t>(std::max(n, kTexteMin)) + 1, '\0');
    win::GetWindowTextA(f->handle, text.data(), static_cast<int>(text.size()));
    text.resize(std::strlen(text.c_str()));
    // The floor of 255 leaves room for a stored form longer than the displayed text: a
    // two-character text may still put back up to 255.
    s.length = static_cast<int>(std::max(n, kTexteMin));
    // A date is kept as year, month and day, whatever its layouts.
    if (f->display_type == affichage::Date) {
        s.returned = bytes::get_u16(d, descsaisie::FormatRendu);
        bytes::put_u16(d, descsaisie::FormatRendu, kRenduAnneeMoisJour);
    }
    s.modifiable = CHAMP_bSetModifiable(f, win::FALSE);
    bool numeric = false;
    PROP_ConvertitColonne(f, text, &numeric);
    s.text = std::move(text);
    s.saved = true;
    // Retyping inserts characters one by one, so the control has to start empty.
    win::SetWindowTextA(f->handle, "");
    return s;
}

void SAISIE_vRestaureTexte(CHAMPOBJET* f, const TEXTESAUVE& s) {
    if (!s.saved || !is_edit(f)) return;
    // The stored form can be longer than the size noted when saving; what exceeds it is not put
    // back.
    const std::size_t limit = std::min(s.text.size(), static_cast<std::size_t>(s.length));
    const bool date = f->display_type == affichage::Date;
    if (date || f->display_type == affichage::Heure) {
        win::SetWindowTextA(f->handle, PROP_pszFormateColonne(f, s.text.c_str(), 1).c_str());
    } else if (SAISIE_Masque(f).active) {
        // Characters pass the new mask as if typed, and the first refusal ends the loop: "12AB"
        // under a mask that refuses letters leaves "12". The cast keeps characters above 127 from
        // becoming negative.
        for (std::size_t i = 0; i < limit; ++i)
            if (!SAISIE_bFiltreCaractere(f->window, f, f->handle, static_cast<unsigned char>(s.text[i]), win::FALSE))
                break;
    } else {
        win::SetWindowTextA(f->handle, s.text.substr(0, limit).c_str());
    }
    // The returned format is put back after the text has been formatted, so saving and showing the
    // date both run under the year, month, day setting.
    if (date) bytes::put_u16(static_cast<std::uint8_t*>(f->descriptor), descsaisie::FormatRendu, s.returned);
    CHAMP_bSetModifiable(f, s.modifiable);
}

namespace {

// The mask a field types through and the room it gives the text.
void set_mask(CHAMPOBJET* f, std::uint8_t kind, std::uint8_t code, const char* text, std::uint8_t mode) {
    // The mask text is copied into the descriptor and the slot points at that copy, so the
    // caller's string need not outlive the call. strncpy writes no terminator when the text fills
    // the buffer, hence the explicit zero. Without a text the slot is 0 and the code alone
    // identifies the mask.
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    char* own = reinterpret_cast<char*>(d + descsaisie::CopieMasque);
    if (text) {
        std::strncpy(own, text, descsaisie::LongueurMasque);
        own[descsaisie::LongueurMasque] = 0;
    } else {
        own[0] = 0;
    }
    bytes::put_u32(d, descsaisie::Masque, text ? win::arena::slot_of(own) : 0);
    d[descsaisie::CodeMasque] = code;
    d[descsaisie::GenreMasque] = kind;
    d[descsaisie::MasqueActif] = mode;
}

// The descriptor and the control must hold the same limit; a field without a window gets it in the
// descriptor alone.
void set_text_size(CHAMPOBJET* f, std::size_t length) {
    const auto n = static_cast<std::uint16_t>(length);
    bytes::put_u16(static_cast<std::uint8_t*>(f->descriptor), descsaisie::LongueurMax, n);
    if (f->handle) win::SendMessageA(f->handle, win::EM_LIMITTEXT, n, 0);
}

// "maskUpper" stores code 2 and no text, while "99-99" is no standard name and is stored as its
// own text with code 0xFF. An empty text or "maskNone" gives code 0, which switches masking off.
// The maximum text length is left unchanged.
void set_text_mask(CHAMPOBJET* f, const char* text) {
    const int code = text[0] ? standard_code(text) : 0;
    if (code >= 0)
        set_mask(f, masque::TexteStandard, static_cast<std::uint8_t>(code), nullptr, code ? kSaisieMasquee : 0);
    else
        set_mask(f, masque::TexteLibre, kCodeTexte, text, kSaisieMasquee);
}

// A numeric display mask; the field's numbers take the type it implies,
// except a currency field's, which stay currency amounts.
bool set_numeric_mask(CHAMPOBJET* f, const char* text) {
    // Length and validity are checked before anything is written, so a refused mask leaves the old
    // one whole. A longer text would be cut by the copy and describe another format.
    const std::size_t length = std::strlen(text);
    if (length > descsaisie::LongueurMasque) return false;
    const std::uint16_t type = MASQUE_nAnalyseMasqueNum(text, 0);
    if (!type) return false;
    set_mask(f, masque::Numerique, kCodeTexte, text, kSaisieMasquee);
    if (f->display_type != affichage::Monetaire)
        bytes::put_u16(static_cast<std::uint8_t*>(f->descriptor), descsaisie::TypeValeur, type);
    set_text_size(f, length);
    return true;
}

// A date or time template of the machine's separators, by its code.
bool set_template(CHAMPOBJET* f, const char* text, bool date) {
    const std::uint16_t count = date ? kModelesDate : kModelesHeure;
    for (std::uint16_t code = 1; code <= count; ++code) {
        const char* model = date ? MASQUE_pszModeleDate(code) : MASQUE_pszModeleHeure(code);
        // The first template that matches wins, and its code is stored along with its text. With
        // no match nothing has been written.
        if (!model || win::lstrcmpiA(text, model) != 0) continue;
        set_mask(f, date ? masque::Date : masque::Heure, static_cast<std::uint8_t>(code), model, kSaisieMasquee);
        bytes::put_u16(static_cast<std::uint8_t*>(f->descriptor), descsaisie::FormatMasque, code);
        set_text_size(f, std::strlen(model));
        return true;
    }
    return false;
}

} // namespace

win::BOOL CHAMP_bSetMasqueSaisie(CHAMPOBJET* f, const char* text) {
    if (!is_edit(f)) return win::TRUE;
    if (!text) text = "";
    // A field without a window yields nothing saved, yet its mask is still changed; the restore
    // then does nothing.
    const TEXTESAUVE saved = SAISIE_pSauveTexte(f);
    bool done = false;
    switch (f->display_type) {
    case affichage::Texte:
        set_text_mask(f, text);
        done = true;
        break;
    case affichage::Numerique:
    case affichage::Monetaire: done = set_numeric_mask(f, text); break;
    case affichage::Date: done = set_template(f, text, true); break;
    case affichage::Heure: done = set_template(f, text, false); break;
    default: break;
    }
    // This runs after a refusal too; otherwise the control would stay empty and the field not
    // modifiable.
    SAISIE_vRestaureTexte(f, saved);
    return done ? win::TRUE : win::FALSE;
}

} // namespace qx
