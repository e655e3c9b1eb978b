// Members of the language engine that the foundation calls before they are
// built: the runtime-library registry and the command-error reporter (entries
// in pending.cpp).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

class VMCONTEXTE;

win::BOOL QRINTERF_bInitTable(win::HINSTANCE instance);
win::BOOL QRINTERF_bRemplitTable();
void QRINTERF_vDiffuseValeur(std::uint32_t value, std::uint32_t unused);
void QRINTERF_vTermineTable();
// Reports a message id in a mode (2: the command-error path).
int ERR_nErreurMessage(VMCONTEXTE* ctx, int mode, std::uint32_t id);

} // namespace qx

// Registers a runtime function library (file name, library number, kind).
extern "C" win::BOOL QRINTERF_AddLibrary(const char* file, int number, int kind);

namespace qx {
// The registrations the registry received, in order (read by tests).
struct LibraryRegistration {
    const char* file;
    int number;
    int kind;
};
int QRINTERF_nNbEnregistrements();
LibraryRegistration QRINTERF_Enregistrement(int i);
} // namespace qx
