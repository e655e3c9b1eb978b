/*
 * Writes small surfaces as BMP and PNG files, reads the bytes back to check layout and colour
 * order, and checks that bad paths, an empty surface and a null bitmap are refused.
 */
#include "support/gdi_canvas.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace win;
using namespace gdi_test;

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<unsigned char> read_all(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

std::string temp_path(const char* ext) {
    return "/tmp/qx_gdi_image_" + std::to_string(::getpid()) + ext;
}

TEST(ImageOut, BmpHoldsThePixelsBottomUp) {
    Surface s(3, 2, 0xFFFFFF);
    s.set_pixel(0, 0, 0x112233); // top-left
    s.set_pixel(2, 1, 0xAABBCC); // bottom-right
    std::string p = temp_path(".bmp");
    ASSERT_TRUE(write_bmp(s, p));
    auto b = read_all(p);
    std::remove(p.c_str());
    // The headers take 14 + 40 = 54 bytes; a row of 3 x 3 = 9 bytes is padded to 12.
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[28], 24);
    // First stored row is the bottom one: its third pixel is AABBCC, stored B G R.
    EXPECT_EQ(b[54 + 6], 0xCC);
    EXPECT_EQ(b[54 + 8], 0xAA);
    // The top row comes second.
    EXPECT_EQ(b[54 + 12], 0x33);
    EXPECT_EQ(b[54 + 14], 0x11);
}

TEST(ImageOut, PngIsWrittenAndFailuresLeaveNothing) {
    Canvas c(8, 4, kRed);
    Surface copy;
    ASSERT_TRUE(copy_bitmap_surface(c.bm, copy));
    EXPECT_EQ(copy.pixel(7, 3), 0xFF0000u);
    std::string p = temp_path(".png");
    ASSERT_TRUE(write_png(copy, p));
    auto b = read_all(p);
    std::remove(p.c_str());
    ASSERT_GT(b.size(), 8u);
    EXPECT_EQ(b[1], 'P');
    EXPECT_EQ(b[2], 'N');
    EXPECT_FALSE(write_png(copy, "/nonexistent-dir/x.png"));
    EXPECT_FALSE(write_bmp(copy, "/nonexistent-dir/x.bmp"));
    Surface empty;
    // The earlier file at this path has been removed, so the empty read below shows that this call
    // left no data.
    EXPECT_FALSE(write_png(empty, p));
    EXPECT_TRUE(read_all(p).empty());
    EXPECT_FALSE(copy_bitmap_surface(0, copy));
}

} // namespace
