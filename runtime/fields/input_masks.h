// The input-mask engine: a typed character checked and edited against the
// mask of an edit field. Positional kinds, where each mask character is one
// position of the text: 1 date, 2 time, 3 masks written by the application
// (9 ? A L a l C; every other character is a literal). Free-length kinds,
// which insert at the caret and stop at the field's maximum length: 4 the
// predefined masks by code (0 to 15), 5 numeric masks such as +9.999,99.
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

// Checks and applies `c` to `text` (edited in place) at `*caret`, the
// selection running to `selection_end`. Answers TRUE when the character was
// accepted, with the caret moved; `*full` is set when the caret reached the
// end of the mask or the maximum length. The buffer holds at least 64 bytes
// for the positional kinds (texts cut to 63 characters) and, for kinds 4 and
// 5, max_length + 1 bytes or the text's own size if longer: those kinds
// never make a text longer than max_length. A kind outside 1 to 5 is refused.
std::uint16_t MASQUE_bVerifieSaisie(const char* mask, char* text, unsigned char c, std::uint16_t* caret,
                                    std::uint16_t selection_end, std::uint16_t* full,
                                    std::uint16_t max_length, std::uint16_t code, std::uint16_t kind);

// The checkers of kinds 4 and 5, reached through MASQUE_bVerifieSaisie
// (which clears `*full` first). A code above 15 refuses every character.
std::uint16_t MASQUE_bSaisiePredefini(char* text, unsigned char c, std::uint16_t* caret,
                                      std::uint16_t selection_end, std::uint16_t code, std::uint16_t max_length,
                                      std::uint16_t* full);
std::uint16_t MASQUE_bSaisieNumerique(const char* mask, char* text, unsigned char c, std::uint16_t* caret,
                                      std::uint16_t selection_end, std::uint16_t max_length, std::uint16_t* full);

// Copies `count` characters of `text` to the clipboard as CF_TEXT.
bool MASQUE_bCopiePressePapiers(const char* text, int count);

} // namespace qx
