// The display-format switch: while it is on, fields exchange their values
// with the application in their displayed form (numbers, dates and times as
// their display formats show them) instead of their stored form.
#pragma once

#include "language/registry/call_frame.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// The switch, widened without sign.
std::uint32_t MASQUE_bGetFormatAffichage();
// The decimal separator the [intl] settings give.
char MASQUE_cGetSepDecimal();
// Clears the switch; the instance start calls it.
void MASQUE_vRazFormatAffichage();

// FormatAffichage (n): the switch on for a non-zero n, off for 0; answers
// the previous state.
win::BOOL QRSTD_bFormatAffichage(CADREAPPEL* frame);

} // namespace qx

// Sets the switch to `value` and answers the previous value.
extern "C" std::uint16_t bSetFormatAffichage(std::uint16_t value);
