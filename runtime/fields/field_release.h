// Field release: a field and, for a container, its fields first, taken out
// of everything that can still reach it (rings, tables, lists, the event
// queue, the handle registry, the window's pointers) before its descriptor,
// what the descriptor owns and the object are freed.
#pragma once

#include "win/types.h"

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// Releases the field (an icon bar's or a table's own fields first, the last
// created first); 1 when the object was freed.
win::BOOL CHAMP_bLibere(CHAMPOBJET* field);
// The release of one field of `window`.
win::BOOL CHAMP_vLibereRessources(FENCONTEXTE* window, CHAMPOBJET* field);
// The language's "destroy the object of this handle": a number below the
// window table's count closes that window; a control window's field is
// released and its windows destroyed; any other handle raises message 56.
win::BOOL CHAMP_bLibereParNumero(win::HWND handle);
// Releases every field of the window (its closing), the last created first.
void CHAMP_vLibereChampsFenetre(FENCONTEXTE* window);

// Frees the frame and font blocks of a descriptor at these offsets (32-bit
// slots, cleared).
void CHAMP_vLibereAspect(void* descriptor, unsigned frame_offset, unsigned font_offset);
// Frees a caption description: its frame and font blocks, then the block.
void CHAMP_vLibereLibelleOptions(void* caption);

} // namespace qx
