// Fonts of DCs, text metrics and extents, TextOutA and ExtTextOutA.
#include "gdi/font_engine.h"
#include "gdi/gdi_internal.h"
#include "gdi/recorder.h"
#include "gdi/text_layout.h"
#include "win/gdi_dc.h"
#include "win/gdi_text.h"
#include "win/last_error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace win {
namespace gdi {

// Draws byte strings onto a device context's surface and measures them, working in device pixels
// and converting to logical units at the edges. Both output calls go through text_out, which takes
// the face from face_of, places the text by the alignment flags, and hands it to draw_run or, for
// an angled face, draw_rotated. The measuring calls use the same face and advances, so the sizes
// they report match what upright text without a spacing array covers. Faces are cached in the font
// object, and the text state (alignment, extra spacing, current position) lives in the context.
constexpr int kMaxFontPixels = 2048;

// Falls back to the stock system font when the context's font handle gives none. The font owns the
// returned face and replaces it when asked for another size, so fetch it anew for each operation
// rather than keeping the pointer.
FontFace* face_of(Dc& dc) {
    Font* f = font_of(dc.st.font);
    if (!f)
        f = font_of(stock(SYSTEM_FONT));
    if (!f)
        return nullptr;
    // The smallest LONG has no positive counterpart, so std::abs would overflow on it; it counts
    // as 0 here.
    LONG h = f->lf.lfHeight == LONG(0x80000000u) ? 0 : f->lf.lfHeight;
    int dh = h == 0 ? 0 : dc.scale_y(std::abs(h));
    // A tiny font that scales down to nothing stays at 1 pixel, since a height of 0 asks for the
    // default size instead.
    if (h != 0 && dh == 0)
        dh = 1;
    LONG lw = f->lf.lfWidth == LONG(0x80000000u) ? 0 : f->lf.lfWidth;
    int dw = lw ? dc.scale_x(std::abs(lw)) : 0;
    // Glyphs beyond 2048 pixels would only cost memory.
    dh = std::min(dh, kMaxFontPixels);
    dw = std::min(dw, kMaxFontPixels);
    // The sign is put back because it carries meaning in a LOGFONT: negative asks for a character
    // height, positive for a cell height. At a scale of one to one, -3000 becomes -2048.
    int sh = h < 0 ? -dh : dh;
    // The font keeps the face of the device size it was last drawn at.
    if (f->face && f->face_height == sh && f->face_width == dw)
        return f->face.get();
    f->face = font_face(f->lf, sh, dw);
    f->face_height = sh;
    f->face_width = dw;
    return f->face.get();
}

int extra_px(const Dc& dc) { return dc.scale_x(dc.st.char_extra) * (dc.st.char_extra < 0 ? -1 : 1); }

// Each byte goes through unsigned char, so that 0xE9 looks up character 233 and not -23 where char
// is signed.
int text_width(Dc& dc, FontFace& f, const char* s, int n) {
    int w = 0, extra = extra_px(dc);
    for (int i = 0; i < n; ++i)
        w += f.advance(static_cast<unsigned char>(s[i])) + extra;
    return w;
}

// MulDiv rounds to the nearest unit: 10 pixels with a window extent of 1000 and a viewport extent
// of 96 give 104. The absolute value keeps sizes positive when the two extents differ in sign, as
// on a flipped axis.
int to_logical_x(const Dc& dc, int dev) {
    if (dc.st.map_mode == MM_TEXT)
        return dev;
    return std::abs(MulDiv(dev, dc.st.win_ext.cx, dc.st.vp_ext.cx));
}
int to_logical_y(const Dc& dc, int dev) {
    if (dc.st.map_mode == MM_TEXT)
        return dev;
    return std::abs(MulDiv(dev, dc.st.win_ext.cy, dc.st.vp_ext.cy));
}

void ink_span(const SpanTarget& t, int y, int x0, int x1, std::uint32_t color, const RECT* clip) {
    if (clip) {
        // The clip rectangle is half-open, like the span: its bottom row and right column lie
        // outside.
        if (y < clip->top || y >= clip->bottom)
            return;
        x0 = std::max<int>(x0, clip->left);
        x1 = std::min<int>(x1, clip->right);
    }
    t.fill(y, x0, x1, color);
}

namespace {
// The ink of glyph g with its origin at (x, baseline).
void draw_glyph(const SpanTarget& t, const Glyph& g, int x, int baseline, std::uint32_t color, const RECT* clip) {
    if (g.runs.empty())
        return;
    // g.top counts upwards from the baseline: with the baseline at 20 and a top of 12, the first
    // row is 8.
    int left = x + g.left, top = baseline - g.top;
    RECT box{left, top, left + g.mask_width, top + g.height};
    // The block writes below test nothing per pixel, so the whole mask box, including any blank
    // columns, must lie inside the clip and be held by the target. Any other glyph goes through
    // its runs.
    if ((!clip || (box.left >= clip->left && box.right <= clip->right && box.top >= clip->top &&
                   box.bottom <= clip->bottom)) &&
        t.holding(box)) {
        // Wholly visible: the mask's rows blend into the surface's, a few
        // words at a time without a branch per run.
        using Words = std::uint32_t __attribute__((vector_size(16)));
        Surface* s = t.surface();
        const std::uint32_t* m = g.mask.data();
        const int w = g.mask_width;
        const Words ink = {color, color, color, color};
        for (int y = 0; y < g.height; ++y) {
            auto* d = reinterpret_cast<unsigned char*>(s->row(top + y) + left);
            // Four pixels go at a time and m runs on from row to row, so mask_width must be a
            // multiple of 4. Otherwise the last step would write past the box and the mask would
            // slip against the rows.
            for (int i = 0; i < w; i += 4, m += 4) {
                Words dv, mv;
                // left can be any pixel, so the address need not be aligned to 16 bytes; memcpy
                // allows that where a direct vector load would not.
                std::memcpy(&dv, d + 4 * i, sizeof dv);
                std::memcpy(&mv, m, sizeof mv);
                // Set mask bits take the ink, clear bits keep what the surface already has.
                dv = (dv & ~mv) | (ink & mv);
                std::memcpy(d + 4 * i, &dv, sizeof dv);
            }
        }
        return;
    }
    for (const Glyph::Run& r : g.runs)
        ink_span(t, top + r.y, left + r.x0, left + r.x1, color, clip);
}
} // namespace

void draw_run(Dc& dc, FontFace& f, int x, int baseline, const char* s, int n, const int* dx,
              const RECT* clip) {
    SpanTarget t(dc);
    if (!t)
        return;
    std::uint32_t color = dc_pixel(dc, dc.st.text);
    int extra = extra_px(dc);
    int start = x;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = f.glyph(static_cast<unsigned char>(s[i]));
        draw_glyph(t, g, x, baseline, color, clip);
        // A given dx replaces both the advance and the extra: an advance of 7 with an extra of 2
        // moves the pen 9, but a dx of 12 moves it 12.
        x += dx ? dx[i] : g.advance + extra;
    }
    // The lambda sees x by reference, so it must run after the loop, when x is the final pen
    // position; the bars then span gaps between characters too.
    auto bar = [&](int top, int thick) {
        for (int y = top; y < top + thick; ++y)
            ink_span(t, y, start, x, color, clip);
    };
    if (f.tm.tmUnderlined)
        bar(baseline + f.underline_pos, f.underline_thickness);
    if (f.tm.tmStruckOut)
        bar(baseline - f.strike_pos, f.underline_thickness);
}

// Rotated text: glyphs of the rotated face placed along the baseline
// direction from `origin` (the baseline start, surface coordinates).
void draw_rotated(Dc& dc, FontFace& f, double ox, double oy, const char* s, int n, const int* dx,
                  const RECT* clip) {
    SpanTarget t(dc);
    if (!t)
        return;
    std::uint32_t color = dc_pixel(dc, dc.st.text);
    // Surface rows grow downwards, hence the negated sine: a quarter turn gives the direction (0,
    // -1), straight up.
    double ux = std::cos(f.angle), uy = -std::sin(f.angle);
    int extra = extra_px(dc);
    double along = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        const Glyph& g = f.glyph(c);
        // Each position is rounded from the exact distance along the baseline, so rounding errors
        // do not add up over a long string.
        draw_glyph(t, g, int(std::lround(ox + along * ux)), int(std::lround(oy + along * uy)), color, clip);
        along += dx ? dx[i] : f.advance(c) + extra;
    }
}

void fill_box(Dc& dc, const RECT& r, const RECT* clip) {
    SpanTarget t(dc);
    std::uint32_t bk = dc_pixel(dc, dc.st.bk);
    RECT b = clip ? rect_intersect(r, *clip) : r;
    if (rect_empty(b) || !t)
        return;
    if (t.holding(b)) {
        for (int y = b.top; y < b.bottom; ++y)
            SpanTarget::fill_pixels(t.surface()->row(y) + b.left, b.right - b.left, bk);
        return;
    }
    for (int y = b.top; y < b.bottom; ++y)
        t.fill(y, b.left, b.right, bk);
}

// The order matters: arguments are checked before the call is recorded, and the rectangle and
// background are filled before the glyphs, which they would otherwise cover.
BOOL text_out(HDC hdc, int x, int y, UINT options, const RECT* lrect, const char* s, int n,
              const int* dx, TextCall::Kind kind) {
    DrawScope scope(hdc);
    if (!scope)
        return FALSE;
    Dc& dc = *scope.dc();
    FontFace* f = face_of(dc);
    if (!f)
        return FALSE;
    if (n < 0 || (n > 0 && !s)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    note_text_call(kind, dc, s, n, POINT{x, y}, lrect, options);
    RECT box{};
    if (lrect)
        box = dc.rect_to_surface(lrect->left, lrect->top, lrect->right, lrect->bottom);
    // Without a rectangle both option flags have no effect. clip points at the local box, already
    // in surface coordinates.
    const RECT* clip = lrect && (options & ETO_CLIPPED) ? &box : nullptr;
    // This does not depend on n, so an empty string with ETO_OPAQUE still fills the rectangle.
    if (lrect && (options & ETO_OPAQUE))
        fill_box(dc, box, nullptr);
    bool update = (dc.st.align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the current position is the reference point and the caller's x and y are
    // ignored.
    POINT ref = dc.to_surface(update ? dc.st.pos : POINT{x, y});
    int width = 0;
    std::vector<int> ddx;
    if (dx) {
        for (int i = 0; i < n; ++i) {
            // Advances are scaled one by one and width sums the rounded values, so it equals the
            // distance draw_run moves the pen.
            ddx.push_back(dc.scale_x(dx[i]) * (dx[i] < 0 ? -1 : 1));
            width += ddx.back();
        }
    } else {
        width = text_width(dc, *f, s, n);
    }
    // TA_CENTER contains the TA_RIGHT bit, so it serves as the mask and the result must be
    // compared whole, not tested bit by bit. TA_BASELINE does the same for TA_BOTTOM below.
    UINT h = dc.st.align & TA_CENTER;
    if (f->angle != 0) {
        // Alignment along the rotated baseline; no background box.
        double ux = std::cos(f->angle), uy = -std::sin(f->angle);
        double vx = -uy, vy = ux; // downwards across the baseline
        double lo = h == TA_CENTER ? -width / 2.0 : h == TA_RIGHT ? -double(width) : 0.0;
        UINT va = dc.st.align & TA_BASELINE;
        // Distance from the reference point down to the baseline: the ascent for top alignment,
        // minus the descent for bottom alignment.
        double bo = va == TA_BASELINE ? 0.0
                    : va == TA_BOTTOM ? -double(f->tm.tmDescent)
                                      : double(f->tm.tmAscent);
        draw_rotated(dc, *f, ref.x + lo * ux + bo * vx, ref.y + lo * uy + bo * vy, s, n,
                     dx ? ddx.data() : nullptr, clip);
        return TRUE;
    }
    // Centring halves in whole pixels: a width of 41 at x 100 starts at 80.
    int left = h == TA_CENTER ? ref.x - width / 2 : h == TA_RIGHT ? ref.x - width : ref.x;
    UINT v = dc.st.align & TA_BASELINE;
    int top = v == TA_BASELINE ? ref.y - f->tm.tmAscent
              : v == TA_BOTTOM ? ref.y - f->tm.tmHeight
                               : ref.y;
    if (dc.st.bkmode == OPAQUE && n > 0)
        fill_box(dc, RECT{left, top, left + width, top + int(f->tm.tmHeight)}, clip);
    draw_run(dc, *f, left, top + f->tm.tmAscent, s, n, dx ? ddx.data() : nullptr, clip);
    if (update) {
        POINT p = dc.st.pos;
        // The current position is kept in logical units, so the device width is converted first.
        // Centred text leaves it where it was.
        int lw = to_logical_x(dc, width);
        if (h == TA_LEFT)
            p.x += lw;
        else if (h == TA_RIGHT)
            p.x -= lw;
        dc.st.pos = p;
    }
    return TRUE;
}

} // namespace gdi

using namespace gdi;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto f = std::make_unique<Font>();
    f->lf = *lf;
    // A caller may fill the whole name array without a terminator; the last byte is forced to zero
    // in the copy.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return objects().add(std::move(f));
}

HFONT CreateFontA(int height, int width, int esc, int orient, int weight, DWORD italic,
                  DWORD underline, DWORD strike, DWORD charset, DWORD outp, DWORD clipp,
                  DWORD quality, DWORD pitch, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = esc;
    lf.lfOrientation = orient;
    lf.lfWeight = weight;
    // Comparing with 0 keeps any nonzero flag true; a plain cast would turn 256 into 0.
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strike != 0);
    lf.lfCharSet = BYTE(charset);
    lf.lfOutPrecision = BYTE(outp);
    lf.lfClipPrecision = BYTE(clipp);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitch);
    // The last byte stays zero from the initialisation, so a long name is cut but still
    // terminated.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

int GetTextFaceA(HDC hdc, int size, LPSTR out) {
    Dc* dc = dc_of(hdc);
    FontFace* f = dc ? face_of(*dc) : nullptr;
    if (!f)
        return 0;
    int n = int(f->face_name.size());
    // Without a buffer the answer counts the terminator; with one, the copied length leaves it
    // out.
    if (!out)
        return n + 1;
    if (size <= 0)
        return 0;
    int k = n < size - 1 ? n : size - 1;
    std::memcpy(out, f->face_name.data(), std::size_t(k));
    out[k] = 0;
    return k;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    Dc* dc = dc_of(hdc);
    FontFace* f = dc ? face_of(*dc) : nullptr;
    if (!f || !tm)
        return FALSE;
    *tm = f->tm;
    if (dc->st.map_mode != MM_TEXT) {
        tm->tmAscent = to_logical_y(*dc, tm->tmAscent);
        tm->tmDescent = to_logical_y(*dc, tm->tmDescent);
        // Summed from the converted parts so that the height still equals ascent plus descent. At
        // a third of the size, 4 and 4 become 1 and 1, giving 2, whereas 8 alone would round to 3.
        tm->tmHeight = tm->tmAscent + tm->tmDescent;
        tm->tmInternalLeading = to_logical_y(*dc, tm->tmInternalLeading);
        tm->tmExternalLeading = to_logical_y(*dc, tm->tmExternalLeading);
        tm->tmAveCharWidth = to_logical_x(*dc, tm->tmAveCharWidth);
        tm->tmMaxCharWidth = to_logical_x(*dc, tm->tmMaxCharWidth);
    }
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR s, int n, SIZE* size) {
    Dc* dc = dc_of(hdc);
    FontFace* f = dc ? face_of(*dc) : nullptr;
    if (!f || !size || n < 0 || (n > 0 && !s)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size->cx = to_logical_x(*dc, text_width(*dc, *f, s, n));
    size->cy = to_logical_y(*dc, f->tm.tmHeight);
    return TRUE;
}

BOOL GetTextExtentExPointA(HDC hdc, LPCSTR s, int n, int max_extent, int* fit, int* dx,
                           SIZE* size) {
    Dc* dc = dc_of(hdc);
    FontFace* f = dc ? face_of(*dc) : nullptr;
    if (!f || !size || n < 0 || (n > 0 && !s)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int x = 0, fits = 0, extra = extra_px(*dc);
    for (int i = 0; i < n; ++i) {
        x += f->advance(static_cast<unsigned char>(s[i])) + extra;
        // The running total is converted, not each advance, so rounding does not build up.
        int lx = to_logical_x(*dc, x);
        if (dx)
            dx[i] = lx;
        // fits grows only while every earlier character fitted. With advances of 8 and a limit of
        // 20, the ends 8, 16 and 24 give 2.
        if (lx <= max_extent && fits == i)
            fits = i + 1;
    }
    if (fit)
        *fit = fits;
    // The size covers the whole string, however many characters fit.
    size->cx = to_logical_x(*dc, x);
    size->cy = to_logical_y(*dc, f->tm.tmHeight);
    return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR s, int n, SIZE* size) {
    return GetTextExtentPoint32A(hdc, s, n, size);
}

// widths needs last - first + 1 entries. The character extra is not included.
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int* widths) {
    Dc* dc = dc_of(hdc);
    FontFace* f = dc ? face_of(*dc) : nullptr;
    if (!f || !widths || first > last || last > 255)
        return FALSE;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = to_logical_x(*dc, f->advance(static_cast<unsigned char>(c)));
    return TRUE;
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, int* widths) {
    return GetCharWidth32A(hdc, first, last, widths);
}

UINT SetTextAlign(HDC hdc, UINT align) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return GDI_ERROR_ALIGN;
    UINT old = dc->st.align;
    dc->st.align = align;
    return old;
}

UINT GetTextAlign(HDC hdc) {
    Dc* dc = dc_of(hdc);
    return dc ? dc->st.align : GDI_ERROR_ALIGN;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return int(0x80000000u);
    int old = dc->st.char_extra;
    dc->st.char_extra = extra;
    return old;
}

int GetTextCharacterExtra(HDC hdc) {
    Dc* dc = dc_of(hdc);
    return dc ? dc->st.char_extra : int(0x80000000u);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR s, int n) {
    return text_out(hdc, x, y, 0, nullptr, s, n, nullptr, TextCall::TextOut);
}

// A count above the int range turns negative in the cast, and text_out rejects it.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT n,
                 const int* dx) {
    return text_out(hdc, x, y, options, rect, s, int(n), dx, TextCall::ExtTextOut);
}

} // namespace win
