/*
 * Resets a tab strip's packed descriptor block to its defaults, taking five colours from the
 * current 3-D scheme and one from the system.
 */
#include "lists/tab_descriptor.h"

#include "drawing/colours.h"
#include "drawing/frames.h"
#include "layer/bytes.h"
#include "win/syscolors.h"

#include <cstring>

namespace qx {

void ONGLET_InitDescripteur(std::uint8_t* d) {
    if (!d) return;
    std::memset(d, 0, desconglet::Taille);
    bytes::put_u16(d, desconglet::MargeLibelle, static_cast<std::uint16_t>(desconglet::MargeDefaut));
    d[desconglet::Poignees1] = 0xFF;
    COULEURS3D scheme{};
    GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
    const win::COLORREF colours[desconglet::NbCouleurs] = {
        scheme.frame, scheme.shadow, scheme.highlight, win::GetSysColor(win::COLOR_BTNFACE), scheme.face, scheme.text};
    // The order of `colours` fixes each slot: the fourth, the button face, lands at 31 + 4 * 3 =
    // 43.
    for (std::size_t i = 0; i < desconglet::NbCouleurs; ++i)
        bytes::put_u32(d, desconglet::Couleurs + 4 * i, colours[i]);
}

} // namespace qx
