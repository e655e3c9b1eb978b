// Fuzz target over the runtime's image readers: the bytes as a bitmap file,
// an OS/2 array, an ICW image, an icon, a PCX image and a metafile, each
// read from a memory stream.
#include "drawing/bmp_reader.h"
#include "drawing/icon_reader.h"
#include "drawing/loaded_image.h"
#include "drawing/pcx_reader.h"
#include "drawing/wmf_reader.h"
#include "foundation/memory.h"
#include "foundation/messages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (qx::MSG_bSetAffichage(0), true);
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    // Memory streams read global memory only: an exact-size copy, so that a
    // read past the data faults.
    auto* block = static_cast<std::uint8_t*>(qx::MEM_pAlloue(std::uint32_t(size ? size : 1), 0));
    if (!block)
        return 0;
    if (size)
        std::memcpy(block, data, size);
    auto n = static_cast<std::int32_t>(size);
    for (std::uint16_t flags : {std::uint16_t(0), qx::kChargeEnteteSeule}) {
        qx::IMAGE_vLibereChargee(qx::BMP_nChargeFichier(block, -1, flags, n));
        qx::IMAGE_vLibereChargee(qx::BMP_nChargeTableauOS2(block, -1, flags, n));
        qx::IMAGE_vLibereChargee(qx::BMP_nChargeIcw(block, -1, flags, n));
        qx::IMAGE_vLibereChargee(qx::ICO_hLitImages(block, -1, flags, n));
        qx::IMAGE_vLibereChargee(qx::PCX_bLitImage(block, -1, flags, n));
        qx::IMAGE_vLibereChargee(qx::WMF_pLitImage(block, -1, flags, n, nullptr));
    }
    qx::MEM_Libere(block);
    return 0;
}
