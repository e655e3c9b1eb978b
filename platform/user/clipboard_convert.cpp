// Conversions between the clipboard formats the system makes from one
// another. Texts end at their first zero (or at the end of the block); the
// new block is moveable and zero-terminated. A DIB is read only when its
// header, colour table and pixels fit inside the block.
#include "user/clipboard_convert.h"

#include "win/clipboard.h"
#include "layer/codepage.h"
#include "win/gdi.h"
#include "win/memory.h"

#include <cstring>
#include <string>
#include <vector>

namespace win::user {

namespace {

// Makes clipboard data of one format from data of another in the same family, leaving the source
// block in place and returning a new handle. convert_clipboard_data picks the route from the pair
// of formats: texts pass through a Windows-1252 string, while bitmaps and DIBs go through
// GetDIBits and CreateDIBitmap. The two zero-terminated lists define the families, and the address
// of a list also serves as the family's identity. A source block is locked only while it is read,
// and failure comes back as 0.
constexpr UINT text_family[] = {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, 0};
constexpr UINT bitmap_family[] = {CF_BITMAP, CF_DIB, 0};

HGLOBAL new_block(const void* bytes, std::size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!h)
        return 0;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, bytes, n);
        GlobalUnlock(h);
        return h;
    }
    // A block that cannot be locked is freed here, as the caller only sees 0 and could not free
    // it.
    GlobalFree(h);
    return 0;
}

// The bytes of a text block up to its first zero.
bool read_bytes(HANDLE data, std::string& out) {
    SIZE_T size = GlobalSize(data);
    const char* p = static_cast<const char*>(GlobalLock(data));
    if (!p)
        return false;
    // The block's size bounds the search, so a text without a zero ends with its block.
    out.assign(p, strnlen(p, size));
    GlobalUnlock(data);
    return true;
}

bool read_wide(HANDLE data, std::u16string& out) {
    // The size is counted in whole 16-bit units: a block of 7 bytes gives 3, and the odd byte is
    // ignored.
    SIZE_T size = GlobalSize(data) / 2;
    const auto* p = static_cast<const char16_t*>(GlobalLock(data));
    if (!p)
        return false;
    out.clear();
    for (SIZE_T i = 0; i < size && p[i]; ++i)
        out.push_back(p[i]);
    GlobalUnlock(data);
    return true;
}

HANDLE convert_text(UINT to, UINT from, HANDLE data) {
    // Through Windows-1252, the one code page of the system's texts.
    std::string ansi;
    if (from == CF_UNICODETEXT) {
        std::u16string wide;
        if (!read_wide(data, wide))
            return 0;
        // WideCharToMultiByte fails on a length of 0, so empty text skips it. Otherwise the first
        // call only measures and the second fills a string of that size.
        int n = wide.empty() ? 0
                             : WideCharToMultiByte(CP_1252, 0, reinterpret_cast<LPCWSTR>(wide.data()),
                                                   static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        ansi.assign(static_cast<std::size_t>(n), '\0');
        if (n)
            WideCharToMultiByte(CP_1252, 0, reinterpret_cast<LPCWSTR>(wide.data()), static_cast<int>(wide.size()),
                                ansi.data(), n, nullptr, nullptr);
    } else {
        if (!read_bytes(data, ansi))
            return 0;
        // One byte becomes one byte here, so the text can be converted in place.
        if (from == CF_OEMTEXT)
            OemToCharBuffA(ansi.data(), ansi.data(), static_cast<DWORD>(ansi.size()));
    }
    if (to == CF_UNICODETEXT) {
        // Each Windows-1252 byte becomes one 16-bit unit, and the extra unit stays 0 as the
        // terminator, which a call with an explicit length does not write. "abc" gives 4 units, 8
        // bytes.
        std::vector<char16_t> wide(ansi.size() + 1, 0);
        if (!ansi.empty())
            MultiByteToWideChar(CP_1252, 0, ansi.data(), static_cast<int>(ansi.size()),
                                reinterpret_cast<LPWSTR>(wide.data()), static_cast<int>(ansi.size()));
        return new_block(wide.data(), wide.size() * 2);
    }
    if (to == CF_OEMTEXT)
        CharToOemBuffA(ansi.data(), ansi.data(), static_cast<DWORD>(ansi.size()));
    // The added byte is the terminator that c_str() supplies, so empty text still makes a block of
    // one byte.
    return new_block(ansi.c_str(), ansi.size() + 1);
}

HANDLE dib_from_bitmap(HANDLE bitmap) {
    HDC dc = CreateCompatibleDC(0);
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    HANDLE out = 0;
    // With no pixel buffer and a bit count of 0, this call only fills in the header, which then
    // gives the sizes for the real read.
    if (GetDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS)) {
        // The bitmap's own depth (1 or 32 bits), rows bottom-up.
        std::size_t colors = h->biBitCount == 1 ? 2 : 0;
        std::size_t head = sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);
        // Rows are padded to four bytes. A width of 10 at 1 bit gives (10 + 31) / 32 = 1 unit, 4
        // bytes; at 32 bits it gives 40 bytes.
        std::size_t stride = ((static_cast<std::size_t>(h->biWidth) * h->biBitCount + 31) / 32) * 4;
        std::size_t rows = static_cast<std::size_t>(h->biHeight < 0 ? -h->biHeight : h->biHeight);
        std::vector<std::uint8_t> dib(head + stride * rows, 0);
        std::memcpy(dib.data(), info.data(), sizeof(BITMAPINFOHEADER));
        auto* dh = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        // A positive height asks for the rows bottom-up.
        dh->biHeight = static_cast<LONG>(rows);
        // Anything short of all the rows counts as failure, so no partly filled DIB is handed out.
        if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(rows), dib.data() + head, reinterpret_cast<BITMAPINFO*>(dib.data()),
                      DIB_RGB_COLORS) == static_cast<int>(rows))
            out = new_block(dib.data(), dib.size());
    }
    DeleteDC(dc);
    return out;
}

HANDLE bitmap_from_dib(HANDLE data) {
    SIZE_T size = GlobalSize(data);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(data));
    if (!p)
        return 0;
    HANDLE out = 0;
    BITMAPINFOHEADER h{};
    if (size >= sizeof h) {
        std::memcpy(&h, p, sizeof h);
        // The height is widened before its sign is changed, because the lowest 32-bit value has no
        // positive counterpart.
        long long rows = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
        bool depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
                     h.biBitCount == 24 || h.biBitCount == 32;
        // These limits also keep the sums below within 64 bits: 65536 by 65536 at 32 bits is
        // 262144 bytes a row and 17179869184 in all.
        bool known = depth && h.biSize >= sizeof h && h.biSize <= size && h.biWidth > 0 && h.biWidth <= 65536 &&
                     rows > 0 && rows <= 65536 && h.biPlanes == 1 &&
                     (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS);
        if (known) {
            // Up to 8 bits, a count of 0 means the full table, such as 16 colours at 4 bits.
            // Deeper images have a table only when biClrUsed says so.
            long long colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1LL << h.biBitCount) : h.biClrUsed;
            // Behind a plain 40-byte header, BI_BITFIELDS puts three 4-byte colour masks ahead of
            // the table.
            long long masks = h.biCompression == BI_BITFIELDS && h.biSize == sizeof h ? 12 : 0;
            long long stride = ((static_cast<long long>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
            // The pixels start here. For 100 by 50 at 8 bits with a 40-byte header and a full
            // table, head is 40 + 1024 = 1064, the rows take 100 * 50 = 5000, and the block needs
            // at least 6064 bytes.
            long long head = h.biSize + masks + colors * 4;
            if (colors <= 256 && head + stride * rows <= static_cast<long long>(size))
                out = CreateDIBitmap(0, &h, CBM_INIT, p + head, reinterpret_cast<const BITMAPINFO*>(p),
                                     DIB_RGB_COLORS);
        }
    }
    // The block stays locked until the bitmap is made, since CreateDIBitmap reads its pixels
    // through p.
    GlobalUnlock(data);
    return out;
}

} // namespace

const UINT* clipboard_family(UINT format) {
    // The result points at a static list, so callers may keep it and must not free it.
    for (const UINT* family : {text_family, bitmap_family})
        for (const UINT* f = family; *f; ++f)
            if (*f == format)
                return family;
    return nullptr;
}

HANDLE convert_clipboard_data(UINT to, UINT from, HANDLE data) {
    if (!data || to == from)
        return 0;
    if (from == CF_BITMAP && to == CF_DIB)
        return dib_from_bitmap(data);
    if (from == CF_DIB && to == CF_BITMAP)
        return bitmap_from_dib(data);
    const UINT* family = clipboard_family(to);
    // Comparing the list addresses is enough to show that both formats are texts.
    if (family == text_family && clipboard_family(from) == text_family)
        return convert_text(to, from, data);
    return 0;
}

} // namespace win::user
