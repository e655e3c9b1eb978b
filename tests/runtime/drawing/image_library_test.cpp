// The image library's load: its version, its entries, its instance start,
// and a failed load never tried again.
#include "support/host.h"

#include "drawing/image_library.h"

#include <gtest/gtest.h>

namespace {

using Value = int (*)();

// Follows the module state: 0 is not loaded, 1 is loaded. The module's own count of active
// instances shows whether its start ran, and how often.
TEST(ImageLibrary, TheStandInLoadsStartsAndUnloads) {
    qxtest::Host host;
    ASSERT_EQ(host.init(), 1u);
    EXPECT_EQ(qx::IMAGE_nEtatModule(), 0);
    ASSERT_EQ(qx::IMAGE_bChargeModule(), win::TRUE);
    EXPECT_EQ(qx::IMAGE_nEtatModule(), 1);
    // A loaded module must resolve every name in the table.
    for (std::size_t i = 0; i < qx::kNbEntreesImage; ++i)
        EXPECT_NE(qx::IMAGE_pEntree(qx::kEntreesImage[i]), nullptr) << qx::kEntreesImage[i];
    auto count = reinterpret_cast<Value>(win::GetProcAddress(win::GetModuleHandleA("QX553IMG.DLL"), "IMG_nInstancesActives"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);
    using Type = std::int32_t (*)(std::uint32_t, const void*, std::int32_t, std::uint32_t);
    EXPECT_EQ(reinterpret_cast<Type>(qx::IMAGE_pEntree("nIMG_TypeImage2"))(0, "A.PNG", 0, 0), -1);
    // A second request succeeds without starting another instance, as the unchanged count shows.
    EXPECT_EQ(qx::IMAGE_bChargeModule(), win::TRUE) << "loaded once";
    EXPECT_EQ(count(), 1);
    qx::IMAGE_vDechargeModule();
    EXPECT_EQ(qx::IMAGE_nEtatModule(), 0);
    EXPECT_EQ(win::GetModuleHandleA("QX553IMG.DLL"), 0u);
    // After the unload, looking up an entry gives null, not a stale address.
    EXPECT_EQ(qx::IMAGE_pEntree("nIMG_TypeImage2"), nullptr);
    // Loaded again, it is unloaded by the instance's end.
    ASSERT_EQ(qx::IMAGE_bChargeModule(), win::TRUE);
    // Ending the host has to unload the module without an explicit call.
    host.fin();
    EXPECT_EQ(qx::IMAGE_nEtatModule(), 0);
    EXPECT_EQ(win::GetModuleHandleA("QX553IMG.DLL"), 0u);
}

// State -1 records a failed load. It blocks later loads, even of QXIMGNOOPT.DLL, which loads
// without trouble in another test, and so the user sees a single message box.
TEST(ImageLibrary, AnOldVersionIsReportedOnceAndNeverRetried) {
    qxtest::Host host;
    ASSERT_EQ(host.init(), 1u);
    win::msgbox::clear_journal();
    EXPECT_EQ(qx::IMAGE_bChargeModuleNomme("QXIMGOLD.DLL"), win::FALSE);
    EXPECT_EQ(qx::IMAGE_nEtatModule(), -1);
    EXPECT_EQ(qxtest::boxes_with("QXIMGOLD.DLL est trop ancienne"), 1);
    EXPECT_EQ(win::GetModuleHandleA("QXIMGOLD.DLL"), 0u) << "not even loaded";
    // A later need does not try again, not even another module.
    EXPECT_EQ(qx::IMAGE_bChargeModuleNomme("QXIMGNOOPT.DLL"), win::FALSE);
    EXPECT_EQ(qxtest::boxes_with("trop ancienne"), 1);
    qx::IMAGE_vDechargeModule();
    host.fin();
}

TEST(ImageLibrary, TheVersionIsComparedInUpperCaseAndTheLastEntryIsOptional) {
    qxtest::Host host;
    ASSERT_EQ(host.init(), 1u);
    // Set before the load, because the value is handed over when the module starts; the module
    // gives it back below.
    qx::IMAGE_vSetValeurInstance(77);
    ASSERT_EQ(qx::IMAGE_bChargeModuleNomme("QXIMGLOWER.DLL"), win::TRUE) << "5.00a is 5.00A";
    auto value = reinterpret_cast<Value>(win::GetProcAddress(win::GetModuleHandleA("QXIMGLOWER.DLL"), "IMG_nValeurTest"));
    EXPECT_EQ(value(), 77);
    qx::IMAGE_vDechargeModule();
    ASSERT_EQ(qx::IMAGE_bChargeModuleNomme("QXIMGNOOPT.DLL"), win::TRUE);
    // Only this entry may be absent: the load succeeds and the lookup answers null, so callers
    // must check it before use.
    EXPECT_EQ(qx::IMAGE_pEntree("pstIMG_LectureImage3"), nullptr);
    EXPECT_NE(qx::IMAGE_pEntree("pstIMG_LectureImage2"), nullptr);
    qx::IMAGE_vDechargeModule();
    host.fin();
}

// Four ways to fail without a box. Each must end in state -1 with the module no longer in memory.
TEST(ImageLibrary, AMissingEntryVersionOrStartRefusesTheModule) {
    const char* modules[] = {"QXIMGNOCONV.DLL", "QXIMGINIT0.DLL", "QXIMGNOVER.DLL", "QXIMGNONE.DLL"};
    for (const char* m : modules) {
        SCOPED_TRACE(m);
        // A new host for each module, so each failure is judged on its own and not as the echo of
        // the one before.
        qxtest::Host host;
        ASSERT_EQ(host.init(), 1u);
        win::msgbox::clear_journal();
        EXPECT_EQ(qx::IMAGE_bChargeModuleNomme(m), win::FALSE);
        EXPECT_EQ(qx::IMAGE_nEtatModule(), -1);
        EXPECT_EQ(win::GetModuleHandleA(m), 0u);
        EXPECT_TRUE(win::msgbox::journal().empty()) << "only an old version is reported";
        qx::IMAGE_vDechargeModule();
        host.fin();
    }
}

} // namespace
