/*
 * Checks the table of memory pools, whose objects are reached by a pool number and a 16-bit
 * handle. The fixture starts the table for each of its tests, then destroys what is left and ends
 * it. Misuse does not come back as an error but ends the run, so fatal_text turns that end into an
 * exception and reads the report from the journal of message boxes. One last test works without
 * the fixture, to see the calls on a table that was never started.
 */
#include "foundation/object_pools.h"
#include "win/process.h"
#include "win/user.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace qx;

class Pools : public ::testing::Test {
protected:
    void SetUp() override {
        // The end of the run then arrives as win::ProcessExit, which fatal_text catches, instead
        // of stopping the test program.
        win::catch_exits();
        win::msgbox::clear_journal();
        MEM_vInitTablePools();
    }
    void TearDown() override {
        // Ending the table with a live pool is itself fatal, so leftovers go first. The bound of
        // 99 is well above 46, the highest pool number made here.
        for (int p = 1; p < 100; ++p)
            if (MEM_bPoolValide(p))
                MEM_vDetruitPool(p);
        MEM_vTermineTablePools();
        win::set_exit_hook({});
    }
    // Runs a misuse and answers the text of the box the fatal report showed.
    static std::string fatal_text(const std::function<void()>& misuse) {
        // Without this, a box from an earlier misuse could be taken for the present one.
        win::msgbox::clear_journal();
        try {
            misuse();
        } catch (const win::ProcessExit& e) {
            EXPECT_EQ(e.code, 3u);
            // The report's own box, before the system's box of the fatal end.
            const auto& boxes = win::msgbox::journal();
            // Walking from the newest box back passes over the system's box and stops at the
            // report.
            for (auto b = boxes.rbegin(); b != boxes.rend(); ++b)
                if (b->caption != "Fatal Application Exit")
                    return b->text;
            return "(no box)";
        }
        // Neither this text nor the one for a missing box contains what callers search for, so
        // their checks fail and show it.
        return "(the run went on)";
    }
};

TEST_F(Pools, HandlesComeDownwardsAndAFreedOneComesBackFirst) {
    int pool = MEM_nCreePool(0);
    ASSERT_EQ(pool, 1);
    EXPECT_EQ(MEM_wAlloueObjet(pool, 10), 21);
    EXPECT_EQ(MEM_wAlloueObjet(pool, 10), 20);
    EXPECT_EQ(MEM_wAlloueObjet(pool, 10), 19);
    MEM_vLibereObjet(pool, 20);
    EXPECT_FALSE(MEM_bObjetValide(pool, 20));
    EXPECT_EQ(MEM_wAlloueObjet(pool, 4), 20);
    // The reused handle has the new size 4, not the 10 of the object freed before.
    EXPECT_EQ(MEM_nTailleObjet(pool, 20), 4u);
    // Handle 0 is nothing.
    MEM_vLibereObjet(pool, 0);
    EXPECT_EQ(MEM_nTailleObjet(pool, 0), 0u);
    EXPECT_EQ(MEM_pGetObjet(pool, 0), nullptr);
    EXPECT_EQ(MEM_pGetObjet(0, 21), nullptr);
    EXPECT_EQ(MEM_pGetObjet(pool, 60000), nullptr);
}

TEST_F(Pools, GrowingKeepsEveryObject) {
    int pool = MEM_nCreePool(0);
    std::vector<std::uint16_t> handles;
    for (int k = 0; k < 50; ++k) {
        std::uint16_t h = MEM_wAlloueObjet(pool, 8);
        ASSERT_NE(h, 0);
        auto* bytes = static_cast<unsigned char*>(MEM_pGetObjet(pool, h));
        for (int b = 0; b < 8; ++b)
            EXPECT_EQ(bytes[b], 0) << "zero-filled";
        // The fill k + 1 runs from 1 to 50, so it differs for each object and from the zero fill,
        // and a mix-up after growing would show.
        std::memset(bytes, k + 1, 8);
        handles.push_back(h);
    }
    // Handles 21 down to 2 serve the first twenty objects; the next one, at index 20, makes the
    // pool grow.
    EXPECT_EQ(handles[20], 41); // the first handle of the grown part, from its top
    for (int k = 0; k < 50; ++k) {
        auto* bytes = static_cast<unsigned char*>(MEM_pGetObjet(pool, handles[k]));
        EXPECT_EQ(bytes[0], k + 1);
        EXPECT_EQ(bytes[7], k + 1);
        EXPECT_TRUE(MEM_bObjetValide(pool, handles[k]));
    }
}

TEST_F(Pools, ReallocatingAndMoving) {
    int pool = MEM_nCreePool(5);
    std::uint16_t a = MEM_wAlloueObjet(pool, 4), b = MEM_wAlloueObjet(pool, 2);
    std::memcpy(MEM_pGetObjet(pool, a), "abcd", 4);
    MEM_vRealloueObjet(pool, a, 8);
    EXPECT_EQ(MEM_nTailleObjet(pool, a), 8u);
    // The first four bytes are kept and the four added ones are zero.
    EXPECT_EQ(std::memcmp(MEM_pGetObjet(pool, a), "abcd\0\0\0\0", 8), 0);
    // The target comes first: b takes over the content and size 8 of a, and a's handle becomes
    // free.
    EXPECT_EQ(MEM_vDeplaceObjet(pool, b, a), b);
    EXPECT_EQ(MEM_nTailleObjet(pool, b), 8u);
    EXPECT_EQ(std::memcmp(MEM_pGetObjet(pool, b), "abcd", 4), 0);
    EXPECT_FALSE(MEM_bObjetValide(pool, a));
    // Moving an object onto itself must not free it.
    EXPECT_EQ(MEM_vDeplaceObjet(pool, b, b), b);
    EXPECT_TRUE(MEM_bObjetValide(pool, b));
}

TEST_F(Pools, RowsAreReusedAndTheTableGrows) {
    std::vector<int> pools;
    for (int k = 0; k < 45; ++k)
        pools.push_back(MEM_nCreePool(2));
    for (int k = 0; k < 45; ++k)
        EXPECT_EQ(pools[k], k + 1);
    MEM_vDetruitPool(7);
    MEM_vDetruitPool(3);
    EXPECT_FALSE(MEM_bPoolValide(3));
    // Rows 3 and 7 are filled before the table goes on to 46. Since 3 is both the lowest and the
    // last destroyed, this order does not tell the two rules apart.
    EXPECT_EQ(MEM_nCreePool(2), 3);
    EXPECT_EQ(MEM_nCreePool(2), 7);
    EXPECT_EQ(MEM_nCreePool(2), 46);
    EXPECT_FALSE(MEM_bPoolValide(0));
    EXPECT_FALSE(MEM_bPoolValide(200));
}

TEST_F(Pools, MisuseEndsTheRunWithAReport) {
    int pool = MEM_nCreePool(0);
    MEM_vSetInfoPool(pool, "LI01");
    // This object gets handle 21, so below 20 is a free handle and 22 lies beyond the entries.
    std::uint16_t h = MEM_wAlloueObjet(pool, 3);
    struct Case {
        const char* what;
        std::function<void()> misuse;
        const char* detail;
        // A pool that does not exist has no tag, so the report gives its number instead; a null
        // here skips the check of the name.
        const char* name;
    } cases[] = {
        {"free beyond the entries", [&] { MEM_vLibereObjet(pool, 22); }, "Handle incorrect", "LI01"},
        {"free a free handle", [&] { MEM_vLibereObjet(pool, 20); }, "Handle incorrect", "LI01"},
        {"size of a free handle", [&] { MEM_nTailleObjet(pool, 5); }, "Handle incorrect", "LI01"},
        {"reallocate in no pool", [&] { MEM_vRealloueObjet(9, h, 4); }, "Handle incorrect", "num\351ro >9<"},
        {"destroy pool 0", [&] { MEM_vDetruitPool(0); }, "Err n\2600", nullptr},
        {"tag of no pool", [&] { MEM_vSetInfoPool(12, "XX"); }, "Err n\2600", "num\351ro >12<"},
    };
    for (const auto& c : cases) {
        std::string text = fatal_text(c.misuse);
        EXPECT_NE(text.find("Le gestionnaire d'espaces dynamiques d\351tecte un probl\350me:"), std::string::npos)
            << c.what << ": " << text;
        EXPECT_NE(text.find(std::string("-->  ") + c.detail), std::string::npos) << c.what << ": " << text;
        if (c.name) {
            EXPECT_NE(text.find(std::string("Nom de l'espace:  ") + c.name), std::string::npos)
                << c.what << ": " << text;
        }
    }
    // The pool itself is still sound.
    EXPECT_TRUE(MEM_bObjetValide(pool, h));
}

TEST_F(Pools, APoolLeftAtTheEndIsFatal) {
    int pool = MEM_nCreePool(3);
    MEM_vSetInfoPool(pool, "TB");
    std::string text = fatal_text([] { MEM_vTermineTablePools(); });
    EXPECT_NE(text.find("-->  Espace pas lib\351r\351"), std::string::npos) << text;
    EXPECT_NE(text.find("Nom de l'espace:  TB"), std::string::npos) << text;
}

// A plain TEST is used because the fixture would start the table.
TEST(PoolTable, EndingWithoutAStartIsHarmless) {
    MEM_vTermineTablePools();
    EXPECT_EQ(MEM_nCreePool(5), 0);
    EXPECT_EQ(MEM_wAlloueObjet(1, 5), 0);
    EXPECT_FALSE(MEM_bPoolValide(1));
}

} // namespace
