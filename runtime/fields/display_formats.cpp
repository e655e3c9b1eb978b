// Display formats of edit values (display_formats.h).
#include "fields/display_formats.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_parameters.h"
#include "fields/date_time_formats.h"
#include "fields/numeric_masks.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstring>

namespace qx {

namespace {

// The blank-if-zero option of the edit's options word.
constexpr std::uint16_t kBlancSiZero = 0x8000;
constexpr std::size_t kLongueurFormat = 30;

const std::uint8_t* edit_descriptor(const CHAMPOBJET* f) {
    return f && f->type == genre_champ::Saisie ? CHAMP_pDescripteur(f, descsaisie::Taille) : nullptr;
}

// A type other than Texte implies that the field has an edit descriptor. The functions below rely
// on this when they read `d` without a null test in their number, date and time branches.
std::uint16_t display_type(const CHAMPOBJET* f) {
    return edit_descriptor(f) ? f->display_type : affichage::Texte;
}

bool numeric(std::uint16_t type) {
    return type == affichage::Numerique || type == affichage::Monetaire;
}

// An empty mask counts as none, so a number field with one passes its text through unformatted.
const char* mask_of(const CHAMPOBJET* f) {
    const char* mask = CHAMP_pszTexteDescripteur(f, descsaisie::Masque);
    return mask && *mask ? mask : nullptr;
}

bool blank_if_zero(const std::uint8_t* d) {
    return (bytes::get_u16(d, descsaisie::Style) & kBlancSiZero) != 0;
}

// At most the first 30 characters, blanks trimmed at both ends.
std::string trimmed(const char* text) {
    std::string s(text ? text : "");
    // The cut comes before the trim, so leading blanks use up part of the 30 characters, and text
    // after 30 blanks gives an empty result.
    if (s.size() > kLongueurFormat) s.resize(kLongueurFormat);
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

std::uint16_t CHAMP_nTypeAffichage(std::uint16_t record_kind) {
    switch (record_kind) {
    case affichage::Numerique:
    case affichage::Date:
    case affichage::Heure:
    case affichage::Monetaire: return record_kind;
    default: return affichage::Texte;
    }
}

win::BOOL PROP_bColonneFormatee(const CHAMPOBJET* f) {
    const std::uint16_t type = display_type(f);
    if (type == affichage::Date || type == affichage::Heure) return win::TRUE;
    return numeric(type) && mask_of(f) ? win::TRUE : win::FALSE;
}

std::string PROP_pszFormateColonne(const CHAMPOBJET* f, const char* text, int form) {
    const std::uint8_t* d = edit_descriptor(f);
    const std::uint16_t type = display_type(f);
    if (!text) text = "";
    char out[256] = "";
    if (numeric(type) && mask_of(f)) {
        std::string number(text);
        // A number is cut to the same length as a date but keeps its surrounding blanks, since it
        // does not go through `trimmed`.
        if (number.size() > kLongueurFormat) number.resize(kLongueurFormat);
        MASQUE_nFormateNumerique(mask_of(f), number.c_str(), out, sizeof out, form == 2 ? win::TRUE : win::FALSE,
                                 blank_if_zero(d) ? win::TRUE : win::FALSE);
        return out;
    }
    if (type == affichage::Date || type == affichage::Heure) {
        // The order here is returned format, layout, type, while MASQUE_vDateHeureVersValeur takes
        // type, returned format, layout. All three are 16-bit integers, so the compiler does not
        // catch a swap.
        MASQUE_vValeurVersDateHeure(trimmed(text).c_str(), out, sizeof out, bytes::get_u16(d, descsaisie::FormatRendu),
                                    bytes::get_u16(d, descsaisie::FormatMasque), type, blank_if_zero(d) ? win::TRUE : win::FALSE);
        return out;
    }
    return text;
}

int PROP_ConvertitColonne(const CHAMPOBJET* f, std::string& text, bool* is_number) {
    const std::uint8_t* d = edit_descriptor(f);
    const std::uint16_t type = display_type(f);
    *is_number = numeric(type);
    if (*is_number) {
        // An empty text in a field with a mask stays empty; without a mask it still goes through
        // MASQUE_vVersNombre.
        if (!(text.empty() && mask_of(f))) {
            char out[256] = "";
            MASQUE_vVersNombre(text.c_str(), out, sizeof out);
            text = out;
        }
    } else if (type == affichage::Date || type == affichage::Heure) {
        char out[256] = "";
        MASQUE_vDateHeureVersValeur(text.c_str(), out, sizeof out, type, bytes::get_u16(d, descsaisie::FormatRendu),
                                    bytes::get_u16(d, descsaisie::FormatMasque));
        // A date without any part can come back as spaces, eight of them in format 2, and trimming
        // turns that into an empty text.
        text = trimmed(out);
    }
    // The length is answered whichever branch ran, and is 0 for a field without an edit
    // descriptor.
    return d ? bytes::get_u16(d, descsaisie::LongueurMax) : 0;
}

std::uint16_t PROP_nTypeValeur(const CHAMPOBJET* f) {
    const std::uint8_t* d = edit_descriptor(f);
    return d ? bytes::get_u16(d, descsaisie::TypeValeur) : 0;
}

} // namespace qx
