// Block transfers: BitBlt, StretchBlt and PatBlt with all 256 ternary raster
// operations, the colour/monochrome conversions and COLORONCOLOR sampling.
#include "gdi/blit_core.h"
#include "gdi/gdi_internal.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_dc.h"
#include "win/last_error.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace win {
namespace gdi {

namespace {

// Destination index k of n maps to source index floor((k + 1/2) * m / n),
// mirrored when the two extents have opposite signs.
// Only indices k0 <= k < k1 are computed (map[0] is index k0).
std::vector<int> sample_map(int n, int m, bool mirror, int k0, int k1) {
    std::vector<int> map(std::size_t(k1 > k0 ? k1 - k0 : 0));
    for (int k = k0; k < k1; ++k) {
        long long v = ((2LL * k + 1) * m) / (2LL * n);
        map[std::size_t(k - k0)] = mirror ? m - 1 - int(v) : int(v);
    }
    return map;
}

// One row of a raster operation with a fixed pattern value.
void mix_row(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n, Rop3 op,
             std::uint32_t p) {
    const Rop3 o = op;
    for (int i = 0; i < n; ++i)
        d[i] = o(p, s[i] & 0xFFFFFFu, d[i]);
}

// Pixels from which a copy straight from DIB rows bypasses the caches (4 MB
// of destination).
constexpr std::int64_t kStreamedPixels = 1 << 20;

} // namespace

BOOL blit_core(Dc& dst, RECT d, const BlitSource& src, int sx, int sy, int sw, int sh,
               DWORD rop) {
    unsigned code = (rop >> 16) & 0xFF;
    int dw = d.right - d.left, dh = d.bottom - d.top;
    if (dw == 0 || dh == 0)
        return TRUE;
    bool use_src = rop3_uses_source(code);
    bool mirror_x = (dw < 0) != (sw < 0), mirror_y = (dh < 0) != (sh < 0);
    // A negative extent mirrors about the start: (x, -w) covers x-w+1 .. x.
    RECT dr{dw < 0 ? d.right + 1 : d.left, dh < 0 ? d.bottom + 1 : d.top,
            dw < 0 ? d.left + 1 : d.right, dh < 0 ? d.top + 1 : d.bottom};
    int src_x0 = sw < 0 ? sx + sw + 1 : sx, src_y0 = sh < 0 ? sy + sh + 1 : sy;
    int asw = sw < 0 ? -sw : sw, ash = sh < 0 ? -sh : sh;
    dw = dr.right - dr.left;
    dh = dr.bottom - dr.top;
    if (!use_src) { // a plain rectangle, whichever way its extents go
        pat_rect(dst, RECT{std::min(d.left, d.right), std::min(d.top, d.bottom),
                           std::max(d.left, d.right), std::max(d.top, d.bottom)},
                 code);
        return TRUE;
    }
    if ((!src.surf && !src.deferred) || asw == 0 || ash == 0)
        return FALSE;
    bool dmono = dst.mono();
    bool plain = code == 0xCC && !(src.mono != dmono) && !mirror_x && dw == asw;
    const Surface* s = src.surf;
    const DeferredDib* dib = nullptr;
    if (src.deferred) {
        if (plain && !dmono)
            dib = src.deferred->deferred();
        else
            s = &src.deferred->surf();
    }
    // Overlapping copies within one surface read from a copy of the source
    // rectangle (its part inside the surface); the source coordinates then
    // count from the copy's corner.
    Surface copy;
    if (s && s == dst.target()) {
        RECT part = rect_intersect(RECT{src_x0, src_y0, add_coord(src_x0, asw), add_coord(src_y0, ash)},
                                   RECT{0, 0, s->width, s->height});
        copy.reset(part.right - part.left, part.bottom - part.top);
        for (int y = 0; y < copy.height; ++y)
            std::memcpy(copy.row(y), s->row(part.top + y) + part.left, std::size_t(copy.width) * 4);
        // Pixels of the source outside the surface stay outside the copy.
        src_x0 -= part.left;
        src_y0 -= part.top;
        s = &copy;
    }
    // The source's extent, whether its pixels are a surface or DIB rows.
    const int s_width = dib ? dib->format.width : s->width, s_height = dib ? dib->format.height : s->height;
    RECT vis = dst.clamp(dr); // maps only for what can be drawn
    if (rect_empty(vis))
        return TRUE;
    std::vector<int> mx = sample_map(dw, asw, mirror_x, vis.left - dr.left, vis.right - dr.left);
    std::vector<int> my = sample_map(dh, ash, mirror_y, vis.top - dr.top, vis.bottom - dr.top);
    std::uint32_t dtext = dc_pixel(dst, dst.st.text), dbk = dc_pixel(dst, dst.st.bk);
    auto convert = [&](std::uint32_t sp) -> std::uint32_t {
        if (src.mono && !dmono)
            return sp ? dbk : dtext;
        if (!src.mono && dmono)
            return src.by_bk ? (sp == src.bk ? 0xFFFFFFu : 0u) : mono_pixel(sp);
        return sp;
    };
    BrushPattern bp = brush_pattern(dst, dst.st.brush, false);
    bool use_pat = rop3_uses_pattern(code);
    Surface* t = dst.target();
    Rop3 op(code);
    bool direct_x = !mirror_x && dw == asw; // source x = x + off
    int off = src_x0 - dr.left;
    bool convert_needed = src.mono != dmono;
    // Same formats, no stretch and a solid (or unused) pattern: a tight loop.
    bool fast = direct_x && !convert_needed && !dmono && (!use_pat || bp.null || bp.is_solid);
    std::uint32_t solid_p = use_pat && !bp.null ? bp.solid : 0;
    // A stretched copy reads the source column of each destination column
    // from `cols`; the columns whose source lies inside the source surface
    // are one range [col_lo, col_hi) (the map is monotonic).
    bool stretch_copy = code == 0xCC && !convert_needed && !dmono && !plain && !fast;
    std::vector<int> cols;
    int col_lo = vis.right, col_hi = vis.right;
    if (stretch_copy) {
        cols.resize(mx.size());
        for (std::size_t k = 0; k < mx.size(); ++k) {
            int sxx = src_x0 + mx[k];
            cols[k] = sxx;
            if (sxx >= 0 && sxx < s_width) {
                int x = vis.left + int(k);
                col_lo = std::min(col_lo, x);
                col_hi = x + 1;
            }
        }
    }
    // A copy larger than the caches writes its pixels around them.
    const bool streamed = dib && std::int64_t(vis.right - vis.left) * (vis.bottom - vis.top) >= kStreamedPixels;
    std::optional<DibReader> reader;
    if (dib)
        reader.emplace(dib->format);
    for (const RECT& c : dst.clip_rects()) {
        RECT r = rect_intersect(c, dr);
        if (rect_empty(r))
            continue;
        if (direct_x) { // only where the source row has pixels
            r.left = std::max<LONG>(r.left, -off);
            r.right = std::min<LONG>(r.right, s_width - off);
            if (r.left >= r.right)
                continue;
        }
        if (stretch_copy) {
            int a = std::max<int>(r.left, col_lo), b = std::min<int>(r.right, col_hi);
            if (a >= b)
                continue;
            const int* map = cols.data() + (a - vis.left);
            const std::uint32_t* last = nullptr; // the row drawn before, when from the same source row
            int last_syy = -1;
            for (int y = r.top; y < r.bottom; ++y) {
                int syy = src_y0 + my[std::size_t(y - vis.top)];
                if (syy < 0 || syy >= s_height) {
                    last = nullptr;
                    continue;
                }
                std::uint32_t* drow = t->row(y) + a;
                if (last && syy == last_syy) {
                    std::memcpy(drow, last, std::size_t(b - a) * 4);
                } else {
                    const std::uint32_t* srow = s->row(syy);
                    for (int i = 0; i < b - a; ++i)
                        drow[i] = srow[map[i]] & 0xFFFFFFu;
                }
                last = drow;
                last_syy = syy;
            }
            continue;
        }
        for (int y = r.top; y < r.bottom; ++y) {
            int syy = src_y0 + my[std::size_t(y - vis.top)];
            if (syy < 0 || syy >= s_height)
                continue;
            std::uint32_t* drow = t->row(y);
            if (dib) {
                reader->read_span(dib_row(dib->format, dib->bits, syy), r.left + off, r.right - r.left, drow + r.left,
                                  streamed);
                continue;
            }
            const std::uint32_t* srow = s->row(syy);
            if (plain) {
                std::memcpy(drow + r.left, srow + r.left + off, std::size_t(r.right - r.left) * 4);
                continue;
            }
            if (fast) {
                mix_row(drow + r.left, srow + r.left + off, r.right - r.left, op, solid_p);
                continue;
            }
            for (int x = r.left; x < r.right; ++x) {
                int sxx = direct_x ? x + off : src_x0 + mx[std::size_t(x - vis.left)];
                if (!direct_x && (sxx < 0 || sxx >= s_width))
                    continue;
                std::uint32_t sp = srow[sxx] & 0xFFFFFFu;
                if (convert_needed)
                    sp = convert(sp);
                std::uint32_t v;
                switch (code) {
                case 0xCC: v = sp; break;
                case 0x88: v = sp & drow[x]; break;
                case 0xEE: v = sp | drow[x]; break;
                case 0x66: v = sp ^ drow[x]; break;
                case 0x22: v = ~sp & drow[x]; break;
                default: v = op(use_pat && !bp.null ? bp.at(x, y) : 0, sp, drow[x]); break;
                }
                drow[x] = (dmono ? mono_pixel(v) : v) & 0xFFFFFFu;
            }
        }
    }
    if (streamed)
        dib_streamed_done();
    return TRUE;
}

} // namespace gdi

using namespace gdi;

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh,
                DWORD rop) {
    DrawScope dst(hdst);
    if (!dst)
        return FALSE;
    unsigned code = (rop >> 16) & 0xFF;
    RECT d;
    POINT a = dst->to_surface(POINT{x, y}), b = dst->to_surface(POINT{add_coord(x, w), add_coord(y, h)});
    d = RECT{a.x, a.y, b.x, b.y};
    if (!rop3_uses_source(code))
        return blit_core(*dst.dc(), d, BlitSource{}, 0, 0, 1, 1, rop);
    if (hsrc == hdst) {
        Dc* s = dst.dc();
        POINT p = s->to_surface(POINT{sx, sy}), q = s->to_surface(POINT{add_coord(sx, sw), add_coord(sy, sh)});
        BlitSource bs{s->target(), s->mono(), true, dc_pixel(*s, s->st.bk)};
        return blit_core(*s, d, bs, p.x, p.y, q.x - p.x, q.y - p.y, rop);
    }
    DrawScope src(hsrc);
    if (!src)
        return FALSE;
    Dc* s = src.dc();
    POINT p = s->to_surface(POINT{sx, sy}), q = s->to_surface(POINT{add_coord(sx, sw), add_coord(sy, sh)});
    BlitSource bs{nullptr, s->mono(), true, dc_pixel(*s, s->st.bk)};
    Bitmap* from = s->bitmap();
    if (from && from->deferred())
        bs.deferred = from;
    else
        bs.surf = s->target();
    return blit_core(*dst.dc(), d, bs, p.x, p.y, q.x - p.x, q.y - p.y, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    unsigned code = (rop >> 16) & 0xFF;
    if (rop3_uses_source(code)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return StretchBlt(hdc, x, y, w, h, 0, 0, 0, w, h, rop);
}

} // namespace win
