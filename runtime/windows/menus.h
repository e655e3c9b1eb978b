// Menus of run-time windows: the menu bar and context menus built from a
// window's menu description, one option record per item, the look-ups by
// command id and caption, showing the bar, and their destruction with the
// window.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct MENUOBJET;

// Bits of an option's state word (the item flags given to the menu).
namespace etat_option {
constexpr std::uint16_t Grise = 0x0001, Coche = 0x0008, SousMenu = 0x0010, Dessine = 0x0100,
                        Separateur = 0x0800, Invisible = 0x1000;
}

// A menu entry of a menu description (one record per option).
namespace descmenu {
constexpr std::size_t Id = 2, Numero = 4, Libelle = 6, Niveau = 9, Code = 12, Separateur = 14, Nom = 18,
                      ListeFenetres = 41, MarqueListe = 43, Image = 45, Affichage = 47, Coche = 49;
constexpr std::size_t Taille = 61, TailleNom = 20;
} // namespace descmenu

struct MENUOPTION {
    std::uint16_t command_id; // 0 for a separator
    char* caption;
    char* help;
    char* image;
    std::uint8_t modifier, key;
    char name[21];
    std::uint16_t state;
    win::HMENU submenu;
    win::HMENU container;
    MENUOPTION *first_child, *last_child;
    std::uint32_t first; // 1 for the first option of a menu object
    void* previous;      // the previous sibling, or the menu object for its first option
    MENUOPTION* next;
    std::uint16_t number;
    MENUOPTION* parent;
    std::uint16_t code;
    char* window_list;
    std::uint32_t window_list_menu;
    std::uint32_t shown_here;
    std::int32_t image_index;
    std::int32_t rect[4];
};

struct MENUOBJET {
    std::uint16_t id; // 0: the menu bar
    win::HMENU menu;
    std::int16_t x, y;
    std::uint32_t greyed;
    std::uint16_t owner_drawn;
    MENUOPTION *first, *last;
    MENUOBJET *previous, *next;
    MENUOPTION* hot;
};

struct MENUFEN {
    win::HWND window;
    MENUOBJET *first, *last;
    MENUFEN* next;
};

struct MENUTABLE {
    MENUFEN *first, *last;
    std::uint32_t context;
    std::uint32_t image_flag;
};

// Builds the window's menu bar (popup 0) or context menu (popup 1) from
// menu object `menu` of the menu store, one item per description record;
// FALSE without a store or when the menu object cannot be made.
win::BOOL MENU_bConstruitMenu(std::uint32_t menu_store, std::uint16_t menu, win::HWND window, int popup);
// Enables and draws the window's menu bar.
std::int16_t MENU_nAfficheBarre(win::HWND window);
// The sub-menu of the window's first top-level option with this caption
// (without case); 0 when none.
win::HMENU MENU_hGetSousMenu(const char* caption, win::HWND window);
// Destroys every menu of the window; TRUE.
win::BOOL MENU_bDetruitMenusFenetre(win::HWND window);

struct BIBCONTEXTE;
// Start-up member: the table cleared, the message context kept.
void MENU_vInitTable(BIBCONTEXTE* context);
MENUTABLE* MENU_pGetMenuCourant();
MENUFEN* MENU_pGetMenuFenetre(MENUTABLE* table, win::HWND window);
// A menu object of the window: the bar (bar TRUE) or a pop-up; its id, -1
// on failure.
int MENU_nCreeMenu(MENUTABLE* table, win::HWND window, win::BOOL bar);

// The position, among the top-level items of the first menu object that
// holds one, of the option marked as the list of an MDI frame's children;
// -1 when none.
int MENU_nPositionMenuFenetres(MENUTABLE* table, win::HWND window);
// The option of a command id (by_id) or number, depth first over the
// window's menu objects; null when none.
MENUOPTION* MENU_pGetOptionId(MENUOBJET* objects, std::uint16_t value, win::BOOL by_id);
// An option by number (not 0), else by name without case, from `first` on.
MENUOPTION* MENU_pChercheOption(MENUOPTION* first, const char* name, std::uint16_t number);
// An option's position among the visible items of its menu.
int MENU_nPositionOption(const MENUOPTION* option);
// With id 0: greys (flags bit 0) or enables the window's bar; otherwise
// shows the pop-up of that id at (x, y) of the client area, or only records
// the position with flags bit 0. 1; 0 after message 29.
std::int16_t MENU_nAffichePopup(MENUTABLE* table, win::HWND window, std::uint16_t id, std::uint16_t flags, int x,
                                int y);


// Shows (inserting it at its place among the visible items) or removes an
// option's item.
void MENU_vAfficheOption(MENUOPTION* option, win::BOOL show, std::uint16_t state);
// Applies a state word: the item shown, removed or changed in place; the
// pop-up bit is kept.
void MENU_SetEtatOption(MENUOPTION* option, std::uint16_t state);
struct FENCONTEXTE;
// TRUE when the option is a top-level item of one of the window's menus.
win::BOOL MENU_bContientOption(const MENUFEN* window_menus, const MENUOPTION* option);
// Answers of MENU_nChangeLibelle besides the option's number.
namespace libelle_menu {
constexpr std::int16_t SansMenu = -2, SansOption = -3, Separateur = -4;
}
// Changes the caption and help text of the option of that number from a
// text "caption:help" (a backslash before a colon keeps the colon in the
// caption); answers the number, or one of libelle_menu.
std::int16_t MENU_nChangeLibelle(FENCONTEXTE* window, std::uint16_t number, const char* text);
// A menu command (WM_COMMAND with lParam 0) or an accelerator number
// (`code`) of the window's menu description: the option's code object goes
// to the window's menu field, or without one its text becomes the option's
// number, a zero byte and the path of mnemonics (an accelerator: the
// option's name); with `post`, pending event 22 for the field. FALSE when no
// option was recognised (a greyed or invisible option's accelerator is not).
win::BOOL MENU_bTraiteCommande(FENCONTEXTE* window, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                               std::uint16_t code = 0, win::BOOL post = win::TRUE);
// The position of the owner-drawn item of the menu whose caption has the
// mnemonic (without case); -1 when none.
int MENU_nTrouveMnemonique(FENCONTEXTE* window, win::HMENU menu, char key);
// Shows in the frame's menus exactly the options whose window list is empty
// or names the window, then draws the bar again.
void MENU_vFiltreFenetre(FENCONTEXTE* frame, const char* name);
// The help text of the option that a WM_MENUSELECT or a WM_COMMAND names:
// a pop-up item (MF_POPUP in the high word of wParam) by the sub-menu at
// that position of the menu in lParam, else the option of the command id in
// the low word; null when none (a pop-up menu object's id gives none).
const char* MENU_pszTexteAide(FENCONTEXTE* window, win::WPARAM wparam, win::LPARAM lparam = 0);
// The caption of the window's option of that number; null when none.
const char* MENU_pszGetLibelleNumero(MENUTABLE* table, win::HWND window, std::uint16_t number);
// The command id of the window's menu option of that name (without case);
// 0 when none. The name of the option of a command id; null when none.
std::uint16_t MENU_nGetIdOption(const char* name, win::HWND window);
const char* MENU_pGetOptionNumero(std::uint16_t id, win::HWND window);
// The id of the window's menu object whose menu is `menu`, else the command
// id of the option whose sub-menu it is; 0xFFFF when neither.
std::uint16_t MENU_nIdSousMenu(const MENUFEN* window_menus, win::HMENU menu);
// The caption of the window's option whose sub-menu is `menu`; null when
// none (a pop-up menu object has no caption).
const char* MENU_pszLibelleSousMenu(win::HMENU menu, win::HWND window);

} // namespace qx
