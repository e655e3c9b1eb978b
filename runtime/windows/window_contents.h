// What a window's description builds once the window exists: its fields
// (the menus and euro links come with their own modules).
#pragma once

#include "win/types.h"

namespace qx {

struct FENCONTEXTE;

// Makes the window's description current, clears the created-field member
// of every field record and creates the window's fields. FALSE when the
// window has no description.
win::BOOL FEN_bCreeContenu(FENCONTEXTE* window);

} // namespace qx
