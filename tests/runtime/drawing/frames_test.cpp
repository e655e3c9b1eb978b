// Bevels, borders and field frames drawn on a memory bitmap with the
// registry-default system colours, compared pixel by pixel with pictures
// (no text is drawn here); and the frame geometry.
#include "drawing_kit.h"

#include "win/paint.h"
#include "win/window.h"

#include <map>
#include <string>
#include <vector>

using namespace drawing_test;

namespace {

using Frames = Drawing;

// Canvases start in this colour, so a pixel that still holds it was not drawn on; the pictures and
// the pixel counts both rest on that.
constexpr win::COLORREF kCanvas = win::RGB(0, 0, 255);

// Every pixel of the canvas against a picture: one character per pixel,
// '.' for the canvas colour.
void expect_picture(const Canvas& c, const std::vector<std::string>& rows,
                    const std::map<char, win::COLORREF>& legend) {
    // The row count and each row's length are asserted before anything is indexed, since a short
    // picture would be read past its end. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    ASSERT_EQ(int(rows.size()), c.h);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y) {
        ASSERT_EQ(int(rows[std::size_t(y)].size()), c.w) << "row " << y;
        std::string got;
        for (int x = 0; x < c.w; ++x) {
            const char want = rows[std::size_t(y)][std::size_t(x)];
            // '.' is sorted out first because it has no legend entry, and map::at throws for a
            // letter that is not there.
            const win::COLORREF colour = want == '.' ? kCanvas : legend.at(want);
            char seen = '?';
            if (c.at(x, y) == kCanvas) seen = '.';
            // The first legend letter with the pixel's colour wins, in the map's character order;
            // '?' stays when the colour is neither the canvas nor in the legend.
            for (auto& [k, v] : legend)
                if (c.at(x, y) == v && seen == '?') seen = k;
            // A right pixel is written back as the letter the picture asked for, not as the one
            // found. Without that, two letters sharing a colour, such as a and b of the flat
            // bevel, would show up as a difference.
            got += c.at(x, y) == colour ? want : seen;
            wrong += c.at(x, y) != colour;
        }
        EXPECT_EQ(got, rows[std::size_t(y)]) << "row " << y;
    }
    EXPECT_EQ(wrong, 0);
}

// The five bevel styles on a 6 x 6 rectangle at (1, 1): the letters of the
// two-ring pictures stand for the outer top-left, outer bottom-right, inner
// top-left and inner bottom-right colours of each style.
TEST_F(Frames, EveryBevelStyleDrawsItsRingsAndShrinksTheRectangleByItsWidth) {
    // The bottom-right lines own the top-right and bottom-left corners: the top row is five a's
    // and then a b. Two rings take 4 of the 6 pixels each way, so a 2 x 2 hole keeps the canvas
    // colour.
    const std::vector<std::string> two_rings = {
        "........", ".aaaaab.", ".acccdb.", ".ac..db.",
        ".ac..db.", ".addddb.", ".bbbbbb.", "........",
    };
    const std::vector<std::string> one_ring = {
        "........", ".aaaaab.", ".a....b.", ".a....b.",
        ".a....b.", ".a....b.", ".bbbbbb.", "........",
    };
    struct Case {
        int style;
        win::COLORREF a, b, c, d;
        int width;
    };
    // Colours follow the order of the picture letters. The one-ring styles leave c and d at 0, and
    // those are not looked at because a width of 1 picks the other picture.
    const Case cases[] = {
        {qx::biseau::Releve, kHighlight, kFrame, kLight, kShadow, 2},
        {qx::biseau::Plat, kShadow, kShadow, kLight, kLight, 2},
        {qx::biseau::Creuse, kShadow, kLight, kFrame, kHighlight, 2},
        {qx::biseau::ReleveFin, kHighlight, kShadow, 0, 0, 1},
        {qx::biseau::CreuseFin, kShadow, kHighlight, 0, 0, 1},
    };
    qx::COULEURS3D scheme;
    qx::GDI_vCouleurs3D(&scheme, win::TRUE);
    for (const Case& k : cases) {
        SCOPED_TRACE("style " + std::to_string(k.style));
        Canvas c(8, 8, kCanvas);
        // Right and bottom are exclusive: 1 to 7 covers pixels 1 to 6, which leaves a one-pixel
        // margin of canvas to catch drawing outside the rectangle.
        win::RECT r{1, 1, 7, 7};
        // The answer is 2 for the one-ring styles too, so it can't be used as the bevel's width. A
        // caller finds the width from the rectangle, which comes back as 3..5 after two rings and
        // as 2..6 after one.
        EXPECT_EQ(qx::GDI_vBiseau(c.dc, &r, k.style, &scheme), 2);
        EXPECT_EQ(r.left, 1 + k.width);
        EXPECT_EQ(r.top, 1 + k.width);
        EXPECT_EQ(r.right, 7 - k.width);
        EXPECT_EQ(r.bottom, 7 - k.width);
        if (k.width == 2)
            expect_picture(c, two_rings, {{'a', k.a}, {'b', k.b}, {'c', k.c}, {'d', k.d}});
        else
            expect_picture(c, one_ring, {{'a', k.a}, {'b', k.b}});
    }
}

// The flag changes two of the six colours. With it, frame and light are the 3D dark shadow and 3D
// light colours; without it, they fall back to the window frame and the button face.
TEST_F(Frames, TheSixColoursFollowTheThreeDLook) {
    qx::COULEURS3D on, off;
    qx::GDI_vCouleurs3D(&on, win::TRUE);
    qx::GDI_vCouleurs3D(&off, win::FALSE);
    EXPECT_EQ(on.frame, win::GetSysColor(win::COLOR_3DDKSHADOW));
    EXPECT_EQ(on.light, kLight);
    EXPECT_EQ(off.frame, win::GetSysColor(win::COLOR_WINDOWFRAME));
    EXPECT_EQ(off.light, kFace);
    for (const qx::COULEURS3D* s : {&on, &off}) {
        EXPECT_EQ(s->shadow, kShadow);
        EXPECT_EQ(s->highlight, kHighlight);
        EXPECT_EQ(s->face, kFace);
        EXPECT_EQ(s->text, win::GetSysColor(win::COLOR_BTNTEXT));
    }
    // With a changed scheme the bevel takes the new colour.
    const int index = win::COLOR_3DLIGHT;
    const win::COLORREF red = gdi_test::kRed;
    win::set_sys_colors(1, &index, &red);
    // The structure holds colour values read at the time of the call, so it has to be filled again
    // after the system colours change.
    qx::GDI_vCouleurs3D(&on, win::TRUE);
    EXPECT_EQ(on.light, gdi_test::kRed);
}

// These colours differ from each other and from the canvas, so a pixel tells which step of the
// drawing painted it last.
constexpr win::COLORREF kOutline = win::RGB(1, 1, 1), kDot = win::RGB(255, 0, 255),
                        kLight1 = win::RGB(250, 0, 0), kDark1 = win::RGB(0, 250, 0),
                        kBand = win::RGB(200, 200, 0);

// Border 1: an outline outside a 2-pixel bevel, corner dots, a background;
// border 2: a 1-pixel bevel in system colours on the button face.
qx::CADRE two_border_frame() {
    // Zeroed first, so that both presence bytes start off and a border counts only once its byte
    // is set below.
    qx::CADRE f{};
    f.b[qx::cadre::Presente1] = 1;
    write_border(f.b + qx::cadre::Bordure1,
                 {kLight1, kDark1, 2, 1, kOutline, true, kDot, kBand});
    f.b[qx::cadre::Presente2] = 1;
    write_border(f.b + qx::cadre::Bordure2, {0, 0, 1, 0, 0, false, 0, 0});
    // Border 2 was written with colours of 0; the byte four past each colour then names a system
    // colour as its index plus one. The byte after that, set for the background, marks it as
    // defined. These writes come after write_border so that it cannot overwrite them.
    std::uint8_t* b2 = f.b + qx::cadre::Bordure2;
    b2[qx::bordure::Claire + 4] = win::COLOR_BTNHIGHLIGHT + 1;
    b2[qx::bordure::Foncee + 4] = win::COLOR_BTNSHADOW + 1;
    b2[qx::bordure::Fond + 4] = win::COLOR_BTNFACE + 1;
    b2[qx::bordure::Fond + 5] = 1;
    return f;
}

// Left to right: inset 1 leaves x = 0 alone, the outline is at 1 and the bevel at 2 and 3. The
// second insets add to the first, 1 + 5 = 6, so border 2 starts at x = 6 and the band keeps 4 and
// 5. On the right, 30 - 6 = 24 is exclusive, which puts the shadow line at 23.
TEST_F(Frames, ATwoBorderFrameWithInsetsBandFillAndAnExclusionRectangle) {
    Canvas c(30, 20, kCanvas);
    const qx::CADRE frame = two_border_frame();
    const qx::POSTAILLE position{0, 0, 30, 20};
    const qx::MARGES insets1 = insets(1, 1, 1, 1), insets2 = insets(5, 5, 5, 5);
    // Four full-height columns, 12 to 15, cut through both borders, the band and the background,
    // so the picture shows that each drawing step respects the exclusion.
    const win::RECT exclusion{12, 0, 16, 20};
    EXPECT_TRUE(qx::GDI_vCadreChamp(c.dc, 0, &frame, nullptr, &position, &insets1, &insets2,
                                    win::FALSE, &exclusion));
    expect_picture(c,
                   {
                       "..............................",
                       ".poooooooooo....oooooooooooop.",
                       ".ollllllllll....llllllllllldo.",
                       ".ollllllllll....llllllllllddo.",
                       ".ollbbbbbbbb....bbbbbbbbbbddo.",
                       ".ollbbbbbbbb....bbbbbbbbbbddo.",
                       ".ollbbhhhhhh....hhhhhhhsbbddo.",
                       ".ollbbhfffff....fffffffsbbddo.",
                       ".ollbbhfffff....fffffffsbbddo.",
                       ".ollbbhfffff....fffffffsbbddo.",
                       ".ollbbhfffff....fffffffsbbddo.",
                       ".ollbbhfffff....fffffffsbbddo.",
                       ".ollbbhfffff....fffffffsbbddo.",
                       ".ollbbssssss....ssssssssbbddo.",
                       ".ollbbbbbbbb....bbbbbbbbbbddo.",
                       ".ollbbbbbbbb....bbbbbbbbbbddo.",
                       ".olddddddddd....ddddddddddddo.",
                       ".odddddddddd....ddddddddddddo.",
                       ".poooooooooo....oooooooooooop.",
                       "..............................",
                   },
                   {{'o', kOutline},
                    {'p', kDot},
                    {'l', kLight1},
                    {'d', kDark1},
                    {'b', kBand},
                    {'h', kHighlight},
                    {'s', kShadow},
                    {'f', kFace}});
    // The DC comes back without the clip the exclusion needed.
    const win::HRGN probe = win::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 0 when the DC has no clip region, 1 when it has one. It copies into a
    // region that must already exist, hence the empty probe made first.
    EXPECT_EQ(win::GetClipRgn(c.dc, probe), 0);
    win::DeleteObject(probe);
    c.clear(kCanvas);
    EXPECT_EQ(c.count(kCanvas), 600);
}

// The clip set beforehand stops at x = 20, and the exclusion covers all but the outermost ring of
// the frame. What is drawn must lie inside the one and outside the other.
TEST_F(Frames, TheExclusionKeepsAClipTheDcAlreadyHad) {
    Canvas c(30, 20, kCanvas);
    win::IntersectClipRect(c.dc, 0, 0, 20, 20);
    const qx::CADRE frame = two_border_frame();
    const qx::POSTAILLE position{0, 0, 30, 20};
    const qx::MARGES insets1 = insets(1, 1, 1, 1), insets2 = insets(5, 5, 5, 5);
    const win::RECT exclusion{2, 2, 28, 18};
    qx::GDI_vCadreChamp(c.dc, 0, &frame, nullptr, &position, &insets1, &insets2, win::FALSE,
                        &exclusion);
    // Only the outline ring outside the exclusion and left of x = 20 is drawn.
    EXPECT_EQ(c.count(kCanvas, 2, 2, 28, 18), 26 * 16);
    // The strip right of the old clip is 10 x 20 = 200 pixels. It would be painted if the
    // exclusion replaced the clip instead of being combined with it.
    EXPECT_EQ(c.count(kCanvas, 20, 0, 30, 20), 200);
    EXPECT_EQ(c.at(1, 1), kDot);
    EXPECT_EQ(c.at(2, 1), kOutline);
    EXPECT_EQ(c.at(1, 10), kOutline);
    EXPECT_EQ(c.at(19, 18), kOutline);
    // The ring's top and bottom rows run from x = 1 to 19, 19 pixels each, and its left column
    // adds y = 2 to 17, 16 more. The right column at x = 28 is clipped away.
    EXPECT_EQ(c.count(kOutline) + c.count(kDot), 19 + 19 + 16);
    const win::HRGN probe = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(win::GetClipRgn(c.dc, probe), 1);
    win::RECT box{};
    win::GetRgnBox(probe, &box);
    // The clip must come back as it was, still ending at 20, with the exclusion no longer part of
    // it.
    EXPECT_EQ(box.right, 20);
    win::DeleteObject(probe);
}

// The same frame and exclusion as on the bitmap, but with the window passed along with its DC. The
// window is created visible because drawing on a hidden one leaves no pixels to read back.
TEST_F(Frames, OnAWindowDcTheExclusionIsCutFromTheClientArea) {
    const win::HWND w = win::CreateWindowExA(0, "STATIC", "", win::WS_POPUP | win::WS_VISIBLE, 10,
                                             10, 40, 30, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    const win::HDC dc = win::GetDC(w);
    ASSERT_NE(dc, 0u);
    const win::HBRUSH canvas = qx::GDI_hGetBrosseUnie(kCanvas);
    const win::RECT all{0, 0, 40, 30};
    // The client area is painted in the canvas colour first, so that the excluded columns have a
    // known colour to keep.
    win::FillRect(dc, &all, canvas);
    const qx::CADRE frame = two_border_frame();
    const qx::POSTAILLE position{0, 0, 30, 20};
    const qx::MARGES insets1 = insets(1, 1, 1, 1), insets2 = insets(5, 5, 5, 5);
    const win::RECT exclusion{12, 0, 16, 20};
    qx::GDI_vCadreChamp(dc, w, &frame, nullptr, &position, &insets1, &insets2, win::FALSE,
                        &exclusion);
    for (int y = 0; y < 20; ++y)
        for (int x = 12; x < 16; ++x)
            ASSERT_EQ(win::GetPixel(dc, x, y), kCanvas) << x << "," << y;
    EXPECT_EQ(win::GetPixel(dc, 1, 1), kDot);
    // Columns 11 and 16 are the direct neighbours of the exclusion, so these two lines fix both of
    // its edges to the pixel.
    EXPECT_EQ(win::GetPixel(dc, 11, 1), kOutline);
    EXPECT_EQ(win::GetPixel(dc, 16, 1), kOutline);
    EXPECT_EQ(win::GetPixel(dc, 10, 10), kFace);
    const win::HRGN probe = win::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(win::GetClipRgn(dc, probe), 0);
    win::DeleteObject(probe);
    win::ReleaseDC(w, dc);
    win::DestroyWindow(w);
}

// The transparent flag drops only the fill inside border 2. Both borders and the band between them
// are still painted.
TEST_F(Frames, ATransparentFieldPaintsNoBackgroundInsideItsBorder) {
    Canvas c(30, 20, kCanvas);
    const qx::CADRE frame = two_border_frame();
    const qx::POSTAILLE position{0, 0, 30, 20};
    const qx::MARGES insets1 = insets(1, 1, 1, 1), insets2 = insets(5, 5, 5, 5);
    qx::GDI_vCadreChamp(c.dc, 0, &frame, nullptr, &position, &insets1, &insets2, win::TRUE,
                        nullptr);
    // Border 2 is one pixel thick and starts at 6, so its inside runs from 7 to 22 across and from
    // 7 to 12 down.
    EXPECT_EQ(c.count(kCanvas, 7, 7, 23, 13), 16 * 6);
    EXPECT_EQ(c.at(6, 6), kHighlight);
    EXPECT_EQ(c.at(4, 4), kBand);
    // Column 13 lies in the columns the other tests exclude; a null exclusion leaves the outline
    // whole there.
    EXPECT_EQ(c.at(13, 1), kOutline);
}

TEST_F(Frames, AFrameWithoutBordersPaintsTheBackgroundOfBorderTwo) {
    Canvas c(10, 10, kCanvas);
    qx::CADRE frame{};
    // Neither presence byte is set, yet the background is still taken from border 2's record. The
    // second insets may be null in this case.
    write_border(frame.b + qx::cadre::Bordure2, {0, 0, 0, 0, 0, false, 0, gdi_test::kRed});
    const qx::POSTAILLE position{0, 0, 10, 8};
    const qx::MARGES m = insets(1, 2, 0, 0);
    qx::GDI_vCadreChamp(c.dc, 0, &frame, nullptr, &position, &m, nullptr, win::FALSE, nullptr);
    // Insets come as left, top, right, bottom: 1 and 2 cut from a 10 x 8 field leave x = 1 to 9
    // and y = 2 to 7, so 9 x 6 pixels. The next line checks that they are in the right place.
    EXPECT_EQ(c.count(gdi_test::kRed), 9 * 6);
    EXPECT_EQ(c.count(gdi_test::kRed, 1, 2, 10, 8), 9 * 6);
    c.clear(kCanvas);
    qx::GDI_vCadreChamp(c.dc, 0, &frame, nullptr, &position, &m, nullptr, win::TRUE, nullptr);
    EXPECT_EQ(c.count(kCanvas), 100);
}

// A width of -1 asks for the etched look: a light ring, then a dark ring moved one pixel right and
// down over it. On the 4 x 4 left by the outline, the light ring covers 2 to 4 and the dark one 3
// to 5, which leaves the corners (5, 2) and (2, 5) unpainted.
TEST_F(Frames, AnEtchedBorderIsTwoOutlinesAndTheStandardFlagDrawsTheSystemBevel) {
    Canvas c(8, 8, kCanvas);
    // Style bits and dots are left out with the standard flag, not the flag-1 outline.
    const qx::BORDURE b = border({kLight1, kDark1, -1, 3, kOutline, true, kDot, win::CLR_INVALID});
    win::RECT r{1, 1, 7, 7};
    EXPECT_TRUE(qx::GDI_vBiseauPlein(c.dc, 0, &b, nullptr, &r, 0, win::FALSE));
    // Outside outline, dots on its corners, the etched lines, the inside outline.
    expect_picture(c,
                   {"........", ".poooop.", ".olll.o.", ".oldddo.", ".oldldo.", ".o.dddo.",
                    ".poooop.", "........"},
                   {{'l', kLight1}, {'d', kDark1}, {'o', kOutline}, {'p', kDot}});
    // The outline takes 1 and the etched pair 2 on each side: 1 + 3 = 4 and 7 - 3 = 4. The
    // rectangle is then empty, so the inside outline has no room and shrinks it no further.
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.right, 4);

    Canvas s(8, 8, kCanvas);
    win::RECT q{1, 1, 7, 7};
    // The record has its own bevel colours, both outline bits and dots. With the standard flag
    // only its outline colour shows: the bevel comes in system colours and the corners stay plain.
    const qx::BORDURE wide = border({kLight1, kDark1, 2, 3, kOutline, true, kDot, win::CLR_INVALID});
    EXPECT_TRUE(qx::GDI_vBiseauPlein(s.dc, 0, &wide, nullptr, &q,
                                     qx::biseau_plein::Standard | qx::biseau_plein::Contour,
                                     win::FALSE));
    expect_picture(s,
                   {"........", ".oooooo.", ".ohhhFo.", ".ohlsFo.", ".ohssFo.", ".oFFFFo.",
                    ".oooooo.", "........"},
                   {{'o', kOutline}, {'h', kHighlight}, {'l', kLight}, {'s', kShadow}, {'F', kFrame}});
    // A null border draws nothing and answers false.
    EXPECT_FALSE(qx::GDI_vBiseauPlein(s.dc, 0, nullptr, nullptr, &q, 0, win::FALSE));
}

TEST_F(Frames, FontStyleStepsCountTheTwoLowestBits) {
    // Only bits 0 and 1 count, one step each. 0xFC has six bits set but neither of these, so it
    // gives 0; 0xFE has bit 1 and gives 1.
    const std::pair<std::uint8_t, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 0}, {0xFC, 0}, {0xFE, 1}, {0xFF, 2}};
    for (const auto& [style, steps] : cases) EXPECT_EQ(qx::GDI_nStylePolice(style), steps) << int(style);
}

TEST_F(Frames, ThicknessOfABorder) {
    struct Case {
        int width;
        std::uint8_t style;
        bool present;
        int expected;
    };
    // Thickness is the bevel width plus one for each of the two outline bits: 3 + 1 + 1 = 5. A
    // negative width counts as the 2 pixels of the etched look whatever its size, so -5 with one
    // outline gives 2 + 1 = 3. An absent border is 0 whatever its record says.
    const Case cases[] = {
        {3, 3, true, 5}, {-1, 0, true, 2}, {-5, 1, true, 3}, {2, 1, true, 3},
        {0, 2, true, 1}, {4, 0, true, 4}, {3, 3, false, 0},
    };
    for (const Case& k : cases) {
        const qx::BORDURE b = border({0, 0, k.width, k.style, 0, false, 0, win::CLR_INVALID});
        EXPECT_EQ(qx::GDI_nEpaisseurBordure(&b, k.present), k.expected)
            << k.width << "/" << int(k.style);
        win::RECT r{0, 0, 20, 20};
        // The deflate must agree with the thickness on each side, or the contents of a field would
        // overlap its border or leave a gap.
        qx::GDI_vDeflateEpaisseur(&b, &r, k.present);
        EXPECT_EQ(r.left, k.expected);
        EXPECT_EQ(r.bottom, 20 - k.expected);
    }
}

TEST_F(Frames, NestedLinesStopWhenTheRectangleIsTooSmall) {
    Canvas c(10, 12, kCanvas);
    const win::HPEN red = qx::GDI_hGetCrayon(0, 1, gdi_test::kRed);
    const win::HPEN green = qx::GDI_hGetCrayon(0, 1, gdi_test::kGreen);
    win::RECT r{2, 0, 8, 12}; // 6 wide
    // Ten rings are asked for, but each takes 2 pixels of width: 6, 4, 2, 0. The answer is the
    // number really drawn, 3, and the rectangle ends empty in width and not inverted.
    EXPECT_EQ(qx::GDI_vCadreDeflate(c.dc, 10, &r, red, green), 3);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.bottom, 9);
    // Three top-left and three bottom-right lines cover the 6-pixel width.
    for (int x = 2; x < 8; ++x)
        EXPECT_NE(c.at(x, 6), kCanvas) << x;
    // At mid-height the first pen gives the left half, x = 2 to 4, and the second pen the right
    // half, x = 5 to 7.
    EXPECT_EQ(c.at(2, 6), gdi_test::kRed);
    EXPECT_EQ(c.at(7, 6), gdi_test::kGreen);
    // One pixel is too narrow for a left and a right line, so no ring is drawn and the rectangle
    // stays as it was.
    win::RECT none{0, 0, 1, 5};
    EXPECT_EQ(qx::GDI_vCadreDeflate(c.dc, 4, &none, red, green), 0);
    EXPECT_EQ(none.right, 1);
}

TEST_F(Frames, TheBandFillLeavesTheInnerRectangle) {
    Canvas c(10, 10, kCanvas);
    const win::HBRUSH red = qx::GDI_hGetBrosseUnie(gdi_test::kRed);
    const win::RECT outer{1, 1, 9, 9};
    // With equal rectangles there is no band, and nothing may be painted.
    qx::GDI_vRemplitZone(c.dc, red, &outer, &outer);
    EXPECT_EQ(c.count(kCanvas), 100);
    const win::RECT inner{3, 2, 6, 8};
    qx::GDI_vRemplitZone(c.dc, red, &outer, &inner);
    // The outer rectangle is 8 x 8 = 64 and the inner 3 x 6 = 18, so the band around it has 46
    // pixels.
    EXPECT_EQ(c.count(gdi_test::kRed), 64 - 18);
    EXPECT_EQ(c.count(kCanvas, 3, 2, 6, 8), 18);
    // An inner rectangle reaching out of the outer one fills only the outer.
    c.clear(kCanvas);
    // Cut to the outer rectangle, this one is a strip 8 wide and 2 high, so 16 pixels stay free.
    // Row 0 and column 0 are counted as well, because strips computed from the uncut edges would
    // run out there.
    const win::RECT wide{-5, 4, 20, 6};
    qx::GDI_vRemplitZone(c.dc, red, &outer, &wide);
    EXPECT_EQ(c.count(gdi_test::kRed), 64 - 16);
    EXPECT_EQ(c.count(gdi_test::kRed, 0, 0, 10, 1), 0);
    EXPECT_EQ(c.count(gdi_test::kRed, 0, 0, 1, 10), 0);
    // An inner rectangle that does not meet the outer one: the outer is
    // filled whole and nothing outside it.
    const win::RECT apart[] = {{12, 2, 15, 5}, {-6, 2, -2, 5}, {2, 12, 5, 15}, {2, -6, 5, -2}, {20, 20, 30, 30}};
    for (const win::RECT& inner_apart : apart) {
        c.clear(kCanvas);
        qx::GDI_vRemplitZone(c.dc, red, &outer, &inner_apart);
        EXPECT_EQ(c.count(gdi_test::kRed, 1, 1, 9, 9), 64) << inner_apart.left << "," << inner_apart.top;
        EXPECT_EQ(c.count(gdi_test::kRed), 64) << inner_apart.left << "," << inner_apart.top;
    }
}

TEST_F(Frames, AGlyphDrawsAtMostTwentyFivePoints) {
    // 30 points: along row 0 from x 0 to 15, then back along row 1 from 15.
    std::uint8_t glyph[31] = {30};
    for (int i = 0; i < 16; ++i)
        glyph[1 + i] = std::uint8_t(i << 4);
    for (int i = 0; i < 14; ++i)
        glyph[17 + i] = std::uint8_t((15 - i) << 4 | 1);
    Canvas c(20, 6, kCanvas);
    // The two glyph calls take no pen and draw with the one selected in the DC.
    win::SelectObject(c.dc, qx::GDI_hGetCrayon(0, 1, gdi_test::kRed));
    EXPECT_TRUE(qx::GDI_bPolyligne(c.dc, glyph, 2, 3));
    // Point 25 is (7, 1): the line stops before it.
    EXPECT_EQ(c.at(2 + 8, 3 + 1), gdi_test::kRed);
    EXPECT_EQ(c.at(2 + 7, 3 + 1), kCanvas);
    EXPECT_EQ(c.at(2 + 6, 3 + 1), kCanvas);
    // Row 0 gives 16 pixels. Row 1 is drawn from x = 15 to 8, 8 more, since a GDI polyline leaves
    // out its last point.
    EXPECT_EQ(c.count(gdi_test::kRed), 16 + 8);
    c.clear(kCanvas);
    // This variant draws the same points one pixel further right and down: the glyph's (0, 0)
    // lands on (3, 4) instead of (2, 3).
    EXPECT_TRUE(qx::GDI_bPolyline(c.dc, glyph, 2, 3));
    EXPECT_EQ(c.at(3, 4), gdi_test::kRed);
    EXPECT_EQ(c.at(2, 3), kCanvas);
    EXPECT_EQ(c.count(gdi_test::kRed), 16 + 8);
    // Another pen is selected before the test ends, so the DC no longer holds the red one.
    win::SelectObject(c.dc, win::GetStockObject(win::BLACK_PEN));
}

TEST_F(Frames, OutlinesAndCornerDots) {
    Canvas c(6, 6, kCanvas);
    win::RECT r{1, 1, 5, 5};
    // The ring of a 4 x 4 square has 12 pixels. The rectangle then shrinks by one on each side,
    // ready for the next ring inwards.
    qx::GDI_vContourCouleur(c.dc, &r, gdi_test::kRed);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(c.count(gdi_test::kRed), 12);
    EXPECT_EQ(c.count(gdi_test::kRed, 1, 1, 5, 5), 12);
    // The dots go one pixel outside the rectangle passed in. Called with the rectangle the outline
    // has just shrunk to 2..4, they fall on the outline's own corners, 1 and 4, so the outline has
    // to come first.
    qx::GDI_vPointsCoins(c.dc, &r, gdi_test::kGreen);
    for (auto [x, y] : {std::pair{1, 1}, {1, 4}, {4, 1}, {4, 4}})
        EXPECT_EQ(c.at(x, y), gdi_test::kGreen) << x << "," << y;
    // A rectangle with no width must stay as it is; shrinking it would leave its left edge to the
    // right of its right edge.
    win::RECT empty{3, 3, 3, 6};
    qx::GDI_vContourCouleur(c.dc, &empty, gdi_test::kBlue);
    EXPECT_EQ(empty.left, 3);
    EXPECT_EQ(empty.bottom, 6);
}

TEST_F(Frames, InnerRectangleAndMarginsOfAField) {
    qx::CADRE frame = two_border_frame(); // border 1 is 3 thick, border 2 is 1
    // The margins at the start of the frame record are added to the insets passed in: left 5 + 1 =
    // 6, right 40 - 3 - 2 = 35. Border 1's thickness is not added when border 2 is present; the
    // inner rectangle only moves in by border 2's one pixel.
    qx::MARGES_vEcrit(reinterpret_cast<qx::MARGES*>(frame.b), 5, 4, 3, 2);
    const qx::POSTAILLE p{7, 8, 40, 30};
    const qx::MARGES m = insets(1, 1, 2, 2);
    win::RECT inner{}, between{};
    EXPECT_EQ(qx::GDI_pRectInterieurChamp(&p, &m, &frame, &inner, &between), &inner);
    EXPECT_EQ(between.left, 6);
    EXPECT_EQ(between.top, 5);
    EXPECT_EQ(between.right, 35);
    EXPECT_EQ(between.bottom, 26);
    EXPECT_EQ(inner.left, 7);
    EXPECT_EQ(inner.top, 6);
    EXPECT_EQ(inner.right, 34);
    EXPECT_EQ(inner.bottom, 25);
    std::int16_t margins[4];
    // The margins are the distances from the field's edges to the inner rectangle, as left, top,
    // right, bottom: 40 - 34 = 6 and 30 - 25 = 5.
    qx::GDI_vMargesChamp(&p, &frame, &m, margins);
    EXPECT_EQ(margins[0], 7);
    EXPECT_EQ(margins[1], 6);
    EXPECT_EQ(margins[2], 6);
    EXPECT_EQ(margins[3], 5);

    // Only border 1: its insets and its thickness.
    frame.b[qx::cadre::Presente2] = 0;
    qx::GDI_pRectInterieurChamp(&p, &m, &frame, &inner, nullptr);
    // The insets passed in plus 3 of thickness: 1 + 3 = 4 and 40 - 2 - 3 = 35. The frame's own
    // margins no longer count, and the second result may be null.
    EXPECT_EQ(inner.left, 4);
    EXPECT_EQ(inner.right, 35);
    // No frame: the whole field.
    qx::GDI_pRectInterieurChamp(&p, &m, nullptr, &inner, &between);
    EXPECT_EQ(inner.left, 0);
    EXPECT_EQ(inner.right, 40);
    EXPECT_EQ(between.bottom, 30);

    win::RECT r{};
    // Here the field's position does count, 7 + 40 = 47 and 8 + 30 = 38, while the inner
    // rectangles above start from the field's own corner. The conversion back must return the same
    // values.
    qx::GDI_vRectDepuisPosTaille(&p, &r);
    EXPECT_EQ(r.right, 47);
    EXPECT_EQ(r.bottom, 38);
    qx::POSTAILLE back{};
    qx::GDI_vPosTailleDepuisRect(&r, &back);
    EXPECT_EQ(back.x, 7);
    EXPECT_EQ(back.height, 30);
}

TEST_F(Frames, WhatShowsThroughAField) {
    qx::IMAGEDESC bitmap{};
    bytes::put_u32(bitmap.b, qx::imagedesc::Chargee, 0x1000);
    // All bits set means that no colour is transparent. Set before the copies below, it is shared
    // by each variant that does not change it.
    bytes::put_u32(bitmap.b, qx::imagedesc::Transparente, 0xFFFFFFFF);
    qx::IMAGEDESC metafile = bitmap;
    bytes::put_u16(metafile.b, qx::imagedesc::Genre, 6);
    qx::IMAGEDESC animated = bitmap;
    bytes::put_u16(animated.b, qx::imagedesc::Animation, 0x4000);
    qx::IMAGEDESC keyed = animated;
    bytes::put_u32(keyed.b, qx::imagedesc::Transparente, gdi_test::kRed);
    qx::IMAGEDESC unloaded{};

    const qx::CADRE both = two_border_frame();
    qx::CADRE undefined2 = both;
    // This byte is the one difference from the full frame, and it alone turns the opaque bitmap
    // into a see-through field.
    undefined2.b[qx::cadre::Fond + 5] = 0;
    qx::CADRE only1 = both;
    only1.b[qx::cadre::Presente2] = 0;
    undefined2.b[qx::cadre::Presente2] = 1;
    const qx::CADRE none{};

    struct Case {
        const char* name;
        const qx::CADRE* frame;
        const qx::IMAGEDESC* image;
        bool transparent;
    };
    // A field is opaque only if a loaded image that is no metafile and has no key colour sits in a
    // border with a defined background. Each transparent case breaks one of these conditions.
    const Case cases[] = {
        {"opaque bitmap in two defined borders", &both, &bitmap, false},
        {"opaque bitmap in border 1", &only1, &bitmap, false},
        {"animated without a key", &both, &animated, false},
        {"animated with a key", &both, &keyed, true},
        {"metafile", &both, &metafile, true},
        {"no image", &both, nullptr, true},
        {"image not loaded", &both, &unloaded, true},
        {"border 2 without background", &undefined2, &bitmap, true},
        {"no border", &none, &bitmap, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(bool(qx::GDI_bCadreTransparent(k.frame, k.image)), k.transparent) << k.name;
}

} // namespace
