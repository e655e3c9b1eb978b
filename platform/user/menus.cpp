// Menu objects: creating and destroying menus, adding, changing and removing
// their items by position or by command, and their state flags.
#include "user/menu_state.h"
#include "user/state.h"

#include "layer/handle_table.h"
#include "win/last_error.h"

#include <cstdint>
#include <cstring>

namespace win {

namespace user {

namespace {

// Menus live in one table made on first use, and other code names them by handle; an item holds
// only its submenu's handle, so the nesting is a graph of lookups rather than of ownership. The
// calls that work on an existing item resolve it through find_item, either by position in the
// given menu or by a command searched through its submenus, and then edit it in place. New content
// is first built and checked in a local item, so a refused submenu handle changes no menu. Item
// pointers lead into a menu's own item array and hold only until that array grows or shrinks.
HandleTable<Menu>& menus() {
    static HandleTable<Menu> table;
    return table;
}

// The state bits an item keeps (the type bits are set by the calls adding
// or changing it).
constexpr UINT state_bits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
// The two masks also filter what callers pass: MF_BYPOSITION is in neither, so it steers a search
// but is not stored in an item.
constexpr UINT type_bits = MF_BITMAP | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW |
                           MF_SEPARATOR | MF_RIGHTJUSTIFY;

// The position of an item by command in `menu` or its submenus (depth
// first, the item itself before its submenu).
MenuItem* find_by_command(HMENU handle, UINT id, HMENU* owner, int depth) {
    // A stale submenu handle ends this branch quietly, without setting the last error. The depth
    // limit ends the search when menus contain each other, which make_item does not rule out.
    Menu* m = find_menu(handle);
    if (!m || depth > 32)
        return nullptr;
    // Plain items of this menu are tried before any submenu is entered, so a command used at both
    // levels resolves to the outer one, even if the submenu stands earlier.
    for (MenuItem& it : m->items) {
        if (!(it.flags & MF_POPUP) && it.id == id) {
            if (owner)
                *owner = handle;
            return &it;
        }
    }
    for (MenuItem& it : m->items) {
        if (it.flags & MF_POPUP)
            if (MenuItem* found = find_by_command(it.sub, id, owner, depth + 1))
                return found;
    }
    // A popup item is found by its submenu's handle as its command.
    for (MenuItem& it : m->items) {
        if ((it.flags & MF_POPUP) && it.sub == id) {
            if (owner)
                *owner = handle;
            return &it;
        }
    }
    return nullptr;
}

void destroy_tree(HMENU handle, int depth) {
    // Taking the menu out of the table before walking its items makes a submenu that leads back
    // here find nothing and stop. The local pointer keeps the items alive during the walk.
    std::unique_ptr<Menu> m = menus().take(handle);
    if (!m || depth > 32)
        return;
    for (MenuItem& it : m->items)
        if (it.flags & MF_POPUP)
            destroy_tree(it.sub, depth + 1);
}

// Fills an item from the flags, item and text of AppendMenuA and its kin.
bool make_item(MenuItem& out, UINT flags, UINT_PTR item, LPCSTR text) {
    out.flags = flags & (state_bits | type_bits);
    // Highlighting cannot be set by adding or modifying an item; SetMenuItemInfoA can still set it
    // through the state bits.
    out.flags &= ~MF_HILITE;
    if (flags & MF_POPUP) {
        // The submenu must exist already. On failure `out` is left half filled, so callers pass a
        // local item and drop it.
        if (!find_menu(static_cast<HMENU>(item))) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        out.sub = static_cast<HMENU>(item);
        out.id = 0;
    } else {
        out.sub = 0;
        out.id = static_cast<UINT>(item);
    }
    out.text.clear();
    out.data = 0;
    out.bitmap = 0;
    // `text` is a string only in the last case: an owner-drawn item keeps the pointer value itself
    // as its data, and a bitmap item carries a bitmap handle in it. Owner-draw wins if both flags
    // are set.
    if (flags & MF_OWNERDRAW)
        out.data = reinterpret_cast<ULONG_PTR>(text);
    else if (flags & MF_BITMAP)
        out.bitmap = static_cast<HBITMAP>(reinterpret_cast<std::uintptr_t>(text));
    else if (!(flags & (MF_SEPARATOR | MF_BITMAP)) && text)
        out.text = text;
    return true;
}

// The index of an item in the menu that holds it.
int index_of(HMENU owner, const MenuItem* it) {
    Menu* m = find_menu(owner);
    // The subtraction is meaningful only if `it` points into this owner's items and nothing was
    // added or removed since it was found.
    return m ? static_cast<int>(it - m->items.data()) : -1;
}

bool remove_item(HMENU menu, UINT position, UINT flags, bool destroy) {
    HMENU owner = 0;
    MenuItem* it = find_item(menu, position, flags, &owner);
    if (!it)
        return false;
    // The item may sit in a submenu when found by command, so the erase goes to the owner and not
    // to `menu`.
    Menu* m = find_menu(owner);
    // The submenu handle is read now because erasing invalidates `it`. Without `destroy` the
    // submenu stays in the table and its handle can be used again.
    HMENU sub = (it->flags & MF_POPUP) ? it->sub : 0;
    m->items.erase(m->items.begin() + index_of(owner, it));
    if (destroy && sub)
        destroy_tree(sub, 0);
    return true;
}

} // namespace

Menu* find_menu(HMENU menu) { return menu ? menus().get(menu) : nullptr; }

// Unlike find_menu, this sets the last error, for calls that must report a bad handle.
Menu* checked_menu(HMENU menu) {
    Menu* m = find_menu(menu);
    if (!m)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

// A bad menu handle sets the last error, but a missing item just gives null. `owner` is written
// only on success, and by command it may name a nested submenu.
MenuItem* find_item(HMENU menu, UINT item, UINT flags, HMENU* owner) {
    Menu* m = checked_menu(menu);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        return &m->items[item];
    }
    return find_by_command(menu, item, owner, 0);
}

} // namespace user

using namespace user;

HMENU CreateMenu() { return menus().emplace().first; }

HMENU CreatePopupMenu() {
    auto [h, m] = menus().emplace();
    m->popup = true;
    return h;
}

BOOL DestroyMenu(HMENU menu) {
    if (!checked_menu(menu))
        return FALSE;
    destroy_tree(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return find_menu(menu) != nullptr; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
    Menu* m = checked_menu(menu);
    if (!m)
        return FALSE;
    // The item is complete before the menu is touched, so a failure adds nothing.
    MenuItem it;
    if (!make_item(it, flags, item, text))
        return FALSE;
    m->items.push_back(std::move(it));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
    Menu* m = checked_menu(menu);
    if (!m)
        return FALSE;
    MenuItem it;
    if (!make_item(it, flags, item, text))
        return FALSE;
    HMENU owner = menu;
    std::size_t at = m->items.size(); // a position past the end appends
    // With 3 items, position 1 inserts before the second item and position 7 leaves `at` at 3,
    // which appends. By command, an unknown command fails instead of appending.
    if (flags & MF_BYPOSITION) {
        if (position < at)
            at = position;
    } else {
        MenuItem* before = find_item(menu, position, flags, &owner);
        if (!before)
            return FALSE;
        at = static_cast<std::size_t>(index_of(owner, before));
    }
    // The new item goes into the menu that holds the found command, which can be a submenu of
    // `menu`.
    Menu* target = find_menu(owner);
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    return TRUE;
}

// The whole item is replaced, state included: a check mark is lost unless MF_CHECKED is passed
// again.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
    MenuItem* it = find_item(menu, position, flags);
    if (!it)
        return FALSE;
    // Building the replacement first means a bad new submenu handle returns before the old submenu
    // is destroyed. A non-popup replacement has sub 0, so the old submenu goes then too.
    MenuItem changed;
    if (!make_item(changed, flags, item, text))
        return FALSE;
    // A popup item changed into another loses its old submenu.
    if ((it->flags & MF_POPUP) && it->sub != changed.sub)
        destroy_tree(it->sub, 0);
    *it = std::move(changed);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return remove_item(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return remove_item(menu, position, flags, false);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = find_item(menu, item, flags);
    if (!it)
        return static_cast<DWORD>(-1);
    // The result is the earlier check bit, 0 or MF_CHECKED (8), and -1 marks a missing item. Flags
    // 9 (checked and grayed) with a request of 0 return 8 and leave 1.
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = find_item(menu, item, flags);
    if (!it)
        return -1;
    BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so MF_ENABLED, which is 0, clears them both. Disabling (2)
    // a grayed item (1) returns 1 and stores 2.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = find_item(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    if (it->flags & MF_POPUP) {
        Menu* sub = find_menu(it->sub);
        UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        // The count starts at bit 8, so the flags are cut to their low byte to keep the two apart:
        // a plain popup (0x10) with 5 items gives 0x510. A submenu already destroyed counts as 0.
        return (count << 8) | (it->flags & 0xFF);
    }
    return it->flags;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = checked_menu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = checked_menu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    // A popup gives the same -1 as a bad position; GetSubMenu tells them apart.
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = checked_menu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return 0;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? it.sub : 0;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    MenuItem* it = find_item(menu, item, flags);
    if (!it)
        return 0;
    int len = static_cast<int>(it->text.size());
    if (!buffer || size <= 0)
        return len;
    // `size` includes the terminator: 10 characters into a buffer of 5 copy 4 and return 4.
    // Without a buffer the full length is returned, terminator not counted.
    int n = len < size - 1 ? len : size - 1;
    std::memcpy(buffer, it->text.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOA* info) {
    if (!info)
        return FALSE;
    MenuItem* it = find_item(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    if (info->fMask & MIIM_TYPE) {
        info->fType = it->flags & (type_bits & ~MF_POPUP);
        if (!(it->flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP))) {
            UINT len = static_cast<UINT>(it->text.size());
            // `cch` is capacity on entry and length on return: 10 characters with cch 8 copy 7 and
            // set it to 7. With no buffer it receives the full length, so a caller needs one more
            // for the terminator. The nonzero test also keeps cch - 1 from wrapping.
            if (info->dwTypeData && info->cch) {
                UINT n = len < info->cch - 1 ? len : info->cch - 1;
                std::memcpy(info->dwTypeData, it->text.data(), n);
                info->dwTypeData[n] = '\0';
                info->cch = n;
            } else {
                info->cch = len;
            }
        }
    }
    if (info->fMask & MIIM_STATE)
        info->fState = it->flags & state_bits;
    // A popup reports its submenu handle as its id, matching how find_by_command finds it.
    if (info->fMask & MIIM_ID)
        info->wID = (it->flags & MF_POPUP) ? it->sub : it->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = (it->flags & MF_POPUP) ? it->sub : 0;
    if (info->fMask & MIIM_CHECKMARKS)
        info->hbmpChecked = info->hbmpUnchecked = 0;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it->data;
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA* info) {
    if (!info)
        return FALSE;
    MenuItem* it = find_item(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    // This check precedes all changes, so a bad submenu handle leaves the item as it was.
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !find_menu(info->hSubMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (info->fMask & MIIM_TYPE) {
        // State and popup bits survive a type change; they have their own mask bits below. The
        // text is replaced as well, and becomes empty when no string is given.
        it->flags = (it->flags & (state_bits | MF_POPUP)) | (info->fType & (type_bits & ~MF_POPUP));
        it->text = (!(info->fType & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) && info->dwTypeData)
                       ? std::string(info->dwTypeData)
                       : std::string();
    }
    if (info->fMask & MIIM_STATE)
        it->flags = (it->flags & ~state_bits) | (info->fState & state_bits);
    if (info->fMask & MIIM_ID)
        it->id = info->wID;
    if (info->fMask & MIIM_SUBMENU) {
        it->sub = info->hSubMenu;
        // The popup flag follows the handle: a null submenu turns the item back into a plain one,
        // found by its id.
        it->flags = info->hSubMenu ? (it->flags | MF_POPUP) : (it->flags & ~MF_POPUP);
    }
    if (info->fMask & MIIM_DATA)
        it->data = info->dwItemData;
    return TRUE;
}

} // namespace win
