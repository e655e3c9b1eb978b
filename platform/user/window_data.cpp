// Data of a window: the GWL_* values and extra bytes, subclassing through
// GWL_WNDPROC, properties and the window text.
#include "user/state.h"

#include "win/last_error.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace win {

using namespace user;

namespace {

// Reads and writes what a Window record keeps for its owner: extra bytes, the fields behind GWL_*
// indexes, the property list and the text. In get_long and set_long an index of zero or more
// addresses the extra bytes, bounds-checked by extra_range, and a negative one selects a field.
// The `wide` flag lets the 4-byte and 8-byte entry points share both functions. Properties are a
// list of name and value pairs searched by name. No text is stored here: the text functions check
// the handle and send the window a message.
bool extra_range(Window* w, int index, int size) {
    if (index < 0 || index + size > static_cast<int>(w->extra.size())) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    return true;
}

LONG_PTR get_long(HWND hwnd, int index, bool wide) {
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        int size = wide ? 8 : 4;
        if (!extra_range(w, index, size))
            return 0;
        if (wide) {
            LONG_PTR v;
            // Copied bytewise because the index need not be aligned. With 12 extra bytes, an
            // 8-byte read at 4 ends at 12 and passes, while one at 8 would end at 16 and is
            // refused.
            std::memcpy(&v, w->extra.data() + index, 8);
            return v;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, 4);
        // Widening the LONG extends its sign, so four bytes of FF come back as -1.
        return v;
    }
    switch (index) {
    case GWL_WNDPROC:
        // A procedure pointer does not fit in a 4-byte result, so narrow callers get a number from
        // proc_id, which set_long and CallWindowProcA pass through proc_from_value.
        return wide ? reinterpret_cast<LONG_PTR>(w->proc) : proc_id(w->proc);
    case GWL_HINSTANCE: return w->instance;
    // One index serves two relations: the parent of a child window, the owner of any other.
    case GWL_HWNDPARENT: return (w->style & WS_CHILD) ? w->parent : w->owner;
    case GWL_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
    case GWL_USERDATA: return wide ? w->user_data : static_cast<LONG>(w->user_data);
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR set_long(HWND hwnd, int index, LONG_PTR value, bool wide) {
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    // Read before anything changes, because every successful path except reparenting a child
    // returns it. A result of 0 can therefore be a former value as well as a failure.
    LONG_PTR old = get_long(hwnd, index, wide);
    if (index >= 0) {
        if (!extra_range(w, index, wide ? 8 : 4))
            return 0;
        if (wide)
            std::memcpy(w->extra.data() + index, &value, 8);
        else {
            // Only the low four bytes are stored; the extra bytes from index + 4 on keep their
            // content.
            LONG v = static_cast<LONG>(value);
            std::memcpy(w->extra.data() + index, &v, 4);
        }
        return old;
    }
    switch (index) {
    case GWL_WNDPROC: {
        WNDPROC p = wide ? reinterpret_cast<WNDPROC>(value) : proc_from_value(value);
        // A null procedure is refused and the current one stays in place.
        if (!p) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->proc = p;
        return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // The message carries a pointer to this local structure, so the window procedure can alter
        // styleNew. The code below stores ss.styleNew, not `value`.
        STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
        SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        // The handler may have destroyed the window, so the pointer is fetched again by handle
        // before it is used.
        if (!(w = find(hwnd)))
            return 0;
        if (index == GWL_STYLE) {
            // WS_CHILD cannot change on a live window.
            w->style = (ss.styleNew & ~WS_CHILD) | (w->style & WS_CHILD);
            // WM_STYLECHANGED must report the style really stored. If the caller adds WS_CHILD to
            // a top-level window, that bit is already gone here.
            ss.styleNew = w->style;
            w->hscroll.shown = (w->style & WS_HSCROLL) != 0;
            w->vscroll.shown = (w->style & WS_VSCROLL) != 0;
        } else {
            w->ex_style = ss.styleNew;
        }
        SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return old;
    }
    case GWL_ID: w->id = static_cast<UINT_PTR>(value); return old;
    case GWL_HINSTANCE: w->instance = static_cast<HINSTANCE>(value); return old;
    case GWL_USERDATA: w->user_data = wide ? value : static_cast<LONG>(value); return old;
    case GWL_HWNDPARENT:
        // For a child this index means its parent, so SetParent does the work and its result
        // replaces `old`.
        if (w->style & WS_CHILD)
            return static_cast<LONG_PTR>(SetParent(hwnd, static_cast<HWND>(value)));
        // An owner is a top-level window: a child passed as owner is replaced by its root. Zero or
        // an unknown handle leaves the window without an owner.
        w->owner = 0;
        if (Window* o = find(static_cast<HWND>(value)))
            w->owner = root_of(o)->hwnd;
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

std::string prop_key(LPCSTR name) {
    // An integer atom becomes "#" and its decimal number, so atom 5 and the string "#5" share one
    // key.
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return name;
}

} // namespace

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(get_long(hwnd, index, false)); }
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(set_long(hwnd, index, value, false));
}
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return get_long(hwnd, index, true); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    return set_long(hwnd, index, value, true);
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = checked(hwnd);
    // Only extra bytes can be reached here; a negative index fails in extra_range with
    // ERROR_INVALID_INDEX.
    if (!w || !extra_range(w, index, 2))
        return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = checked(hwnd);
    if (!w || !extra_range(w, index, 2))
        return 0;
    WORD old;
    std::memcpy(&old, w->extra.data() + index, 2);
    std::memcpy(w->extra.data() + index, &value, 2);
    return old;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // The caller may pass the number GetWindowLongA returned for GWL_WNDPROC instead of a pointer,
    // so the value is converted as in set_long.
    WNDPROC p = proc_from_value(reinterpret_cast<LONG_PTR>(proc));
    if (!p)
        return 0;
    return call_proc(p, hwnd, msg, wparam, lparam);
}

BOOL SetPropA(HWND hwnd, LPCSTR name, UINT_PTR data) {
    Window* w = checked(hwnd);
    if (!w || !name) {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string key = prop_key(name);
    // An existing entry is overwritten, which keeps one entry per name and lets GetPropA and
    // RemovePropA stop at the first match.
    for (auto& [k, v] : w->props)
        if (same_name(k, key.c_str())) {
            v = data;
            return TRUE;
        }
    w->props.emplace_back(key, data);
    return TRUE;
}

UINT_PTR GetPropA(HWND hwnd, LPCSTR name) {
    // Uses find, not checked, so a dead handle gives 0 and leaves the last error as it was.
    Window* w = find(hwnd);
    if (!w || !name)
        return 0;
    std::string key = prop_key(name);
    for (auto& [k, v] : w->props)
        if (same_name(k, key.c_str()))
            return v;
    return 0;
}

UINT_PTR RemovePropA(HWND hwnd, LPCSTR name) {
    Window* w = find(hwnd);
    if (!w || !name)
        return 0;
    std::string key = prop_key(name);
    auto it = std::find_if(w->props.begin(), w->props.end(),
                           [&](const auto& p) { return same_name(p.first, key.c_str()); });
    if (it == w->props.end())
        return 0;
    UINT_PTR v = it->second;
    w->props.erase(it);
    return v;
}

int EnumPropsA(HWND hwnd, PROPENUMPROCA proc) {
    Window* w = checked(hwnd);
    if (!w || !proc)
        return -1;
    // The callback may add or remove properties, so the loop runs over a copy; an entry removed
    // meanwhile is still reported.
    auto props = w->props;
    // Stays -1 when the window has no properties; otherwise the result is the callback's last
    // answer, 0 if it stopped the loop.
    int last = -1;
    for (auto& [k, v] : props) {
        last = proc(hwnd, k.c_str(), v);
        if (!last)
            break;
    }
    return last;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!checked(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                          : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // Terminated before the handle check, so the caller has an empty string even when the window
    // does not exist.
    buffer[0] = 0;
    if (!checked(hwnd))
        return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!checked(hwnd))
        return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

HMENU GetMenu(HWND hwnd) {
    Window* w = checked(hwnd);
    // The id field holds the menu handle of a non-child window but the control id of a child, so a
    // child answers 0.
    return w && !(w->style & WS_CHILD) ? static_cast<HMENU>(w->id) : 0;
}

} // namespace win
