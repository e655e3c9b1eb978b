// What the built-in libraries of language functions share: filling their
// description (command 3), copying a predefined variable's record (command
// 8), freeing a handler's error texts (command 9), and the answer of a row
// whose function this version does not have.
#pragma once

#include "language/registry/call_frame.h"
#include "language/registry/library_protocol.h"
#include "win/types.h"

#include <cstdint>
#include <string>

namespace qx {

struct LibraryTables {
    const ENTREENOMS* functions;
    std::uint16_t function_count;
    const CONSTANTE* constants;
    std::uint16_t constant_count;
    VARIABLEPRED* variables;
    std::uint16_t variable_count;
};

// Command 3: the tables, the library number, the trace file (cut to 19
// characters), trace flag 0 and the range of the library's own value types.
std::uintptr_t QRLIB_bDecrit(void* slot, const LibraryTables& tables, std::uint16_t number,
                             const char* trace_file, std::int16_t first_type, std::int16_t last_type);
// Command 8: copies the record of variable `index` (low 16 bits) into the
// request's output; 0 for a row beyond the table or a missing output.
std::uintptr_t QRLIB_bCopieVariable(const LibraryTables& tables, std::uintptr_t index, void* request);
// Command 9: frees each record's text, then the records (global-memory
// blocks), and empties the list.
void QRLIB_vLibereListeTextes(LISTETEXTES* list);

// The commands the standard and window libraries answer alike: 7, 13 and 14
// (accepted, no effect), 8 and 9 as above; 0 for any other.
std::uintptr_t QRLIB_bCommandeCommune(const LibraryTables& tables, std::int16_t command,
                                      std::uintptr_t value, void* block);

// The function's name for messages: "French/English", or the French name
// alone when both differ only by case.
std::string QRLIB_sNomFonction(const ENTREENOMS* record);
// The record of the called function: the frame's name-table record, else the
// row that the frame's function number gives; null when neither.
const ENTREENOMS* QRLIB_pFonctionAppelee(const CADREAPPEL* frame, const LibraryTables& tables);
// Raises 2791 "not available" with the function's name on the frame's
// execution context and answers TRUE with status 32 (the error is reported);
// without a context the error code 2791 is left in the frame and FALSE
// answered, so that the caller raises it.
win::BOOL QRLIB_bNonDisponible(CADREAPPEL* frame, const LibraryTables& tables);

} // namespace qx
