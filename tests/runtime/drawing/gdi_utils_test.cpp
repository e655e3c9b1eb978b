// The packed wrappers, the text extent, one-pixel lines, the scroll page and
// the edit selection helpers.
#include "drawing_kit.h"

#include "win/edit.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"

using namespace drawing_test;

namespace {

using Utils = Drawing;

// Each call answers with y in the high 16 bits and x in the low 16, so -3 becomes 0xFFFD. The
// setters answer with the value they replace: the first one gives 0 and the getter then shows the
// new origin.
TEST_F(Utils, OriginsAndExtentsComePackedYOverX) {
    Canvas c(20, 20);
    // In the default mapping mode GDI ignores changes to the extents. In this mode they take
    // effect, and the setters answer with the initial extents of 1 by 1.
    win::SetMapMode(c.dc, win::MM_ANISOTROPIC);
    EXPECT_EQ(qx::GDI_dwSetViewportOrg(c.dc, 7, -3), 0u);
    EXPECT_EQ(qx::GDI_dwGetViewportOrg(c.dc), (0xFFFDu << 16) | 7u);
    EXPECT_EQ(qx::GDI_dwSetWindowOrg(c.dc, 300, 2), 0u);
    EXPECT_EQ(qx::GDI_dwGetWindowOrg(c.dc), (2u << 16) | 300u);
    EXPECT_EQ(qx::GDI_dwSetWindowExt(c.dc, 10, 20), (1u << 16) | 1u);
    EXPECT_EQ(qx::GDI_dwSetViewportExt(c.dc, 5, 6), (1u << 16) | 1u);
    EXPECT_EQ(qx::GDI_dwMoveTo(c.dc, 4, 5), 0u);
    EXPECT_EQ(qx::GDI_dwMoveTo(c.dc, 0, 0), (5u << 16) | 4u);
    // A failing call answers 0.
    EXPECT_EQ(qx::GDI_dwGetViewportOrg(0), 0u);
}

TEST_F(Utils, TextExtentOfTheWholeStringAndZeroWhenBothCallsFail) {
    Canvas c(20, 20);
    win::SIZE expected{};
    ASSERT_TRUE(win::GetTextExtentPoint32A(c.dc, "Quilex", 6, &expected));
    // 99 is neither a result nor the failure value, so it shows that both outputs are written,
    // even when the call fails.
    std::uint16_t w = 99, h = 99;
    qx::GDI_TailleTexte(c.dc, "Quilex", -1, &w, &h);
    EXPECT_EQ(w, expected.cx);
    EXPECT_EQ(h, expected.cy);
    qx::GDI_TailleTexte(c.dc, "Quilex", 2, &w, &h);
    win::SIZE two{};
    win::GetTextExtentPoint32A(c.dc, "Qu", 2, &two);
    EXPECT_EQ(w, two.cx);
    w = h = 99;
    qx::GDI_TailleTexte(0, "Quilex", -1, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(Utils, LinesRunFromTheFirstToTheSecondCoordinateInclusive) {
    Canvas c(10, 10);
    const win::HBRUSH red = qx::GDI_hGetBrosseUnie(gdi_test::kRed);
    // The fixed coordinate comes first: row 2, then x from 3 to 6. Both ends are drawn, which
    // makes 4 pixels, not the 3 of a plain difference.
    EXPECT_TRUE(qx::GDI_bLigneH(c.dc, 2, 3, 6, red));
    EXPECT_EQ(c.count(gdi_test::kRed), 4);
    EXPECT_EQ(c.count(gdi_test::kRed, 3, 2, 7, 3), 4);
    c.clear(gdi_test::kWhite);
    // Here the column comes first, then y from 0 to 9, so 10 pixels fill the canvas height.
    EXPECT_TRUE(qx::GDI_bLigneV(c.dc, 8, 0, 9, red));
    EXPECT_EQ(c.count(gdi_test::kRed, 8, 0, 9, 10), 10);
    EXPECT_EQ(c.count(gdi_test::kRed), 10);
}

TEST_F(Utils, TheScrollPageIsSetOnlyWhenTheEntryWasFound) {
    const win::HWND w = win::CreateWindowExA(0, "STATIC", "", win::WS_VSCROLL, 0, 0, 100, 100,
                                             0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    win::SCROLLINFO range{sizeof range, win::SIF_RANGE, 0, 100, 0, 0, 0};
    win::SetScrollInfo(w, win::SB_VERT, &range, win::FALSE);
    auto page = [&] {
        win::SCROLLINFO si{sizeof si, win::SIF_PAGE, 0, 0, 0, 0, 0};
        win::GetScrollInfo(w, win::SB_VERT, &si);
        return si.nPage;
    };
    // The entry is dropped first, since an earlier call may have loaded it. The page then stays 0
    // until the entry is loaded explicitly, and the last release leaves it unloaded again.
    qx::GDI_vLibereUser32();
    qx::GDI_vSetScrollPage(w, win::SB_VERT, 30, win::FALSE);
    EXPECT_EQ(page(), 0u);
    ASSERT_NE(qx::GDI_pChargeSetScrollInfo(), nullptr);
    qx::GDI_vSetScrollPage(w, win::SB_VERT, 30, win::FALSE);
    EXPECT_EQ(page(), 30u);
    qx::GDI_vLibereUser32();
    win::DestroyWindow(w);
}

TEST_F(Utils, SelectionOfAnEditControl) {
    const win::HWND e =
        win::CreateWindowExA(0, "EDIT", "bonjour monde", 0, 0, 0, 200, 30, 0, 0, 0, nullptr);
    ASSERT_NE(e, 0u);
    qx::SAISIE_vSetSel(e, 0, 2, 5);
    // The start is in the low word and the end in the high word. Selecting everything runs from 0
    // to 13, the length of the text.
    EXPECT_EQ(qx::SAISIE_dwGetSel(e, 0), (5u << 16) | 2u);
    EXPECT_EQ(qx::SAISIE_dwSelectTout(e, 0), (13u << 16) | 0u);
    win::DestroyWindow(e);
}

} // namespace
