// The window library's command entry driven directly.
#include "functions/window_library.h"

#include "support/frame_kit.h"
#include "functions/pending.h"
#include "language/vm/errors.h"
#include "layer/arena.h"
#include "win/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qx {
namespace {

DESCRVARIABLE variable(std::uint16_t row) {
    DESCRVARIABLE out{};
    DEMANDEVARIABLE request{nullptr, &out};
    EXPECT_EQ(QRBIB3_bCommande(libcmd::Variable, row, &request), 1u);
    return out;
}

TEST(WindowLibrary, CommandMap) {
    for (std::int16_t c : {7, 13, 14})
        EXPECT_EQ(QRBIB3_bCommande(c, 0, nullptr), 1u) << c;
    for (std::int16_t c : {0, 4, 5, 6, 10, 12, 15, -3})
        EXPECT_EQ(QRBIB3_bCommande(c, 0, nullptr), 0u) << c;
}

TEST(WindowLibrary, OpensDescribesBindsAndCloses) {
    const std::size_t blocks = win::global_blocks_live();
    LIBRAIRIE slot{};
    slot.context = &slot; // cleared by the open
    ASSERT_EQ(QRBIB3_bCommande(libcmd::Open, 0, &slot), 1u);
    EXPECT_EQ(slot.context, nullptr);
    ASSERT_EQ(QRBIB3_bCommande(libcmd::Describe, 0, &slot), 1u);
    EXPECT_EQ(slot.number, libnum::Window);
    EXPECT_STREQ(slot.trace_file, "c:\\qlibib3.txt");
    EXPECT_EQ(slot.functions.count, 163);
    EXPECT_EQ(slot.variables.count, 9);
    EXPECT_EQ(slot.first_extension, 100);
    EXPECT_EQ(slot.last_extension, 102);

    ASSERT_EQ(QRBIB3_bCommande(libcmd::BindVariables, 0, nullptr), 1u);
    struct Case {
        std::uint8_t type;
        std::uint16_t size;
    } expected[9] = {{5, 4}, {5, 4}, {5, 4}, {5, 4}, {3, 2}, {15, 21}, {15, 4}, {15, 31}, {15, 21}};
    for (std::uint16_t i = 0; i < 9; ++i) {
        const DESCRVARIABLE d = variable(i);
        EXPECT_TRUE(win::arena::contains(d.storage)) << i;
        EXPECT_EQ(d.type, expected[i].type) << i;
        EXPECT_EQ(d.size, expected[i].size) << i;
        std::memset(d.storage, 0x41, d.size); // each fits its storage
    }
    EXPECT_STREQ(kQrbib3Variables[8].french, "AccepteFinSession");
    // Binding again clears the values.
    ASSERT_EQ(QRBIB3_bCommande(libcmd::BindVariables, 0, nullptr), 1u);
    EXPECT_EQ(static_cast<const char*>(variable(7).storage)[0], 0);
    DESCRVARIABLE out{};
    DEMANDEVARIABLE request{nullptr, &out};
    EXPECT_EQ(QRBIB3_bCommande(libcmd::Variable, 9, &request), 0u);

    ASSERT_EQ(QRBIB3_bCommande(libcmd::Close, 0, nullptr), 1u);
    EXPECT_EQ(kQrbib3Variables[0].d.storage, nullptr);
    EXPECT_EQ(win::global_blocks_live(), blocks);
}

TEST(WindowLibrary, RowsWithoutEffectAndRowsNotBuilt) {
    test::Frame fusionne(1);
    fusionne.text(1, "x");
    EXPECT_FALSE(kQrbib3Fonctions[42].handler(fusionne.f)); // reported as a syntax not processed
    EXPECT_EQ(cadre_u32(fusionne.f, cadre::Error), 0u);

    test::Frame ouvre(1);
    cadre_set_u16(ouvre.f, cadre::Function, 35);
    EXPECT_FALSE(kQrbib3Fonctions[34].handler(ouvre.f));
    EXPECT_EQ(cadre_u32(ouvre.f, cadre::Error), msg::NonDisponible);
}

} // namespace
} // namespace qx
