// The tab strip field (kind 23): its items, their rows and rectangles, its
// painting and hit test, the fields placed on its items (panes), item and
// strip states, the activation of an item, its focus and its answers to
// property requests.
#pragma once

#include "drawing/image_desc.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;
struct GABARITCHAMP;
struct POSCHAMP;
struct REQPROPRIETE;

// One item of a tab strip. The items live in one global block, followed by
// one more item that heads the display order.
struct ONGLETITEM {
    std::int16_t next, previous; // display order (the head's index is the item count)
    std::uint16_t flags;         // item_onglet
    std::uint16_t caption_width; // pixels
    std::int16_t row;            // 0: the row next to the page; -1: no place (invisible)
    win::RECT rect;              // in the strip's client coordinates
    IMAGEDESC image;
    char name[11];
    char caption[81];
    char tooltip[81];
};

namespace item_onglet {
constexpr std::uint16_t Devant = 0x01, Grise = 0x04, Invisible = 0x08, Inactif = 0x10, Droite = 0x20, LettreC = 0x40;
constexpr std::uint16_t Etats = Grise | Invisible | Inactif;
} // namespace item_onglet

// A strip holds at most this many items (its block with the head item stays
// below 64 KiB).
constexpr int kMaxItemsOnglet = 124;

// ---- Items ----------------------------------------------------------------------

// The strip's item count (0 for another field kind).
int ONGLET_nNbItems(const CHAMPOBJET* tab);
// Item N of the strip; null when N is not an item or the strip has no item
// block.
ONGLETITEM* ONGLET_pItem(const CHAMPOBJET* tab, int item);
// Reads one item of a description's item list (up to six parts separated by
// line feeds: name, state letter, alignment letter, image name, caption,
// tooltip), `length` bytes of `text`; long parts are cut to the item's sizes.
void ONGLET_vLitItem(ONGLETITEM* item, const char* text, std::size_t length);
// An item's width: its caption and margins, its image (at most 64) and 4;
// with equal widths at least the widest item.
int ONGLET_nLargeurItem(const std::uint8_t* descriptor, const ONGLETITEM* item);

// The creator of field type 23: null without items, from the 125th item on,
// or when a window cannot be made.
CHAMPOBJET* ONGLET_pCreeChamp(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                              const GABARITCHAMP* geometry);
// Frees every item's image, the item block and the strip's frame.
void ONGLET_LibereItems(CHAMPOBJET* tab);
// Sets item N's caption (measured, its mnemonic registered), or with the
// text ESC 'B' 'N' name '[' or ']' its image; the band is repainted.
void ONGLET_MesureItems(CHAMPOBJET* tab, int item, const char* text);

// ---- Layout, hit test, rectangles --------------------------------------------------

// Lays the rows out again and brings the front item's row next to the page.
int ONGLET_nDisposeRangees(CHAMPOBJET* tab);
// The rows, the band's thickness and the item rectangles (the creation's
// first layout; `ONGLET_nDisposeRangees` adds the front row).
void ONGLET_vDisposeItems(CHAMPOBJET* tab);
// Computes the item rectangles from the rows as they are.
void ONGLET_vCalculeRectangles(CHAMPOBJET* tab);
// Exchanges two rows (their items' display places too with equal widths).
void ONGLET_vEchangeRangees(CHAMPOBJET* tab, int a, int b);
// The page area in the strip's client coordinates.
void ONGLET_GetRectangle(const CHAMPOBJET* tab, win::RECT* rect);
// The page area (x, y, width, height in `rect`'s four members) of a strip
// whose origin would be at (x, y).
void ONGLET_CalculeZonePage(const CHAMPOBJET* tab, int x, int y, win::RECT* rect);
// The band of tabs in the strip's client coordinates.
void ONGLET_vRectBande(const CHAMPOBJET* tab, win::RECT* rect);
// The item under a point of the window's client area; -1 when none.
int ONGLET_nItemSousPoint(const CHAMPOBJET* tab, int x, int y);
// Item N's rectangle as x, y (window coordinates), width and height.
win::BOOL ONGLET_bGetRectItem(const CHAMPOBJET* tab, int item, std::int16_t out[4]);

// Paints the page and the tabs; FALSE for another field kind.
win::BOOL ONGLET_bDessineFond(win::HDC dc, CHAMPOBJET* tab);
// Invalidates the band (one pixel more on the page side) in the window.
void ONGLET_RedessineBande(CHAMPOBJET* tab);

// ---- States and activation ----------------------------------------------------------

// An imposed state combined with a field's own (states masked with 0x47).
std::uint8_t ONGLET_nCombineEtats(std::uint8_t imposed, std::uint8_t own);
// The field's state bits masked with 0x47.
std::uint8_t ONGLET_nGetEtat(const CHAMPOBJET* field);
// The state item N shows with the strip's own; 1 for an invalid N.
std::uint8_t ONGLET_nGetEtatItem(const CHAMPOBJET* tab, int item);
// The state a field placed on a strip shows: invisible off the front item.
std::uint8_t ONGLET_nGetEtatChampPlace(const CHAMPOBJET* field);
// TRUE when the field's pane is its strip's usable front item and the strip
// is active.
win::BOOL ONGLET_bItemSurvole(const CHAMPOBJET* field);
// TRUE when the field's host is a tab strip.
win::BOOL ONGLET_bEstDansOnglet(const CHAMPOBJET* field);
// Whether a user may choose item N.
win::BOOL ONGLET_bItemSelectionnable(const CHAMPOBJET* tab, int item);
// A user's choice: N becomes the requested item and event 22 is posted (in
// the window editor the item comes to the front at once).
void ONGLET_SelectionneItem(CHAMPOBJET* tab, int item);
// The requested item; -1 for another field kind.
int ONGLET_nGetItemCourant(const CHAMPOBJET* tab);
// Brings item N to the front: its row next to the page, its fields shown and
// the old front item's hidden. Nothing for an invalid N.
int ONGLET_nActiveItem(CHAMPOBJET* tab, int item, std::uint32_t argument);
// Gives every field of item N the state it shows: `item_state` with its own
// on the front item, else invisible, from `from`.
void ONGLET_nAppliqueEtatChamps(CHAMPOBJET* tab, std::uint8_t from, std::uint8_t item_state, int item);
// Makes sure a usable item is in front: 0, 1 (every item invisible), 2
// (greyed) or 4 (inactive).
int ONGLET_nValideItemCourant(std::uint8_t state, CHAMPOBJET* tab, std::uint32_t argument);
// Sets the state of item N, or with N = -1 of the whole strip; 3.
int ONGLET_nChangeItem(CHAMPOBJET* tab, int item, std::uint8_t state, std::uint32_t argument);
// The field that takes the focus when the strip is entered: the first of the
// requested item that can, else the strip.
CHAMPOBJET* ONGLET_pGetChampFocus(CHAMPOBJET* tab);
// Gives the focus to the strip's control window and repaints the band.
void ONGLET_pDonneFocus(CHAMPOBJET* tab);

// ---- Placed fields and look-ups -------------------------------------------------------

// Places the field on its holder (a strip's item N, or a pane pseudo-field,
// whose state the field then shows through): appended to the holder's ring
// (unless already on it), the holder kept as the field's container and its
// name as the field's pane name. On a strip, with `show` the fields of item
// N get their states, else the field is kept hidden. FALSE for a strip as the
// field, and for an item the strip does not have (-1: on no item).
win::BOOL ONGLET_AttacheChamp(CHAMPOBJET* field, CHAMPOBJET* holder, int item, win::BOOL show);
// Takes the field off its holder's ring; with `clear` its pane number and
// pane name too.
void ONGLET_DetacheChamp(CHAMPOBJET* field, win::BOOL clear);
// The index of the strip's item named as the field's pane item; -1.
int ONGLET_nChercheItemParNom(const CHAMPOBJET* field, const CHAMPOBJET* tab);
// Brings the first usable item of that name to the front; FALSE when none.
win::BOOL ONGLET_bSelectionneItemParNom(CHAMPOBJET* tab, const char* name, std::uint32_t argument);
// The first other strip of the field's window whose page holds the field's
// position and that has a front item, and that item's name (11 bytes);
// FALSE with null and an empty name when none.
win::BOOL ONGLET_bChercheOngletSousChamp(const CHAMPOBJET* field, CHAMPOBJET** tab, char* name);
// Where a field is placed: 0 for an empty strip name; 1 when no strip of that
// name exists; 2 on another item than the first; 3 on the first.
int ONGLET_nVerifieNomItem(FENCONTEXTE* window, const char* tab, const char* item);

// ---- Tooltips and properties --------------------------------------------------------------

// Records N as the item under the mouse (-1 when N is not an item).
void ONGLET_SetItemSurvole(CHAMPOBJET* tab, int item);
// That item's tooltip text, or the field's own when none; null for another
// field kind.
const char* ONGLET_pszGetBulleItem(CHAMPOBJET* tab);
// Sets that text (80 characters at most).
void ONGLET_SetBulleItem(CHAMPOBJET* tab, const char* text);
// That item's rectangle in screen coordinates, or for none the page area
// in the window's client coordinates; FALSE for another field kind.
win::BOOL ONGLET_bGetRectItemSurvole(CHAMPOBJET* tab, win::RECT* rect);
// Copies the front item's name; FALSE when there is no front item.
win::BOOL ONGLET_bGetTexteItemCourant(const CHAMPOBJET* tab, char* buffer);
// The strip's property handler; 3.
std::int16_t ONGLET_nTraitePropriete(CHAMPOBJET* tab, REQPROPRIETE* request, win::BOOL no_frame);

} // namespace qx
