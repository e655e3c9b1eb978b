// The window's tables of fields that the creators fill besides the control
// table: the id table of shortcut codes and the two bar lists.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// One row of the id table.
struct IDCHAMP {
    std::uint16_t code;
    std::uint16_t extra; // the tab item for tab strips
    CHAMPOBJET* field;
};

// Appends {code, extra, field} to the field's window's id table (one more
// row each time); a code of 0 is not stored. 0 when memory runs out.
win::BOOL FEN_bAjouteIdChamp(CHAMPOBJET* field, std::uint16_t code, std::uint16_t extra);
// Appends a message bar to the message-bar list, a static text or an icon
// bar to the bar list, remembering it as the list's last; 0 for any other
// kind or when memory runs out.
win::BOOL FEN_bAjouteBarre(FENCONTEXTE* window, CHAMPOBJET* field);
// The message bar appended last; null when the list is empty.
CHAMPOBJET* FEN_pDerniereBarreMessage(const FENCONTEXTE* window);
// Frees the id table and the bar lists.
void FEN_vLibereTablesChamps(FENCONTEXTE* window);

} // namespace qx
