// The aspect block of a window (window_record.h).
#include "windows/window_record.h"

#include "foundation/text_utils.h"
#include "drawing/images.h"
#include "functions/pending.h"
#include "layer/bytes.h"
#include "win/syscolors.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/window_loading.h"

#include <cstring>

namespace qx {

namespace {

// Builds a window's aspect block from the current description record, read at the byte offsets in
// descfen. The loader fills frame kind and flags, then the title, the background picture, the icon
// and the background colour. The description library is reached through entries looked up by name;
// each is tested before its call, so a missing one leaves a default: no picture, an empty title or
// colour 0. Without a current record the block stays cleared and the answer is FALSE.
constexpr win::COLORREF kMagenta = 0xFF00FF;

// The cast is unchecked: F has to match the signature of the entry that the name stands for, and
// the caller tests for null before calling.
template <class F> F entry(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

// TRUE when the library's picture search finds the name for the record.
bool picture_found(const char* name, const std::uint8_t* record) {
    auto search = entry<qxw_entry::RechercheImg>("QXQXW_FEN_vRechercheImg");
    if (!search || !*name) return false;
    qxw_entry::BOOL found = 0;
    search(0, name, &found, record, FEN_HandlesDescription().library);
    return found != 0;
}

// The record's text slot at `at`, cut to fit `size` bytes of `out`.
void copy_text(char* out, std::size_t size, const std::uint8_t* record, std::size_t at, std::size_t slot) {
    UTIL_vCopieTexteBorne(out, size, reinterpret_cast<const char*>(record + at), slot - 1);
}

} // namespace

COULEURCHAMP FEN_CouleurFond(const std::uint8_t* r) {
    // Read as a signed word so that 0xFFFF becomes -1 and 0xFFFE becomes -2; left unsigned,
    // neither test below would match.
    const std::int16_t word = static_cast<std::int16_t>(bytes::get_u16(r, descfen::Couleur));
    if (word == -1) {
        int index = win::COLOR_WINDOW;
        // The button-face mark wins over the MDI frame kind when a record has both.
        if (r[descfen::FondBouton]) index = win::COLOR_BTNFACE;
        else if (bytes::get_u16(r, descfen::GenreMdi) == mdi::Cadre) index = win::COLOR_APPWORKSPACE;
        return COULEUR_Systeme(index);
    }
    if (word == -2) return COULEUR_Rgb(bytes::get_u32(r, descfen::Rgb));
    auto colours = entry<qxw_entry::DonneCouleurs>("QXQXW_FEN_nDonneCouleurs");
    return COULEUR_Rgb(colours ? colours(word) : 0);
}

win::BOOL FEN_bChargeRessourcesFenetre(ASPECTFENETRE* a) {
    *a = ASPECTFENETRE{};
    const std::uint8_t* r = FEN_pGetEnregistrementCourant();
    if (!r) return win::FALSE;
    a->frame_kind = r[descfen::Cadre];
    if (r[descfen::BarreTitre]) a->flags |= aspect::BarreTitre;
    if (r[descfen::MenuSysteme]) a->flags |= aspect::MenuSysteme;
    if (r[descfen::BoiteAgrandir]) a->flags |= aspect::BoiteAgrandir;
    if (r[descfen::BoiteReduire]) a->flags |= aspect::BoiteReduire;
    if (r[descfen::Aspect10]) a->flags |= aspect::Bit10;
    if (r[descfen::Aspect100]) a->flags |= aspect::Bit100;
    // A dialog frame gets no menu-bar flag, even when its record names a menu.
    if (a->frame_kind != cadre::Dialogue && FEN_bMenuFenetre(r)) a->flags |= aspect::BarreMenu;
    a->byte_after_colour = 0;

    // A pending title wins over the record's; a record with title number 0 keeps the empty title
    // left by the clearing above.
    if (!QRBIB3_bPrendTitreSuivant(a->title, sizeof a->title)) {
        if (const std::uint16_t title = bytes::get_u16(r, descfen::Titre)) {
            auto get = entry<qxw_entry::GetObj>("QXQXW_pGetObj");
            const void* object = get ? get(bytes::get_u32(r, descfen::StockTextes), title) : nullptr;
            const char* text = object ? FEN_pszTexteObjet(object) : "";
            // At most 599 characters are taken, which leaves the last of the 600 bytes for the
            // closing zero.
            std::size_t n = strnlen(text, sizeof a->title - 1);
            std::memcpy(a->title, text, n);
            a->title[n] = 0;
        }
    }
    a->child = 0;
    a->reserved_long = 0;
    a->reserved_word = 0;

    // The background picture, loaded when the library finds it; a picture
    // that does not load stays empty and the window opens without it.
    char picture[descfen::TailleNom];
    copy_text(picture, sizeof picture, r, descfen::ImageFond, descfen::TailleNom);
    if (picture_found(picture, r)) {
        IMAGE_vInit(&a->picture, picture, -1, -1);
        // Mode and transparent colour go into the picture after its initialisation and before it
        // is loaded.
        bytes::put_u16(a->picture.b, imagedesc::Mode, bytes::get_u16(r, descfen::ModeImage));
        if (r[descfen::ImageMagenta]) IMAGE_vSetCouleurTransparente(&a->picture, kMagenta);
        IMAGE_bCharge(&a->picture, -1, win::FALSE, -1);
    }
    char icon[descfen::TailleNom];
    copy_text(icon, sizeof icon, r, descfen::Icone, descfen::TailleNom);
    // The library is asked first; a name it does not find leaves the icon empty.
    if (picture_found(icon, r)) copy_text(a->icon, sizeof a->icon, r, descfen::Icone, descfen::TailleNom);
    a->background = FEN_CouleurFond(r);
    return win::TRUE;
}

} // namespace qx
