// The validity of a date typed in a date mask, and the leap-year rule.
#pragma once

#include "win/types.h"

namespace qx {

// TRUE when the date in `text` is invalid, FALSE when it is valid or nothing
// was typed. `text` is the field's value as shown, aligned position by
// position with `mask` (a date template: "J" day, "M" month, "A" year).
// A part whose letter the mask lacks counts as empty.
win::BOOL MASQUE_bVerifieDate(const char* text, const char* mask);

// Julian rule up to 1582 (every fourth year), Gregorian after.
win::BOOL MASQUE_bBissextile(int year);

} // namespace qx
