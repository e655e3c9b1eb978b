// Event hooks and id registries: procedures of the application hooked on the
// Windows messages of a window, of a field, of the fields of a window, or of
// every window or field, asked by each window procedure before and after its
// own handling; and the small sorted registries that hand out event numbers
// and command ids.
#pragma once

#include "win/types.h"
#include "windows/hook_records.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// One id record, kept in ascending order of id.
struct IDENTREE {
    std::uint32_t id;
    std::uint16_t extra;
    std::uint32_t owner;
};

using LIBEREID = win::BOOL (*)(std::uint32_t id, std::uint32_t owner, std::uint16_t extra);

struct IDREGISTRE {
    IDENTREE* records; // global memory
    std::int16_t kind; // 1: owner, extra and release call-back; 0: ids only
    std::int16_t capacity;
    std::int16_t count;
    std::uint32_t start; // ids handed out are above it
    LIBEREID release;
};

// Limits of the records' global-memory blocks.
constexpr std::uint32_t kTailleMaxRegistre = 65520; // bytes of an id registry's block
constexpr int kMaxHooksTable = 2730;                 // hooks of one table
constexpr std::uint32_t kPremierIdCommande = 500;

// Target flags of a hook request (the extra word of its event number).
namespace cible {
constexpr std::uint16_t Champ = 0x0001, Fenetre = 0x0002, Avant = 0x0004, Apres = 0x0008,
                        GlobalFenetres = 0x0010, GlobalChamps = 0x0020, ChampsFenetre = 0x0040,
                        PropreFenetre = 0x0080;
}

// What the language function that hooks a procedure fills.
struct DEMANDEHOOK {
    std::uint16_t after; // 0: the "before" table
    FENCONTEXTE* window;
    CHAMPOBJET* field;
    std::uint32_t owner;
    std::uint16_t flags;
    EVTTABLEHOOKS* pair;
    EVTHOOK hook;
};

// Id registries.
win::BOOL EVT_bInitRegistre(IDREGISTRE* registry, std::int16_t capacity, std::uint32_t start, std::int16_t kind,
                            LIBEREID release);
void EVT_vLibereRegistre(IDREGISTRE* registry);
std::uint32_t EVT_nPremierIdLibre(const IDREGISTRE* registry);
int EVT_nAjouteId(IDREGISTRE* registry, std::uint32_t id, std::uint32_t owner = 0, std::uint16_t extra = 0);
win::BOOL EVT_bSupprimeId(IDREGISTRE* registry, std::uint32_t id);
IDREGISTRE* EVT_pGetRegistreEvenements();
IDREGISTRE* EVT_pGetRegistreIds();

// Hook tables.
EVTHOOK* EVT_pGetHooks(EVTTABLEHOOKS* table, int* count);
win::BOOL EVT_bSupprimeHookIndice(EVTTABLEHOOKS* table, int index);
EVTTABLEHOOKS* EVT_pGetTablesHooks(std::uint32_t owner, std::uint16_t flags);
win::BOOL EVT_bAjouteHook(const DEMANDEHOOK* request);
win::BOOL EVT_bAjouteHookGlobal(win::BOOL windows, DEMANDEHOOK* request);
win::BOOL EVT_bAccrocheGlobal(FENCONTEXTE* window, std::uint32_t message, const void* procedure,
                              std::uint32_t* event);
win::BOOL EVT_bSupprimeEvenement(std::uint32_t event);
win::BOOL EVT_bLibereEvenement(std::uint32_t event, std::uint32_t owner, std::uint16_t flags);
void EVT_vLibereHooks(EVTTABLEHOOKS* pair);
void EVT_vSupprimeHooksProprietaire(FENCONTEXTE* window, void* object);
// The global pairs: for windows, for fields.
EVTTABLEHOOKS* EVT_pGetPaireGlobale(win::BOOL windows);

// Running hooks.
win::BOOL EVT_bTesteEvenement(void* object, win::BOOL is_window, win::UINT message, win::BOOL after);
win::BOOL EVT_bTesteTable(EVTTABLEHOOKS* pair, win::UINT message, win::BOOL after);
win::BOOL EVT_bSupprimeHookMessage(EVTTABLEHOOKS* pair, win::UINT message, win::BOOL after);
win::BOOL EVT_bExecuteEvenement(const char* object_name, win::HWND handle, win::WPARAM wparam, win::LPARAM lparam);
std::int32_t EVT_lGetResultat();

// Start-up and shut-down members; the hooks of a closing window (its pairs and
// its hooks in the global tables).
void EVT_vInit();
void EVT_vTermine();
void EVT_vLibereHooksFenetre(FENCONTEXTE* window);

// The hooked procedures' variables, by their place in the window library's
// table of predefined variables.
namespace eve {
enum : int { HWnd, Message, WParam, LParam, Apres, Retour, Type, Nom, AccepteFinSession, Nombre };
}
constexpr char kRetourNonModifie[] = "<Non Modifié>";
// The storage of one of them (the bound storage when the library bound it).
void* EVT_pVariable(int n);
// Sets "_EVE.Retour" and "AccepteFinSession" (cut to 20 characters).
void EVT_vSetRetour(const char* text);
const char* EVT_pszRetour();

// Runs compiled code at once on a window with its object and module, as a
// resumable call run to completion; TRUE when the run succeeded.
win::BOOL VM_bExecuteCode(FENCONTEXTE* window, void* object, const void* procedure, void* module);

} // namespace qx
