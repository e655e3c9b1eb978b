// Window titles by their first character: a plain title, a graphic caption
// (switched off by nothing after its mark), a background colour with its
// shade, a background image in its display mode; the caption's rectangle
// and its drawing.
#include "kit.h"

#include "drawing/image_desc.h"
#include "drawing/images.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window_record.h"
#include "windows/window_table.h"
#include "windows/window_titles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx::test {
namespace {


// One window with a caption, a system menu and two size boxes is made for each test, along with a
// small bitmap that titles reach as T:\FOND.BMP. Titles go in through FEN_bSetTitre, and the tests
// read the result from the window text, the caption fields and the raw bytes of the background and
// picture descriptors. State builds up on that window, so the order of the title cases is part of
// what they test. The caption tests then measure the area left for drawing and draw into it.
class Titles : public DriveKit {
protected:
    void SetUp() override {
        // This override hides the base SetUp, so it is called by hand, before dir is used.
        DriveKit::SetUp();
        write_bmp((dir / "FOND.BMP").string(), 4, 4);
        w = runtime_window(aspect::BarreTitre | aspect::MenuSysteme | aspect::BoiteAgrandir | aspect::BoiteReduire,
                           200, 100);
        // A fatal failure here keeps the test body from running with a null w.
        ASSERT_TRUE(w);
    }
    std::string text() const {
        char t[256] = {};
        win::GetWindowTextA(w->handle, t, sizeof t);
        return t;
    }
    FENCONTEXTE* w = nullptr;
};

TEST_F(Titles, TheFirstCharacterSaysWhatATitleSets) {
    // Rows depend on earlier ones. A refused title leaves the previous state: after blue with D2,
    // the title D2FV lacks its second mark and changes nothing. RGB(1,2,3) is stored as 0x030201,
    // red in the low byte. M, H and no letter before the path give display modes 1, 6 and 0, and
    // the next plain colour unloads the image.
    const struct {
        // The mark is a separate literal because a hexadecimal escape takes in all the hex digits
        // after it: joined to FR, it would swallow the F.
        const char* title;
        bool done;
        const char* shown;  // the window's text afterwards
        bool caption;       // the graphic caption on afterwards
        std::uint32_t rgb;  // the background's RGB, its index byte and its defined byte
        std::uint8_t index, defined;
        int mode;           // the background image's display mode, -1 none loaded
    } cases[] = {
        {"Clients", true, "Clients", false, 0, 0, 1, -1},
        {"\x04" "Clients du jour", true, "Clients", true, 0, 0, 1, -1},
        {"\x04", true, "Clients", false, 0, 0, 1, -1},
        {"\x1b" "FR", true, "Clients", false, 0x0000FF, 0, 1, -1},
        {"\x1b" "D2\x1b" "FB", true, "Clients", false, 0xFF0000, 0, 3, -1},
        {"\x1b" "D2FV", false, "Clients", false, 0xFF0000, 0, 3, -1},
        {"\x1b" "FRGB(1,2,3)", true, "Clients", false, 0x030201, 0, 1, -1},
        {"\x1b" "D4\x1b" "FT", true, "Clients", false, 0, 0, 0, -1},
        {"\x1b" "FS", true, "Clients", false, 0, 6, 1, -1},
        {"\x1b" "F?", false, "Clients", false, 0, 6, 1, -1},
        {"\x1b" "MT:\\FOND.BMP", true, "Clients", false, 0, 6, 1, 1},
        {"\x1b" "HT:\\FOND.BMP", true, "Clients", false, 0, 6, 1, 6},
        {"\x1b" "T:\\FOND.BMP", true, "Clients", false, 0, 6, 1, 0},
        {"\x1b" "FR", true, "Clients", false, 0x0000FF, 0, 1, -1},
        {"\x1b" "MT:\\AUCUNE.BMP", false, "Clients", false, 0x0000FF, 0, 1, -1},
    };
    for (const auto& c : cases) {
        // The first character is dropped because it is usually a control character. No title may
        // be empty, since substr(1) would then throw.
        const std::string title = std::string(c.title).substr(1);
        SCOPED_TRACE(title);
        EXPECT_EQ(FEN_bSetTitre(w, c.title) != win::FALSE, c.done);
        EXPECT_EQ(text(), c.shown);
        EXPECT_EQ(w->caption.on != 0, c.caption);
        // The colour columns are compared only when no image is expected; in the image rows they
        // are not checked.
        if (c.mode < 0) {
            EXPECT_EQ(IMAGE_pChargee(&w->aspect.picture), nullptr) << "no background image";
            EXPECT_EQ(bytes::get_u32(w->aspect.background.b, 0), c.rgb);
            EXPECT_EQ(w->aspect.background.b[4], c.index);
            EXPECT_EQ(w->aspect.background.b[5], c.defined);
        } else {
            EXPECT_NE(IMAGE_pChargee(&w->aspect.picture), nullptr);
            EXPECT_EQ(bytes::get_u16(w->aspect.picture.b, imagedesc::Mode), c.mode);
        }
    }
    // A mark with nothing after it switched the caption off in the third row but did not erase its
    // text.
    EXPECT_STREQ(w->caption.text, "Clients du jour") << "the last accepted caption stays";
}

TEST_F(Titles, TheCaptionAreaLeavesTheFrameAndTheButtons) {
    win::RECT area{};
    ASSERT_TRUE(FEN_bRectangleTitre(w->handle, &area));
    win::RECT outer{};
    // This rectangle is in screen coordinates while the caption area is measured from the window's
    // own corner, so only the width, right minus left, is used.
    win::GetWindowRect(w->handle, &outer);
    EXPECT_EQ(area.top, win::GetSystemMetrics(win::SM_CYFRAME)) << "a resizable frame";
    EXPECT_EQ(area.bottom - area.top, win::GetSystemMetrics(win::SM_CYCAPTION));
    EXPECT_GT(area.left, win::GetSystemMetrics(win::SM_CXFRAME)) << "after the system menu";
    EXPECT_LT(area.right, outer.right - outer.left - 3 * (win::GetSystemMetrics(win::SM_CXSIZE) - 2))
        << "before the three buttons";

    FENCONTEXTE* bare = runtime_window(0, 100, 50);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(FEN_bRectangleTitre(bare->handle, &area)) << "no caption";

    // A window DC is needed because the caption lies outside the client area. It is handed back at
    // the end with ReleaseDC.
    const win::HDC dc = win::GetWindowDC(w->handle);
    EXPECT_FALSE(FEN_bDessineTitre(w, dc)) << "no graphic caption yet";
    ASSERT_TRUE(FEN_bSetTitre(w, "\x04" "Clients"));
    EXPECT_TRUE(FEN_bDessineTitre(w, dc));
    EXPECT_FALSE(FEN_bDessineTitre(bare, dc));
    win::ReleaseDC(w->handle, dc);
}

} // namespace
} // namespace qx::test
