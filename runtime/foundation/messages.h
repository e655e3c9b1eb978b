// Message texts of the runtime: French text of id N, English text of id
// N + 10000, the edition flag choosing between them.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct BIBCONTEXTE;

// Starts the standalone loader that the interpreter and the language errors use.
void MSG_Init(win::HMODULE module, win::BOOL english);
// Loads the text of a message id into the buffer (English first in the English
// edition, else or then French); without a text: "(?)" for a buffer below 12
// bytes, else "(msg %04d)". Answers the length.
int MSG_nChargeMessage(std::uint32_t id, char* buffer, int size);

// Reports of the file and library layers: shows the message (printf-style
// arguments after the id); records the id as the last message only.
int MSG_bErreur(BIBCONTEXTE* library_context, std::uint32_t id, ...);
int MSG_nNoteErreur(std::uint32_t id);
std::uint32_t MSG_nGetDernierId();

} // namespace qx
