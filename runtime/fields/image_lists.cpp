/*
 * Sets up and releases the image list stored as packed bytes inside a field's descriptor. The
 * record's Active bit gates both routines, and the array is held as a 32-bit arena slot that is
 * turned back into a pointer for use. Release relies on the count to find the entries, so the
 * count must cover each loaded image.
 */
#include "fields/image_lists.h"

#include "drawing/colours.h"
#include "drawing/image_desc.h"
#include "drawing/images.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"

namespace qx {

win::BOOL CHAMP_bInitListeImages(std::uint8_t* r, const void* text, const void* background, win::BOOL image_flag) {
    namespace l = listeimages;
    if (!(r[l::Drapeaux] & l::Active)) return win::TRUE;
    bytes::put_u32(r, l::Texte, text ? GDI_dwGetCouleur(text) : 0);
    const auto* fond = static_cast<const COULEURCHAMP*>(background);
    // An undefined background is stored as all ones because 0 is a real colour, black.
    bytes::put_u32(r, l::Fond, fond && COULEUR_nDefinie(fond) ? GDI_dwGetCouleur(fond) : 0xFFFFFFFFu);
    bytes::put_u16(r, l::Capacite, l::CapaciteInitiale);
    void* array = MEM_pAlloue(l::CapaciteInitiale * kTailleImageListe, gmem::MoveableZero);
    if (!array) return win::FALSE;
    bytes::put_u32(r, l::Tableau, win::arena::slot_of(array));
    if (image_flag) r[l::Drapeaux] |= l::DrapeauImage;
    bytes::put_u16(r, l::Nombre, 0);
    bytes::put_u16(r, l::Mot13, 0);
    return win::TRUE;
}

void CHAMP_LibereListeImages(std::uint8_t* r) {
    namespace l = listeimages;
    if (!(r[l::Drapeaux] & l::Active)) return;
    auto* array = win::arena::ptr_as<std::uint8_t>(bytes::get_u32(r, l::Tableau));
    if (!array) return;
    const std::uint16_t count = bytes::get_u16(r, l::Nombre);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t* entry = array + i * kTailleImageListe;
        // The image slot follows the name at offset 263; 0 means not loaded and is skipped.
        if (auto* image = win::arena::ptr_as<IMAGEDESC>(bytes::get_u32(entry, kTailleNomImageListe))) {
            // The image's contents go before the descriptor block that refers to them.
            IMAGE_vLibere(image);
            MEM_Libere(image);
            bytes::put_u32(entry, kTailleNomImageListe, 0);
        }
    }
    MEM_Libere(array);
    // With the slot cleared, a second release stops at the null test although Active stays set.
    bytes::put_u32(r, l::Tableau, 0);
}

} // namespace qx
