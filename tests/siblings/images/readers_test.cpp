// The image library's PNG, JPEG, GIF and TIFF readers, through the runtime's
// kind detection and loader: decoded bits, tables, transparent colours,
// animations as strips, header-only reads, and broken files refused with a
// message.
#include "encoders.h"
#include "runtime/drawing/image_files.h"

#include "drawing/image_library.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace image_files;
using encoders::Picture;
namespace d = qx::imagedesc;
namespace c = qx::imagechargee;

// Pictures with known pixels are encoded, loaded through the fixture and compared with what the
// loader decoded. load stores the encoded bytes under a name, runs the loader on the shared
// descriptor and returns the decoded record, or null when the loader refuses. pixel then reads
// that record as plain RGB, whatever its depth, so expected values can be written as colours.
// Tests that load several files release the descriptor after each one, and TearDown releases what
// is left.
Picture gradient(int w, int h) {
    // The channels must stay within 8 bits, which holds up to 13 columns and 9 rows (20 * 12 and
    // 30 * 8 are both 240). Pixel (2, 1) is red 40, green 30, blue 15, or 0xFF281E0F.
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.argb.push_back(0xFF000000u | std::uint32_t(20 * x) << 16 | std::uint32_t(30 * y) << 8 |
                             std::uint32_t(7 * x + y));
    return p;
}

// The decoded pixel (x, y) counted from the top, as 0x00RRGGBB.
std::uint32_t pixel(const std::uint8_t* r, int x, int y) {
    const int w = bytes::get_i32(r, c::Entete + qx::bih::Largeur), h = bytes::get_i32(r, c::Entete + qx::bih::Hauteur);
    const unsigned bits = bytes::get_u16(r, c::Entete + qx::bih::Bits);
    // Rows are stored bottom-up, so the top row, y = 0, is the last one, at h - 1 row lengths from
    // the start.
    const std::uint8_t* p = qx::IMAGE_pBits(r) + std::size_t(h - 1 - y) * qx::BMP_nTailleLigne(std::uint32_t(w), bits, 1);
    // At 8 bits the byte is an index into a table of four-byte entries; the mask drops the entry's
    // top byte.
    if (bits == 8)
        return bytes::get_u32(r, c::Table + 4 * std::size_t(p[x])) & 0xFFFFFF;
    // At 24 bits a pixel is stored as blue, green, red.
    return std::uint32_t(p[3 * x + 2]) << 16 | std::uint32_t(p[3 * x + 1]) << 8 | p[3 * x];
}

class Readers : public ReaderTest {
protected:
    // This also runs after a refused load, after a test that has already released the picture and
    // after one that never loaded any, so the release must accept all those states.
    void TearDown() override {
        qx::IMAGE_vLibere(&image);
        ReaderTest::TearDown();
    }
    // Loads the bytes from a file of that name; the record or nullptr.
    const std::uint8_t* load(const std::string& name, const Bytes& file) {
        const std::string path = put(name, file);
        // The size argument is -1 for a path, here and in IMAGE_bCharge; a picture in memory
        // passes its block size in both places.
        qx::IMAGE_vInit(&image, path.c_str(), -1, -1);
        if (!qx::IMAGE_bCharge(&image, -1, win::TRUE, -1))
            return nullptr;
        return qx::IMAGE_pChargee(&image);
    }
    std::string library_message() {
        using Message = char* (*)(std::uint32_t, char*, std::int32_t, std::int32_t);
        // The zeroed buffer makes an absent message come back as an empty string, which is what
        // the refusal test looks for.
        char text[150] = {};
        reinterpret_cast<Message>(qx::IMAGE_pEntree("pszIMG_GetMessage"))(0, text, sizeof text, 5000);
        return text;
    }
    qx::IMAGEDESC image{};
};

// Both formats are lossless, so every pixel must match. A row of five 24-bit pixels takes 15 bytes
// and is padded to 16, so a wrong row length would show up in the comparison.
TEST_F(Readers, LosslessFormatsDecodeExactly) {
    const Picture p = gradient(5, 3);
    struct Case {
        const char* name;
        Bytes file;
        int kind;
    } cases[] = {
        {"PIC.PNG", encoders::png_rgba(p), 12},
        {"PIC.TIF", encoders::tiff_rgb(p), 13},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::uint8_t* r = load(k.name, k.file);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(qx::IMAGE_nGenre(&image), k.kind);
        EXPECT_EQ(bytes::get_u16(r, c::Entete + qx::bih::Bits), 24);
        EXPECT_EQ(bytes::get_i32(image.b, d::Largeur), 5);
        EXPECT_EQ(bytes::get_i32(image.b, d::Hauteur), 3);
        // 0xFFFFFFFF stands for no transparent colour: the PNG has an alpha channel, but all its
        // pixels are opaque.
        EXPECT_EQ(bytes::get_u32(image.b, d::Transparente), 0xFFFFFFFFu);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(pixel(r, x, y), p.at(x, y) & 0xFFFFFF) << x << "," << y;
        EXPECT_NE(bytes::get_u32(r, c::Bitmap), 0u) << "a bitmap was made";
        // The descriptor is used again for the next format, so this picture is released first.
        qx::IMAGE_vLibere(&image);
    }
}

TEST_F(Readers, TransparentPixelsBecomeAKeyColourOfTheirOwn) {
    Picture p = gradient(4, 2);
    // The hidden colour under the transparent pixel is the same magenta as its opaque neighbour;
    // taking it as the key would make the neighbour transparent too.
    p.argb[1] = 0x00FF00FF;     // transparent
    p.argb[2] = 0xFFFF00FF;     // opaque magenta: the key must differ
    const std::uint8_t* r = load("A.PNG", encoders::png_rgba(p));
    ASSERT_NE(r, nullptr);
    const std::uint32_t key = bytes::get_u32(image.b, d::Transparente);
    ASSERT_NE(key, 0xFFFFFFFFu);
    // The key is stored as 0x00BBGGRR while pixel returns 0x00RRGGBB, so red and blue are swapped:
    // a key of 0x00FE01FF compares as 0xFF01FE.
    const std::uint32_t key_rgb = (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF);
    EXPECT_EQ(pixel(r, 1, 0), key_rgb);
    EXPECT_NE(pixel(r, 2, 0), key_rgb);
    EXPECT_EQ(pixel(r, 2, 0), 0xFF00FFu);
    EXPECT_TRUE(bytes::get_u16(image.b, d::Options) & d::OptionTransparente);
}

TEST_F(Readers, PalettePicturesStayEightBit) {
    const std::vector<std::uint32_t> table = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
    const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};
    for (const char* name : {"P.PNG", "P.GIF"}) {
        SCOPED_TRACE(name);
        // The third character of the name picks the encoder. Both files mark entry 2 as
        // transparent, the PNG by an alpha of 0 and the GIF by its transparent index.
        const Bytes file = name[2] == 'P' ? encoders::png_palette(4, 2, indices, table, {255, 255, 0, 255})
                                          : encoders::gif(4, 2, table, {{0, 0, 4, 2, indices, 2, 0, 0}});
        const std::uint8_t* r = load(name, file);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(bytes::get_u16(r, c::Entete + qx::bih::Bits), 8);
        EXPECT_NE(bytes::get_u32(r, c::Palette), 0xFFFFFFFFu) << "8-bit pictures get a palette";
        EXPECT_EQ(pixel(r, 1, 0), 0xFF0000u);
        EXPECT_EQ(pixel(r, 3, 0), 0x0000FFu);
        // The second row starts with index 3, so this fails if the rows come out in the wrong
        // order.
        EXPECT_EQ(pixel(r, 0, 1), 0x0000FFu);
        // Entry 2 is transparent: its colour is the key and no other entry's.
        const std::uint32_t key = bytes::get_u32(image.b, d::Transparente);
        ASSERT_NE(key, 0xFFFFFFFFu);
        const std::uint32_t key_rgb = (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF);
        EXPECT_EQ(pixel(r, 2, 0), key_rgb);
        // The table still holds entry 2's original green, so the key must differ from that as
        // well.
        for (std::uint32_t t : table)
            EXPECT_NE(t, key_rgb);
        qx::IMAGE_vLibere(&image);
    }
}

TEST_F(Readers, AnAnimatedGifIsAStripOfItsFrames) {
    const std::vector<std::uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Frame 1 fills the 3 x 2 screen with red; frame 2 draws green at (1, 0)
    // only; frame 3 is blue at (2, 1) after frame 2 was disposed to
    // the background.
    const std::vector<encoders::GifFrame> frames = {
        {0, 0, 3, 2, {1, 1, 1, 1, 1, 1}, -1, 7, 1},
        {1, 0, 1, 1, {2}, -1, 7, 2},
        {2, 1, 1, 1, {3}, -1, 7, 1},
    };
    // The three frames lie side by side, each as wide as the screen, so pixel (x, y) of frame n,
    // counted from 0, is at (3 * n + x, y) and the strip is 9 wide.
    const std::uint8_t* r = load("ANIM.GIF", encoders::gif(3, 2, table, frames));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(bytes::get_i32(image.b, d::Largeur), 9);
    EXPECT_EQ(bytes::get_u16(image.b, d::Colonnes), 3);
    EXPECT_EQ(bytes::get_u16(image.b, d::Animation), d::Anime | 1) << "animated, cycling";
    // The file gives 7 hundredths of a second, the descriptor holds milliseconds.
    EXPECT_EQ(bytes::get_i16(image.b, d::Delai), 70);
    EXPECT_EQ(bytes::get_i16(image.b, d::LargeurCellule), 3);
    EXPECT_EQ(pixel(r, 0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(r, 3 + 1, 0), 0x00FF00u);
    EXPECT_EQ(pixel(r, 3 + 0, 0), 0xFF0000u) << "frame 2 keeps frame 1 around it";
    EXPECT_EQ(pixel(r, 6 + 2, 1), 0x0000FFu);
    // Frame 1 has disposal 1 and stays in place; disposing of frame 2 clears only its own single
    // pixel, so red remains here.
    EXPECT_EQ(pixel(r, 6 + 0, 0), 0xFF0000u);
    // Disposed to the background, (1, 0) is transparent in frame 3.
    const std::uint32_t key = bytes::get_u32(image.b, d::Transparente);
    ASSERT_NE(key, 0xFFFFFFFFu);
    EXPECT_EQ(pixel(r, 6 + 1, 0), (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF));
}

// JPEG is lossy, so the colours are compared with a tolerance: red 0x30 is 48, and 45 to 51 pass.
// A single flat colour keeps the error small.
TEST_F(Readers, JpegPicturesDecodeCloseToTheirColours) {
    Picture p{16, 16, std::vector<std::uint32_t>(256, 0xFF3080C0)};
    const std::uint8_t* r = load("PHOTO.JPG", encoders::jpeg(p, 95));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(qx::IMAGE_nGenre(&image), 10);
    EXPECT_EQ(bytes::get_u16(r, c::Entete + qx::bih::Bits), 24);
    const std::uint32_t v = pixel(r, 8, 8);
    EXPECT_NEAR(int(v >> 16), 0x30, 3);
    EXPECT_NEAR(int(v >> 8 & 0xFF), 0x80, 3);
    EXPECT_NEAR(int(v & 0xFF), 0xC0, 3);
}

TEST_F(Readers, HeaderOnlyReadsNoBitsAndMemoryBlocksRead) {
    const Bytes file = encoders::png_rgba(gradient(6, 2));
    Block b(file);
    EXPECT_EQ(qx::IMAGE_nTypeImage(b.data(), -1, b.size()), 12);
    std::int32_t origin[2];
    std::uint8_t* r = qx::IMAGE_pLitImage(b.data(), 12, -1, qx::charge::EnteteSeule, b.size(), origin, nullptr);
    ASSERT_NE(r, nullptr);
    // A header-only read yields a record with its dimensions but no pixel data.
    EXPECT_EQ(qx::IMAGE_pBits(r), nullptr);
    EXPECT_EQ(bytes::get_i32(r, c::Entete + qx::bih::Largeur), 6);
    // This record was returned directly and never attached to image, so TearDown would not release
    // it.
    qx::IMAGE_vLibereDonnees(12, r, nullptr);
    qx::IMAGE_vInit(&image, b.data(), -1, b.size());
    ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, b.size()));
    // The bottom right pixel is the last one of the picture, so the full read from memory has to
    // reach the end.
    EXPECT_EQ(pixel(qx::IMAGE_pChargee(&image), 5, 1), gradient(6, 2).at(5, 1) & 0xFFFFFF);
}

TEST_F(Readers, BrokenFilesAreRefusedWithAMessage) {
    Bytes png = encoders::png_rgba(gradient(8, 8));
    Bytes cut_png(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    Bytes huge_png = png;
    bytes::put_u32(huge_png.data(), 16, 0x00010000); // width 65536, big-endian in the file
    Bytes gif = encoders::gif(2, 2, {0, 0xFFFFFF}, {{0, 0, 2, 2, {0, 1, 1, 0}, -1, 0, 0}});
    Bytes huge_gif = gif;
    // The screen width follows the six-byte signature, low byte first. The frame itself stays 2 x
    // 2.
    huge_gif[6] = 0xFF, huge_gif[7] = 0xFF; // screen width 65535
    Bytes tiff = encoders::tiff_rgb(gradient(4, 4));
    // Twelve bytes keep the 8-byte header, but the directory it points to is gone.
    Bytes cut_tiff(tiff.begin(), tiff.begin() + 12);
    Bytes jpeg = encoders::jpeg(gradient(8, 8), 80);
    // Twenty bytes hold just the start marker and the JFIF segment, with no tables, frame header
    // or image data.
    Bytes cut_jpeg(jpeg.begin(), jpeg.begin() + 20);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"CUT.PNG", cut_png}, {"HUGE.PNG", huge_png}, {"HUGE.GIF", huge_gif},
        {"CUT.TIF", cut_tiff}, {"CUT.JPG", cut_jpeg},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The extensions still match the formats, so the refusal has to come from the content.
        EXPECT_EQ(load(k.name, k.file), nullptr);
        EXPECT_FALSE(library_message().empty());
        qx::IMAGE_vLibere(&image);
    }
}

TEST_F(Readers, NamesExtensionsAndFilterPairs) {
    // No picture is loaded in this test, so the module is loaded explicitly before its entries are
    // looked up.
    ASSERT_TRUE(qx::IMAGE_bChargeModule());
    using Extension = std::int32_t (*)(std::int32_t, char*, std::int32_t);
    auto extension = reinterpret_cast<Extension>(qx::IMAGE_pEntree("IMG_bGetExtension"));
    struct Case {
        int kind;
        const char* name;
    } cases[] = {{10, "JPG"}, {11, "GIF"}, {12, "PNG"}, {13, "TIF"}, {14, ""}, {0, ""}};
    for (const Case& k : cases) {
        // The buffer starts non-empty so that kinds 14 and 0, outside the known 10 to 13, show
        // that the function itself writes the empty string.
        char text[10] = "x";
        extension(k.kind, text, 10);
        EXPECT_STREQ(text, k.name) << k.kind;
    }
    using Formats = char* (*)(char*, std::int32_t);
    auto formats = reinterpret_cast<Formats>(qx::IMAGE_pEntree("IMG_FormatReconnu"));
    char all[200] = {};
    const char* end = formats(all, sizeof all);
    // The function returns the address of the terminating zero, not the start of the text.
    EXPECT_EQ(end, all + std::strlen(all));
    EXPECT_STREQ(all, "JPEG (*.JPG)\n*.jpg;*.jpeg\nGIF (*.GIF)\n*.gif\nPNG (*.PNG)\n*.png\nTIFF (*.TIF)\n*.tif;*.tiff\n");
    // The JPEG pair takes 26 characters plus the terminator, so it fits in 30; the GIF pair would
    // need 18 more and must be left out whole.
    char some[30] = {};
    formats(some, sizeof some);
    EXPECT_STREQ(some, "JPEG (*.JPG)\n*.jpg;*.jpeg\n") << "only whole pairs that fit";
}

} // namespace
