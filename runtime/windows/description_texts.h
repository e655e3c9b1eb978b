// Texts and code objects of descriptions, asked of the window-description
// library: the current-language or first-language text of a text object,
// and a procedure of a window or of the project by name.
#pragma once

#include <cstdint>

namespace qx {

// The current-language text of object `number` of a text store, copied into
// one of two buffers of 10001 bytes used in turn (a third call overwrites
// the first's); number 0, or no library, gives "".
const char* FEN_pszTexteLangueCourante(std::uint32_t store, std::uint16_t number);
// The same for an object handed out by the library.
const char* FEN_pszTexteObjet(const void* object);
// The first-language text, in the same buffers.
const char* FEN_pszPremierTexte(std::uint32_t store, std::uint16_t number);
// The compiled block of a procedure named in code: the window's (its
// description record), else the project's (its record; may be null); null
// when none.
void* FEN_pDescriptionObjet(const char* name, const void* window_record, const void* project_record);

// The length of compiled code as the description library handed it out
// (recorded with each hand-out of a process's code); 0 when unknown.
void FEN_vNoteTailleCode(const void* code, std::uint32_t size);
std::uint32_t FEN_nTailleCode(const void* code);
// Forgets every recorded length. Called whenever descriptions, modules or
// classes are freed: their code's addresses can be handed out again for
// other blocks, which a stale length would cut short or let a run read past.
// Each hand-out records its length again.
void FEN_vOublieTaillesCode();

} // namespace qx
