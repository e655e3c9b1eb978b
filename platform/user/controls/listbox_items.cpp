// The items of a list box: adding (sorted by lstrcmpiA, or by the owner's
// WM_COMPAREITEM for owner-drawn lists without strings), inserting,
// deleting with WM_DELETEITEM, searching, and their texts. A list without
// strings keeps the value given as the item's data; its "text" is that data.
#include "user/controls/listbox_data.h"

#include "win/gdi.h"
#include "win/lstr.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace win::user {

namespace {

// Where a new item goes in a sorted list: after the items equal to it.
int sorted_position(const ListBox& lb, LPARAM value) {
    int lo = 0, hi = lb.count();
    // With strings this is an upper-bound search: a tie compares as 0, so lo moves past it and
    // equal texts keep their order of arrival. For a, b, b, d and a new b, mid 2 ties and gives lo
    // = 3, then d at mid 3 gives hi = 3, and the new b goes to index 3.
    if (lb.has_strings()) {
        auto text = reinterpret_cast<LPCSTR>(value);
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (lstrcmpiA(text, lb.items[static_cast<std::size_t>(mid)].text.c_str()) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }
    ListOwner o = list_owner(lb);
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        // The new value is the first item of the comparison, with index -1 because it has no place
        // in the list yet. A negative answer therefore means "before mid", the same sense as
        // lstrcmpiA above.
        COMPAREITEMSTRUCT c{o.type, o.id, o.item_window, static_cast<UINT>(-1), static_cast<ULONG_PTR>(value),
                            static_cast<UINT>(mid), lb.items[static_cast<std::size_t>(mid)].data, 0};
        LRESULT r = SendMessageA(o.to, WM_COMPAREITEM, o.id, reinterpret_cast<LPARAM>(&c));
        if (r < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The item must already be in the list, since its data goes to the owner and the height is written
// back at its index. The proposed height is lb.item_height, which stays if the owner does not
// change it.
void measure_variable(ListBox& lb, int index) {
    ListOwner o = list_owner(lb);
    ListItem& it = lb.items[static_cast<std::size_t>(index)];
    RECT c = list_client(lb);
    MEASUREITEMSTRUCT mi{o.type, o.id, static_cast<UINT>(index), static_cast<UINT>(c.right - c.left),
                         static_cast<UINT>(lb.item_height), it.data};
    SendMessageA(o.to, WM_MEASUREITEM, o.id, reinterpret_cast<LPARAM>(&mi));
    // The owner's handler may destroy the list or remove items, so both the list and the index are
    // checked again before the height is stored, at most 255.
    if (ListBox* again = listbox_of(lb.self); again && again->valid(index))
        again->items[static_cast<std::size_t>(index)].height = static_cast<int>(std::min<UINT>(mi.itemHeight, 255));
}

// An item came at `index`: the indexes from there move down one.
void shift_for_insert(ListBox& lb, int index) {
    // A value of -1 stays -1, as index is never negative. With item 2 selected, an insert at 2
    // makes it 3, so the same item stays selected.
    for (int* i : {&lb.selected, &lb.anchor})
        if (*i >= index)
            ++*i;
    // The new item is already counted here. The first item of an empty list must leave the caret
    // at 0, hence the test for more than one.
    if (lb.count() > 1 && lb.caret >= index)
        ++lb.caret;
}

// The item at `index` goes.
LRESULT remove_at(ListBox& lb, int index) {
    lb.items.erase(lb.items.begin() + index);
    for (int* i : {&lb.selected, &lb.anchor}) {
        if (*i == index)
            *i = -1;
        else if (*i > index)
            --*i;
    }
    // A caret on the deleted item keeps its index and so lands on the item that followed. If the
    // last of three items goes, the clamp below takes the caret from 2 to 1; an empty list gives
    // 0.
    if (lb.caret > index)
        --lb.caret;
    lb.caret = std::clamp(lb.caret, 0, std::max(0, lb.count() - 1));
    lb.top = std::clamp(lb.top, 0, std::max(0, lb.count() - 1));
    // This also drops the pending repaints of single items, whose indexes no longer match after
    // the erase.
    invalidate_all(lb);
    update_scroll_bars(lb);
    return lb.count();
}

// The index must lie in 0..count(); add_item and insert_item see to that. The result is the index,
// LB_ERRSPACE when the insert runs out of memory, or LB_ERR when the list was destroyed while its
// owner measured the item.
LRESULT insert_at(ListBox& lb, int index, LPARAM value) {
    ListItem item;
    if (lb.has_strings()) {
        if (value)
            item.text = reinterpret_cast<LPCSTR>(value);
    } else {
        item.data = static_cast<ULONG_PTR>(value);
    }
    try {
        lb.items.insert(lb.items.begin() + index, std::move(item));
    } catch (const std::bad_alloc&) {
        notify(lb, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    // The indexes are shifted before the owner is asked for a height, so its handler finds
    // selection and caret already in step with the items.
    shift_for_insert(lb, index);
    HWND self = lb.self;
    if (lb.variable())
        measure_variable(lb, index);
    ListBox* again = listbox_of(self);
    if (!again)
        return LB_ERR;
    invalidate_all(*again);
    update_scroll_bars(*again);
    return index;
}

} // namespace

LRESULT add_item(ListBox& lb, LPARAM value) {
    if (lb.has_strings() && !value)
        return LB_ERR;
    // Only adding sorts; without LBS_SORT the item goes to the end. A value of 0 is refused for
    // strings but is valid data in a list without them.
    int index = (lb.style & LBS_SORT) ? sorted_position(lb, value) : lb.count();
    ListBox* again = listbox_of(lb.self); // the owner's WM_COMPAREITEM may have destroyed it
    if (!again)
        return LB_ERR;
    // Items may have gone while the owner compared, so the position found is limited to the
    // present end.
    return insert_at(*again, std::min(index, again->count()), value);
}

// LBS_SORT is not looked at here: the caller's index counts. Both -1 and count() append.
LRESULT insert_item(ListBox& lb, int index, LPARAM value) {
    if (index == -1)
        index = lb.count();
    if (index < 0 || index > lb.count() || (lb.has_strings() && !value))
        return LB_ERR;
    return insert_at(lb, index, value);
}

LRESULT delete_item(ListBox& lb, int index) {
    if (!lb.valid(index))
        return LB_ERR;
    const ListItem& it = lb.items[static_cast<std::size_t>(index)];
    // The message goes out for owner-drawn lists and, in other lists, for items with nonzero data.
    if (lb.owner_drawn() || it.data) {
        // Before the item goes, so that the owner can still read it.
        ListOwner o = list_owner(lb);
        DELETEITEMSTRUCT d{o.type, o.id, static_cast<UINT>(index), o.item_window, it.data};
        HWND self = lb.self;
        SendMessageA(o.to, WM_DELETEITEM, o.id, reinterpret_cast<LPARAM>(&d));
        ListBox* again = listbox_of(self);
        // The handler may have destroyed the list or deleted items itself, so nothing from before
        // the message is used but the index, and that is checked again. Success returns the number
        // of items left.
        if (!again || !again->valid(index))
            return LB_ERR;
        return remove_at(*again, index);
    }
    return remove_at(lb, index);
}

void reset_content(ListBox& lb) {
    HWND self = lb.self;
    // Going from the last item down keeps the smaller indexes valid while items are removed. The
    // list is looked up on each round because delete_item can run the owner's code.
    for (int i = lb.count() - 1; i >= 0; --i) {
        ListBox* again = listbox_of(self);
        if (!again)
            return;
        if (again->valid(i))
            delete_item(*again, i);
    }
    ListBox* again = listbox_of(self);
    if (!again)
        return;
    // Takes out whatever is still there, such as items a handler added during the loop.
    again->items.clear();
    again->selected = -1;
    again->anchor = -1;
    again->caret = 0;
    again->top = 0;
    again->hpos = 0;
    invalidate_all(*again);
    update_scroll_bars(*again);
}

LRESULT find_item(const ListBox& lb, int start, LPARAM value, bool exact) {
    int n = lb.count();
    if (n == 0)
        return LB_ERR;
    // A start outside the list counts as -1, which makes item 0 the first one tried.
    if (start < -1 || start >= n)
        start = -1;
    // A std::string must not be built from a null pointer, so a null value is replaced first.
    std::string wanted = lb.has_strings() && value ? reinterpret_cast<LPCSTR>(value) : "";
    for (int k = 1; k <= n; ++k) {
        // The search begins after start, wraps and tries start itself last: with 3 items and start
        // 1 the order is 2, 0, 1.
        int i = (start + k) % n;
        const ListItem& it = lb.items[static_cast<std::size_t>(i)];
        if (!lb.has_strings()) {
            if (it.data == static_cast<ULONG_PTR>(value))
                return i;
            continue;
        }
        // Without exact, wanted need only begin the text: a shorter text cannot match, and a
        // longer one is cut to the same size before comparing without regard to case.
        if (exact) {
            if (lstrcmpiA(it.text.c_str(), wanted.c_str()) == 0)
                return i;
        } else if (it.text.size() >= wanted.size() &&
                   lstrcmpiA(it.text.substr(0, wanted.size()).c_str(), wanted.c_str()) == 0) {
            return i;
        }
    }
    return LB_ERR;
}

// No buffer size is passed, so out must hold the text and its terminator, one byte more than
// item_text_length reports, or a DWORD for a list without strings.
LRESULT item_text(const ListBox& lb, int index, char* out) {
    if (!lb.valid(index) || !out)
        return LB_ERR;
    const ListItem& it = lb.items[static_cast<std::size_t>(index)];
    if (!lb.has_strings()) {
        // The item data, as the 32-bit value the caller stored.
        auto v = static_cast<DWORD>(it.data);
        std::memcpy(out, &v, sizeof v);
        return sizeof v;
    }
    std::memcpy(out, it.text.c_str(), it.text.size() + 1);
    return static_cast<LRESULT>(it.text.size());
}

LRESULT item_text_length(const ListBox& lb, int index) {
    if (!lb.valid(index))
        return LB_ERR;
    return lb.has_strings() ? static_cast<LRESULT>(lb.items[static_cast<std::size_t>(index)].text.size())
                            : static_cast<LRESULT>(sizeof(DWORD));
}

// A null font measures with the font the DC already has. If no height comes back, 16 is used, so
// the result is always positive.
int font_height(HWND hwnd, HFONT font) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The font must leave the DC before the DC is released.
    if (old)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 16;
}

void measure_fixed_height(ListBox& lb) {
    // The font's height is the default, and also what an owner is offered below. An answer of 0
    // leaves it in force; others are capped at 255.
    lb.item_height = font_height(lb.self, lb.font);
    if (!(lb.style & LBS_OWNERDRAWFIXED))
        return;
    ListOwner o = list_owner(lb);
    RECT c = list_client(lb);
    MEASUREITEMSTRUCT mi{o.type, o.id, 0, static_cast<UINT>(c.right - c.left), static_cast<UINT>(lb.item_height), 0};
    HWND self = lb.self;
    SendMessageA(o.to, WM_MEASUREITEM, o.id, reinterpret_cast<LPARAM>(&mi));
    if (ListBox* again = listbox_of(self); again && mi.itemHeight > 0)
        again->item_height = static_cast<int>(std::min<UINT>(mi.itemHeight, 255));
}

} // namespace win::user
