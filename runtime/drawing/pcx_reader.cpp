// PCX reader (pcx_reader.h).
#include "drawing/pcx_reader.h"

#include "drawing/bmp_reader.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

// Decodes a PCX source into a loaded-image record, working through a single stream. The 128-byte
// header is checked first, then the record is allocated and given its header and colour table, and
// the pixel rows come last. Looking for the closing palette moves the stream towards the end of
// the data, so the stream is set back behind the header before the rows are decoded. A guard owns
// the unfinished record: a return after allocation either hands it to the caller or frees it.
constexpr std::uint32_t kFormatInvalide = 220, kNonTrouvee = 221, kNonSupporte = 222;
constexpr std::size_t kTailleEntete = 128;
constexpr std::uint8_t kMarquePalette = 12;
constexpr std::int32_t kTaillePalette = 768;

// Header fields.
namespace pcx {
constexpr std::size_t Version = 1, BitsParPlan = 3, XMin = 4, YMin = 6, XMax = 8, YMax = 10, Carte = 16,
                      Plans = 65, OctetsParLigne = 66;
}

// The palette of version 3 files of more than one bit, as red, green, blue.
constexpr std::uint8_t kPaletteDefaut[16][3] = {
    {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},   {128, 0, 0},     {128, 0, 128},
    {128, 128, 0},   {128, 128, 128}, {192, 192, 192}, {0, 0, 255}, {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

void signale(std::uint32_t id, const char* name) {
    MSG_bErreur(EXE_pGetBibContexte(), id, name ? name : "");
}

// Red, green, blue triples into the record's colour table (blue, green, red, 0).
void remplit_table(std::uint8_t* table, const std::uint8_t* triples, unsigned count) {
    // The byte order is turned round: the triple 255, 0, 0 (red) is stored as 0, 0, 255, 0.
    for (unsigned i = 0; i < count; ++i) {
        table[4 * i] = triples[3 * i + 2];
        table[4 * i + 1] = triples[3 * i + 1];
        table[4 * i + 2] = triples[3 * i];
        table[4 * i + 3] = 0;
    }
}

// Index 0 is black and index 1 white, so a set bit shows white whatever palette the header
// carries.
void noir_et_blanc(std::uint8_t* table) {
    static const std::uint8_t bw[6] = {0, 0, 0, 255, 255, 255};
    remplit_table(table, bw, 2);
}

// Bytes of one plane's line that `width` pixels of `bits` bits need.
std::uint32_t octets_necessaires(std::uint32_t width, unsigned bits) {
    // Adding 7 rounds up to whole bytes: 10 pixels of 1 bit need 2 bytes.
    return std::uint32_t((std::uint64_t(width) * bits + 7) / 8);
}

} // namespace

// The marker is tested before the triples are read. The stream is left wherever the last read or
// seek put it, so a caller that still wants pixel data must seek again. After FALSE the contents
// of out must not be used, since a read may have failed part way.
win::BOOL PCX_bLitPalette256(FLUXIMAGE* s, std::uint8_t out[768]) {
    if (!s || !out)
        return win::FALSE;
    const std::int32_t size = FLUX_lTaille(s);
    if (size < kTaillePalette + 1)
        return win::FALSE;
    std::uint8_t marque = 0;
    return FLUX_bVa(s, std::uint32_t(size - kTaillePalette - 1)) && FLUX_bLitExact(s, &marque, 1) &&
           marque == kMarquePalette && FLUX_bLitExact(s, out, kTaillePalette);
}

// Gathers the bits of pixel x from the same position in each plane, plane p adding its value at
// bit p x bits. With 4 planes of 1 bit holding 1, 0, 1, 0 at x, the pixel is 1 + 4 = 5.
win::BOOL PCX_bPlansVersPixels(std::uint32_t plane_bytes, std::uint32_t row_bytes, unsigned planes,
                               unsigned bits, const std::uint8_t* line, std::uint8_t* row) {
    if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes == 0 || planes * bits > 8 || !line || !row)
        return win::FALSE;
    const unsigned depth = planes * bits;
    const unsigned mask = (1u << bits) - 1;
    // The count comes from the padded row, not from the image width: 4 bytes at depth 4 give 8
    // pixels. Padding pixels are therefore converted too, as far as the planes reach.
    const std::uint64_t pixels = std::uint64_t(row_bytes) * 8 / depth;
    std::memset(row, 0, row_bytes);
    for (std::uint64_t x = 0; x < pixels; ++x) {
        const std::uint64_t bit = x * bits;
        if (bit / 8 >= plane_bytes)
            break; // the planes hold no more pixels
        // The leftmost pixel sits in the highest bits: with 1 bit per plane, x = 2 gives a shift
        // of 8 - 1 - 2 = 5.
        const unsigned shift = 8 - bits - unsigned(bit % 8);
        unsigned value = 0;
        for (unsigned p = 0; p < planes; ++p)
            value |= ((line[std::uint64_t(p) * plane_bytes + bit / 8] >> shift) & mask) << (p * bits);
        const std::uint64_t out = x * depth;
        // Packed pixels also start at the high end: at depth 4, x = 1 starts at bit 4, so the
        // shift is 0 and the value lands in the low half of byte 0. The row was zeroed above
        // because the bits are only ORed in.
        row[out / 8] = std::uint8_t(row[out / 8] | (value << (8 - depth - unsigned(out % 8))));
    }
    return win::TRUE;
}

std::uint8_t* PCX_bLitImage(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size) {
    FLUXIMAGE s;
    if (!BMP_bInitExport(&s, name_or_block, size, mode, 0)) {
        // A memory block has no name to show, and its bytes must not be passed on as text.
        signale(kNonTrouvee, size == -1 ? static_cast<const char*>(name_or_block) : "");
        return nullptr;
    }
    FluxFermeture closing(&s);
    std::uint8_t h[kTailleEntete];
    if (!FLUX_bLitExact(&s, h, sizeof h))
        return nullptr;
    const char* name = FLUX_pszNom(&s);
    if (!PCX_bEstPcx(h)) {
        signale(kFormatInvalide, name);
        return nullptr;
    }
    const unsigned planes = h[pcx::Plans], per_plane = h[pcx::BitsParPlan];
    const unsigned total = planes * per_plane;
    // 24 bits are three planes of 8; the other depths combine planes of 1,
    // 2, 4 or 8 bits.
    const bool layout_ok = total == 24 ? planes == 3 && per_plane == 8
                                       : (total == 1 || total == 4 || total == 8) &&
                                             (per_plane == 1 || per_plane == 2 || per_plane == 4 || per_plane == 8);
    if (!layout_ok) {
        signale(kNonSupporte, name);
        return nullptr;
    }
    // Sizes from the header: a positive box within the image limits, lines
    // long enough for the width, bits within the block limit.
    const std::int32_t width = std::int32_t(bytes::get_i16(h, pcx::XMax)) - bytes::get_i16(h, pcx::XMin) + 1;
    const std::int32_t height = std::int32_t(bytes::get_i16(h, pcx::YMax)) - bytes::get_i16(h, pcx::YMin) + 1;
    const std::uint32_t plane_bytes = bytes::get_u16(h, pcx::OctetsParLigne);
    const std::uint64_t image_size = BMP_nTailleBits(width, height, total);
    // The 24-bit loop below indexes each plane up to width - 1 without a test of its own, so it
    // relies on this check of the line length.
    if (image_size == 0 || plane_bytes < octets_necessaires(std::uint32_t(width), per_plane)) {
        signale(kFormatInvalide, name);
        return nullptr;
    }
    const std::uint64_t row = image_size / std::uint64_t(height);

    ChargeeEnConstruction rec;
    rec.p = IMAGE_pAlloueChargee(total);
    if (!rec.p)
        return nullptr;
    std::uint8_t head[40] = {};
    bytes::put_u32(head, bih::Taille, 40);
    bytes::put_u32(head, bih::Largeur, std::uint32_t(width));
    bytes::put_u32(head, bih::Hauteur, std::uint32_t(height));
    bytes::put_u16(head, bih::Plans, 1);
    bytes::put_u16(head, bih::Bits, std::uint16_t(total));
    bytes::put_u32(head, bih::TailleImage, std::uint32_t(image_size));
    std::memcpy(rec.p + imagechargee::Entete, head, sizeof head);

    std::uint8_t* table = rec.p + imagechargee::Table;
    const unsigned colours = BMP_nCouleurs(total);
    const unsigned version = h[pcx::Version];
    // For 256 colours only the first 16 entries are filled here; the others stay zero, as
    // allocated, unless a closing palette is found below.
    if (colours == 2)
        noir_et_blanc(table);
    else if (colours > 2 && version == 3)
        remplit_table(table, &kPaletteDefaut[0][0], std::min(colours, 16u));
    else if (colours > 2)
        remplit_table(table, h + pcx::Carte, std::min(colours, 16u));
    // A closing palette replaces the entries set above, even black and white, and only its first
    // `colours` triples are used. At 24 bits colours is 0 and the step is skipped, as the record
    // has no room for a table.
    if (version == 5 && colours > 0) {
        std::uint8_t triples[kTaillePalette];
        if (PCX_bLitPalette256(&s, triples))
            remplit_table(table, triples, colours);
    }
    if (flags & kChargeEnteteSeule)
        return rec.release();

    auto* bits = static_cast<std::uint8_t*>(MEM_pAlloue(std::uint32_t(image_size + 1), gmem::MoveableZero));
    if (!bits)
        return nullptr;
    // Stored in the record at once, so that from here on the guard frees both blocks together.
    bytes::put_u32(rec.p, imagechargee::Bits, win::arena::slot_of(bits));
    if (!FLUX_bVa(&s, kTailleEntete))
        return rec.release(); // no data: the rows stay blank, as for a truncated file

    // One decoded line holds every plane's line; a run may go on into the
    // next line. Data that end first leave the rows not reached blank.
    const std::size_t line_size = std::size_t(plane_bytes) * planes;
    std::vector<std::uint8_t> line(line_size);
    LecteurOctets in(&s);
    std::uint32_t run = 0;
    std::uint8_t value = 0;
    bool data_left = true;
    for (std::int32_t y = 0; y < height && data_left; ++y) {
        std::size_t filled = 0;
        while (filled < line_size) {
            if (run == 0) {
                std::uint8_t b = 0;
                if (!in.next(b)) {
                    data_left = false;
                    break;
                }
                // Two high bits set mark a run whose length is the low six bits: 0xC5 then 7
                // stands for five bytes of 7. A literal of 0xC0 or more is therefore written as a
                // run of one. A length of 0 consumes its value byte and adds nothing.
                if ((b & 0xC0) == 0xC0) {
                    run = b & 0x3F;
                    data_left = in.next(value);
                    if (!data_left)
                        break;
                    continue;
                }
                run = 1, value = b;
            }
            // A run of 10 with 4 bytes left in the line writes 4 and keeps 6 for the next line.
            const std::size_t n = std::min<std::size_t>(run, line_size - filled);
            std::memset(line.data() + filled, value, n);
            filled += n;
            run -= std::uint32_t(n);
        }
        if (filled == 0)
            break;
        std::memset(line.data() + filled, 0, line_size - filled); // a line cut short ends blank
        std::uint8_t* out = bits + std::uint64_t(height - 1 - y) * row;
        if (planes == 1) {
            // A single plane is already packed. The two lengths may differ by their padding, so
            // the shorter one bounds the copy and the rest of the row stays zero.
            std::memcpy(out, line.data(), std::min<std::size_t>(line_size, row));
        } else if (total == 24) {
            // Red, green and blue planes into the third, second and first
            // byte of each pixel.
            for (unsigned p = 0; p < 3; ++p)
                for (std::int32_t x = 0; x < width; ++x)
                    out[3 * std::size_t(x) + 2 - p] = line[std::size_t(p) * plane_bytes + std::size_t(x)];
        } else {
            // The result is not tested because the layout check above has already limited planes
            // and bits to combinations the conversion accepts.
            PCX_bPlansVersPixels(plane_bytes, std::uint32_t(row), planes, per_plane, line.data(), out);
        }
    }
    return rec.release();
}

} // namespace qx
