// Field objects: the allocation that every creator begins with, the base
// window style, the failure exit of the creators, and the two per-window
// tables that map control ids and control windows back to fields.
#pragma once

#include "fields/field.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// Field kinds.
namespace genre_champ {
constexpr std::int16_t Libelle = 2, Saisie = 3, Bouton = 8, Ascenseur = 9, Liste = 10, Combo = 11,
                       BoutonImage = 13, Image = 15, GroupeOptions = 16, BarreMessage = 18, BarreIcones = 19,
                       Tableau = 20, Onglet = 23, ActiveX = 24, Ole = 25, Arbre = 28, Spin = 29, Potar = 30,
                       Ombre = 31;
}

// The field's rectangle in its parent, as the creators receive it.
struct POSCHAMP {
    std::int16_t x, y, width, height;
};

// Allocates a field of `kind` for `window` (see the creators): the object
// (double size for icon bars and tables), its descriptor of `descriptor_size`
// bytes plus the caption text found at `text_offset` of `source` (-1: none),
// `copy_length` bytes of `source` copied at `copy_offset`, its caption
// layout from `geometry` (may be null), linked at the tail of its rings.
// Null when memory runs out, or after message 265 for an unknown layout.
CHAMPOBJET* CHAMP_pAlloue(std::int16_t kind, FENCONTEXTE* window, const POSCHAMP& position, const void* source,
                          std::uint32_t copy_length, std::uint32_t copy_offset, std::int32_t text_offset,
                          std::uint32_t descriptor_size, const GABARITCHAMP* geometry);
// Unlinks a field from its rings and frees it with its descriptor and
// parameters (what CHAMP_pAlloue made; the release of windows and kind
// members is the field release's).
void CHAMP_vLibereObjet(CHAMPOBJET* field);
// Takes a field off one of its rings (the ring's link members), closing the
// ring behind it; the field's links then point to itself.
void CHAMP_vRetireAnneau(CHAMPOBJET* field, CHAMPOBJET* CHAMPOBJET::* next, CHAMPOBJET* CHAMPOBJET::* previous);

// WS_CHILD, WS_VISIBLE unless invisible or the window creates its fields
// hidden, WS_DISABLED when greyed or inactive.
win::DWORD CHAMP_dwStyle(const CHAMPOBJET* field);
// The creators' failure exit: with message 0 null at once, otherwise
// message 52 naming the object that message `message` names; null.
CHAMPOBJET* CHAMP_pEchecCreation(CHAMPOBJET* field, std::uint32_t message);
// 2 when the text has an ESC and parses as a graphic string, else 0.
int CHAMP_nChaineGraphique(FENCONTEXTE* window, const char* text);

// The field's descriptor when it holds at least `size` bytes; null otherwise.
const std::uint8_t* CHAMP_pDescripteur(const CHAMPOBJET* field, std::size_t size);
// Gives the field's descriptor a new size, its content kept (new bytes
// zero); the new block, or null with the old one kept when memory runs out.
void* CHAMP_pRealloueDesc(CHAMPOBJET* field, std::uint32_t size);
// Frees a global block when there is one.
void FEN_vLibereListe(void* block);
// The module handle of the process's executable.
win::HMODULE EXE_hGetModuleProcessus();
// -1 when a style with WS_BORDER has the plain Windows border for its frame
// (the inset of a native border), else 0.
int CHAMP_nCadreNatif(win::DWORD style, const void* frame);
// The text whose 32-bit slot is at byte `at` of the field's descriptor; null
// when the slot is empty or outside the descriptor.
const char* CHAMP_pszTexteDescripteur(const CHAMPOBJET* field, std::size_t at);
// Option record n (0-based) of an option group: 31 bytes each, in the
// descriptor from byte 214, after the option count (i16 at byte 156). Null
// outside that count or outside the descriptor.
namespace option_champ {
constexpr std::size_t Premiere = 214, Taille = 31, Texte = 0, Bouton = 12, Etat = 21;
constexpr std::size_t NbOptions = 156;
} // namespace option_champ
const std::uint8_t* CHAMP_pOption(const CHAMPOBJET* field, int n);

// The window that takes the field's input: null for a null field; an option
// group's button of its current option; a table's own control window (the
// cell editor comes with tables); for every other kind the control window.
win::HWND CHAMP_hGetHwnd(CHAMPOBJET* field);

// The field a right click (0) or a double click (1) on the field is to
// click: its first or second neighbour link, which the pass over the
// window's ring set from the description (the event runner clicks it when
// it is a usable button); null when none.
CHAMPOBJET* CHAMP_pBoutonLie(CHAMPOBJET* field, int which);

// Reads and sets flag 0x0008.
win::BOOL CHAMP_bComboSaisie(const CHAMPOBJET* field);
void CHAMP_vSetComboSaisie(CHAMPOBJET* field, win::BOOL on);

// The next control id of the window: 1, 2, 3... across all its fields.
std::uint16_t FEN_nIdSuivant(FENCONTEXTE* window);
// Registers a control window: in the handle registry, then in the window's
// table sorted by handle (grown by 100 rows); a handle already there takes
// the new field. 0 when the registry refuses.
win::BOOL CHAMP_bEnregistreControle(win::HWND control, CHAMPOBJET* field);
// The field registered for a control window of `window`; null when none.
CHAMPOBJET* FEN_pTrouveIdent(win::HWND control, const FENCONTEXTE* window);
// The field's object name ("name", or "name,index" for one of an array's
// fields, counted from 1) into `out` (at least 64 bytes); answers `out`.
char* CHAMP_pszGetNomObjet(CHAMPOBJET* field, char* out);

// Frees the window's control table.
void FEN_vLibereControles(FENCONTEXTE* window);

} // namespace qx
