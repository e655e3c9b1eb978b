// Fuzz target over .ico and .cur file bytes: decoding, then drawing the icon.
#include "win/gdi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace win;
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(0);
        SelectObject(d, CreateBitmap(40, 40, 1, 32, nullptr));
        return d;
    }();
    HICON ic = icon_from_file_bytes(data, DWORD(size));
    if (ic) {
        DrawIconEx(dc, 0, 0, ic, 0, 0, 0, 0, DI_NORMAL);
        destroy_created_icon(ic);
    }
    return 0;
}
