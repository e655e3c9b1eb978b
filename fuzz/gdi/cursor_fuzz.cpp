// Fuzz target over cursor file bytes (.cur, and .ani: a RIFF "ACON" whose
// first "fram" frame is a .cur or .ico image): decoding, then drawing it.
#include "win/gdi.h"
#include "win/resource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace win;
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(0);
        SelectObject(d, CreateBitmap(40, 40, 1, 32, nullptr));
        return d;
    }();
    HCURSOR c = cursor_from_file_bytes(data, DWORD(size));
    if (c) {
        DrawIconEx(dc, 0, 0, c, 0, 0, 0, 0, DI_NORMAL);
        DestroyCursor(c);
    }
    return 0;
}
