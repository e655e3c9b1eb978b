// The columns of list and combo items: an item's text split at its tabs
// into columns as wide as their characters, laid out once from the first
// item that has tabs, and items drawn column by column; and the selection
// of a list noted when it is clicked.
#pragma once

#include "win/gdi_types.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;

// One column of tab-separated items.
struct COLONNETEXTE {
    std::int16_t width;
    std::uint16_t alignment; // kAligneDroite: right-aligned
};
constexpr std::uint16_t kAligneDroite = 32;
constexpr int kNbColonnesTexteMax = 255;

// The columns of an item text, in the client rectangle `rect`: one a
// tab-separated segment (at most 255), as wide as its characters times the
// width of "E" in the font selected in `dc`; the last one, or one that
// does not fit, takes what is left of the width. A segment that begins
// with the character 4 is right-aligned. The block (global memory, 4 bytes
// a column) and its count are given back; null with a count of 0 when
// memory runs out.
COLONNETEXTE* LISTE_pColonnesTexte(win::HDC dc, int* count, const win::RECT* rect, const char* text);

// Draws an item text column by column into `rect`: single line,
// vertically centred, no prefix processing, each column clipped to its
// width and to the rectangle, until the text or the columns end. Without
// columns the whole text is drawn as one.
void LISTE_vDessineColonnes(win::HDC dc, const win::RECT* rect, int count, const COLONNETEXTE* columns,
                            const char* text);

// LB_ADDSTRING or LB_INSERTSTRING (CB_ for combos) of `text` to a list or
// combo field without its own item store and without columns yet: when the
// text has tabs, the columns are taken from it, on the control's client
// rectangle and font.
void LISTE_vColonnesPremierElement(CHAMPOBJET* field, const char* text);
// The columns of a list or combo field (null, count 0, when it has none).
const COLONNETEXTE* LISTE_pColonnesChamp(const CHAMPOBJET* field, int* count);

// Notes the selection of a list field: a multiple-selection list its
// selected rows, any other list its current row (an own block the
// descriptor points at). FALSE when the control gives no selection; a
// block that cannot grow keeps the rows noted before.
win::BOOL LISTE_bNoteSelection(CHAMPOBJET* list);
// The rows noted (null, count 0, when none).
const std::int32_t* LISTE_pSelectionNotee(const CHAMPOBJET* list, int* count);

// Frees the column and selection blocks of a list or combo field being
// released.
void LISTE_vLibereColonnes(CHAMPOBJET* field);

} // namespace qx
