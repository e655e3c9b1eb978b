// Window classes: registration, lookup by name or atom, class data.
#include "user/state.h"

#include "layer/codepage.h"
#include "win/last_error.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace user {

// Keeps the window classes in the list held by state() and answers the class calls from it.
// Registration checks a WNDCLASSEXA, copies it into a Class and returns a new atom; the other
// calls reach a Class either by name or atom through lookup, or from a window through class_of.
// The paths by name create the system classes first, so the search can find them. Windows point
// straight at their Class, which is why one with live windows cannot be unregistered. Failures are
// mostly told by a zero result and SetLastError.
bool same_name(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    // Equal lengths are settled first, so the loop can index both strings with the same i.
    if (a.size() != n)
        return false;
    // The casts keep bytes from 0x80 up from turning negative on their way into cp1252_upper, so
    // accented letters compare without regard to case too.
    for (std::size_t i = 0; i < n; ++i)
        if (cp1252_upper(static_cast<unsigned char>(a[i])) !=
            cp1252_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

// A name below 0x10000 is an atom stored in the pointer itself and must not be read as a string. A
// null name would count as atom 0, so callers rule it out first.
bool matches(const Class& c, LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    return same_name(c.name, name);
}

Class* lookup(LPCSTR name, HINSTANCE instance, bool exact_instance) {
    auto& classes = state().classes;
    // A local class of the instance, then global classes, then system ones.
    for (auto& c : classes)
        if (!c->system && !(c->style & CS_GLOBALCLASS) && c->instance == instance && matches(*c, name))
            return c.get();
    // Global classes match whatever instance asks, but only after the asker's own local classes,
    // so a local class hides a global one of the same name.
    for (auto& c : classes)
        if (!c->system && (c->style & CS_GLOBALCLASS) && matches(*c, name))
            return c.get();
    for (auto& c : classes)
        if (c->system && matches(*c, name))
            return c.get();
    // Registering and unregistering stop here: for them a local class of another instance must
    // count as absent.
    if (exact_instance)
        return nullptr;
    // Windows created with another instance handle than their class's still
    // find it when only one instance registered the name.
    Class* found = nullptr;
    for (auto& c : classes)
        if (!c->system && matches(*c, name)) {
            // Global and system matches have returned already, so this loop meets only local
            // classes of other instances. If instances 1 and 2 both registered the name and 3
            // asks, the second match makes the answer ambiguous and nothing is found.
            if (found)
                return nullptr;
            found = c.get();
        }
    return found;
}

ATOM register_class(const WNDCLASSEXA& wc) {
    ensure_system_classes();
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
        wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A new class needs a real string, since its name is copied below; an atom in its place is
    // refused.
    if (IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A system class does not block the name. An application may register its own "Button", and
    // lookup then finds that one before the system's.
    if (Class* old = lookup(wc.lpszClassName, wc.hInstance, true);
        old && !old->system && (old->instance == wc.hInstance || (old->style & CS_GLOBALCLASS))) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<Class>();
    c->name = wc.lpszClassName;
    c->atom = state().next_atom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->cls_extra = wc.cbClsExtra;
    c->wnd_extra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->icon_small = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    // An integer resource id is not the address of a string, so only a real string is copied.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName))
        c->menu_name = wc.lpszMenuName;
    c->extra.assign(static_cast<std::size_t>(wc.cbClsExtra), 0);
    // The atom is read before the move, because c is null afterwards.
    ATOM atom = c->atom;
    state().classes.push_back(std::move(c));
    return atom;
}

Class* class_of(HWND hwnd) {
    Window* w = checked(hwnd);
    return w ? w->cls : nullptr;
}

} // namespace

Class* find_class(LPCSTR name, HINSTANCE instance) {
    ensure_system_classes();
    // Without this test matches would take null for atom 0.
    if (!name)
        return nullptr;
    return lookup(name, instance, false);
}

} // namespace user

using namespace user;

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The values follow the member order of WNDCLASSEXA. The small icon, which the older structure
    // lacks, is 0, and both register calls then share the checks in register_class.
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,       wc->lpfnWndProc,  wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,   wc->hIcon,        wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, 0};
    return register_class(ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    // The size must match before the rest of the structure is read.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_class(*wc);
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance) {
    ensure_system_classes();
    // The exact search keeps the last resort in lookup from removing a local class of another
    // instance.
    Class* c = name ? lookup(name, instance, true) : nullptr;
    if (!c || c->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows hold a plain pointer to their class, so erasing it while some are alive would leave
    // them dangling.
    if (c->live_windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& classes = state().classes;
    // The search cannot miss, because c came from this same vector. Erasing the element destroys
    // the Class, so c must not be used afterwards.
    classes.erase(std::find_if(classes.begin(), classes.end(),
                               [&](const std::unique_ptr<Class>& p) { return p.get() == c; }));
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR name, WNDCLASSEXA* wc) {
    Class* c = find_class(name, instance);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->cbSize = sizeof(WNDCLASSEXA);
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->cls_extra;
    wc->cbWndExtra = c->wnd_extra;
    wc->hInstance = c->system ? 0 : c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // This pointer and the class name point into the Class itself; they are valid only as long as
    // the class stays registered and the strings unchanged.
    wc->lpszMenuName = c->menu_name.empty() ? nullptr : c->menu_name.c_str();
    wc->lpszClassName = c->name.c_str();
    wc->hIconSm = c->icon_small;
    // The atom serves as the true result.
    return c->atom;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR name, WNDCLASSA* wc) {
    WNDCLASSEXA ex;
    // ex is uninitialised until the call succeeds, so nothing is copied from it on failure.
    if (!wc || !GetClassInfoExA(instance, name, &ex))
        return FALSE;
    *wc = {ex.style,   ex.lpfnWndProc,   ex.cbClsExtra,    ex.cbWndExtra,  ex.hInstance,
           ex.hIcon,   ex.hCursor,       ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Class* c = class_of(hwnd);
    if (!c || !buffer || size <= 0)
        return 0;
    // One byte is kept for the zero. With size 4, "Button" gives n = 3: the buffer holds "But" and
    // a zero, and 3 is returned.
    int n = std::min<int>(static_cast<int>(c->name.size()), size - 1);
    std::memcpy(buffer, c->name.data(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

DWORD_PTR GetClassLongPtrA(HWND hwnd, int index) {
    Class* c = class_of(hwnd);
    if (!c)
        return 0;
    // An index from 0 up is a byte offset into the class's extra bytes, and four bytes must fit
    // behind it. With 8 extra bytes, offset 4 passes and 5 fails, since 5 + 4 is 9.
    if (index >= 0) {
        if (index + 4 > c->cls_extra) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        DWORD v;
        // memcpy is used because the offset need not be a multiple of four.
        std::memcpy(&v, c->extra.data() + index, 4);
        return v;
    }
    switch (index) {
    case GCL_HBRBACKGROUND: return c->background;
    case GCL_HCURSOR: return c->cursor;
    case GCL_HICON: return c->icon;
    case GCL_HICONSM: return c->icon_small;
    case GCL_HMODULE: return c->instance;
    case GCL_CBWNDEXTRA: return static_cast<DWORD_PTR>(c->wnd_extra);
    case GCL_CBCLSEXTRA: return static_cast<DWORD_PTR>(c->cls_extra);
    case GCL_WNDPROC: return reinterpret_cast<DWORD_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
    case GCL_MENUNAME: return 0;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

DWORD_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Class* c = class_of(hwnd);
    if (!c)
        return 0;
    // The old value is read before anything changes. For an offset out of range this call has also
    // set ERROR_INVALID_INDEX, so the test below only returns.
    DWORD_PTR old = GetClassLongPtrA(hwnd, index);
    if (index >= 0) {
        if (index + 4 > c->cls_extra)
            return 0;
        DWORD v = static_cast<DWORD>(value);
        std::memcpy(c->extra.data() + index, &v, 4);
        return old;
    }
    // Fewer fields can be set than read: the atom, the module and the two sizes fall to the
    // default and are refused.
    switch (index) {
    case GCL_HBRBACKGROUND: c->background = static_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c->cursor = static_cast<HCURSOR>(value); break;
    case GCL_HICON: c->icon = static_cast<HICON>(value); break;
    case GCL_HICONSM: c->icon_small = static_cast<HICON>(value); break;
    case GCL_STYLE: c->style = static_cast<UINT>(value); break;
    case GCL_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

// Through the 32-bit calls the class procedure travels as an id, as for
// GetWindowLongA(GWL_WNDPROC).
DWORD GetClassLongA(HWND hwnd, int index) {
    if (index == GCL_WNDPROC) {
        Class* c = class_of(hwnd);
        return c ? static_cast<DWORD>(proc_id(c->proc)) : 0;
    }
    return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}

DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
    if (index == GCL_WNDPROC) {
        Class* c = class_of(hwnd);
        WNDPROC p = proc_from_value(value);
        // A value that yields no procedure leaves the class as it was.
        if (!c || !p)
            return 0;
        DWORD old = static_cast<DWORD>(proc_id(c->proc));
        c->proc = p;
        return old;
    }
    return static_cast<DWORD>(SetClassLongPtrA(hwnd, index, value));
}

// The low 16 bits hold the whole atom for GCW_ATOM; wider values are cut.
WORD GetClassWord(HWND hwnd, int index) { return static_cast<WORD>(GetClassLongPtrA(hwnd, index)); }

} // namespace win
