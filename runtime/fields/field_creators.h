// The creators of the field kinds, one per description type, and the byte
// offsets they read in the description records the window-description
// library hands out (and write back into the fields' descriptors, which
// begin with a copy of those records).
#pragma once

#include "fields/field.h"
#include "fields/field_object.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// Every description with a caption starts with the same aspect block: the
// frame block (32-bit slot) at 8, the caption text at 12, the alignment word
// at 16, the caption font block at 18 and the caption's text colour (5
// bytes) at 22.
namespace descaspect {
constexpr std::size_t Cadre = 8, Texte = 12, Alignement = 16, Police = 18, CouleurTexte = 22;
}

namespace desclibelle {
constexpr std::size_t Etat = 57, OptionsBarre = 58, Ancrage = 60, Poignees = 61, LongueurTexte = 62,
                      Copie = 62, Taille = 64;
constexpr std::uint16_t Barre = 0x02;
} // namespace desclibelle

namespace descsaisie {
constexpr std::size_t PoliceSaisie = 57, CouleurTexte = 61, Fond = 66, Interieur = 72, Style = 80,
                      Alignement = 82, LongueurMax = 86, Lignes = 88, Masque = 99, CarMotPasse = 104, Etat = 105,
                      Raccourci = 106, Poignees = 108, Hwnd = 110, LongueurLibelle = 114, LargeurSaisie = 116,
                      HauteurSaisie = 118, CopieMasque = 120, Copie = 110, Taille = 171;
// The input mask typing goes through: its flag, its code byte (the mask
// code's low byte, 0xFF for a mask text) and its kind (1 date, 2 time, 3 own
// text, 4 standard text, 5 numeric), where the edit reader puts them.
constexpr std::size_t MasqueActif = 96, CodeMasque = 97, GenreMasque = 98;
// The value type, and of dates and times the returned format and the layout
// of the input mask.
constexpr std::size_t TypeValeur = 90, FormatRendu = 92, FormatMasque = 94;
constexpr std::size_t LongueurMasque = 50;
namespace style {
// An edit that scrolls vertically by itself keeps the arrow keys; one that
// skips automatically moves on when its mask is complete; one that posts its
// changes is told of each (event 20).
constexpr std::uint16_t DefilementV = 0x0001, DefilementH = 0x0002, AutoH = 0x0004, AutoV = 0x0008,
                        MotPasse = 0x0020, SautAutomatique = 0x0040, Majuscules = 0x0100, Minuscules = 0x0200,
                        PosteModif = 0x0400, MultiLigne = 0x2000, Euro = 0x4000;
}
} // namespace descsaisie

namespace descoptions {
constexpr std::size_t Aspect = 4, Textes = 146, Mode = 150, Style = 151, Etat = 155, Nombre = 156, Colonnes = 158,
                      ParColonne = 160, LargeurTexte = 162, HauteurOption = 164, PasColonne = 166, PasLigne = 168,
                      PremierX = 170, PremierY = 172, Raccourci = 174, Poignees = 176, Libelle = 178,
                      LongueurTextes = 182, Options = 184, LargeurIndicateur = 190, MargeGauche = 191,
                      MargeDroite = 193, LargeurMin = 195, Largeur = 197, TailleX = 199, TailleY = 201,
                      StyleBouton = 206, Copie = 178, Taille = 214;
// The current option, the option asked for and the state it is to take
// (CHAMP_nSelectOption moves the current option to the requested one).
constexpr std::size_t Courante = 188, Demandee = 203, EtatDemande = 205;
constexpr std::size_t TailleOption = 31;
// The two sizes whose sum is the indicator width.
constexpr std::size_t Indicateur1 = 53, Indicateur2 = 57;
} // namespace descoptions

// One option of a group, in its descriptor.
namespace descoption {
constexpr std::size_t Texte = 0, X = 4, Y = 8, Bouton = 12, Id = 16, Valeur = 20, Etat = 21, Hauteur = 22,
                      LargeurTexte = 24, Reserve = 26, Colonne = 28, Largeur = 29;
}

// A button's description begins with its border record (frames.h): the
// light edge, the shading (dark edge) colour, the bevel width and flags, the
// outline, the dotted line and its colour, the face colour. After it the
// fill flag (1: the face is filled), the two frame widths the painter sets,
// the caption's font, text style, insets (button_faces.h), text and format,
// the validation kind (focus_order.h), the look flags, the state, the kind
// of face (Dessin: 0 text, 1 text and image, 2 and 4 image only, 8 image
// filling the button), the image index and the image descriptor, whose
// current cell (Mot116) starts at the image index.
namespace descbouton {
constexpr std::size_t Transparent = 29, Remplit = 30, Cadres = 31, Police = 38, CouleurTexte = 42, Texte = 77,
                      Genre = 83, Aspect = 85, Etat = 87, Dessin = 89, IndexImage = 91, Raccourci = 93,
                      Poignees = 95, Image = 97, LongueurLibelle = 419, Mot116 = 116, Copie = 419, Taille = 421;
// Hot tracking: the kind of face (8, an image filling the button, is
// hot-tracked), the image's state index and its number of states (5 or
// more: the image has a hot state, one above the index).
constexpr std::size_t Survol = Dessin, IndexEtat = IndexImage, NbEtats = 108;
constexpr std::uint16_t SurvolActif = 8, EtatsAvecSurvol = 5;
}

namespace descascenseur {
constexpr std::size_t Cadre = 0, Fond = 4, Etat = 10, Options = 11, Minimum = 13, Maximum = 15, Position = 17,
                      Ligne = 19, Page = 21, Poignees = 25, Hwnd = 26, Copie = 26, Taille = 30;
constexpr std::uint8_t Horizontal = 0x01;
} // namespace descascenseur

namespace descliste {
constexpr std::size_t Police = 57, CouleurTexte = 61, Fond = 66, Etat = 83, Style = 84, LargeurColonne = 86,
                      HauteurLigne = 88, LignesVisibles = 90, Colonnes = 92, Raccourci = 98, Stockage = 100,
                      Poignees = 102, Hwnd = 106, Octet111 = 111, CopieStockage = 123, Images = 150,
                      Elements = 174, Copie = 103, Taille = 384;
// The text number of the initial contents in the window's description (0:
// none).
constexpr std::size_t Contenu = 96;
// The selection noted at a click (u16 count, then the 32-bit slot of its own
// block of 32-bit row indexes), and the columns of tab-separated items
// (u8 count, then the slot of the block of their records).
constexpr std::size_t NbSelection = 128, Selection = 130, NbColonnesTexte = 169, ColonnesTexte = 170;
namespace style {
constexpr std::uint16_t DefilementV = 0x01, DefilementH = 0x02, Multiple = 0x04, Tri = 0x08, SansImages = 0x20,
                        Images = 0x40;
}
} // namespace descliste

namespace desccombo {
constexpr std::size_t HauteurListe = 6, Police = 57, CouleurTexte = 61, Fond = 66, Etat = 83, Style = 84,
                      LignesListe = 88, HauteurLigne = 92, Raccourci = 96, Stockage = 98, Poignees = 100,
                      Combo = 108, BoutonListe = 112, CopieStockage = 118, Images = 140, Elements = 169,
                      LargeurColonne = 381, Copie = 102, Taille = 438;
constexpr std::size_t Contenu = 94; // as for lists
constexpr std::size_t NbColonnesTexte = 159, ColonnesTexte = 160;
namespace style {
constexpr std::uint16_t Liste = 0x0001, Simple = 0x0002, Genre = 0x0003, Tri = 0x0004, AutoH = 0x0008,
                        DefilementV = 0x0010, Images = 0x4000;
}
} // namespace desccombo

namespace descimage {
// The background records of the frame's two borders that begin the block.
constexpr std::size_t Fond1 = 33;
constexpr std::size_t Fond = 79, Texte = 93, Etat = 99, Poignees = 100, Image = 101,
                      Octet447 = 447, Copie = 423, TailleImage = 449, TailleBouton = 459;
}

namespace descgroupe {
constexpr std::size_t Mot318 = 318, Mot320 = 320, Cadre = 322, Nombre = 328, Mot330 = 330, Poignees = 332,
                      Etat = 333, Mot336 = 336, Mot338 = 338, Taille = 340;
}

namespace descbarremessage {
// The bar's frame (93 bytes from 0), its font, its text style (the colours
// of its cells), its height, the text's inset in a cell and the gap between
// cells.
constexpr std::size_t Cadre = 0, Police = 93, Style = 97, Hauteur = 124, MargeTexte = 126, Ecart = 128, Etat = 744,
                      Taille = 804;
// The cells: their count, then 612 bytes each from 132, a cell's text at its
// byte 11 (a blank and at most 599 characters, then a zero); before it the
// cell's alignment (the text painter's flags) and its left and right edges
// in the bar.
constexpr std::size_t NbCellules = 130, Cellules = 132, TailleCellule = 612, TexteCellule = 11;
constexpr std::size_t AlignementCellule = 1, GaucheCellule = 3, DroiteCellule = 5;
constexpr std::size_t LongueurTexte = 599;
// The current cell (u16), and the drawing record of the current cell, laid
// out as a caption aspect block (descaspect) for the caption painter.
constexpr std::size_t Courante = 745, Dessin = 748, TailleDessin = 49;
} // namespace descbarremessage

namespace descbarreicones {
// Its frame, its background image, the height it takes when docked, its state.
constexpr std::size_t Cadre = 0, Image = 4, Hauteur = 326, Etat = 328, Taille = 329;
}

namespace descocx {
constexpr std::size_t Etat = 462, Octet463 = 463, Donnees = 464, Evenements = 468, Taille = 480;
}

// The creators: (window, position, description, geometry record) -> the
// field, or null.
using CreateurGenre = CHAMPOBJET* (*)(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                                      const GABARITCHAMP* geometry);
CHAMPOBJET* CHAMP_pCreeLibelle(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeSaisie(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeSelecteur(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeInterrupteur(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeBouton(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeAscenseur(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeListe(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeCombo(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeType13(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeImage(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeGroupeIcones(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeBarreMessage(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeBarreIcones(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
CHAMPOBJET* CHAMP_pCreeOCX(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);
// Gives an option group a new list of options, one a text separated by TAB
// or line feed: its old option windows go, the new ones are made, measured
// and laid out. FALSE, the old options kept, for an empty list or when the
// descriptor cannot grow; FALSE too when the new windows cannot be made.
win::BOOL CHAMP_bReconstruitOptions(CHAMPOBJET* field, const char* list);
// The common body of radio-button (mode 0) and check-box (mode 1) groups.
CHAMPOBJET* CHAMP_pCreeOptions(int mode, FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*);

// The STATIC of a static text or of a caption: no window text (the static
// procedure paints the caption); 0 after the failure box and message 52.
win::HWND CHAMP_hCreeStatique(FENCONTEXTE* window, CHAMPOBJET* field, const std::uint8_t* description,
                              const POSCHAMP& position);

// The image list and item store of a list or combo, at the descriptor's
// offsets given: neither with `no_images`; the image list, then the item
// store when the copied store flags ask for one. FALSE when either fails.
win::BOOL LISTE_bInitImagesStockage(CHAMPOBJET* field, std::uint8_t* descriptor, std::size_t images,
                                    std::size_t store, std::size_t store_flags, win::BOOL no_images,
                                    win::BOOL image_flag, std::size_t text_colour, std::size_t background);

// Fits a combo's drop-down height to its item count, between 1 and its
// drop-down rows.
void LISTE_vAjusteHauteurCombo(CHAMPOBJET* field);

// Helpers every creator uses.
// The description's own copies of its frame (at 8) and caption font (at 18)
// blocks, its slots pointing at them (freed with the field); when the
// field cannot be made, CHAMP_vRendAspect frees them again.
void CHAMP_vDupliqueAspect(std::uint8_t* description);
void CHAMP_vRendAspect(std::uint8_t* description);
// Frees the block a description's slot at `at` points at and empties the slot.
void CHAMP_vRendBloc(std::uint8_t* description, std::size_t at);
// The description's own copy of the font block at `at` (the default font
// when the slot is empty).
void CHAMP_vDupliquePolice(std::uint8_t* description, std::size_t at);
// Docks a static-text bar at its left and top margins, as wide as the
// window's client area less its side margins, `height` less its top margin
// high; its rectangle is read back.
void CHAMP_vAncreBas(CHAMPOBJET* field, int height);
// Light grey 0xC0C0C0 into a colour record, its system index and defined
// byte cleared.
void CHAMP_vSetFondGris(std::uint8_t* record);
// TRUE when the frame is the plain Windows border: one border, one pixel
// wide, in the window-frame colour on both sides.
win::BOOL GDI_bCadreStandard(const void* frame);
// The block a 32-bit slot of a description points at (null when empty).
std::uint8_t* CHAMP_pBloc(const std::uint8_t* description, std::size_t at);
// The field is created inside a table (a column).
win::BOOL CHAMP_bDansTableau(const FENCONTEXTE* window);
// The window is open in the window editor.
win::BOOL FEN_bEstCree(const FENCONTEXTE* window);

} // namespace qx
