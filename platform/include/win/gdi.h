// The whole GDI of the platform layer.
#pragma once

#include "layer/gdi_image_out.h"
#include "layer/gdi_recorder.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_icon.h"
#include "win/gdi_metafile.h"
#include "win/gdi_objects.h"
#include "win/gdi_region.h"
#include "win/gdi_surface.h"
#include "win/gdi_text.h"
#include "win/gdi_types.h"
#include "win/syscolors.h"
