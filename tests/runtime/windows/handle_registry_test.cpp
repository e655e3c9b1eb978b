// The registry of window handles: sorted insertion found by bisection,
// updates, removal and growth past the first capacity.
#include "kit.h"

#include "windows/handle_registry.h"

namespace {

using namespace qx;

class Registry : public test::WindowKit {};

// The instance holds the hidden timer window's record from its start.
TEST_F(Registry, InsertsBelowAboveAndUpdatesADuplicate) {
    int a = 0, b = 0, c = 0, d = 0;
    const int base = FEN_nNbHwnd();
    ASSERT_EQ(base, 1);
    struct Step {
        win::HWND handle;
        void* object;
        int count_after;
    } steps[] = {
        {500, &a, 1}, // into an empty registry
        {100, &b, 2}, // below every other handle
        {900, &c, 3}, // above every other handle
        {700, &d, 4}, // between two
        {100, &d, 4}, // a duplicate updates its record
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(FEN_bEnregistreHwnd(s.handle, kTagRegistre, s.object));
        EXPECT_EQ(FEN_nNbHwnd(), base + s.count_after) << s.handle;
    }
    EXPECT_EQ(FEN_pGetObjetHwnd(100), &d);
    EXPECT_EQ(FEN_pGetObjetHwnd(500), &a);
    EXPECT_EQ(FEN_pGetObjetHwnd(700), &d);
    EXPECT_EQ(FEN_pGetObjetHwnd(900), &c);
    EXPECT_EQ(FEN_pGetObjetHwnd(600), nullptr);
    EXPECT_EQ(FEN_pGetObjetHwnd(50), nullptr);
    EXPECT_EQ(FEN_pGetObjetHwnd(1000), nullptr);

    EXPECT_TRUE(FEN_bRetireHwnd(500));
    EXPECT_FALSE(FEN_bRetireHwnd(500));
    EXPECT_EQ(FEN_pGetObjetHwnd(700), &d);
    EXPECT_TRUE(FEN_bRetireHwnd(100));
    EXPECT_TRUE(FEN_bRetireHwnd(900));
    EXPECT_TRUE(FEN_bRetireHwnd(700));
    // Removing what is not there.
    EXPECT_EQ(FEN_nNbHwnd(), base);
    EXPECT_FALSE(FEN_bRetireHwnd(700));
    EXPECT_EQ(FEN_pGetObjetHwnd(700), nullptr);
}

TEST_F(Registry, GrowsPastItsFirstCapacityAfterMessage37) {
    const int first = FEN_nCapaciteRegistre();
    ASSERT_EQ(first, kCroissanceRegistre);
    const int base = FEN_nNbHwnd();
    static int objects[2600];
    // Handles inserted from the top down: every insert shifts the records.
    for (int i = first - base; i >= 1; --i)
        ASSERT_TRUE(FEN_bEnregistreHwnd(static_cast<win::HWND>(10 * i), kTagRegistre, &objects[i]));
    EXPECT_EQ(qxtest::boxes_with("Trop d'applications"), 0);
    ASSERT_TRUE(FEN_bEnregistreHwnd(5, kTagRegistre, &objects[0]));
    EXPECT_EQ(qxtest::boxes_with("Trop d'applications"), 1);
    EXPECT_EQ(FEN_nCapaciteRegistre(), first + kCroissanceRegistre);
    EXPECT_EQ(FEN_nNbHwnd(), first + 1);
    for (int i = 1; i <= first - base; ++i) ASSERT_EQ(FEN_pGetObjetHwnd(static_cast<win::HWND>(10 * i)), &objects[i]);
    EXPECT_EQ(FEN_pGetObjetHwnd(5), &objects[0]);
    for (int i = 1; i <= first - base; ++i) FEN_bRetireHwnd(static_cast<win::HWND>(10 * i));
    FEN_bRetireHwnd(5);
    EXPECT_EQ(FEN_nNbHwnd(), base);
}

} // namespace
