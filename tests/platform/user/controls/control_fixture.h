// What the tests of the list and combo controls share: a parent window that
// logs its messages, the notifications it got from a control, keys, and
// pixel probes.
#pragma once

#include "support/log_window.h"

#include "layer/backend.h"
#include "win/input.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace test {

// 0x00RRGGBB of a COLORREF, as screen pixels are.
inline std::uint32_t rgb_of(win::COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::clock::set_virtual(133000000000000000ull);
        parent = top_window("Controls", 100, 100, 400, 300);
        other = win::CreateWindowExA(0, "BUTTON", "Other", win::WS_CHILD | win::WS_VISIBLE, 250, 250, 60, 20, parent,
                                     static_cast<win::HMENU>(99), 0, nullptr);
        pump();
        log().clear();
        log().hook = nullptr;
    }
    void TearDown() override {
        log().hook = nullptr;
        win::DestroyWindow(parent);
        for (int vk : {win::VK_SHIFT, win::VK_CONTROL, win::VK_MENU})
            win::backend::key(vk, false);
        pump();
    }
    // The notification codes (high word of WM_COMMAND) the parent got from
    // this control, in order.
    std::vector<int> codes(win::HWND control) const {
        std::vector<int> out;
        for (auto& l : log().of({win::WM_COMMAND}))
            if (l.hwnd == parent && l.lparam == static_cast<win::LPARAM>(control))
                out.push_back(static_cast<short>(win::HIWORD(l.wparam)));
        return out;
    }
    void press(int vk) {
        win::backend::key_press(vk);
        pump();
    }
    // The screen pixel at a client point of a window, after painting.
    std::uint32_t at(win::HWND h, int x, int y) const {
        win::POINT p = screen_point(h, x, y);
        return win::backend::screen_pixel(p.x, p.y);
    }
    win::HWND parent = 0;
    win::HWND other = 0; // a button to take the focus
};

} // namespace test
