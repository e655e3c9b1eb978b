// The field description readers by kind: each kind's description type and
// the descriptor block it fills for the field-creation dispatcher, first by
// the description library's aspect function of the kind (the field's look
// from its style), then with the members the runtime sets itself from the
// common and kind objects.
#pragma once

#include "win/types.h"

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

// Members of the edit block the readers and the creation pass share. The
// password character goes where the edit creator reads it, at 104 (after
// the mask pointer at 99 and a byte left free).
namespace bloc_saisie {
constexpr std::size_t Taille = 110, Lignes1 = 72, Lignes2 = 74, Options = 80, Style = 82, Mot84 = 84,
                      TypeValeur = 90, Mot92 = 92, CodeMasque = 94, MasqueDefini = 96, OctetCode = 97,
                      GenreMasque = 98, Masque = 99, Secret = 104, Etat = 105, Raccourci = 106;
}

// Frees what the readers keep for the last fields read (the tab's items).
void FEN_vLibereLecteurs();

// Set while a table's columns are created with its table-column option on.
void FEN_vSetOptionColonnes(bool on);
bool FEN_bOptionColonnes();

// Runs the reader of the record's kind on its common object and its kind
// object (null when the record names none). The readers may change the
// record's width and height.
LECTURECHAMP FEN_LitChamp(std::uint8_t* record, const std::uint8_t* common, std::uint8_t* kind_object);

// The edit reader (kinds 8 to 11 and 20): fills the 110-byte edit block.
void FEN_vLitSaisie(std::uint8_t* block, const std::uint8_t* common, std::uint8_t* kind_object,
                    std::int16_t* rectangle, const char* caption);

// The library's picture search: TRUE when the name is a picture it finds.
bool FEN_bImageTrouvee(const char* name);

// The style object of a reader's slot (0 to 11) loaded with style `number`
// of the text store; null for style 0 or when the library cannot give it.
void* FEN_pStyleChamp(std::uint32_t store, std::uint16_t number, std::int32_t table, int slot);

} // namespace qx
