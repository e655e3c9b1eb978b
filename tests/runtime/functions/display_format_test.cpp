// The display-format switch: FormatAffichage from the language and the
// export set and answer the previous state.
#include "functions/display_format.h"

#include "language/values/value.h"
#include "support/frame_kit.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::Frame;

TEST(DisplayFormat, FormatAffichageAndTheExportShareTheSwitch) {
    // The switch outlives a single call, so it is cleared before the table, whose first row
    // expects a previous state of 0.
    MASQUE_vRazFormatAffichage();
    // Rows depend on their order: each previous equals the now of the row before. Both 5 and -1
    // store 1, so the language function reduces a nonzero argument to 1, while the export below
    // stores 7 as it is.
    struct Step {
        std::int16_t n;
        std::uint16_t previous, now;
    } steps[] = {{5, 0, 1}, {-1, 1, 1}, {0, 1, 0}, {0, 0, 0}};
    for (const Step& s : steps) {
        Frame f(1, 0, kind::Boolean);
        f.value<std::int16_t>(1, s.n, type::I16);
        ASSERT_TRUE(QRSTD_bFormatAffichage(f.f));
        EXPECT_EQ(f.result_u16(), s.previous) << s.n;
        EXPECT_EQ(MASQUE_bGetFormatAffichage(), s.now) << s.n;
    }
    EXPECT_EQ(bSetFormatAffichage(7), 0);
    EXPECT_EQ(MASQUE_bGetFormatAffichage(), 7u) << "the export keeps the value it is given";
    Frame f(1, 0, kind::Boolean);
    f.value<std::int16_t>(1, 0, type::I16);
    ASSERT_TRUE(QRSTD_bFormatAffichage(f.f));
    EXPECT_EQ(f.result_u16(), 1) << "any value on answers TRUE";
    // Clears the state again, so the 0 expected below does not come from the last call alone.
    MASQUE_vRazFormatAffichage();
    EXPECT_EQ(MASQUE_bGetFormatAffichage(), 0u);
}

} // namespace
} // namespace qx
