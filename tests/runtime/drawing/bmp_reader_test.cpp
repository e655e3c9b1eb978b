// Image streams and the bitmap, OS/2 array and ICW readers: decoded bits
// byte for byte, run-length cases, and malformed files refused cleanly.
#include "support/host.h"

#include "drawing/bmp_reader.h"
#include "drawing/image_stream.h"
#include "image_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace image_files;
using qx::imagechargee::Table;
namespace bih = qx::bih;

// Each test builds a file in memory, loads it and inspects the record that comes back. A null
// record means the file was refused; any other has to be released with IMAGE_vLibereChargee once
// the checks are done.
class BmpReader : public ReaderTest {
protected:

    // Reads the bytes as a memory block; the record is freed by the test.
    std::uint8_t* read(const Bytes& file, std::uint16_t flags = 0) {
        // The block is local, yet the tests go on using the record after the return, so the record
        // must hold its own copy of the bits and the table.
        Block b(file);
        // The last argument is the byte count for a memory block; the test that loads by path
        // passes -1 there instead.
        return qx::BMP_nChargeFichier(b.data(), -1, flags, b.size());
    }
};

// Stored rows are rounded up to 4 bytes. Nine pixels of 4 bits take 36 bits, so 5 bytes and a row
// of 8; three pixels of 24 bits take 9 bytes and a row of 12.
struct Depth {
    std::uint16_t bits;
    std::int32_t width;
    std::uint32_t row; // bytes per stored row
};

TEST_F(BmpReader, EachDepthDecodesItsBitsAndTable) {
    for (Depth d : {Depth{1, 9, 4}, Depth{4, 9, 8}, Depth{8, 5, 8}, Depth{24, 3, 12}}) {
        SCOPED_TRACE(d.bits);
        Bmp m;
        m.bits = d.bits, m.width = d.width, m.height = 3;
        // The pattern fills the row padding as well, so the comparison with m.data below also
        // requires the padding bytes to come through unchanged.
        m.data = pattern(d.row * 3);
        std::uint8_t* rec = read(bmp(m));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(head(rec, bih::Taille), 40u);
        EXPECT_EQ(head(rec, bih::Largeur), std::uint32_t(d.width));
        EXPECT_EQ(head(rec, bih::Hauteur), 3u);
        EXPECT_EQ(head16(rec, bih::Bits), d.bits);
        EXPECT_EQ(head(rec, bih::TailleImage), d.row * 3);
        EXPECT_EQ(bits(rec, d.row * 3), m.data);
        // Up to 8 bits the table has 2, 16 or 256 entries; at 24 bits there is none and the loop
        // does not run.
        unsigned entries = d.bits <= 8 ? 1u << d.bits : 0u;
        for (unsigned i = 0; i < entries; ++i)
            ASSERT_EQ(bytes::get_u32(rec, Table + 4 * i), entry(i)) << i;
        EXPECT_EQ(qx::IMAGE_pMasque(rec), nullptr);
        qx::IMAGE_vLibereChargee(rec);
    }
}

TEST_F(BmpReader, CoreAnd36ByteHeadersAreStoredAsInfoHeaders) {
    // A 12-byte header has 16-bit sizes and 3-byte colours, while a 36-byte one is the 40-byte
    // layout without its last field. Both must come out in the one layout that the bih offsets and
    // Table are valid for.
    for (std::uint32_t header : {12u, 36u}) {
        SCOPED_TRACE(header);
        Bmp m;
        m.header = header, m.bits = 4, m.width = 8, m.height = 1;
        m.data = pattern(4);
        std::uint8_t* rec = read(bmp(m));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(head(rec, bih::Taille), 40u);
        EXPECT_EQ(head(rec, bih::Largeur), 8u);
        EXPECT_EQ(head16(rec, bih::Plans), 1u);
        EXPECT_EQ(head16(rec, bih::Bits), 4u);
        EXPECT_EQ(head(rec, 36), 0u) << "the last field of a short header is 0";
        for (unsigned i = 0; i < 16; ++i)
            ASSERT_EQ(bytes::get_u32(rec, Table + 4 * i), entry(i)) << "4-byte entries, fourth byte 0";
        EXPECT_EQ(bits(rec, 4), m.data);
        qx::IMAGE_vLibereChargee(rec);
    }
}

TEST_F(BmpReader, ColoursUsedZeroesTheEntriesAfterIt) {
    Bmp m;
    // Four bits allow 16 entries but the header declares 5. Entries 0 to 4 carry the file's
    // colours, and 5 to 15 must be zero rather than bytes picked up from beyond the declared
    // table.
    m.bits = 4, m.width = 8, m.height = 1, m.colours_used = 5;
    m.data = pattern(4);
    std::uint8_t* rec = read(bmp(m));
    ASSERT_NE(rec, nullptr);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(bytes::get_u32(rec, Table + 4 * i), i < 5 ? entry(i) : 0u) << i;
    qx::IMAGE_vLibereChargee(rec);
}

TEST_F(BmpReader, HeaderOnlyReadsNoBits) {
    Bmp m;
    m.data = pattern(8);
    // With this flag the header and colour table are still loaded but there are no pixels, so a
    // caller that asks for it must expect a null pointer from IMAGE_pBits.
    std::uint8_t* rec = read(bmp(m), qx::kChargeEnteteSeule);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(head(rec, bih::Largeur), 4u);
    EXPECT_EQ(qx::IMAGE_pBits(rec), nullptr);
    EXPECT_EQ(bytes::get_u32(rec, Table + 4), entry(1));
    qx::IMAGE_vLibereChargee(rec);
}

TEST_F(BmpReader, BitsAreFoundByTheOffsetField) {
    Bmp m;
    // The gap keeps the bits from following the table directly, so a reader that simply went on
    // from the end of the table would return the wrong bytes.
    m.gap = 30;
    m.data = pattern(8);
    std::uint8_t* rec = read(bmp(m));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(bits(rec, 8), m.data);
    qx::IMAGE_vLibereChargee(rec);
}

TEST_F(BmpReader, ATruncatedFileKeepsTheRowsRead) {
    Bmp m;
    m.width = 4, m.height = 3;
    m.data = pattern(12);
    Bytes file = bmp(m);
    // Twelve bytes in rows of 4 lose their last 6. Rows are stored bottom-up, so the bottom row
    // and half of the middle one survive.
    file.resize(file.size() - 6); // the top row and a half are missing
    std::uint8_t* rec = read(file);
    ASSERT_NE(rec, nullptr);
    Bytes want = m.data;
    // The part that could not be read has to be zero, not whatever the memory held before, and the
    // short read alone is no reason to refuse the file.
    std::fill(want.begin() + 6, want.end(), 0);
    EXPECT_EQ(bits(rec, 12), want);
    qx::IMAGE_vLibereChargee(rec);
}

struct RleCase {
    const char* name;
    std::uint16_t bits;
    std::int32_t width, height;
    // Pairs of count and value. A count of 0 starts an escape: 0 ends the line, 1 ends the bitmap,
    // 2 is followed by a step right and up, and 3 or more copies that many pixels as they stand,
    // padded to an even number of bytes.
    Bytes data;
    Bytes want; // the decoded bits, rows bottom-up
    bool complete;
};

TEST_F(BmpReader, RunLengthCases) {
    // In the rle8 delta case, 1 6 puts a 6 at column 0 and leaves the position at column 1; 0 2 2
    // 1 moves to column 3 of row 1, so the 8 lands at byte 4 + 3 = 7. In the half-byte case, 1
    // 0x30 leaves a single nibble 3, and the run 3 0x45 goes on with 4, 5, 4, giving 0x34 0x54.
    // The last case stops after a count without its value.
    const RleCase cases[] = {
        {"rle8 runs and end of line", 8, 4, 2, {3, 9, 1, 5, 0, 0, 4, 7, 0, 1}, {9, 9, 9, 5, 7, 7, 7, 7}, true},
        {"rle8 absolute with a filler", 8, 4, 1, {0, 3, 1, 2, 3, 0xAA, 1, 4, 0, 1}, {1, 2, 3, 4}, true},
        {"rle8 absolute without filler", 8, 4, 1, {0, 4, 1, 2, 3, 4, 0, 1}, {1, 2, 3, 4}, true},
        {"rle8 delta", 8, 4, 2, {1, 6, 0, 2, 2, 1, 1, 8, 0, 1}, {6, 0, 0, 0, 0, 0, 0, 8}, true},
        {"rle8 end of line after a delta goes below the delta's row", 8, 2, 3,
         {0, 2, 0, 1, 0, 0, 1, 5, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}, true},
        {"rle8 run past the row is dropped", 8, 2, 2, {5, 3, 0, 0, 1, 4, 0, 1}, {3, 3, 0, 0, 4, 0, 0, 0}, true},
        {"rle8 rows past the top are dropped", 8, 1, 1, {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 1}, {1}, true},
        {"rle4 run alternates nibbles", 4, 8, 1, {5, 0x12, 0, 1}, {0x12, 0x12, 0x10, 0}, true},
        {"rle4 run continues a half byte", 4, 8, 1, {1, 0x30, 3, 0x45, 0, 1}, {0x34, 0x54, 0, 0}, true},
        {"rle4 absolute with a filler", 4, 8, 1, {0, 3, 0x12, 0x30, 0, 1}, {0x12, 0x30, 0, 0}, true},
        {"rle4 absolute of 5 nibbles", 4, 8, 1, {0, 5, 0x12, 0x34, 0x50, 0xAA, 0, 1}, {0x12, 0x34, 0x50, 0}, true},
        {"rle4 delta in pixels", 4, 8, 1, {0, 2, 3, 0, 1, 0x90, 0, 1}, {0x00, 0x09, 0, 0}, true},
        {"truncated rle8 keeps the rows decoded", 8, 4, 2, {4, 1, 0, 0, 2}, {1, 1, 1, 1, 0, 0, 0, 0}, false},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal outlives a case, so without this the box count below would include those of
        // earlier cases.
        win::msgbox::clear_journal();
        Bmp m;
        m.bits = c.bits, m.width = c.width, m.height = c.height;
        // Compression 1 is RLE8 and 2 is RLE4; each is valid with its own depth, as the refused
        // "RLE4 on 8 bits" file shows.
        m.compression = c.bits == 8 ? 1 : 2;
        m.data = c.data;
        std::uint8_t* rec = read(bmp(m));
        ASSERT_NE(rec, nullptr);
        // The record holds decoded rows, so its header must no longer announce compression, or a
        // later user would decode them twice.
        EXPECT_EQ(head(rec, bih::Compression), 0u);
        EXPECT_EQ(bits(rec, c.want.size()), c.want);
        // A stream that ends early still yields a record; the one box is what tells it from a
        // complete picture.
        EXPECT_EQ(qxtest::boxes_with("Probleme de decompression BMP"), c.complete ? 0 : 1);
        qx::IMAGE_vLibereChargee(rec);
    }
}

struct Bad {
    const char* name;
    Bytes file;
    int box_93; // boxes "n'est pas reconnue" expected
};

// The description is taken by value and the edit works on the finished bytes, so the shared
// template stays intact. edit is a plain function pointer, which means the lambdas given to it
// cannot capture.
Bytes with(Bmp m, void (*edit)(Bytes&) = nullptr) {
    Bytes b = bmp(m);
    if (edit)
        edit(b);
    return b;
}

TEST_F(BmpReader, MalformedFilesAreRefused) {
    Bmp plain;
    plain.data = pattern(8);
    // Each variant starts as a copy of plain and changes just the fields its case is about, so
    // that a refusal can be traced to them.
    Bmp rle4_at_8 = plain;
    rle4_at_8.compression = 2;
    Bmp sixteen = plain;
    sixteen.bits = 16;
    Bmp huge = plain;
    huge.width = 32767, huge.height = 32767, huge.bits = 24; // 3 GB of rows
    Bmp unpacked = plain; // a few bytes of RLE4: 190 MB of rows, 1.5 GB once on the device
    // A row takes 11784 / 2 = 5892 bytes, and 32258 rows make 190,064,136. At 4 bytes a pixel the
    // same picture needs 1,520,513,088, so the check has to count the device copy and not just the
    // stored rows.
    unpacked.width = 11784, unpacked.height = 32258, unpacked.bits = 4, unpacked.compression = 2;
    unpacked.data = {0, 1};
    Bmp core_short = plain;
    core_short.header = 12;
    const Bytes whole = bmp(plain), core = bmp(core_short);
    // The edits hit fixed header offsets: 14 is the header size, 18 the width, 22 the height, 26
    // the planes and 30 the compression. The height 0xFFFFFFFE is -2, meaning two rows stored from
    // the top. The short colour table keeps 40 bytes, of which 14 + 12 are headers, leaving 14
    // bytes of colours.
    const Bad cases[] = {
        {"empty", {}, 1},
        {"14 bytes", Bytes(whole.begin(), whole.begin() + 14), 0},
        {"another magic", with(plain, [](Bytes& b) { b[1] = 'A'; }), 1},
        {"a 108-byte header", with(plain, [](Bytes& b) { b[14] = 108; }), 0},
        {"width 0", with(plain, [](Bytes& b) { bytes::put_u32(b.data(), 18, 0); }), 1},
        {"rows top-down", with(plain, [](Bytes& b) { bytes::put_u32(b.data(), 22, 0xFFFFFFFE); }), 1},
        {"two planes", with(plain, [](Bytes& b) { b[26] = 2; }), 1},
        {"16 bits", bmp(sixteen), 1},
        {"RLE4 on 8 bits", bmp(rle4_at_8), 1},
        {"bitfields", with(plain, [](Bytes& b) { b[30] = 3; }), 1},
        {"rows beyond the size limit", bmp(huge), 1},
        {"a device copy beyond the size limit", bmp(unpacked), 1},
        {"a colour table cut short", Bytes(core.begin(), core.begin() + 40), 1},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        win::msgbox::clear_journal();
        EXPECT_EQ(read(c.file), nullptr);
        // The name merely selects the explanatory message. That case also has box_93 at 0, so if
        // it were renamed the other branch would check the same thing.
        if (std::string(c.name) == "14 bytes")
            EXPECT_EQ(qxtest::boxes_with("n'est pas reconnue"), 0) << "the header size is missing: silent";
        else
            EXPECT_EQ(qxtest::boxes_with("n'est pas reconnue"), c.box_93);
    }
    // Files of 14 bytes or less are not recognised at all.
    for (std::size_t n : {0u, 1u, 13u}) {
        win::msgbox::clear_journal();
        EXPECT_EQ(read(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n))), nullptr);
        EXPECT_EQ(qxtest::boxes_with("n'est pas reconnue"), 1) << n;
    }
}

TEST_F(BmpReader, MemoryStreamsClamp) {
    Block b(pattern(10));
    qx::FLUXIMAGE s;
    // For memory the size is the third argument here, not the last as in BMP_nChargeFichier; the
    // last is a 16-bit value that the stream carries along.
    ASSERT_TRUE(qx::BMP_bInitExport(&s, b.data(), b.size(), -1, 7));
    EXPECT_EQ(bytes::get_u16(s.b, qx::fluximage::Valeur), 7u);
    std::uint8_t out[16] = {};
    // Origin 0 counts from the start, 1 from the current position and 2 from the end. From 6 in a
    // stream of 10, a read of 16 gets 4 bytes and leaves the position at the end.
    EXPECT_EQ(qx::FLUX_lPositionne(&s, 6, 0), 6);
    EXPECT_EQ(qx::FLUX_nLit(&s, out, 16), 4) << "only what is left";
    EXPECT_EQ(out[0], pattern(10)[6]);
    EXPECT_EQ(qx::FLUX_nLit(&s, out, 1), 0);
    EXPECT_FALSE(qx::FLUX_bLitExact(&s, out, 1));
    EXPECT_EQ(qx::FLUX_lPositionne(&s, 50, 0), 10) << "a seek stops at the size";
    EXPECT_EQ(qx::FLUX_lPositionne(&s, -3, 2), 7);
    // From position 7, a step of -30 would give -23 and is held at 0.
    EXPECT_EQ(qx::FLUX_lPositionne(&s, -30, 1), 0);
    // FLUX_bVa reports a target beyond the size instead of clamping it; the position just after
    // the last byte, 10, is still valid.
    EXPECT_FALSE(qx::FLUX_bVa(&s, 11));
    EXPECT_TRUE(qx::FLUX_bVa(&s, 10));
    EXPECT_EQ(qx::FLUX_lTaille(&s), 10);
    qx::FLUX_vFerme(&s);
    // Memory that is no global memory is not read.
    std::uint8_t outside[4] = {};
    EXPECT_FALSE(qx::BMP_bInitExport(&s, outside, 4, -1, 0));
}

TEST_F(BmpReader, FilesAreReadByNameAndAMissingOneIsReported) {
    Bmp m;
    m.data = pattern(8);
    Bytes file = bmp(m);
    std::filesystem::create_directories(host.data_dir() + "/c");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(host.data_dir() + "/c/PIC.BMP", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::uint8_t* rec = qx::BMP_nChargeFichier("C:\\PIC.BMP", -1, 0, -1);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(bits(rec, 8), m.data);
    qx::IMAGE_vLibereChargee(rec);
    qx::FLUXIMAGE s;
    ASSERT_TRUE(qx::BMP_bInitExport(&s, "C:\\PIC.BMP", -1, -1, 0));
    EXPECT_EQ(qx::FLUX_lTaille(&s), std::int32_t(file.size()));
    EXPECT_STREQ(qx::FLUX_pszNom(&s), "C:\\PIC.BMP");
    qx::FLUX_vFerme(&s);
    // Closing must leave the stream in a state that a second call recognises, so that nothing is
    // released twice.
    qx::FLUX_vFerme(&s); // closed once

    EXPECT_EQ(qx::BMP_nChargeFichier("C:\\ABSENT.BMP", -1, 0, -1), nullptr);
    EXPECT_EQ(qxtest::boxes_with("L'image C:\\ABSENT.BMP n'a pas"), 1);
}

TEST_F(BmpReader, Os2ArraysReadTheirFirstBitmap) {
    Bmp m;
    m.data = pattern(8);
    Bytes inner = bmp(m);
    Bytes file{'B', 'A'};
    // Two letters and three 32-bit fields make the 14 bytes of the array header, the amount added
    // to the inner offset below.
    u32(file, 40), u32(file, 0), u32(file, 0);
    // The offset of the bits counts from the start of the array.
    bytes::put_u32(inner.data(), 10, bytes::get_u32(inner.data(), 10) + 14);
    file.insert(file.end(), inner.begin(), inner.end());
    Block b(file);
    std::uint8_t* rec = qx::BMP_nChargeTableauOS2(b.data(), -1, 0, b.size());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(bits(rec, 8), m.data);
    qx::IMAGE_vLibereChargee(rec);

    // This turns the magic into BM, that of a plain bitmap, which the array reader must refuse
    // instead of passing on.
    file[1] = 'M';
    Block other(file);
    EXPECT_EQ(qx::BMP_nChargeTableauOS2(other.data(), -1, 0, other.size()), nullptr);
    EXPECT_EQ(qxtest::boxes_with("n'est pas reconnue"), 1);
    Block short_one(Bytes{'B', 'A', 40});
    EXPECT_EQ(qx::BMP_nChargeTableauOS2(short_one.data(), -1, 0, short_one.size()), nullptr);
    // The journal is not cleared in this test, so the count includes the box of the previous
    // refusal.
    EXPECT_EQ(qxtest::boxes_with("n'est pas reconnue"), 2);
}

// An ICW file: "I", the mask bitmap, `between` bytes, the picture bitmap.
Bytes icw(const Bmp& mask, const Bmp& picture, const Bytes& between) {
    Bytes file{'I'};
    Bytes a = bmp(mask), b = bmp(picture);
    // The file puts the mask before the picture, the reverse of their order in the loaded record.
    file.insert(file.end(), a.begin(), a.end());
    file.insert(file.end(), between.begin(), between.end());
    file.insert(file.end(), b.begin(), b.end());
    return file;
}

TEST_F(BmpReader, IcwHoldsItsPictureThenItsMask) {
    Bmp mask, picture;
    mask.data = Bytes(8, 0x11);
    picture.data = pattern(8);
    // Right after the first bitmap; after junk holding a lone "B" and an "M"
    // that must not be taken for the second file's start.
    for (const Bytes& between : {Bytes{}, Bytes{'B', 0, 'M', 'M', 'B', 7}}) {
        SCOPED_TRACE(between.size());
        win::msgbox::clear_journal();
        Block b(icw(mask, picture, between));
        std::uint8_t* rec = qx::BMP_nChargeIcw(b.data(), -1, 0, b.size());
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(bits(rec, 8), picture.data);
        // Both images share one block: the picture takes 8 bytes and the mask starts right behind
        // them.
        ASSERT_EQ(qx::IMAGE_pMasque(rec), qx::IMAGE_pBits(rec) + 8);
        EXPECT_EQ(Bytes(qx::IMAGE_pMasque(rec), qx::IMAGE_pMasque(rec) + 8), mask.data);
        EXPECT_EQ(win::msgbox::journal().size(), 0u);
        qx::IMAGE_vLibereChargee(rec);
    }
}

TEST_F(BmpReader, IcwFailures) {
    Bmp mask, picture;
    mask.data = Bytes(8, 0x11);
    picture.data = pattern(8);
    // No second file within reach.
    Block lost(icw(mask, picture, Bytes(60, 0)));
    // The search for the second bitmap is bounded, and 60 bytes of filler put it out of reach, so
    // the load fails although a valid bitmap follows.
    EXPECT_EQ(qx::BMP_nChargeIcw(lost.data(), -1, 0, lost.size()), nullptr);
    EXPECT_EQ(qxtest::boxes_with("format ICW incorrect"), 1);
    // More than 32 KB per image.
    Bmp big;
    // Rows of 200 bytes need no padding, so each image has 200 * 200 = 40000 bytes and the two
    // together exceed 64K.
    big.width = 200, big.height = 200, big.bits = 8; // 40000 bytes
    big.data = Bytes(40000, 1);
    Block large(icw(big, big, {}));
    EXPECT_EQ(qx::BMP_nChargeIcw(large.data(), -1, 0, large.size()), nullptr);
    EXPECT_EQ(qxtest::boxes_with("passe 64K"), 1);
    // Another magic.
    Bytes bad = icw(mask, picture, {});
    // Each failure in this test has its own message text, which is why the counts hold without
    // clearing the journal in between.
    bad[0] = 'J';
    Block other(bad);
    EXPECT_EQ(qx::BMP_nChargeIcw(other.data(), -1, 0, other.size()), nullptr);
    EXPECT_EQ(qxtest::boxes_with("n'est pas reconnue"), 1);
}

} // namespace
