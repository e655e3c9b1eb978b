// Saving images: bitmaps turned into DIBs of their depth (24 bits for the
// true-colour screen, 1 bit with its table), bitmap files by depth with their
// bits where the header says and read back as they were written, the nearest
// standard colour, the conversion dispatcher and the image library's
// writers read back by its readers.
#include "image_files.h"

#include "drawing/image_saving.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "win/paint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace image_files;

// A bitmap of the screen's format, w x h, whose pixel (x, y) is colour(x, y).
template <class Colour> win::HBITMAP screen_bitmap(int w, int h, Colour colour) {
    const win::HDC screen = win::GetDC(0);
    // Compatible with the screen DC, not with the new memory DC: that one starts with a monochrome
    // bitmap selected and would give a monochrome bitmap here.
    const win::HBITMAP bm = win::CreateCompatibleBitmap(screen, w, h);
    const win::HDC dc = win::CreateCompatibleDC(screen);
    const win::HGDIOBJ old = win::SelectObject(dc, bm);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) win::SetPixel(dc, x, y, colour(x, y));
    // The bitmap leaves the DC before the DC is deleted, and from then on it belongs to the
    // caller, who ends it with DeleteObject.
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    win::ReleaseDC(0, screen);
    return bm;
}

// A packed DIB of a depth in a moveable global block: header, a table of
// 2^bits entries up to 8 bits, `image` bytes of bits (image_size says so
// unless `declared` is given).
win::HGLOBAL packed(int w, int h, std::uint16_t bits, const Bytes& image, std::uint32_t declared = 0xFFFFFFFF) {
    // 1, 4 and 8 bits give 2, 16 and 256 entries; 16 and 24 bits give none, so their bits follow
    // the 40-byte header directly.
    const unsigned entries = bits <= 8 ? 1u << bits : 0u;
    // The zeroed block supplies the header fields not written below, among them compression (0,
    // uncompressed) and colours used (0, the full table). An 8-bit DIB with 8 bytes of bits asks
    // for 40 + 1024 + 8 = 1072 bytes.
    const win::HGLOBAL g = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, 40 + 4 * entries + image.size());
    auto* p = static_cast<std::uint8_t*>(win::GlobalLock(g));
    bytes::put_u32(p, 0, 40);
    bytes::put_i32(p, 4, w);
    bytes::put_i32(p, 8, h);
    bytes::put_u16(p, 12, 1);
    bytes::put_u16(p, 14, bits);
    // A declared size changes only the header, not the block, so a test can announce more bits
    // than there are. 0xFFFFFFFF stands for "not given" and so cannot itself be declared.
    bytes::put_u32(p, 20, declared != 0xFFFFFFFF ? declared : std::uint32_t(image.size()));
    for (unsigned i = 0; i < entries; ++i) bytes::put_u32(p, 40 + 4 * i, entry(i));
    std::copy(image.begin(), image.end(), p + 40 + 4 * entries);
    win::GlobalUnlock(g);
    return g;
}

// The DIB of a bitmap (header block and bits), freed with the object.
struct Dib {
    // The call stays in the body, after the members have taken their defaults. In an initialiser
    // list it would run for header first, and the defaults of bits and size, declared later, would
    // then wipe what it had stored in them.
    explicit Dib(win::HBITMAP bm) { header = qx::IMAGE_pBitmapVersDIB(0, bm, &bits, &size); }
    ~Dib() {
        qx::MEM_Libere(header);
        qx::MEM_Libere(bits);
    }
    // A copy would free the same two blocks a second time.
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;
    std::uint8_t* header = nullptr;
    std::uint8_t* bits = nullptr;
    std::uint32_t size = 0;
};

class Saving : public ReaderTest {
protected:
    Bytes file(const std::string& name) {
        // Drive C: of the runtime is the folder "c" of the host's data directory: path() gives the
        // runtime's name for a file and this one opens it from outside. A file that cannot be
        // opened gives empty bytes, which the size checks of the tests then catch.
        std::ifstream in(host.data_dir() + "/c/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string path(const std::string& name) {
        // The folder has to exist before a writer creates a file in it.
        std::filesystem::create_directories(host.data_dir() + "/c");
        return "C:\\" + name;
    }
    // The loaded image of a file read back by the runtime's readers (and
    // the image library's), released by the test.
    const std::uint8_t* read_back(const std::string& name) {
        // The pointer returned leads into the record held by the fixture's descriptor and lasts
        // until that is released. Tests that read several files release it between two calls,
        // because this line sets the descriptor up afresh.
        qx::IMAGE_vInit(&image, name.c_str(), -1, -1);
        return qx::IMAGE_bCharge(&image, -1, win::TRUE, -1) ? qx::IMAGE_pChargee(&image) : nullptr;
    }
    void TearDown() override {
        qx::IMAGE_vLibere(&image);
        ReaderTest::TearDown();
    }
    qx::IMAGEDESC image{};
};

TEST_F(Saving, TheNearestStandardColour) {
    struct Case {
        int r, g, b, index;
    };
    // (100, 100, 100) is 28 from (128, 128, 128) in each channel but 100 from black, hence 7; (10,
    // 10, 120) is within 10 of (0, 0, 128) in each channel, hence 4.
    const Case cases[] = {{128, 128, 128, 7}, {100, 100, 100, 7}, {0, 0, 0, 0},     {255, 255, 255, 15},
                          {200, 200, 200, 8}, {250, 10, 10, 9},   {10, 10, 120, 4}, {96, 0, 0, 1},
                          {64, 64, 64, 0},    {255, 0, 255, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(qx::IMAGE_nCouleurStandard(c.r, c.g, c.b), c.index) << c.r << "," << c.g << "," << c.b;
    // (64, 64, 64) is as near to black as to (128, 128, 128): the lower index.
}

TEST_F(Saving, ColoursAndTableOfAHeader) {
    struct Case {
        std::uint32_t size;
        std::uint16_t bits;
        std::uint32_t used;
        unsigned colours, table;
    };
    // The table size is colours times entry size: 4 bytes after a 40-byte header (16 * 4 = 64), 3
    // bytes after a 12-byte one (16 * 3 = 48). A colours-used field other than 0 replaces the full
    // count, so 5 entries take 20 bytes instead of 1024.
    const Case cases[] = {{40, 1, 0, 2, 8},     {40, 4, 0, 16, 64}, {40, 8, 0, 256, 1024}, {40, 24, 0, 0, 0},
                          {40, 8, 5, 5, 20},    {12, 4, 0, 16, 48}, {12, 8, 0, 256, 768}};
    for (const Case& c : cases) {
        std::uint8_t h[40] = {};
        bytes::put_u32(h, 0, c.size);
        // The 12-byte header has its depth at offset 10 and no colours-used field, so c.used plays
        // no part there.
        if (c.size == 12) {
            bytes::put_u16(h, 10, c.bits);
        } else {
            bytes::put_u16(h, 14, c.bits);
            bytes::put_u32(h, 32, c.used);
        }
        EXPECT_EQ(qx::IMAGE_nCouleursDIB(h), c.colours) << c.size << "/" << c.bits;
        EXPECT_EQ(qx::IMAGE_nTailleTable(h), c.table) << c.size << "/" << c.bits;
    }
}

TEST_F(Saving, AScreenBitmapBecomesA24BitDibAndAFileReadBackAsWritten) {
    const win::HBITMAP bm = screen_bitmap(5, 3, [](int x, int y) { return win::RGB(x * 40, y * 60, 7); });
    const Dib dib(bm);
    ASSERT_NE(dib.header, nullptr);
    const std::uint8_t* header = dib.header;
    const std::uint8_t* bits = dib.bits;
    EXPECT_EQ(dib.size, 40u);
    EXPECT_EQ(bytes::get_u16(header, qx::bih::Bits), 24);
    // Five pixels take 15 bytes, rounded up to 16 so that rows start on 4-byte boundaries; three
    // rows make 48.
    EXPECT_EQ(bytes::get_u32(header, qx::bih::TailleImage), 16u * 3);
    // Row 0 of the DIB is the bottom row; pixels in blue, green, red.
    EXPECT_EQ(bits[0], 7);
    // The bottom row is y = 2 of the bitmap, so green is 2 * 60 = 120, while red is 0 at x = 0.
    EXPECT_EQ(bits[1], 120);
    EXPECT_EQ(bits[2], 0);
    // The top row is stored last, at 2 * 16 = 32; pixel 4 starts 12 bytes further and its red byte
    // is the third: 4 * 40 = 160.
    EXPECT_EQ(bits[2 * 16 + 3 * 4 + 2], 160) << "top row, x 4";

    ASSERT_TRUE(qx::IMAGE_bEcritBmp(path("OUT.BMP").c_str(), header, bits, dib.size, -1));
    const Bytes written = file("OUT.BMP");
    // 54 is the 14-byte file header plus the 40-byte DIB header; with no table at 24 bits, the 48
    // bytes of bits come next.
    ASSERT_EQ(written.size(), 54u + 48);
    EXPECT_EQ(bytes::get_u16(written.data(), 0), 0x4D42);
    EXPECT_EQ(bytes::get_u32(written.data(), 2), 54u + 48);
    EXPECT_EQ(bytes::get_u32(written.data(), 10), 54u);
    EXPECT_TRUE(std::equal(bits, bits + 48, written.begin() + 54));
    const std::uint8_t* back = read_back("C:\\OUT.BMP");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(head(back, qx::bih::Largeur), 5u);
    // The qualified name is needed because the local pointer bits hides the helper function of the
    // same name.
    EXPECT_EQ(image_files::bits(back, 48), Bytes(bits, bits + 48));
    win::DeleteObject(bm);
}

TEST_F(Saving, AOneBitBitmapHasRoomForItsTwoEntries) {
    const std::uint8_t rows[2 * 2] = {0xA0, 0, 0x50, 0}; // 4 x 2, 2-byte rows
    const win::HBITMAP bm = win::CreateBitmap(4, 2, 1, 1, rows);
    const Dib dib(bm);
    ASSERT_NE(dib.header, nullptr);
    // 40 bytes of header and two entries of 4 bytes: the size covers the table as well as the
    // header.
    EXPECT_EQ(dib.size, 48u);
    EXPECT_EQ(bytes::get_u16(dib.header, qx::bih::Bits), 1);
    ASSERT_TRUE(qx::IMAGE_bEcritBmp(path("MONO.BMP").c_str(), dib.header, dib.bits, dib.size, -1));
    const Bytes written = file("MONO.BMP");
    EXPECT_EQ(bytes::get_u32(written.data(), 10), 62u) << "the bits after the two entries";
    const std::uint8_t* back = read_back("C:\\MONO.BMP");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(head16(back, qx::bih::Bits), 1);
    // CreateBitmap took rows of 2 bytes, but DIB rows are padded to 4, so two rows make 8 bytes.
    EXPECT_EQ(image_files::bits(back, 8), Bytes(dib.bits, dib.bits + 8));
    win::DeleteObject(bm);
    EXPECT_EQ(Dib(0).header, nullptr) << "no bitmap";
}

TEST_F(Saving, PackedDibsAreWrittenWithTheirBitsAtTheOffsetOfTheirDepth) {
    struct Case {
        std::uint16_t bits;
        int width;
        std::uint32_t offset;
    };
    // The offset is 14 + 40 + 4 bytes per table entry: 54 + 8 = 62, 54 + 64 = 118, 54 + 1024 =
    // 1078, and 54 alone at 24 bits.
    const Case cases[] = {{1, 8, 62}, {4, 8, 118}, {8, 4, 1078}, {24, 4, 54}};
    for (const Case& c : cases) {
        const Bytes data = pattern(8);
        const win::HGLOBAL dib = packed(c.width, 2, c.bits, data);
        const std::string name = "D" + std::to_string(c.bits) + ".BMP";
        ASSERT_TRUE(qx::IMAGE_bConvertit(dib, path(name).c_str(), qx::format_image::Bmp, 0)) << c.bits;
        const Bytes written = file(name);
        ASSERT_EQ(written.size(), c.offset + data.size()) << c.bits;
        EXPECT_EQ(bytes::get_u32(written.data(), 10), c.offset) << c.bits;
        EXPECT_EQ(bytes::get_u32(written.data(), 2), c.offset + data.size()) << c.bits;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), written.begin() + c.offset)) << c.bits;
        const std::uint8_t* back = read_back("C:\\" + name);
        ASSERT_NE(back, nullptr) << c.bits;
        EXPECT_EQ(image_files::bits(back, data.size()), data) << c.bits;
        // Released on every pass, since the next read_back reuses this descriptor.
        qx::IMAGE_vLibere(&image);
        win::GlobalFree(dib);
    }
}

TEST_F(Saving, TheDispatcherRefusesRuntimeKindsAndBadDibs) {
    const win::HGLOBAL dib = packed(4, 2, 24, pattern(24));
    for (int format : {-1, 1, 3, 6})
        EXPECT_FALSE(qx::IMAGE_bConvertit(dib, path("NO.BMP").c_str(), format, 0)) << format;
    EXPECT_FALSE(std::filesystem::exists(host.data_dir() + "/c/NO.BMP"));
    // This DIB is complete, 4 * 2 pixels of 2 bytes, so its depth alone is the reason for the
    // refusal.
    const win::HGLOBAL sixteen = packed(4, 2, 16, pattern(16));
    EXPECT_FALSE(qx::IMAGE_bConvertit(sixteen, path("NO.BMP").c_str(), 0, 0)) << "16 bits";
    // The header announces 4000 bytes of bits where only 24 were put in the block.
    const win::HGLOBAL short_block = packed(4, 2, 24, pattern(24), 4000);
    EXPECT_FALSE(qx::IMAGE_bConvertit(short_block, path("NO.BMP").c_str(), 0, 0)) << "bits past the block";
    EXPECT_FALSE(qx::IMAGE_bConvertit(0, path("NO.BMP").c_str(), 0, 0));
    for (win::HGLOBAL g : {dib, sixteen, short_block}) win::GlobalFree(g);
}

TEST_F(Saving, TheImageLibraryWritesJpegGifPngAndTiffReadBackByItsReaders) {
    // Four colour blocks, so that GIF keeps them exactly.
    const win::HBITMAP bm = screen_bitmap(16, 8, [](int x, int y) {
        return x < 8 ? (y < 4 ? win::RGB(255, 0, 0) : win::RGB(0, 0, 255)) : (y < 4 ? win::RGB(0, 255, 0) : win::RGB(255, 255, 255));
    });
    // The conversion to 24 bits comes first because the library's writers accept that depth alone,
    // as the 8-bit DIB at the end shows.
    const win::HGLOBAL dib = qx::IMAGE_hBitmapVersDIB24(bm, 8, 0);
    ASSERT_NE(dib, 0u);
    struct Case {
        int format;
        const char* name;
        Bytes magic;
        bool exact;
    };
    // The first bytes prove that the writer of the format asked for was used, which reading back
    // alone would not tell. JPEG is lossy and so is not held to exact colours.
    const Case cases[] = {{10, "OUT.JPG", {0xFF, 0xD8, 0xFF}, false},
                          {11, "OUT.GIF", {'G', 'I', 'F', '8'}, true},
                          {12, "OUT.PNG", {0x89, 'P', 'N', 'G'}, true},
                          {13, "OUT.TIF", {'I', 'I', 42, 0}, true}};
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    // One point in each colour block, at least three pixels from the nearest pixel of another
    // colour, where JPEG would blur most. The values are 0xRRGGBB, the reverse of the byte order
    // win::RGB gives, and y counts from the top as in the bitmap.
    const Probe probes[] = {{2, 1, 0xFF0000}, {2, 6, 0x0000FF}, {12, 1, 0x00FF00}, {12, 6, 0xFFFFFF}};
    for (const Case& c : cases) {
        ASSERT_TRUE(qx::IMAGE_bConvertit(dib, path(c.name).c_str(), c.format, 100)) << c.name;
        const Bytes written = file(c.name);
        ASSERT_GE(written.size(), c.magic.size());
        EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), written.begin())) << c.name;
        const std::uint8_t* back = read_back(std::string("C:\\") + c.name);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(head(back, qx::bih::Largeur), 16u) << c.name;
        EXPECT_EQ(head(back, qx::bih::Hauteur), 8u) << c.name;
        // JPEG at quality 100 comes within a few levels of each colour.
        const int tolerance = c.exact ? 0 : 12;
        for (const Probe& at : probes) {
            const std::uint32_t got = colour_at(back, at.x, at.y);
            // Channels are compared one by one: in the packed number a single level of red would
            // already count as 65536.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int(got >> shift & 0xFF), int(at.rgb >> shift & 0xFF), tolerance)
                    << c.name << " at " << at.x << "," << at.y;
        }
        qx::IMAGE_vLibere(&image);
    }
    EXPECT_FALSE(qx::IMAGE_bConvertit(dib, path("OUT.XXX").c_str(), 99, 0)) << "no such kind";
    const win::HGLOBAL eight = packed(4, 2, 8, pattern(8));
    EXPECT_FALSE(qx::IMAGE_bConvertit(eight, path("OUT.JPG").c_str(), 10, 0)) << "the library takes 24-bit DIBs";
    win::GlobalFree(eight);
    win::GlobalFree(dib);
    win::DeleteObject(bm);
}

} // namespace
