// Surfaces written as image files, for screenshots and tests.
#pragma once

#include "win/gdi_surface.h"

#include <string>

namespace win {

// Both answer false (and leave no partial file behind) when the surface is
// empty or the file cannot be written.
bool write_png(const Surface& s, const std::string& path);
// A 24-bit bottom-up BMP.
bool write_bmp(const Surface& s, const std::string& path);
// The pixels of a bitmap selected in or made for a DC, as a surface copy.
bool copy_bitmap_surface(HBITMAP bm, Surface& out);

} // namespace win
