// The caches and the scroll-page entry live from the instance's start to its
// end.
#include "support/host.h"

#include "drawing/gdi.h"
#include "win/gdi.h"
#include "win/paint.h"

namespace {

TEST(InstanceCaches, TheInstanceSetsUpAndFreesTheCachesAndTheScrollEntry) {
    qxtest::Host host;
    ASSERT_NE(host.runtime, 0u);
    ASSERT_EQ(host.init4(nullptr), 1u);
    EXPECT_EQ(qx::GDI_nLargeurAscenseur(), win::GetSystemMetrics(win::SM_CXVSCROLL) - 2);
    EXPECT_EQ(qx::GDI_nHauteurAscenseur(), win::GetSystemMetrics(win::SM_CYHSCROLL) - 2);
    const win::HPEN pen = qx::GDI_hGetCrayon(int(win::PS_SOLID), 1, win::RGB(1, 2, 3));
    ASSERT_EQ(win::GetObjectType(pen), win::OBJ_PEN);
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Crayons)->count, 1);
    EXPECT_NE(qx::GDI_pChargeSetScrollInfo(), nullptr);

    ASSERT_EQ(host.fin(), 1u);
    EXPECT_EQ(win::GetObjectType(pen), 0u);
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Crayons)->count, 0);
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Crayons)->entries, nullptr);
}

} // namespace
