/*
 * Locates image data inside a field's descriptor block; a lookup succeeds only for a fitting kind
 * and a block of sufficient size, and the result points into that block, so it lasts no longer
 * than the descriptor.
 */
#include "fields/field_images.h"

#include "drawing/image_desc.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "layer/arena.h"

namespace qx {

namespace {

// The field's descriptor when it holds `size` bytes.
std::uint8_t* descriptor_of(CHAMPOBJET* f, std::size_t size) {
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    return d && win::arena::size_of(d) >= size ? d : nullptr;
}

} // namespace

std::uint8_t* CHAMP_pGetDescImage(CHAMPOBJET* f) {
    if (!f || (f->type != genre_champ::BoutonImage && f->type != genre_champ::Image)) return nullptr;
    return descriptor_of(f, surface_image::Fin);
}

IMAGEDESC* CHAMP_pGetZoneImage(CHAMPOBJET* f) {
    if (!f) return nullptr;
    if (std::uint8_t* record = CHAMP_pGetDescImage(f))
        return reinterpret_cast<IMAGEDESC*>(record + descimage::Image);
    if (f->type != genre_champ::Bouton) return nullptr;
    // The block must reach the end of the embedded IMAGEDESC.
    std::uint8_t* d = descriptor_of(f, descbouton::Image + sizeof(IMAGEDESC));
    return d ? reinterpret_cast<IMAGEDESC*>(d + descbouton::Image) : nullptr;
}

} // namespace qx
