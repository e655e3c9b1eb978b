// The image list kept in the descriptor of list and combo fields: the
// images their items show, by name, loaded on demand.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// Offsets of the image-list record (19 bytes) inside a descriptor: flags
// (bit 0 the field has an image list, bit 2 the description's image flag),
// text colour (RGB, 0 when none), background colour (RGB, -1 when none),
// capacity, count, a word cleared at creation, the record array (32-bit
// slot of a global block of IMAGELISTE records).
namespace listeimages {
constexpr std::size_t Drapeaux = 0, Texte = 1, Fond = 5, Capacite = 9, Nombre = 11, Mot13 = 13, Tableau = 15,
                      Taille = 19;
constexpr std::uint8_t Active = 0x01, DrapeauImage = 0x04;
constexpr std::uint16_t CapaciteInitiale = 2;
} // namespace listeimages

// One image of the list: its name, and the loaded image descriptor (32-bit
// slot, 0 until loaded).
constexpr std::size_t kTailleNomImageListe = 263, kTailleImageListe = 267;

// Nothing (answer 1) when the record's bit 0 is clear; otherwise colours
// from the records (text 5 bytes, background a COULEURCHAMP whose colour is
// used only when it is defined), capacity 2 with a zeroed array, bit 2 from
// `image_flag`, count 0. 0 when the array cannot be allocated.
win::BOOL CHAMP_bInitListeImages(std::uint8_t* record, const void* text_colour, const void* background,
                                 win::BOOL image_flag);
// Releases the loaded images of the first `count` records, then the array.
void CHAMP_LibereListeImages(std::uint8_t* record);

} // namespace qx
