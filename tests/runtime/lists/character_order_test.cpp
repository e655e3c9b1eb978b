// The character sort order: the rank each character takes when one-character
// texts are sorted by a sorted list box.
#include "lists/character_order.h"

#include "win/user.h"
#include "win/window.h"

#include <gtest/gtest.h>

namespace {

using namespace qx;

TEST(CharacterOrder, RanksFollowTheSortedListAndAreBuiltOnce) {
    const win::HWND parent = win::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 50, 50, 0, 0, 0, nullptr);
    ASSERT_NE(parent, 0u);
    ASSERT_TRUE(TABLE_bConstruitOrdreCaracteres(parent));
    const std::uint8_t* rank = TABLE_pGetOrdreCaracteres();
    ASSERT_NE(rank, nullptr);
    // Code 0 is the empty text, first of all; letters sort without case and
    // in alphabetical order; every rank is taken once.
    EXPECT_EQ(rank[0], 0);
    EXPECT_LT(rank['a'], rank['b']);
    EXPECT_LT(rank['B'], rank['c']);
    EXPECT_LT(rank['y'], rank['Z']);
    EXPECT_EQ(rank['A'] + 1 == rank['a'] || rank['a'] + 1 == rank['A'], true) << "a letter beside its other case";
    bool seen[256] = {};
    for (int c = 0; c < 256; ++c) {
        EXPECT_FALSE(seen[rank[c]]) << "rank " << int(rank[c]) << " twice";
        seen[rank[c]] = true;
    }
    // A second build keeps the order, and needs no window any more.
    EXPECT_TRUE(TABLE_bConstruitOrdreCaracteres(0));
    EXPECT_EQ(TABLE_pGetOrdreCaracteres(), rank);
    win::DestroyWindow(parent);
}

} // namespace
