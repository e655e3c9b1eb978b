// A window is a euro edit control when it answers the identification
// message with the euro controls' value.
#include "kit.h"

#include "fields/euro_identity.h"
#include "win/user.h"
#include "win/window.h"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

// Replies to the identification message with whatever number sits in the window's user data, so
// windows of one class can pose as a euro control or as something else. Other messages get the
// default handling.
win::LRESULT answers(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    if (msg == kMessageIdentiteEuro) return win::GetWindowLongA(h, win::GWL_USERDATA);
    return win::DefWindowProcA(h, msg, wp, lp);
}

using EuroIdentity = WindowKit;

TEST_F(EuroIdentity, OnlyTheIdentificationValueMakesAEuroControl) {
    win::WNDCLASSA c{};
    c.lpfnWndProc = answers;
    c.hInstance = win::GetModuleHandleA(nullptr);
    c.lpszClassName = "EUROPROBE";
    ASSERT_TRUE(win::RegisterClassA(&c));
    // 665 and 1 are non-zero yet expected to fail, so the reply has to equal the exact value and
    // not merely be non-zero.
    struct Case {
        win::LRESULT answer;
        win::BOOL euro;
    } cases[] = {{kIdentiteEuro, win::TRUE}, {0, win::FALSE}, {665, win::FALSE}, {1, win::FALSE}};
    for (const Case& k : cases) {
        const win::HWND h = win::CreateWindowExA(0, "EUROPROBE", "", 0, 0, 0, 10, 10, 0, 0, c.hInstance, nullptr);
        // Has to come before the check, because a new window's user data is zero and would give
        // FALSE in the first case too.
        win::SetWindowLongA(h, win::GWL_USERDATA, static_cast<win::LONG>(k.answer));
        EXPECT_EQ(EURO_bEstChampEuro(h), k.euro) << k.answer;
        win::DestroyWindow(h);
        // The handle value outlives its window, so even the case that has just answered TRUE has
        // to turn FALSE here.
        EXPECT_FALSE(EURO_bEstChampEuro(h)) << "a destroyed window";
    }
    EXPECT_FALSE(EURO_bEstChampEuro(0));
    EXPECT_FALSE(EURO_bEstChampEuro(make_window("plain"))) << "a window of another class";
    // A class can be unregistered only once its windows are gone, which the loop has seen to.
    win::UnregisterClassA("EUROPROBE", c.hInstance);
}

} // namespace
} // namespace qx::test
