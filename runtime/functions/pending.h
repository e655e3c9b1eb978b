// Members of the language function library that the foundation calls before
// the library is built (entries in pending.cpp).
#pragma once

#include "win/types.h"

namespace qx {

void QRSTD_vInitConvert();
void QRSTD_vFinConvert();
// Information box with the current box title; answers 3.
int QRBIB3_nBoiteInfo(const char* text);
void QRBIB3_RazTitreSuivant();
// Non-zero in web mode.
win::BOOL WEB_bEnModeWeb();

} // namespace qx
