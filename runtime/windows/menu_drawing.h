// Owner-drawn menus: when a menu of a window holds an option with an image,
// the runtime measures and paints its items (a 3-D separator, an image or a
// check mark in a 22-pixel box, the caption with its right-aligned part),
// and frames the bar item under the pointer on the family that has flat
// menu bars. The images of a window's options are loaded once into its
// menu-drawing list.
#pragma once

#include "win/owner_draw.h"
#include "win/types.h"

namespace qx {

struct FENCONTEXTE;

// The window's menu-drawing list for images of `width` x `height`; FALSE
// when it cannot be made.
win::BOOL MENU_bCreeDessin(FENCONTEXTE* window, int width, int height);
// Frees the list (when the window object goes).
void MENU_LibereDessin(FENCONTEXTE* window);
// WM_MEASUREITEM and WM_DRAWITEM of a menu item (TRUE when drawn).
void MENU_MesureOption(FENCONTEXTE* window, win::MEASUREITEMSTRUCT* item);
win::BOOL MENU_bDessineOption(FENCONTEXTE* window, win::DRAWITEMSTRUCT* item);
// TRUE when the window's menu bar is the current bar and owner-drawn.
win::BOOL MENU_bBarreDessinee(win::HWND window);
// Frames the bar item under a point of the window rectangle (raised, or
// sunken while a menu of the bar is open); flattens the previous one.
void MENU_DessineBarreMenu(FENCONTEXTE* window, int x, int y);
// Flattens the hot item's frame and forgets it.
void MENU_vEffaceSurvol(FENCONTEXTE* window);
// A menu of the bar opened (WM_INITMENU) or every menu closed
// (WM_EXITMENULOOP, which also forgets the hot item).
void MENU_vMenuOuvert(FENCONTEXTE* window, win::BOOL open);
// Selects the system font into the DC, keeping the object it replaces in
// the slot; with `restore`, selects the slot's object back (nothing when the
// slot is empty) and empties it.
void MENU_SelectPolice(win::HDC dc, win::HGDIOBJ* slot, win::BOOL restore);

} // namespace qx
