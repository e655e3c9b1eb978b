// The runtime-library registry: one slot per library of language functions,
// three global sorted indexes of their names (functions, constants,
// predefined variables), loading and unloading of libraries, and the calls of
// built-in functions by their 16-bit code (library x 256 + record + 1).
#pragma once

#include "language/call_frame.h"
#include "language/library_protocol.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// An index entry: the folded name copy, the record, the code and the
// language (0 French, 1 English, 2 the same name in both).
struct ENTREEINDEX {
    char* name;
    const void* record;
    std::uint16_t code;
    std::uint16_t language;
};
struct INDEXNOMS {
    std::uint16_t count;
    ENTREEINDEX* entries;
};

struct TABLELIB;
using LoadAllCallback = void (*)(TABLELIB* table);
using SendCallback = std::uintptr_t (*)(TABLELIB* table, std::uint16_t library, int initialise,
                                        std::int16_t command, std::uintptr_t value, void* block);

// The instance's library table.
struct TABLELIB {
    win::HINSTANCE instance;
    win::HMODULE runtime;
    std::uint16_t mode;        // set by the window editor; not read here
    std::uint16_t slot_count;  // 20 at creation, grown up to 21
    LIBRAIRIE* slots;
    INDEXNOMS constants;
    INDEXNOMS functions;
    INDEXNOMS variables;
    LoadAllCallback load_all;  // loads every registered library whose module is not loaded
    std::uint16_t data_tag;
    SendCallback send;         // sends a command to library n
};

// Error codes of loading and registering a library.
namespace liberr {
constexpr int NotLoaded = 1, NoEntry = 2, AlreadyLoaded = 4, NumberTooHigh = 6, NoDescription = 7,
              BadSyntaxes = 8, NoMemory = 9, Duplicate = 10, EmptyName = 11, BadVersion = 13;
}

// Kinds of names.
namespace namekind {
constexpr int Unknown = 0, Function = 1, Constant = 2, Variable = 3;
constexpr int ByPosition = 0x8000;
} // namespace namekind

// ---- The table --------------------------------------------------------------------

win::BOOL QRINTERF_bInitTable(win::HINSTANCE instance);
win::BOOL QRINTERF_bRemplitTable();
void QRINTERF_vTermineTable();
TABLELIB* QRINTERF_pGetTable(); // null before QRINTERF_bInitTable
TABLELIB* QRINTERF_pSetMode(std::uint16_t mode);
void QRINTERF_vDiffuseValeur(std::uint32_t value, const char* text);

// ---- Libraries ----------------------------------------------------------------------

win::BOOL QRINTERF_bChargeLibrairie(const char* file, int* error);
win::BOOL QRINTERF_bEnregistreNoms(TABLELIB* table, LIBRAIRIE* slot, int* error, char* error_text);
// Makes sure library n is initialised, loading it when needed; on failure
// with a frame raises 2700 "Dll composante %s non trouvée".
win::BOOL QRINTERF_bInitLibrairie(TABLELIB* table, std::uint16_t n, CADREAPPEL* frame);
win::BOOL QRINTERF_bLibereLibrairie(TABLELIB* table, std::uint16_t n);
win::BOOL QRINTERF_bDechargeLibrairie(const char* file);
void* QRINTERF_pGetContexteLibrairie(std::uint16_t n);
// The slot of library n when n is below the slot count, else null.
LIBRAIRIE* QRINTERF_pGetLibrairie(std::uint16_t n);
// The function record of a code (library x 256 + record + 1), null when the
// library is not loaded or the record does not exist.
const ENTREENOMS* QRINTERF_pGetFonction(std::uint16_t code);

// ---- Names --------------------------------------------------------------------------

// Looks a name up (folded): 1 function (0 when it names a library to
// initialise first that is not loaded), 3 predefined variable, 2 constant,
// 0 unknown.
int QRINTERF_nChercheNom(TABLELIB* table, const char* name, const void** record, std::uint16_t* code,
                         win::BOOL* english);
const char* QRINTERF_pszGetNom(TABLELIB* table, int kind, std::uint32_t code, win::BOOL english);
// "French/English" (the French name alone when both differ only by case),
// cut to size - 1 characters and terminated.
char* QRINTERF_pszNomFonction(std::uint16_t code, char* buffer, int size);
const char* QRINTERF_pszNomDLLFonction(TABLELIB* table, const char* name);
int QRINTERF_nDecritVariable(void* unused, const char* name, DESCRVARIABLE* out);

// ---- Calls (library_calls.cpp) ----------------------------------------------------------

void QRINTERF_vAppelleFonction(std::uint16_t code, CADREAPPEL* frame);
void QRINTERF_vAppelleExterne(TABLELIB* table, CADREAPPEL* frame);
void QRINTERF_vAppelleInterne(CADREAPPEL* frame);
int VM_bAppelAvecSyntaxe(const ENTREENOMS* record, CADREAPPEL* frame);
win::BOOL QRINTERF_bSyntaxeCorrespond(CADREAPPEL* frame, const SYNTAXE* syntax);
win::BOOL QRINTERF_bConvertitArguments(CADREAPPEL* frame, const SYNTAXE* syntax);
int QRINTERF_nRenvoieResultat(CADREAPPEL* frame);
win::BOOL QRINTERF_bSignaleErreur(CADREAPPEL* frame, int failure);
int QRINTERF_nDeclencheErreur(CADREAPPEL* frame);
// The registration check of a library's syntaxes; the failing function's
// index goes to `function`, the reason to `error_text` (at least 256 bytes).
win::BOOL QRINTERF_bVerifieSyntaxes(LIBRAIRIE* slot, std::uint16_t* function, char* error_text);
win::BOOL QRINTERF_bSyntaxesIdentiques(const SYNTAXE* a, const SYNTAXE* b);

} // namespace qx

// Exports.
extern "C" {
win::BOOL QRINTERF_AddLibrary(const char* file, int number, int flags);
// The runtime's own command entry: answers command 17 (a message text).
std::uintptr_t DLL_bCommande(std::int16_t command, std::uintptr_t value, void* block);
}
