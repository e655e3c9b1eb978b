// The field creation parameters, PARAMCHAMP: what the window engine gathers
// from a field's description records for the field-creation dispatcher,
// which copies them into the new field object.
#pragma once

#include "fields/field.h"

#include <cstdint>

namespace qx {

// A minimum or maximum value: present, and 10 bytes of value.
struct BORNECHAMP {
    std::uint8_t present;
    std::uint8_t value[10];
};

constexpr int kNbMotsGeometrie = 15;

struct PARAMCHAMP {
    char name[31];
    std::uint16_t user_word;  // common offset 4
    char common_text[31];     // common offset 108, empty when it begins with "<"
    char tab_name[31];        // "_ONGLET<plane>" or the tab-pane reference's tab
    char pane_name[11];       // the tab-pane reference's pane
    char order_link_1[31];    // common offset 139
    char order_link_2[31];    // common offset 170
    std::uint16_t word_52;
    std::uint8_t binding_mode; // 2 bound by text, 1 a column without binding, else 0
    std::uint16_t words_48_0_50[3];
    std::uint16_t binding_text;
    std::uint16_t binding_words[3]; // common offsets 58, 60, 62
    std::uint32_t user_long;        // common offset 13
    std::uint16_t kind;             // the record's kind, 0 to 28
    std::uint16_t geometry[kNbMotsGeometrie];
    BORNECHAMP minimum, maximum;
    char previous_field[36]; // "NAME,occurrence" of the nearest earlier created field
    char caption[81];
    char cursor_file[261];
    std::uint32_t standard_cursor; // 0: none
    // The field's event processes, in the field object's slot order; 0: none.
    std::uint16_t processes[kNbProcessusChamp];
};

} // namespace qx
