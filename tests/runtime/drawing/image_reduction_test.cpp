// Reduction for 16-colour screens: nothing with the dithering option off;
// 8 and 24-bit images become 4 bits of the standard colours, each pixel
// taking its place in its colour's pattern; 24-bit colours share a pattern
// by their 12-bit key, and more colours than the cache holds still convert.
#include "image_files.h"

#include "drawing/image_reduction.h"
#include "drawing/image_saving.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/paint.h"

#include <gtest/gtest.h>

namespace {

using namespace image_files;
namespace c = qx::imagechargee;

// A loaded-image record of the runtime's readers for a BMP.
std::uint8_t* record_of(const Bytes& file) {
    const Block b(file);
    qx::IMAGEDESC image{};
    qx::IMAGE_vInit(&image, b.data(), -1, b.size());
    std::int32_t origin[2];
    return qx::IMAGE_pLitImage(b.data(), qx::imagedesc::GenreBmp, -1, 0, b.size(), origin, &image);
}

// The 4-bit index of pixel (x, y), y from the bottom row of the bits.
int index_at(const std::uint8_t* r, int x, int y) {
    const int width = bytes::get_i32(r + c::Entete, qx::bih::Largeur);
    const std::uint8_t v = qx::IMAGE_pBits(r)[y * qx::IMAGE_nTailleLigneCourte(width, 4) + x / 2];
    return x % 2 ? v & 0x0F : v >> 4;
}

class Reduction : public ReaderTest {
protected:
    void TearDown() override {
        qx::IMAGE_vSetTrame(win::FALSE);
        qx::IMAGE_vLibereChargee(record);
        ReaderTest::TearDown();
    }
    std::uint8_t* record = nullptr;
};

TEST_F(Reduction, WithTheOptionOffTheImageStaysAsItWas) {
    Bmp m;
    m.data = pattern(8);
    record = record_of(bmp(m));
    ASSERT_NE(record, nullptr);
    const Bytes before = bits(record, 8);
    qx::IMAGE_vSetTrame(win::FALSE);
    EXPECT_EQ(qx::IMAGE_pReduit16Couleurs(record), record);
    EXPECT_EQ(head16(record, qx::bih::Bits), 8);
    EXPECT_EQ(bits(record, 8), before);
}

TEST_F(Reduction, ImagesBecomeFourBitsOfTheStandardColours) {
    struct Pixel {
        std::uint8_t r, g, b;
        int index;
    };
    // Standard colours, and colours nearest to one, on a solid-brush
    // display that paints the nearest standard colour.
    const Pixel pixels[] = {{255, 0, 0, 9},     {128, 128, 128, 7}, {0, 0, 128, 4}, {255, 255, 255, 15},
                            {100, 100, 100, 7}, {200, 200, 200, 8}, {10, 250, 12, 10}};
    const int n = int(std::size(pixels));
    for (int depth : {24, 8}) {
        Bmp m;
        m.width = n, m.height = 9, m.bits = std::uint16_t(depth);
        const int row = depth == 24 ? (n * 3 + 3) / 4 * 4 : (n + 3) / 4 * 4;
        m.data.assign(std::size_t(row * m.height), 0);
        Bytes file;
        if (depth == 8) {
            // The table's first entries are the pixels' colours.
            m.table_entries = 256;
            file = bmp(m);
            for (int i = 0; i < n; ++i) {
                std::uint8_t* e = file.data() + 14 + 40 + 4 * i;
                e[0] = pixels[i].b, e[1] = pixels[i].g, e[2] = pixels[i].r;
            }
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < n; ++x) file[file.size() - m.data.size() + std::size_t(y * row + x)] = std::uint8_t(x);
        } else {
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < n; ++x) {
                    std::uint8_t* p = m.data.data() + y * row + 3 * x;
                    p[0] = pixels[x].b, p[1] = pixels[x].g, p[2] = pixels[x].r;
                }
            file = bmp(m);
        }
        qx::IMAGE_vSetTrame(win::TRUE);
        record = qx::IMAGE_pReduit16Couleurs(record_of(file));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(head16(record, qx::bih::Bits), 4) << depth;
        EXPECT_EQ(head(record, qx::bih::CouleursUtilisees), 0u) << depth;
        EXPECT_EQ(qx::IMAGE_nCouleursDIB(record + c::Entete), 16u) << depth;
        EXPECT_EQ(head(record, qx::bih::TailleImage), 9u * qx::IMAGE_nTailleLigneCourte(n, 4)) << depth;
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t* e = record + c::Table + 4 * i;
            EXPECT_EQ(std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0], qx::kCouleursStandard[i]);
        }
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < n; ++x) ASSERT_EQ(index_at(record, x, y), pixels[x].index) << depth << ": " << x << "," << y;
        qx::IMAGE_vLibereChargee(record);
        record = nullptr;
    }
}

TEST_F(Reduction, ColoursShareAPatternByTheirTwelveBitKey) {
    const win::HDC screen = win::GetDC(0);
    ASSERT_TRUE(qx::IMAGE_vInitMotifs(screen));
    const int a = qx::IMAGE_nMotifCouleur(0x12, 0x34, 0x56);
    EXPECT_EQ(qx::IMAGE_nMotifCouleur(0x1F, 0x3A, 0x5C), a) << "the same high nibbles";
    EXPECT_NE(qx::IMAGE_nMotifCouleur(0x22, 0x34, 0x56), a);
    // More colours than the cache holds: it starts again and every colour
    // still has its pattern.
    for (int i = 0; i < qx::kMotifsCache + 50; ++i) {
        const int slot = qx::IMAGE_nMotifCouleur((i & 15) << 4, (i >> 4 & 15) << 4, (i >> 8 & 15) << 4);
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, qx::kMotifsCache);
        ASSERT_NE(qx::IMAGE_pMotif(slot), nullptr) << i;
    }
    qx::IMAGE_vFinMotifs();
    win::ReleaseDC(0, screen);
}

TEST_F(Reduction, RowSizes) {
    struct Case {
        int width, bits, size;
    };
    const Case cases[] = {{1, 4, 4}, {8, 4, 4}, {9, 4, 8}, {3, 8, 4}, {5, 8, 8}, {3, 24, 12}, {3, 32, 12}, {33, 1, 8}};
    for (const Case& k : cases) EXPECT_EQ(qx::IMAGE_nTailleLigneCourte(k.width, k.bits), k.size) << k.width << "x" << k.bits;
}

} // namespace
