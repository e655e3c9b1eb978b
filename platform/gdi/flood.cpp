// ExtFloodFill: the connected area of one colour (surface mode) or bounded by
// one colour (border mode), filled with the brush within the clip.
#include "gdi/pen_raster.h"
#include "win/gdi_draw.h"

#include <vector>

namespace win {

using namespace gdi;

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
    DrawScope dc(hdc);
    if (!dc)
        return FALSE;
    Dc& d = *dc.dc();
    Surface* s = d.target();
    POINT p = d.to_surface(POINT{x, y});
    if (!s)
        return FALSE;
    // The pixels that may be filled: inside the clip.
    std::vector<std::uint8_t> allowed(std::size_t(s->width) * std::size_t(s->height), 0);
    for (const RECT& c : d.clip_rects())
        for (int yy = c.top; yy < c.bottom; ++yy)
            for (int xx = c.left; xx < c.right; ++xx)
                allowed[std::size_t(yy) * std::size_t(s->width) + std::size_t(xx)] = 1;
    if (!s->contains(p.x, p.y) || !allowed[std::size_t(p.y) * std::size_t(s->width) + std::size_t(p.x)])
        return FALSE;
    std::uint32_t target = dc_pixel(d, color);
    auto fillable = [&](int xx, int yy) {
        std::uint32_t v = s->row(yy)[xx] & 0xFFFFFF;
        return type == FLOODFILLSURFACE ? v == target : v != target;
    };
    if (!fillable(p.x, p.y))
        return FALSE;
    // Mark the area first, then paint it, so that the brush's own colour
    // does not change which pixels belong to it.
    std::vector<std::uint8_t> area(allowed.size(), 0);
    std::vector<POINT> stack{p};
    while (!stack.empty()) {
        POINT q = stack.back();
        stack.pop_back();
        std::size_t i = std::size_t(q.y) * std::size_t(s->width) + std::size_t(q.x);
        if (area[i] || !allowed[i] || !fillable(q.x, q.y))
            continue;
        area[i] = 1;
        if (q.x > 0)
            stack.push_back(POINT{q.x - 1, q.y});
        if (q.x + 1 < s->width)
            stack.push_back(POINT{q.x + 1, q.y});
        if (q.y > 0)
            stack.push_back(POINT{q.x, q.y - 1});
        if (q.y + 1 < s->height)
            stack.push_back(POINT{q.x, q.y + 1});
    }
    BrushPattern bp = brush_pattern(d, d.st.brush, true);
    for (int yy = 0; yy < s->height; ++yy)
        for (int xx = 0; xx < s->width; ++xx)
            if (area[std::size_t(yy) * std::size_t(s->width) + std::size_t(xx)])
                brush_span(d, bp, yy, xx, xx);
    return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF border) {
    return ExtFloodFill(dc, x, y, border, FLOODFILLBORDER);
}

} // namespace win
