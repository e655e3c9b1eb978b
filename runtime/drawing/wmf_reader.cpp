// Metafile reader (wmf_reader.h).
#include "drawing/wmf_reader.h"

#include "drawing/bmp_reader.h"
#include "drawing/image_stream.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"

namespace qx {

namespace {

constexpr std::uint32_t kPasMetafichier = 272, kNonOuvert = 273;
constexpr std::uint32_t kMagiePlacable = 0x9AC6CDD7;
constexpr int kTete = 100;

void signale(std::uint32_t id, const char* name) {
    MSG_bErreur(EXE_pGetBibContexte(), id, name ? name : "");
}

} // namespace

std::uint8_t* WMF_pLitImage(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size,
                            std::int32_t origin[2]) {
    if (origin)
        origin[0] = origin[1] = 0;
    FLUXIMAGE s;
    if (!BMP_bInitExport(&s, name_or_block, size, mode, 0)) {
        signale(kNonOuvert, size == -1 ? static_cast<const char*>(name_or_block) : "");
        return nullptr;
    }
    FluxFermeture closing(&s);
    const std::int32_t total = FLUX_lTaille(&s);
    // A metafile may be shorter than the 100 bytes searched.
    std::uint8_t head[kTete] = {};
    const int got = FLUX_nLit(&s, head, kTete);
    if (got == 0)
        return nullptr;
    const char* name = FLUX_pszNom(&s);
    std::int32_t width = kLargeurMetafichier, height = kHauteurMetafichier, left = 0, top = 0;
    const bool placeable = got >= 22 && bytes::get_u32(head, 0) == kMagiePlacable;
    if (placeable) {
        left = bytes::get_i16(head, 6), top = bytes::get_i16(head, 8);
        width = std::int32_t(bytes::get_i16(head, 10)) - left;
        height = std::int32_t(bytes::get_i16(head, 12)) - top;
    }
    const int at = WMF_nTrouveEntete(head, got, total);
    // A bounding box without area has no scale to draw with.
    if (at < 0 || width <= 0 || height <= 0) {
        signale(kPasMetafichier, name);
        return nullptr;
    }
    const std::uint64_t bytes_of = std::uint64_t(bytes::get_u32(head, std::size_t(at) + 6)) * 2;
    if (bytes_of < 18 || bytes_of > kTailleMaxBits) {
        signale(kPasMetafichier, name);
        return nullptr;
    }

    ChargeeEnConstruction rec;
    // No colour table: the record is its 345-byte head.
    rec.p = static_cast<std::uint8_t*>(MEM_pAlloue(imagechargee::TailleTete, gmem::MoveableZero));
    if (!rec.p)
        return nullptr;
    bytes::put_u32(rec.p + imagechargee::Entete, bih::Largeur, std::uint32_t(width));
    bytes::put_u32(rec.p + imagechargee::Entete, bih::Hauteur, std::uint32_t(height));
    if (!(flags & kChargeEnteteSeule)) {
        // The bits block is the metafile exactly: its size is what the
        // player is given. A file that ends early leaves the rest zeroed.
        auto* bits = static_cast<std::uint8_t*>(MEM_pAlloue(std::uint32_t(bytes_of), gmem::MoveableZero));
        if (!bits)
            return nullptr;
        bytes::put_u32(rec.p, imagechargee::Bits, win::arena::slot_of(bits));
        if (FLUX_bVa(&s, std::uint32_t(at)))
            FLUX_nLitTout(&s, bits, bytes_of);
    }
    if (origin && placeable)
        origin[0] = left, origin[1] = top;
    return rec.release();
}

} // namespace qx
