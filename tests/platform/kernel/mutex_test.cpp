/*
 * Checks named and unnamed mutexes through their handles. Several handles can refer to one mutex,
 * which lives until the last of them closes, while ownership belongs to a thread and is counted,
 * so each successful wait needs its own release. Helper threads play the rival: they are joined
 * before their results are read. A thread that ends while owning passes the mutex on as abandoned.
 */
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(Mutex, SecondCreateOfANameOpensTheSameMutex) {
    win::HANDLE a = win::CreateMutexA(nullptr, win::TRUE, "LockPourCreateDeCFen");
    ASSERT_NE(a, 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
    win::HANDLE b = win::CreateMutexA(nullptr, win::TRUE, "LockPourCreateDeCFen");
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Creation reports an existing name through the last error even though it succeeds, so it must
    // be read before another call changes it.
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    win::HANDLE c = win::OpenMutexA(win::SYNCHRONIZE, win::FALSE, "LockPourCreateDeCFen");
    ASSERT_NE(c, 0u);
    // Names are case-sensitive.
    EXPECT_EQ(win::OpenMutexA(win::SYNCHRONIZE, win::FALSE, "lockpourcreatedecfen"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);

    // The first create took ownership, the second did not: one release.
    EXPECT_TRUE(win::ReleaseMutex(b));
    EXPECT_FALSE(win::ReleaseMutex(c));
    EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_OWNER);

    EXPECT_TRUE(win::CloseHandle(a));
    EXPECT_TRUE(win::CloseHandle(b));
    win::HANDLE d = win::OpenMutexA(win::SYNCHRONIZE, win::FALSE, "LockPourCreateDeCFen");
    EXPECT_NE(d, 0u) << "c keeps it";
    EXPECT_TRUE(win::CloseHandle(c));
    EXPECT_TRUE(win::CloseHandle(d));
    EXPECT_EQ(win::OpenMutexA(win::SYNCHRONIZE, win::FALSE, "LockPourCreateDeCFen"), 0u) << "gone with its last handle";
}

TEST(Mutex, GoneWhenItsLastHandleCloses) {
    win::HANDLE a = win::CreateMutexA(nullptr, win::FALSE, "QxPassager");
    ASSERT_TRUE(win::CloseHandle(a));
    EXPECT_EQ(win::OpenMutexA(win::SYNCHRONIZE, win::FALSE, "QxPassager"), 0u);
    win::HANDLE b = win::CreateMutexA(nullptr, win::FALSE, "QxPassager");
    EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
    // The old handle stays invalid even though a mutex of the same name exists again.
    EXPECT_FALSE(win::ReleaseMutex(a));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::WaitForSingleObject(a, 0), win::WAIT_FAILED);
    win::CloseHandle(b);
}

TEST(Mutex, OwnershipIsPerThreadAndNests) {
    win::HANDLE m = win::CreateMutexA(nullptr, win::FALSE, nullptr);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(win::WaitForSingleObject(m, 0), win::WAIT_OBJECT_0);
    // The owner never blocks on its own mutex, so even an endless wait returns at once; ownership
    // is now two deep.
    EXPECT_EQ(win::WaitForSingleObject(m, win::INFINITE), win::WAIT_OBJECT_0); // again, nested

    win::DWORD other = 1;
    std::thread([&] { other = win::WaitForSingleObject(m, 20); }).join();
    EXPECT_EQ(other, win::WAIT_TIMEOUT);
    std::thread([&] { other = win::ReleaseMutex(m); }).join();
    EXPECT_EQ(other, static_cast<win::DWORD>(win::FALSE));

    // Two levels become one, so the other thread still times out.
    EXPECT_TRUE(win::ReleaseMutex(m));
    std::thread([&] { other = win::WaitForSingleObject(m, 20); }).join();
    EXPECT_EQ(other, win::WAIT_TIMEOUT) << "still owned once";

    // A waiting thread gets it as soon as it is released.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        if (win::WaitForSingleObject(m, 5000) == win::WAIT_OBJECT_0) {
            got = true;
            win::ReleaseMutex(m);
        }
    });
    // The last level goes. Whether the waiter is already blocked or has yet to start, it gets the
    // mutex within its 5 seconds.
    EXPECT_TRUE(win::ReleaseMutex(m));
    waiter.join();
    EXPECT_TRUE(got);
    // This thread gave up ownership above, and the waiter has taken and released the mutex since.
    EXPECT_FALSE(win::ReleaseMutex(m));
    EXPECT_TRUE(win::CloseHandle(m));
}

TEST(Mutex, AMutexLeftByAnEndedThreadIsAbandoned) {
    win::HANDLE m = win::CreateMutexA(nullptr, win::FALSE, "QxAbandon");
    // The thread ends without releasing, which leaves the mutex abandoned.
    std::thread([&] { EXPECT_EQ(win::WaitForSingleObject(m, 0), win::WAIT_OBJECT_0); }).join();
    // WAIT_ABANDONED still grants ownership, so it needs a release like any other successful wait.
    EXPECT_EQ(win::WaitForSingleObject(m, 1000), win::WAIT_ABANDONED);
    // The waiter owns it now, and later takes it in the ordinary way.
    EXPECT_TRUE(win::ReleaseMutex(m));
    EXPECT_EQ(win::WaitForSingleObject(m, 0), win::WAIT_OBJECT_0);
    EXPECT_TRUE(win::ReleaseMutex(m));
    // A thread that released what it took abandons nothing.
    std::thread([&] {
        win::WaitForSingleObject(m, 0);
        win::ReleaseMutex(m);
    }).join();
    EXPECT_EQ(win::WaitForSingleObject(m, 0), win::WAIT_OBJECT_0);
    EXPECT_TRUE(win::ReleaseMutex(m));
    win::CloseHandle(m);
}

} // namespace
