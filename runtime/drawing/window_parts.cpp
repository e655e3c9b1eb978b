// Window parts drawn by hand for a rendering (window_parts.h).
#include "drawing/window_parts.h"

#include "drawing/colours.h"
#include "fields/field.h"
#include "fields/field_object.h"
#include "foundation/system_utils.h"
#include "win/edit.h"
#include "win/gdi.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_icon.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/last_error.h"
#include "win/lstr.h"
#include "win/menu.h"
#include "win/owner_draw.h"
#include "win/rect.h"
#include "win/registry.h"
#include "win/resource.h"
#include "win/scrollbar.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/menu_drawing.h"
#include "windows/menus.h"
#include "windows/window.h"
#include "windows/window_titles.h"

#include <cstring>

namespace qx {

namespace glyphe {
namespace {
// Each table is one continuous stroke that retraces itself to fill the shape: here the apex (2,0),
// the right half, back up the middle to the apex, then the left half and the base, a solid
// triangle 5 pixels wide and 3 high. Polyline leaves out the pixel of its last point, so each
// table ends on a pixel the stroke has already covered; keep that when changing one.
constexpr std::uint8_t kHaut[][2] = {{2, 0}, {4, 2}, {2, 2}, {2, 0}, {0, 2}, {4, 2}};
constexpr std::uint8_t kBas[][2] = {{2, 2}, {4, 0}, {2, 0}, {2, 2}, {0, 0}, {4, 0}};
constexpr std::uint8_t kGauche[][2] = {{0, 2}, {2, 4}, {2, 2}, {0, 2}, {2, 0}, {2, 4}};
constexpr std::uint8_t kDroite[][2] = {{2, 2}, {0, 4}, {0, 2}, {2, 2}, {0, 0}, {0, 4}};
// The longest table, with 15 points; kMaxPointsGlyphe must not be smaller than this count.
constexpr std::uint8_t kFermer[][2] = {{2, 1}, {5, 4}, {2, 7}, {3, 7}, {5, 5},
                                       {6, 5}, {8, 7}, {9, 7}, {6, 4}, {9, 1},
                                       {8, 1}, {6, 3}, {5, 3}, {3, 1}, {2, 1}};
// A window outline whose top edge is two pixels thick: rows 0 and 1 are both drawn from x = 1 to
// 9.
constexpr std::uint8_t kAgrandir[][2] = {{1, 0}, {1, 8}, {9, 8}, {9, 0}, {1, 0}, {1, 1}, {9, 1}};
constexpr std::uint8_t kReduire[][2] = {{2, 7}, {7, 7}, {7, 8}, {2, 8}, {2, 7}};
// The count is deduced from the array, so it can't drift from the table. The glyph keeps a
// pointer, which is why the tables have static storage.
template <std::size_t N> constexpr GLYPHE of(const std::uint8_t (&p)[N][2]) {
    return {p, static_cast<int>(N)};
}
} // namespace
// A namespace-scope const is local to its file by default; the extern declaration in the header is
// what lets other files link to these.
const GLYPHE Haut = of(kHaut), Bas = of(kBas), Gauche = of(kGauche), Droite = of(kDroite),
             Fermer = of(kFermer), Agrandir = of(kAgrandir), Reduire = of(kReduire);
} // namespace glyphe

namespace {

// The size of the point buffer in glyph_line, which draws only the first 15 points of a longer
// glyph.
constexpr int kMaxPointsGlyphe = 15;
constexpr const char* kCleMetriques = ".Default\\Control Panel\\desktop\\WindowMetrics";
// Room for a value name of 200 characters and its zero. A longer name makes the enumeration call
// fail, and that ends the search.
constexpr int kNomValeur = 201;

COULEURS3D scheme() {
    COULEURS3D s{};
    GDI_vCouleurs3D(&s, GDI_bAspect3D());
    return s;
}

// Right and bottom are exclusive. An empty or inverted rectangle draws nothing, so callers can
// subtract margins from a very small box without checking the result first.
void fill(win::HDC dc, const win::RECT& r, win::COLORREF colour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const win::HBRUSH brush = win::CreateSolidBrush(colour);
    win::FillRect(dc, &r, brush);
    win::DeleteObject(brush);
}

// The old pen goes back before the delete, since GDI does not delete a pen still selected in a DC.
// The pixel at the last point is not drawn, so callers end on a covered pixel or one step beyond
// the line they want.
void polyline(win::HDC dc, const win::POINT* points, int count, win::COLORREF colour) {
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, colour);
    const win::HGDIOBJ old = win::SelectObject(dc, pen);
    win::Polyline(dc, points, count);
    win::SelectObject(dc, old);
    win::DeleteObject(pen);
}

void glyph_line(win::HDC dc, const GLYPHE& g, int x, int y, win::COLORREF colour) {
    win::POINT points[kMaxPointsGlyphe];
    const int n = g.count < kMaxPointsGlyphe ? g.count : kMaxPointsGlyphe;
    for (int i = 0; i < n; ++i)
        points[i] = {x + g.points[i][0], y + g.points[i][1]};
    polyline(dc, points, n, colour);
}

// A window's size and the window rectangle of `hwnd` relative to the window
// rectangle of `in` (its own outer top-left when `in` is `hwnd`).
win::RECT rect_in(win::HWND hwnd, win::HWND in) {
    // Both rectangles are in screen coordinates, and the difference counts from the outer corner
    // of `in`, not from its client area. A control at (110, 80) in a window at (100, 50) gives
    // left 10, top 30.
    win::RECT r{}, base{};
    win::GetWindowRect(hwnd, &r);
    win::GetWindowRect(in, &base);
    return {r.left - base.left, r.top - base.top, r.right - base.left, r.bottom - base.top};
}

// The caption font: the registry's value when it reads as the 16-bit
// layout, else the stock system font (created: the caller deletes it).
win::HFONT caption_font(bool* created) {
    std::uint8_t value[kTaillePoliceLegende] = {};
    win::DWORD type = 0, size = sizeof value;
    *created = false;
    // The room offered is exactly the 16-bit layout; a larger value fails the read, and the stock
    // font is used instead.
    if (IMAGE_bLitValeurRegistre(win::HKEY_USERS, kCleMetriques, "CaptionFont", &type, value,
                                 &size)) {
        win::LOGFONTA font{};
        IMAGE_vPoliceLegende(value, &font);
        if (const win::HFONT f = win::CreateFontIndirectA(&font)) {
            *created = true;
            return f;
        }
    }
    return static_cast<win::HFONT>(win::GetStockObject(win::SYSTEM_FONT));
}

// The box is a copy that the bevel call shrinks to its inside, so the face fill and the glyph stay
// within the raised edge.
void caption_box(win::HDC dc, const COULEURS3D& s, win::RECT box, const GLYPHE& glyph,
                 bool disabled) {
    GDI_vBiseau(dc, &box, biseau::Releve, &s);
    IMAGE_vDessinePolyligne(dc, &s, &box, glyph, disabled ? win::TRUE : win::FALSE);
}

// `r` is both input and result: it comes in as the area inside the frame and leaves with its top
// moved below the caption, where the menu bar starts. `width` and `height` serve only to set the
// icon's scale.
void caption(win::HDC dc, FENCONTEXTE* w, const COULEURS3D& s, win::DWORD style, win::RECT* r,
             int width, int height) {
    win::RECT band = *r;
    band.bottom = r->top + win::GetSystemMetrics(win::SM_CYCAPTION) - 1;
    fill(dc, band, win::GetSysColor(win::COLOR_ACTIVECAPTION));
    const int size = win::GetSystemMetrics(win::SM_CXSIZE);
    int icon_width = 0;
    // The size test also guards the division just below.
    if (UTIL_bBitStyle19(style) && size > 0) {
        win::HICON icon = w->icon ? w->icon : win::LoadIconA(0, win::IDI_APPLICATION);
        // The icon is drawn at 36 / SM_CXSIZE of its size through the mapping.
        const double k = 36.0 / size;
        // The mode is set first because extents are ignored in the fixed mapping modes. For the
        // same reason the old extents are put back below before the old mode.
        const int old_mode = win::SetMapMode(dc, win::MM_ANISOTROPIC);
        win::SIZE old_window{}, old_viewport{};
        // The window extent is k times the viewport extent, so a logical unit becomes size / 36 of
        // a pixel. With SM_CXSIZE 18, k is 2 and a width of 300 maps 600 units onto 300 pixels:
        // everything is halved, including the position given to DrawIcon.
        win::SetWindowExtEx(dc, static_cast<int>(width * k + 0.5),
                            static_cast<int>(height * k + 0.5), &old_window);
        win::SetViewportExtEx(dc, width, height, &old_viewport);
        win::DrawIcon(dc, r->left + win::GetSystemMetrics(win::SM_CXBORDER) + 5,
                      r->top + win::GetSystemMetrics(win::SM_CYBORDER) + 4, icon);
        win::SetWindowExtEx(dc, old_window.cx, old_window.cy, nullptr);
        win::SetViewportExtEx(dc, old_viewport.cx, old_viewport.cy, nullptr);
        win::SetMapMode(dc, old_mode);
        // Stays 0 when no icon is drawn, so the title then starts 3 pixels from the band's left
        // edge.
        icon_width = size;
    }
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, win::GetSysColor(win::COLOR_CAPTIONTEXT));
    bool created = false;
    const win::HFONT font = caption_font(&created);
    const win::HGDIOBJ old_font = win::SelectObject(dc, font);
    // FEN_bDessineTitre gets the first chance, with the font, text colour and transparent
    // background already set in the DC. The plain window text is drawn only when it answers false.
    if (!FEN_bDessineTitre(w, dc)) {
        char title[kTailleTitreFenetre + 1] = {};
        win::GetWindowTextA(w->handle, title, sizeof title);
        win::RECT text = band;
        text.left += icon_width + 3;
        text.top += 1;
        win::DrawTextA(dc, title, -1, &text, win::DT_SINGLELINE);
    }
    win::SelectObject(dc, old_font);
    // Only a font made from the registry value is deleted, and only once it is out of the DC; the
    // stock font is not ours to delete.
    if (created) win::DeleteObject(font);

    const int top = band.top + 2, bottom = band.bottom - 2;
    // The boxes come after the title, whose rectangle runs to the band's right edge, so they cover
    // the end of a long one. With a right edge of 300 and size 18, close spans 282 to 298,
    // maximize 264 to 280 and minimize 248 to 264.
    caption_box(dc, s, {r->right - size, top, r->right - 2, bottom}, glyphe::Fermer, false);
    // Either style brings both boxes; the one whose own style is missing is drawn disabled.
    if (style & (win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX)) {
        caption_box(dc, s, {r->right - 2 * size, top, r->right - size - 2, bottom},
                    glyphe::Agrandir, !(style & win::WS_MAXIMIZEBOX));
        caption_box(dc, s, {r->right - 3 * size + 2, top, r->right - 2 * size, bottom},
                    glyphe::Reduire, !(style & win::WS_MINIMIZEBOX));
    }
    r->top = band.bottom;
}

// A raised box of a scroll bar filled with the face colour; answers its
// inside.
win::RECT bar_box(win::HDC dc, const COULEURS3D& s, win::RECT box) {
    GDI_vBiseau(dc, &box, biseau::Releve, &s);
    fill(dc, box, s.face);
    return box;
}

} // namespace

// Reads fixed offsets up to the end of the record, so `v` must hold kTaillePoliceLegende bytes.
void IMAGE_vPoliceLegende(const std::uint8_t* v, win::LOGFONTA* f) {
    // Low byte first; the cast restores the sign, so the bytes F4 FF give -12.
    auto i16 = [v](int at) { return static_cast<std::int16_t>(v[at] | v[at + 1] << 8); };
    *f = {};
    // Integer division drops the fraction: 12 points give -16, and 10 points give -13 (960 / 72 =
    // 13.33).
    f->lfHeight = -(i16(0) * 96 / 72);
    f->lfWidth = i16(2);
    f->lfEscapement = i16(4);
    f->lfOrientation = i16(6);
    f->lfWeight = i16(8);
    f->lfItalic = v[10];
    f->lfUnderline = v[11];
    f->lfStrikeOut = v[12];
    f->lfCharSet = v[13];
    f->lfOutPrecision = v[14];
    f->lfClipPrecision = v[15];
    f->lfQuality = v[16];
    f->lfPitchAndFamily = v[17];
    // The face name runs to the end of the record; a name without its zero
    // is cut there.
    const std::size_t room = kTaillePoliceLegende - 18;
    std::size_t n = 0;
    // The length is tested before the byte is read, so a name without a zero never leads past the
    // record. One place in lfFaceName is kept for the zero written below.
    while (n < room && n < sizeof f->lfFaceName - 1 && v[18 + n])
        ++n;
    std::memcpy(f->lfFaceName, v + 18, n);
    f->lfFaceName[n] = 0;
}

// Values that don't match are read into `data` and `type` on the way, so after FALSE those may
// hold another value's content and must not be used.
win::BOOL IMAGE_bLitValeurRegistre(win::HKEY root, const char* subkey, const char* name,
                                   win::DWORD* type, std::uint8_t* data, win::DWORD* size) {
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(root, subkey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return win::FALSE;
    // The call overwrites `size` with the length of the value it read, so the original room is
    // kept here and restored before each try.
    const win::DWORD room = *size;
    win::BOOL found = win::FALSE;
    for (win::DWORD index = 0;; ++index) {
        char value_name[kNomValeur] = {};
        win::DWORD name_size = sizeof value_name;
        *size = room;
        // The normal end of the list and a real failure, such as data larger than the room, leave
        // the loop the same way.
        if (win::RegEnumValueA(key, index, value_name, &name_size, nullptr, type, data, size) !=
            win::ERROR_SUCCESS)
            break;
        if (!name || win::lstrcmpiA(value_name, name) == 0) {
            found = win::TRUE;
            break;
        }
    }
    win::RegCloseKey(key);
    return found;
}

void IMAGE_vDessinePolyligne(win::HDC dc, const COULEURS3D* s, const win::RECT* box,
                             const GLYPHE& glyph, win::BOOL disabled) {
    fill(dc, *box, s->face);
    // The order matters when embossing: the highlight copy goes down first so that the shadow copy
    // stays whole where the two overlap.
    if (disabled) {
        glyph_line(dc, glyph, box->left + 1, box->top + 1, s->highlight);
        glyph_line(dc, glyph, box->left, box->top, s->shadow);
    } else {
        glyph_line(dc, glyph, box->left, box->top, s->frame);
    }
}

// Works from the outside in: `r` starts as the whole window at (0, 0) and shrinks past the frame,
// then past the caption. When there is no window, it returns without writing `menu_at`.
void IMAGE_vDessineCadreFenetre(win::HDC dc, FENCONTEXTE* w, win::BOOL fill_frame,
                                win::POINT* menu_at) {
    if (!w || !w->handle) return;
    const win::DWORD style =
        static_cast<win::DWORD>(win::GetWindowLongA(w->handle, win::GWL_STYLE));
    const COULEURS3D s = scheme();
    win::RECT outer{};
    win::GetWindowRect(w->handle, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    win::RECT r{0, 0, width, height};
    // WS_CAPTION includes the WS_DLGFRAME bit, so a window with a caption always takes this
    // branch, not the thin border one.
    if (style & (win::WS_THICKFRAME | win::WS_DLGFRAME)) {
        GDI_vBiseau(dc, &r, biseau::Releve, &s);
        // Must come before the caption, which is painted over this fill.
        if (fill_frame) fill(dc, r, s.face);
        const int inner = (style & win::WS_THICKFRAME) ? 2 : 1;
        win::InflateRect(&r, -inner, -inner);
    } else if (style & win::WS_BORDER) {
        const win::HPEN pen =
            win::CreatePen(win::PS_SOLID, 1, win::GetSysColor(win::COLOR_WINDOWFRAME));
        const win::HGDIOBJ old_pen = win::SelectObject(dc, pen);
        // Rectangle also fills its inside with the DC's current brush. The null brush prevents
        // that when no fill is wanted; 0 means no brush was changed and none needs restoring.
        const win::HGDIOBJ old_brush =
            fill_frame ? 0 : win::SelectObject(dc, win::GetStockObject(win::NULL_BRUSH));
        win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        if (old_brush) win::SelectObject(dc, old_brush);
        win::SelectObject(dc, old_pen);
        win::DeleteObject(pen);
        win::InflateRect(&r, -1, -1);
    }
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. A plain non-zero test would also accept a
    // window that has only one of them.
    if ((style & win::WS_CAPTION) == win::WS_CAPTION) caption(dc, w, s, style, &r, width, height);
    if (menu_at) *menu_at = {r.left, r.top};
}

void IMAGE_vDessineMenu(win::HDC dc, FENCONTEXTE* w, int x, int y) {
    if (!w || !w->handle) return;
    const win::HMENU bar = win::GetMenu(w->handle);
    MENUFEN* menus = bar ? MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), w->handle) : nullptr;
    if (!menus) return;
    win::RECT client{}, outer{};
    win::GetClientRect(w->handle, &client);
    win::GetWindowRect(w->handle, &outer);
    win::POINT origin{0, 0};
    win::ClientToScreen(w->handle, &origin);
    const int width = client.right - client.left;
    // The band ends where the client area begins, measured from the window's top: an outer top of
    // 50 and a client origin at 95 give a bottom of 45.
    const win::RECT band{x, y, x + width, origin.y - outer.top};
    win::FillRect(dc, &band, win::GetSysColorBrush(win::COLOR_MENU));
    // Finds the record whose handle is the window's current bar; without one, only the empty band
    // is left.
    const MENUOBJET* object = menus->first;
    while (object && object->menu != bar)
        object = object->next;
    if (!object) return;
    const int caption = win::GetSystemMetrics(win::SM_CYCAPTION);
    const int margin = caption <= 20 ? 12 : caption <= 24 ? 14 : 18;
    int col = 0, row = 0;
    for (MENUOPTION* o = object->first; o; o = o->next) {
        if (o->state & etat_option::Invisible) continue;
        const win::UINT id = o->submenu ? static_cast<win::UINT>(o->submenu) : o->command_id;
        win::MEASUREITEMSTRUCT mi{win::ODT_MENU, 0, id, 0, 0, reinterpret_cast<win::ULONG_PTR>(o)};
        MENU_MesureOption(w, &mi);
        const int item_width = static_cast<int>(mi.itemWidth) + margin,
                  item_height = static_cast<int>(mi.itemHeight);
        // An option needs its width plus 8 pixels. With a width of 200, one of 45 at column 150
        // needs 203 and moves to the next row. Rows overlap by one pixel.
        if (col + item_width + 8 > width) {
            col = 0;
            row += item_height - 1;
        }
        // The zeroed fields leave the item state empty, so the option is drawn without a selected
        // or disabled flag.
        win::DRAWITEMSTRUCT di{};
        di.CtlType = win::ODT_MENU;
        di.itemID = id;
        di.hwndItem = static_cast<win::HWND>(bar);
        di.hDC = dc;
        di.rcItem = {x + col, y + row, x + col + item_width, y + row + item_height};
        di.itemData = reinterpret_cast<win::ULONG_PTR>(o);
        MENU_bDessineOption(w, &di);
        col += item_width;
    }
}

win::COLORREF IMAGE_dwCouleurChamp(const std::uint8_t* record, int system) {
    return COULEUR_nDefinie(reinterpret_cast<const COULEURCHAMP*>(record))
               ? GDI_dwGetCouleur(record)
               : win::GetSysColor(system);
}

void IMAGE_vDessineCadreControle(win::HDC dc, CHAMPOBJET* f, win::COLORREF colour, int dx, int dy) {
    const win::HWND control = CHAMP_hGetHwnd(f);
    if (!control || !f->main_window) return;
    win::RECT x = rect_in(control, f->main_window);
    win::OffsetRect(&x, -dx, -dy);
    fill(dc, x, colour);
    if (static_cast<win::DWORD>(win::GetWindowLongA(control, win::GWL_STYLE)) & win::WS_BORDER) {
        // The outline must not refill the box just coloured, hence the null brush. Its pen is
        // whichever one the caller has selected in the DC.
        const win::HGDIOBJ old = win::SelectObject(dc, win::GetStockObject(win::NULL_BRUSH));
        win::Rectangle(dc, x.left, x.top, x.right, x.bottom);
        win::SelectObject(dc, old);
    }
}

void IMAGE_vDessineSaisie(win::HDC dc, CHAMPOBJET* f) {
    const win::HWND control = CHAMP_hGetHwnd(f);
    if (!control || !f->descriptor) return;
    const bool multiline =
        static_cast<win::DWORD>(win::GetWindowLongA(control, win::GWL_STYLE)) & win::ES_MULTILINE;
    // The offset moves the box without resizing it: a single-line edit at left 10 is drawn from 9,
    // one pixel up and to the left.
    const int d = multiline ? 0 : 1;
    IMAGE_vDessineCadreControle(
        dc, f,
        IMAGE_dwCouleurChamp(static_cast<std::uint8_t*>(f->descriptor) + kFondChamp,
                             win::COLOR_WINDOW),
        d, d);
}

// Works on one axis, `start` to `end`, so both directions share the layout: first arrow, thumb,
// track, last arrow. The thumb always sits next to the first arrow; the scroll position is not
// read.
void IMAGE_vDessineAscenseur(win::HDC dc, win::HWND bar, win::COLORREF colour, int ox, int oy) {
    if (!bar) return;
    win::RECT r = rect_in(bar, bar);
    win::OffsetRect(&r, ox, oy);
    const bool vertical =
        static_cast<win::DWORD>(win::GetWindowLongA(bar, win::GWL_STYLE)) & win::SBS_VERT;
    const int start = vertical ? r.top : r.left, end = vertical ? r.bottom : r.right;
    int a = win::GetSystemMetrics(vertical ? win::SM_CYVSCROLL : win::SM_CXHSCROLL);
    // A bar too short for two full arrow boxes gets halved ones: 17 becomes 8 in a bar of 30.
    if (end - start < 2 * a) a /= 2;
    const COULEURS3D s = scheme();
    // A box of the bar between two places along its length.
    auto along = [&](int from, int to) {
        return vertical ? win::RECT{r.left, from, r.right, to}
                        : win::RECT{from, r.top, to, r.bottom};
    };
    // The arrow's glyph centred across the box, `at` along it.
    auto arrow = [&](const win::RECT& inner, int at, const GLYPHE& glyph) {
        const win::RECT box = vertical
                                  ? win::RECT{inner.left + (inner.right - inner.left) / 2 - 3, at,
                                              inner.right, inner.bottom}
                                  : win::RECT{at, inner.top + (inner.bottom - inner.top) / 2 - 3,
                                              inner.right, inner.bottom};
        IMAGE_vDessinePolyligne(dc, &s, &box, glyph, win::FALSE);
    };
    const win::RECT first = bar_box(dc, s, along(start, start + a));
    arrow(first, start + a / 2 - 2, vertical ? glyphe::Haut : glyphe::Gauche);
    int t = a;
    // The thumb is drawn only if some track remains after it. With boxes of 17, a bar of 100 has
    // its thumb at 17 to 34 and its track at 34 to 83; a bar of 51 has no thumb and a track from
    // 17 to 34.
    if (start + 2 * a < end - a) {
        bar_box(dc, s, along(start + a, start + 2 * a));
        t = 2 * a;
    }
    const win::RECT last = bar_box(dc, s, along(end - a, end));
    arrow(last, end - a / 2 - 2, vertical ? glyphe::Bas : glyphe::Droite);
    if (start + t >= end - a) return;
    const win::RECT track = along(start + t, end - a);
    // Shadow covers the whole track first, and the narrower fills leave one line of it on each
    // side. In a vertical bar 17 wide, columns 0 and 16 stay shadow, 1 and 15 are face, and 2 to
    // 14 take `colour`.
    fill(dc, track, s.shadow);
    if (vertical) {
        fill(dc, {track.left + 1, track.top, track.left + 2, track.bottom}, s.face);
        fill(dc, {track.right - 2, track.top, track.right - 1, track.bottom}, s.face);
        fill(dc, {track.left + 2, track.top, track.right - 2, track.bottom}, colour);
    } else {
        fill(dc, {track.left, track.top + 1, track.right, track.top + 2}, s.face);
        fill(dc, {track.left, track.bottom - 2, track.right, track.bottom - 1}, s.face);
        fill(dc, {track.left, track.top + 2, track.right, track.bottom - 2}, colour);
    }
}

void IMAGE_vDessineCombo(win::HDC dc, CHAMPOBJET* f) {
    const win::HWND control = CHAMP_hGetHwnd(f);
    if (!control || !f->main_window || !f->descriptor) return;
    const win::RECT e = rect_in(control, f->main_window);
    // `e` is the whole control and `b` its drop button. For a control of 100 by 22, `b` is (83, 2,
    // 97, 19).
    const win::RECT b{e.right - 17, e.top + 2, e.right - 3, e.bottom - 3};
    const COULEURS3D s = scheme();
    auto line = [dc](std::initializer_list<win::POINT> points, win::COLORREF colour) {
        polyline(dc, points.begin(), static_cast<int>(points.size()), colour);
    };
    line({{e.left, e.bottom - 2}, {e.left, e.top}, {e.right - 1, e.top}}, s.shadow);
    line({{b.left + 1, b.bottom - 1}, {b.right - 1, b.bottom - 1}, {b.right - 1, b.top}}, s.shadow);
    // Ends one pixel above the box because the last point is not drawn; the top right corner pixel
    // is thus still highlighted.
    line({{e.left, e.bottom - 1}, {e.right - 1, e.bottom - 1}, {e.right - 1, e.top - 1}},
         s.highlight);
    line({{b.left + 1, b.bottom - 2}, {b.left + 1, b.top + 1}, {b.right - 1, b.top + 1}},
         s.highlight);
    line({{e.left + 1, e.bottom - 2}, {e.right - 2, e.bottom - 2}, {e.right - 2, e.top}}, s.face);
    line({{b.left, b.bottom - 2}, {b.left, b.top}, {b.right, b.top}}, s.face);
    // Starts and stops inside the button's highlight and shadow lines, so its raised edge stays
    // visible.
    fill(dc, {b.left + 2, b.top + 2, b.right - 1, b.bottom - 2}, s.face);
    line({{e.left + 1, e.bottom - 3},
          {e.left + 1, e.top + 1},
          {e.right - 3, e.top + 1},
          {e.right - 3, e.bottom - 3},
          {e.right - 18, e.bottom - 3}},
         s.frame);
    const int cy = b.top + (b.bottom - b.top) / 2;
    // A solid arrow pointing down, 5 pixels wide and 3 high; the last leg runs down the middle to
    // fill it and ends on a pixel already drawn.
    line({{b.left + 5, cy},
          {b.left + 9, cy},
          {b.left + 7, cy + 2},
          {b.left + 5, cy},
          {b.left + 7, cy},
          {b.left + 7, cy + 2}},
         s.frame);
    // The right side is exclusive and equals the button's left edge, so the field's colour stops
    // just before the button.
    fill(dc, {e.left + 2, e.top + 2, e.right - 17, e.bottom - 2},
         IMAGE_dwCouleurChamp(static_cast<std::uint8_t*>(f->descriptor) + kFondChamp,
                              win::COLOR_WINDOW));
}

} // namespace qx
