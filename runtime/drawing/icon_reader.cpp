// Icon and cursor reader (icon_reader.h).
#include "drawing/icon_reader.h"

#include "drawing/bmp_reader.h"
#include "drawing/image_stream.h"
#include "drawing/loaded_image.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstring>

namespace qx {

namespace {

// Reads the first image of an icon or cursor into a loaded-image record. ICO_hLitImages opens the
// stream, has ICO_nTesteEntete judge the directory, jumps to the first entry's data and checks its
// header, then fills the record in file order: colour table, colour rows, mask rows. Once the
// record exists, each failure frees it before returning nullptr.
constexpr std::uint32_t kOuverture = 190, kEnteteInvalide = 94;
constexpr std::size_t kTete = 62; // the directory's first bytes read and tested

bool cote_ok(unsigned v) {
    return v == 16 || v == 32 || v == 64;
}

} // namespace

int ICO_nTesteEntete(const std::uint8_t* h, std::size_t size) {
    // 22 bytes are the 6-byte directory header and one 16-byte entry, the furthest this test
    // reads.
    if (!h || size < 22)
        return -1;
    unsigned type = bytes::get_u16(h, 2);
    int count = bytes::get_i16(h, 4);
    // The count is read as signed, so 0 and values from 0x8000 up are refused.
    if (bytes::get_u16(h, 0) != 0 || (type != 1 && type != 2) || count < 1)
        return -1;
    if (!cote_ok(h[6]) || !cote_ok(h[7]))
        return -1;
    unsigned colours = h[8], reserved = h[9], bit_count = bytes::get_u16(h, 12);
    // A colour count of 0 needs a second sign: reserved 1, or reserved 0 with a depth of 8 or 0.
    // Reserved 0 with a depth of 32 is refused.
    bool zero_ok = colours == 0 && (reserved == 1 || (reserved == 0 && (bit_count == 8 || bit_count == 0)));
    if (colours != 2 && colours != 8 && colours != 16 && !zero_ok)
        return -1;
    return count;
}

std::uint8_t* ICO_hLitImages(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size) {
    FLUXIMAGE s;
    if (!BMP_bInitExport(&s, name_or_block, size, mode, 0)) {
        // The argument is text only when size is -1; a memory block is reported with an empty
        // name.
        MSG_bErreur(EXE_pGetBibContexte(), kOuverture,
                    size == -1 && name_or_block ? static_cast<const char*>(name_or_block) : "");
        return nullptr;
    }
    FluxFermeture closing(&s);
    auto invalide = [&]() -> std::uint8_t* {
        MSG_bErreur(EXE_pGetBibContexte(), kEnteteInvalide, FLUX_pszNom(&s));
        return nullptr;
    };

    std::uint8_t dir[kTete] = {};
    std::uint16_t got = FLUX_nLit(&s, dir, sizeof dir);
    if (ICO_nTesteEntete(dir, got) < 0)
        return invalide();
    const unsigned width = dir[6], height = dir[7];
    std::uint8_t head[40];
    if (!FLUX_bVa(&s, bytes::get_u32(dir, 18)) || !FLUX_bLitExact(&s, head, sizeof head))
        return invalide();
    // The colour table and the rows are sized from the header's depth alone,
    // so that neither can pass the record or the bits block.
    const unsigned bits = bytes::get_u16(head, bih::Bits);
    if (bytes::get_u32(head, bih::Taille) != 40 || (bits != 1 && bits != 4 && bits != 8))
        return invalide();
    std::uint8_t* rec = IMAGE_pAlloueChargee(bits);
    if (!rec)
        return nullptr;
    // The sides come from the directory, already limited to 16, 32 or 64, so the sizes below stay
    // small whatever the file's header says.
    bytes::put_u32(head, bih::Largeur, width);
    bytes::put_u32(head, bih::Hauteur, height); // the file's height counts the mask too
    bytes::put_u16(head, bih::Plans, 1);
    bytes::put_u32(head, bih::Compression, 0);
    const unsigned colours = BMP_nCouleurs(bits);
    // 0 means the full table for the depth, so an excessive count falls back to that.
    if (bytes::get_u32(head, bih::CouleursUtilisees) > colours)
        bytes::put_u32(head, bih::CouleursUtilisees, 0);
    const std::uint32_t xor_row = std::uint32_t(BMP_nTailleLigne(width, bits, 1));
    // A 32 x 32 image at 4 bits takes 16 bytes a row, 512 in all, and its mask 4 bytes a row, 128
    // in all.
    const std::uint32_t xor_size = xor_row * height;
    const std::uint32_t and_size = std::uint32_t(BMP_nTailleLigne(width, 1, 1)) * height;
    bytes::put_u32(head, bih::TailleImage, xor_size);
    std::memcpy(rec + imagechargee::Entete, head, sizeof head);

    if (!FLUX_bLitExact(&s, rec + imagechargee::Table, std::uint16_t(4 * colours))) {
        IMAGE_vLibereChargee(rec);
        return invalide();
    }
    // Header-only loading stops here, with the colour table read but no bits block allocated.
    if (flags & kChargeEnteteSeule)
        return rec;
    auto* block = static_cast<std::uint8_t*>(MEM_pAlloue(width / 8 + xor_size + and_size, gmem::MoveableZero));
    if (!block) {
        IMAGE_vLibereChargee(rec);
        return nullptr;
    }
    bytes::put_u32(rec, imagechargee::Bits, win::arena::slot_of(block));
    // A short file keeps the rows it holds; the rest stays zero.
    FLUX_nLit(&s, block, std::uint16_t(xor_size + and_size));
    // The mask lies inside the bits block, so it is not a block to free on its own.
    bytes::put_u32(rec, imagechargee::Masque, win::arena::slot_of(block + xor_size));
    return rec;
}

} // namespace qx
