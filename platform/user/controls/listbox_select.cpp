// Selection in a list box and the user's hand on it. Single selection: one
// item, following the caret. LBS_MULTIPLESEL: a click or the space bar
// toggles an item, arrows move the caret only. LBS_EXTENDEDSEL (which wins
// when both are set): a click selects one item, Shift a range from the
// anchor, Ctrl toggles; arrows do the same with Shift and Ctrl. With
// LBS_NOTIFY a release of the mouse and each navigation key send
// LBN_SELCHANGE; a double click LBN_DBLCLK.
#include "user/controls/listbox_data.h"

#include "layer/codepage.h"
#include "win/input.h"

#include <algorithm>

namespace win::user {

namespace {

bool plain_multiple(const ListBox& lb) { return (lb.style & LBS_MULTIPLESEL) && !lb.extended(); }

// Extended selection: the range from the anchor to i; the other items keep
// their selection only when `keep`.
void anchor_range(ListBox& lb, int i, bool keep) {
    // Without an anchor the range starts at the caret, so callers must run this before they move
    // the caret. The anchor then stays put, and a later call with a nearer item shrinks the range.
    if (lb.anchor < 0)
        lb.anchor = lb.caret;
    // The item may lie on either side of the anchor: anchor 5 and item 2 select 2 to 5.
    int first = std::min(lb.anchor, i), last = std::max(lb.anchor, i);
    for (int k = 0; k < lb.count(); ++k)
        if (k >= first && k <= last)
            set_item_selected(lb, k, true);
        else if (!keep)
            set_item_selected(lb, k, false);
}

void select_only(ListBox& lb, int i) {
    for (int k = 0; k < lb.count(); ++k)
        set_item_selected(lb, k, k == i);
}

void selection_changed(ListBox& lb) {
    // The owner may destroy the list while handling this, so callers do it last and do not touch
    // the list afterwards.
    if ((lb.style & LBS_NOTIFY) && lb.count() > 0)
        notify(lb, LBN_SELCHANGE);
}

// GetKeyState sets the high bit of a SHORT for a key that is down, which makes it negative.
bool key_is_down(int vk) { return GetKeyState(vk) < 0; }

} // namespace

void set_item_selected(ListBox& lb, int i, bool on) {
    if (!lb.valid(i))
        return;
    ListItem& it = lb.items[static_cast<std::size_t>(i)];
    // An unchanged item is not repainted, so the loops over the whole list invalidate only what
    // differs.
    if (it.selected == on)
        return;
    it.selected = on;
    invalidate_item(lb, i, ODA_SELECT);
}

// Works on lb.selected, not on the flags of the items. An index outside the list clears the
// selection to -1, which invalidate_item ignores.
void select_single(ListBox& lb, int i) {
    if (!lb.valid(i))
        i = -1;
    if (lb.selected == i)
        return;
    int old = lb.selected;
    lb.selected = i;
    invalidate_item(lb, old, ODA_SELECT);
    invalidate_item(lb, i, ODA_SELECT);
}

void select_range(ListBox& lb, int first, int last, bool on) {
    // Both ends are included and cut to the list; a last before first changes nothing.
    for (int k = std::max(0, first); k <= last && k < lb.count(); ++k)
        set_item_selected(lb, k, on);
}

void set_caret(ListBox& lb, int i) {
    if (lb.caret == i)
        return;
    int old = lb.caret;
    lb.caret = i;
    // The caret shows only while the list has the focus, so without it there is nothing to
    // repaint. Scrolling is left to the caller.
    if (lb.focused) {
        invalidate_item(lb, old, ODA_FOCUS);
        invalidate_item(lb, i, ODA_FOCUS);
    }
}

void move_to(ListBox& lb, int i, bool shift, bool ctrl) {
    if (!lb.valid(i))
        return;
    if (lb.style & LBS_NOSEL) {
        // Nothing is ever selected: the caret alone moves.
    } else if (lb.extended()) {
        // With Shift, Ctrl decides whether items outside the range stay selected. Ctrl alone moves
        // only the caret, so the space bar can then toggle an item.
        if (shift)
            anchor_range(lb, i, ctrl);
        else if (!ctrl) {
            lb.anchor = i;
            select_only(lb, i);
        }
    } else if (!lb.multiple()) {
        select_single(lb, i);
    }
    // Comes after the selection because anchor_range may still need the old caret: with no anchor
    // and the caret at 2, Shift and Down select 2 to 3.
    set_caret(lb, i);
    make_visible(lb, i);
}

void mouse_press(ListBox& lb, POINT p, WPARAM keys, bool double_click) {
    HWND self = lb.self;
    // The list of a combo box does not take the focus. SetFocus sends messages that may destroy
    // the window, hence the lookup that follows.
    if (!lb.combo && GetFocus() != self)
        SetFocus(self);
    ListBox* again = listbox_of(self);
    if (!again)
        return;
    ListBox& l = *again;
    bool outside = false;
    int i = item_at(l, p, &outside);
    if (l.valid(i) && !outside && !(l.style & LBS_NOSEL)) {
        bool shift = keys & MK_SHIFT, ctrl = keys & MK_CONTROL;
        if (l.extended()) {
            if (shift) {
                // Shift leaves an existing anchor where it is; the two other branches move it to
                // the clicked item, where the next range starts.
                anchor_range(l, i, ctrl);
            } else if (ctrl) {
                set_item_selected(l, i, !l.items[static_cast<std::size_t>(i)].selected);
                l.anchor = i;
            } else {
                l.anchor = i;
                select_only(l, i);
            }
        } else if (plain_multiple(l)) {
            set_item_selected(l, i, !l.items[static_cast<std::size_t>(i)].selected);
        } else {
            select_single(l, i);
        }
        set_caret(l, i);
    } else if (l.valid(i) && !outside) {
        set_caret(l, i);
    }
    // Tracking and capture begin even when the press hit no item, so the drag and the release
    // still arrive here.
    l.tracking = true;
    SetCapture(self);
    if (double_click && (l.style & LBS_NOTIFY))
        notify(l, LBN_DBLCLK);
}

void mouse_drag(ListBox& lb, POINT p) {
    if (!lb.tracking || lb.count() == 0)
        return;
    bool outside = false;
    int i = item_at(lb, p, &outside);
    if (!lb.valid(i))
        return;
    if (!(lb.style & LBS_NOSEL)) {
        // item_at gives a nearby item when the mouse is outside, and make_visible below scrolls to
        // it. In a plain LBS_MULTIPLESEL list a drag moves the caret only.
        if (lb.extended())
            anchor_range(lb, i, key_is_down(VK_CONTROL));
        else if (!lb.multiple())
            select_single(lb, i);
    }
    set_caret(lb, i);
    make_visible(lb, i);
}

void mouse_release(ListBox& lb) {
    if (!lb.tracking)
        return;
    // Cleared before ReleaseCapture, which sends a message of its own; a nested call then finds
    // nothing to do.
    lb.tracking = false;
    if (GetCapture() == lb.self)
        ReleaseCapture();
    if (ListBox* again = listbox_of(lb.self))
        selection_changed(*again);
}

bool key_down(ListBox& lb, WPARAM vk) {
    HWND self = lb.self;
    ListBox* l = &lb;
    if ((l->style & LBS_WANTKEYBOARDINPUT) && !l->combo) {
        // LB_KEY_HANDLED ends the key here. An item index moves the caret, and the key then still
        // has its usual effect from there; other negative answers leave only the usual effect.
        LRESULT r = SendMessageA(GetParent(self), WM_VKEYTOITEM,
                                 MAKELONG(static_cast<WORD>(vk), static_cast<WORD>(l->caret)),
                                 static_cast<LPARAM>(self));
        if (!(l = listbox_of(self)) || r == LB_KEY_HANDLED)
            return true;
        if (r >= 0 && l->valid(static_cast<int>(r)))
            set_caret(*l, static_cast<int>(r));
    }
    int n = l->count();
    if (n == 0)
        return false;
    bool shift = key_is_down(VK_SHIFT), ctrl = key_is_down(VK_CONTROL);
    int caret = std::clamp(l->caret, 0, n - 1);
    int rows = l->multi_column() ? rows_per_column(*l) : 1;
    int page = page_size(*l);
    int target = caret;
    switch (vk) {
    case VK_UP: target = caret - 1; break;
    case VK_DOWN: target = caret + 1; break;
    case VK_LEFT: target = caret - rows; break;
    case VK_RIGHT: target = caret + rows; break;
    // A page in one column is a step of one item less, so one item stays in view as context: page
    // 10 takes caret 20 to 11. Columns move by the full page.
    case VK_PRIOR: target = caret - (l->multi_column() ? page : std::max(1, page - 1)); break;
    case VK_NEXT: target = caret + (l->multi_column() ? page : std::max(1, page - 1)); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
        // In a single-selection list the space bar is not used here, and false tells the caller
        // so.
        if (!l->multiple() || (l->style & LBS_NOSEL))
            return false;
        if (plain_multiple(*l) || ctrl) {
            set_item_selected(*l, caret, !l->items[static_cast<std::size_t>(caret)].selected);
            l->anchor = caret;
        } else if (shift) {
            anchor_range(*l, caret, false);
        } else {
            l->anchor = caret;
            select_only(*l, caret);
        }
        selection_changed(*l);
        return true;
    default: return false;
    }
    // At the ends the target stays in the list: Up on item 0 gives item 0 again, and LBN_SELCHANGE
    // is still sent under LBS_NOTIFY.
    move_to(*l, std::clamp(target, 0, n - 1), shift, ctrl);
    if ((l = listbox_of(self)))
        selection_changed(*l);
    return true;
}

void char_typed(ListBox& lb, unsigned char ch) {
    HWND self = lb.self;
    if ((lb.style & LBS_WANTKEYBOARDINPUT) && !lb.has_strings() && !lb.combo) {
        LRESULT r = SendMessageA(GetParent(self), WM_CHARTOITEM,
                                 MAKELONG(static_cast<WORD>(ch), static_cast<WORD>(lb.caret)),
                                 static_cast<LPARAM>(self));
        ListBox* l = listbox_of(self);
        // A valid index is moved to as if by a plain arrow key; a negative answer does nothing
        // more.
        if (l && r >= 0 && l->valid(static_cast<int>(r))) {
            move_to(*l, static_cast<int>(r), false, false);
            if ((l = listbox_of(self)))
                selection_changed(*l);
        }
        return;
    }
    // Control characters are no letters to search for, and a space in a multiple-selection list
    // already toggles in key_down.
    if (!lb.has_strings() || ch < ' ' || (ch == ' ' && lb.multiple()))
        return;
    // Type-ahead by the first letter: the next item after the caret that
    // begins with it, round to the start.
    int n = lb.count();
    // Both sides go through cp1252_upper, so case does not matter.
    unsigned char want = cp1252_upper(ch);
    for (int k = 1; k <= n; ++k) {
        // Starting after the caret lets a repeated letter step through its matches. With 4 items
        // and the caret at 2 the order is 3, 0, 1, 2; in an empty list the loop does not run, so
        // there is no division by zero.
        int i = (lb.caret + k) % n;
        const std::string& t = lb.items[static_cast<std::size_t>(i)].text;
        if (!t.empty() && cp1252_upper(static_cast<unsigned char>(t[0])) == want) {
            move_to(lb, i, false, false);
            if (ListBox* l = listbox_of(self))
                selection_changed(*l);
            return;
        }
    }
}

} // namespace win::user
