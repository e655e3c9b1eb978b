// Owner-drawn menus: an image makes its whole menu drawn by the runtime;
// items measured by their text, separators and check marks painted in their
// system colours, an image that fails to load not tried again, and the bar
// item under the pointer framed on the family with flat menu bars.
#include "kit.h"

#include "foundation/system_utils.h"
#include "foundation/text_measure.h"
#include "win/gdi.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/menu.h"
#include "win/syscolors.h"
#include "win/system.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/menu_drawing.h"
#include "windows/menus.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

// Entries without a level sit on the menu bar, here 1 and 4; those with level 1 (2, 9 and 3)
// belong to the popup of the entry above them, 1. Captions and paths are unescaped twice, by C++
// and by the description, hence the quadrupled backslashes.
constexpr char kDrawn[] =
    "[window]\nname = \"DRAWN\"\nmenu = \"MAIN\"\n"
    "[[menu]]\nname = \"MAIN\"\n"
    "[[menu.entry]]\nnumber = 1\ncaption = \"&File\"\nimage = \"T:\\\\ICON.BMP\"\n"
    "[[menu.entry]]\nnumber = 2\ncaption = \"Open\\\\tCtrl+O\"\nlevel = 1\nchecked = 1\n"
    "[[menu.entry]]\nnumber = 9\nseparator = 1\nlevel = 1\n"
    "[[menu.entry]]\nnumber = 3\ncaption = \"Lost\"\nlevel = 1\nimage = \"T:\\\\NONE.BMP\"\n"
    "[[menu.entry]]\nnumber = 4\ncaption = \"&Edit\"\n";

class DrawnMenus : public DriveKit {
protected:
    void SetUp() override {
        DriveKit::SetUp();
        // Only ICON.BMP is written. NONE.BMP, which entry 3 names, does not exist, so loading it
        // has to fail.
        write_bmp((dir / "ICON.BMP").string(), 18, 16);
        w = open_described(dir.string(), "DRAWN", kDrawn);
        ASSERT_TRUE(w);
        mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), w->handle);
        ASSERT_TRUE(mf);
        dc = win::CreateCompatibleDC(0);
        // The bitmap is made compatible with the screen, not with dc: a new memory DC holds a
        // monochrome bitmap, and one compatible with it could not keep the colours that GetPixel
        // checks.
        bitmap = win::CreateCompatibleBitmap(win::GetDC(0), 200, 40);
        old = win::SelectObject(dc, bitmap);
    }
    void TearDown() override {
        // The original bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a DC.
        win::SelectObject(dc, old);
        win::DeleteObject(bitmap);
        win::DeleteDC(dc);
        // The version is process-wide state that the flat bar test changes; without the reset it
        // would leak into later tests.
        win::system::reset_version();
        DriveKit::TearDown();
    }
    // The search starts at the bar's menu but also finds popup entries such as 2 and 3.
    MENUOPTION* option(std::uint16_t n) const { return MENU_pGetOptionId(mf->first, n, win::FALSE); }
    win::MEASUREITEMSTRUCT measure(MENUOPTION* o) {
        // The item's address travels in itemData, as in a real WM_MEASUREITEM. The sizes start at
        // 0 and are read back from mi after the call.
        win::MEASUREITEMSTRUCT mi{win::ODT_MENU, 0, o->command_id, 0, 0, reinterpret_cast<win::ULONG_PTR>(o)};
        MENU_MesureOption(w, &mi);
        return mi;
    }
    bool draw(MENUOPTION* o, win::UINT state = 0) {
        // The item rectangle, 200 by 30, fits in the 200 by 40 bitmap; the pixel positions in the
        // tests are worked out from this height of 30.
        win::DRAWITEMSTRUCT di{win::ODT_MENU, 0, o->command_id, win::ODA_DRAWENTIRE, state,
                               reinterpret_cast<win::HWND>(o->container), dc, {0, 0, 200, 30},
                               reinterpret_cast<win::ULONG_PTR>(o)};
        return MENU_bDessineOption(w, &di) != win::FALSE;
    }
    FENCONTEXTE* w = nullptr;
    MENUFEN* mf = nullptr;
    // When an ASSERT stops SetUp, GoogleTest skips the test body but still runs TearDown, which
    // then finds these initial zeros.
    win::HDC dc = 0;
    win::HBITMAP bitmap = 0;
    win::HGDIOBJ old = 0;
};

TEST_F(DrawnMenus, AnImageMakesItsMenuDrawnAndItemsAreMeasuredByTheirText) {
    EXPECT_TRUE(mf->first->owner_drawn);
    EXPECT_TRUE(MENU_bBarreDessinee(w->handle));
    // Entry 4 has no image of its own; it is flagged because its neighbour 1 has one.
    for (std::uint16_t n : {1, 4}) EXPECT_TRUE(option(n)->state & etat_option::Dessine) << n;
    const int menu_height = win::GetSystemMetrics(win::SM_CYMENU);
    const struct {
        std::uint16_t number;
        const char* text;
        int extra; // beyond the text's width; -1: a separator
    } cases[] = {{1, "&File", 25}, {4, "&Edit", 0}, {2, "Open\tCtrl+O", 47}, {9, nullptr, -1}};
    for (const auto& c : cases) {
        // The separator is reached as the entry that follows 2 in its popup, not by its number.
        MENUOPTION* o = c.number == 9 ? option(2)->next : option(c.number);
        ASSERT_TRUE(o) << c.number;
        const win::MEASUREITEMSTRUCT mi = measure(o);
        if (c.extra < 0) {
            EXPECT_EQ(mi.itemHeight, static_cast<win::UINT>(menu_height / 2));
            EXPECT_EQ(mi.itemWidth, 0u);
            continue;
        }
        int width = 0, height = 0;
        // The expected width comes from the runtime's own text measure, so the test holds for
        // whatever font is in use; only the extra width is fixed.
        GDI_bMesureTexteMessage(c.text, &width, &height);
        EXPECT_EQ(mi.itemWidth, static_cast<win::UINT>(width + c.extra)) << c.number;
        EXPECT_EQ(mi.itemHeight, static_cast<win::UINT>(std::max(height, menu_height))) << c.number;
        EXPECT_EQ(o->rect[0], 32767) << "the item rectangle is reset";
    }
}

TEST_F(DrawnMenus, SeparatorsAndCheckMarksTakeTheirSystemColours) {
    ASSERT_TRUE(draw(option(2)->next));
    // The separator is two lines at mid-height: 30 / 2 = 15 is the shadow row, and the highlight
    // lies just below it.
    EXPECT_EQ(win::GetPixel(dc, 50, 15), win::GetSysColor(win::COLOR_BTNSHADOW));
    EXPECT_EQ(win::GetPixel(dc, 50, 16), win::GetSysColor(win::COLOR_BTNHIGHLIGHT));

    ASSERT_TRUE(draw(option(2)));
    // A 22 pixel box centred in the 30 pixel item starts at row 4, so the check mark is sampled at
    // (8, 12).
    const int box_top = (30 - 22) / 2;
    EXPECT_EQ(win::GetPixel(dc, 2 + 6, box_top + 8), win::GetSysColor(win::COLOR_MENUTEXT)) << "the check mark";
    EXPECT_EQ(win::GetPixel(dc, 150, 2), win::GetSysColor(win::COLOR_MENU)) << "the background";
    // The same two pixels are read again, since selection must change both the mark and the
    // background.
    ASSERT_TRUE(draw(option(2), win::ODS_SELECTED));
    EXPECT_EQ(win::GetPixel(dc, 2 + 6, box_top + 8), win::GetSysColor(win::COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(win::GetPixel(dc, 150, 2), win::GetSysColor(win::COLOR_HIGHLIGHT));
    EXPECT_EQ(option(2)->rect[2], 200) << "the rectangle drawn is kept";

    MENUOPTION* lost = option(3);
    // Drawing still succeeds without the image; the failure shows only in image_index, where -2
    // stays and a loaded image gets an index from 0.
    ASSERT_TRUE(draw(lost));
    EXPECT_EQ(lost->image_index, -2) << "its image could not be loaded";
    ASSERT_TRUE(draw(lost));
    EXPECT_EQ(lost->image_index, -2) << "and is not tried again";
    ASSERT_TRUE(draw(option(1)));
    EXPECT_EQ(option(1)->image_index, 0);
}

TEST_F(DrawnMenus, TheBarItemUnderThePointerIsFramedOnTheFlatFamily) {
    // The version must be set before the bar is drawn, as the framing is expected on this family.
    win::system::set_version(4, 10, 1998, 1);
    ASSERT_EQ(UTIL_nVersionWindows(), 2);
    win::RECT outer{}, file{}, edit{};
    win::GetWindowRect(w->handle, &outer);
    // Positions count bar entries only, so 0 is File and 1 is Edit, although three popup entries
    // stand between them in the description.
    ASSERT_TRUE(win::GetMenuItemRect(w->handle, win::GetMenu(w->handle), 0, &file));
    ASSERT_TRUE(win::GetMenuItemRect(w->handle, win::GetMenu(w->handle), 1, &edit));
    const auto inside = [&](const win::RECT& r) {
        // GetMenuItemRect answers in screen coordinates, while the bar is given points relative to
        // the window's outer corner, not its client area. An item from 110 to 150 in a window at
        // 100 gives x = 130 - 100 = 30.
        return win::POINT{(r.left + r.right) / 2 - outer.left, (r.top + r.bottom) / 2 - outer.top};
    };
    MENUOBJET* bar = mf->first;
    win::POINT p = inside(file);
    MENU_DessineBarreMenu(w, p.x, p.y);
    EXPECT_EQ(bar->hot, option(1));
    p = inside(edit);
    MENU_DessineBarreMenu(w, p.x, p.y);
    EXPECT_EQ(bar->hot, option(4)) << "the next item takes over";
    // Opening and closing are run as a pair, and hot is checked only after both.
    MENU_vMenuOuvert(w, win::TRUE);
    MENU_vMenuOuvert(w, win::FALSE);
    EXPECT_EQ(bar->hot, nullptr) << "forgotten when the menus close";
    MENU_DessineBarreMenu(w, 0, 0);
    EXPECT_EQ(bar->hot, nullptr) << "not over an item";
}

} // namespace
} // namespace qx::test
