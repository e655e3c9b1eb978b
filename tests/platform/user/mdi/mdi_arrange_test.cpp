// Arranging the children of an MDI client: cascade, vertical and
// horizontal tiling, and the row of minimised children.
#include "mdi_fixture.h"

using namespace win;
using test::MdiFrame;

namespace {

// The tests send an MDI client an arranging message and compare the place of its children, a
// position and size in client coordinates, with figures worked out from the client's size. A new
// child goes to the front, so the z-order is the reverse of the creation order unless a child is
// activated later. The expected places depend on this: cascading starts at the back, tiling at the
// front.
struct Place {
    int x, y, cx, cy;
    bool operator==(const Place&) const = default;
};

Place place_of(MdiFrame& f, HWND h) {
    RECT r = f.rect_in_client(h);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace

TEST(MdiArrange, CascadeStepsFromTheBackToTheActiveChild) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    HWND three = f.child("Three");
    SendMessageA(f.client, WM_MDIACTIVATE, one, 0); // z-order: one, three, two
    // Moved and resized out of line, so that the cascade has to restore its size as well as its
    // position.
    MoveWindow(two, 300, 200, 150, 100, TRUE);
    EXPECT_TRUE(SendMessageA(f.client, WM_MDICASCADE, 0, 0));
    // The step is 22 in both directions, which puts the three children at 0, 22 and 44. The active
    // child comes last and so overlaps the others.
    EXPECT_EQ(place_of(f, two), (Place{0, 0, 500, 302}));
    EXPECT_EQ(place_of(f, three), (Place{22, 22, 500, 302}));
    EXPECT_EQ(place_of(f, one), (Place{44, 44, 500, 302}));
    EXPECT_EQ(f.active(), one) << "arranging activates nothing";
    EXPECT_EQ(GetWindow(f.client, GW_CHILD), one) << "nor changes the z-order";
}

TEST(MdiArrange, TilingVerticallyAndHorizontally) {
    struct Case {
        WPARAM how;
        std::vector<Place> places; // of the children from the front
    };
    // The client is 632 x 434.
    const Case cases[] = {
        {MDITILE_VERTICAL, {{0, 0, 210, 434}, {210, 0, 210, 434}, {420, 0, 210, 434}}},
        {MDITILE_HORIZONTAL, {{0, 0, 632, 144}, {0, 144, 632, 144}, {0, 288, 632, 144}}},
    };
    // Three tiles share the client evenly and the remainder stays free: 632 / 3 = 210 leaves 2
    // pixels at the right, 434 / 3 = 144 leaves 2 at the bottom.
    for (const Case& c : cases) {
        MdiFrame f;
        HWND one = f.child("One");
        HWND two = f.child("Two");
        HWND three = f.child("Three");
        ASSERT_EQ(f.client_size().cx, 632);
        ASSERT_EQ(f.client_size().cy, 434);
        EXPECT_TRUE(SendMessageA(f.client, WM_MDITILE, c.how, 0));
        EXPECT_EQ(place_of(f, three), c.places[0]) << c.how;
        EXPECT_EQ(place_of(f, two), c.places[1]) << c.how;
        EXPECT_EQ(place_of(f, one), c.places[2]) << c.how;
        DestroyWindow(f.frame);
    }
}

TEST(MdiArrange, FourChildrenTileInTwoColumnsAndIconsKeepTheBottomRow) {
    MdiFrame f;
    HWND h[5];
    for (int i = 0; i < 5; ++i)
        h[i] = f.child(("C" + std::to_string(i)).c_str());
    ShowWindow(h[0], SW_MINIMIZE);
    // Each tile is 632 / 2 = 316 wide and (434 - 24) / 2 = 205 high. A column is filled downwards
    // before the next one starts, beginning with the front child h[4].
    SendMessageA(f.client, WM_MDITILE, MDITILE_VERTICAL, 0);
    // Four windows over 434 - 24 pixels: two columns of two.
    EXPECT_EQ(place_of(f, h[4]), (Place{0, 0, 316, 205}));
    EXPECT_EQ(place_of(f, h[3]), (Place{0, 205, 316, 205}));
    EXPECT_EQ(place_of(f, h[2]), (Place{316, 0, 316, 205}));
    EXPECT_EQ(place_of(f, h[1]), (Place{316, 205, 316, 205}));
    Place icon = place_of(f, h[0]);
    EXPECT_EQ(icon.x, 0);
    EXPECT_EQ(icon.y + icon.cy, 434);
    EXPECT_TRUE(IsIconic(h[0])) << "minimised children are not tiled";
}

TEST(MdiArrange, IconArrangeLinesUpTheMinimisedChildren) {
    MdiFrame f;
    HWND a = f.child("A");
    HWND b = f.child("B");
    f.child("C");
    ShowWindow(a, SW_MINIMIZE);
    ShowWindow(b, SW_MINIMIZE);
    // Drags one minimised child out of the row, so that arranging has something to put back.
    MoveWindow(a, 300, 100, 160, 24, TRUE);
    SendMessageA(f.client, WM_MDIICONARRANGE, 0, 0);
    // The row sits at the bottom of the client, 434 - 24 = 410. Its places are 160 wide, which
    // puts the second child at x = 160.
    EXPECT_EQ(place_of(f, b), (Place{0, 410, 160, 24}));
    EXPECT_EQ(place_of(f, a), (Place{160, 410, 160, 24}));
    // The result is the height of the row. It is 0 when the window has no minimised children or
    // the handle names no window.
    EXPECT_EQ(ArrangeIconicWindows(f.client), 24u);
    EXPECT_EQ(ArrangeIconicWindows(f.frame), 0u) << "no minimised child there";
    EXPECT_EQ(ArrangeIconicWindows(0xBAD), 0u);
}

// With no children both messages answer zero, where the tests above get a nonzero answer for the
// same requests.
TEST(MdiArrange, NothingToArrangeAnswersFalse) {
    MdiFrame f;
    EXPECT_FALSE(SendMessageA(f.client, WM_MDICASCADE, 0, 0));
    EXPECT_FALSE(SendMessageA(f.client, WM_MDITILE, 0, 0));
}
