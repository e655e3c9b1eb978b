// The runtime-library registry: one slot per library of language functions,
// three global sorted indexes of their names (functions, constants,
// predefined variables), loading and unloading of libraries, and the calls of
// built-in functions by their 16-bit code (library x 256 + record + 1).
#pragma once

#include "language/registry/call_frame.h"
#include "language/registry/kept_call.h"
#include "language/registry/library_protocol.h"
#include "win/types.h"

#include <cstdint>
#include <span>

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

// ---- The database engine -------------------------------------------------------------

// What the registry needs of data access to load library 2, the database
// engine, and to call its functions. Data access installs it; without it the
// engine cannot be loaded and library 2 stays absent.
struct ACCESMOTEUR {
    // Loads the engine's module by file name (0 when it cannot be loaded).
    win::HMODULE (*load)(const char* file);
    // Starts an engine instance for the program, given the value as its
    // information 39; answers the instance value, 0 on failure.
    std::uint32_t (*init_instance)(std::uint32_t value);
    // Ends the current engine instance and frees the module when given.
    void (*unload)(win::HMODULE module);
    // Runs an engine function on a frame: 0 done, else an engine error code.
    int (*call)(std::uint32_t instance, CADREAPPEL* frame);
    // Information 53: the name of the project procedure the engine asks for.
    const char* (*procedure_name)(std::uint32_t instance);
};
// Installs the engine's access (nullptr removes it); answers the previous one.
const ACCESMOTEUR* QRINTERF_pSetAccesMoteur(const ACCESMOTEUR* access);
const ACCESMOTEUR* QRINTERF_pGetAccesMoteur();
// The instance value of the running engine instance (0 when none).
std::uint32_t QRINTERF_nInstanceMoteur();

// ---- The table --------------------------------------------------------------------

win::BOOL QRINTERF_bInitTable(win::HINSTANCE instance);
// Registers the libraries that come with the runtime (their command entries,
// in order), then loads the DLLs flagged to load at start.
win::BOOL QRINTERF_bRemplitTable(std::span<const LibraryCommand> built_in);
void QRINTERF_vTermineTable();
TABLELIB* QRINTERF_pGetTable(); // null before QRINTERF_bInitTable
TABLELIB* QRINTERF_pSetMode(std::uint16_t mode);
void QRINTERF_vDiffuseValeur(std::uint32_t value, const char* text);
// The broadcast word as the libraries receive it in command 12.
std::uint32_t QRINTERF_nMotDiffuse();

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
// The same name for a function record.
char* QRINTERF_pszNomEntree(const ENTREENOMS* record, char* buffer, int size);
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
// A call with the choice of an earlier call of the same function with
// arguments of the same types (kept_call.h). The generation changes whenever
// a library is registered, made ready or freed and when the slots move.
std::uint64_t QRINTERF_nGeneration();
// The choice QRINTERF_vAppelleFonction makes for the frame's argument types,
// made without converting, calling the library or changing the frame; FALSE
// when it cannot be kept: a library not ready, the database engine, a
// function that needs another library, a parameter type that the library
// checks, or arguments that no syntax takes (the call raises the error).
win::BOOL QRINTERF_bChoixSyntaxe(std::uint16_t code, CADREAPPEL* frame, KeptSyntax* choice);
// The call QRINTERF_vAppelleFonction makes, with the syntax chosen. A choice
// of another generation, or whose record the library no longer has, makes
// the general call.
void QRINTERF_vAppelleAvecChoix(std::uint16_t code, CADREAPPEL* frame, const KeptSyntax& choice);

// The registration check of a library's syntaxes; the failing function's
// index goes to `function`, the reason to `error_text` (at least 256 bytes).
win::BOOL QRINTERF_bVerifieSyntaxes(LIBRAIRIE* slot, std::uint16_t* function, char* error_text);
win::BOOL QRINTERF_bSyntaxesIdentiques(const SYNTAXE* a, const SYNTAXE* b);

// The id-to-text list of a frame (its reserved bytes from offset 75): a
// handler describes its error with it; the records stay the library's, which
// frees them on command 9.
void QRINTERF_vSetListeTextes(CADREAPPEL* frame, std::uint16_t count, TEXTEID* records);
LISTETEXTES QRINTERF_GetListeTextes(const CADREAPPEL* frame);

} // namespace qx

// Exports.
extern "C" {
// Stores a library's DLL file name, number (1 to 20) and flags in its slot;
// answers the flags, 0 when refused (no table, a number outside 1-20, or a
// library loaded in that slot).
win::BOOL QRINTERF_AddLibrary(const char* file, int number, int flags);
// The runtime's own command entry: answers command 17 (a message text).
std::uintptr_t DLL_bCommande(std::int16_t command, std::uintptr_t value, void* block);
}
