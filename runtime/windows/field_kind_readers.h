// The field description readers by kind: the description type and the
// descriptor block each kind hands to the field-creation dispatcher, and the
// members the runtime itself sets in that block (state byte, greying,
// shortcut code, the edit field's value type).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// What a reader produced: the description type (0: the kind has no reader
// and creates no field) and its family's scratch block.
struct LECTURECHAMP {
    std::int16_t type;
    std::uint8_t* block;
    std::size_t size;
};

// Offsets of the edit block the creation reads back.
namespace bloc_saisie {
constexpr std::size_t Taille = 110, TypeValeur = 90, Etat = 105, Raccourci = 106;
}

// Runs the reader of `kind` on its common and kind objects (the kind object
// may be null). `caption` is the current-language caption.
LECTURECHAMP FEN_LitChamp(std::uint16_t kind, const std::uint8_t* common, std::uint8_t* kind_object,
                          const char* caption);

} // namespace qx
