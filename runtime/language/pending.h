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

// The registry's services behind the host's look-up exports.
namespace qx {
// Calls a language function by its code (library x 256 + number).
void QRINTERF_vAppelleFonction(std::uint16_t code, void* frame);
// Looks a name up: 1 function, 2 constant, 3 predefined variable, 0 unknown.
int QRINTERF_nChercheNom(const char* name, std::uint16_t* library, std::uint16_t* code, std::uint16_t* kind);
// The French or English name of an element (kind 1 function, 2 constant, 3
// predefined variable); null when unknown.
const char* QRINTERF_pszGetNom(int kind, std::uint32_t code, win::BOOL english);
// The file of the library holding a language function; null when unknown.
const char* QRINTERF_pszNomDLLFonction(const char* name);
} // namespace qx
