// Fuzz target over bitmap objects: the bytes (after a 3-byte prefix of
// drawing choices) as an image block loaded into a bitmap object, keyed or
// not, drawn in one of the seven modes from a source rectangle, fully and
// partly, then released twice.
#include "drawing/bitmap_objects.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "win/gdi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (qx::MSG_bSetAffichage(0), true);
    (void)quiet;
    if (size < 4 || size > (1u << 20))
        return 0;
    const int mode = data[0] % 7;
    const std::uint8_t source = data[1], options = data[2];
    data += 3, size -= 3;
    auto* block = static_cast<std::uint8_t*>(qx::MEM_pAlloue(std::uint32_t(size), 0));
    if (!block)
        return 0;
    std::memcpy(block, data, size);
    qx::OBJETBITMAP object{};
    if (qx::BMX_bChargeObjet(block, std::int32_t(size), &object, (options & 1) ? 0x00000000 : 0xFFFFFFFF)) {
        object.b[qx::objetbitmap::Grise] = (options & 2) ? 1 : 0;
        win::HDC dc = win::CreateCompatibleDC(0);
        win::HBITMAP bm = win::CreateBitmap(48, 32, 1, 32, nullptr);
        win::HGDIOBJ old = win::SelectObject(dc, bm);
        const win::RECT dest{2, 3, 45, 30}, part{10, 5, 30, 20};
        const win::RECT from{source & 15, source >> 4, (source & 15) + 20, (source >> 4) + 12};
        qx::BMX_bDessineObjet(dc, &object, &dest, nullptr, nullptr, 0, mode);
        qx::BMX_bDessineObjet(dc, &object, &dest, &part, &from, 0, mode);
        win::SelectObject(dc, old);
        win::DeleteObject(bm);
        win::DeleteDC(dc);
    }
    qx::BMX_bLibereObjet(&object);
    qx::BMX_bLibereObjet(&object);
    qx::MEM_Libere(block);
    return 0;
}
