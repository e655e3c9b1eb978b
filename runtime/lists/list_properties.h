// The property handlers of list fields and of combo fields that are not
// table columns (answers of fields/field_properties.h).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct REQPROPRIETE;

std::int16_t LISTE_nProprieteListe(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t LISTE_nProprieteCombo(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
// TRUE when the field's value is read and written as its item's text (the
// field's mark, flag 0x0001, is set) instead of as the item's index + 1.
win::BOOL LISTE_bValeurTexte(CHAMPOBJET* field, const REQPROPRIETE* request);

} // namespace qx
