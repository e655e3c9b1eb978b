// GDI objects and device contexts as the drawing code sees them.
#pragma once

#include "gdi/dib_codec.h"
#include "gdi/region_set.h"
#include "layer/handle_table.h"
#include "win/gdi_objects.h"
#include "win/gdi_surface.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win::gdi {

struct Object {
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object() = default;
    DWORD type;
    bool stock = false;
    int selected = 0; // number of DCs holding it selected
};

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    UINT style = PS_SOLID; // PS_STYLE_MASK part
    int width = 1;
    COLORREF color = 0;
};

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<Surface> pattern; // BS_PATTERN / BS_DIBPATTERN
    bool pattern_mono = false;
};

struct FontFace; // text.cpp
struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONTA lf{};
    // The face at the device size of the last use, resolved then.
    std::shared_ptr<FontFace> face;
    int face_height = 0, face_width = 0;
};

// DIB bits that a bitmap's pixels are still to be converted from, and the
// format read from their header when the bitmap was made.
struct DeferredDib {
    DibFormat format;
    const std::uint8_t* bits = nullptr;
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    // The pixels. A bitmap made over DIB bits (defer) converts them here, at
    // the first call that needs its pixels.
    Surface& surf() {
        if (source_)
            realise();
        return surf_;
    }
    int width() const { return surf_.width; }
    int height() const { return surf_.height; }
    // The DIB the pixels are still to come from, or nullptr.
    const DeferredDib* deferred() const { return source_.get(); }
    // The bitmap takes its size and pixels from w x h DIB bits that stay the
    // caller's until the pixels are first needed.
    void defer(const DibFormat& format, const void* bits);
    int bpp = 32;   // 1 for monochrome bitmaps; the DIB depth for DIB sections
    bool mono() const { return bpp == 1 && !dib; }
    HDC dc = 0;     // the memory DC it is selected in
    // DIB sections: the bits the caller sees, in their own format.
    bool dib = false;
    std::vector<std::uint8_t> dib_bits;
    std::vector<std::uint8_t> dib_info; // BITMAPINFOHEADER + masks + colour table
    bool dib_shadow = false;            // surf is a 32-bit copy of dib_bits
    // Only rows that changed since the last exchange are converted: the
    // bits and pixels as they were then are kept for the comparison.
    std::vector<std::uint8_t> bits_seen;
    std::vector<std::uint32_t> pixels_seen;
    void sync_in();                     // dib_bits -> surf
    void sync_out();                    // surf -> dib_bits

private:
    void realise();
    Surface surf_;
    std::unique_ptr<DeferredDib> source_;
};

struct Palette : Object {
    Palette() : Object(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

struct Region : Object {
    Region() : Object(OBJ_REGION) {}
    RectSet set;
};

HandleTable<Object>& objects();
// A new bitmap of w x h (monochrome or 32-bit colour), 0 with the last error set.
// `overwritten`: the caller writes every pixel at once, so they are not
// cleared first.
HBITMAP new_bitmap(int w, int h, bool mono, bool overwritten = false);
// A 32-bit colour bitmap whose pixels are still those of DIB bits of format
// `f` (CreateDIBitmapDeferred), 0 with the last error set.
HBITMAP new_deferred_bitmap(const DibFormat& f, const void* bits);
template <class T> T* object_as(HGDIOBJ h, DWORD type) {
    Object* o = objects().get(h);
    return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
inline Pen* pen_of(HGDIOBJ h) { return object_as<Pen>(h, OBJ_PEN); }
inline Brush* brush_of(HGDIOBJ h) { return object_as<Brush>(h, OBJ_BRUSH); }
inline Font* font_of(HGDIOBJ h) { return object_as<Font>(h, OBJ_FONT); }
inline Bitmap* bitmap_of(HGDIOBJ h) { return object_as<Bitmap>(h, OBJ_BITMAP); }
inline Palette* palette_of(HGDIOBJ h) { return object_as<Palette>(h, OBJ_PAL); }
inline Region* region_of(HGDIOBJ h) { return object_as<Region>(h, OBJ_REGION); }

HGDIOBJ stock(int index);
HBITMAP default_bitmap(); // the 1x1 monochrome bitmap of fresh memory DCs

struct DcState {
    HGDIOBJ pen = 0, brush = 0, font = 0, bitmap = 0, palette = 0;
    COLORREF text = 0, bk = 0xFFFFFF;
    int bkmode = 2; // OPAQUE
    int rop2 = 13;  // R2_COPYPEN
    int stretch = 1;
    int polyfill = 1;
    UINT align = 0;
    int char_extra = 0;
    POINT brush_org{0, 0};
    int map_mode = 1;
    POINT win_org{0, 0}, vp_org{0, 0};
    SIZE win_ext{1, 1}, vp_ext{1, 1};
    POINT pos{0, 0};
    std::optional<RectSet> clip; // device coordinates
    DWORD mapper_flags = 0;
};

struct Dc {
    HDC self = 0;
    DWORD type = OBJ_MEMDC;   // OBJ_DC for surface DCs
    Surface* surface = nullptr; // surface DCs
    POINT origin{0, 0};
    std::vector<RECT> visible;  // surface DCs, surface coordinates
    HWND owner = 0;
    DcState st;
    std::vector<DcState> saved;

    // The pixels drawn on, and whether they are monochrome.
    Surface* target() const;
    Bitmap* bitmap() const;
    bool mono() const;
    // The clip in surface coordinates (cached until the state changes).
    const std::vector<RECT>& clip_rects() { return clip_rects_on(target()); }
    // The same, given the DC's target() already looked up; `box`, when
    // given, receives clip_box().
    const std::vector<RECT>& clip_rects_on(Surface* target, RECT* box = nullptr);
    void clip_changed() { clip_valid_ = false; }
    // The smallest rectangle around the clip, and r limited to it: loops
    // over what is drawn never run past what can be seen.
    RECT clip_box() {
        clip_rects();
        return clip_box_;
    }
    RECT clamp(const RECT& r) { return rect_intersect(r, clip_box()); }

    // Logical -> device (relative to the DC origin) and back.
    POINT to_device(POINT p) const;
    POINT to_logical(POINT p) const;
    int scale_x(int v) const; // a logical length along x in device pixels
    int scale_y(int v) const;
    // Logical -> surface coordinates.
    POINT to_surface(POINT p) const {
        POINT d = to_device(p); // within +-2^29
        return POINT{d.x + origin.x, d.y + origin.y};
    }
    // A logical rectangle in surface coordinates, normalised.
    RECT rect_to_surface(int l, int t, int r, int b) const;

private:
    void refresh_clip(Surface* target);
    std::vector<RECT> clip_cache_;
    RECT clip_box_{0, 0, 0, 0};
    SIZE clip_size_{0, 0}; // of the surface the cache was made for
    bool clip_valid_ = false;
};

// a + b for coordinates from callers, without overflow (kept within +-2^30).
inline LONG add_coord(long long a, long long b) {
    long long v = a + b, lim = 1LL << 30;
    return LONG(v < -lim ? -lim : v > lim ? lim : v);
}
// |v| without the overflow of the most negative value.
inline long long abs_ll(long long v) { return v < 0 ? -v : v; }

HandleTable<Dc>& dcs();
Dc* dc_of(HDC h);

// Selection bookkeeping shared by SelectObject, RestoreDC and DeleteDC.
void select_into(Dc& dc, HGDIOBJ& slot, HGDIOBJ obj);
void apply_state(Dc& dc, DcState st); // RestoreDC: selects the saved objects
void deselect_all(Dc& dc);

// Brings DIB section shadows up to date for the duration of a drawing call.
class DrawScope {
public:
    explicit DrawScope(HDC h);
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    ~DrawScope();
    Dc* dc() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    Dc* operator->() const { return dc_; }

private:
    Dc* dc_ = nullptr;
    Bitmap* bm_ = nullptr;
};

// Colour helpers.
// The monochrome pixel a colour draws as on a monochrome bitmap.
inline std::uint32_t mono_pixel(std::uint32_t p) {
    unsigned sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return sum > 382 ? 0xFFFFFFu : 0u;
}
// The pixel a COLORREF draws as on the DC (palette indices resolved).
std::uint32_t dc_pixel(const Dc& dc, COLORREF c);

// A binary raster operation prepared for repeated use, bit by bit on 24-bit
// pixels: the four masks say which of (~P & ~D), (~P & D), (P & ~D), (P & D)
// give a 1.
struct Rop2 {
    std::uint32_t m[4];
    explicit Rop2(int rop2) {
        unsigned t = static_cast<unsigned>(rop2 - 1) & 15;
        for (unsigned i = 0; i < 4; ++i)
            m[i] = (t >> i) & 1 ? 0xFFFFFFFFu : 0u;
    }
    std::uint32_t operator()(std::uint32_t p, std::uint32_t d) const {
        return ((m[0] & ~p & ~d) | (m[1] & ~p & d) | (m[2] & p & ~d) | (m[3] & p & d)) & 0xFFFFFFu;
    }
};
inline std::uint32_t rop2_apply(int rop2, std::uint32_t p, std::uint32_t d) { return Rop2(rop2)(p, d); }
// A ternary raster operation prepared for repeated use: the result is
// P ? F1(S, D) : F0(S, D) bit by bit, F1 and F0 the two halves of the table.
struct Rop3 {
    std::uint32_t m[8];
    explicit Rop3(unsigned code) {
        for (unsigned i = 0; i < 8; ++i)
            m[i] = (code >> i) & 1 ? 0xFFFFFFFFu : 0u;
    }
    std::uint32_t operator()(std::uint32_t p, std::uint32_t s, std::uint32_t d) const {
        std::uint32_t ns = ~s, nd = ~d;
        std::uint32_t f0 = (m[0] & ns & nd) | (m[1] & ns & d) | (m[2] & s & nd) | (m[3] & s & d);
        std::uint32_t f1 = (m[4] & ns & nd) | (m[5] & ns & d) | (m[6] & s & nd) | (m[7] & s & d);
        return ((p & f1) | (~p & f0)) & 0xFFFFFFu;
    }
};
inline std::uint32_t rop3_apply(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    return Rop3(code)(p, s, d);
}
inline bool rop3_uses_source(unsigned code) { return ((code >> 2) & 0x33) != (code & 0x33); }
inline bool rop3_uses_pattern(unsigned code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// The brush as the pattern of raster operations: a pixel per surface point.
struct BrushPattern {
    bool null = true;
    std::uint32_t solid = 0;
    bool is_solid = true;
    const Surface* pattern = nullptr;
    std::shared_ptr<Surface> keep;
    int org_x = 0, org_y = 0; // brush origin in surface coordinates
    std::uint32_t at(int x, int y) const {
        if (is_solid)
            return solid;
        Run r = run(x, y);
        return r.row[r.i];
    }
    // The pattern's pixels along row y from x on: at(x, y), at(x + 1, y)...
    // (not for solid brushes).
    struct Run {
        const std::uint32_t* row;
        int width, i;
        std::uint32_t next() {
            std::uint32_t v = row[i];
            if (++i == width)
                i = 0;
            return v;
        }
    };
    Run run(int x, int y) const {
        POINT c = cell(x, y);
        return Run{pattern->row(c.y), pattern->width, int(c.x)};
    }
    // The pattern's pixel that lands on surface point (x, y).
    POINT cell(int x, int y) const {
        int px = (x - org_x) % pattern->width, py = (y - org_y) % pattern->height;
        if (px < 0)
            px += pattern->width;
        if (py < 0)
            py += pattern->height;
        return POINT{px, py};
    }
};
// The pattern of `brush` as drawn on dc; hatch gaps take the background
// colour (they are left alone when `transparent_gaps` and bkmode is TRANSPARENT:
// such pixels answer `kNoPixel`).
constexpr std::uint32_t kNoPixel = 0xFF000000u;
BrushPattern brush_pattern(const Dc& dc, HBRUSH brush, bool transparent_gaps);

// Where one drawing call puts its pixels: the DC's surface and its clip in
// surface coordinates, looked up once (the DC's state does not change while
// a call draws). Spans are rows [x0, x1) in surface coordinates, cut to the
// clip.
class SpanTarget {
public:
    explicit SpanTarget(Dc& dc) : surf_(dc.target()) {
        if (!surf_)
            return;
        const std::vector<RECT>& c = dc.clip_rects_on(surf_, &box_);
        clip_ = c.data();
        end_ = c.data() + c.size();
    }
    explicit operator bool() const { return surf_ != nullptr; }
    Surface* surface() const { return surf_; }
    const RECT* begin() const { return clip_; }
    const RECT* end() const { return end_; }
    // f(row, a, b) for each piece [a, b) of the span inside the clip.
    template <class F> void pieces(int y, int x0, int x1, F&& f) const {
        if (!surf_ || x1 <= x0 || y < box_.top || y >= box_.bottom)
            return;
        std::uint32_t* row = nullptr;
        for (const RECT* c = clip_; c != end_ && c->top <= y; ++c) {
            if (y >= c->bottom)
                continue;
            int a = x0 > c->left ? x0 : c->left, b = x1 < c->right ? x1 : c->right;
            if (a < b) {
                if (!row)
                    row = surf_->row(y);
                f(row, a, b);
            }
        }
    }
    // Every pixel of the span gets f(x, y, old) unless that answers kNoPixel.
    template <class F> void apply(int y, int x0, int x1, F&& f) const {
        pieces(y, x0, x1, [&](std::uint32_t* row, int a, int b) {
            for (int x = a; x < b; ++x) {
                std::uint32_t v = f(x, y, row[x]);
                if (v != kNoPixel)
                    row[x] = v & 0xFFFFFFu;
            }
        });
    }
    // The span in one pixel value.
    void fill(int y, int x0, int x1, std::uint32_t v) const {
        pieces(y, x0, x1, [v](std::uint32_t* row, int a, int b) { fill_pixels(row + a, b - a, v); });
    }
    // The clip rectangle that holds all of r, or nullptr when r is cut.
    const RECT* holding(const RECT& r) const {
        for (const RECT* c = clip_; c != end_ && c->top <= r.top; ++c)
            if (r.left >= c->left && r.right <= c->right && r.top >= c->top && r.bottom <= c->bottom)
                return c;
        return nullptr;
    }
    // n pixels of value v: short runs in place, longer ones by a memset of
    // the row's words.
    static void fill_pixels(std::uint32_t* p, int n, std::uint32_t v) {
        if (n <= 16) {
            for (int i = 0; i < n; ++i)
                p[i] = v;
            return;
        }
        fill_long(p, n, v);
    }
    static void fill_long(std::uint32_t* p, int n, std::uint32_t v);

private:
    Surface* surf_ = nullptr;
    const RECT* clip_ = nullptr;
    const RECT* end_ = nullptr;
    RECT box_{0, 0, 0, 0};
};

// One span through the DC's clip, for drawing calls that touch a few pixels.
template <class F> void clip_span(Dc& dc, int y, int x0, int x1, F&& f) {
    SpanTarget(dc).apply(y, x0, x1, f);
}
// Fills a surface rectangle with the brush and the DC's ROP2 (FillRect,
// shapes' interiors).
void fill_rect_brush(Dc& dc, const RECT& r, HBRUSH brush, int rop2);
// Applies a ROP3 with the DC's brush to a surface rectangle (PatBlt).
void pat_rect(Dc& dc, const RECT& r, unsigned rop3);

} // namespace win::gdi
