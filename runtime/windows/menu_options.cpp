// Menu options shown, removed and changed in place (menus.h): their state,
// the window lists of an MDI frame's options, their help texts.
#include "windows/menus.h"

#include "foundation/text_utils.h"
#include "win/menu.h"
#include "win/window.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

// Keeps the native menu items in step with the MENUOPTION tree when an option is shown, hidden,
// changed or filtered by window, and finds options by id, name or sub-menu handle. An option has a
// native item only while its Invisible bit is clear and shown_here is set. MENU_vAfficheOption
// compares the request with the values still stored in the option, so its callers write the new
// state or shown_here after the call. Lookups go through the window's MENUFEN and answer null, 0
// or 0xFFFF when nothing matches.
bool visible(const MENUOPTION* o) {
    return !(o->state & etat_option::Invisible) && o->shown_here;
}

// The item flags and the item of an option: its sub-menu for a pop-up item,
// the option itself when owner-drawn.
win::UINT flags_of(const MENUOPTION* o, std::uint16_t state) {
    // The sub-menu flag follows the handle, whatever state is passed. Invisible is the runtime's
    // own bit and must not reach Windows.
    return (state | (o->submenu ? etat_option::SousMenu : 0)) & ~etat_option::Invisible;
}
win::UINT_PTR item_of(const MENUOPTION* o) {
    return o->submenu ? static_cast<win::UINT_PTR>(o->submenu) : o->command_id;
}
// An owner-drawn item passes the option's address in place of a text, and Windows returns it in
// itemData. The option must therefore stay at that address while its item exists.
const char* text_of(const MENUOPTION* o, std::uint16_t state) {
    return (state & etat_option::Dessine) ? reinterpret_cast<const char*>(o) : o->caption;
}

// TRUE when the comma-separated list names the window (an empty name
// matches nothing).
bool lists(const char* list, const char* name) {
    if (!name || !name[0]) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; *p;) {
        const char* end = std::strchr(p, ',');
        // Whole names are compared, case and blanks included: in "Ab,Abc" the name "Abc" fails on
        // the first part by length and matches the second.
        const std::size_t len = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (len == n && std::strncmp(p, name, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

void filter(MENUOPTION* o, const char* name) {
    for (; o; o = o->next) {
        if (o->window_list && o->window_list[0]) {
            const bool here = lists(o->window_list, name);
            // Called before shown_here changes, because the call reads the old value to know
            // whether an item is there to remove or missing. Options without a list are left
            // alone, but their children are still filtered.
            MENU_vAfficheOption(o, here && !(o->state & etat_option::Invisible), o->state);
            o->shown_here = here;
        }
        filter(o->first_child, name);
    }
}

// The option whose sub-menu is `menu`, depth first.
const MENUOPTION* submenu_in(const MENUOPTION* o, win::HMENU menu) {
    // The handle must not be null, or the first option without a sub-menu would match; both paths
    // that lead here check it.
    for (; o; o = o->next) {
        if (o->submenu == menu) return o;
        if (const MENUOPTION* found = submenu_in(o->first_child, menu)) return found;
    }
    return nullptr;
}
const MENUOPTION* submenu_option(const MENUFEN* mf, win::HMENU menu) {
    for (const MENUOBJET* m = mf->first; m; m = m->next)
        if (const MENUOPTION* o = submenu_in(m->first, menu)) return o;
    return nullptr;
}

// Differs from 0, which is a valid answer: the id of the bar.
constexpr std::uint16_t kAucunMenu = 0xFFFF;

} // namespace

void MENU_vAfficheOption(MENUOPTION* o, win::BOOL show, std::uint16_t state) {
    if (!o) return;
    const bool shown = visible(o);
    const auto position = static_cast<win::UINT>(MENU_nPositionOption(o));
    // RemoveMenu takes the item out but keeps its sub-menu alive, so a later insertion can attach
    // the same handle again. DeleteMenu would destroy it.
    if (shown && !show)
        win::RemoveMenu(o->container, position, win::MF_BYPOSITION);
    else if (!shown && show)
        win::InsertMenuA(o->container, position, win::MF_BYPOSITION | flags_of(o, state), item_of(o),
                         text_of(o, state));
}

void MENU_SetEtatOption(MENUOPTION* o, std::uint16_t state) {
    if (!o) return;
    const bool show = !(state & etat_option::Invisible) && o->shown_here;
    // A change of visibility inserts or removes the item, and the insertion already carries the
    // new state. An option that stays hidden only has its state stored.
    if (visible(o) != show)
        MENU_vAfficheOption(o, show ? win::TRUE : win::FALSE, state);
    else if (show)
        win::ModifyMenuA(o->container, static_cast<win::UINT>(MENU_nPositionOption(o)),
                         win::MF_BYPOSITION | flags_of(o, state), item_of(o), text_of(o, state));
    // The sub-menu bit survives a caller that leaves it out; find_id needs it to go down into the
    // children.
    o->state = static_cast<std::uint16_t>(state | (o->state & etat_option::SousMenu));
}

void MENU_vFiltreFenetre(FENCONTEXTE* frame, const char* name) {
    if (!frame || !frame->handle) return;
    MENUFEN* mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), frame->handle);
    for (MENUOBJET* m = mf ? mf->first : nullptr; m; m = m->next) filter(m->first, name);
    win::DrawMenuBar(frame->handle);
}

const char* MENU_pszTexteAide(FENCONTEXTE* w, win::WPARAM wparam, win::LPARAM lparam) {
    MENUFEN* mf = w && w->handle ? MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), w->handle) : nullptr;
    if (!mf) return nullptr;
    std::uint16_t command = win::LOWORD(wparam);
    // For a pop-up item WM_MENUSELECT gives a position in the low word instead of a command, so
    // the sub-menu is fetched from the menu in lparam and traced back to its option.
    if (win::HIWORD(wparam) & win::MF_POPUP) {
        const win::HMENU sub =
            win::GetSubMenu(static_cast<win::HMENU>(static_cast<std::uintptr_t>(lparam)), win::LOWORD(wparam));
        const MENUOPTION* o = sub ? submenu_option(mf, sub) : nullptr;
        if (!o) return nullptr;
        command = o->command_id;
    }
    for (MENUOBJET* m = mf->first; m; m = m->next)
        if (m->id && m->id == command) return nullptr;
    const MENUOPTION* o = MENU_pGetOptionId(mf->first, command, win::TRUE);
    return o ? o->help : nullptr;
}

const char* MENU_pszGetLibelleNumero(MENUTABLE* table, win::HWND window, std::uint16_t number) {
    MENUFEN* mf = MENU_pGetMenuFenetre(table, window);
    // Searches by the number from the description, not by command id as MENU_pszTexteAide does.
    const MENUOPTION* o = mf ? MENU_pGetOptionId(mf->first, number, win::FALSE) : nullptr;
    return o ? o->caption : nullptr;
}

std::uint16_t MENU_nGetIdOption(const char* name, win::HWND window) {
    MENUFEN* mf = name && *name ? MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), window) : nullptr;
    for (MENUOBJET* m = mf ? mf->first : nullptr; m; m = m->next)
        if (const MENUOPTION* o = MENU_pChercheOption(m->first, name, 0)) return o->command_id;
    return 0;
}

const char* MENU_pGetOptionNumero(std::uint16_t id, win::HWND window) {
    MENUFEN* mf = id ? MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), window) : nullptr;
    const MENUOPTION* o = mf ? MENU_pGetOptionId(mf->first, id, win::TRUE) : nullptr;
    return o ? o->name : nullptr;
}

std::uint16_t MENU_nIdSousMenu(const MENUFEN* mf, win::HMENU menu) {
    if (!mf || !menu) return kAucunMenu;
    for (const MENUOBJET* m = mf->first; m; m = m->next)
        if (m->menu == menu) return m->id;
    const MENUOPTION* o = submenu_option(mf, menu);
    return o ? o->command_id : kAucunMenu;
}

const char* MENU_pszLibelleSousMenu(win::HMENU menu, win::HWND window) {
    MENUFEN* mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), window);
    const std::uint16_t id = MENU_nIdSousMenu(mf, menu);
    if (id == kAucunMenu) return nullptr;
    // A pop-up menu object has an id but no option behind it, hence no caption. The bar's id 0
    // passes this test and finds nothing below, as a search by id skips options whose id is 0.
    for (const MENUOBJET* m = mf->first; m; m = m->next)
        if (m->id && m->id == id) return nullptr;
    const MENUOPTION* o = MENU_pGetOptionId(mf->first, id, win::TRUE);
    return o ? o->caption : nullptr;
}

} // namespace qx
