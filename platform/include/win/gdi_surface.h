// Surfaces of 32-bit pixels and the device contexts that draw onto them.
//
// This is the contract between GDI and USER. USER owns the virtual screen
// (one Surface) and answers GetDC, GetWindowDC, ReleaseDC, BeginPaint and
// EndPaint itself: for a window it calls create_surface_dc with the window's
// client (or window) origin inside the screen surface and the rectangles of
// the window that are visible, and release_surface_dc when the DC is given
// back. GDI draws through such a DC in the window's own device coordinates
// (0,0 = `origin` in the surface) and never outside `visible`.
//
// Pixels are 0x00RRGGBB in a 32-bit word (the byte order of a 32-bit DIB:
// blue first in memory); COLORREF is 0x00BBGGRR.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace win {

// The allocator of surface pixels: a vector grown without a value leaves its
// new pixels as they are, for a surface that is written whole at once.
template <class T> struct PixelAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = PixelAllocator<U>;
    };
    PixelAllocator() = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

struct Surface {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;       // bytes from one row to the next (negative: rows go up in memory)
    std::uint8_t* bits = nullptr;    // row 0 (the top row)
    std::vector<std::uint32_t, PixelAllocator<std::uint32_t>> storage; // owned pixels, when the surface owns them

    Surface() = default;
    // A surface owning width x height pixels, all `fill`.
    Surface(int w, int h, std::uint32_t fill = 0) { reset(w, h, fill); }
    // A surface over pixels that someone else owns.
    static Surface wrap(void* row0, int w, int h, std::ptrdiff_t stride_bytes) {
        Surface s;
        s.width = w;
        s.height = h;
        s.stride = stride_bytes;
        s.bits = static_cast<std::uint8_t*>(row0);
        return s;
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    Surface(Surface&& o) noexcept { *this = std::move(o); }
    Surface& operator=(Surface&& o) noexcept {
        width = o.width;
        height = o.height;
        stride = o.stride;
        bool owned = o.bits && !o.storage.empty() &&
                     o.bits == reinterpret_cast<std::uint8_t*>(o.storage.data());
        storage = std::move(o.storage);
        bits = owned ? reinterpret_cast<std::uint8_t*>(storage.data()) : o.bits;
        o.width = o.height = 0;
        o.stride = 0;
        o.bits = nullptr;
        return *this;
    }

    void reset(int w, int h, std::uint32_t fill = 0) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        storage.assign(static_cast<std::size_t>(width) * height, fill);
        stride = static_cast<std::ptrdiff_t>(width) * 4;
        bits = reinterpret_cast<std::uint8_t*>(storage.data());
    }
    // The same with pixels left as they are, for a caller that writes every
    // one of them before any is read.
    void reset_for_overwrite(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        storage.clear();
        storage.resize(static_cast<std::size_t>(width) * height);
        stride = static_cast<std::ptrdiff_t>(width) * 4;
        bits = reinterpret_cast<std::uint8_t*>(storage.data());
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint32_t* row(int y) { return reinterpret_cast<std::uint32_t*>(bits + y * stride); }
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(bits + y * stride);
    }
    // Pixel access without bounds checks beyond `contains`.
    std::uint32_t pixel(int x, int y) const { return contains(x, y) ? row(y)[x] : 0; }
    void set_pixel(int x, int y, std::uint32_t v) {
        if (contains(x, y))
            row(y)[x] = v & 0xFFFFFFu;
    }
    void fill(std::uint32_t v) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                row(y)[x] = v;
    }
};

// COLORREF 0x00BBGGRR <-> pixel 0x00RRGGBB.
inline constexpr std::uint32_t pixel_of(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline constexpr COLORREF colorref_of(std::uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// A DC drawing onto `surface` (not owned; it must outlive the DC) with its
// device origin at `origin` in surface coordinates and drawing limited to the
// union of `visible` (surface coordinates). An empty `visible` hides all.
// `owner` is the window the DC belongs to (WindowFromDC), 0 for the screen.
HDC create_surface_dc(Surface* surface, POINT origin, std::vector<RECT> visible, HWND owner);
// Moves an existing surface DC (a class or own DC kept across paints) to a
// new origin and visible part, keeping its state. FALSE for other DCs.
BOOL set_surface_dc_area(HDC dc, POINT origin, std::vector<RECT> visible);
// Ends a DC made by create_surface_dc; its selected objects are deselected.
BOOL release_surface_dc(HDC dc);
// The window of a surface DC, 0 for the screen or for other DCs.
HWND surface_dc_owner(HDC dc);
HWND WindowFromDC(HDC dc);

// The screen: CreateDCA("DISPLAY"), CreateCompatibleDC(NULL) and the format
// of compatible bitmaps refer to it. Until USER sets its own, GDI keeps a
// 1024 x 768 white surface.
void set_screen_surface(Surface* screen);
Surface* screen_surface();

// The surface a DC draws on (the selected bitmap of a memory DC), or nullptr.
Surface* surface_of_dc(HDC dc);

} // namespace win
