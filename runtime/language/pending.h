// Members of the language engine that other code calls before they are
// built: the command-error reporter, the conversion of a window or field
// name argument into a handle and the class layer's test of a live object
// (entries in pending.cpp). The runtime-library
// registry is language/registry/library_registry.h.
#pragma once

#include "language/registry/library_registry.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

class VMCONTEXTE;
struct CADREAPPEL;

// Reports a message id with its printf-style arguments in a mode (2: the
// command-error path).
int ERR_nErreurMessage(VMCONTEXTE* ctx, int mode, std::uint32_t id, ...);

// Replaces text argument n, the name of a field or window of the calling
// process's window, by its window handle (target 16) or its drawing target
// (target 15); FALSE when no such field or window is found.
win::BOOL QRINTERF_bParametreVersHandle(CADREAPPEL* frame, int n, int target);

// Answers the pending external command with the error of a failed run;
// the step's answer (4: the run failed).
std::int16_t ERR_nRepondMessage(VMCONTEXTE* ctx);

} // namespace qx
