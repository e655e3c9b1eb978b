#include "fields/mask_changes.h"

#include "fields/display_formats.h"
#include "fields/edit_descriptor.h"
#include "fields/edit_typing.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_properties.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/lstr.h"
#include "win/window.h"
#include "windows/field_readers.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

constexpr int kTexteMin = 255;
constexpr std::uint8_t kCodeTexte = 0xFF, kSaisieMasquee = 2;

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

int standard_code(const char* text) {
    for (int i = 0; i < 16; ++i)
        for (const char* name : kNoms[i])
            if (win::lstrcmpiA(text, name) == 0) return i;
    return -1;
}

bool is_edit(const CHAMPOBJET* f) {
    return f && f->type == genre_champ::Saisie && f->descriptor &&
           win::arena::size_of(f->descriptor) >= descsaisie::Taille;
}

} // namespace

bool SAISIE_bMasqueTexte(const CHAMPOBJET* f) {
    if (!is_edit(f)) return false;
    const std::uint8_t kind = static_cast<const std::uint8_t*>(f->descriptor)[descsaisie::GenreMasque];
    return kind == 0 || kind == masque::TexteLibre || kind == masque::TexteStandard;
}

const char* SAISIE_pszNomMasque(unsigned code) {
    return kNoms[code < 16 ? code : 0][0];
}

TEXTESAUVE SAISIE_pSauveTexte(CHAMPOBJET* f) {
    TEXTESAUVE s;
    if (!is_edit(f) || !f->handle) return s;
    const int n = win::GetWindowTextLengthA(f->handle);
    std::string text(static_cast<std::size_t>(std::max(n, kTexteMin)) + 1, '\0');
    win::GetWindowTextA(f->handle, text.data(), static_cast<int>(text.size()));
    text.resize(std::strlen(text.c_str()));
    s.length = static_cast<int>(std::max(n, kTexteMin));
    s.modifiable = CHAMP_bSetModifiable(f, win::FALSE);
    bool numeric = false;
    PROP_ConvertitColonne(f, text, &numeric);
    s.text = std::move(text);
    s.saved = true;
    win::SetWindowTextA(f->handle, "");
    return s;
}

void SAISIE_vRestaureTexte(CHAMPOBJET* f, const TEXTESAUVE& s) {
    if (!s.saved || !is_edit(f)) return;
    const std::size_t limit = std::min(s.text.size(), static_cast<std::size_t>(s.length));
    if (SAISIE_Masque(f).active) {
        for (std::size_t i = 0; i < limit; ++i)
            if (!SAISIE_bFiltreCaractere(f->window, f, f->handle, static_cast<unsigned char>(s.text[i]), win::FALSE))
                break;
    } else {
        win::SetWindowTextA(f->handle, s.text.substr(0, limit).c_str());
    }
    CHAMP_bSetModifiable(f, s.modifiable);
}

win::BOOL CHAMP_bSetMasqueSaisie(CHAMPOBJET* f, const char* text) {
    if (!is_edit(f)) return win::TRUE;
    if (!SAISIE_bMasqueTexte(f)) return win::FALSE;
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    const TEXTESAUVE saved = SAISIE_pSauveTexte(f);
    if (!text) text = "";
    const int code = text[0] ? standard_code(text) : 0;
    char* own = reinterpret_cast<char*>(d + descsaisie::CopieMasque);
    if (code >= 0) {
        own[0] = 0;
        bytes::put_u32(d, descsaisie::Masque, 0);
        d[descsaisie::CodeMasque] = static_cast<std::uint8_t>(code);
        d[descsaisie::GenreMasque] = masque::TexteStandard;
        d[descsaisie::MasqueActif] = code ? kSaisieMasquee : 0;
    } else {
        std::strncpy(own, text, descsaisie::LongueurMasque);
        own[descsaisie::LongueurMasque] = 0;
        bytes::put_u32(d, descsaisie::Masque, win::arena::slot_of(own));
        d[descsaisie::CodeMasque] = kCodeTexte;
        d[descsaisie::GenreMasque] = masque::TexteLibre;
        d[descsaisie::MasqueActif] = kSaisieMasquee;
    }
    SAISIE_vRestaureTexte(f, saved);
    return win::TRUE;
}

} // namespace qx
