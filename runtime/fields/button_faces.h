// The faces of push buttons (description type 8) painted from their
// descriptors: the bevelled border with its background and image, the
// caption in its font, text style and format inside the caption insets; the
// normal, released and pressed looks of each kind of face, and the default
// button's frame following the focus.
#pragma once

#include "win/gdi_types.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace win {
struct DRAWITEMSTRUCT;
}

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;
struct IMAGEDESC;

// The button description's caption insets (left, top, right, bottom, i16)
// and its caption format word (the flags of GDI_nDessineTexte).
namespace descbouton_libelle {
constexpr std::size_t Gauche = 69, Haut = 71, Droite = 73, Bas = 75, Format = 81;
}

// Kinds of face (descbouton::Dessin); 3, 5, 6 and 7 draw nothing.
namespace face_bouton {
constexpr std::uint16_t Texte = 0, TexteImage = 1, Image = 2, ImageEnfoncee = 4, ImagePleine = 8;
}

// Look flags (descbouton::Aspect): the default button was last drawn without
// (bit 0) or with (bit 1) its frame; bits 4 and 5 the flat look.
namespace aspect_bouton {
constexpr std::uint16_t SansCadre = 0x01, AvecCadre = 0x02, Dessine = 0x03, Plat = 0x10, Plat3D = 0x20;
}

// TRUE for the flat look: look bit 4, or bit 5 too under the 3-D look.
win::BOOL CHAMP_bBoutonPlat(const CHAMPOBJET* field);
// The rectangle of a captioned button's image beside, above or below its
// caption, from the caption insets, the border width and the image's size.
win::RECT CHAMP_RectImageBouton(const CHAMPOBJET* field, int border, const IMAGEDESC* image);
// TRUE when a focused button shows a focus rectangle round its caption: not
// an image-filled button, and its image counts exactly one cell.
win::BOOL CHAMP_bRectFocus(const CHAMPOBJET* field, win::BOOL focus);
// The caption inside the insets, moved by (dx, dy), with `format` added to
// the description's format word, and its focus rectangle.
void CHAMP_DessineLibelleBouton(win::HDC dc, CHAMPOBJET* field, win::BOOL focus, unsigned format, int dx,
                                int dy);

// What lies under a transparent button (its face colour undefined): the
// window's background over (0, 0, width, height) of the button's DC.
void CHAMP_vFondSousBouton(win::HDC dc, CHAMPOBJET* field);
// Paints the normal face of a button over (0, 0, width, height) of the
// field: with `default_frame` outlined as the default button, with `focus`
// a focus rectangle round its caption. Nothing for a field of another type.
void CHAMP_DessineBouton(win::HDC dc, CHAMPOBJET* field, win::BOOL default_frame, win::BOOL focus);
// The face an item state asks for (ODA_SELECT): pressed with ODS_SELECTED
// and ODS_FOCUS together, nothing with ODS_CHECKED alone, else released.
void CHAMP_DessineBoutonEtat(FENCONTEXTE* window, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* field,
                             win::BOOL focus);
// A whole button (ODA_DRAWENTIRE): the window's default button loses its
// frame while another button has the focus and gets it back when the focus
// is on a field that is no button.
void CHAMP_DessineBoutonEntier(FENCONTEXTE* window, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* field);
// A focus change (ODA_FOCUS), the default button's frame following it.
void CHAMP_DessineBoutonFocus(FENCONTEXTE* window, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* field);
// The button's face for the item state into the record's DC, with the
// focus rectangle when the state or the control has the focus (renderings
// and saves pass ODS_SELECTED alone: the released face). Answers 1, 0 for
// no button.
int CHAMP_nDessineEtatFocus(FENCONTEXTE* window, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* field);

} // namespace qx
