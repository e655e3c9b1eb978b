// The start parameter block that the host gives to QX4InitInstance, and the
// names of the sibling modules: the fixed names, or the module table built
// from the block.
#pragma once

#include "foundation/module_table.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// "DRAVLO", then u16 version 5000.
constexpr char kSignatureBloc[6] = {'D', 'R', 'A', 'V', 'L', 'O'};
constexpr std::uint16_t kVersionBloc = 5000;

// Answers of EXE_nLitBlocDemarrage.
namespace bloc {
constexpr int Lu = 0, SignatureDifferente = 1, VersionDifferente = 2, Invalide = 3;
}

// The file name of module `index`; the empty text outside the table.
const char* EXE_pszGetNomModule(int index);
// Copies up to 8 characters into the version text of entry `index`; answers
// that text (the empty text without a module table).
const char* EXE_pszSetVersionModule(int index, const char* text);
int EXE_vSetTableModules(MODULEENTREE* table);
// The module table, or nullptr when the fixed names apply.
MODULEENTREE* EXE_pGetTableModules();

// Reads the host's block (nullptr: none) into the module table and registers
// the runtime libraries it names, or the default ones.
win::BOOL EXE_bInitLibrairiesDemarrage(const void* block);
// Parses a block of `size` bytes into the start table.
int EXE_nLitBlocDemarrage(const void* block, std::size_t size, MODULEENTREE* start_table);

// The size of a start block: its entries are walked up to the end byte, never
// past `limit` bytes. 0 when no end byte is found within the limit.
std::size_t EXE_nTailleBlocDemarrage(const void* block, std::size_t limit);

} // namespace qx
