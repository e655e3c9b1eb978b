// The tests of one program share a process when the program is run whole or
// shuffled (ctest gives each its own). After each test, what it left on the
// screen and in the input goes, so that the next starts as a fresh process
// would: its windows (with their timers, carets and menus), the capture, the
// keys and buttons held, the messages still queued, and the message log's
// hook, which refers to the finished test's variables.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/input.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

win::BOOL collect(win::HWND hwnd, win::LPARAM lp) {
    reinterpret_cast<std::vector<win::HWND>*>(lp)->push_back(hwnd);
    return win::TRUE;
}

void tidy_after_test() {
    test::log().hook = nullptr;
    std::vector<win::HWND> left;
    win::EnumWindows(collect, reinterpret_cast<win::LPARAM>(&left));
    for (win::HWND h : left)
        if (win::IsWindow(h)) // an owner takes its owned windows along
            win::DestroyWindow(h);
    win::ReleaseCapture();
    for (int vk : {win::VK_SHIFT, win::VK_CONTROL, win::VK_MENU})
        if (win::GetAsyncKeyState(vk) & 0x8000)
            win::backend::key(vk, false);
    win::POINT at{};
    win::GetCursorPos(&at);
    for (auto [vk, button] : {std::pair{win::VK_LBUTTON, win::backend::Button::Left},
                              std::pair{win::VK_RBUTTON, win::backend::Button::Right}})
        if (win::GetAsyncKeyState(vk) & 0x8000)
            win::backend::mouse_button(button, false, at.x, at.y);
    test::pump();
    test::log().clear();
}

struct BetweenTests : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { tidy_after_test(); }
};

const bool installed = (::testing::UnitTest::GetInstance()->listeners().Append(new BetweenTests), true);

} // namespace
