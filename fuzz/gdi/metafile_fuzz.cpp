// Fuzz target over metafile bits: the header check, then playing every
// record on a small memory DC.
#include "win/gdi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace win;
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(0);
        SelectObject(d, CreateBitmap(64, 48, 1, 32, nullptr));
        return d;
    }();
    HMETAFILE mf = SetMetaFileBitsEx(UINT(size), data);
    if (mf) {
        PlayMetaFile(dc, mf);
        DeleteMetaFile(mf);
    }
    return 0;
}
