// The PCX reader: every plane layout decoded pixel for pixel against the
// pixels the file was built from, the palettes of each version, the
// run-length cases, and malformed or hostile headers refused.
#include "support/host.h"

#include "drawing/bmp_reader.h"
#include "drawing/pcx_reader.h"
#include "image_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace image_files;
using qx::imagechargee::Table;
namespace bih = qx::bih;

// One description drives both sides of a test: pcx() writes the file from it and expected_bits()
// works out the rows it must decode to. The defaults make a version 5 picture of 4 by 2 pixels
// with one plane of 8 bits.
struct Pcx {
    std::uint8_t version = 5, encoding = 1;
    unsigned planes = 1, bits = 8;
    std::int32_t width = 4, height = 2;
    std::int16_t xmin = 0, ymin = 0;
    std::uint16_t plane_bytes = 0; // 0: the width's bytes rounded up to even
    std::uint8_t map_seed = 1;     // the header's colour map: entry i is (i*seed, i*seed+1, i*seed+2)
    bool closing_palette = false;  // 769 bytes of marker and 256 triples (i, 255-i, i/2)
    std::uint8_t marker = 12;
};

// The value of pixel (x, y) for a depth of `depth` total bits; at 24 bits a
// red, green, blue triple packed as 0xRRGGBB.
std::uint32_t pixel(std::int32_t x, std::int32_t y, unsigned depth) {
    // Neighbouring pixels differ across and down, so swapped rows, columns or planes show up.
    // Pixel (1, 0) gives 42, which is 10 at 4 bits.
    std::uint32_t v = std::uint32_t(x * 37 + y * 11 + 5);
    // At 24 bits the product spreads v over the three channels: v = 5 gives 0x050A0F, plus
    // 0x405060 makes 0x455A6F. The other branch needs a depth below 32 for its shift to be
    // defined.
    return depth == 24 ? (v * 0x010203u + 0x405060u) & 0xFFFFFFu : v & ((1u << depth) - 1);
}

std::uint16_t plane_bytes_of(const Pcx& m) {
    if (m.plane_bytes)
        return m.plane_bytes;
    // Bits round up to whole bytes, then to an even count: 7 pixels of 1 bit take 1 byte and
    // become 2, and 5 pixels of 8 bits become 6.
    unsigned b = (unsigned(m.width) * m.bits + 7) / 8;
    return std::uint16_t(b + (b & 1));
}

// The decoded line of row y: each plane's bits of the pixels, packed high
// bit first.
Bytes planar_line(const Pcx& m, std::int32_t y) {
    // The planes of a row follow one another, pb bytes apart, and the bytes past the last pixel
    // stay 0.
    const unsigned depth = m.planes * m.bits, pb = plane_bytes_of(m);
    Bytes line(std::size_t(pb) * m.planes, 0);
    for (unsigned p = 0; p < m.planes; ++p)
        for (std::int32_t x = 0; x < m.width; ++x) {
            std::uint32_t v = pixel(x, y, depth);
            // At 24 bits plane 0 is red, 1 green and 2 blue. Otherwise plane p holds the p-th
            // group of bits from the low end: 0x2A in two planes of 4 bits puts 0xA in plane 0 and
            // 2 in plane 1. The 24-bit shift is valid for three planes at most.
            unsigned part = depth == 24 ? (v >> (16 - 8 * p)) & 0xFF : (v >> (p * m.bits)) & ((1u << m.bits) - 1);
            unsigned bit = unsigned(x) * m.bits;
            // The first pixel goes to the top of the byte: with 4 bits, x = 0 shifts by 4 and x =
            // 1 by 0. A pixel must not straddle two bytes, so m.bits has to divide 8.
            line[p * pb + bit / 8] |= std::uint8_t(part << (8 - m.bits - bit % 8));
        }
    return line;
}

// Run-length encodes bytes: runs of 2 to 63 and values with both top bits
// set as count and value pairs, other bytes as themselves.
void encode(Bytes& out, const Bytes& in) {
    // pcx() calls this once for each line, so the runs it writes stop at the end of a line.
    // RunLengthCases writes a crossing run by hand.
    for (std::size_t i = 0; i < in.size();) {
        std::size_t n = 1;
        // The count has six bits under the two marking bits, hence the stop at 63.
        while (i + n < in.size() && in[i + n] == in[i] && n < 63)
            ++n;
        // A lone 0xC5 has to be written as 0xC1 0xC5, because on its own it would be read as a
        // count of 5. Five 9s become 0xC5 0x09.
        if (n > 1 || in[i] >= 0xC0)
            out.push_back(std::uint8_t(0xC0 | n));
        out.push_back(in[i]);
        i += n;
    }
}

// The 128 header bytes alone. Some tests use them without pcx(), to add hand-written data or to
// announce a picture too large to build.
Bytes header(const Pcx& m) {
    Bytes b(128, 0);
    b[0] = 10, b[1] = m.version, b[2] = m.encoding, b[3] = std::uint8_t(m.bits);
    bytes::put_u16(b.data(), 4, std::uint16_t(m.xmin));
    bytes::put_u16(b.data(), 6, std::uint16_t(m.ymin));
    // The far corner is part of the picture, hence the -1: xmin 10 and width 5 store 14. Negative
    // values are stored as 16-bit two's complement, so ymin -4 and height 3 store -2 as 0xFFFE.
    bytes::put_u16(b.data(), 8, std::uint16_t(m.xmin + m.width - 1));
    bytes::put_u16(b.data(), 10, std::uint16_t(m.ymin + m.height - 1));
    // Sixteen triples from offset 16, with sums wrapped to a byte. With seed 7, entry 15 is (105,
    // 106, 107).
    for (unsigned i = 0; i < 48; ++i)
        b[16 + i] = std::uint8_t((i / 3) * m.map_seed + i % 3);
    b[65] = std::uint8_t(m.planes);
    bytes::put_u16(b.data(), 66, plane_bytes_of(m));
    return b;
}

// The order is fixed: header, rows from the top down, then the palette, which has to come last so
// that its marker stands 769 bytes from the end.
Bytes pcx(const Pcx& m) {
    Bytes b = header(m);
    for (std::int32_t y = 0; y < m.height; ++y)
        encode(b, planar_line(m, y));
    if (m.closing_palette) {
        b.push_back(m.marker);
        // These triples differ from the header's map, so a test can tell which of the two palettes
        // was used.
        for (unsigned i = 0; i < 256; ++i)
            b.push_back(std::uint8_t(i)), b.push_back(std::uint8_t(255 - i)), b.push_back(std::uint8_t(i / 2));
    }
    return b;
}

// The DIB rows the pixels make: bottom-up, rows rounded to 4 bytes, 24-bit
// pixels as blue, green, red.
Bytes expected_bits(const Pcx& m) {
    // Worked out from pixel() directly and not from planar_line(), so the planes are not part of
    // the expected result.
    const unsigned depth = m.planes * m.bits;
    // Bits round up to whole 32-bit units: 5 pixels of 8 bits give (40 + 31) / 32 * 4 = 8 bytes, 9
    // pixels of 1 bit give 4.
    const std::size_t row = (std::size_t(m.width) * depth + 31) / 32 * 4;
    Bytes out(row * std::size_t(m.height), 0);
    for (std::int32_t y = 0; y < m.height; ++y) {
        // Row 0, the top one, lands in the last row of the buffer.
        std::uint8_t* r = out.data() + row * std::size_t(m.height - 1 - y);
        for (std::int32_t x = 0; x < m.width; ++x) {
            std::uint32_t v = pixel(x, y, depth);
            if (depth == 24) {
                r[3 * x] = std::uint8_t(v), r[3 * x + 1] = std::uint8_t(v >> 8), r[3 * x + 2] = std::uint8_t(v >> 16);
            } else {
                // The pixel is packed whole, high bits first, which works for depths of 1, 2, 4
                // and 8, where a pixel stays within one byte.
                unsigned bit = unsigned(x) * depth;
                r[bit / 8] |= std::uint8_t(v << (8 - depth - bit % 8));
            }
        }
    }
    return out;
}

// Blue is in the low byte, so read as a little-endian word this matches a DIB palette entry of
// blue, green, red, 0. The triple (1, 2, 3) gives 0x010203.
std::uint32_t rgb_entry(unsigned r, unsigned g, unsigned b) {
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16;
}

class PcxReader : public ReaderTest {
protected:
    // Reads a file held in memory, passing its size last, where the tests that read by name pass
    // -1. The Block is gone when this returns, so the record is examined without it.
    std::uint8_t* read(const Bytes& file, std::uint16_t flags = 0) {
        Block b(file);
        return qx::PCX_bLitImage(b.data(), -1, flags, b.size());
    }
};

struct Layout {
    unsigned planes, bits;
    std::int32_t width;
    std::uint16_t plane_bytes; // 0: the writer's even rounding
};

TEST_F(PcxReader, EveryLayoutDecodesPixelForPixel) {
    // Depths of 1, 4, 8 and 24 bits, with 4 and 8 reached through several splits into planes.
    // Width 9 ends in a partly filled byte, width 32 fills its DIB row exactly, and the last
    // layout has 8 bytes per plane where rounding would give 6, so the reader must use the
    // header's figure.
    const Layout layouts[] = {
        {1, 1, 9, 0},   {1, 1, 32, 0}, {4, 1, 100, 14}, {4, 1, 7, 0}, {1, 4, 5, 0}, {2, 2, 6, 0},
        {1, 8, 5, 0},   {2, 4, 3, 0},  {4, 2, 5, 0},    {8, 1, 11, 0}, {3, 8, 3, 0}, {3, 8, 5, 8},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::to_string(l.planes) + "x" + std::to_string(l.bits) + " width " + std::to_string(l.width));
        Pcx m;
        m.planes = l.planes, m.bits = l.bits, m.width = l.width, m.height = 3, m.plane_bytes = l.plane_bytes;
        m.xmin = 10, m.ymin = -4; // the box, not its origin, gives the size
        std::uint8_t* rec = read(pcx(m));
        ASSERT_NE(rec, nullptr);
        const Bytes want = expected_bits(m);
        EXPECT_EQ(head(rec, bih::Taille), 40u);
        EXPECT_EQ(head(rec, bih::Largeur), std::uint32_t(l.width));
        EXPECT_EQ(head(rec, bih::Hauteur), 3u);
        // The record has a single plane whatever the file had; the file's planes and bits are
        // multiplied into one depth.
        EXPECT_EQ(head16(rec, bih::Plans), 1u);
        EXPECT_EQ(head16(rec, bih::Bits), l.planes * l.bits);
        EXPECT_EQ(head(rec, bih::Compression), 0u);
        EXPECT_EQ(head(rec, bih::TailleImage), want.size());
        EXPECT_EQ(bits(rec, want.size()), want);
        qx::IMAGE_vLibereChargee(rec);
    }
}

TEST_F(PcxReader, PalettesByVersion) {
    struct Case {
        const char* name;
        std::uint8_t version;
        unsigned planes, bits;
        bool closing;
        std::uint8_t marker;
        std::function<std::uint32_t(unsigned)> want; // entry i
        unsigned entries;
    };
    // The factor 7 must match the map_seed set in the loop below. Entries from 16 on are expected
    // to be 0, since the header has room for 16.
    auto header_map = [](unsigned i) { return i < 16 ? rgb_entry(i * 7, i * 7 + 1, i * 7 + 2) : 0u; };
    auto closing = [](unsigned i) { return rgb_entry(i, 255 - i, i / 2); };
    auto bw = [](unsigned i) { return i ? 0xFFFFFFu : 0u; };
    // The expected values are 0xRRGGBB words, and past the sixteenth entry they are 0 even for a
    // 256-colour picture.
    auto defaults = [](unsigned i) {
        static const std::uint32_t d[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                            0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                            0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        return i < 16 ? d[i] : 0u;
    };
    // The version 3 file with 256 colours carries a closing palette that must go unused. Marker 11
    // shows that 769 spare bytes at the end are no palette without the right marker.
    const Case cases[] = {
        {"version 3 monochrome ignores its map", 3, 1, 1, false, 12, bw, 2},
        {"version 5 monochrome without palette", 5, 1, 1, false, 12, bw, 2},
        {"version 3 16 colours take the defaults", 3, 4, 1, false, 12, defaults, 16},
        {"version 3 256 colours take the defaults", 3, 1, 8, true, 12, defaults, 256},
        {"version 2 16 colours from the map", 2, 4, 1, false, 12, header_map, 16},
        {"version 5 16 colours from the map", 5, 4, 1, false, 12, header_map, 16},
        {"version 5 256 colours with the closing palette", 5, 1, 8, true, 12, closing, 256},
        {"version 5 16 colours take the closing palette's first", 5, 1, 4, true, 12, closing, 16},
        {"version 5 256 colours without the marker keep the map", 5, 1, 8, true, 11, header_map, 256},
        {"version 5 256 colours, no closing palette", 5, 1, 8, false, 12, header_map, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pcx m;
        m.version = c.version, m.planes = c.planes, m.bits = c.bits, m.map_seed = 7;
        m.closing_palette = c.closing, m.marker = c.marker;
        // The same file is read whole and then for its header alone. Both must give the same
        // palette, although the closing one lies behind the pixels.
        for (std::uint16_t flags : {std::uint16_t(0), qx::kChargeEnteteSeule}) {
            std::uint8_t* rec = read(pcx(m), flags);
            ASSERT_NE(rec, nullptr);
            for (unsigned i = 0; i < c.entries; ++i)
                ASSERT_EQ(bytes::get_u32(rec, Table + 4 * i), c.want(i)) << "entry " << i;
            if (flags) {
                EXPECT_EQ(qx::IMAGE_pBits(rec), nullptr) << "header and palette only";
            } else {
                const Bytes want = expected_bits(m);
                EXPECT_EQ(bits(rec, want.size()), want) << "the palette is not taken for pixels";
            }
            qx::IMAGE_vLibereChargee(rec);
        }
    }
}

TEST_F(PcxReader, RunLengthCases) {
    // Two rows of 4 bytes (one plane of 8 bits, 4 bytes per line).
    struct Case {
        const char* name;
        Bytes data;
        Bytes rows; // top row first
    };
    // Hand-written data, including forms encode() does not produce. In the second case 0xC6 gives
    // six 9s, four for the first row and two for the next; then 0xC2 makes the following 0xC5 a
    // value, not a count.
    const Case cases[] = {
        {"plain bytes", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a run across the end of a line", {0xC6, 9, 0xC2, 0xC5}, {9, 9, 9, 9, 9, 9, 0xC5, 0xC5}},
        {"a count of 0 writes nothing and eats its value", {0xC0, 0x77, 1, 2, 3, 4, 0xC4, 0xFF}, {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a run longer than the image stops there", {0xFF, 3}, {3, 3, 3, 3, 3, 3, 3, 3}},
        {"data ending midway keep the part of the line read", {0xC5, 6}, {6, 6, 6, 6, 6, 0, 0, 0}},
        {"a count without its value", {1, 2, 3, 4, 0xC3}, {1, 2, 3, 4, 0, 0, 0, 0}},
        {"no data at all", {}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pcx m;
        m.width = 4, m.height = 2;
        Bytes file = header(m);
        file.insert(file.end(), c.data.begin(), c.data.end());
        // Emptied here so that the count of 0 below speaks for this case: data that end too soon
        // are accepted without a message.
        win::msgbox::clear_journal();
        std::uint8_t* rec = read(file);
        ASSERT_NE(rec, nullptr);
        // Bottom-up: the first decoded line is the last DIB row.
        Bytes want(c.rows.begin() + 4, c.rows.end());
        want.insert(want.end(), c.rows.begin(), c.rows.begin() + 4);
        EXPECT_EQ(bits(rec, 8), want);
        EXPECT_EQ(win::msgbox::journal().size(), 0u);
        qx::IMAGE_vLibereChargee(rec);
    }
}

TEST_F(PcxReader, MalformedAndHostileHeadersAreRefused) {
    struct Bad {
        const char* name;
        Bytes file;
        const char* box; // words of the message shown, nullptr for none
    };
    // The edit is made on a complete, valid file, so a refusal comes from the patched bytes alone.
    auto with = [](Pcx m, const std::function<void(Bytes&)>& edit) {
        Bytes b = pcx(m);
        edit(b);
        return b;
    };
    Pcx plain;
    Pcx two_bits = plain;
    two_bits.bits = 2;
    Pcx sixteen = plain;
    sixteen.planes = 2;
    Pcx flat24 = plain;
    // The product is 24, as for three planes of 8 bits, yet it must be refused: planes and bits
    // are judged as a pair. The case uses header() because planar_line() cannot shift for 24
    // planes.
    flat24.planes = 24, flat24.bits = 1;
    Pcx huge = plain;
    // A row takes 98304 bytes, so the rows need 3221127168, past a signed 32-bit number but within
    // an unsigned one. Just the header is built.
    huge.planes = 3, huge.width = 32767, huge.height = 32767; // 3 GB of rows
    Pcx wide = plain;
    // The box runs from 0 to 32767, still positive in 16 bits, but its width is one more.
    wide.width = 32768;
    const Bytes whole = pcx(plain);
    const char* invalid = "n'a pas un format PCX valide";
    const char* unsupported = "Le format PCX de";
    // Files shorter than a header are refused silently, the others with one message: one wording
    // for unsupported depths, another for a bad header. The box turned round has xmax 0xFFFF, read
    // as -1, which leaves a width of 0. A line of 3 bytes is too short for 4 pixels of 8 bits.
    const Bad cases[] = {
        {"empty", {}, nullptr},
        {"a header cut short", Bytes(whole.begin(), whole.begin() + 127), nullptr},
        {"another maker", with(plain, [](Bytes& b) { b[0] = 11; }), invalid},
        {"not run-length encoded", with(plain, [](Bytes& b) { b[2] = 0; }), invalid},
        {"2 bits", pcx(two_bits), unsupported},
        {"16 bits", pcx(sixteen), unsupported},
        {"24 planes of 1 bit", header(flat24), unsupported},
        {"3 bits per plane", with(plain, [](Bytes& b) { b[3] = 3, b[65] = 8; }), unsupported},
        {"no planes", with(plain, [](Bytes& b) { b[65] = 0; }), unsupported},
        {"a box turned round", with(plain, [](Bytes& b) { bytes::put_u16(b.data(), 8, 0xFFFF); }), invalid},
        {"a line shorter than its width", with(plain, [](Bytes& b) { bytes::put_u16(b.data(), 66, 3); }), invalid},
        {"no bytes per line", with(plain, [](Bytes& b) { bytes::put_u16(b.data(), 66, 0); }), invalid},
        {"a width beyond the limit", header(wide), invalid},
        {"rows beyond the size limit", header(huge), invalid},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        win::msgbox::clear_journal();
        EXPECT_EQ(read(c.file), nullptr);
        if (c.box)
            EXPECT_EQ(qxtest::boxes_with(c.box), 1);
        else
            EXPECT_EQ(win::msgbox::journal().size(), 0u);
    }
}

TEST_F(PcxReader, FilesAreReadByNameAndAMissingOneIsReported) {
    Pcx m;
    m.planes = 3, m.width = 6, m.height = 4;
    const std::string name = put("PIC.PCX", pcx(m));
    std::uint8_t* rec = qx::PCX_bLitImage(name.c_str(), -1, 0, -1);
    ASSERT_NE(rec, nullptr);
    const Bytes want = expected_bits(m);
    EXPECT_EQ(bits(rec, want.size()), want);
    qx::IMAGE_vLibereChargee(rec);

    // The zeros fill a whole header, so the file passes the length check and fails on its
    // contents, which is what brings up the message with its name.
    put("BAD.PCX", Bytes(128, 0));
    EXPECT_EQ(qx::PCX_bLitImage("C:\\BAD.PCX", -1, 0, -1), nullptr);
    EXPECT_EQ(qxtest::boxes_with("Le fichier C:\\BAD.PCX n'a pas un format PCX valide"), 1);
    EXPECT_EQ(qx::PCX_bLitImage("C:\\ABSENT.PCX", -1, 0, -1), nullptr);
    EXPECT_EQ(qxtest::boxes_with("L'image C:\\ABSENT.PCX n'a pas"), 1);
}

TEST_F(PcxReader, PlanesToPixelsRefusesWhatItCannotCombine) {
    // Planes start at bytes 0, 2, 4 and 6. The first four pixels have bits in planes 0 and 2, so 1
    // + 4 = 5; the next four in planes 1 and 2, so 2 + 4 = 6. Two pixels share a byte, giving 0x55
    // and 0x66.
    const std::uint8_t line[8] = {0xF0, 0, 0x0F, 0, 0xFF, 0, 0, 0};
    std::uint8_t row[4] = {};
    // Four one-bit planes two bytes apart: pixel values 1 + 4 (+ 8) per nibble.
    ASSERT_TRUE(qx::PCX_bPlansVersPixels(2, 4, 4, 1, line, row));
    EXPECT_EQ(row[0], 0x55);
    EXPECT_EQ(row[1], 0x55);
    EXPECT_EQ(row[2], 0x66);
    EXPECT_EQ(row[3], 0x66);
    // Refused pairs return false: 3 bits per plane, depths of 16 and 12, and no plane at all.
    for (auto [planes, bits] : {std::pair{1u, 3u}, {2u, 8u}, {0u, 1u}, {3u, 4u}}) {
        SCOPED_TRACE(std::to_string(planes) + "x" + std::to_string(bits));
        EXPECT_FALSE(qx::PCX_bPlansVersPixels(2, 4, planes, bits, line, row));
    }
}

} // namespace
