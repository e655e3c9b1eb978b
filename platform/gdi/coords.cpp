// Mapping modes: window and viewport origins and extents.
#include "gdi/gdi_internal.h"
#include "win/gdi_dc.h"
#include "win/last_error.h"

#include <cstdlib>

namespace win {

using namespace gdi;

// Keeps the mapping state of a device context: the window and viewport origins and extents, and
// the mode that decides whether the extents may be set. Public calls resolve the handle, then read
// or write DcState members through small helpers that take a member pointer. Extents set through
// set_ext pass through fix_isotropic, so in isotropic mode the stored viewport extent can differ
// from the one the caller gave. LPtoDP and DPtoLP leave the arithmetic to the context's to_device
// and to_logical.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long n = (long long)a * b;
    bool neg = (n < 0) != (c < 0);
    long long an = std::llabs(n), ac = std::llabs((long long)c);
    // Adding half the divisor to the magnitudes rounds halves away from zero: MulDiv(-5, 1, 2)
    // gives (10 + 2) / 4 = 3, and the sign makes it -3.
    long long q = (2 * an + ac) / (2 * ac);
    // A result too large for an int returns -1 like a zero divisor, so callers cannot tell either
    // from a true -1.
    if (q > 0x7FFFFFFFLL)
        return -1;
    return int(neg ? -q : q);
}

namespace {

// Runs f on the context behind h and returns its result. With a bad handle f is not called, so the
// callbacks need no null check.
template <class F> BOOL with(HDC h, F f) {
    Dc* dc = dc_of(h);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return f(*dc);
}

// Isotropic mode keeps one logical unit the same size along both axes: the
// viewport axis that would stretch more is shrunk to match the other.
void fix_isotropic(DcState& st) {
    // A zero extent gives no ratio to compare, and a zero window extent would become a divisor
    // below.
    if (st.map_mode != MM_ISOTROPIC || !st.win_ext.cx || !st.win_ext.cy || !st.vp_ext.cx ||
        !st.vp_ext.cy)
        return;
    long long wx = std::llabs(st.win_ext.cx), wy = std::llabs(st.win_ext.cy);
    long long vx = std::llabs(st.vp_ext.cx), vy = std::llabs(st.vp_ext.cy);
    // Compare vx / wx with vy / wy.
    if (vx * wy > vy * wx) {
        // Window 100 x 100 with viewport 200 x 100: x has the larger scale, so cx becomes 100 *
        // 100 / 100 = 100. The sign is put back because it holds the direction of the axis.
        long long nx = MulDiv(int(wx), int(vy), int(wy));
        st.vp_ext.cx = LONG(st.vp_ext.cx < 0 ? -nx : nx);
    } else if (vx * wy < vy * wx) {
        long long ny = MulDiv(int(wy), int(vx), int(wx));
        st.vp_ext.cy = LONG(st.vp_ext.cy < 0 ? -ny : ny);
    }
}

// The fixed modes at 96 pixels per inch, y growing upwards.
void fixed_mode(DcState& st, int mode) {
    // Each window extent is one inch in the mode's unit, to match the 96 pixels of the viewport
    // extent: 254 tenths of a millimetre are 25.4 mm.
    switch (mode) {
    case MM_LOMETRIC: st.win_ext = SIZE{254, 254}; break;   // 0.1 mm
    case MM_HIMETRIC: st.win_ext = SIZE{2540, 2540}; break; // 0.01 mm
    case MM_LOENGLISH: st.win_ext = SIZE{100, 100}; break;  // 0.01 inch
    case MM_HIENGLISH: st.win_ext = SIZE{1000, 1000}; break;
    case MM_TWIPS: st.win_ext = SIZE{1440, 1440}; break;
    default: return;
    }
    st.vp_ext = SIZE{96, -96};
}

} // namespace

int SetMapMode(HDC h, int mode) {
    Dc* dc = dc_of(h);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    int old = dc->st.map_mode;
    // Selecting the current mode again must not reset extents the caller has set.
    if (mode == old)
        return old;
    // Stored before the extents are adjusted, because fix_isotropic tests the mode.
    dc->st.map_mode = mode;
    if (mode == MM_TEXT) {
        dc->st.win_ext = SIZE{1, 1};
        dc->st.vp_ext = SIZE{1, 1};
    } else if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) {
        // Keep the extents of a fixed mode, as the system does when leaving one.
        if (old == MM_TEXT) {
            dc->st.win_ext = SIZE{1, 1};
            dc->st.vp_ext = SIZE{1, 1};
        }
        fix_isotropic(dc->st);
    } else {
        fixed_mode(dc->st, mode);
    }
    return old;
}

int GetMapMode(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->st.map_mode : 0;
}

// A null `out` still returns TRUE; on a bad handle `out` is left untouched.
#define QX_POINT_GETTER(Name, field)                                                               \
    BOOL Name(HDC h, POINT* out) {                                                                 \
        return with(h, [&](Dc& dc) {                                                               \
            if (out)                                                                               \
                *out = dc.st.field;                                                                \
            return TRUE;                                                                           \
        });                                                                                        \
    }
#define QX_SIZE_GETTER(Name, field)                                                                \
    BOOL Name(HDC h, SIZE* out) {                                                                  \
        return with(h, [&](Dc& dc) {                                                               \
            if (out)                                                                               \
                *out = dc.st.field;                                                                \
            return TRUE;                                                                           \
        });                                                                                        \
    }
QX_POINT_GETTER(GetWindowOrgEx, win_org)
QX_POINT_GETTER(GetViewportOrgEx, vp_org)
QX_SIZE_GETTER(GetWindowExtEx, win_ext)
QX_SIZE_GETTER(GetViewportExtEx, vp_ext)
#undef QX_POINT_GETTER
#undef QX_SIZE_GETTER

namespace {
// Serves both origins: `field` picks which one, and `offset` adds to it instead of replacing it.
// The previous value is copied out before the change.
BOOL set_org(HDC h, POINT DcState::*field, int x, int y, POINT* old, bool offset) {
    return with(h, [&](Dc& dc) {
        POINT& p = dc.st.*field;
        if (old)
            *old = p;
        p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
        return TRUE;
    });
}
// `old` is filled before the checks, so it holds the current extent even when the call is ignored
// or refused.
BOOL set_ext(HDC h, SIZE DcState::*field, int cx, int cy, SIZE* old) {
    return with(h, [&](Dc& dc) {
        SIZE& s = dc.st.*field;
        if (old)
            *old = s;
        if (dc.st.map_mode != MM_ISOTROPIC && dc.st.map_mode != MM_ANISOTROPIC)
            return TRUE; // ignored in the other modes
        if (cx == 0 || cy == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        s = SIZE{cx, cy};
        // Setting the window extent can shrink the viewport too: with a viewport of 100 x 100, a
        // new window of 200 x 100 makes the viewport 100 x 50. In isotropic mode the window extent
        // is therefore best set first.
        fix_isotropic(dc.st);
        return TRUE;
    });
}
// Multiplies the current extent by xn / xd and yn / yd and hands the result to set_ext, whose
// rules then apply: fixed modes ignore it, and an extent that rounds to zero, such as 1 * 1 / 3,
// is refused.
BOOL scale_ext(HDC h, SIZE DcState::*field, int xn, int xd, int yn, int yd, SIZE* old) {
    Dc* dc = dc_of(h);
    if (!dc || !xd || !yd)
        return FALSE;
    SIZE s = dc->st.*field;
    return set_ext(h, field, MulDiv(s.cx, xn, xd), MulDiv(s.cy, yn, yd), old);
}
} // namespace

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) {
    return set_org(h, &DcState::win_org, x, y, old, false);
}
BOOL OffsetWindowOrgEx(HDC h, int x, int y, POINT* old) {
    return set_org(h, &DcState::win_org, x, y, old, true);
}
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) {
    return set_org(h, &DcState::vp_org, x, y, old, false);
}
BOOL OffsetViewportOrgEx(HDC h, int x, int y, POINT* old) {
    return set_org(h, &DcState::vp_org, x, y, old, true);
}
BOOL SetWindowExtEx(HDC h, int cx, int cy, SIZE* old) {
    return set_ext(h, &DcState::win_ext, cx, cy, old);
}
BOOL SetViewportExtEx(HDC h, int cx, int cy, SIZE* old) {
    return set_ext(h, &DcState::vp_ext, cx, cy, old);
}
BOOL ScaleWindowExtEx(HDC h, int xn, int xd, int yn, int yd, SIZE* old) {
    return scale_ext(h, &DcState::win_ext, xn, xd, yn, yd, old);
}
BOOL ScaleViewportExtEx(HDC h, int xn, int xd, int yn, int yd, SIZE* old) {
    return scale_ext(h, &DcState::vp_ext, xn, xd, yn, yd, old);
}

// Converts the points in place. A null array or a count of zero or less changes nothing and still
// succeeds.
BOOL LPtoDP(HDC h, POINT* pts, int count) {
    return with(h, [&](Dc& dc) {
        for (int i = 0; pts && i < count; ++i)
            pts[i] = dc.to_device(pts[i]);
        return TRUE;
    });
}

BOOL DPtoLP(HDC h, POINT* pts, int count) {
    return with(h, [&](Dc& dc) {
        for (int i = 0; pts && i < count; ++i)
            pts[i] = dc.to_logical(pts[i]);
        return TRUE;
    });
}

} // namespace win
