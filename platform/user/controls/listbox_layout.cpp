// Where the items of a list box are: one column of items from the top item
// (each its own height for LBS_OWNERDRAWVARIABLE), or columns of the column
// width for LBS_MULTICOLUMN; the window scroll bars that follow the top item
// and the horizontal extent; the height cut to whole items.
#include "user/controls/listbox_data.h"

#include "win/paint.h"

#include <algorithm>

namespace win::user {

namespace {

constexpr int horizontal_line = 8; // pixels of a horizontal SB_LINELEFT/RIGHT

int client_width(const ListBox& lb) {
    RECT c = list_client(lb);
    return std::max(0, static_cast<int>(c.right - c.left));
}

int client_height(const ListBox& lb) {
    RECT c = list_client(lb);
    return std::max(0, static_cast<int>(c.bottom - c.top));
}

// Counts whole columns only, but at least one: a width of 250 with columns of 100 gives 2.
int visible_columns(const ListBox& lb) { return std::max(1, client_width(lb) / std::max(1, lb.column_width)); }

int column_count(const ListBox& lb) {
    int rows = rows_per_column(lb);
    // Rounds up so that a partly filled column counts: 7 items in 3 rows give (7 + 2) / 3 = 3
    // columns.
    return (lb.count() + rows - 1) / rows;
}

// The highest top item that still fills the window.
int max_top(const ListBox& lb) {
    int n = lb.count();
    if (n == 0)
        return 0;
    if (lb.multi_column()) {
        int rows = rows_per_column(lb);
        // The result is the first item of a column. 10 items in 3 rows make 4 columns; with 2
        // visible the highest top is (4 - 2) * 3 = 6.
        return std::max(0, column_count(lb) - visible_columns(lb)) * rows;
    }
    if (!lb.variable())
        return std::max(0, n - page_size(lb));
    // Heights differ, so items are added up from the end while they fit. Heights 20, 30, 40 in a
    // client height of 75 take 40 and 30, and the top is item 1.
    int h = client_height(lb), used = 0, i = n;
    while (i > 0 && used + height_of(lb, i - 1) <= h)
        used += height_of(lb, --i);
    // If not even the last item fits, i is still n; the top must then be that last item.
    return std::min(i, n - 1);
}

void set_hpos(ListBox& lb, int pos) {
    // When the extent is no wider than the client area, the position can only be 0.
    pos = std::clamp(pos, 0, std::max(0, lb.extent - client_width(lb)));
    if (pos == lb.hpos)
        return;
    lb.hpos = pos;
    invalidate_all(lb);
    update_scroll_bars(lb);
}

} // namespace

RECT list_client(const ListBox& lb) {
    RECT c{};
    GetClientRect(lb.self, &c);
    return c;
}

// At least 1, so that the walks over items make progress. An index outside the list, such as item
// 0 of an empty one, gets the common height.
int height_of(const ListBox& lb, int i) {
    if (lb.variable() && lb.valid(i))
        return std::max(1, lb.items[static_cast<std::size_t>(i)].height);
    return std::max(1, lb.item_height);
}

// Never 0, as callers divide by it. A row that only partly fits is not counted.
int rows_per_column(const ListBox& lb) { return std::max(1, client_height(lb) / std::max(1, lb.item_height)); }

// The result is in client coordinates and is not clipped: items before the top get negative
// positions.
RECT item_rect(const ListBox& lb, int i) {
    int ih = std::max(1, lb.item_height);
    if (lb.multi_column()) {
        int rows = rows_per_column(lb);
        // With 4 rows and top item 8, item 13 is in column 13 / 4 - 8 / 4 = 1, row 1.
        int col = i / rows - lb.top / rows, row = i % rows;
        int x = col * lb.column_width;
        return {x, row * ih, x + lb.column_width, (row + 1) * ih};
    }
    int y = 0;
    if (!lb.variable()) {
        y = (i - lb.top) * ih;
    } else if (i >= lb.top) {
        for (int k = lb.top; k < i; ++k)
            y += height_of(lb, k);
    } else {
        for (int k = i; k < lb.top; ++k)
            y -= height_of(lb, k);
    }
    // The row spans the whole scrollable width, so its background still reaches the right edge
    // when scrolled: client 100, extent 150 and hpos 30 give -30 to 120.
    int width = std::max(client_width(lb), lb.extent);
    return {-lb.hpos, y, width - lb.hpos, y + height_of(lb, i)};
}

// Gives the nearest item even for a point outside, which lets a drag go past the edge; -1 comes
// back only for an empty list. The outside pointer may be null.
int item_at(const ListBox& lb, POINT p, bool* outside) {
    int n = lb.count();
    RECT c = list_client(lb);
    bool out = p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom;
    int found = -1;
    if (n > 0) {
        int ih = std::max(1, lb.item_height);
        if (lb.multi_column()) {
            int rows = rows_per_column(lb);
            int col = std::max(0, static_cast<int>(p.x) / std::max(1, lb.column_width));
            int row = std::clamp(static_cast<int>(p.y) / ih, 0, rows - 1);
            found = (lb.top / rows + col) * rows + row;
        } else if (p.y < 0) {
            // Above the window, equal heights tell how many items up the point is: with height 16,
            // y = -1 gives top - 1 and y = -17 gives top - 2. Variable lists go up one item
            // whatever the distance.
            found = lb.top - 1 - (!lb.variable() ? (-static_cast<int>(p.y) - 1) / ih : 0);
        } else {
            int y = 0;
            found = n;
            for (int i = lb.top; i < n; ++i) {
                y += height_of(lb, i);
                if (p.y < y) {
                    found = i;
                    break;
                }
            }
        }
        // Blank space after the last item counts as outside although it is in the window; the item
        // reported is then the last.
        if (found >= n)
            out = true;
        found = std::clamp(found, 0, n - 1);
    } else {
        out = true;
    }
    if (outside)
        *outside = out;
    return found;
}

int page_size(const ListBox& lb) {
    if (lb.multi_column())
        return rows_per_column(lb) * visible_columns(lb);
    if (!lb.variable())
        return std::max(1, client_height(lb) / std::max(1, lb.item_height));
    // Counts the whole items from the present top, so for variable heights the page changes as the
    // list scrolls.
    int h = client_height(lb), used = 0, k = 0;
    for (int i = lb.top; i < lb.count() && used + height_of(lb, i) <= h; ++i, ++k)
        used += height_of(lb, i);
    return std::max(1, k);
}

void set_top(ListBox& lb, int top) {
    // Callers may pass a top beyond either end and rely on this clamp.
    top = std::clamp(top, 0, max_top(lb));
    // In columns the top must begin a column, since item_rect and item_at divide it by the rows:
    // with 4 rows, 6 becomes 4.
    if (lb.multi_column())
        top -= top % rows_per_column(lb);
    if (top == lb.top)
        return;
    lb.top = top;
    invalidate_all(lb);
    update_scroll_bars(lb);
}

void make_visible(ListBox& lb, int i) {
    if (!lb.valid(i))
        return;
    if (lb.multi_column()) {
        int rows = rows_per_column(lb), cols = visible_columns(lb);
        int col = i / rows, first = lb.top / rows;
        // A column already in view leaves the top alone. Otherwise it becomes the first or the
        // last visible one: column 5 with 2 visible makes column 4 the first.
        if (col < first)
            set_top(lb, col * rows);
        else if (col >= first + cols)
            set_top(lb, (col - cols + 1) * rows);
        return;
    }
    if (i < lb.top) {
        set_top(lb, i);
        return;
    }
    int h = client_height(lb);
    if (item_rect(lb, i).bottom <= h)
        return;
    // The lowest top that shows all of item i (at least item i itself).
    int top = i, used = height_of(lb, i);
    // Earlier items are added while all still fit: for item 6 at height 20 in a client height of
    // 50, item 5 fits and item 4 does not, so the top is 5.
    while (top > 0 && used + height_of(lb, top - 1) <= h)
        used += height_of(lb, --top);
    set_top(lb, top);
}

void update_scroll_bars(ListBox& lb) {
    // Setting a bar can resize the client area, and the messages from that can lead back here; the
    // flag stops the nesting.
    if (lb.updating_bars)
        return;
    lb.updating_bars = true;
    HWND self = lb.self;
    // A bar that comes or goes changes the client area: once more then.
    for (int pass = 0; pass < 2; ++pass) {
        ListBox* p = listbox_of(self);
        if (!p)
            return;
        RECT before = list_client(*p);
        UINT keep = (p->style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
        if (p->style & WS_VSCROLL) {
            SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, 0, 0, 0, 0};
            // A multi-column list leaves the vertical range at zero, as it scrolls sideways only.
            if (!p->multi_column()) {
                si.nMax = std::max(0, p->count() - 1);
                si.nPage = static_cast<UINT>(p->count() ? page_size(*p) : 1);
                si.nPos = p->top;
            }
            SetScrollInfo(self, SB_VERT, &si, TRUE);
        }
        if ((p = listbox_of(self)) && (p->style & WS_HSCROLL)) {
            SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, 0, 0, 0, 0};
            if (p->multi_column()) {
                // The units here are columns, not items; scroll_message multiplies by the rows to
                // get back to an item.
                si.nMax = std::max(0, column_count(*p) - 1);
                si.nPage = static_cast<UINT>(visible_columns(*p));
                si.nPos = p->top / rows_per_column(*p);
            } else {
                si.nMax = std::max(0, p->extent - 1);
                si.nPage = static_cast<UINT>(std::max(1, client_width(*p)));
                si.nPos = p->hpos;
            }
            SetScrollInfo(self, SB_HORZ, &si, TRUE);
        }
        if (!(p = listbox_of(self)))
            return;
        RECT after = list_client(*p);
        if (after.right == before.right && after.bottom == before.bottom)
            break;
        // A larger client area lowers the highest allowed top and hpos, so both are clamped again
        // before the second pass.
        p->top = std::clamp(p->top, 0, max_top(*p));
        p->hpos = std::clamp(p->hpos, 0, std::max(0, p->extent - client_width(*p)));
        invalidate_all(*p);
    }
    if (ListBox* p = listbox_of(self))
        p->updating_bars = false;
}

void fit_integral_height(ListBox& lb) {
    if ((lb.style & LBS_NOINTEGRALHEIGHT) || lb.variable() || lb.sizing)
        return;
    int h = client_height(lb), ih = std::max(1, lb.item_height);
    int rest = h % ih;
    // A height of one item or less is left alone. Otherwise 100 with items of 16 loses the rest of
    // 4 and shows 6 whole items.
    if (rest == 0 || h <= ih)
        return;
    RECT w{};
    GetWindowRect(lb.self, &w);
    HWND self = lb.self;
    // SetWindowPos sends size messages before it returns; the flag keeps them from starting
    // another fit.
    lb.sizing = true;
    SetWindowPos(self, 0, 0, 0, w.right - w.left, w.bottom - w.top - rest,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (ListBox* p = listbox_of(self))
        p->sizing = false;
}

void scroll_message(ListBox& lb, bool vertical, WORD code, int pos) {
    // True for the vertical bar of a single column and for the horizontal bar of a multi-column
    // list.
    bool by_items = vertical != lb.multi_column();
    if (!by_items) {
        int page = std::max(1, client_width(lb));
        switch (code) {
        case SB_LINELEFT: set_hpos(lb, lb.hpos - horizontal_line); break;
        case SB_LINERIGHT: set_hpos(lb, lb.hpos + horizontal_line); break;
        case SB_PAGELEFT: set_hpos(lb, lb.hpos - page); break;
        case SB_PAGERIGHT: set_hpos(lb, lb.hpos + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: set_hpos(lb, pos); break;
        case SB_LEFT: set_hpos(lb, 0); break;
        case SB_RIGHT: set_hpos(lb, lb.extent); break;
        default: break;
        }
        return;
    }
    // Vertical bar of a list, horizontal bar of a multi-column list: items
    // (whole columns for the latter).
    int line = lb.multi_column() ? rows_per_column(lb) : 1;
    int page = page_size(lb);
    switch (code) {
    case SB_LINEUP: set_top(lb, lb.top - line); break;
    case SB_LINEDOWN: set_top(lb, lb.top + line); break;
    case SB_PAGEUP: set_top(lb, lb.top - page); break;
    case SB_PAGEDOWN: set_top(lb, lb.top + page); break;
    case SB_THUMBTRACK:
    // For columns pos is a column number: position 3 with 4 rows means item 12.
    case SB_THUMBPOSITION: set_top(lb, pos * line); break;
    case SB_TOP: set_top(lb, 0); break;
    // count() is past the last item on purpose; set_top brings it down to the highest top.
    case SB_BOTTOM: set_top(lb, lb.count()); break;
    default: break;
    }
}

} // namespace win::user
