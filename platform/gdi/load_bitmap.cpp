// LoadBitmapA: a module's RT_BITMAP resource made into a bitmap.
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_dc.h"
#include "win/last_error.h"
#include "win/resource.h"

#include <cstring>
#include <vector>

namespace win {

using namespace gdi;

// Finds a module's bitmap resource, checks it and has CreateDIBitmap build a bitmap from it for a
// display DC. The bytes are first copied into aligned memory, so the header can be read in place.
// A failure before that call returns 0 without creating the DC.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
    HRSRC r = name ? FindResourceA(module, name, RT_BITMAP) : 0;
    HGLOBAL g = r ? LoadResource(module, r) : 0;
    const BYTE* p = g ? static_cast<const BYTE*>(LockResource(g)) : nullptr;
    DWORD size = r ? SizeofResource(module, r) : 0;
    if (!p || size < 12) {
        // A null name returns 0 and leaves the last error alone.
        if (name)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Aligned copy; the header, its table and the bits must all be inside.
    std::vector<std::uint32_t> mem((size + 3) / 4, 0);
    std::memcpy(mem.data(), p, size);
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(mem.data());
    DibFormat f;
    if (!parse_dib(info, DIB_RGB_COLORS, nullptr, f, size)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    std::uint32_t hsize;
    std::memcpy(&hsize, mem.data(), 4);
    // The bits follow the header and its table: 40 bytes plus a 64-byte table put them at 104.
    std::size_t off = hsize + f.table_bytes;
    // Testing off first keeps the unsigned size - off from wrapping round to a huge number.
    if (off > size || f.stride * std::size_t(f.height) > size - off) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    BITMAPINFOHEADER h{};
    std::memcpy(&h, mem.data(), hsize >= 40 ? sizeof h : 0);
    if (hsize < 40) { // a core header: the sizes the format read
        h.biSize = hsize;
        h.biWidth = f.width;
        h.biHeight = f.height;
        h.biBitCount = WORD(f.bpp);
    }
    HBITMAP bm = CreateDIBitmap(screen, hsize >= 40 ? &h : &info->bmiHeader, CBM_INIT,
                                reinterpret_cast<const BYTE*>(mem.data()) + off, info,
                                DIB_RGB_COLORS);
    DeleteDC(screen);
    return bm;
}

} // namespace win
