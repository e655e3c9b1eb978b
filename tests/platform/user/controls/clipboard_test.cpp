// The clipboard: formats set, read and replaced without emptying, handles
// owned (and freed) by the clipboard, the open/close rules, enumeration and
// registered formats.
#include "support/log_window.h"

#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/memory.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

using namespace win;

namespace {

// The tests put blocks and bitmaps on the clipboard and check who owns each handle afterwards, in
// which order formats are listed and how absent formats are made from those present. Small helpers
// build movable global blocks and read them back. Once SetClipboardData accepts a handle it
// belongs to the clipboard, so a test frees a block itself only after a refusal. The clipboard is
// shared state that outlives a test, so tests empty it before they set data and close it when
// done. Promised data arrives through a hook on the test log that answers WM_RENDERFORMAT.
HGLOBAL text_block(const char* text) {
    // Counts the terminating zero too, so that the block can be read back as a C string.
    SIZE_T n = std::strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    return h;
}

// Needs a zero-terminated block. The text is copied before the unlock, so the result outlives the
// block; a lock that gives null yields an empty string.
std::string text_of(HANDLE h) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    std::string s = p ? p : "";
    GlobalUnlock(h);
    return s;
}

// A freed handle has size 0. Even an empty text from text_block takes one byte, so a live block is
// not mistaken for a freed one.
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
    EXPECT_EQ(CountClipboardFormats(), 3) << "CF_TEXT, and CF_OEMTEXT and CF_UNICODETEXT made from it";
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
    // Relies on the clipboard being closed when the test starts: this call and the other refusals
    // down to CloseClipboard all come from that.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    HGLOBAL h = text_block("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), 0u);
    EXPECT_TRUE(live_block(h)) << "refused: still the caller's";
    // Ownership passes only on success, so the refused block has to be freed here.
    GlobalFree(h);
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
    EXPECT_FALSE(CloseClipboard());

    HWND w = test::top_window("Owner");
    ASSERT_TRUE(OpenClipboard(w));
    EXPECT_EQ(GetOpenClipboardWindow(), w);
    EXPECT_FALSE(OpenClipboard(0)) << "open already";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Emptying, not opening, makes the window the owner. It stays the owner after the close, which
    // is why the later emptying can still notify it.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), w);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), 0u);

    // The next emptying tells the owner.
    test::log().clear();
    // Opened without a window, so the next emptying both notifies w and leaves the clipboard with
    // no owner.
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
    // The bytes are left unset because the test looks only at the block's presence and its
    // freeing. With CF_DIB set beside CF_BITMAP neither is made from the other, so the count stays
    // 3.
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, 64);
    HGLOBAL rows = text_block("a\tb");
    SetClipboardData(CF_BITMAP, bmp);
    SetClipboardData(CF_DIB, dib);
    SetClipboardData(mine, rows);
    EXPECT_EQ(CountClipboardFormats(), 3);
    // 0 asks for the first format, and each answer is the argument for the next call. The order is
    // the one in which the formats were set.
    EXPECT_EQ(EnumClipboardFormats(0), CF_BITMAP);
    EXPECT_EQ(EnumClipboardFormats(CF_BITMAP), CF_DIB);
    EXPECT_EQ(EnumClipboardFormats(CF_DIB), mine);
    EXPECT_EQ(EnumClipboardFormats(mine), 0u);
    EXPECT_EQ(GetLastError(), 0u) << "the end, not a failure";
    EXPECT_EQ(GetClipboardData(CF_BITMAP), bmp);
    EXPECT_EQ(text_of(GetClipboardData(mine)), "a\tb");
    ASSERT_TRUE(EmptyClipboard());
    BITMAP info{};
    // GetObjectA gives 0 for a handle that no longer names an object, which serves for bitmaps as
    // live_block does for blocks.
    EXPECT_EQ(GetObjectA(bmp, sizeof info, &info), 0) << "the bitmap went with the clipboard";
    EXPECT_FALSE(live_block(dib));
    ASSERT_TRUE(CloseClipboard());
}

TEST(Clipboard, PromisedDataIsRenderedByTheOwner) {
    HWND w = test::top_window("Renderer");
    // Plays the owner that renders on demand: wp carries the format wanted. The hook sets the data
    // without opening the clipboard, because the reader that caused the request has it open.
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (h == w && msg == WM_RENDERFORMAT) {
            SetClipboardData(static_cast<UINT>(wp), text_block("rendered"));
            handled = true;
        }
        return 0;
    };
    ASSERT_TRUE(OpenClipboard(w));
    ASSERT_TRUE(EmptyClipboard());
    // A zero handle promises the format instead of supplying it, so the 0 returned is no failure,
    // and the format counts as available from then on.
    EXPECT_EQ(SetClipboardData(CF_TEXT, 0), 0u);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "rendered");
    ASSERT_TRUE(CloseClipboard());
    // The hook holds the local w by reference, so it has to go before the test returns.
    test::log().hook = nullptr;
}

} // namespace

namespace {

// Takes the length from the caller, so zeros inside the data are copied too.
HGLOBAL block_of(const void* bytes, std::size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), bytes, n);
    GlobalUnlock(h);
    return h;
}

// Never reads past the block: asking for 64 bytes of a 10-byte block gives at most what GlobalSize
// reports, so a caller can check the length before decoding.
std::string bytes_of(HANDLE h, std::size_t n) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    std::string s = p ? std::string(p, std::min<std::size_t>(n, GlobalSize(h))) : "";
    GlobalUnlock(h);
    return s;
}

// A text block in a format: bytes for CF_TEXT and CF_OEMTEXT, UTF-16 for
// CF_UNICODETEXT, zero-terminated.
HGLOBAL text_in(UINT format, const std::u16string& text) {
    // Two bytes for each UTF-16 unit and for the terminator: u"abc" takes (3 + 1) * 2 = 8 bytes.
    if (format == CF_UNICODETEXT)
        return block_of(text.c_str(), (text.size() + 1) * 2);
    std::string b;
    for (char16_t c : text)
        b.push_back(static_cast<char>(c));
    return block_of(b.c_str(), b.size() + 1);
}

// Reverses text_in without converting code pages. A zero handle gives a marker text, so a missing
// format shows up as a failed comparison and is not taken for an empty string.
std::u16string text_from(UINT format, HANDLE h) {
    std::u16string out;
    if (!h)
        return u"<none>";
    if (format == CF_UNICODETEXT) {
        const auto* p = static_cast<const char16_t*>(GlobalLock(h));
        for (; *p; ++p)
            out.push_back(*p);
    } else {
        // Read as unsigned, so that the byte 0x80 widens to 0x0080; a signed char would turn it
        // into 0xFF80.
        const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
        for (; *p; ++p)
            out.push_back(*p);
    }
    GlobalUnlock(h);
    return out;
}

// Keeps the clipboard open and empty around each test, so the tests can set and read at once. A
// test that closes it must open it again, since TearDown empties and closes it.
class ClipboardSynthesis : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenClipboard(0));
        ASSERT_TRUE(EmptyClipboard());
    }
    void TearDown() override {
        EmptyClipboard();
        CloseClipboard();
    }
};

TEST_F(ClipboardSynthesis, EachTextFormatGivesTheOtherTwo) {
    // Bytes of CF_TEXT are Windows-1252, those of CF_OEMTEXT code page 850
    // (written here as the characters of the same values).
    struct Case {
        UINT set;
        std::u16string text;
        UINT asked;
        std::u16string want;
    } cases[] = {
        {CF_TEXT, u"Caf\u00E9 \u0080!", CF_OEMTEXT, u"Caf\u0082 ?!"}, // é is 0x82; 850 has no euro
        {CF_TEXT, u"Caf\u00E9 \u0080!", CF_UNICODETEXT, u"Caf\u00E9 \u20AC!"},
        {CF_OEMTEXT, u"\u0082t\u0082 \u00C4", CF_TEXT, u"\u00E9t\u00E9 -"}, // 0xC4, a box line, becomes its near form
        {CF_OEMTEXT, u"\u0082t\u0082", CF_UNICODETEXT, u"\u00E9t\u00E9"},
        {CF_UNICODETEXT, u"\u03A9 \u00E9\u20AC", CF_TEXT, u"? \u00E9\u0080"},
        {CF_UNICODETEXT, u"\u03A9 \u00E9\u00DF", CF_OEMTEXT, u"? \u0082\u00E1"},
        {CF_TEXT, u"", CF_UNICODETEXT, u""},
    };
    for (const Case& c : cases) {
        // Without this a format set by an earlier case could be returned in place of the
        // conversion under test.
        ASSERT_TRUE(EmptyClipboard());
        SetClipboardData(c.set, text_in(c.set, c.text));
        EXPECT_TRUE(IsClipboardFormatAvailable(c.asked));
        EXPECT_EQ(CountClipboardFormats(), 3);
        EXPECT_EQ(text_from(c.asked, GetClipboardData(c.asked)), c.want) << "set " << c.set << " asked " << c.asked;
    }
}

TEST_F(ClipboardSynthesis, MadeFormatsEnumerateAfterThoseSetAndFollowTheirSource) {
    UINT mine = RegisterClipboardFormatA("Quilex Rows");
    SetClipboardData(mine, text_in(CF_TEXT, u"rows"));
    SetClipboardData(CF_UNICODETEXT, text_in(CF_UNICODETEXT, u"abc"));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    std::vector<UINT> order;
    // Walks until 0. The registered format holds text bytes but is no source for conversions; the
    // two made formats come from CF_UNICODETEXT and follow everything that was set.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
        order.push_back(f);
    EXPECT_EQ(order, (std::vector<UINT>{mine, CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}));

    HANDLE made = GetClipboardData(CF_TEXT);
    EXPECT_EQ(text_from(CF_TEXT, made), u"abc");
    EXPECT_EQ(GetClipboardData(CF_TEXT), made) << "made once, kept";
    // Replacing the source has to drop what was made from it, or the next read of CF_TEXT would
    // still give "abc".
    SetClipboardData(CF_UNICODETEXT, text_in(CF_UNICODETEXT, u"new"));
    EXPECT_EQ(GlobalSize(made), 0u) << "the old conversion went with its source";
    EXPECT_EQ(text_from(CF_TEXT, GetClipboardData(CF_TEXT)), u"new");

    // A format set explicitly is no longer made; the others come from the
    // first text format set.
    SetClipboardData(CF_TEXT, text_in(CF_TEXT, u"mine"));
    EXPECT_EQ(text_from(CF_TEXT, GetClipboardData(CF_TEXT)), u"mine");
    EXPECT_EQ(text_from(CF_OEMTEXT, GetClipboardData(CF_OEMTEXT)), u"new");
    // Three formats are set by now, the registered one, CF_UNICODETEXT and CF_TEXT, and only
    // CF_OEMTEXT is still made.
    EXPECT_EQ(CountClipboardFormats(), 4);
    HANDLE oem = GetClipboardData(CF_OEMTEXT);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(oem), 0u) << "emptying frees the made ones too";
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_OEMTEXT));
}

TEST_F(ClipboardSynthesis, ABitmapGivesADibAndADibABitmap) {
    HBITMAP bmp = CreateBitmap(3, 2, 1, 32, nullptr);
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Different colours in opposite corners show both the row order and the order of red and blue.
    SetPixel(mem, 0, 0, RGB(255, 0, 0));
    SetPixel(mem, 2, 1, RGB(0, 0, 255));
    // The bitmap leaves the DC before the clipboard takes it over.
    SelectObject(mem, old);
    SetClipboardData(CF_BITMAP, bmp);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(EnumClipboardFormats(CF_BITMAP), CF_DIB);
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_TRUE(dib);
    // A 40-byte header and 3 x 2 pixels of 4 bytes make 64; rows of 32-bit pixels need no padding.
    std::string bytes = bytes_of(dib, 40 + 3 * 2 * 4);
    ASSERT_EQ(bytes.size(), 40u + 24u);
    BITMAPINFOHEADER h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2) << "bottom-up";
    EXPECT_EQ(h.biBitCount, 32);
    // The row counts from the start of the pixel data, which is the bottom of the picture: px(0,
    // 1) reads at 40 + (1 * 3 + 0) * 4 = 52. The mask drops the fourth byte, which holds no
    // colour.
    auto px = [&](int x, int row) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + 40 + (row * 3 + x) * 4, 4);
        return v & 0xFFFFFF;
    };
    EXPECT_EQ(px(0, 1), 0xFF0000u) << "the top row comes last";
    EXPECT_EQ(px(2, 0), 0x0000FFu);

    // The other way: a 24-bit DIB, 2 x 1, put there alone.
    ASSERT_TRUE(EmptyClipboard());
    // Two 24-bit pixels take 6 bytes, and rows are padded to a multiple of 4, so the row needs 8.
    std::uint8_t raw[40 + 8] = {};
    BITMAPINFOHEADER dh{};
    dh.biSize = 40;
    dh.biWidth = 2;
    dh.biHeight = 1;
    dh.biPlanes = 1;
    dh.biBitCount = 24;
    std::memcpy(raw, &dh, 40);
    const std::uint8_t pixels[] = {0, 255, 0, 10, 20, 30}; // blue, green, red
    std::memcpy(raw + 40, pixels, sizeof pixels);
    SetClipboardData(CF_DIB, block_of(raw, sizeof raw));
    HBITMAP made = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_TRUE(made);
    BITMAP info{};
    ASSERT_TRUE(GetObjectA(made, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 1);
    old = SelectObject(mem, made);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(30, 20, 10));
    // The bitmap belongs to the clipboard, so it is deselected but not deleted here.
    SelectObject(mem, old);
    DeleteDC(mem);

    // A DIB whose pixels do not fit in its block makes no bitmap.
    ASSERT_TRUE(EmptyClipboard());
    // The header now claims a row of 1000 * 3 = 3000 bytes while only 8 follow it.
    dh.biWidth = 1000;
    std::memcpy(raw, &dh, 40);
    SetClipboardData(CF_DIB, block_of(raw, sizeof raw));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0u);
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_DIB, block_of(raw, 10)); // not even a header
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0u);
}

TEST_F(ClipboardSynthesis, APromisedSourceIsRenderedBeforeTheConversion) {
    HWND w = test::top_window("Renderer");
    int renders = 0;
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (h == w && msg == WM_RENDERFORMAT) {
            ++renders;
            SetClipboardData(static_cast<UINT>(wp), text_in(CF_TEXT, u"late"));
            handled = true;
        }
        return 0;
    };
    // SetUp opened the clipboard without a window. Opening it for w and emptying it makes w the
    // owner, the window that is asked to render.
    ASSERT_TRUE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(w));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_TEXT, 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // The request must name the promised CF_TEXT and not the format asked for: the hook stores
    // byte text under wp, and that read as UTF-16 would not give "late".
    EXPECT_EQ(text_from(CF_UNICODETEXT, GetClipboardData(CF_UNICODETEXT)), u"late");
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(text_from(CF_TEXT, GetClipboardData(CF_TEXT)), u"late");
    EXPECT_EQ(renders, 1) << "rendered once";
    EXPECT_EQ(GetClipboardOwner(), w);
    // Removed while w and renders, which it holds by reference, still exist, and before TearDown
    // empties the clipboard.
    test::log().hook = nullptr;
}

} // namespace
