// The items of list and combo fields painted by the runtime: each item's
// text, column by column, in the field's colours or its selection colours,
// and the focus rectangle.
#pragma once

#include "fields/field.h"
#include "win/owner_draw.h"

#include <cstddef>

namespace qx {

// The colour set of a list's or combo's descriptor: the text and
// background colours, then the selected text and background colours and
// the flag that says the selection colours are defined (colours of 5
// bytes).
namespace couleurs_liste {
constexpr std::size_t Texte = 61, Fond = 66, TexteSelection = 72, FondSelection = 77, SelectionDefinie = 82;
}

// One item of a list field, of a table's combo column or of a combo field
// (WM_DRAWITEM). TRUE when the item is drawn (also when its text cannot be
// read), FALSE for an action it does not draw.
win::BOOL LISTE_bDessineElement(CHAMPOBJET* field, const win::DRAWITEMSTRUCT* item);

} // namespace qx
