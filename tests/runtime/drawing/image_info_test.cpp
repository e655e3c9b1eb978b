// Image information lines and blocks, the recognised formats' filter text,
// and the nine numbered images of a window.
#include "support/host.h"

#include "drawing/image_info.h"
#include "drawing/images.h"
#include "image_files.h"
#include "windows/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace image_files;
namespace d = qx::imagedesc;

// A bitmap file of the given depth with patterned bits. The data is sized by the runtime's own
// padded row length; bmp() adds the colour table, 2^bits entries up to 8 bits and none at 24.
Bytes bmp_of(std::int32_t w, std::int32_t h, std::uint16_t bits) {
    Bmp m;
    m.width = w, m.height = h, m.bits = bits;
    m.data = pattern(std::size_t(qx::BMP_nTailleLigne(std::uint32_t(w), bits, 1) * std::uint32_t(h)));
    return bmp(m);
}

class ImageInfo : public ReaderTest {};

// The line is type, width, height and depth separated by tabs. The source is either a file name,
// with -1 as the last argument, or a memory block with its size.
TEST_F(ImageInfo, InformationLines) {
    const std::string name = put("PIC.BMP", bmp_of(32, 16, 8));
    // Forty equal bytes carry no known signature, so the file exists but is not recognised. It
    // must give the same line as a missing file and an empty name.
    put("BAD.BMP", Bytes(40, 0x55));
    char line[64];
    EXPECT_STREQ(qx::IMAGE_bGetInfo(name.c_str(), line, sizeof line, -1), "BMP\t32\t16\t8");
    Block b(bmp_of(3, 5, 24));
    EXPECT_STREQ(qx::IMAGE_bGetInfo(b.data(), line, sizeof line, b.size()), "BMP\t3\t5\t24");
    // A capacity of 5 leaves four characters and the terminator.
    EXPECT_STREQ(qx::IMAGE_bGetInfo(name.c_str(), line, 5, -1), "BMP\t") << "cut to the capacity";
    for (const char* bad : {"C:\\BAD.BMP", "C:\\NONE.BMP", ""})
        EXPECT_STREQ(qx::IMAGE_bGetInfo(bad, line, sizeof line, -1), "BAD\t\t\t") << bad;

    using Info = win::BOOL (*)(const void*, char*, std::int32_t, std::int32_t);
    // The export answers a truth value where the internal function answers the line, and it fills
    // the line on failure too.
    auto info = host.entry<Info>("bEXE_GetInfoImage");
    EXPECT_TRUE(info(name.c_str(), line, sizeof line, -1));
    EXPECT_FALSE(info("C:\\BAD.BMP", line, sizeof line, -1));
    EXPECT_STREQ(line, "BAD\t\t\t");
}

TEST_F(ImageInfo, InformationBlocksHoldTheHeaderAndTheTable) {
    // Each depth with its table size, 2^bits. At 24 bits there is no table and all 256 places must
    // read zero.
    struct Case {
        std::uint16_t bits;
        unsigned entries;
    } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 0}};
    using Fill = win::BOOL (*)(std::uint32_t, const void*, std::int32_t, std::uint8_t*, std::uint16_t, std::int32_t);
    auto fill = host.entry<Fill>("bEXE_RemplitInfos");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bits);
        Block b(bmp_of(4, 2, k.bits));
        // Filled with a non-zero byte, so that the zeros expected after the last table entry prove
        // they were written.
        std::vector<std::uint8_t> out(qx::kTailleInfosImage, 0xEE);
        ASSERT_TRUE(fill(0, b.data(), -1, out.data(), 0, b.size()));
        EXPECT_EQ(bytes::get_u32(out.data(), qx::bih::Taille), 40u);
        EXPECT_EQ(bytes::get_u32(out.data(), qx::bih::Largeur), 4u);
        EXPECT_EQ(bytes::get_u16(out.data(), qx::bih::Bits), k.bits);
        // The table follows the 40-byte header, four bytes per entry.
        for (unsigned i = 0; i < 256; ++i)
            ASSERT_EQ(bytes::get_u32(out.data(), 40 + 4 * i), i < k.entries ? entry(i) : 0u) << i;
    }
    std::vector<std::uint8_t> out(qx::kTailleInfosImage);
    EXPECT_FALSE(fill(0, "C:\\NONE.BMP", -1, out.data(), 2, -1));
}

TEST_F(ImageInfo, TheImageLibrarysMessageBecomesTheLastOneWhenMessagesAreOff) {
    // The eight signature bytes of a PNG and the length of its first chunk, then nothing: enough
    // to be recognised as type 12, too little to be read.
    const Bytes broken = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    Block b(broken);
    std::vector<std::uint8_t> out(qx::kTailleInfosImage);
    ASSERT_EQ(qx::IMAGE_nTypeImage(b.data(), -1, b.size()), 12);
    // With messages switched off the failure shows up only in the return value and in the
    // instance's last message, which must name the format.
    EXPECT_FALSE(qx::IMAGE_bRemplitInfos(12, b.data(), -1, out.data(), qx::charge::SansMessage, b.size()));
    EXPECT_NE(host.last_message().find("PNG"), std::string::npos) << host.last_message();
}

// The text is a run of pairs, a label line and a pattern line, and the result is the number of
// pairs: four built-in, four from the library and optionally one for all images.
TEST_F(ImageInfo, RecognisedFormats) {
    const std::string own =
        "Bitmap (*.BMP)\n*.bmp\nPaintBrush (*.PCX)\n*.pcx\nIcone (*.ICO;*.ICW)\n*.ico;*.icw\nMetaFile (*.WMF)\n*.wmf\n";
    const std::string library = "JPEG (*.JPG)\n*.jpg;*.jpeg\nGIF (*.GIF)\n*.gif\nPNG (*.PNG)\n*.png\nTIFF (*.TIF)\n*.tif;*.tiff\n";
    const std::string all = "toutes les images\n*.bmp;*.pcx;*.ico;*.icw;*.wmf;*.jpg;*.jpeg;*.gif;*.png;*.tif;*.tiff\n";
    char text[400];
    EXPECT_EQ(qx::IMAGE_nFormatsReconnus(text, sizeof text, win::FALSE, nullptr), 8);
    EXPECT_EQ(text, own + library);
    EXPECT_EQ(qx::IMAGE_nFormatsReconnus(text, sizeof text, win::TRUE, nullptr), 9);
    EXPECT_EQ(text, own + library + all);
    EXPECT_EQ(qx::IMAGE_nFormatsReconnus(text, sizeof text, win::TRUE, "Mes Images"), 9);
    // A caller's label replaces the default one and is put in lower case; the pattern line stays
    // the same.
    EXPECT_EQ(text, own + library + "mes images\n" + all.substr(all.find('\n') + 1));
    // The all-images pair only when it fits.
    const int just = int((own + library).size()) + 1;
    // `just` holds the eight pairs and the terminator, with no room for a ninth. That pair is left
    // out whole, not cut.
    EXPECT_EQ(qx::IMAGE_nFormatsReconnus(text, just, win::TRUE, nullptr), 8);
    EXPECT_EQ(text, own + library);
    // A buffer that cuts the own text gets no library pairs.
    EXPECT_EQ(qx::IMAGE_nFormatsReconnus(text, 30, win::FALSE, nullptr), 1);
    // Of the 29 characters kept, the first pair takes 21 and the second is cut inside its label,
    // so only one pair is counted.
    EXPECT_EQ(std::string(text), own.substr(0, 29));
    using Formats = std::int32_t (*)(std::uint32_t, char*, std::int32_t, win::BOOL, const char*);
    EXPECT_EQ(host.entry<Formats>("EXE_nFormatReconnu")(0, text, sizeof text, win::TRUE, nullptr), 9);
}

class WindowImages : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // Zeroed memory stands for a window with no slot in use.
        window = static_cast<qx::FENCONTEXTE*>(std::calloc(1, sizeof(qx::FENCONTEXTE)));
    }
    void TearDown() override {
        // The images hang on the window record, so they are released before it is freed, and both
        // before the instance ends.
        qx::IMAGE_vLibereImagesFenetre(window);
        std::free(window);
        ReaderTest::TearDown();
    }
    qx::FENCONTEXTE* window = nullptr;
};

// Follows slot 2 through a first load, a reload, a failed reload and the release of the whole
// window.
TEST_F(WindowImages, SlotsLoadReloadAndRelease) {
    put("A.BMP", bmp_of(8, 4, 8));
    put("B.BMP", bmp_of(6, 6, 24));
    // The hex escape ends at M, which is no hex digit, so the name carries one control character
    // and then "MT". Loading strips this marker and sets the magenta colour key in its place.
    ASSERT_EQ(qx::IMAGE_nChargeImageFenetre(window, 2, "C:\\A.BMP\x1BMT", 2, 2, win::FALSE, -1), 1);
    qx::IMAGEDESC* image = qx::IMAGE_pGetImageFenetre(window, 2);
    ASSERT_NE(image, nullptr);
    // One bit per slot: slot 2 is 1 << 2 = 4.
    EXPECT_EQ(window->image_slots, 1u << 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(image->b + d::Nom), "C:\\A.BMP") << "the marker is removed";
    EXPECT_EQ(bytes::get_u32(image->b, d::Transparente), 0x00FF00FFu) << "magenta";
    // Width 8 in 2 columns.
    EXPECT_EQ(bytes::get_i16(image->b, d::LargeurCellule), 4);
    EXPECT_EQ(qx::IMAGE_pGetImageFenetre(window, 3), nullptr);

    // A used slot keeps its descriptor and loses its colour key.
    ASSERT_EQ(qx::IMAGE_nChargeImageFenetre(window, 2, "C:\\B.BMP", 1, 3, win::FALSE, -1), 1);
    // The pointer must stay the same, because a caller may still hold it from before the reload.
    EXPECT_EQ(qx::IMAGE_pGetImageFenetre(window, 2), image);
    EXPECT_EQ(bytes::get_u32(image->b, d::Transparente), 0xFFFFFFFFu);
    // Width 6 in 3 columns; the row count of 1 does not enter.
    EXPECT_EQ(bytes::get_i16(image->b, d::LargeurCellule), 2);
    // Reloading a slot must not list the image twice.
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 1);

    EXPECT_EQ(qx::IMAGE_nChargeImageFenetre(window, 2, "C:\\NONE.BMP", 1, 1, win::FALSE, -1), 0);
    EXPECT_EQ(qx::IMAGE_nChargeImageFenetre(window, 4, "C:\\NONE.BMP", 1, 1, win::FALSE, -1), 0);
    EXPECT_EQ(qx::IMAGE_pGetImageFenetre(window, 4), nullptr) << "a failed load leaves the slot free";
    qx::IMAGE_vLibereImagesFenetre(window);
    EXPECT_EQ(window->image_slots, 0u);
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 0);
}

TEST_F(WindowImages, SlotNumbersOutsideZeroToEightAreRefused) {
    // The nearest numbers on either side of the valid range.
    for (int slot : {9, -1}) {
        win::msgbox::clear_journal();
        EXPECT_EQ(qx::IMAGE_nChargeImageFenetre(window, slot, "C:\\A.BMP", 1, 1, win::FALSE, -1), 0);
        // The journal is cleared for each number, so exactly one box belongs to this refusal, and
        // its text begins with the number.
        EXPECT_EQ(qxtest::boxes_with(std::to_string(slot) + ": Num"), 1) << slot;
    }
}

} // namespace
