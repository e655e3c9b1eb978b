// The input-mask engine: a typed character checked and edited against the
// mask of an edit field. The positional kinds are here: 1 date, 2 time,
// 3 masks written by the application (9 ? A L a l C); every other character
// of a positional mask is a literal.
#pragma once

#include <cstdint>

namespace qx {

// Characters with a meaning of their own.
namespace masque_car {
constexpr unsigned char Vide = 0;       // give the empty text of the mask
constexpr unsigned char Coupe = 6;      // Shift+Delete: copy the selection, then cut
constexpr unsigned char Supprime = 7;   // Delete
constexpr unsigned char Retour = 8;     // Backspace
} // namespace masque_car

// Checks and applies `c` to `text` (edited in place; it holds at least 64
// bytes) at `*caret`, the selection running to `selection_end`. Answers TRUE
// when the character was accepted, with the caret moved; `*full` is set when
// the caret reached the end of the mask. Kinds 4 and 5 are refused here.
std::uint16_t MASQUE_bVerifieSaisie(const char* mask, char* text, unsigned char c, std::uint16_t* caret,
                                    std::uint16_t selection_end, std::uint16_t* full,
                                    std::uint16_t max_length, std::uint16_t code, std::uint16_t kind);

// Copies `count` characters of `text` to the clipboard as CF_TEXT.
bool MASQUE_bCopiePressePapiers(const char* text, int count);

} // namespace qx
