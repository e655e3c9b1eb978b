// The caches and the scroll-page entry live from the instance's start to its
// end.
#include "support/host.h"

#include "drawing/gdi.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/paint.h"

#include <vector>

namespace {

// The pen handle and the cache pointer are looked at on both sides of fin, so the test sees the
// cache fill and empty within one instance.
TEST(InstanceCaches, TheInstanceSetsUpAndFreesTheCachesAndTheScrollEntry) {
    qxtest::Host host;
    ASSERT_NE(host.runtime, 0u);
    ASSERT_EQ(host.init4(nullptr), 1u);
    EXPECT_EQ(qx::GDI_nLargeurAscenseur(), win::GetSystemMetrics(win::SM_CXVSCROLL) - 2);
    EXPECT_EQ(qx::GDI_nHauteurAscenseur(), win::GetSystemMetrics(win::SM_CYHSCROLL) - 2);
    // This request puts the pen in the cache. The count of exactly 1 below holds only if no other
    // pen is cached by then.
    const win::HPEN pen = qx::GDI_hGetCrayon(int(win::PS_SOLID), 1, win::RGB(1, 2, 3));
    ASSERT_EQ(win::GetObjectType(pen), win::OBJ_PEN);
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Crayons)->count, 1);
    EXPECT_NE(qx::GDI_pChargeSetScrollInfo(), nullptr);

    // The handle kept from above now names no GDI object, so fin deletes the pen itself as well as
    // dropping its entry.
    ASSERT_EQ(host.fin(), 1u);
    EXPECT_EQ(win::GetObjectType(pen), 0u);
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Crayons)->count, 0);
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Crayons)->entries, nullptr);
}

} // namespace

namespace {

TEST(InstanceCaches, DefaultsFollowTheInstancesThreeDLook) {
    qxtest::Host host;
    ASSERT_EQ(host.init4(nullptr), 1u);
    ASSERT_NE(qx::EXE_pGetContexte(), nullptr);
    EXPECT_TRUE(qx::GDI_bAspect3D());
    // GDI_bAspect3D follows this field at the next call, with no restart of the instance.
    qx::EXE_pGetContexte()->look_3d = 0;
    EXPECT_FALSE(qx::GDI_bAspect3D());

    // A null source gives a default font, here with the 3D look off. The caller owns the block.
    auto* font = static_cast<win::LOGFONTA*>(qx::GDI_pDupliqueLogFont(nullptr));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lfHeight, 10);
    EXPECT_EQ(font->lfWeight, 700);
    qx::MEM_Libere(font);

    std::vector<std::uint8_t> bar(qx::kTailleDescBarreMessage);
    // The word at 128 follows the look at each call: 5 without 3D, 2 with it.
    qx::CHAMP_vInitDescBarreMessage(bar.data());
    EXPECT_EQ(bytes::get_u16(bar.data(), 128), 5);
    qx::EXE_pGetContexte()->look_3d = 1;
    qx::CHAMP_vInitDescBarreMessage(bar.data());
    EXPECT_EQ(bytes::get_u16(bar.data(), 128), 2);
    ASSERT_EQ(host.fin(), 1u);
}

} // namespace
