// Overlap lists of a window's fields: for the window and for each field, the
// fields whose controls lie over it, with the overlapping rectangles in both
// coordinate spaces, so that a field can be repainted without painting over
// its neighbours. The records live in one array per window
// (FENCONTEXTE::overlaps); each header names its contiguous run of records.
#pragma once

#include "win/types.h"
#include "windows/overlap_header.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// One overlap: the overlapping field (or the window's in-place editor field),
// the overlap in the owner's client coordinates and in the overlapping
// field's control coordinates, and the same for the overlap with the
// field's inner area (below its caption; empty when it has none).
struct CHEVAUCHEMENT {
    CHAMPOBJET* field;
    win::RECT owner_area;
    win::RECT field_area;
    win::RECT owner_inner;
    win::RECT field_inner;
};

// The array starts with room for 5 records, grows by 10 and never past 962
// records of room (so 955 records at most).
constexpr std::int16_t kChevauchementsInitiaux = 5, kCroissanceChevauchements = 10,
                       kMaxChevauchements = 962;

// Rebuilds every list of the window; FALSE when the array cannot grow.
win::BOOL FEN_bCalculeRecouvrements(FENCONTEXTE* window);
// Appends to the window's array the records of the fields after `start` on
// the ring headed by `head` whose controls meet `area` (screen coordinates),
// counted in `header`; `owner` is the control whose client coordinates the
// owner areas use.
win::BOOL FEN_bRecouvrements(FENCONTEXTE* window, ENTETECHEVAUCHEMENTS* header, CHAMPOBJET* head,
                             CHAMPOBJET* start, const win::RECT& area, win::HWND owner);
// Appends one record; FALSE when the room would pass 962 records.
win::BOOL FEN_bAjouteRecouvrement(FENCONTEXTE* window, CHAMPOBJET* field, const win::RECT& owner_area,
                                  const win::RECT& field_area, const win::RECT& owner_inner,
                                  const win::RECT& field_inner);
// TRUE when the field takes part in overlap lists: a name neither empty nor
// starting with '#', and no descriptor or none of the state bits 0x47.
win::BOOL FEN_bChampRecouvrant(const CHAMPOBJET* field);
// The window's records (index 0 first), or nullptr when it has none.
const CHEVAUCHEMENT* FEN_pChevauchements(const FENCONTEXTE* window);

} // namespace qx
