// Fuzz target over loading and drawing: the bytes (after a 4-byte prefix of
// drawing choices) as an image block, detected, loaded into a descriptor
// with its bitmap and drawn in one of the seven modes, as a strip of cells,
// keyed or disabled, fully and partly, into a small canvas.
#include "drawing/image_draw.h"
#include "drawing/images.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/bytes.h"
#include "win/gdi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (qx::MSG_bSetAffichage(0), true);
    (void)quiet;
    if (size < 5 || size > (1u << 20))
        return 0;
    const std::uint8_t mode = data[0] % 7, grid = data[1], options = data[2], index = data[3];
    data += 4, size -= 4;
    auto* block = static_cast<std::uint8_t*>(qx::MEM_pAlloue(std::uint32_t(size), 0));
    if (!block)
        return 0;
    std::memcpy(block, data, size);
    const auto n = static_cast<std::int32_t>(size);
    // Only the runtime's own kinds: the image library has its own target.
    const int kind = qx::IMAGE_nTypeImage(block, -1, n);
    if (kind >= 0 && kind <= qx::imagedesc::GenreMetafichier) {
        qx::IMAGEDESC image{};
        qx::IMAGE_vInit(&image, block, -1, n);
        bytes::put_u16(image.b, qx::imagedesc::Lignes, std::uint16_t(grid & 7));
        bytes::put_u16(image.b, qx::imagedesc::Colonnes, std::uint16_t(grid >> 3 & 31));
        image.b[qx::imagedesc::Encart] = options & 1;
        if (qx::IMAGE_bCharge(&image, -1, win::TRUE, n)) {
            bytes::put_u16(image.b, qx::imagedesc::Mode, mode);
            bytes::put_i16(image.b, qx::imagedesc::Indice, std::int16_t(index % 40));
            if (options & 2)
                qx::IMAGE_vSetCouleurTransparente(&image, 0);
            qx::IMAGE_bSetOption100(&image, (options & 4) ? win::TRUE : win::FALSE);
            win::HDC dc = win::CreateCompatibleDC(0);
            win::HBITMAP bm = win::CreateBitmap(48, 32, 1, 32, nullptr);
            win::HGDIOBJ old = win::SelectObject(dc, bm);
            const win::RECT dest{2, 3, 45, 30}, part{10, 5, 30, 20};
            qx::IMAGE_bAffiche(dc, 0, &image, &dest, &dest, nullptr, 0, 0);
            qx::IMAGE_bAffiche(dc, 0, &image, &dest, &part, nullptr, options >> 4, 0);
            win::SelectObject(dc, old);
            win::DeleteObject(bm);
            win::DeleteDC(dc);
        }
        qx::IMAGE_vLibere(&image);
    }
    qx::MEM_Libere(block);
    return 0;
}
