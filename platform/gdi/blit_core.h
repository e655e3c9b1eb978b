// The transfer engine behind BitBlt, StretchBlt, StretchDIBits and PatBlt.
#pragma once

#include "gdi/gdi_internal.h"

namespace win::gdi {

struct BlitSource {
    const Surface* surf = nullptr;
    bool mono = false;       // pixels are 0 / 0xFFFFFF and take the destination's colours
    bool by_bk = true;       // onto monochrome: the background colour `bk` gives 1, others 0;
                             // otherwise the nearest of black and white
    std::uint32_t bk = 0;
    // Instead of surf: a colour bitmap whose pixels are still its DIB's.
    // Unmirrored copies without a horizontal stretch convert the DIB's rows
    // straight into the destination; other transfers convert the bitmap first.
    Bitmap* deferred = nullptr;
};

// Transfers the source rectangle (sx, sy, sw, sh), in source surface
// coordinates, to the destination rectangle `d` in surface coordinates
// (either may have negative extents: mirrored), within the clip.
BOOL blit_core(Dc& dst, RECT d, const BlitSource& src, int sx, int sy, int sw, int sh, DWORD rop);

} // namespace win::gdi
