// Dynamic strings of the language (CHAINEDYN): a string is designated by the
// address of its first text byte, nullptr being the empty string. Before the
// text stand a kind byte, a u16 block size, a temporary byte and a u16 length;
// a zero byte follows the text. At most 65500 bytes.
//
// Heap strings (kind bit 0 clear) come from the string heap, which links its
// live strings through 8 bytes before the header (freeing one unlinks it in
// place; shut-down frees the rest); the older kind (bit 0 set) owns a block
// of its own. Both live in the low arena, so that a string fits a 4-byte slot.
#pragma once

#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstddef>
#include <cstdint>

namespace qx {

class VMCONTEXTE;
struct CELLULEVM;

constexpr std::uint32_t kMaxStringLength = 65500;

// The string heap, from interpreter start to shut-down, which frees every
// string still alive and the blocks kept as spares, whether the run ended or
// was abandoned: with no pools of its own, the heap has no other way to end.
bool VAL_bCreeTasChaines();
void VAL_vDetruitTasChaines();
// Heap strings alive now (the heap's live-block count).
std::size_t VAL_nNbChainesVivantes();

// Header fields of a string (nullptr: length 0, not temporary). The length
// and the temporary byte are read inline: every text operation reads them.
inline std::uint16_t VAL_nChaineLongueur(const char* s) { return s ? bytes::get_u16(s - 2) : 0; }
std::uint16_t VAL_nChaineCapacite(const char* s);
inline bool VAL_bChaineTemporaire(const char* s) { return s && s[-3] == 1; }
void VAL_vChaineSetTemporaire(char* s, bool temporary);
bool VAL_bChaineGlobale(const char* s); // the kind that owns a block of its own

// 4-byte slots holding a string (a variable, a cell's value): read and
// write, inline (every text argument and result goes through them).
inline char* VAL_pChaineDeSlot(const void* slot) { return static_cast<char*>(win::arena::ptr_of(bytes::get_u32(slot))); }
inline void VAL_vChaineVersSlot(void* slot, char* s) { bytes::put_u32(slot, 0, win::arena::slot_of(s)); }

// Frees a string of either kind (nullptr ignored).
void VAL_vChaineLibere(char* s);
// Frees the string of a cell when it is a temporary dynamic string, and
// clears the cell's slot.
void VAL_vLibereCelluleTemporaire(CELLULEVM& cell);

// Operations that may fail take the context (or nullptr) and raise 2604 or
// 4486 through the error layer when one is given.
char* VAL_pChaineAlloue(VMCONTEXTE* ctx, const char* source, std::uint32_t length, bool temporary);
// A heap string of `length` bytes (1 to the limit), length and end byte set,
// whose text the caller writes before anything reads it (the block is not
// cleared); nullptr for a length of 0 or past the limit, or no memory,
// without raising.
char* VAL_pChaineAEcrire(std::uint32_t length, bool temporary);
char* VAL_pChaineDuplique(VMCONTEXTE* ctx, const char* s, bool temporary);
void VAL_vChaineSetLongueur(VMCONTEXTE* ctx, void* variable, std::uint32_t length);
char* VAL_pChaineAgrandit(VMCONTEXTE* ctx, char* s, std::uint32_t length);
void VAL_vChaineAffecteTexte(VMCONTEXTE* ctx, void* variable, const char* text, std::uint32_t length);
void VAL_vChaineAffecte(VMCONTEXTE* ctx, void* variable, char* source);
void VAL_vChaineAjoute(VMCONTEXTE* ctx, void* variable, char* source);
// Appends a text to the heap string held in a slot: in place when its block
// has room, else in its block grown (capacity doubled, up to the limit), the
// new bytes never cleared first. `text` may be the slot's own string. False,
// with nothing changed, for a string of the older kind or a temporary one, a
// total past the limit or no memory: the caller's general path then raises.
bool VAL_bChaineAjouteEnPlace(void* variable, const char* text, std::uint32_t length);
char* VAL_pChaineJoint(VMCONTEXTE* ctx, char* a, char* b);
int VAL_nChaineCompareExacte(const char* a, const char* b);
int VAL_nChaineCompareSouple(const char* a, const char* b);
char* VAL_pChaineTranche(VMCONTEXTE* ctx, const char* s, int from, int to);
// The collation of the flexible comparison: upper case without accent.
unsigned char VAL_cCollation(unsigned char c);

// The kind with a block of its own.
char* VAL_pAlloueChaineDyn(const char* source, std::uint32_t length, bool temporary);
void VAL_vLibereChaineDyn(char* s);
void VAL_vSetChaineDyn(void* variable, const char* source, std::uint32_t length);
bool VAL_bTailleChaineDyn(void* variable, std::uint32_t length);

} // namespace qx
