// Bitmap objects: the depths of objects made from bitmap handles; a source
// rectangle read from the right rows; a partial repaint in a stretching mode
// equal to the crop of a full one; a transparent colour masking its pixels
// whatever made the object; metafile objects played stretched; release with
// the stock palette, twice; bad names, blocks and rectangles refused.
#include "image_files.h"
#include "support/gdi_canvas.h"

#include "drawing/bitmap_objects.h"
#include "drawing/image_draw.h"
#include "layer/bytes.h"
#include "layer/arena.h"
#include "layer/handle_table.h"
#include "win/gdi.h"
#include "win/paint.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace image_files;
namespace o = qx::objetbitmap;

// Loads bitmap objects from BMP blocks, files, bitmap handles and metafiles, draws them onto small
// canvases and checks single pixels. The pictures are made by formula, so the colour expected at a
// point can be worked out from its coordinates. The tests share one object in the fixture, which
// must be released before it is filled again; TearDown releases whatever a test leaves in it. In a
// draw call the destination is followed by the area to repaint and the source rectangle, either of
// which may be null. 0xFFFFFFFF stands in the colour argument where no colour is to be
// transparent.
constexpr win::COLORREF kRed = win::RGB(255, 0, 0), kBlue = win::RGB(0, 0, 255), kGreen = win::RGB(0, 255, 0);
constexpr win::COLORREF kBrush = win::RGB(9, 99, 199), kInk = win::RGB(250, 10, 20);

// A 24-bit BMP whose pixel (x, y), y from the top, is colour(x, y).
Bytes bmp24(int width, int height, const std::function<win::COLORREF(int, int)>& colour) {
    Bmp m;
    m.width = width, m.height = height, m.bits = 24;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    const int row = (width * 3 + 3) / 4 * 4;
    m.data.assign(std::size_t(row * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored from the bottom up, so y = 0 goes into the last one. In a picture
            // 100 high, row 10 is stored as row 89.
            std::uint8_t* p = m.data.data() + (height - 1 - y) * row + x * 3;
            const win::COLORREF c = colour(x, y);
            // A 24-bit pixel is stored as blue, green, red.
            p[0] = win::GetBValue(c), p[1] = win::GetGValue(c), p[2] = win::GetRValue(c);
        }
    return bmp(m);
}

win::COLORREF stripes(int x, int) {
    return x % 2 ? kRed : kBlue;
}

class BitmapObjects : public ReaderTest {
protected:
    void TearDown() override {
        // Also runs after a failed assertion or on an object already released, which is why
        // releasing an empty object has to be harmless.
        qx::BMX_bLibereObjet(&object);
        ReaderTest::TearDown();
    }
    qx::OBJETBITMAP object{};
};

TEST_F(BitmapObjects, ObjectsFromBitmapHandlesKeepOrWidenTheirDepth) {
    struct Case {
        int bits;
        unsigned depth;
    };
    // The platform's device bitmaps are monochrome or of the screen's 32
    // bits, so only monochrome ones stay below 24 bits.
    const Case cases[] = {{1, 1}, {16, 24}, {32, 24}};
    for (const Case& c : cases) {
        const win::HBITMAP bm = win::CreateBitmap(6, 3, 1, win::UINT(c.bits), nullptr);
        ASSERT_NE(bm, 0u) << c.bits;
        ASSERT_TRUE(qx::BMX_bSetHandleObjet(&object, bm, 0, 0xFFFFFFFF)) << c.bits;
        // The object keeps its header as a 32-bit arena reference, which must be turned into a
        // pointer before it is read.
        const std::uint8_t* header = win::arena::ptr_as<std::uint8_t>(bytes::get_u32(object.b, o::Entete));
        EXPECT_EQ(bytes::get_u16(header, qx::bih::Bits), c.depth) << c.bits;
        EXPECT_EQ(bytes::get_u32(object.b, o::Palette), win::GetStockObject(win::DEFAULT_PALETTE)) << c.bits;
        int w = 0, h = 0;
        EXPECT_TRUE(qx::BMX_bGetTaille(&object, &w, &h));
        EXPECT_EQ(w, 6);
        EXPECT_EQ(h, 3);
        EXPECT_TRUE(qx::BMX_bLibereObjet(&object)) << "the stock palette is not deleted";
        win::DeleteObject(bm);
    }
    EXPECT_FALSE(qx::BMX_bSetHandleObjet(&object, 0, 0, 0xFFFFFFFF));
    EXPECT_FALSE(qx::BMX_bSetHandleObjet(nullptr, 0, 0, 0xFFFFFFFF));
}

TEST_F(BitmapObjects, ASourceRectangleIsReadFromItsOwnRows) {
    // Row y of the picture has green y: a source from row 10, 20 high, shows
    // rows 10 to 29 (rows 70 to 89 of the bottom-up bits).
    const Block file(bmp24(4, 100, [](int, int y) { return win::RGB(0, y, 0); }));
    ASSERT_TRUE(qx::BMX_bChargeObjet(file.data(), file.size(), &object, 0xFFFFFFFF));
    gdi_test::Canvas c(4, 20, kBrush);
    const win::RECT dest{0, 0, 4, 20}, source{0, 10, 4, 30};
    ASSERT_TRUE(qx::BMX_bDessineObjet(c.dc, &object, &dest, nullptr, &source, 0, qx::affichage::Normal));
    // Counting source rows from the wrong end would put green 70 here instead of 10.
    EXPECT_EQ(c.at(0, 0), win::RGB(0, 10, 0));
    EXPECT_EQ(c.at(3, 19), win::RGB(0, 29, 0));

    // One rectangle starts right of the 4 columns, the other below the 100 rows. Neither touches
    // the picture, so the draw must fail.
    const win::RECT outside{5, 0, 8, 4}, below{0, 101, 4, 104};
    EXPECT_FALSE(qx::BMX_bDessineObjet(c.dc, &object, &dest, nullptr, &outside, 0, 0));
    EXPECT_FALSE(qx::BMX_bDessineObjet(c.dc, &object, &dest, nullptr, &below, 0, 0));
    const win::RECT elsewhere{50, 50, 60, 60};
    EXPECT_FALSE(qx::BMX_bDessineObjet(c.dc, &object, &dest, &elsewhere, nullptr, 0, 0)) << "nothing to repaint";
}

TEST_F(BitmapObjects, APartialRepaintEqualsTheCropOfAFullPaint) {
    // The pixels all differ, and blue stays at 90, so a shift by one source pixel shows up and no
    // pixel can pass for the green background.
    const Block file(bmp24(5, 4, [](int x, int y) { return win::RGB(x * 50, y * 60, 90); }));
    ASSERT_TRUE(qx::BMX_bChargeObjet(file.data(), file.size(), &object, 0xFFFFFFFF));
    const win::HBRUSH brush = win::CreateSolidBrush(kBrush);
    for (int mode : {qx::affichage::Normal, qx::affichage::Mosaique, qx::affichage::Centre, qx::affichage::Etire,
                     qx::affichage::Proportionnel, qx::affichage::ProportionnelCentre}) {
        // The destination is 30 by 20 for a picture of 5 by 4, so filling it takes a factor of 6
        // across but 5 down, and the stretching modes cannot all give the same image.
        const win::RECT dest{2, 3, 32, 23};
        gdi_test::Canvas full(40, 30, kGreen), part(40, 30, kGreen);
        ASSERT_TRUE(qx::BMX_bDessineObjet(full.dc, &object, &dest, nullptr, nullptr, brush, mode)) << mode;
        // The left edge is 7 pixels into the destination, inside the second source column when
        // that is stretched to 6 pixels. Scaling must therefore start from the whole destination,
        // not from the repainted part.
        const win::RECT paint{9, 8, 20, 15};
        ASSERT_TRUE(qx::BMX_bDessineObjet(part.dc, &object, &dest, &paint, nullptr, brush, mode)) << mode;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // Right and bottom edges are exclusive. Outside the repainted part the canvas must
                // keep its green, even within the destination.
                const bool inside = x >= paint.left && x < paint.right && y >= paint.top && y < paint.bottom;
                ASSERT_EQ(part.at(x, y), inside ? full.at(x, y) : kGreen) << "mode " << mode << " at " << x << "," << y;
            }
    }
    win::DeleteObject(brush);
}

TEST_F(BitmapObjects, ATransparentColourMasksItsPixelsWhateverMadeTheObject) {
    const Block file(bmp24(6, 2, stripes));
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bm = win::CreateCompatibleBitmap(screen, 6, 2);
    {
        gdi_test::Canvas source(1, 1, 0);
        const win::HGDIOBJ old = win::SelectObject(source.dc, bm);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x) win::SetPixel(source.dc, x, y, stripes(x, y));
        // The bitmap must leave the canvas's device context before that goes away and before the
        // bitmap is used elsewhere, as a bitmap can be selected into just one context at a time.
        win::SelectObject(source.dc, old);
    }
    win::ReleaseDC(0, screen);
    for (bool from_file : {true, false}) {
        ASSERT_TRUE(from_file ? qx::BMX_bChargeObjet(file.data(), file.size(), &object, kRed)
                              : qx::BMX_bSetHandleObjet(&object, bm, 0, kRed));
        EXPECT_EQ(object.b[o::SourceMasque], o::MasqueCouleur);
        gdi_test::Canvas c(6, 2, kGreen);
        const win::RECT dest{0, 0, 6, 2};
        ASSERT_TRUE(qx::BMX_bDessineObjet(c.dc, &object, &dest, nullptr, nullptr, 0, qx::affichage::Normal));
        // Odd columns are red, the transparent colour, and must let the green canvas through; even
        // ones stay blue.
        for (int x = 0; x < 6; ++x) EXPECT_EQ(c.at(x, 1), x % 2 ? kGreen : kBlue) << (from_file ? "file " : "handle ") << x;
        EXPECT_TRUE(qx::BMX_bLibereObjet(&object));
    }
    win::DeleteObject(bm);

    // An 8-bit picture is masked through its colour table: entries 0 and 1
    // alternate, entry 1 is the transparent colour.
    Bmp m;
    m.width = 6, m.height = 1, m.bits = 8;
    // Six pixels, then two bytes that pad the row to 8.
    m.data = {0, 1, 0, 1, 0, 1, 0, 0};
    const Block indexed(bmp(m));
    // Colour table entries hold red in the high byte and COLORREF in the low one, so the channels
    // are reordered. The transparent colour is passed as a colour, not as a table index.
    const auto rgb = [](std::uint32_t e) { return win::RGB(e >> 16 & 0xFF, e >> 8 & 0xFF, e & 0xFF); };
    ASSERT_TRUE(qx::BMX_bChargeObjet(indexed.data(), indexed.size(), &object, rgb(entry(1))));
    gdi_test::Canvas c(6, 1, kGreen);
    const win::RECT dest{0, 0, 6, 1};
    ASSERT_TRUE(qx::BMX_bDessineObjet(c.dc, &object, &dest, nullptr, nullptr, 0, qx::affichage::Normal));
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c.at(x, 0), x % 2 ? kGreen : rgb(entry(0))) << "8 bits " << x;
}

TEST_F(BitmapObjects, AMetafileObjectIsPlayedIntoItsDestination) {
    const Block file(placeable({0, 0, 20, 10}, metafile({0, 0, 20, 10}, kInk)));
    ASSERT_TRUE(qx::BMX_bChargeObjet(file.data(), file.size(), &object, 0xFFFFFFFF));
    EXPECT_EQ(bytes::get_u16(object.b, o::Genre), qx::imagedesc::GenreMetafichier);
    EXPECT_EQ(qx::BMX_hCreeBitmap(&object), 0u) << "a metafile has no bitmap";
    gdi_test::Canvas c(44, 24, kGreen);
    // The 20 by 10 picture is drawn at twice its size from (2, 2). Canvas point (20, 20) is
    // picture point (9, 9), in the inked left half, and (24, 4) is (11, 1), in the right one.
    const win::RECT dest{2, 2, 42, 22};
    ASSERT_TRUE(qx::BMX_bDessineObjet(c.dc, &object, &dest, nullptr, nullptr, 0, qx::affichage::Etire));
    EXPECT_EQ(c.at(4, 4), kInk);
    EXPECT_EQ(c.at(20, 20), kInk);
    EXPECT_NE(c.at(24, 4), kInk) << "the right half is not inked";
    EXPECT_EQ(c.at(1, 1), kGreen) << "nothing outside the destination";
    // The right half of the picture as the source: nothing inked.
    gdi_test::Canvas right(44, 24, kGreen);
    const win::RECT half{10, 0, 20, 10};
    ASSERT_TRUE(qx::BMX_bDessineObjet(right.dc, &object, &dest, nullptr, &half, 0, qx::affichage::Etire));
    EXPECT_EQ(right.count(kInk), 0);
}

TEST_F(BitmapObjects, ReleasingTwiceIsSafeAndGivesEverythingBack) {
    const Block file(bmp24(3, 3, stripes));
    std::size_t handles = 0;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(qx::BMX_bChargeObjet(file.data(), file.size(), &object, kRed));
        const win::HBITMAP device = qx::BMX_hCreeBitmap(&object);
        EXPECT_NE(device, 0u);
        // The bitmap made from the object belongs to the caller and is not freed with the object;
        // left alone, it would raise the handle count each round.
        win::DeleteObject(device);
        gdi_test::Canvas c(3, 3, kGreen);
        const win::RECT dest{0, 0, 3, 3};
        EXPECT_TRUE(qx::BMX_bDessineObjet(c.dc, &object, &dest, nullptr, nullptr, 0, qx::affichage::Etire));
        EXPECT_TRUE(qx::BMX_bLibereObjet(&object));
        EXPECT_TRUE(qx::BMX_bLibereObjet(&object)) << "nothing left to release";
        // The first round pays what the screen makes once.
        if (round == 0) handles = win::live_handle_count();
        // The canvas is still alive here in every round, so its handles count equally on both
        // sides.
        EXPECT_EQ(win::live_handle_count(), handles) << "round " << round;
    }
    EXPECT_FALSE(qx::BMX_bLibereObjet(nullptr));
}

TEST_F(BitmapObjects, UnreadableNamesAndBlocksMakeNoObject) {
    // A size of -1 marks the first argument as a file name instead of a block in memory.
    EXPECT_FALSE(qx::BMX_bChargeObjet("C:\\NONE.BMP", -1, &object, 0xFFFFFFFF));
    // The block has the right "BM" signature but ends long before a full header, so the signature
    // alone must not be enough.
    const Block junk(Bytes{'B', 'M', 9, 9, 9});
    EXPECT_FALSE(qx::BMX_bChargeObjet(junk.data(), junk.size(), &object, 0xFFFFFFFF));
    EXPECT_FALSE(qx::BMX_bChargeObjet(nullptr, -1, &object, 0xFFFFFFFF));
    // A failed load must leave the object empty, so that asking for its size fails and releasing
    // it does no harm.
    for (std::uint8_t b : object.b) EXPECT_EQ(b, 0);
    int w = 0, h = 0;
    EXPECT_FALSE(qx::BMX_bGetTaille(&object, &w, &h));
    const std::string name = put("STRIPES.BMP", bmp24(6, 2, stripes));
    EXPECT_TRUE(qx::BMX_bChargeObjet(name.c_str(), -1, &object, 0xFFFFFFFF)) << "and a name that is readable";
}

} // namespace
