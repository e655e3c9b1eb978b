// Identity lines that recognise an object already loaded: "NAME SIZE
// YYYYMMDD HHMMSS" of a binary value in global memory, and of a disk file or
// a member of an open application library; and the associated text of a
// field.
#pragma once

#include "win/types.h"

#include <cstddef>

namespace qx {

struct BIBCONTEXTE;
struct CHAMPOBJET;

// The identity line of the binary value in the block; FALSE when the block
// does not lock or does not begin with a valid header.
win::BOOL BIN_bInfoBinaireMemoire(win::HGLOBAL block, char* out, std::size_t size);
// The identity line of a disk file or library member, with the name as
// given and the DOS date and time decoded (seconds are stored halved);
// FALSE when it does not open or its size or date cannot be read.
win::BOOL BIB_bInfoMembre(BIBCONTEXTE* context, const char* name, char* out, std::size_t size);
// The current-language text of the field's caption text number in its
// window's description, in the shared buffers of the description texts
// (valid until the next calls); "" when the number is 0, when the field has
// no creation parameters or its window no description.
const char* CHAMP_pszGetTexteAssocie(const CHAMPOBJET* field);

} // namespace qx
