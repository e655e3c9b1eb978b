// MDI frames and children: the frame's MDI client (with the frame's
// window-list menu) sized between its bars and painted with its background,
// children created through the client, the role tests, the opening checks,
// the palette relays, and the window-menu actions of the language.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// The control id of the first child, and the private messages that the
// minimising and restoring actions post to every child.
constexpr win::UINT kPremiereFilleMdi = 1000;

// Start-up member: the client class's procedure forgotten.
void MDI_vRazEtat();

// Role tests: an MDI frame; a valid MDI child (live, opened as a child, its
// frame an MDI frame); a child's frame and its handle.
win::BOOL MDI_bEstMere(const FENCONTEXTE* window);
win::BOOL MDI_bEstFille(const FENCONTEXTE* window);
FENCONTEXTE* MDI_pGetMere(const FENCONTEXTE* child);
win::HWND MDI_hGetMere(const FENCONTEXTE* child);
// The MDI client of a frame; 0 for any other window.
win::HWND MDI_hGetClient(FENCONTEXTE* frame);
// The number of child windows of the frame's client.
int MDI_nCompteFilles(FENCONTEXTE* frame);
// The sub-menu of the frame's menu bar that lists the children; 0 when the
// frame has no bar or no window-list option.
win::HMENU MDI_hGetMenuFenetres(win::HWND frame);

// Creates the frame's client (at WM_CREATE of the frame); FALSE after
// message 141 when it cannot be.
win::BOOL MDI_bCreeClient(FENCONTEXTE* frame);
// A child of the window's frame through WM_MDICREATE; 0 without a client.
win::HWND MDI_hCreeFille(FENCONTEXTE* window, const char* class_name, win::DWORD style, int x, int y, int width,
                         int height);
// The opening checks of a frame under a parent and of a child (messages 142
// to 145), with the open options of the loading request (CHARGEFENETRE;
// null: the creation parameters'); TRUE when the window may be opened.
win::BOOL MDI_bVerifieOuverture(win::HWND parent, FENCONTEXTE* window, const void* open_request);
// The active child of the window's frame (the window itself when it is the
// frame) made the current window.
void MDI_vRendCouranteEnfantActive(FENCONTEXTE* window);
// The client placed between the frame's top bar and status bar.
void MDI_vTailleClient(FENCONTEXTE* frame);

// Palettes: the active child realises its palette first, then every child
// hears of the change; a change relayed to every child; a child activated.
win::LRESULT MDI_lQueryNewPaletteMere(FENCONTEXTE* frame);
void MDI_vPaletteChangeeMere(FENCONTEXTE* frame, win::WPARAM wparam, win::LPARAM lparam);
void MDI_vActiveFille(FENCONTEXTE* child, win::BOOL activated);
// A child's palette (its first image field's, else its background image's)
// realised for the message, in the foreground for WM_QUERYNEWPALETTE only;
// the field or window whose image holds it is painted again when entries
// changed and it is visible. The number of entries changed.
win::LRESULT MDI_lPaletteFille(win::HWND hwnd, FENCONTEXTE* child, win::UINT msg);
// Sends a message to every child window of the client.
void MDI_vEnvoieEnfants(win::HWND client, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam);

// The window-menu action named by the first three letters of the text (any
// case): CAScade, TILe or MOSaic, ARRange the icons, CLOse or FERme every
// child, MINimise or ICOnise every child, REStore every child.
void MDI_ExecuteOption(FENCONTEXTE* frame, const char* action);

} // namespace qx
