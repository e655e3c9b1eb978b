// The size of a text shown in one line in the system's message font.
#pragma once

#include "win/types.h"

namespace qx {

win::BOOL GDI_bMesureTexteMessage(const char* text, int* width, int* height);

} // namespace qx
