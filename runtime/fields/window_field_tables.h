// The window's tables that name its fields for the key filter and the bar
// layout: the id table of shortcut codes and the two bar lists.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// Appends a row {code, extra, field} to the field's window's id table (grown
// by one row); a code of 0 is not stored (TRUE). FALSE when memory fails.
win::BOOL FEN_bAjouteIdChamp(CHAMPOBJET* field, std::uint16_t code, std::uint16_t extra);
// The mnemonic `code` of the field: replaces the code of its row with the
// same extra word, or appends a row. FALSE when memory fails.
win::BOOL FEN_bAjouteMnemonique(CHAMPOBJET* field, std::uint16_t extra, std::uint16_t code);
// Empties the first row that holds the field (code and field 0); the row
// keeps its place.
void FEN_vRetireIdChamp(CHAMPOBJET* field);

// Appends the field to the window's message-bar list (`message_bar`) or bar
// list; FALSE when memory fails.
win::BOOL FEN_bAjouteBarre(FENCONTEXTE* window, CHAMPOBJET* field, win::BOOL message_bar);
// Takes the field out of the list it is on (message bars: the message-bar
// list); the entries above it move down; an emptied list gets last index
// 0xFFFF.
void FEN_vRetireBarre(FENCONTEXTE* window, CHAMPOBJET* field);

// Frees the id table and the bar lists (the window's destruction).
void FEN_vLibereTablesChamps(FENCONTEXTE* window);

} // namespace qx
