// Members of drawing and images that other subsystems and the drawing code
// itself call before they are built (entries in pending.cpp), and the
// helpers the graphic strings use.
#pragma once

#include "drawing/colours.h"
#include "drawing/image_desc.h"
// Loading and drawing images, which callers used to find here.
#include "drawing/image_draw.h"
#include "drawing/image_fields.h"
#include "drawing/image_info.h"
#include "drawing/image_reduction.h"
#include "drawing/images.h"
#include "drawing/pcx_reader.h"
#include "drawing/wmf_reader.h"
#include "win/types.h"

#include <cstdint>

namespace qx {


// ---- Helpers of the graphic strings (image_strings.cpp) ------------------------

// Initialises a zeroed descriptor and loads an image file into it.
win::BOOL IMAGE_bChargeFichier(IMAGEDESC* image, const char* name);
// The number of components of a loaded image and the size of one.
win::BOOL IMAGE_bComposantes(const IMAGEDESC* image, int* count, int* width, int* height);
// Sets the transparent colour (the cached mask is dropped) and the
// component drawn next.
void IMAGE_vSetIndice(IMAGEDESC* image, win::COLORREF transparent, int component);

} // namespace qx
