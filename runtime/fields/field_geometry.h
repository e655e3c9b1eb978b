// Field geometry: the caption layout chosen at creation, the colour records
// made from the language's colour values and the colours set on a field, its
// sizes and text size, its move with its attached control, and the option
// of a group found by its button.
#pragma once

#include "drawing/colours.h"
#include "fields/field.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// Colour values of the language besides RGB values.
namespace couleur_langage {
constexpr std::int32_t Aucune = -1, Systeme = -2, Defaut = -3;
}

// A colour record for a language colour value: an RGB value; -1 no colour
// (a background without brush); -2 the system default (button face for a
// background, window text for a text); -3 the default record.
void CHAMP_vPrepareCouleur(COULEURCHAMP* out, win::BOOL background, std::int32_t value,
                           const COULEURCHAMP* default_record);

// What the layout choice reads besides the template.
struct CHOIXGABARIT {
    bool label;          // the field has a label
    bool caption;        // and a caption (or a caption font)
    bool second_layout;  // the descriptor's second-layout flag
    bool caption_text;   // the caption text is not empty
};
// The caption layout kind (1 to 10) of a template whose width, height,
// margins, insets and caption rectangle are set; sets its overflow.
std::uint8_t CHAMP_nChoisitGabarit(GABARITCHAMP* layout, const CHOIXGABARIT& choice);

// The caption layout template of static texts, edits, lists, combos, trees
// and option groups: the frame offsets (4 x i16 at 0 of the descriptor), the
// caption offsets (the insets of the caption's frame block, at 8) and the
// caption rectangle (x, y, width, height at 49), with what the choice reads.
// A captioned edit, list, combo or tree whose description gives neither
// offsets nor rectangle has its caption to the left of the control, at the
// width of its text; an option group its caption along its top edge. FALSE
// for other kinds.
win::BOOL CHAMP_bLitGabarit(CHAMPOBJET* field, GABARITCHAMP* layout, CHOIXGABARIT* choice);

// The caption layout of a new field: a caller's template of non-zero kind
// is taken as it is, otherwise the kind's template is read and its kind
// chosen. Answers the kind (0 when the kind has no layout), -1 for a
// caller's template of unknown kind.
int CHAMP_vTailleNaturelle(CHAMPOBJET* field, const GABARITCHAMP* given);

// The text height of the field's font (a message bar's, a button's or the
// caption font of a captioned kind): the size of its font description (the
// style's font size, lfHeight) plus 2, 0 for a kind without one; with the
// font-style code in `style` when given (1 bold, 2 italic, 4 underline, 8
// strike-out).
std::int16_t CHAMP_nHauteurTexte(const CHAMPOBJET* field, std::uint8_t* style);
// The height a bar takes: a static text its height plus its top bar
// margin, an icon bar the height in its descriptor; 0 for other kinds; with
// the font-style code as CHAMP_nHauteurTexte gives it.
std::int16_t CHAMP_nHauteurTexteType(const CHAMPOBJET* field, std::uint8_t* style);

// The text size of a field: an edit field's maximum length (0, and above
// 32767, give 32767), its text cut to it; a scroll bar's page. TRUE.
win::BOOL CHAMP_bSetTailleTexte(CHAMPOBJET* field, std::int32_t n);

// Keeps the colours the field was made with as its default records (what
// the colour value -3 gives back).
void CHAMP_vNoteCouleursDefaut(CHAMPOBJET* field);
// Sets a language colour value on a field by its kind: the text record of
// static texts, buttons and option groups; that of edits, lists and combos,
// and their colour block's text colour; the background of scroll bars; both
// background records of image fields (a background record set gives the
// colour block its background and brush); a table column's text colour;
// a tree is only repainted. FALSE for a kind without colour.
win::BOOL CHAMP_bSetCouleur(CHAMPOBJET* field, std::int32_t value);

// Sets a field's width or height (`height`) to `value` (below 0: 0), the
// other dimension kept from its window; a table column takes only a width.
// The window's overlap lists are made again. FALSE only for a null field.
win::BOOL CHAMP_bSetTaille(CHAMPOBJET* field, std::int32_t value, win::BOOL height);
win::BOOL CHAMP_bSetLargeur(CHAMPOBJET* field, std::int32_t width);
win::BOOL CHAMP_bSetHauteur(CHAMPOBJET* field, std::int32_t height);

// Moves and sizes a field with its caption: a static-text bar docks again
// with the height; the attached control keeps its offset inside the field;
// an option group lays its options out again; the new rectangle is
// invalidated when the field shows. TRUE (FALSE for a null field).
win::BOOL CHAMP_bDeplaceAvecLibelle(CHAMPOBJET* field, int x, int y, int width, int height);

// The option of a group whose button is `button`, its index in `index`;
// null when no option of the group has it.
std::uint8_t* CHAMP_pTrouveElement(CHAMPOBJET* group, win::HWND button, int* index);

} // namespace qx
