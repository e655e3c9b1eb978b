// Drawing: GDI object caches and colours, frames and bevels, caption text and
// the default field descriptions.
#pragma once

#include "drawing/captions.h"
#include "drawing/colours.h"
#include "drawing/field_descriptions.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "drawing/gdi_utils.h"
#include "drawing/image_desc.h"
