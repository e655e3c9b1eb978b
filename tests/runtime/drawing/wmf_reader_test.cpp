// The metafile reader: placeable and plain files give the picture's size and
// origin and keep the metafile as bits; malformed files and degenerate boxes
// are refused; a picture read is played into its destination in the
// stretching modes.
#include "support/gdi_canvas.h"
#include "support/host.h"

#include "drawing/bmp_reader.h"
#include "drawing/colours.h"
#include "drawing/image_draw.h"
#include "drawing/images.h"
#include "drawing/wmf_reader.h"
#include "image_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace image_files;
namespace bih = qx::bih;
namespace d = qx::imagedesc;

// Three colours that cannot be confused: what the metafile draws, the canvas before drawing, and
// the background handed to IMAGE_bAffiche.
constexpr win::COLORREF kInk = win::RGB(250, 10, 20);
constexpr win::COLORREF kPaper = win::RGB(1, 2, 3);
constexpr win::COLORREF kBack = win::RGB(200, 100, 50);

class WmfReader : public ReaderTest {
protected:
    // The origin comes back through the array, apart from the record, which holds the size and the
    // bits.
    std::uint8_t* read(const Bytes& file, std::int32_t origin[2], std::uint16_t flags = 0) {
        Block b(file);
        return qx::WMF_pLitImage(b.data(), -1, flags, b.size(), origin);
    }
};

TEST_F(WmfReader, SizeOriginAndBits) {
    // Left, top, right, bottom. The size is the plain difference, with no 1 added: -100 to 100 is
    // 200 wide, and 10 to 13 is 3.
    const Box box{-100, -50, 100, 50};
    const Bytes body = metafile(box, kInk);
    struct Case {
        const char* name;
        Bytes file;
        std::int32_t width, height, x, y;
    };
    // The second file wraps the same body in another box, so size and origin must come from the
    // placeable header. A plain metafile has no such box and gets 640 by 480 at 0, 0.
    const Case cases[] = {
        {"placeable", placeable(box, body), 200, 100, -100, -50},
        {"placeable at a positive origin", placeable({10, 20, 13, 24}, body), 3, 4, 10, 20},
        {"plain", body, 640, 480, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint16_t flags : {std::uint16_t(0), qx::kChargeEnteteSeule}) {
            // Starts at 7, a value no case expects, so the zeros of the plain file prove that the
            // reader wrote them.
            std::int32_t origin[2] = {7, 7};
            std::uint8_t* rec = read(c.file, origin, flags);
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(std::int32_t(head(rec, bih::Largeur)), c.width);
            EXPECT_EQ(std::int32_t(head(rec, bih::Hauteur)), c.height);
            EXPECT_EQ(origin[0], c.x);
            EXPECT_EQ(origin[1], c.y);
            if (flags)
                EXPECT_EQ(qx::IMAGE_pBits(rec), nullptr);
            else
                EXPECT_EQ(bits(rec, body.size()), body) << "the metafile from its header on";
            qx::IMAGE_vLibereChargee(rec);
        }
    }
}

TEST_F(WmfReader, MalformedFilesAndDegenerateBoxesAreRefused) {
    const Box box{0, 0, 20, 10};
    const Bytes body = metafile(box, kInk);
    // Overwrites 32 bits at a byte offset of an otherwise valid placeable file.
    auto edited = [&](std::size_t at, std::uint32_t words) {
        Bytes b = placeable(box, body);
        bytes::put_u32(b.data(), at, words);
        return b;
    };
    Bytes late(82, 0); // a header starting at 82 is beyond the search
    late.insert(late.end(), body.begin(), body.end());
    Bytes padded = body;
    padded.insert(padded.end(), 101, 0); // more than 100 bytes the header does not count
    struct Bad {
        const char* name;
        Bytes file;
        bool box; // message 272 shown
    };
    // The placeable header takes 22 bytes, and the metafile's size field is 6 bytes into its own
    // header. That field counts 16-bit words, so the byte count stored there claims twice the real
    // length.
    const Bad cases[] = {
        {"empty", {}, false},
        {"no header", Bytes(120, 0x41), true},
        {"a size beyond the file", edited(22 + 6, std::uint32_t(body.size())), true},
        {"a size far below the file", padded, true},
        {"a header at 82", late, true},
        {"a box of no width", placeable({5, 0, 5, 10}, body), true},
        {"a box turned round", placeable({0, 10, 20, 0}, body), true},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        win::msgbox::clear_journal();
        std::int32_t origin[2] = {7, 7};
        EXPECT_EQ(read(c.file, origin), nullptr);
        EXPECT_EQ(qxtest::boxes_with("n'a pas un format de m"), c.box ? 1 : 0);
        // The origin is cleared even when the file is refused, the empty one included, so a caller
        // finds no stale value in it.
        EXPECT_EQ(origin[0], 0);
    }
    // A null origin is accepted here. A file that cannot be opened has a message of its own, so
    // the boxes left from the last case do not count.
    EXPECT_EQ(qx::WMF_pLitImage("C:\\ABSENT.WMF", -1, 0, -1, nullptr), nullptr);
    EXPECT_EQ(qxtest::boxes_with("Impossible d'ouvrir le m"), 1);
}

TEST_F(WmfReader, APictureIsPlayedInTheStretchingModes) {
    // The left half of a box round the origin is inked.
    const Bytes file = placeable({-10, -5, 10, 5}, metafile({-10, -5, 10, 5}, kInk));
    struct Probe {
        int x, y;
        bool ink;
    };
    struct Case {
        int mode;
        win::RECT dest;
        std::vector<Probe> probes;
    };
    // In mode 6 the smaller ratio wins: for 80 x 20 it is min(80 / 20, 20 / 10) = 2, and the 40
    // columns left over are halved into a margin of 20. Ink then covers x 20 to 40. The probes
    // stay a few pixels away from the edges.
    const Case cases[] = {
        // Stretched to 40 x 20.
        {3, {0, 0, 40, 20}, {{2, 2, true}, {17, 17, true}, {23, 2, false}, {38, 17, false}}},
        // Proportional, centred in 80 x 20: the picture is 40 x 20 from x 20.
        {6, {0, 0, 80, 20}, {{10, 10, false}, {22, 10, true}, {37, 10, true}, {43, 10, false}, {70, 10, false}}},
        // Proportional in 40 x 60: 40 x 20 from y 20.
        {6, {0, 0, 40, 60}, {{5, 10, false}, {5, 25, true}, {5, 38, true}, {5, 50, false}, {30, 30, false}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " into " << k.dest.right << "x" << k.dest.bottom);
        Block b(file);
        qx::IMAGEDESC image{};
        qx::IMAGE_vInit(&image, b.data(), -1, b.size());
        // The kind is already known after IMAGE_vInit, before the picture is loaded.
        ASSERT_EQ(qx::IMAGE_nGenre(&image), d::GenreMetafichier);
        ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, b.size()));
        // The mode is written straight into the descriptor's bytes, after loading and before
        // drawing.
        bytes::put_u16(image.b, d::Mode, std::uint16_t(k.mode));
        qx::COULEURCHAMP background = qx::COULEUR_Rgb(kBack);
        // Four spare pixels on the right and below leave room to check that drawing stops at the
        // destination.
        gdi_test::Canvas c(int(k.dest.right) + 4, int(k.dest.bottom) + 4, kPaper);
        EXPECT_TRUE(qx::IMAGE_bAffiche(c.dc, 0, &image, &k.dest, &k.dest, &background, 0, 0));
        // A probe without ink may be background or untouched canvas; the test does not tell them
        // apart.
        for (const Probe& p : k.probes)
            EXPECT_EQ(c.at(p.x, p.y) == kInk, p.ink) << p.x << "," << p.y << ": " << std::hex << c.at(p.x, p.y);
        EXPECT_EQ(c.at(int(k.dest.right) + 1, 1), kPaper) << "nothing outside the destination";
        qx::IMAGE_vLibere(&image);
    }
}

} // namespace
