// The tab strip's descriptor (ONGLETDESC): the 176-byte block its
// description reader fills and its field keeps, and its defaults.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

namespace desconglet {
// Placement and look bits, the item count, the space on each side of a
// caption, the caption text height, the widest item, the rows, a row's
// thickness, the items of a row, the front, requested and hovered items.
constexpr std::size_t Style = 0, NbItems = 2, MargeLibelle = 4, HauteurTexte = 6, LargeurMax = 8, NbRangees = 10,
                      HauteurRangee = 12, ItemsParRangee = 14, ItemDevant = 16, ItemDemande = 18, ItemSurvole = 20;
// The initial state, the window editor's two handle masks, the focus window.
constexpr std::size_t Etat = 24, Poignees1 = 25, Poignees2 = 26, Controle = 27;
// Six colours (COLORREF): frame, shadow, highlight, button face, page and
// tab background, text.
constexpr std::size_t Couleurs = 31, NbCouleurs = 6;
// The frame and font descriptions, the items text, the caption font (a
// LOGFONT), the item block.
constexpr std::size_t Cadre = 55, Police = 59, Items = 67, LogFont = 71, BlocItems = 131;
constexpr std::size_t Taille = 176;
constexpr std::int16_t MargeDefaut = 3;
} // namespace desconglet

// Clears a tab descriptor and gives it its defaults: a caption margin of 3,
// every handle of the first mask, the colours of the 3-D scheme with the
// system's button face fourth.
void ONGLET_InitDescripteur(std::uint8_t* descriptor);

} // namespace qx
