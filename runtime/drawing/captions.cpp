// The caption painter, the embossed text and the screen text measurements.
#include "drawing/captions.h"

#include "drawing/colours.h"
#include "drawing/gdi_cache.h"
#include "drawing/gdi_utils.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/syscolors.h"

namespace qx {

// Maps caption flags to a DrawText format and paints the text in up to three passes, shadow,
// relief and then the main text, which so stays on top. The distance between passes comes from the
// font selected in the DC, so the caller selects its font before painting. The greyed path leaves
// out the style's text colours and effects and uses two system colours instead. The screen
// measurements borrow the screen DC and put its old font back before releasing it.
win::UINT GDI_nFormatTexte(unsigned flags) {
    win::UINT format = 0;
    if (flags & dessin::Centre) {
        format = win::DT_CENTER;
        if (!(flags & dessin::Haut)) format |= (flags & dessin::Bas) ? win::DT_BOTTOM : win::DT_VCENTER;
    } else {
        format = win::DT_VCENTER | ((flags & dessin::Droite) ? win::DT_RIGHT : win::DT_LEFT);
    }
    // DrawText applies DT_VCENTER and DT_BOTTOM only with DT_SINGLELINE, so wrapped text starts at
    // the top of the rectangle.
    format |= (flags & dessin::Lignes) ? win::DT_WORDBREAK : win::DT_SINGLELINE;
    return format;
}

int GDI_nDecalageEffets(win::HDC dc) {
    win::TEXTMETRICA tm{};
    win::GetTextMetricsA(dc, &tm);
    // Integer division adds one pixel per 40 units of line height: 16 gives 1, 48 gives 2. The + 1
    // keeps the offset from being 0.
    return static_cast<std::uint16_t>(tm.tmHeight + tm.tmExternalLeading) / 40 + 1;
}

int GDI_nDessineTexteGrise(win::HDC dc, const char* text, const win::RECT* rect,
                           win::UINT format, win::BOOL embossed) {
    win::RECT r = *rect;
    if (!embossed) return win::DrawTextA(dc, text, -1, &r, format);
    const win::COLORREF old = win::SetTextColor(dc, win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    win::OffsetRect(&r, 1, 1);
    win::DrawTextA(dc, text, -1, &r, format);
    win::SetTextColor(dc, win::GetSysColor(win::COLOR_BTNSHADOW));
    // Drops the shift, so the shadow colour covers the highlight except along its right and lower
    // edges.
    r = *rect;
    const int answer = win::DrawTextA(dc, text, -1, &r, format);
    win::SetTextColor(dc, old);
    return answer;
}

namespace {

struct Offsets {
    int shadow_dx, shadow_dy, relief_dx, relief_dy;
};

// Shadow and relief fall on opposite sides of the text. With d = 2, 0x30 puts the shadow at (2,
// -2) and the relief at (-2, 2); a nibble of 0 takes the default.
Offsets offsets(std::uint8_t direction, int d) {
    switch (direction) {
    case 0x20: return {d, d, -d, -d};
    case 0x30: return {d, -d, -d, d};
    case 0x40: return {-d, d, d, -d};
    default: return {-d, -d, d, d};
    }
}

void pass(win::HDC dc, const char* text, const win::RECT& rect, int dx, int dy,
          win::UINT format, const void* colour) {
    win::SetTextColor(dc, GDI_dwGetCouleur(colour));
    win::RECT r = rect;
    win::OffsetRect(&r, dx, dy);
    win::DrawTextA(dc, text, -1, &r, format);
}

} // namespace

int GDI_nDessineTexte(win::HDC dc, const char* text, const STYLETEXTE* style, win::RECT* rect,
                      unsigned flags) {
    if (!text) text = "";
    if (style && style->b[styletexte::Remplit] == 1)
        win::FillRect(dc, rect, GDI_hGetBrosseUnie(GDI_dwGetCouleur(style->b + styletexte::Fond)));
    const win::UINT format = GDI_nFormatTexte(flags);
    // An opaque background would let each pass wipe out the one before. The mode stays set on
    // return.
    win::SetBkMode(dc, win::TRANSPARENT);
    if (flags & dessin::Grise) {
        GDI_nDessineTexteGrise(dc, text, rect, format, win::TRUE);
        return 1;
    }
    if (!style) {
        win::RECT r = *rect;
        win::DrawTextA(dc, text, -1, &r, format);
        return 1;
    }
    const std::uint8_t effects = style->b[styletexte::Effets];
    const int d = GDI_nDecalageEffets(dc);
    // The inset makes room for the shifted passes: a rectangle shrunk by d and then moved by d
    // still ends at the original edge.
    if (effects & 3) win::InflateRect(rect, -d, -d);
    const Offsets o = offsets(static_cast<std::uint8_t>(effects & 0xF0), d);
    if ((effects & 3) == 3)
        pass(dc, text, *rect, o.shadow_dx, o.shadow_dy, format, style->b + styletexte::Ombre);
    if (effects & 1)
        pass(dc, text, *rect, o.relief_dx, o.relief_dy, format, style->b + styletexte::Relief);
    pass(dc, text, *rect, 0, 0, format, style->b + styletexte::Texte);
    return 1;
}

std::uint16_t GDI_nHauteurTexteEcran(const void* font_description) {
    const win::HDC dc = win::GetDC(0);
    if (!dc) return 0;
    const win::HGDIOBJ font = font_description ? GDI_hGetPolice(font_description)
                                               : win::GetStockObject(win::SYSTEM_FONT);
    const win::HGDIOBJ old = win::SelectObject(dc, font);
    win::TEXTMETRICA tm{};
    win::GetTextMetricsA(dc, &tm);
    if (old) win::SelectObject(dc, old);
    win::ReleaseDC(0, dc);
    return static_cast<std::uint16_t>(tm.tmHeight + tm.tmExternalLeading + 2);
}

std::uint16_t GDI_nLargeurTexteEcran(const void* font_description, const char* text) {
    const win::HDC dc = win::GetDC(0);
    if (!dc) return 0;
    win::HGDIOBJ old = 0;
    if (font_description) {
        old = win::SelectObject(dc, GDI_hGetPolice(font_description));
        if (!old) {
            win::ReleaseDC(0, dc);
            return 0;
        }
    }
    std::uint16_t width = 0, height = 0;
    GDI_TailleTexte(dc, text, -1, &width, &height);
    if (old) win::SelectObject(dc, old);
    win::ReleaseDC(0, dc);
    return width;
}

} // namespace qx
