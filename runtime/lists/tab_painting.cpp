// Painting a tab strip: the window's background under the band, the page
// with its bevel, then the tabs from the outermost row in, the front tab
// last and joined to the page.
#include "lists/tab_strip.h"

#include "drawing/captions.h"
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "drawing/image_draw.h"
#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "layer/bytes.h"
#include "lists/tab_descriptor.h"
#include "lists/tab_sides.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/gdi_region.h"
#include "win/gdi_text.h"
#include "win/syscolors.h"
#include "win/user.h"

#include <algorithm>
#include <initializer_list>

namespace qx {

namespace {

// Limits the drawn width of an item's image, and with it the shift of the caption; the height is
// not limited.
constexpr int kLargeurImageMax = 64;

// The descriptor's colours by their role.
struct Couleurs {
    // The order matters, since Peintre fills this by position: face receives the scheme's light
    // colour and page its face colour.
    win::COLORREF frame, shadow, highlight, face, page, text;
};

// Polyline does not draw the final point, so the point lists end one step past the last pixel
// wanted. The previous pen is selected again before returning.
void line(win::HDC dc, win::COLORREF colour, std::initializer_list<win::POINT> points) {
    const win::HGDIOBJ old = win::SelectObject(dc, GDI_hGetCrayon(0, 1, colour));
    win::Polyline(dc, points.begin(), static_cast<int>(points.size()));
    win::SelectObject(dc, old);
}

// Empty or inverted rectangles are skipped, which can occur when a tab is narrower than its
// borders.
void fill(win::HDC dc, win::RECT r, win::COLORREF colour) {
    if (r.right > r.left && r.bottom > r.top) win::FillRect(dc, &r, GDI_hGetBrosseUnie(colour));
}

// The state of one painting pass, shared by the drawing of all tabs. The band and the focus flag
// are filled in after construction and must be set before tab_of is called.
struct Peintre {
    win::HDC dc;
    CHAMPOBJET* tab;
    const std::uint8_t* d;
    CoteOnglet side;
    win::RECT band;
    Couleurs c;
    bool focused;

    void outline(const ONGLETITEM& it, bool front) {
        const win::RECT& r = it.rect;
        const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
        if (side == CoteOnglet::Haut) {
            // The fill runs down to the band's edge and not just to the tab's own bottom. A tab in
            // an outer row therefore reaches behind the inner rows, which have to be painted after
            // it. The front tab goes one pixel further to open onto the page.
            fill(dc, {l + 1, t + 1, rt - 1, band.bottom + (front ? 1 : 0)}, c.page);
            line(dc, c.highlight, {{l, b - 1}, {l, t + 2}, {l + 2, t}, {rt - 2, t}});
            line(dc, c.frame, {{rt - 2, t + 1}, {rt - 1, t + 2}, {rt - 1, b}});
            line(dc, c.shadow, {{rt - 2, t + 2}, {rt - 2, b + (front ? 1 : 0)}});
        } else if (side == CoteOnglet::Bas) {
            // Mirrors the top case: the fill starts at the band's top edge, and for the front tab
            // 2 pixels higher, over the page's border.
            fill(dc, {l + 1, band.top - (front ? 2 : 0), rt - 1, b - 1}, c.page);
            line(dc, c.frame, {{rt - 1, t}, {rt - 1, b - 3}, {rt - 3, b - 1}, {l + 1, b - 1}});
            line(dc, c.highlight, {{l + 1, b - 2}, {l, b - 3}, {l, t - (front ? 3 : 1)}});
            line(dc, c.shadow, {{rt - 2, t - (front ? 2 : 0)}, {rt - 2, b - 3}, {rt - 3, b - 2}, {l + 1, b - 2}});
        } else {
            fill(dc, {l + 1, t + 1, rt - 1, b - 1}, c.page);
        }
    }

    // Draws the outline first, then the image, then the caption in the space left over. The const
    // is removed because the image's options are changed for the length of the draw.
    void tab_of(const ONGLETITEM& item, bool front) {
        ONGLETITEM& it = const_cast<ONGLETITEM&>(item);
        outline(it, front);
        const int margin = bytes::get_i16(d, desconglet::MargeLibelle);
        win::RECT text = it.rect;
        // The margins are uneven, moving the caption one pixel right: a margin of 6 leaves 7
        // pixels on the left and 5 on the right.
        text.left += margin + 1;
        text.right -= margin - 1;
        // On top and bottom strips the front rectangle was widened by 2 pixels at each end. Taking
        // them back keeps the caption in place horizontally, while the vertical change moves it 2
        // pixels away from the page with the tab.
        if (front) {
            text.left += 2;
            text.right -= 2;
            if (side == CoteOnglet::Haut) text.bottom -= 2;
            if (side == CoteOnglet::Bas) text.top += 2;
        }
        const bool greyed = (tab->state & etat_champ::Grise) || (it.flags & item_onglet::Grise);
        if (bytes::get_u32(it.image.b, imagedesc::Chargee)) {
            const int iw = std::min<int>(bytes::get_i32(it.image.b, imagedesc::Largeur), kLargeurImageMax);
            const int ih = bytes::get_i32(it.image.b, imagedesc::Hauteur);
            const int y = text.top + (text.bottom - text.top - ih) / 2 + (side == CoteOnglet::Haut ? 2 : 0);
            const win::RECT where{text.left, y, text.left + iw, y + ih};
            const win::RECT clip{text.left + 2, text.top + 2, text.right - 2, text.bottom - 2};
            const std::uint16_t options = bytes::get_u16(it.image.b, imagedesc::Options);
            // The greyed option is set for this one draw, and the saved options are written back
            // right after, so the item's image does not stay greyed.
            if (greyed) bytes::put_u16(it.image.b, imagedesc::Options, options | imagedesc::OptionGrisee);
            IMAGE_bAffiche(dc, tab->main_window, &it.image, &where, &clip, nullptr, 0, 0);
            bytes::put_u16(it.image.b, imagedesc::Options, options);
            // The caption begins 4 pixels after the image, counted from the limited width.
            text.left += iw + 4;
        }
        const win::UINT format = win::DT_SINGLELINE | win::DT_VCENTER |
                                 ((it.flags & item_onglet::Droite) ? win::DT_RIGHT : win::DT_LEFT);
        win::SetTextColor(dc, win::GetSysColor(win::COLOR_BTNTEXT));
        GDI_nDessineTexteGrise(dc, it.caption, &text, format, greyed ? win::TRUE : win::FALSE);
        if (front && focused && it.caption[0]) {
            // The box is centred like the caption: in a space 20 high, a text height of 13 puts
            // its top 3 pixels down, and the box then extends one pixel beyond the text.
            const int h = bytes::get_u16(d, desconglet::HauteurTexte);
            const int top = text.top + (text.bottom - text.top - h) / 2;
            // A right-aligned caption ends at text.right, so its left edge is found by going back
            // by its width.
            const int left = (it.flags & item_onglet::Droite) ? text.right - it.caption_width : text.left;
            win::RECT box{left - 1, top - 1, left + it.caption_width + 1, top + h + 1};
            win::SetBkColor(dc, c.page);
            win::DrawFocusRect(dc, &box);
        }
    }
};

} // namespace

win::BOOL ONGLET_bDessineFond(win::HDC dc, CHAMPOBJET* tab) {
    if (!dc || !tab || tab->type != genre_champ::Onglet) return win::FALSE;
    const std::uint8_t* d = CHAMP_pDescripteur(tab, desconglet::Taille);
    if (!d) return win::FALSE;
    // The rectangles depend on the current client area, so they are recomputed before anything is
    // drawn from them. The rows are not redistributed here.
    ONGLET_vCalculeRectangles(tab);
    // The colours are taken again: the system's may have changed.
    COULEURS3D scheme{};
    GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
    // Replaced before the scheme is copied, so that the descriptor and the painter receive the
    // same value.
    scheme.light = win::GetSysColor(win::COLOR_BTNFACE);
    auto* own = const_cast<std::uint8_t*>(d);
    // The array follows the order in which the descriptor stores its colours, four bytes each.
    const win::COLORREF colours[desconglet::NbCouleurs] = {scheme.frame, scheme.shadow, scheme.highlight,
                                                           scheme.light, scheme.face,   scheme.text};
    for (std::size_t i = 0; i < desconglet::NbCouleurs; ++i)
        bytes::put_u32(own, desconglet::Couleurs + 4 * i, colours[i]);
    Peintre p{dc, tab, d, ONGLET_nCote(d), {}, {scheme.frame, scheme.shadow, scheme.highlight, scheme.light,
                                                scheme.face, scheme.text}, false};
    ONGLET_vRectBande(tab, &p.band);
    p.focused = tab->handle && win::GetFocus() == tab->handle;

    // Under the band, the window's own background.
    if (tab->window) {
        const int saved = win::SaveDC(dc);
        // The clip is set before the origin moves because the band is in the strip's coordinates.
        // After the move, window coordinates can be used: for a strip at (10, 30), the window's
        // point (10, 30) lands on (0, 0). RestoreDC undoes both.
        win::IntersectClipRect(dc, p.band.left, p.band.top, p.band.right, p.band.bottom);
        win::OffsetViewportOrgEx(dc, -tab->x, -tab->y, nullptr);
        const win::RECT clip{p.band.left + tab->x, p.band.top + tab->y, p.band.right + tab->x,
                             p.band.bottom + tab->y};
        CHAMP_bRedessineImage(dc, tab->window, &clip, win::TRUE);
        win::RestoreDC(dc, saved);
    }
    // The page: a raised bevel round it, filled with the page colour.
    win::RECT page{};
    ONGLET_CalculeZonePage(tab, 0, 0, &page);
    // The page area comes as a position and a size, and is turned into corners here.
    win::RECT area{page.left, page.top, page.left + page.right, page.top + page.bottom};
    GDI_vBiseau(dc, &area, biseau::Releve, &scheme);
    fill(dc, area, p.c.page);

    win::HFONT font = GDI_hGetPolice(d + desconglet::LogFont);
    const win::HGDIOBJ old_font = win::SelectObject(dc, font);
    const int old_mode = win::SetBkMode(dc, win::TRANSPARENT);
    const int rows = bytes::get_i16(d, desconglet::NbRangees);
    const int front = bytes::get_i16(d, desconglet::ItemDevant);
    // Going down to row 0 lets each inner row cover the fills of the rows behind it. The front
    // item is skipped here and drawn after the loop, so nothing overlaps it.
    for (int r = rows - 1; r >= 0; --r)
        for (int i = 0, n = ONGLET_nNbItems(tab); i < n; ++i) {
            const ONGLETITEM* it = ONGLET_pItem(tab, i);
            if (it && it->row == r && i != front && !(it->flags & item_onglet::Invisible)) p.tab_of(*it, false);
        }
    if (const ONGLETITEM* it = ONGLET_pItem(tab, front); it && it->row >= 0 && !(it->flags & item_onglet::Invisible))
        p.tab_of(*it, true);
    win::SetBkMode(dc, old_mode);
    win::SelectObject(dc, old_font);
    return win::TRUE;
}

} // namespace qx
