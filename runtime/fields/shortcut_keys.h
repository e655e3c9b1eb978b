// Shortcut codes: a key with its modifiers turned into a 16-bit code through
// the translation table, looked up in the window's id table (then in its
// menu, then in its parent windows) and the field that holds it activated.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct EXECONTEXTE;
struct FENCONTEXTE;

// Modifier bits of a key.
namespace modif {
constexpr std::uint16_t Alt = 1, Ctrl = 2, Direct = 4, Shift = 16, Etendu = 32;
}

// Codes with a meaning of their own.
constexpr std::uint16_t kCodeDirect = 0x2000; // added to a key or character taken as it is
constexpr std::uint16_t kCodeAide = 37;       // F1

// The code of a key with its modifiers; 0 when it has none.
std::uint16_t FEN_nCodeRaccourci(std::uint16_t key, std::uint16_t modifiers);
// TRUE for the virtual keys that take part in shortcuts on WM_KEYDOWN.
win::BOOL FEN_bToucheMarquee(std::uint16_t key);

// TRUE when the field of an id-table row may be activated by its shortcut.
win::BOOL CHAMP_bRaccourciActif(const CHAMPOBJET* field);
// Finds the first field of the window's id table that holds the code and
// may be activated; with `activate` the field is activated and its row moved
// behind the later rows of the same code, so that the next press reaches the
// next field. TRUE when one was found.
win::BOOL FEN_bActiveRaccourci(FENCONTEXTE* window, std::uint16_t code, win::BOOL activate);
// Offers the key to the window's fields, menu and help, then to its parent
// windows; TRUE when something took the code.
win::BOOL FEN_bTraiteRaccourci(EXECONTEXTE* context, FENCONTEXTE* window, std::uint16_t key,
                               std::uint16_t modifiers, win::BOOL activate);

} // namespace qx
