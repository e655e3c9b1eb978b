// The growable pointer array.
#include "foundation/tabptr.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qx::CTabPtr;

TEST(TabPtr, AutomaticGrowth) {
    CTabPtr t;
    EXPECT_EQ(t.nGetNbElement(), 0);
    EXPECT_EQ(t.nAjoute(11), 0);
    EXPECT_EQ(t.nGetCapacite(), 1);
    // The second append finds the single slot taken. An eighth of 1 is 0, raised to the minimum
    // step of 4, so the capacity becomes 5.
    EXPECT_EQ(t.nAjoute(22), 1);
    EXPECT_EQ(t.nGetCapacite(), 5);
    // From index 2 on, each item equals its index, so the checks after the growth show that the
    // items kept their places.
    for (int i = 2; i < 8000; ++i)
        t.nAjoute(static_cast<CTabPtr::Item>(i));
    // Full at 8000 items: the next append adds an eighth.
    t.bSetTaille(t.nGetCapacite(), -1);
    const int full = t.nGetCapacite();
    t.nAjoute(1);
    EXPECT_EQ(t.nGetCapacite(), full + std::min(1024, std::max(4, full / 8)));
    EXPECT_EQ(t.pGetElement(0), 11u);
    EXPECT_EQ(t.pGetElement(1), 22u);
    EXPECT_EQ(t.pGetElement(7999), 7999u);
}

TEST(TabPtr, StepOfEightThousandAndNineThousand) {
    // The step is an eighth of the count, held between 4 and 1024: 8000 gives 1000, while 9000
    // would give 1125 and is cut to 1024.
    struct Case {
        int count, step;
    } cases[] = {{8000, 1000}, {9000, 1024}, {32, 4}, {40, 5}};
    for (const auto& c : cases) {
        CTabPtr t;
        t.bSetTaille(c.count, -1); // exactly c.count items, full
        t.nAjoute(1);
        EXPECT_EQ(t.nGetCapacite(), c.count + c.step) << c.count;
        EXPECT_EQ(t.nGetNbElement(), c.count + 1);
    }
}

TEST(TabPtr, InsertRemoveSearch) {
    CTabPtr t;
    // Inserting past the end is allowed: the ten slots before index 10 are created and read as 0.
    EXPECT_TRUE(t.bInsere(10, 7, 1));
    EXPECT_EQ(t.nGetNbElement(), 11);
    EXPECT_EQ(t.nGetPas(), 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(t.pGetElement(i), 0u);
    EXPECT_EQ(t.pGetElement(10), 7u);

    t.bSetElement(3, 5);
    t.bSetElement(6, 5);
    // The value sits at 3 and 6; the search answers the lowest index.
    EXPECT_EQ(t.nCherche(5), 3);
    EXPECT_EQ(t.nCherche(99), -1);
    EXPECT_TRUE(t.bInsere(3, 9, 2)); // 0 0 0 9 9 5 0 0 5 0 0 0 7
    EXPECT_EQ(t.nGetNbElement(), 13);
    EXPECT_EQ(t.pGetElement(3), 9u);
    EXPECT_EQ(t.pGetElement(4), 9u);
    EXPECT_EQ(t.pGetElement(5), 5u);
    EXPECT_EQ(t.pGetElement(12), 7u);

    t.Supprime(3, 2);
    EXPECT_EQ(t.nGetNbElement(), 11);
    EXPECT_EQ(t.pGetElement(3), 5u);
    // Past the count: only what exists goes.
    t.Supprime(9, 100);
    EXPECT_EQ(t.nGetNbElement(), 9);
    // A start past the end or below zero removes nothing.
    t.Supprime(50, 1);
    t.Supprime(-1, 1);
    EXPECT_EQ(t.nGetNbElement(), 9);
    t.Vide();
    EXPECT_EQ(t.nGetNbElement(), 0);
    EXPECT_EQ(t.nGetCapacite(), 0);
}

TEST(TabPtr, ShrinkAndGrowZeroesItems) {
    CTabPtr t;
    for (int i = 1; i <= 10; ++i)
        t.nAjoute(static_cast<CTabPtr::Item>(i));
    t.bSetTaille(3, -1);
    // Slots 3 to 7 held 4 to 8 before the shrink; growing again must not bring those values back.
    t.bSetTaille(8, -1);
    EXPECT_EQ(t.pGetElement(2), 3u);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(t.pGetElement(i), 0u);
}

} // namespace
