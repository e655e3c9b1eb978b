// Field geometry: the caption layout chosen at creation, the colour records
// made from the language's colour values, and the text size of a field.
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

// The caption layout template of static texts, edits, lists, combos and
// trees: the frame offsets (4 x i16 at 0 of the descriptor), the caption
// offsets (the insets of the caption's frame block, at 8) and the caption
// rectangle (x, y, width, height at 49), with what the choice reads. A
// captioned edit, list, combo or tree whose description gives neither
// offsets nor rectangle has its caption to the left of the control, at the
// width of its text. FALSE for other kinds.
win::BOOL CHAMP_bLitGabarit(CHAMPOBJET* field, GABARITCHAMP* layout, CHOIXGABARIT* choice);

// The caption layout of a new field: a caller's template of non-zero kind
// is taken as it is, otherwise the kind's template is read and its kind
// chosen. Answers the kind (0 when the kind has no layout), -1 for a
// caller's template of unknown kind.
int CHAMP_vTailleNaturelle(CHAMPOBJET* field, const GABARITCHAMP* given);

// The text size of a field: an edit field's maximum length (0, and above
// 32767, give 32767), its text cut to it; a scroll bar's page. TRUE.
win::BOOL CHAMP_bSetTailleTexte(CHAMPOBJET* field, std::int32_t n);

} // namespace qx
