// A tab strip's rows: which items share a row, the band's thickness, the
// item rectangles, the exchange of rows, the page area and the hit test.
#include "lists/tab_strip.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "layer/bytes.h"
#include "lists/tab_descriptor.h"
#include "lists/tab_sides.h"
#include "win/window.h"

#include <algorithm>
#include <vector>

namespace qx {

namespace {

constexpr int kHauteurRangee = 22;
constexpr std::uint16_t kLargeursEgales = 0x08, kDecale = 0x10, kParRangee = 0x20;

// The const is cast away because the layout pass writes the row count and row height back into the
// descriptor. The result can be null, so callers test it before reading.
std::uint8_t* desc_of(const CHAMPOBJET* tab) {
    return const_cast<std::uint8_t*>(CHAMP_pDescripteur(tab, desconglet::Taille));
}

// The items in display order, from the head item.
std::vector<int> display_order(const CHAMPOBJET* tab) {
    // The array holds one entry more than there are items: items[count] is the ring's head, and
    // reaching its index ends the walk. With three items in index order the walk goes 3, 0, 1, 2
    // and stops at 3. The counter n also stops a ring whose links never return to the head.
    std::vector<int> order;
    const int count = ONGLET_nNbItems(tab);
    ONGLETITEM* items = ONGLET_pItem(tab, 0);
    if (!items) return order;
    for (int i = items[count].next, n = 0; i >= 0 && i < count && n < count; i = items[i].next, ++n)
        order.push_back(i);
    return order;
}

// Relinks both directions through the head entry items[count]. With three items, the order {1, 0,
// 2} gives 3, 1, 0, 2, 3. Each index must be below the count and appear once; an empty order links
// the head to itself.
void set_display_order(CHAMPOBJET* tab, const std::vector<int>& order) {
    ONGLETITEM* items = ONGLET_pItem(tab, 0);
    if (!items) return;
    const int count = ONGLET_nNbItems(tab);
    int previous = count;
    for (int i : order) {
        items[previous].next = static_cast<std::int16_t>(i);
        items[i].previous = static_cast<std::int16_t>(previous);
        previous = i;
    }
    items[previous].next = static_cast<std::int16_t>(count);
    items[count].previous = static_cast<std::int16_t>(previous);
}

void index_order(CHAMPOBJET* tab) {
    std::vector<int> order(static_cast<std::size_t>(ONGLET_nNbItems(tab)));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    set_display_order(tab, order);
}

// When the strip itself is invisible, its invisible items still take a place, so a hidden strip is
// laid out with all its items.
bool takes_place(const CHAMPOBJET* tab, const ONGLETITEM& item) {
    return !(item.flags & item_onglet::Invisible) || (tab->state & etat_champ::Invisible);
}

// Items side by side from `start`, each as wide as its item width; then,
// when asked, stretched to `target`, the free length shared out from the
// first to the last (later items get the rounding).
void place_row(const std::uint8_t* d, std::vector<ONGLETITEM*>& row, int start, int top, int bottom,
               int target) {
    int x = start;
    for (ONGLETITEM* it : row) {
        const int w = ONGLET_nLargeurItem(d, it);
        it->rect = {x, top, x + w, bottom};
        x += w;
    }
    // Items are never narrowed: a row already as long as the target, or a target of 0, keeps its
    // natural widths. For three items of 50 and a target of 160, the 10 free pixels go out as 3, 3
    // and 4, giving widths 53, 53 and 54.
    int free = target - (x - start);
    if (target <= 0 || free <= 0) return;
    x = start;
    for (std::size_t k = 0; k < row.size(); ++k) {
        const int add = free / static_cast<int>(row.size() - k);
        free -= add;
        // The width must be read before left is overwritten, since the rectangle still holds the
        // position from the first pass.
        const int w = row[k]->rect.right - row[k]->rect.left + add;
        row[k]->rect.left = x;
        row[k]->rect.right = x + w;
        x += w;
    }
}

// The side bands: the items down the band, one under the other.
void side_rectangles(CHAMPOBJET* tab, std::uint8_t* d, const win::RECT& band, bool left) {
    int y = 2;
    for (int i : display_order(tab)) {
        ONGLETITEM* it = ONGLET_pItem(tab, i);
        if (it->row < 0) continue;
        // The 2 pixels left at the outer edge of the band are the room the front tab later grows
        // into.
        it->rect = {band.left + (left ? 2 : 0), y, band.right - (left ? 0 : 2), y + kHauteurRangee};
        y += kHauteurRangee;
    }
    // For a side strip this field holds the band's width, not the height of a row.
    bytes::put_i16(d, desconglet::HauteurRangee, static_cast<std::int16_t>(band.right - band.left));
}

} // namespace

CoteOnglet ONGLET_nCote(const std::uint8_t* d) {
    // Only the low three bits of the style select the side; 0 and the values not listed mean the
    // top.
    switch (bytes::get_u16(d, desconglet::Style) & 7) {
    case 1: return CoteOnglet::Bas;
    case 2: return CoteOnglet::Droite;
    case 4: return CoteOnglet::Gauche;
    default: return CoteOnglet::Haut;
    }
}

CoteOnglet ONGLET_nCoteOppose(CoteOnglet side) {
    switch (side) {
    case CoteOnglet::Haut: return CoteOnglet::Bas;
    case CoteOnglet::Bas: return CoteOnglet::Haut;
    case CoteOnglet::Droite: return CoteOnglet::Gauche;
    default: return CoteOnglet::Droite;
    }
}

// The index follows the order of layout.margins: left, top, right, bottom.
int ONGLET_nIndiceCote(CoteOnglet side) {
    switch (side) {
    case CoteOnglet::Gauche: return 0;
    case CoteOnglet::Haut: return 1;
    case CoteOnglet::Droite: return 2;
    default: return 3;
    }
}

// Gives each item its row and sizes the band, but computes no rectangles, so
// ONGLET_vCalculeRectangles has to follow. Rows are numbered afresh and the display order goes
// back to index order, which undoes an earlier ONGLET_vEchangeRangees.
void ONGLET_vDisposeItems(CHAMPOBJET* tab) {
    std::uint8_t* d = desc_of(tab);
    const int count = ONGLET_nNbItems(tab);
    if (!d || !ONGLET_pItem(tab, 0)) return;
    const std::uint16_t style = bytes::get_u16(d, desconglet::Style);
    const CoteOnglet side = ONGLET_nCote(d);
    // Without the floor of 1, a stored 0 would equal in_row before the first item and leave row 0
    // empty.
    const int per_row = std::max<int>(1, bytes::get_i16(d, desconglet::ItemsParRangee));
    // Read before the new count is stored over it; the band's sizing below depends on whether the
    // number of rows fell.
    const int old_rows = bytes::get_i16(d, desconglet::NbRangees);
    int row = 0, in_row = 0, row_width = 0, indent = 2;
    bool placed = false;
    for (int i = 0; i < count; ++i) {
        ONGLETITEM* it = ONGLET_pItem(tab, i);
        if (!takes_place(tab, *it)) {
            it->row = -1;
            it->rect = {};
            continue;
        }
        const int w = ONGLET_nLargeurItem(d, it);
        if (side == CoteOnglet::Haut || side == CoteOnglet::Bas) {
            // Here rows break by count alone, whatever the widths: seven items at three per row
            // make rows of 3, 3 and 1.
            if (style & kParRangee) {
                if (in_row == per_row) {
                    ++row;
                    in_row = 0;
                }
            } else if (in_row > 0 && tab->width - indent - 2 < row_width + w) {
                // The test on in_row lets an item wider than the strip keep a row to itself
                // instead of leaving an empty one. With a width of 200 and the first indent of 2,
                // 196 pixels are usable: two items of 80 fit, and a third would need 240, so it
                // opens the next row.
                ++row;
                in_row = 0;
                row_width = 0;
                // Each further staggered row starts 2 pixels more to the right, the same step
                // ONGLET_vCalculeRectangles uses for the row's start, so the width tested here
                // matches the one drawn.
                if (style & kDecale) indent += 2;
            }
        }
        it->row = static_cast<std::int16_t>(row);
        ++in_row;
        row_width += w;
        placed = true;
    }
    // Row 0 alone cannot tell one row from none, so the flag makes a strip without any placed item
    // count 0 rows.
    const int rows = placed ? row + 1 : 0;
    bytes::put_i16(d, desconglet::NbRangees, static_cast<std::int16_t>(rows));
    index_order(tab);

    // The band's thickness.
    std::int16_t& band = tab->layout.margins[ONGLET_nIndiceCote(side)];
    if (side == CoteOnglet::Haut || side == CoteOnglet::Bas) {
        const int row_height = std::max<int>(1, bytes::get_i16(d, desconglet::HauteurRangee));
        // When rows disappear, the height last computed for a row is kept: going from 3 rows to 2
        // at height 30 gives 62. Otherwise the standard height applies, so 3 rows need 68.
        const int needed = rows < old_rows ? rows * row_height + 2 : rows * kHauteurRangee + 2;
        // The band shrinks only when the number of rows falls. In other cases it can only grow, so
        // a band already thicker than needed is left alone.
        if (band < needed || rows < old_rows) {
            band = static_cast<std::int16_t>(needed);
            tab->layout.margins[ONGLET_nIndiceCote(ONGLET_nCoteOppose(side))] = 20;
            // The strip grows if less than 20 pixels would remain beyond the band, and
            // layout.height is kept equal to the height.
            if (tab->height < needed + 20) tab->height = static_cast<std::int16_t>(needed + 20);
            tab->layout.height = tab->height;
        }
    } else {
        const int needed = bytes::get_i16(d, desconglet::LargeurMax) + 4;
        if (band < needed) band = static_cast<std::int16_t>(needed);
    }
}

// Works from the rows, margins and display order left by ONGLET_vDisposeItems, and rebuilds the
// rectangles from nothing, so it can be repeated, as painting does.
void ONGLET_vCalculeRectangles(CHAMPOBJET* tab) {
    std::uint8_t* d = desc_of(tab);
    if (!d || !ONGLET_pItem(tab, 0)) return;
    const std::uint16_t style = bytes::get_u16(d, desconglet::Style);
    const CoteOnglet side = ONGLET_nCote(d);
    win::RECT band{};
    ONGLET_vRectBande(tab, &band);
    const int rows = bytes::get_i16(d, desconglet::NbRangees);
    if (side == CoteOnglet::Gauche || side == CoteOnglet::Droite) {
        side_rectangles(tab, d, band, side == CoteOnglet::Gauche);
    } else {
        const std::vector<int> order = display_order(tab);
        const bool top = side == CoteOnglet::Haut;
        // Two pixels of the band are held back at its outer edge for the front tab's overhang.
        int remaining = static_cast<int>(band.bottom - band.top) - 2, offset = 0, justified = 0, previous_first = 0;
        // Rows of a fixed item count are stretched even when there is only one; otherwise
        // stretching needs several rows and no equal-width style.
        const bool justify_all = (style & kParRangee) || (rows > 1 && !(style & kLargeursEgales));
        win::RECT client{};
        ONGLET_vClient(tab, &client);
        for (int r = 0; r < rows; ++r) {
            // Dividing what remains by the rows left uses up the band exactly: 68 pixels over
            // three rows give 22, 23 and 23. With no rows the loop does not run, so the divisor is
            // at least 1.
            const int share = remaining / (rows - r);
            remaining -= share;
            // The last row's height is what ONGLET_vDisposeItems reads back when rows disappear.
            if (r == rows - 1) bytes::put_i16(d, desconglet::HauteurRangee, static_cast<std::int16_t>(share));
            // Row 0 touches the page in both cases: a top strip stacks its rows upwards from the
            // band's bottom, a bottom strip downwards from the band's top.
            const int y0 = top ? band.bottom - offset - share : band.top + offset;
            offset += share;
            std::vector<ONGLETITEM*> row;
            for (int i : order)
                if (ONGLETITEM* it = ONGLET_pItem(tab, i); it->row == r) row.push_back(it);
            const int start = 2 + ((style & kDecale) ? 2 * r : 0);
            int target = 0;
            if (justify_all) {
                target = static_cast<int>(client.right - client.left) - 4 - ((style & kDecale) ? 2 * justified : 0);
                // The last row may be incomplete, so its items take the width of the row before
                // instead of filling the strip: one leftover item after a row whose first tab is
                // 65 wide gets a target of 65.
                if (r == rows - 1 && r > 0 && (style & (kLargeursEgales | kParRangee)))
                    target = previous_first * static_cast<int>(row.size());
                ++justified;
            }
            place_row(d, row, start, y0, y0 + share, target);
            // Measured after place_row, so that the width includes the stretching.
            if (!row.empty()) previous_first = static_cast<int>(row.front()->rect.right - row.front()->rect.left);
        }
    }
    // The front tab stands 2 pixels out on every side but the page's.
    if (ONGLETITEM* front = ONGLET_pItem(tab, bytes::get_i16(d, desconglet::ItemDevant)); front && front->row >= 0) {
        win::RECT& r = front->rect;
        if (side != CoteOnglet::Droite) r.left -= 2;
        if (side != CoteOnglet::Gauche) r.right += 2;
        if (side != CoteOnglet::Bas) r.top -= 2;
        if (side != CoteOnglet::Haut) r.bottom += 2;
    }
}

// Exchanges the row numbers of rows a and b. The rectangles stay as they were until
// ONGLET_vCalculeRectangles runs.
void ONGLET_vEchangeRangees(CHAMPOBJET* tab, int a, int b) {
    const std::uint8_t* d = desc_of(tab);
    if (!d || a == b) return;
    std::vector<int> order = display_order(tab), in_a, in_b;
    for (std::size_t k = 0; k < order.size(); ++k) {
        ONGLETITEM* it = ONGLET_pItem(tab, order[k]);
        if (it->row == a) {
            // What is collected is the position in the display order, not the item's index,
            // because positions are what get swapped below.
            in_a.push_back(static_cast<int>(k));
            it->row = static_cast<std::int16_t>(b);
        } else if (it->row == b) {
            in_b.push_back(static_cast<int>(k));
            it->row = static_cast<std::int16_t>(a);
        }
    }
    // In the other styles the new row numbers suffice, and the display order stays as it is.
    if (!(bytes::get_u16(d, desconglet::Style) & (kLargeursEgales | kParRangee))) return;
    // Positions are swapped in pairs: the order {0, 1, 2, 3} with two items per row becomes {2, 3,
    // 0, 1}. Positions without a partner in the shorter row stay put.
    for (std::size_t k = 0; k < std::min(in_a.size(), in_b.size()); ++k)
        std::swap(order[static_cast<std::size_t>(in_a[k])], order[static_cast<std::size_t>(in_b[k])]);
    set_display_order(tab, order);
}

int ONGLET_nDisposeRangees(CHAMPOBJET* tab) {
    const std::uint8_t* d = desc_of(tab);
    if (!d || !ONGLET_pItem(tab, 0)) return 0;
    // The order of the three steps matters: the first renumbers the rows, the exchange then brings
    // the front item's row to row 0 beside the page, and the rectangles are computed from the
    // final rows.
    ONGLET_vDisposeItems(tab);
    if (const ONGLETITEM* front = ONGLET_pItem(tab, bytes::get_i16(d, desconglet::ItemDevant)); front && front->row > 0)
        ONGLET_vEchangeRangees(tab, front->row, 0);
    ONGLET_vCalculeRectangles(tab);
    return bytes::get_i16(d, desconglet::NbRangees);
}

void ONGLET_vClient(const CHAMPOBJET* tab, win::RECT* rect) {
    *rect = {0, 0, tab->width, tab->height};
    // The live client area replaces the stored size when the strip has a window, so the layout
    // follows the window's real dimensions.
    if (tab->main_window && win::IsWindow(tab->main_window)) win::GetClientRect(tab->main_window, rect);
}

void ONGLET_vRectBande(const CHAMPOBJET* tab, win::RECT* rect) {
    *rect = {};
    const std::uint8_t* d = desc_of(tab);
    if (!d || !rect) return;
    ONGLET_vClient(tab, rect);
    const CoteOnglet side = ONGLET_nCote(d);
    // The band is cut from the client area on the strip's side, with a thickness equal to that
    // side's margin; ONGLET_GetRectangle returns the rest of the same area.
    const int band = tab->layout.margins[ONGLET_nIndiceCote(side)];
    switch (side) {
    case CoteOnglet::Haut: rect->bottom = rect->top + band; break;
    case CoteOnglet::Bas: rect->top = rect->bottom - band; break;
    case CoteOnglet::Droite: rect->left = rect->right - band; break;
    case CoteOnglet::Gauche: rect->right = rect->left + band; break;
    }
}

void ONGLET_GetRectangle(const CHAMPOBJET* tab, win::RECT* rect) {
    if (!rect) return;
    *rect = {};
    const std::uint8_t* d = desc_of(tab);
    if (!d) return;
    ONGLET_vClient(tab, rect);
    const CoteOnglet side = ONGLET_nCote(d);
    const int band = tab->layout.margins[ONGLET_nIndiceCote(side)];
    switch (side) {
    case CoteOnglet::Haut: rect->top += band; break;
    case CoteOnglet::Bas: rect->bottom -= band; break;
    case CoteOnglet::Droite: rect->right -= band; break;
    case CoteOnglet::Gauche: rect->left += band; break;
    }
}

// The result is a position with a size: right holds the width and bottom the height. Callers add
// them to left and top to get the far corner.
void ONGLET_CalculeZonePage(const CHAMPOBJET* tab, int x, int y, win::RECT* rect) {
    if (!rect) return;
    *rect = {};
    const std::uint8_t* d = desc_of(tab);
    if (!d) return;
    const std::int16_t* m = tab->layout.margins; // left, top, right, bottom
    rect->left = x + m[0] + 1;
    // The width loses both side margins and 2 more pixels: a strip 200 wide with no side margins
    // gives a page 198 wide, starting at x + 1.
    rect->right = tab->width - m[0] - m[2] - 2;
    switch (ONGLET_nCote(d)) {
    case CoteOnglet::Haut:
        rect->top = y + m[1];
        rect->bottom = tab->height - m[1] - 1;
        break;
    case CoteOnglet::Bas:
        rect->top = y + 1;
        rect->bottom = tab->height - m[3] - 1;
        break;
    // On side strips the band is already taken off horizontally through the margins, so only a
    // border is taken off vertically.
    default:
        rect->top = y + 1;
        rect->bottom = tab->height - 2;
        break;
    }
}

int ONGLET_nItemSousPoint(const CHAMPOBJET* tab, int x, int y) {
    // The item rectangles are relative to the strip's corner, so the point is shifted into the
    // same coordinates first.
    const int px = x - (tab ? tab->x : 0), py = y - (tab ? tab->y : 0);
    for (int i = 0, n = ONGLET_nNbItems(tab); i < n; ++i) {
        const ONGLETITEM* it = ONGLET_pItem(tab, i);
        if (!it) return -1;
        if (it->row < 0 || !takes_place(tab, *it)) continue;
        // The right and bottom edges are outside, so adjoining tabs never both claim a point.
        // Where rectangles overlap, the lower index wins.
        if (px >= it->rect.left && px < it->rect.right && py >= it->rect.top && py < it->rect.bottom) return i;
    }
    return -1;
}

win::BOOL ONGLET_bGetRectItem(const CHAMPOBJET* tab, int n, std::int16_t out[4]) {
    const ONGLETITEM* it = ONGLET_pItem(tab, n);
    if (!it || !out) return win::FALSE;
    // The first two values are the corner, shifted by the strip's position, and the last two are
    // the width and height. An item without a place has an emptied rectangle and so reports size 0
    // at the strip's corner.
    out[0] = static_cast<std::int16_t>(tab->x + it->rect.left);
    out[1] = static_cast<std::int16_t>(tab->y + it->rect.top);
    out[2] = static_cast<std::int16_t>(it->rect.right - it->rect.left);
    out[3] = static_cast<std::int16_t>(it->rect.bottom - it->rect.top);
    return win::TRUE;
}

} // namespace qx
