// The members of a table field's descriptor that are read outside the table
// engine. The descriptor begins with a copy of the table's 687-byte
// description block (docs/descriptions.md, "Descriptor blocks"): the
// description's own members, then the ones the table sets at run time.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

namespace desctable {
// From the description: the options word, the title format, the byte that
// says the columns are made with the table-column option off, the state
// byte, the byte that allows a table without rows to take input.
constexpr std::size_t Options = 57, FormatTitres = 59, SansOptionColonnes = 114, Etat = 163, VideSaisissable = 168;
// Set at run time: the window of the in-place cell editor.
constexpr std::size_t Saisie = 600;
constexpr std::size_t Taille = 687;
} // namespace desctable

// The window of a table's in-place cell editor; 0 when it has none or the
// block is no table descriptor.
win::HWND TABLE_hGetSaisie(const void* table_descriptor);

// TRUE when the table's description lets it take input without any row.
win::BOOL TABLE_bVideSaisissable(const void* table_descriptor);

} // namespace qx
