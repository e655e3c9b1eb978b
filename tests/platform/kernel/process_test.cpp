/*
 * Checks that the exit calls can throw a catchable exception, that without a hook they end the
 * process, and that handle values stay distinct across tables.
 */
#include "layer/handle_table.h"
#include "win/process.h"

#include <gtest/gtest.h>

namespace {

TEST(ExitRoutine, HookSeesExitCodeAndFatalText) {
    win::catch_exits();
    try {
        win::ExitProcess(42);
        FAIL() << "ExitProcess returned";
    } catch (const win::ProcessExit& e) {
        EXPECT_EQ(e.code, 42u);
        EXPECT_TRUE(e.text.empty());
    }
    try {
        win::FatalAppExitA(0, "Erreur fatale");
        FAIL() << "FatalAppExitA returned";
    } catch (const win::ProcessExit& e) {
        EXPECT_EQ(e.text, "Erreur fatale");
    }
    // The hook outlives the test, so it is emptied here; the next test needs a real exit.
    win::set_exit_hook({});
}

TEST(ExitRoutine, WithoutHookTheProcessEnds) {
    // The death test runs the call in a child process, so the test run itself goes on.
    EXPECT_EXIT(win::ExitProcess(5), ::testing::ExitedWithCode(5), "");
}

TEST(HandleTable, HandlesAreUniqueAcrossTablesAndNotReusedAtOnce) {
    win::HandleTable<int> a, b;
    auto h1 = a.add(std::make_unique<int>(1));
    auto h2 = b.add(std::make_unique<int>(2));
    EXPECT_NE(h1, h2);
    EXPECT_NE(h1, 0u);
    EXPECT_EQ(a.get(h2), nullptr);
    ASSERT_NE(a.get(h1), nullptr);
    EXPECT_EQ(*a.get(h1), 1);
    auto owned = a.take(h1);
    ASSERT_TRUE(owned);
    EXPECT_FALSE(a.contains(h1));
    auto h3 = a.add(std::make_unique<int>(3));
    // A stale copy of h1 must not reach the new object.
    EXPECT_NE(h3, h1);
}

} // namespace
