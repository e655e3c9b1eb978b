// A window with EDIT controls in it, driven by injected input, with the
// EN_ notifications its parent receives.
#pragma once

#include "support/log_window.h"

#include "layer/backend.h"
#include "win/caret.h"
#include "win/clipboard.h"
#include "win/edit.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "win/syscolors.h"
#include "win/time.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace test {

// A COLORREF has red in its low byte and screen pixels have it in the high one, so the two outer
// bytes change places: red, 0x0000FF, becomes 0xFF0000.
inline std::uint32_t rgb_of(win::COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline std::uint32_t sys_rgb(int index) { return rgb_of(win::GetSysColor(index)); }

class EditTest : public ::testing::Test {
protected:
    // The clock is virtual, so time moves only when a test advances it. The parent's creation
    // messages are pumped before the log is cleared, which leaves each test an empty log.
    void SetUp() override {
        win::clock::set_virtual(133000000000000000ull);
        parent = top_window("Edits", 100, 100, 400, 300);
        pump();
        log().clear();
        log().hook = nullptr;
    }
    // A hook may refer to locals of the test body, which are gone by now, so it must not be called
    // again.
    void TearDown() override { log().hook = nullptr; }

    win::HWND make(win::DWORD style, const char* text = "", int id = 7, int x = 10, int y = 10, int w = 200,
                   int h = 20, win::DWORD ex = 0) {
        win::HWND h_ = win::CreateWindowExA(ex, "EDIT", text, win::WS_CHILD | win::WS_VISIBLE | style, x, y, w, h,
                                            parent, static_cast<win::HMENU>(id), 0, nullptr);
        // Pumped so that what creation posts, and the first paint, are done before the test goes
        // on.
        pump();
        return h_;
    }

    // The EN_ codes the parent got from `edit`, in order.
    std::vector<win::WORD> codes(win::HWND edit) const {
        std::vector<win::WORD> out;
        for (auto& l : log().of({win::WM_COMMAND}))
            if (l.hwnd == parent && static_cast<win::HWND>(l.lparam) == edit)
                out.push_back(win::HIWORD(l.wparam));
        return out;
    }
    int count_of(win::HWND edit, win::WORD code) const {
        int n = 0;
        for (win::WORD c : codes(edit))
            n += c == code;
        return n;
    }

    static std::string text(win::HWND h) {
        // Text beyond 4095 characters is cut off here.
        char buf[4096] = {};
        win::GetWindowTextA(h, buf, sizeof buf);
        return buf;
    }
    static std::pair<int, int> sel(win::HWND h) {
        // The ends are read through the pointers, since the packed return value has just 16 bits
        // for each.
        win::DWORD s = 0, e = 0;
        win::SendMessageA(h, win::EM_GETSEL, reinterpret_cast<win::WPARAM>(&s), reinterpret_cast<win::LPARAM>(&e));
        return {static_cast<int>(s), static_cast<int>(e)};
    }
    static win::POINT pos(win::HWND h, int index) {
        auto r = static_cast<win::DWORD>(win::SendMessageA(h, win::EM_POSFROMCHAR, index, 0));
        // The casts through short keep the sign, so a character scrolled out above or to the left
        // gets a negative coordinate instead of one near 65535.
        return win::POINT{static_cast<short>(win::LOWORD(r)), static_cast<short>(win::HIWORD(r))};
    }

    void type(const std::string& s) {
        win::backend::type_text(s);
        pump();
    }
    void press(int vk) {
        win::backend::key_press(vk);
        pump();
    }
    // A key with modifiers held (VK_SHIFT, VK_CONTROL).
    void chord(std::initializer_list<int> mods, int vk) {
        // The modifiers stay down for the whole key press and are released before the pump.
        for (int m : mods)
            win::backend::key(m, true);
        win::backend::key_press(vk);
        for (int m : mods)
            win::backend::key(m, false);
        pump();
    }
    void click(win::HWND h, int x, int y) {
        win::clock::advance(1000); // never a double click with the one before
        win::backend::click_window(h, x, y);
        pump();
    }
    void drag(win::HWND h, int x1, int y1, int x2, int y2) {
        win::clock::advance(1000);
        win::POINT a = win::backend::client_to_screen(h, x1, y1), b = win::backend::client_to_screen(h, x2, y2);
        win::backend::mouse_move(a.x, a.y);
        win::backend::mouse_button(win::backend::Button::Left, true, a.x, a.y);
        // Pumped between the steps, so the control has handled the press before the pointer moves,
        // and the move before the release.
        pump();
        win::backend::mouse_move(b.x, b.y);
        pump();
        win::backend::mouse_button(win::backend::Button::Left, false, b.x, b.y);
        pump();
    }
    std::uint32_t at(win::HWND h, int x, int y) {
        win::POINT p = screen_point(h, x, y);
        return win::backend::screen_pixel(p.x, p.y);
    }

    static void set_clipboard(const char* s) {
        ASSERT_TRUE(win::OpenClipboard(0));
        win::EmptyClipboard();
        // CF_TEXT data ends with a zero byte, so the terminator is counted in.
        win::SIZE_T n = std::strlen(s) + 1;
        win::HGLOBAL mem = win::GlobalAlloc(win::GMEM_MOVEABLE, n);
        std::memcpy(win::GlobalLock(mem), s, n);
        win::GlobalUnlock(mem);
        // From here the clipboard owns the memory, so it is not freed by this code.
        win::SetClipboardData(win::CF_TEXT, mem);
        win::CloseClipboard();
    }
    static std::string clipboard() {
        if (!win::OpenClipboard(0))
            return "<busy>";
        std::string s;
        if (win::HANDLE h = win::GetClipboardData(win::CF_TEXT)) {
            // The handle still belongs to the clipboard; the text is copied out before it is
            // closed.
            if (const char* p = static_cast<const char*>(win::GlobalLock(h)))
                s = p;
            win::GlobalUnlock(h);
        }
        win::CloseClipboard();
        return s;
    }

    win::HWND parent = 0;
};

} // namespace test
