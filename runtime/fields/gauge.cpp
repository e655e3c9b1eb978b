/*
 * Draws a progress gauge without flicker by composing it in a memory bitmap and copying the result
 * in one step. A record holds the flags, colours, font, text, percentage and rectangle; the
 * exports create it, update percentage and text before each drawing, and free it. Drawing picks
 * blocks or a plain bar from the flags at that moment, so changing them changes the next drawing.
 * The record owns its font, while the bitmap, memory DC and frame pens last for one call.
 */
#include "fields/gauge.h"

#include "drawing/field_descriptions.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "drawing/gdi_utils.h"
#include "foundation/memory.h"
#include "win/gdi.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/rect.h"
#include "win/syscolors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

constexpr win::COLORREF kBlanc = 0xFFFFFF, kMarine = 0x800000, kRouge = 0x0000FF;
constexpr int kEcartTexte = 10; // between the blocks and their text

void set_text(JAUGERECORD* g, const char* text) {
    // Longer text is cut to LongueurTexte; the array has one more byte, so the terminator always
    // fits.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), jauge::LongueurTexte);
    std::memcpy(g->text, text, n);
    g->text[n] = 0;
}

int clamp_percentage(int p) {
    return std::clamp(p, 0, 100);
}

// The bar: the text drawn twice, inverted over the filled part.
void draw_bar(win::HDC dc, const JAUGERECORD* g, int w, int h, int cx, int cy, int length) {
    const int x = (w - cx) / 2 + 1, y = (h - cy) / 2 - 1;
    // At 40 % of a width of 200 the fill ends at 80. The clamp turns the Masquee value of -1 into
    // an empty bar.
    const int fill = clamp_percentage(g->percentage) * w / 100;
    const win::RECT filled{0, 0, fill, h}, empty{fill, 0, w, h};
    // Both calls place the text at the same point but clip it to their own rectangle, so a letter
    // crossing the fill edge changes colour in the middle. ETO_OPAQUE paints each rectangle with
    // the background colour, so no separate fill is needed.
    win::SetTextColor(dc, g->back);
    win::SetBkColor(dc, g->fill);
    win::ExtTextOutA(dc, x, y, win::ETO_OPAQUE | win::ETO_CLIPPED, &filled, g->text, static_cast<win::UINT>(length),
                     nullptr);
    win::SetTextColor(dc, g->fill);
    win::SetBkColor(dc, g->back);
    win::ExtTextOutA(dc, x, y, win::ETO_OPAQUE | win::ETO_CLIPPED, &empty, g->text, static_cast<win::UINT>(length),
                     nullptr);
}

// The blocks: a sunken frame holding the lit blocks, the text on its right.
void draw_blocks(win::HDC dc, const JAUGERECORD* g, int w, int h) {
    const int step = g->block_width + g->block_gap;
    // With the default sizes and a width of 400, the blocks may take 128 pixels: (128 - 2) / 8
    // gives 15 blocks. The row is then 2 * 16 + 6 * 15 = 122 pixels wide, gaps at both ends
    // included. At least one block is kept, however narrow the gauge.
    const int count = std::max(1, (g->block_area * w / 100 - g->block_gap) / std::max(1, step));
    const int width = g->block_gap * (count + 1) + g->block_width * count;
    const int q = clamp_percentage(g->percentage) * width / 100;
    int lit = std::max(0, (q - g->block_gap) / std::max(1, step));
    // A block lights once the fill passes its middle. In that 122-pixel row, 50 % gives q = 61,
    // and 59 is 7 steps with 3 left over, so 7 blocks are lit; 52 % gives q = 63 with 5 left over,
    // so the eighth lights too.
    if (q - g->block_gap >= 0 && (q - g->block_gap) % std::max(1, step) > g->block_width / 2) ++lit;
    lit = std::min(lit, count);

    const win::RECT all{0, 0, w, h};
    win::FillRect(dc, &all, GDI_hGetBrosseUnie(win::GetSysColor(win::COLOR_BTNFACE)));
    COULEURS3D scheme{};
    GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
    const win::RECT frame{0, 0, width + 2, h};
    JAUGE_Cadre3D(dc, &frame, scheme.shadow, scheme.highlight);
    win::RECT inside = frame;
    win::InflateRect(&inside, -1, -1);
    const win::HBRUSH brush = GDI_hGetBrosseUnie(g->fill);
    // Centres the blocks vertically inside the frame; the + 1 rounds an odd remainder downwards on
    // the screen.
    const int top = inside.top + (inside.bottom - inside.top - g->block_height + 1) / 2;
    for (int i = 0, x = inside.left + g->block_gap; i < lit; ++i, x += step) {
        const win::RECT block{x, top, x + g->block_width, top + g->block_height};
        win::FillRect(dc, &block, brush);
    }
    // The text starts to the right of the frame, so its place depends on the block count and not
    // on the percentage.
    win::RECT text{inside.left + width + kEcartTexte, inside.top + 1, w, inside.bottom};
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, win::GetSysColor(win::COLOR_BTNTEXT));
    win::DrawTextA(dc, g->text, -1, &text, win::DT_VCENTER | win::DT_SINGLELINE);
}

} // namespace

JAUGERECORD* JAUGE_pCree(const void* font_description, std::uint16_t flags) {
    auto* g = static_cast<JAUGERECORD*>(MEM_pAlloue(sizeof(JAUGERECORD), gmem::MoveableZero));
    if (!g) return nullptr;
    win::LOGFONTA lf{};
    if (font_description) {
        GDI_vRemplitLogFont(&lf, font_description);
    } else {
        const win::LOGFONTA fallback = GDI_PoliceDefaut(win::TRUE);
        GDI_vRemplitLogFont(&lf, &fallback);
    }
    g->font = win::CreateFontIndirectA(&lf);
    g->flags = flags;
    // Demande3D is the same bit as style 2, so a gauge created with style 2 gets Relief3D and
    // draws as blocks. Relief3D is the bit tested afterwards, and clearing it turns such a gauge
    // back into a bar.
    if (flags & jauge::Demande3D) g->flags |= jauge::Relief3D;
    g->block_width = 6;
    g->block_height = 10;
    g->block_gap = 2;
    g->block_area = 32;
    return g;
}

win::BOOL JAUGE_bLibere(JAUGERECORD* g) {
    if (!g) return win::FALSE;
    if (g->font) win::DeleteObject(g->font);
    MEM_Libere(g);
    return win::TRUE;
}

// Style 3 falls to the default and draws as a bar, even with Relief3D set.
win::BOOL JAUGE_bEnRelief(const JAUGERECORD* g) {
    switch (g->flags & jauge::Style) {
    case 1: return win::TRUE;
    case 2: return (g->flags & jauge::Relief3D) ? win::TRUE : win::FALSE;
    default: return win::FALSE;
    }
}

// LineTo leaves out its end point, which is why the last line runs to left - 1. The top line lies
// at top + 1, so the first pixel row of the rectangle stays untouched.
void JAUGE_Cadre3D(win::HDC dc, const win::RECT* r, win::COLORREF colour1, win::COLORREF colour2) {
    const win::HPEN first = win::CreatePen(win::PS_SOLID, 1, colour1);
    win::HGDIOBJ previous = win::SelectObject(dc, first);
    win::MoveToEx(dc, r->left, r->bottom - 2, nullptr);
    win::LineTo(dc, r->left, r->top + 1);
    win::LineTo(dc, r->right, r->top + 1);
    const win::HPEN second = win::CreatePen(win::PS_SOLID, 1, colour2);
    win::SelectObject(dc, second);
    // The first pen can be deleted only now that the second has replaced it in the DC; `previous`
    // still holds the caller's pen for the end.
    win::DeleteObject(first);
    win::MoveToEx(dc, r->right - 1, r->top + 1, nullptr);
    win::LineTo(dc, r->right - 1, r->bottom - 1);
    win::LineTo(dc, r->left - 1, r->bottom - 1);
    win::SelectObject(dc, previous);
    win::DeleteObject(second);
}

void JAUGE_Dessine(win::HDC dc, JAUGERECORD* g) {
    if (!g || !dc) return;
    const bool relief = JAUGE_bEnRelief(g);
    win::RECT r = g->rect;
    // The blocks take more room than the stored rectangle: 0, 0, 100, 20 becomes -1, -2, 103, 21,
    // that is 104 by 23. Only the local copy grows, so repeated drawings do not creep outwards.
    if (relief) {
        win::InflateRect(&r, 1, 1);
        r.top -= 1;
        r.right += 2;
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const win::HDC memory = win::CreateCompatibleDC(dc);
    if (!memory) return;
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(dc, w, h);
    const win::HGDIOBJ old_bitmap = win::SelectObject(memory, bitmap);
    // Selected before the text is measured, since the size used to centre it depends on the font.
    const win::HGDIOBJ old_font = g->font ? win::SelectObject(memory, g->font) : 0;
    // With Pourcentage set, this replaces whatever text the record held, including one just given
    // to JAUGE_Dessin.
    if (g->flags & jauge::Pourcentage) std::snprintf(g->text, sizeof g->text, "%d%%", g->percentage);
    std::uint16_t cx = 0, cy = 0;
    const int length = static_cast<int>(std::strlen(g->text));
    GDI_TailleTexte(memory, g->text, length, &cx, &cy);
    if (relief)
        draw_blocks(memory, g, w, h);
    else
        draw_bar(memory, g, w, h, cx, cy, length);
    win::BitBlt(dc, r.left, r.top, w, h, memory, 0, 0, win::SRCCOPY);
    // The old objects go back first because GDI does not delete a bitmap that is still selected;
    // the font stays with the record for the next drawing.
    if (old_font) win::SelectObject(memory, old_font);
    win::SelectObject(memory, old_bitmap);
    win::DeleteObject(bitmap);
    win::DeleteDC(memory);
}

} // namespace qx

extern "C" {

qx::JAUGERECORD* JAUGE_pInitJauge(std::uint16_t flags, const win::RECT* rect) {
    qx::JAUGERECORD* g = qx::JAUGE_pCree(nullptr, flags);
    if (!g) return nullptr;
    // Without a rectangle the zeroed one stays, and the caller has to set it before drawing.
    if (rect) g->rect = *rect;
    g->back = qx::kBlanc;
    // Tests the bit that JAUGE_pCree derived from the request, so creation must come first.
    g->fill = (g->flags & qx::jauge::Relief3D) ? qx::kMarine : qx::kRouge;
    return g;
}

void JAUGE_Dessin(win::HDC dc, qx::JAUGERECORD* g, std::uint32_t total, std::uint32_t current, const char* text) {
    if (!g) return;
    // Computed wide so that a large current value does not wrap; a total of
    // 0 counts as done.
    const std::uint64_t p = total ? std::uint64_t{current} * 100 / total : 100;
    // Capped before narrowing: 1000 out of 1 is 100000 %, which would not fit in 16 bits.
    g->percentage = static_cast<std::int16_t>(std::min<std::uint64_t>(p, 100));
    if (text)
        qx::set_text(g, text);
    else
        std::snprintf(g->text, sizeof g->text, "%d%%", g->percentage);
    qx::JAUGE_Dessine(dc, g);
}

win::BOOL JAUGE_bTermineJauge(qx::JAUGERECORD* g) {
    return qx::JAUGE_bLibere(g);
}
}
