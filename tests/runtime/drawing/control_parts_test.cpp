// Parts of the runtime's own controls: the contains test on the edges; the
// raised and sunken 3-D box pixel for pixel; resource bitmaps whose last
// grey, white and light grey among the first 16 entries follow the button
// colours; a double sprite masked by magenta in both images, moved with its
// background restored; the arrows, plus and minus of the spin button.
#include "drawing_kit.h"

#include "drawing/control_parts.h"
#include "win/module.h"
#include "win/syscolors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using drawing_test::Canvas;
using Points = std::set<std::pair<int, int>>;

// Draws the parts of the runtime's controls on small canvases and checks them pixel by pixel.
// Canvases start in a green that the drawn shapes don't use, so untouched pixels can be told from
// drawn ones. Results are compared as rows of letters, as sets of points of one colour, or against
// a snapshot taken before drawing. The bitmap and sprite tests load their images from the
// resources of the running module.
constexpr win::COLORREF kBack = win::RGB(0, 200, 0);
constexpr win::COLORREF kRed = win::RGB(255, 0, 0), kBlue = win::RGB(0, 0, 255);

class ControlParts : public drawing_test::Drawing {
protected:
    // A null name gives the handle of the running executable, so bitmaps 201 and 202 must be
    // linked into the test program. This call takes no reference, so nothing is freed.
    win::HMODULE module = win::GetModuleHandleA(nullptr);
};

// The canvas as rows of letters: the colour of each letter in `key`, '.'
// for the background and '?' for anything else.
std::vector<std::string> picture(const Canvas& c, const std::vector<std::pair<char, win::COLORREF>>& key) {
    std::vector<std::string> rows;
    for (int y = 0; y < c.h; ++y) {
        std::string row;
        for (int x = 0; x < c.w; ++x) {
            char letter = c.at(x, y) == kBack ? '.' : '?';
            // The loop doesn't stop at a match, so the last key entry with the pixel's colour
            // wins, and a key entry equal to kBack would replace the '.'.
            for (const auto& [k, colour] : key)
                if (c.at(x, y) == colour) letter = k;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// Collects the coordinates as a set, so a comparison ignores the scan order but fails on an extra
// pixel as well as on a missing one.
Points points_of(const Canvas& c, win::COLORREF colour) {
    Points p;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.at(x, y) == colour) p.insert({x, y});
    return p;
}

TEST_F(ControlParts, TheContainsTestLeavesOutTheRightAndBottomEdges) {
    const qx::CZoneRect r(10, 20, 5, 4);
    struct Case {
        int x, y;
        bool inside;
    };
    // With origin (10, 20) and size 5 by 4, x runs from 10 to 14 and y from 20 to 23. The point
    // (14, 23) is the last one inside; 15 = 10 + 5 and 24 = 20 + 4 are already out.
    const Case cases[] = {{10, 20, true}, {14, 23, true}, {15, 20, false}, {10, 24, false},
                          {9, 21, false}, {12, 19, false}, {15, 24, false}};
    for (const Case& c : cases) EXPECT_EQ(r.bContient(c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
    EXPECT_EQ(r.nLargeur(), 5);
    EXPECT_EQ(r.nHauteur(), 4);
}

TEST_F(ControlParts, RaisedAndSunkenBoxes) {
    // The colours differ from each other, from black and from the canvas green, so each letter in
    // the picture stands for one colour.
    const qx::CCouleur face(10, 20, 30), light(200, 210, 220), shadow(90, 80, 70);
    const std::vector<std::pair<char, win::COLORREF>> key = {{'F', face.dwGetRGB()},
                                                             {'L', light.dwGetRGB()},
                                                             {'S', shadow.dwGetRGB()},
                                                             {'K', win::RGB(0, 0, 0)}};
    struct Case {
        bool sunken;
        std::vector<std::string> rows;
    };
    // Raised, black takes the whole right column and bottom row, with the shadow one pixel inside
    // it. Sunken, the shadow runs along the top and left with black inside it, and the light line
    // ends one pixel short: the bottom row, and the right column below row 0, stay background.
    const Case cases[] = {{false, {"LLLLLK", "LFFFSK", "LFFFSK", "LSSSSK", "KKKKKK"}},
                          {true, {"SSSSSS", "SKKKK.", "SKFFL.", "SLLLL.", "......"}}};
    for (const Case& k : cases) {
        Canvas c(6, 5, kBack);
        const qx::CZoneRect box(0, 0, 6, 5);
        box.Dessine3D(c.dc, k.sunken ? win::TRUE : win::FALSE, face, light, shadow);
        EXPECT_EQ(picture(c, key), k.rows) << (k.sunken ? "sunken" : "raised");
    }
}

TEST_F(ControlParts, AResourceBitmapFollowsTheButtonColoursInItsLastEntries) {
    // The strip's pixels show entries 1 (white), 4 (white), 2 (grey), 5
    // (grey), 3 (light grey), 6 (light grey), 7 and 0.
    const win::COLORREF highlight = win::RGB(250, 240, 230), shadow = win::RGB(60, 50, 40), face = win::RGB(1, 2, 3);
    const int indices[] = {win::COLOR_BTNHIGHLIGHT, win::COLOR_BTNSHADOW, win::COLOR_BTNFACE};
    const win::COLORREF colours[] = {highlight, shadow, face};
    // The system colours must change before the bitmap is built, because the entries are
    // recoloured as it loads.
    ASSERT_TRUE(win::set_sys_colors(3, indices, colours));
    qx::CBitmapSys bitmap(module, win::MAKEINTRESOURCEA(201));
    ASSERT_NE(bitmap.hBitmap(), 0u);
    // For each colour the last matching entry is taken: white is in 1 and 4, grey in 2 and 5,
    // light grey in 3 and 6, which gives 4, 5 and 6.
    EXPECT_EQ(bitmap.nEntreeSurbrillance(), 4);
    EXPECT_EQ(bitmap.nEntreeOmbre(), 5);
    EXPECT_EQ(bitmap.nEntreeFace(), 6);
    Canvas c(8, 1, kBack);
    {
        Canvas source(1, 1);
        const win::HGDIOBJ old = win::SelectObject(source.dc, bitmap.hBitmap());
        win::BitBlt(c.dc, 0, 0, 8, 1, source.dc, 0, 0, win::SRCCOPY);
        // The bitmap has to leave the device context before the canvas goes and before Recharge
        // below, since GDI won't delete a bitmap that is still selected.
        win::SelectObject(source.dc, old);
    }
    // The pixels come in pairs of the same original colour: the first of each pair keeps it and
    // the second shows the system colour. Entries 7 and 0 are untouched.
    const win::COLORREF expected[] = {win::RGB(255, 255, 255), highlight, win::RGB(128, 128, 128), shadow,
                                      win::RGB(192, 192, 192), face, win::RGB(0x12, 0x34, 0x56), win::RGB(0, 0, 0)};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.at(x, 0), expected[x]) << x;

    win::reset_sys_colors();
    bitmap.Recharge();
    ASSERT_NE(bitmap.hBitmap(), 0u);
    // A resource that doesn't exist leaves a handle of 0, which callers have to test for.
    const qx::CBitmapSys missing(module, win::MAKEINTRESOURCEA(299));
    EXPECT_EQ(missing.hBitmap(), 0u);
}

TEST_F(ControlParts, AMovedSpriteLeavesNoTraceAndShowsThroughItsMagenta) {
    Canvas c(20, 10, kBack);
    // A background that is not plain, so that restoring it is seen.
    for (int x = 0; x < 20; ++x) win::SetPixel(c.dc, x, x % 10, win::RGB(x * 10, 0, 99));
    const auto before = picture(c, {});
    // Indexed row first, [y][x], the other way round from c.at(x, y).
    std::vector<std::vector<win::COLORREF>> snapshot(10, std::vector<win::COLORREF>(20));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) snapshot[std::size_t(y)][std::size_t(x)] = c.at(x, y);

    qx::CSpriteMasque sprite;
    ASSERT_TRUE(sprite.bChargeRessource(module, 202));
    EXPECT_EQ(sprite.width, 4) << "two images side by side";
    EXPECT_EQ(sprite.height, 4);
    sprite.Set(2, 2, 4, 4);
    ASSERT_TRUE(sprite.Dessine(c.dc, win::FALSE, win::FALSE));
    // Pixel (2, 2) lies on the coloured diagonal, so its colour proves that the real background
    // shows through and not a flat fill.
    EXPECT_EQ(c.at(2, 2), snapshot[2][2]) << "magenta shows the background";
    EXPECT_EQ(c.at(3, 2), kRed);
    EXPECT_EQ(c.at(5, 5), kRed);

    // Moves the rectangle from (2, 2) to (12, 5) without drawing. The next Dessine therefore has
    // to restore the old place from what the sprite saved on its first draw.
    sprite.Decale(10, 3);
    ASSERT_TRUE(sprite.Dessine(c.dc, win::TRUE, win::TRUE));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Only the new place, x 12 to 15 and y 5 to 8, is skipped, so the old place is
            // compared with the snapshot too.
            if (sprite.bContient(x, y)) continue;
            ASSERT_EQ(c.at(x, y), snapshot[std::size_t(y)][std::size_t(x)]) << "trace at " << x << "," << y;
        }
    // The second image: magenta at (1, 1) and (3, 3) of it.
    EXPECT_EQ(c.at(12 + 1, 5 + 1), snapshot[6][13]);
    EXPECT_EQ(c.at(12 + 3, 5 + 3), snapshot[8][15]);
    EXPECT_EQ(c.at(12, 5), kBlue);
    EXPECT_EQ(c.at(12 + 2, 5 + 1), kBlue);

    // By now the saved background is that of the new place, so putting it back must return the
    // whole canvas to the snapshot.
    sprite.RestaureFond(c.dc);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(c.at(x, y), snapshot[std::size_t(y)][std::size_t(x)]) << x << "," << y;
}

TEST_F(ControlParts, ASpriteWithoutBitmapIsARaisedBox) {
    Canvas c(6, 5, kBack);
    qx::CSpriteMasque sprite;
    // A bitmap handle of 0 makes Dessine fall back to the raised box, here in the system's button
    // colours.
    sprite.SetBitmap(0);
    sprite.Set(0, 0, 6, 5);
    EXPECT_TRUE(sprite.Dessine(c.dc, win::FALSE, win::FALSE));
    const std::vector<std::string> raised = {"LLLLLK", "LFFFSK", "LFFFSK", "LSSSSK", "KKKKKK"};
    EXPECT_EQ(picture(c, {{'F', drawing_test::kFace},
                          {'L', drawing_test::kHighlight},
                          {'S', drawing_test::kShadow},
                          {'K', win::RGB(0, 0, 0)}}),
              raised);
}

TEST_F(ControlParts, TheSpinButtonsSymbols) {
    // A 9 x 9 button with a margin of 2: s = 5, so three lines.
    struct Case {
        int direction;
        std::int32_t mode;
        Points pixels;
    };
    // In mode 0 the arrow grows from its tip in lines of 1, 3 and 5 pixels: up has its tip at (3,
    // 3) and its base on y = 5, x 1 to 5. In mode 1 up and right give a plus, down and left a
    // minus; the plus is the minus, (2, 3) to (4, 3), with (3, 2) and (3, 4) added.
    const Case cases[] = {
        {qx::CBoutonFleche::Haut, 0, {{3, 3}, {2, 4}, {3, 4}, {4, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {qx::CBoutonFleche::Bas, 0, {{3, 5}, {2, 4}, {3, 4}, {4, 4}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {qx::CBoutonFleche::Gauche, 0, {{3, 3}, {4, 2}, {4, 3}, {4, 4}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}},
        {qx::CBoutonFleche::Droite, 0, {{5, 3}, {4, 2}, {4, 3}, {4, 4}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {qx::CBoutonFleche::Haut, 1, {{2, 3}, {3, 3}, {4, 3}, {3, 2}, {3, 4}}},
        {qx::CBoutonFleche::Droite, 1, {{2, 3}, {3, 3}, {4, 3}, {3, 2}, {3, 4}}},
        {qx::CBoutonFleche::Bas, 1, {{2, 3}, {3, 3}, {4, 3}}},
        {qx::CBoutonFleche::Gauche, 1, {{2, 3}, {3, 3}, {4, 3}}},
    };
    const qx::CCouleur ink(200, 0, 100);
    for (const Case& k : cases) {
        Canvas c(9, 9, kBack);
        qx::CBoutonFleche button;
        button.Set(0, 0, 9, 9);
        button.mode = k.mode;
        button.DessineSymbole(c.dc, k.direction, 2, ink);
        EXPECT_EQ(points_of(c, ink.dwGetRGB()), k.pixels) << "direction " << k.direction << " mode " << k.mode;
    }
}

TEST_F(ControlParts, APressedButtonShiftsItsArrowAndADisabledOneIsEmbossed) {
    qx::CBoutonFleche button;
    button.Set(0, 0, 9, 9);
    const Points up = {{3, 3}, {2, 4}, {3, 4}, {4, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    // The expected offset is one pixel right and one down, used for the pressed arrow and for the
    // highlight of the disabled one.
    auto shifted = [](const Points& p) {
        Points out;
        for (const auto& [x, y] : p) out.insert({x + 1, y + 1});
        return out;
    };
    const win::COLORREF text = win::GetSysColor(win::COLOR_BTNTEXT);
    // Inside the frame's lines (the sunken look's black ones at row and
    // column 1 included).
    auto interior = [](const Canvas& c, win::COLORREF colour, int from = 1) {
        Points p;
        // Columns and rows 0, 7 and 8 belong to the frame and are left out, because the frame can
        // share a colour with the arrow.
        for (const auto& point : points_of(c, colour))
            if (point.first >= from && point.first <= 6 && point.second >= from && point.second <= 6) p.insert(point);
        return p;
    };
    {
        Canvas c(9, 9, kBack);
        button.Dessine(c.dc, qx::CBoutonFleche::Haut, win::FALSE, win::FALSE, 2);
        EXPECT_EQ(interior(c, text), up);
    }
    {
        Canvas c(9, 9, kBack);
        button.Dessine(c.dc, qx::CBoutonFleche::Haut, win::TRUE, win::FALSE, 2);
        // Starting from 2 drops the sunken frame's black lines. No arrow pixel is lost, as the
        // shifted arrow covers x 2 to 6 and y 4 to 6.
        EXPECT_EQ(interior(c, text, 2), shifted(up)) << "pressed";
        // The shift applies to the drawing only. If it stayed in the button's position, each
        // pressed redraw would move it further.
        EXPECT_EQ(button.x, 0) << "the button stays where it is";
    }
    {
        Canvas c(9, 9, kBack);
        button.Dessine(c.dc, qx::CBoutonFleche::Haut, win::FALSE, win::TRUE, 2);
        EXPECT_EQ(interior(c, drawing_test::kShadow), up) << "disabled: the shadow on top";
        // The highlight arrow lies one pixel down and right, under the shadow one. Rows 4 and 5 of
        // it are covered by the shadow arrow, so only the five pixels (2, 6) to (6, 6) must show
        // the highlight.
        Points highlight_only;
        for (const auto& p : shifted(up))
            if (!up.count(p)) highlight_only.insert(p);
        for (const auto& [x, y] : highlight_only) EXPECT_EQ(c.at(x, y), drawing_test::kHighlight) << x << "," << y;
    }
}

} // namespace
