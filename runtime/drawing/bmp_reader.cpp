// Bitmap, OS/2 array and ICW readers (bmp_reader.h).
#include "drawing/bmp_reader.h"

#include "drawing/loaded_image.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Decodes device-independent bitmaps from a stream into a loaded image: a header, a colour table
// and one block of unpacked rows. The three loaders open the stream, check what precedes the
// bitmap's file header and leave the position on it; BMP_nLitDib then reads the rest for all of
// them and closes the stream. Sizes are bounded before anything is allocated, and RLE data pass
// through a state machine fed one byte at a time. A damaged header ends in nullptr, while pixel
// data that stop early leave zeros in an image that is still returned.
constexpr std::uint32_t kNonTrouvee = 40, kNonReconnue = 93, kIcwIncorrect = 103, kIcwTropGrande = 107,
                        kDecompression = 550;
constexpr std::uint16_t kMagicBM = 0x4D42, kMagicBA = 0x4142;

void signale(std::uint32_t id, const FLUXIMAGE* s) {
    MSG_bErreur(EXE_pGetBibContexte(), id, FLUX_pszNom(s));
}

// Pairs the depth with the compression code. The decoder chooses bytes or nibbles from the code
// alone, so RLE8 on a 4-bit image would step one byte per pixel through rows that hold two pixels
// a byte.
bool depth_ok(unsigned bits, std::uint32_t compression) {
    switch (compression) {
    case 0: return bits == 1 || bits == 4 || bits == 8 || bits == 24;
    case 1: return bits == 8;
    case 2: return bits == 4;
    default: return false;
    }
}

} // namespace

// Negative heights give 0, so BMP_nLitDib refuses top-down bitmaps. At the limit, 8192 x 8192
// pixels take exactly 268435456 bytes at 4 bytes each and pass; 8193 x 8192 gives 0.
std::uint64_t BMP_nTailleBits(std::int32_t width, std::int32_t height, unsigned bits) {
    if (width <= 0 || height <= 0 || width > kCoteMaxImage || height > kCoteMaxImage)
        return 0;
    // The device copy of a loaded image takes 32 bits a pixel: a small
    // compressed file must not unpack into gigabytes.
    if (std::uint64_t(width) * std::uint64_t(height) * 4 > kTailleMaxBits)
        return 0;
    // This second limit is needed because BMP_nLitDib passes the depth straight from the file and
    // checks it only afterwards: 8192 x 8192 at 64 bits passes the test above but needs twice the
    // maximum.
    const std::uint64_t size = BMP_nTailleLigne(std::uint32_t(width), bits, 1) * std::uint64_t(height);
    return size > kTailleMaxBits ? 0 : size;
}

win::BOOL BMP_bDecompresseRle(FLUXIMAGE* s, std::uint8_t* bits, int compression, std::uint32_t row,
                              std::uint32_t width, std::uint32_t height) {
    if (!s || !bits || (compression != 1 && compression != 2))
        return win::FALSE;
    const bool four = compression == 2;
    LecteurOctets in(s);
    std::uint32_t x = 0, y = 0; // pixel and row of the output, row 0 first in the block
    // Stores one pixel and moves right. In RLE4 an even x takes the high nibble and an odd x the
    // low one, each keeping its neighbour's half of the byte.
    auto put = [&](std::uint8_t value) {
        if (x < width && y < height) {
            std::uint8_t* at = bits + std::uint64_t(y) * row + (four ? x / 2 : x);
            if (!four)
                *at = value;
            else if (x % 2 == 0)
                *at = std::uint8_t((*at & 0x0F) | (value << 4));
            else
                *at = std::uint8_t((*at & 0xF0) | (value & 0x0F));
        }
        // Advances even when the pixel was dropped, so an overlong run stays off the row until an
        // end of line resets x instead of wrapping into the next row.
        ++x;
    };
    // The state says what the next byte means, so codes can be split anywhere between two reads of
    // the stream.
    enum { Compte, Echappement, Suite, DeltaX, DeltaY, Absolu, Remplissage } state = Compte;
    std::uint32_t n = 0, done = 0;
    std::uint8_t run = 0, b = 0;
    while (in.next(b)) {
        switch (state) {
        case Compte:
            if (b) {
                n = b;
                state = Suite;
            } else {
                state = Echappement;
            }
            break;
        case Echappement:
            if (b == 0) {
                x = 0;
                ++y;
                state = Compte;
            } else if (b == 1) {
                return win::TRUE;
            } else if (b == 2) {
                state = DeltaX;
            } else {
                // Values 0 to 2 are escapes, so a literal run has at least 3 pixels.
                n = b;
                done = 0;
                state = Absolu;
            }
            break;
        case Suite:
            // A run of n pixels: RLE4 alternates the value's two nibbles.
            run = b;
            for (std::uint32_t i = 0; i < n; ++i)
                put(four ? (i % 2 == 0 ? run >> 4 : run & 0x0F) : run);
            state = Compte;
            break;
        case DeltaX:
            // A delta only moves the position; the skipped pixels keep what the block held, which
            // is why BMP_nLitDib passes a zeroed block for compressed images.
            x += b;
            state = DeltaY;
            break;
        case DeltaY:
            y += b;
            state = Compte;
            break;
        case Absolu:
            if (four) {
                put(b >> 4);
                // With an odd count the last low nibble is filler: for n = 3 the first byte gives
                // two pixels, the second only its high nibble.
                if (++done < n)
                    put(b & 0x0F), ++done;
            } else {
                put(b);
                ++done;
            }
            if (done >= n) {
                // Literal data are padded to an even number of bytes. RLE4 with n = 5 uses 3 bytes
                // and skips one more; with n = 3 it uses 2 and skips none.
                std::uint32_t used = four ? (n + 1) / 2 : n;
                state = used % 2 ? Remplissage : Compte;
            }
            break;
        case Remplissage:
            state = Compte;
            break;
        }
    }
    MSG_bErreur(EXE_pGetBibContexte(), kDecompression, "Probleme de decompression BMP");
    return win::FALSE;
}

std::uint8_t* BMP_nLitDib(FLUXIMAGE* s, bool masque, std::uint16_t flags) {
    if (!s)
        return nullptr;
    // Closes the stream on every return below, so callers must not close it after this call.
    FluxFermeture closing(s);
    std::uint8_t fh[14];
    if (!FLUX_bLitExact(s, fh, sizeof fh) || bytes::get_u16(fh, 0) != kMagicBM) {
        signale(kNonReconnue, s);
        return nullptr;
    }
    const std::uint32_t decalage = bytes::get_u32(fh, 10);
    const std::uint32_t debut = masque ? 1 : 0; // an ICW file begins one byte later

    // Zeroed first, so the fields a 12- or 36-byte header lacks read as 0, including the
    // compression of a core header.
    std::uint8_t head[40] = {};
    if (!FLUX_bLitExact(s, head, 4))
        return nullptr;
    const std::uint32_t hsize = bytes::get_u32(head, 0);
    const bool core = hsize == 12;
    if (core) {
        std::uint8_t c[8];
        if (!FLUX_bLitExact(s, c, sizeof c))
            return nullptr;
        bytes::put_u32(head, bih::Largeur, bytes::get_u16(c, 0));
        bytes::put_u32(head, bih::Hauteur, bytes::get_u16(c, 2));
        bytes::put_u16(head, bih::Plans, bytes::get_u16(c, 4));
        bytes::put_u16(head, bih::Bits, bytes::get_u16(c, 6));
    } else if (hsize == 36 || hsize == 40) {
        if (!FLUX_bLitExact(s, head + 4, std::uint16_t(hsize - 4)))
            return nullptr;
    } else {
        return nullptr;
    }
    bytes::put_u32(head, bih::Taille, 40);
    const std::int32_t width = bytes::get_i32(head, bih::Largeur), height = bytes::get_i32(head, bih::Hauteur);
    const unsigned bits = bytes::get_u16(head, bih::Bits);
    const std::uint32_t compression = bytes::get_u32(head, bih::Compression);
    // Only what the rest of the runtime can hold: one plane, the four depths,
    // bottom-up rows of a bounded size.
    const std::uint64_t size = BMP_nTailleBits(width, height, bits);
    if (size == 0 || bytes::get_u16(head, bih::Plans) != 1 || !depth_ok(bits, compression)) {
        signale(kNonReconnue, s);
        return nullptr;
    }
    // The size is a whole number of rows, so this division gives back the exact padded row length.
    const std::uint64_t row = size / std::uint64_t(height);

    ChargeeEnConstruction rec;
    rec.p = IMAGE_pAlloueChargee(bits);
    if (!rec.p)
        return nullptr;
    std::uint8_t* table = rec.p + imagechargee::Table;
    const unsigned colours = BMP_nCouleurs(bits);
    if (core) {
        std::uint8_t triples[3 * 256];
        if (!FLUX_bLitExact(s, triples, std::uint16_t(3 * colours))) {
            signale(kNonReconnue, s);
            return nullptr;
        }
        // Core tables hold 3 bytes a colour; the fourth byte of each entry is left as allocated.
        for (unsigned i = 0; i < colours; ++i)
            std::memcpy(table + 4 * i, triples + 3 * i, 3);
    } else {
        if (!FLUX_bLitExact(s, table, std::uint16_t(4 * colours))) {
            signale(kNonReconnue, s);
            return nullptr;
        }
        // The full table was read whatever the count, so entries past it may be pixel data: with
        // 16 colours used at 8 bits, entries 16 to 255 are cleared. The bits are found by seeking,
        // so reading past the table costs nothing.
        std::uint32_t used = bytes::get_u32(head, bih::CouleursUtilisees);
        if (used != 0 && used < colours)
            std::memset(table + 4 * used, 0, 4 * (colours - used));
        else if (used > colours)
            bytes::put_u32(head, bih::CouleursUtilisees, 0);
    }
    // The header must describe the block as it will be after decoding, not the file; `compression`
    // keeps the original code for the choice below.
    bytes::put_u32(head, bih::Compression, 0);
    bytes::put_u32(head, bih::TailleImage, std::uint32_t(size));
    std::memcpy(rec.p + imagechargee::Entete, head, sizeof head);

    if (flags & kChargeEnteteSeule)
        return rec.release();

    // Picture, mask and one extra byte must stay under 64 KB: a size of 32764 gives 65529 and
    // passes, 32768 gives 65537 and fails.
    if (masque && 2 * size + 1 >= 65536) {
        signale(kIcwTropGrande, s);
        return nullptr;
    }
    // Uncompressed bits are read over the block, whose part not read is then
    // zeroed, so it is not zero-filled first; the other forms start from a
    // zeroed block.
    const bool plain = !masque && compression == 0;
    const std::uint64_t total = (masque ? 2 : 1) * size + 1;
    auto* block = static_cast<std::uint8_t*>(MEM_pAlloue(std::uint32_t(total), plain ? gmem::MoveableEcrasee : gmem::MoveableZero));
    if (!block)
        return nullptr;
    bytes::put_u32(rec.p, imagechargee::Bits, win::arena::slot_of(block));

    // Bit offsets count from the start of the stream, also for the bitmap inside an OS/2 array; in
    // an ICW file they count from byte 1.
    const std::uint64_t premiers = std::uint64_t(decalage) + debut; // the first image's bits
    std::uint64_t image = premiers;
    if (masque) {
        // The second bitmap file follows the first one's bits: find its "BM"
        // within the next 50 bytes, and its bits by its own offset field.
        std::uint64_t fin = premiers + size;
        std::uint8_t scan[50] = {};
        // The bound keeps the 64-bit position from being cut when narrowed. A failed seek gives 0
        // bytes, hence no match and the error below.
        std::uint16_t got = fin <= 0x7FFFFFFF && FLUX_bVa(s, std::uint32_t(fin)) ? FLUX_nLit(s, scan, sizeof scan) : 0;
        int found = -1;
        for (int i = 0; i + 1 < got; ++i)
            if (scan[i] == 'B' && scan[i + 1] == 'M') {
                found = i;
                break;
            }
        std::uint8_t second[14];
        if (found < 0 || !FLUX_bVa(s, std::uint32_t(fin + found)) || !FLUX_bLitExact(s, second, sizeof second)) {
            signale(kIcwIncorrect, s);
            return nullptr;
        }
        // The second offset counts from its own "BM": with the first bits ending at 1000, "BM" 2
        // bytes later and an offset of 62, the picture starts at 1064. It is read with the first
        // header's dimensions and depth.
        image = fin + std::uint64_t(found) + bytes::get_u32(second, 10);
    }
    std::uint64_t read = 0;
    if (image <= 0x7FFFFFFF && FLUX_bVa(s, std::uint32_t(image))) {
        if (compression == 0)
            read = FLUX_nLitTout(s, block, size);
        else
            BMP_bDecompresseRle(s, block, int(compression), std::uint32_t(row), std::uint32_t(width),
                                std::uint32_t(height));
    }
    // Clears the unread tail and the extra byte, as this block was not zero-filled; with nothing
    // read, that is the whole block.
    if (plain)
        std::memset(block + read, 0, std::size_t(total - read));
    // The file has the mask first, but the block has the picture first. The mask slot therefore
    // points inside the block of the bits, not at an allocation of its own.
    if (masque) {
        if (premiers <= 0x7FFFFFFF && FLUX_bVa(s, std::uint32_t(premiers)))
            FLUX_nLitTout(s, block + size, size);
        bytes::put_u32(rec.p, imagechargee::Masque, win::arena::slot_of(block + size));
    }
    return rec.release();
}

namespace {

// Opens the stream, or reports that the image was not found.
bool ouvre(FLUXIMAGE& s, const void* name_or_block, int mode, std::int32_t size) {
    if (BMP_bInitExport(&s, name_or_block, size, mode, 0))
        return true;
    // Only a size of -1 marks the pointer as a name; a memory block must not be printed as text.
    MSG_bErreur(EXE_pGetBibContexte(), kNonTrouvee,
                size == -1 && name_or_block ? static_cast<const char*>(name_or_block) : "");
    return false;
}

} // namespace

std::uint8_t* BMP_nChargeFichier(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size) {
    FLUXIMAGE s;
    if (!ouvre(s, name_or_block, mode, size))
        return nullptr;
    return BMP_nLitDib(&s, false, flags);
}

std::uint8_t* BMP_nChargeTableauOS2(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size) {
    FLUXIMAGE s;
    if (!ouvre(s, name_or_block, mode, size))
        return nullptr;
    std::uint8_t head[14];
    if (!FLUX_bLitExact(&s, head, sizeof head) || bytes::get_u16(head, 0) != kMagicBA) {
        signale(kNonReconnue, &s);
        // Closed by hand, since the automatic closing begins only inside BMP_nLitDib.
        FLUX_vFerme(&s);
        return nullptr;
    }
    return BMP_nLitDib(&s, false, flags);
}

std::uint8_t* BMP_nChargeIcw(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size) {
    FLUXIMAGE s;
    if (!ouvre(s, name_or_block, mode, size))
        return nullptr;
    std::uint8_t head[19];
    // The three letters are the leading "I" and the first bitmap's "BM", so the position goes back
    // to 1 for BMP_nLitDib to read that "BM" again.
    if (!FLUX_bLitExact(&s, head, sizeof head) || std::memcmp(head, "IBM", 3) != 0 || !FLUX_bVa(&s, 1)) {
        signale(kNonReconnue, &s);
        FLUX_vFerme(&s);
        return nullptr;
    }
    return BMP_nLitDib(&s, true, flags);
}

} // namespace qx
