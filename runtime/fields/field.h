// The field object, CHAMPOBJET: the members that the window engine reads and
// writes (ring links, names and occurrences, the indexes of the last name
// that resolved to it, the owning window). The field engine adds the rest of
// the members when it is built; every field object, the sentinel heading a
// window's field ring included, is one zeroed global-memory block.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// Field types the window engine tests.
namespace type_champ {
constexpr std::int16_t Liste = 10, Combo = 11, GroupeOptions = 16, Tableau = 20, Ole = 24, Arbre = 28;
}

// Bits of the state byte.
namespace etat_champ {
constexpr std::uint8_t Sentinelle = 0x20; // heads a ring of fields
}

constexpr int kLongueurNomChamp = 30;
constexpr int kNbIndices = 8;
constexpr std::uint16_t kIndiceAbsent = 65535;

struct CHAMPOBJET {
    std::int16_t type;
    std::uint8_t state;
    std::uint16_t flags;
    win::HWND handle; // the field's control window
    char name[kLongueurNomChamp + 1];
    FENCONTEXTE* window; // the owning window object
    // The window's field ring (tab order) and the three other rings a field
    // is on: creation order, the members of its group, its pane.
    CHAMPOBJET *next, *previous;
    CHAMPOBJET *creation_next, *creation_previous;
    CHAMPOBJET *group_next, *group_previous;
    CHAMPOBJET *pane_next, *pane_previous;
    // Fields of the window that share this name, and this one's place.
    CHAMPOBJET *same_next, *same_previous;
    std::uint16_t occurrence;       // number of the field within its name
    std::uint16_t occurrence_count; // fields of the name, kept by the holder
    CHAMPOBJET** occurrences;       // held by the first field of the name only
    std::uint8_t column;            // non-zero: a column or sub-field of an owner
    std::uint16_t column_index;
    std::uint16_t current_element;  // lists, combos, trees, option groups
    std::uint32_t transfer_mark;
    // The last object name that resolved to the field.
    std::uint8_t index_mask; // bit i: index i was given
    std::uint16_t indices[kNbIndices];
};

} // namespace qx
