// The icon and cursor reader: the directory test, the first image's colour
// image and mask, and directories or headers that would not fit refused.
#include "support/host.h"

#include "drawing/bmp_reader.h"
#include "drawing/icon_reader.h"
#include "image_files.h"

#include <gtest/gtest.h>

namespace {

using namespace image_files;
namespace bih = qx::bih;

// Gives the reader a whole file held in memory.
class IconReader : public ReaderTest {
protected:
    // The last argument is the size of the memory block; with -1 there, the first one is taken as
    // a file name, as the last test does. The block goes out of scope on return, so the tests look
    // at the record without it.
    std::uint8_t* read(const Bytes& file, std::uint16_t flags = 0) {
        Block b(file);
        return qx::ICO_hLitImages(b.data(), -1, flags, b.size());
    }
};

TEST_F(IconReader, MonochromeIconsAndCursorsHaveFourByteRowsInBothParts) {
    for (std::uint16_t type : {1, 2}) {
        SCOPED_TRACE(type);
        // A row of 16 one-bit pixels is 2 bytes, padded to 4, so colour image and mask are 4 * 16
        // = 64 bytes each.
        Bytes data = pattern(4 * 16 + 4 * 16);
        std::uint8_t* rec = read(ico(type, {Entry{}}, 1, data));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(head(rec, bih::Largeur), 16u);
        // An icon's header gives the height of both parts together, 32 here. The record keeps the
        // image's own 16, and its mask starts right after the 64 colour bytes.
        EXPECT_EQ(head(rec, bih::Hauteur), 16u) << "the mask no longer counts";
        EXPECT_EQ(head(rec, bih::TailleImage), 64u);
        EXPECT_EQ(bytes::get_u32(rec, qx::imagechargee::Table + 4), entry(1));
        EXPECT_EQ(bits(rec, data.size()), data);
        EXPECT_EQ(qx::IMAGE_pMasque(rec), qx::IMAGE_pBits(rec) + 64);
        qx::IMAGE_vLibereChargee(rec);
    }
}

TEST_F(IconReader, EightColoursReadSixteenAndOnlyTheFirstImageIsRead) {
    Entry first{32, 32, 8, 0, 1, 4};
    Entry second{16, 16, 2, 0, 1, 1};
    // At 4 bits a pixel, 32 pixels make 16 bytes a row; the mask needs 4. The entry says 8
    // colours, but the table is read with 16, hence the check of index 15.
    Bytes data = pattern(16 * 32 + 4 * 32);
    std::uint8_t* rec = read(ico(1, {first, second}, 4, data));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(head(rec, bih::Largeur), 32u);
    EXPECT_EQ(bytes::get_u32(rec, qx::imagechargee::Table + 4 * 15), entry(15));
    EXPECT_EQ(bits(rec, data.size()), data);
    qx::IMAGE_vLibereChargee(rec);
    // The directory test answers with the number of images, 2, although the reader takes only the
    // first. The temporary file lives until the end of this expression, long enough for the call.
    EXPECT_EQ(qx::ICO_nTesteEntete(ico(1, {first, second}, 4, data).data(), 62), 2);
}

TEST_F(IconReader, TheDirectoryTest) {
    struct Case {
        const char* name;
        Entry e;
        std::uint16_t type;
        bool accepted;
    } cases[] = {
        {"icon", Entry{}, 1, true},
        {"cursor", Entry{}, 2, true},
        {"type 3", Entry{}, 3, false},
        {"48 pixels", Entry{48, 48, 16, 0, 1, 4}, 1, false},
        {"64 pixels", Entry{64, 64, 16, 0, 1, 4}, 1, true},
        {"4 colours", Entry{16, 16, 4, 0, 1, 2}, 1, false},
        {"0 colours, reserved 1", Entry{16, 16, 0, 1, 1, 4}, 1, true},
        {"0 colours, bit count 8", Entry{16, 16, 0, 0, 1, 8}, 1, true},
        {"0 colours, bit count 0", Entry{16, 16, 0, 0, 0, 0}, 1, true},
        {"0 colours, bit count 4", Entry{16, 16, 0, 0, 1, 4}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes f = ico(c.type, {c.e}, 1, {});
        EXPECT_EQ(qx::ICO_nTesteEntete(f.data(), f.size()), c.accepted ? 1 : -1);
    }
    Bytes f = ico(1, {Entry{}}, 1, {});
    f[0] = 1;
    EXPECT_EQ(qx::ICO_nTesteEntete(f.data(), f.size()), -1) << "reserved word";
    // The directory header is 6 bytes and one entry 16, so 22 is the least that can hold an image.
    EXPECT_EQ(qx::ICO_nTesteEntete(f.data(), 21), -1) << "too short";
    // A 48-pixel icon is reported.
    EXPECT_EQ(read(ico(1, {Entry{48, 48, 16, 0, 1, 4}}, 4, Bytes(2000, 0))), nullptr);
    EXPECT_EQ(qxtest::boxes_with("de l'icone"), 1);
}

TEST_F(IconReader, HeadersThatWouldNotFitAreRefused) {
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        // A 256-colour entry over a 32-bit header: the table would pass the record.
        {"0 colours over 32 bits", ico(1, {Entry{16, 16, 0, 0, 0, 0}}, 32, Bytes(2000, 0))},
        {"24 bits", ico(1, {Entry{16, 16, 0, 1, 1, 24}}, 24, Bytes(2000, 0))},
        {"an image that is no bitmap header", ico(1, {Entry{}}, 1, Bytes(200, 0), 0x474E5089)},
        {"an image offset past the file", [] {
             Bytes b = ico(1, {Entry{}}, 1, Bytes(128, 0));
             // Byte 18 is the image offset of the first entry: 6 for the header plus 12 into the
             // entry. 5000 is far past the end of this small file.
             bytes::put_u32(b.data(), 18, 5000);
             return b;
         }()},
        {"a table cut short", [] {
             Bytes b = ico(1, {Entry{32, 32, 0, 0, 1, 8}}, 8, {});
             // There is no pixel data, so the 100 bytes come off the end of the colour table,
             // which is 25 entries of 4 bytes.
             b.resize(b.size() - 100);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of 1 below belongs to this refusal and not to
        // earlier ones.
        win::msgbox::clear_journal();
        EXPECT_EQ(read(c.file), nullptr);
        EXPECT_EQ(qxtest::boxes_with("de l'icone"), 1);
    }
}

TEST_F(IconReader, AShortImageKeepsWhatItHoldsAndHeaderOnlyReadsNoBits) {
    Bytes data = pattern(40);
    std::uint8_t* rec = read(ico(1, {Entry{}}, 1, data));
    ASSERT_NE(rec, nullptr);
    Bytes want = data;
    // The icon needs 64 + 64 = 128 bytes but the file holds 40; the rest of the record must be
    // zero, not leftover memory.
    want.resize(128, 0);
    EXPECT_EQ(bits(rec, 128), want);
    qx::IMAGE_vLibereChargee(rec);
    rec = read(ico(1, {Entry{}}, 1, data), qx::kChargeEnteteSeule);
    ASSERT_NE(rec, nullptr);
    // A header-only read still gives a record to free, but its bits pointer is null, so callers
    // have to test it.
    EXPECT_EQ(qx::IMAGE_pBits(rec), nullptr);
    qx::IMAGE_vLibereChargee(rec);
    EXPECT_EQ(qx::ICO_hLitImages("C:\\NONE.ICO", -1, 0, -1), nullptr);
    EXPECT_EQ(qxtest::boxes_with("Impossible d'ouvrir le fichier C:\\NONE.ICO"), 1);
}

} // namespace
