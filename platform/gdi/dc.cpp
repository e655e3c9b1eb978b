// Device contexts: tables, creation, clipping cache, saved states and attributes.
#include "gdi/gdi_internal.h"
#include "win/gdi_dc.h"
#include "win/last_error.h"

#include <algorithm>

namespace win {
namespace gdi {

// Holds the device contexts in a handle table and implements their creation, state and coordinate
// mapping. A memory context draws into its selected bitmap, a surface context into the surface
// given at creation. Public calls look the handle up and then work on the state block `st`, which
// SaveDC copies and RestoreDC puts back through apply_state. Selected objects carry a use count
// kept by select_into, so a context must pass through deselect_all before it is erased. The clip
// rectangles are cached and rebuilt on demand, after clip_changed or a change of surface size.
HandleTable<Dc>& dcs() {
    static HandleTable<Dc> table;
    return table;
}

Dc* dc_of(HDC h) { return dcs().get(h); }

// Null for a surface context; target, mono and DrawScope rely on this to tell the two kinds apart.
Bitmap* Dc::bitmap() const { return type == OBJ_MEMDC ? bitmap_of(st.bitmap) : nullptr; }

// May return null, when a memory context's handle no longer leads to a bitmap; refresh_clip then
// yields an empty clip.
Surface* Dc::target() const {
    if (type == OBJ_MEMDC) {
        Bitmap* b = bitmap();
        return b ? &b->surf() : nullptr;
    }
    return surface;
}

bool Dc::mono() const {
    Bitmap* b = bitmap();
    return b && b->mono();
}

// The returned reference is to the cache itself, so a later rebuild changes its contents under the
// caller.
const std::vector<RECT>& Dc::clip_rects_on(Surface* t, RECT* box) {
    refresh_clip(t);
    if (box)
        *box = clip_box_;
    return clip_cache_;
}

void Dc::refresh_clip(Surface* s) {
    // A surface resized in place (the screen) makes the cache stale too.
    SIZE now{s ? s->width : 0, s ? s->height : 0};
    // The size is enough as a key beside the valid flag: the rectangles depend on the surface
    // through its extent alone. Changes to `visible`, `origin` or `st.clip` must be announced with
    // clip_changed.
    if (clip_valid_ && now.cx == clip_size_.cx && now.cy == clip_size_.cy)
        return;
    clip_size_ = now;
    // Set before the null test so that the empty clip of a missing surface is cached as well,
    // under size 0 x 0.
    clip_valid_ = true;
    clip_cache_.clear();
    clip_box_ = RECT{0, 0, 0, 0};
    if (!s)
        return;
    RECT all{0, 0, s->width, s->height};
    RectSet base;
    if (type == OBJ_MEMDC) {
        base = RectSet(all);
    } else {
        // The visible rectangles are in surface coordinates and may reach past its edges; cutting
        // them here keeps drawing inside the pixel rows.
        std::vector<RECT> v;
        for (const RECT& r : visible)
            v.push_back(rect_intersect(r, all));
        base = RectSet::from_rects(v);
    }
    if (st.clip) {
        // The clip region is stored relative to the context's origin. A copy is shifted, since
        // moving the stored region would add the origin again at each rebuild.
        RectSet c = *st.clip;
        c.offset(origin.x, origin.y);
        base = RectSet::combine(base, c, RectSet::Op::And);
    }
    clip_cache_ = base.rects();
    clip_box_ = base.bounds();
}

namespace {
// a * b / c rounded half away from zero, in 128 bits, kept within +-2^40.
long long scale(long long a, long long b, long long c) {
    if (c == 0)
        return 0;
    // A coordinate difference can need 33 bits and an extent 32, and the product is doubled below
    // for rounding, which together exceed 64 bits.
    __int128 n = (__int128)a * b;
    bool neg = (n < 0) != (c < 0);
    __int128 an = n < 0 ? -n : n, ac = c < 0 ? -(__int128)c : c;
    __int128 q = (2 * an + ac) / (2 * ac);
    // The limit leaves ample room to add an origin in 64 bits before clamp_coord narrows the sum.
    constexpr __int128 lim = (__int128)1 << 40;
    if (q > lim)
        q = lim;
    return (long long)(neg ? -q : q);
}
} // namespace

namespace {
// Coordinates stay within +-2^29 so that later sums and differences cannot overflow.
LONG clamp_coord(long long v) {
    // Two clamped values differ by at most 2^30, which still fits a 32-bit LONG.
    constexpr long long lim = 1LL << 29;
    return LONG(v < -lim ? -lim : v > lim ? lim : v);
}
} // namespace

// Computes (p - window origin) * viewport extent / window extent + viewport origin, widened to 64
// bits first. In MM_LOENGLISH with zero origins, (50, 50) becomes (48, -48). MM_TEXT skips the
// extents, and the context's own `origin` is not added here.
POINT Dc::to_device(POINT p) const {
    if (st.map_mode == MM_TEXT)
        return POINT{clamp_coord((long long)p.x - st.win_org.x + st.vp_org.x),
                     clamp_coord((long long)p.y - st.win_org.y + st.vp_org.y)};
    return POINT{clamp_coord(scale((long long)p.x - st.win_org.x, st.vp_ext.cx, st.win_ext.cx) + st.vp_org.x),
                 clamp_coord(scale((long long)p.y - st.win_org.y, st.vp_ext.cy, st.win_ext.cy) + st.vp_org.y)};
}

// The inverse of to_device, with the extents swapped. Both directions round, so a round trip can
// be off: at 96 / 100, logical 12 maps to 11.52, so 12, and device 12 maps back to 12.5, so 13.
POINT Dc::to_logical(POINT p) const {
    if (st.map_mode == MM_TEXT)
        return POINT{clamp_coord((long long)p.x - st.vp_org.x + st.win_org.x),
                     clamp_coord((long long)p.y - st.vp_org.y + st.win_org.y)};
    return POINT{clamp_coord(scale((long long)p.x - st.vp_org.x, st.win_ext.cx, st.vp_ext.cx) + st.win_org.x),
                 clamp_coord(scale((long long)p.y - st.vp_org.y, st.win_ext.cy, st.vp_ext.cy) + st.win_org.y)};
}

// Scales a length, not a position: the origins play no part and the sign is dropped, so flipped
// axes still give a positive size.
int Dc::scale_x(int v) const {
    long long r = st.map_mode == MM_TEXT ? v : scale(v, st.vp_ext.cx, st.win_ext.cx);
    return int(clamp_coord(r < 0 ? -r : r));
}

int Dc::scale_y(int v) const {
    long long r = st.map_mode == MM_TEXT ? v : scale(v, st.vp_ext.cy, st.win_ext.cy);
    return int(clamp_coord(r < 0 ? -r : r));
}

// An axis that runs the other way swaps the corners, so they are sorted again to keep left <=
// right and top <= bottom.
RECT Dc::rect_to_surface(int l, int t, int r, int b) const {
    POINT a = to_surface(POINT{l, t}), c = to_surface(POINT{r, b});
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Puts obj into a slot of the context and moves the use count from the old object to the new one.
// A bitmap also records which context holds it. Passing 0 just releases the slot, as deselect_all
// does; handles that no longer resolve are skipped.
void select_into(Dc& dc, HGDIOBJ& slot, HGDIOBJ obj) {
    if (slot == obj)
        return;
    if (Object* old = objects().get(slot)) {
        --old->selected;
        if (old->type == OBJ_BITMAP)
            static_cast<Bitmap*>(old)->dc = 0;
    }
    slot = obj;
    if (Object* o = objects().get(obj)) {
        ++o->selected;
        if (o->type == OBJ_BITMAP)
            static_cast<Bitmap*>(o)->dc = dc.self;
    }
}

// Makes a saved state current without upsetting the use counts. Saved handles hold no count of
// their own, so each is checked again before it is selected.
void apply_state(Dc& dc, DcState st) {
    // Objects deleted meanwhile fall back to the defaults.
    auto valid = [](HGDIOBJ h, DWORD type, HGDIOBJ fallback) {
        Object* o = objects().get(h);
        return o && o->type == type ? h : fallback;
    };
    HGDIOBJ pen = valid(st.pen, OBJ_PEN, stock(BLACK_PEN));
    HGDIOBJ brush = valid(st.brush, OBJ_BRUSH, stock(WHITE_BRUSH));
    HGDIOBJ font = valid(st.font, OBJ_FONT, stock(SYSTEM_FONT));
    HGDIOBJ pal = valid(st.palette, OBJ_PAL, stock(DEFAULT_PALETTE));
    HGDIOBJ bmp = dc.st.bitmap;
    if (dc.type == OBJ_MEMDC) {
        Bitmap* b = bitmap_of(st.bitmap);
        // The saved bitmap may have been selected into another context since. It is taken back
        // only if it is free, already here or a stock bitmap; otherwise the default bitmap is
        // used.
        bmp = b && (b->dc == 0 || b->dc == dc.self || b->stock) ? st.bitmap : default_bitmap();
    }
    DcState cur = dc.st;
    // The whole state is replaced, then the current handles are put back into their slots, so that
    // select_into sees what is really selected and releases it. Keeping the saved handles there
    // would make it return early and leave the counts wrong.
    dc.st = std::move(st);
    dc.st.pen = cur.pen;
    dc.st.brush = cur.brush;
    dc.st.font = cur.font;
    dc.st.palette = cur.palette;
    dc.st.bitmap = cur.bitmap;
    select_into(dc, dc.st.pen, pen);
    select_into(dc, dc.st.brush, brush);
    select_into(dc, dc.st.font, font);
    select_into(dc, dc.st.palette, pal);
    if (dc.type == OBJ_MEMDC)
        select_into(dc, dc.st.bitmap, bmp);
    // The restored clip region may differ while the surface size stays the same, which
    // refresh_clip would not notice.
    dc.clip_changed();
}

// Must run before the context is erased, or its objects would stay counted as selected.
void deselect_all(Dc& dc) {
    HGDIOBJ none = 0;
    for (HGDIOBJ* slot : {&dc.st.pen, &dc.st.brush, &dc.st.font, &dc.st.palette, &dc.st.bitmap}) {
        select_into(dc, *slot, none);
    }
}

// Brackets a drawing call: a bitmap with dib_shadow is synced in here and out again by the
// destructor. bm_ stays set only when that second step is due, and the bitmap must outlive the
// scope.
DrawScope::DrawScope(HDC h) : dc_(dc_of(h)) {
    if (!dc_) {
        SetLastError(ERROR_INVALID_HANDLE);
        return;
    }
    bm_ = dc_->bitmap();
    if (bm_ && bm_->dib_shadow)
        bm_->sync_in();
    else
        bm_ = nullptr;
}

DrawScope::~DrawScope() {
    if (bm_)
        bm_->sync_out();
}

// A high byte of 1 marks a palette index in the low 16 bits: 0x01000003 takes entry 3 of the
// selected palette, and an index past its end gives black. For other values the high byte is
// dropped. On a monochrome context the result is reduced by mono_pixel.
std::uint32_t dc_pixel(const Dc& dc, COLORREF c) {
    std::uint32_t p;
    if ((c >> 24) == 1) {
        Palette* pal = palette_of(dc.st.palette);
        WORD i = WORD(c & 0xFFFF);
        if (pal && i < pal->entries.size()) {
            const PALETTEENTRY& e = pal->entries[i];
            p = (std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) | e.peBlue;
        } else {
            p = 0;
        }
    } else {
        p = pixel_of(c & 0xFFFFFF);
    }
    return dc.mono() ? mono_pixel(p) : p;
}

namespace {

Surface& default_screen() {
    static Surface s(1024, 768, 0xFFFFFF);
    return s;
}
// Borrowed, not owned: nothing here frees it. While null, default_screen is used and is built on
// first need.
Surface* g_screen = nullptr;

// Creates a context with the stock objects selected; the caller fills in the surface fields for
// OBJ_DC.
HDC new_dc(DWORD type) {
    auto [h, dc] = dcs().emplace();
    dc->type = type;
    dc->self = h;
    select_into(*dc, dc->st.pen, stock(BLACK_PEN));
    select_into(*dc, dc->st.brush, stock(WHITE_BRUSH));
    select_into(*dc, dc->st.font, stock(SYSTEM_FONT));
    select_into(*dc, dc->st.palette, stock(DEFAULT_PALETTE));
    if (type == OBJ_MEMDC) {
        dc->st.bitmap = default_bitmap();
        // Counted by hand instead of through select_into, which would record this context as the
        // holder of a bitmap that many contexts share.
        ++objects().get(dc->st.bitmap)->selected;
    }
    return h;
}

// Looks up h and runs f on the context, or sets the last error and returns `fail`, which thus has
// to be a value the caller can recognise.
template <class T, class F> T with_dc(HDC h, T fail, F f) {
    Dc* dc = dc_of(h);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return fail;
    }
    return f(*dc);
}

} // namespace
} // namespace gdi

using namespace gdi;

// Affects later lookups of the screen; contexts created earlier keep the surface pointer they were
// given.
void set_screen_surface(Surface* screen) { g_screen = screen; }
Surface* screen_surface() { return g_screen ? g_screen : &default_screen(); }

// The surface is kept as a plain pointer and must outlive the context. `origin` and `visible` are
// in surface coordinates.
HDC create_surface_dc(Surface* surface, POINT origin, std::vector<RECT> visible, HWND owner) {
    if (!surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HDC h = new_dc(OBJ_DC);
    Dc* dc = dc_of(h);
    dc->surface = surface;
    dc->origin = origin;
    dc->visible = std::move(visible);
    dc->owner = owner;
    return h;
}

BOOL set_surface_dc_area(HDC h, POINT origin, std::vector<RECT> visible) {
    Dc* dc = dc_of(h);
    if (!dc || dc->type != OBJ_DC)
        return FALSE;
    dc->origin = origin;
    dc->visible = std::move(visible);
    // Neither the origin nor the visible area is part of the cache key, so the cached clip has to
    // be dropped explicitly.
    dc->clip_changed();
    return TRUE;
}

BOOL release_surface_dc(HDC h) {
    Dc* dc = dc_of(h);
    if (!dc || dc->type != OBJ_DC)
        return FALSE;
    deselect_all(*dc);
    dcs().erase(h);
    return TRUE;
}

HWND surface_dc_owner(HDC h) {
    Dc* dc = dc_of(h);
    return dc && dc->type == OBJ_DC ? dc->owner : 0;
}
HWND WindowFromDC(HDC h) { return surface_dc_owner(h); }

Surface* surface_of_dc(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->target() : nullptr;
}

// `other` is only checked, and 0 is accepted; nothing is copied from it. The new context starts
// with the default bitmap, so a bitmap must be selected before useful drawing.
HDC CreateCompatibleDC(HDC other) {
    if (other && !dc_of(other)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return new_dc(OBJ_MEMDC);
}

// Accepts the display driver alone, in any letter case; a null name means the same.
HDC CreateDCA(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
    std::string d = driver ? driver : "DISPLAY";
    for (char& c : d)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (d != "DISPLAY") {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Surface* s = screen_surface();
    // The visible area is fixed at the present screen size, so a screen that grows later does not
    // widen what this context can draw on.
    return create_surface_dc(s, POINT{0, 0}, {RECT{0, 0, s->width, s->height}}, 0);
}

BOOL DeleteDC(HDC h) {
    Dc* dc = dc_of(h);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    deselect_all(*dc);
    dcs().erase(h);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
    if (Dc* dc = dc_of(h))
        return dc->type;
    if (Object* o = objects().get(h))
        return o->type;
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

BOOL GdiFlush() { return TRUE; }

// Returns the new depth, which is also the number of this save, counted from 1. The copied handles
// do not raise any use count, so the objects may be deleted before the restore.
int SaveDC(HDC h) {
    return with_dc(h, 0, [](Dc& dc) {
        dc.saved.push_back(dc.st);
        return int(dc.saved.size());
    });
}

BOOL RestoreDC(HDC h, int n) {
    return with_dc(h, FALSE, [n](Dc& dc) {
        int depth = int(dc.saved.size());
        // With three saves, -1 means save 3 and -3 means save 1; 0 is out of range and fails.
        int target = n < 0 ? depth + n + 1 : n; // the save number to go back to
        if (target < 1 || target > depth)
            return FALSE;
        // Copied out first, because the resize drops this save together with those made after it.
        DcState st = dc.saved[std::size_t(target - 1)];
        dc.saved.resize(std::size_t(target - 1));
        apply_state(dc, std::move(st));
        return TRUE;
    });
}

// Defines a setter that returns the previous value and its getter. The value is stored unchecked,
// and both return `fail` on a bad handle.
#define QX_DC_ATTR(SetName, GetName, Type, field, fail)                                            \
    Type SetName(HDC h, Type v) {                                                                  \
        return with_dc(h, Type(fail), [v](Dc& dc) {                                                \
            Type old = dc.st.field;                                                                \
            dc.st.field = v;                                                                       \
            return old;                                                                            \
        });                                                                                        \
    }                                                                                              \
    Type GetName(HDC h) {                                                                          \
        return with_dc(h, Type(fail), [](Dc& dc) { return Type(dc.st.field); });                   \
    }

QX_DC_ATTR(SetTextColor, GetTextColor, COLORREF, text, CLR_INVALID)
QX_DC_ATTR(SetBkColor, GetBkColor, COLORREF, bk, CLR_INVALID)
#undef QX_DC_ATTR

namespace {
// Stores v if `ok` accepts it and returns the previous mode. A return of 0 reports a bad handle or
// a refused value, and the old mode then stays in force.
template <class Ok> int set_mode(HDC h, int v, int DcState::*field, Ok ok) {
    return with_dc(h, 0, [&](Dc& dc) {
        if (!ok(v)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        int old = dc.st.*field;
        dc.st.*field = v;
        return old;
    });
}
int get_mode(HDC h, int DcState::*field) {
    return with_dc(h, 0, [&](Dc& dc) { return dc.st.*field; });
}
} // namespace

int SetBkMode(HDC h, int m) {
    return set_mode(h, m, &DcState::bkmode, [](int v) { return v == TRANSPARENT || v == OPAQUE; });
}
int GetBkMode(HDC h) { return get_mode(h, &DcState::bkmode); }
int SetROP2(HDC h, int m) {
    return set_mode(h, m, &DcState::rop2, [](int v) { return v >= 1 && v <= 16; });
}
int GetROP2(HDC h) { return get_mode(h, &DcState::rop2); }
int SetStretchBltMode(HDC h, int m) {
    return set_mode(h, m, &DcState::stretch, [](int v) { return v >= 1 && v <= 4; });
}
int GetStretchBltMode(HDC h) { return get_mode(h, &DcState::stretch); }
int SetPolyFillMode(HDC h, int m) {
    return set_mode(h, m, &DcState::polyfill, [](int v) { return v == ALTERNATE || v == WINDING; });
}
int GetPolyFillMode(HDC h) { return get_mode(h, &DcState::polyfill); }

BOOL SetBrushOrgEx(HDC h, int x, int y, POINT* old) {
    return with_dc(h, FALSE, [&](Dc& dc) {
        if (old)
            *old = dc.st.brush_org;
        dc.st.brush_org = POINT{x, y};
        return TRUE;
    });
}
namespace {
// Copies a point of the DC (when `out` is given).
template <class F> BOOL give_point(HDC h, POINT* out, F of) {
    return with_dc(h, FALSE, [&](Dc& dc) {
        if (out)
            *out = of(dc);
        return TRUE;
    });
}
} // namespace

BOOL GetBrushOrgEx(HDC h, POINT* org) {
    return give_point(h, org, [](Dc& dc) { return dc.st.brush_org; });
}
DWORD SetMapperFlags(HDC h, DWORD flags) {
    return with_dc(h, DWORD(GDI_ERROR), [&](Dc& dc) {
        DWORD old = dc.st.mapper_flags;
        dc.st.mapper_flags = flags;
        return old;
    });
}
BOOL GetCurrentPositionEx(HDC h, POINT* pos) {
    return give_point(h, pos, [](Dc& dc) { return dc.st.pos; });
}
BOOL GetDCOrgEx(HDC h, POINT* org) {
    return give_point(h, org, [](Dc& dc) { return dc.origin; });
}

int GetDeviceCaps(HDC h, int index) {
    return with_dc(h, 0, [index](Dc& dc) {
        Surface* s = dc.target();
        // A memory DC answers for its bitmap: 1 bit, a DIB section's depth, or 32.
        Bitmap* bm = dc.bitmap();
        int bpp = bm ? bm->bpp : 32;
        switch (index) {
        case DRIVERVERSION: return 0x400;
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: return s ? s->width : 0;
        case VERTRES: return s ? s->height : 0;
        // Millimetres at 96 pixels per inch, 25.4 / 96 written in whole numbers: 1024 pixels give
        // 270.93, rounded to 271.
        case HORZSIZE: return s ? MulDiv(s->width, 254, 960) : 0;
        case VERTSIZE: return s ? MulDiv(s->height, 254, 960) : 0;
        case BITSPIXEL: return bpp;
        case PLANES: return 1;
        case NUMBRUSHES:
        case NUMPENS: return -1;
        case NUMFONTS: return 0;
        // Depths up to 8 bits report their palette size, such as 2 for 1 bit and 256 for 8; deeper
        // ones report -1.
        case NUMCOLORS: return bpp <= 8 ? 1 << bpp : -1;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_FLOODFILL | RC_STRETCHDIB;
        case ASPECTX:
        case ASPECTY: return 36;
        // The diagonal of the 36 x 36 aspect above: the root of 2592 is about 50.9.
        case ASPECTXY: return 51;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case SIZEPALETTE:
        case NUMRESERVED: return 0;
        case COLORRES: return 24;
        // An unknown index gives 0, the same as a bad handle, but without setting an error.
        default: return 0;
        }
    });
}

} // namespace win
