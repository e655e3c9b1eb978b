// Noting text calls for the recorder (layer/gdi_recorder.h).
#pragma once

#include "gdi/gdi_internal.h"
#include "layer/gdi_recorder.h"

namespace win::gdi {

void note_text_call(TextCall::Kind kind, Dc& dc, const char* text, int n, POINT at,
                    const RECT* rect, UINT flags);

} // namespace win::gdi
