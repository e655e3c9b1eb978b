// The answer of the external call being run: the key written into the
// caller's reply buffer, and the status (a value or a key) that the host
// reads once the call returns.
#pragma once

#include <cstdint>

namespace qx {

struct CMDREPONSE;

// Kinds of CMD_SetStatutRetour.
namespace statut_retour {
constexpr std::uint16_t Valeur = 5, Touche = 15;
}

// Writes the first three characters of `key` (upper-cased; 0 after its end)
// into bytes 2-4 of the reply buffer and sets its flag 0x80. Nothing without
// a reply buffer.
void CMD_RenvoieTouche(const char* key);
// Kind 5: `value` becomes the status value (status kind 0); kind 15: `text`
// is answered as the key (status kind 1). Other kinds do nothing. The
// structured reply record is not read.
void CMD_SetStatutRetour(CMDREPONSE* record, const char* text, std::uint32_t value, std::uint16_t kind);

} // namespace qx

// The host's reading of the status of the last external call: its value,
// and its kind (0 value, 1 key) through `kind` when given.
extern "C" std::uint32_t EXE_dwGetStatutRetour(std::uint16_t* kind);
