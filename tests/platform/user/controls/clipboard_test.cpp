// The clipboard: formats set, read and replaced without emptying, handles
// owned (and freed) by the clipboard, the open/close rules, enumeration and
// registered formats.
#include "../log_window.h"

#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/memory.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

using namespace win;

namespace {

HGLOBAL text_block(const char* text) {
    SIZE_T n = std::strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    return h;
}

std::string text_of(HANDLE h) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    std::string s = p ? p : "";
    GlobalUnlock(h);
    return s;
}

bool live_block(HGLOBAL h) { return GlobalSize(h) != 0; }

TEST(Clipboard, SetGetAndReplaceWithoutEmptyingFreesTheOldBlock) {
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL first = text_block("first");
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

    // A second writer replaces the format without EmptyClipboard.
    ASSERT_TRUE(OpenClipboard(0));
    HGLOBAL second = text_block("second one");
    EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);
    EXPECT_FALSE(live_block(first)) << "the clipboard owned the old block and freed it";
    EXPECT_EQ(CountClipboardFormats(), 1);
    HANDLE got = GetClipboardData(CF_TEXT);
    EXPECT_EQ(got, second);
    EXPECT_EQ(text_of(got), "second one");
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(live_block(second)) << "still on the clipboard after closing";

    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(live_block(second)) << "emptying frees it";
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
    ASSERT_TRUE(CloseClipboard());
}

TEST(Clipboard, CallsNeedItOpenAndOneOpenerAtATime) {
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    HGLOBAL h = text_block("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), 0u);
    EXPECT_TRUE(live_block(h)) << "refused: still the caller's";
    GlobalFree(h);
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
    EXPECT_FALSE(CloseClipboard());

    HWND w = test::top_window("Owner");
    ASSERT_TRUE(OpenClipboard(w));
    EXPECT_EQ(GetOpenClipboardWindow(), w);
    EXPECT_FALSE(OpenClipboard(0)) << "open already";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), w);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), 0u);

    // The next emptying tells the owner.
    test::log().clear();
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(test::log().of({WM_DESTROYCLIPBOARD}).size(), 1u);
    EXPECT_EQ(GetClipboardOwner(), 0u);
    ASSERT_TRUE(CloseClipboard());
}

TEST(Clipboard, FormatsEnumerateInOrderWithBitmapsAndRegisteredOnes) {
    UINT mine = RegisterClipboardFormatA("Quilex Rows");
    EXPECT_GE(mine, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("QUILEX ROWS"), mine) << "names are case-blind";
    EXPECT_NE(RegisterClipboardFormatA("Other"), mine);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);

    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_TRUE(bmp);
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, 64);
    HGLOBAL rows = text_block("a\tb");
    SetClipboardData(CF_BITMAP, bmp);
    SetClipboardData(CF_DIB, dib);
    SetClipboardData(mine, rows);
    EXPECT_EQ(CountClipboardFormats(), 3);
    EXPECT_EQ(EnumClipboardFormats(0), CF_BITMAP);
    EXPECT_EQ(EnumClipboardFormats(CF_BITMAP), CF_DIB);
    EXPECT_EQ(EnumClipboardFormats(CF_DIB), mine);
    EXPECT_EQ(EnumClipboardFormats(mine), 0u);
    EXPECT_EQ(GetLastError(), 0u) << "the end, not a failure";
    EXPECT_EQ(GetClipboardData(CF_BITMAP), bmp);
    EXPECT_EQ(text_of(GetClipboardData(mine)), "a\tb");
    ASSERT_TRUE(EmptyClipboard());
    BITMAP info{};
    EXPECT_EQ(GetObjectA(bmp, sizeof info, &info), 0) << "the bitmap went with the clipboard";
    EXPECT_FALSE(live_block(dib));
    ASSERT_TRUE(CloseClipboard());
}

TEST(Clipboard, PromisedDataIsRenderedByTheOwner) {
    HWND w = test::top_window("Renderer");
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (h == w && msg == WM_RENDERFORMAT) {
            SetClipboardData(static_cast<UINT>(wp), text_block("rendered"));
            handled = true;
        }
        return 0;
    };
    ASSERT_TRUE(OpenClipboard(w));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, 0), 0u);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "rendered");
    ASSERT_TRUE(CloseClipboard());
    test::log().hook = nullptr;
}

} // namespace
