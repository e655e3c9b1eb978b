// Screenshots of the virtual screen or of one window, after painting what
// is due.
#include "layer/backend.h"

#include "user/state.h"
#include "layer/gdi_image_out.h"
#include "win/gdi_surface.h"

#include <algorithm>

namespace win::backend {

using namespace user;

namespace {

bool ends_with_bmp(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".bmp";
}

bool write(const Surface& s, const std::string& path, std::string* error) {
    bool ok = ends_with_bmp(path) ? write_bmp(s, path) : write_png(s, path);
    if (!ok && error)
        *error = path + " cannot be written";
    return ok;
}

} // namespace

void flush_painting() {
    // A window that never validates would be asked again and again; a bound
    // keeps the flush finite.
    for (int i = 0; i < 10000; ++i) {
        HWND h = next_paint_window(0);
        if (!h)
            return;
        Window* w = find(h);
        w->internal_paint = false;
        if (h == state().desktop) {
            // The desktop paints itself: its background.
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
            continue;
        }
        SendMessageA(h, WM_PAINT, 0, 0);
        if ((w = find(h)) && (w->update_pending || w->frame_pending)) {
            // Not validated by its procedure: painted by default once.
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
        }
    }
}

bool screenshot(const std::string& path, std::string* error) {
    flush_painting();
    return write(virtual_screen(), path, error);
}

bool screenshot_window(HWND hwnd, const std::string& path, std::string* error) {
    Window* w = find(hwnd);
    if (!w) {
        if (error)
            *error = "no such window";
        return false;
    }
    flush_painting();
    Surface& screen = virtual_screen();
    RECT r = rect_intersect(window_rect_on_screen(w), RECT{0, 0, screen.width, screen.height});
    if (rect_empty(r)) {
        if (error)
            *error = "the window is off the screen";
        return false;
    }
    Surface part(r.right - r.left, r.bottom - r.top);
    for (int y = r.top; y < r.bottom; ++y)
        std::copy(screen.row(y) + r.left, screen.row(y) + r.right, part.row(y - r.top));
    return write(part, path, error);
}

const Surface& screen_surface() { return virtual_screen(); }

std::uint32_t screen_pixel(int x, int y) {
    flush_painting();
    return virtual_screen().pixel(x, y);
}

} // namespace win::backend
