// The palettes of a window's images: found on the window's background
// image when no field image has one; none answers 0 and repaints nothing.
#include "support/host.h"

#include "drawing/image_palettes.h"
#include "drawing/images.h"
#include "fields/field.h"
#include "image_files.h"
#include "windows/window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace image_files;

// The window and its field ring are zeroed blocks from calloc, not created windows, so a test
// finds in them only what it puts there.
class ImagePalettes : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        w = static_cast<qx::FENCONTEXTE*>(std::calloc(1, sizeof(qx::FENCONTEXTE)));
        ring = static_cast<qx::CHAMPOBJET*>(std::calloc(1, sizeof(qx::CHAMPOBJET)));
        // An empty ring is its head linked to itself both ways: a walk over the fields is back at
        // the head at once and finds no image.
        ring->next = ring->previous = ring;
        w->fields = ring;
    }
    void TearDown() override {
        // The picture's descriptor lies inside w, so it is released before w is freed.
        qx::IMAGE_vLibere(&w->aspect.picture);
        std::free(ring);
        std::free(w);
        ReaderTest::TearDown();
    }
    qx::FENCONTEXTE* w = nullptr;
    qx::CHAMPOBJET* ring = nullptr;
};

TEST_F(ImagePalettes, TheWindowsBackgroundImageGivesItsPalette) {
    // 99 and TRUE are values the call has to overwrite: without a palette they become 0 and FALSE.
    win::HWND repaint = 99;
    win::BOOL own = win::TRUE;
    EXPECT_EQ(qx::IMAGE_hGetPaletteFenetre(7, w, &repaint, &own), 0u);
    EXPECT_EQ(repaint, 0u);
    EXPECT_FALSE(own);
    EXPECT_EQ(qx::RUN_lQueryNewPalette(7, w), 0) << "no palette image";

    Bmp m;
    m.data = pattern(8);
    Block b(bmp(m));
    qx::IMAGE_vInit(&w->aspect.picture, b.data(), -1, b.size());
    ASSERT_TRUE(qx::IMAGE_bCharge(&w->aspect.picture, -1, win::TRUE, b.size()));
    const win::HPALETTE p = qx::IMAGE_hGetPaletteFenetre(7, w, &repaint, &own);
    EXPECT_NE(p, 0u);
    EXPECT_EQ(repaint, 7u);
    EXPECT_TRUE(own);
    EXPECT_EQ(qx::RUN_lQueryNewPalette(0, w), 0) << "a true-colour screen changes no entry";
}

} // namespace
