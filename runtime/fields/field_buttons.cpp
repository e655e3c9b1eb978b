// Buttons (description type 8), image buttons (13) and images (15): one
// owner-drawn BUTTON, or a STATIC for an image.
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "drawing/image_desc.h"
#include "drawing/images.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/window_field_tables.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/button.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

constexpr std::uint16_t kMsgStatique = 246, kMsgBouton = 248;

// A view into the descriptor, not a copy: changes go straight to the field's data, and the pointer
// is good only as long as the descriptor is.
IMAGEDESC* image_of(std::uint8_t* descriptor, std::size_t at) {
    return reinterpret_cast<IMAGEDESC*>(descriptor + at);
}

CHAMPOBJET* create_picture(std::int16_t kind, FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d,
                           const GABARITCHAMP* g) {
    // The two kinds share the layout read here; they differ in descriptor size, window class,
    // owner drawing, window text and the final note to the image.
    const bool button = kind == genre_champ::BoutonImage;
    CHAMPOBJET* f = CHAMP_pAlloue(kind, w, *at, d, descimage::Copie, 0, descimage::Texte,
                                  button ? descimage::TailleBouton : descimage::TailleImage, g);
    // No block of the description was duplicated before this call, so there is nothing to give
    // back, unlike in CHAMP_pCreeBouton.
    if (!f) return nullptr;
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    own[descimage::Octet447] = 1;
    f->handle_masks[0] = own[descimage::Poignees];
    f->state = static_cast<std::uint8_t>(own[descimage::Etat] | etat_champ::HorsOrdre);
    GDI_vInitCouleur(&f->colours, reinterpret_cast<const COULEURCHAMP*>(own + descimage::Fond), nullptr);
    IMAGEDESC* image = image_of(own, descimage::Image);
    // All bits set means that the image has no transparent colour; any other value marks the field
    // as transparent.
    if (bytes::get_u32(image->b, imagedesc::Transparente) != 0xFFFFFFFFu) f->flags |= drapeau_champ::Transparent;
    const char* text = win::arena::ptr_as<const char>(bytes::get_u32(own, descimage::Texte));
    // Only the button receives its text as window text. The STATIC is created without any, even
    // when the descriptor holds one.
    const CREECHAMP block{button ? classe_champ::Bouton : classe_champ::Static,
                          FEN_nIdSuivant(w),
                          at->x,
                          at->y,
                          at->width,
                          at->height,
                          CHAMP_dwStyle(f) | (button ? win::BS_OWNERDRAW : 0u),
                          button ? kMsgBouton : kMsgStatique,
                          0,
                          button ? text : nullptr};
    win::HWND hwnd = CHAMP_hCreeFenetre(f, block);
    if (!hwnd) return nullptr;
    f->handle = hwnd;
    if (!button) IMAGE_vNoteFenetreImage(image, w->handle);
    return f;
}

} // namespace

CHAMPOBJET* CHAMP_pCreeBouton(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    // These changes are made in the description itself and must come before CHAMP_pAlloue, because
    // the code after it works on the field's own descriptor.
    CHAMP_vSetFondGris(d + bordure::Fond);
    bytes::put_u16(d, descbouton::Mot116, bytes::get_u16(d, descbouton::IndexImage));
    CHAMP_vDupliquePolice(d, descbouton::Police);
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Bouton, w, *at, d, descbouton::Copie, 0, descbouton::Texte,
                                  descbouton::Taille, g);
    if (!f) {
        // The font copy has no owner yet when the allocation fails, so it is released through the
        // description.
        CHAMP_vRendBloc(d, descbouton::Police);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    // The test is on zero: a button whose byte is 0 gets the transparent flag, and a non-zero byte
    // leaves it off.
    if (!own[descbouton::Transparent]) f->flags |= drapeau_champ::Transparent;
    f->state = own[descbouton::Etat];
    f->shortcut = bytes::get_u16(own, descbouton::Raccourci);
    // The shortcut is recorded before the window is made, so a refusal here ends the creation with
    // no window to undo.
    if (!FEN_bAjouteIdChamp(f, f->shortcut, 0)) return nullptr;
    GDI_vInitCouleur(&f->colours, nullptr, own + descbouton::CouleurTexte);
    const char* caption = win::arena::ptr_as<const char>(bytes::get_u32(own, descbouton::Texte));
    // The length leaves out the final zero: "Save" gives 4 and a missing caption gives 0.
    // CHAMP_pCreeLibelle counts the zero in its own length.
    bytes::put_u16(own, descbouton::LongueurLibelle, static_cast<std::uint16_t>(caption ? std::strlen(caption) : 0));
    f->handle_masks[0] = own[descbouton::Poignees];
    f->handle_masks[1] = own[descbouton::Poignees + 1];

    // BS_OWNERDRAW makes Windows ask the parent to paint the button, which is how it can show an
    // image, yet the caption is still passed as the window text.
    const CREECHAMP block{classe_champ::Bouton, FEN_nIdSuivant(w), at->x, at->y, at->width, at->height,
                          CHAMP_dwStyle(f) | win::BS_OWNERDRAW, kMsgBouton, 0, caption};
    win::HWND hwnd = CHAMP_hCreeFenetre(f, block);
    if (!hwnd) return nullptr;
    f->handle = hwnd;
    // Done last because it needs the window context's handle and a field that was fully created;
    // the image lies inside the button's descriptor.
    IMAGE_vNoteFenetreImage(image_of(own, descbouton::Image), w->handle);
    return f;
}

CHAMPOBJET* CHAMP_pCreeType13(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    return create_picture(genre_champ::BoutonImage, w, at, d, g);
}

CHAMPOBJET* CHAMP_pCreeImage(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    return create_picture(genre_champ::Image, w, at, d, g);
}

} // namespace qx
