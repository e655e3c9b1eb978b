// Settings of the profile file "Quilex.ini".
#pragma once

#include "win/types.h"

namespace qx {

// The integer of a key of "Quilex.ini", or the default when absent.
win::UINT PRF_nLitEntier(const char* section, const char* key, win::UINT default_value);

} // namespace qx
