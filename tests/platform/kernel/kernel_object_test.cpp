/*
 * Checks that closing and waiting are separate abilities registered for a handle: a close callback
 * makes it a kernel object that CloseHandle ends once, and WaitForSingleObject fails until a wait
 * callback is added. Each test takes a fresh handle id. Withdrawing the close registration also
 * ends waiting.
 */
#include "layer/handle_table.h"
#include "win/kernel_object.h"
#include "win/last_error.h"

#include <gtest/gtest.h>

namespace {

TEST(KernelObject, CloseHandleDispatchesOnceThenRefuses) {
    win::HANDLE h = win::next_handle_id();
    int closed = 0;
    win::register_closable(h, [&] {
        ++closed;
        return win::TRUE;
    });
    EXPECT_TRUE(win::is_kernel_object(h));
    EXPECT_EQ(win::CloseHandle(h), win::TRUE);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(win::is_kernel_object(h));
    // Cleared first, so the error read below must come from the second close.
    win::SetLastError(0);
    EXPECT_EQ(win::CloseHandle(h), win::FALSE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(closed, 1);
}

TEST(KernelObject, WaitNeedsAWaitableHandle) {
    win::HANDLE h = win::next_handle_id();
    win::register_closable(h, [] { return win::TRUE; });
    EXPECT_EQ(win::WaitForSingleObject(h, 0), win::WAIT_FAILED);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
    win::register_waitable(
        h, [](win::DWORD t) { return t == 5 ? win::WAIT_TIMEOUT : win::WAIT_OBJECT_0; });
    EXPECT_EQ(win::WaitForSingleObject(h, 5), win::WAIT_TIMEOUT);
    EXPECT_EQ(win::WaitForSingleObject(h, win::INFINITE), win::WAIT_OBJECT_0);
    EXPECT_TRUE(win::unregister_closable(h));
    EXPECT_EQ(win::WaitForSingleObject(h, 0), win::WAIT_FAILED);
    EXPECT_FALSE(win::unregister_closable(h));
}

} // namespace
