// Loading, starting and ending the window-description library.
#include "windows/description_library.h"

#include "layer/bytes.h"
#include "foundation/start_block.h"
#include "win/module.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx {

// Loads one DLL at a time and keeps its module, entry addresses and start handles in lib. An
// address sits in lib.entries at the row its name has in this table, and callers ask for it by
// name. A project start loads the file, then starts the instance, the module and the run modes;
// the end goes the other way. A failed start leaves nothing loaded.
const char* const kEntreesDescription[] = {
    "QX5InitInstance",
    "QX5ExitInstance",
    "QXQXW_bInitModule",
    "QXQXW_bFinModule",
    "QXQXW_WMO_WmoInit",
    "QXQXW_WMO_WmoTerminer",
    "QXQXW_WMO_pWmoEnter",
    "QXQXW_WMO_WmoExit",
    "QXQXW_WMO_bWmoTrouveSource",
    "QXQXW_FEN_bSetModeRuntime",
    "QXQXW_FEN_bSetModeAltF4",
    "QXQXW_QXFEN_bEstCeUnProjet",
    "QXQXW_QXFEN_bEstCeUnEcran",
    "QXQXW_QXFEN_bEstCeUnEtat",
    "QXQXW_FEN_nChargeQXP",
    "QXQXW_FEN_nChargeQXW",
    "QXQXW_FEN_nChargeModule",
    "QXQXW_FEN_bLibereQXP",
    "QXQXW_FEN_bLibereQXW",
    "QXQXW_FEN_bLibereModule",
    "QXQXW_pGetObj",
    "QXQXW_MULTI_pszTexteMultiLangue",
    "QXQXW_MULTI_psz1erTexte",
    "QXQXW_MULTI_vSetLangage",
    "QXQXW_MULTI_nLangage",
    "QXQXW_FEN_bGetNomObjet",
    "QXQXW_CLA_bChargeClasse",
    "QXQXW_CLA_bDechargeClasses",
    "QXQXW_CLA_bTrouveInfoClasse",
    "QXQXW_CLA_bTrouveInfoMethode",
    "QXQXW_CLA_bTrouvePcodeClasse",
    "QXQXW_STY_pCreeStyle",
    "QXQXW_STY_bChargeStyle",
    "QXQXW_STY_SupprimeStyle",
    "QXQXW_STY_pTableauInit",
    "QXQXW_CASP_InitAspectBarDef",
    "QXQXW_CASP_InitAspectBtnGra",
    "QXQXW_CASP_InitAspectBtnTxt",
    "QXQXW_CASP_InitAspectChamp",
    "QXQXW_CASP_InitAspectCombo",
    "QXQXW_CASP_InitAspectFlou",
    "QXQXW_CASP_InitAspectImage",
    "QXQXW_CASP_InitAspectInter",
    "QXQXW_CASP_InitAspectLibelle",
    "QXQXW_CASP_InitAspectListe",
    "QXQXW_CASP_InitAspectOnglet",
    "QXQXW_CASP_InitAspectSelect",
    "QXQXW_CASP_InitAspectTable",
    "QXQXW_GEON_pszRecupDescOng",
    "QXQXW_GEON_vMiseAJourOnglet",
    "QXQXW_LIEN_RecupLien",
    "QXQXW_LIEN_bLiaisonSimple",
    "QXQXW_LIEN_nIndiceLiaison",
    "QXQXW_FENCHP_pszGetCol",
    "QXQXW_FENTAB_nTrouveFenetre",
    "QXQXW_FEN_OuvreBibli",
    "QXQXW_FEN_FermeBibli",
    "QXQXW_lRecupOffsetBibli",
    "QXQXW_FEN_nDonneCouleurs",
    "QXQXW_FEN_nMenuFenetreSuivante",
    "QXQXW_FEN_vRechercheImg",
    "QXQXW_hGetMenuCS",
    "QXQXW_dwDllDynGetLng",
    "QXQXW_DllDynLib",
    "QXQXW_hDllDynStr",
};
const std::size_t kNbEntreesDescription =
    sizeof kEntreesDescription / sizeof kEntreesDescription[0];

namespace {

using InitInstance = win::BOOL (*)(std::uint32_t, const void* module_table);
using ExitInstance = void (*)();
using InitModule = win::BOOL (*)(std::uint8_t* block);
using FinModule = win::BOOL (*)(const void* handles);
using WmoInit = void (*)();
using SetMode = win::BOOL (*)(std::uint32_t mode, win::BOOL on);

// Entries that a library may lack.
bool optional(const char* name) {
    // Either address may be null in a loaded library, so test it before calling. A null address in
    // another row makes the load fail.
    return std::strcmp(name, "QXQXW_CASP_InitAspectFlou") == 0 ||
           std::strcmp(name, "QXQXW_FEN_nMenuFenetreSuivante") == 0;
}

// entries is empty while module is 0 and has one slot per table row after a successful load.
// handles stays zero until the module start succeeds; module_started tells the end whether that
// start must be undone.
struct Library {
    win::HMODULE module = 0;
    std::vector<void*> entries;
    DescriptionHandles handles = {};
    bool module_started = false;
};
Library lib;

// The cast checks nothing: F must match the signature that the library exports.
template <class F> F entry(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

// Clears addresses and handles along with the module, so no stale address is found later. It calls
// no exit entry: a started instance must be ended before this.
void unload() {
    if (lib.module) win::FreeLibrary(lib.module);
    lib = Library{};
}

} // namespace

void* FEN_pEntreeDescription(const char* name) {
    // entries is empty without a module, so this test must come before the indexing below.
    if (!lib.module || !name) return nullptr;
    // Every look-up of a description's records and objects goes through
    // here: the row of a name comes from an index, not a walk of the table.
    static const std::unordered_map<std::string_view, std::size_t> rows = [] {
        // The keys view the table's literals, which live as long as the program.
        // QXQXW_bInitModule, for instance, maps to row 2.
        std::unordered_map<std::string_view, std::size_t> m;
        for (std::size_t i = 0; i < kNbEntreesDescription; ++i) m.emplace(kEntreesDescription[i], i);
        return m;
    }();
    const auto it = rows.find(name);
    return it == rows.end() ? nullptr : lib.entries[it->second];
}

const DescriptionHandles& FEN_HandlesDescription() {
    return lib.handles;
}

win::BOOL FEN_bChargeModuleDescription(const char* file) {
    unload();
    // The error mode belongs to the whole process, so it is put back straight after the load,
    // whether or not the load succeeded.
    const win::UINT previous = win::SetErrorMode(win::SEM_FAILCRITICALERRORS);
    lib.module = win::LoadLibraryA(file);
    win::SetErrorMode(previous);
    if (!lib.module) return win::FALSE;
    lib.entries.resize(kNbEntreesDescription);
    for (std::size_t i = 0; i < kNbEntreesDescription; ++i) {
        lib.entries[i] = win::GetProcAddress(lib.module, kEntreesDescription[i]);
        if (!lib.entries[i] && !optional(kEntreesDescription[i])) {
            unload();
            return win::FALSE;
        }
    }
    // The answer must be exactly 1; another non-zero value also counts as a failure.
    if (entry<InitInstance>("QX5InitInstance")(0, EXE_pGetTableModules()) != 1) {
        unload();
        return win::FALSE;
    }
    return win::TRUE;
}

win::BOOL FEN_bDebutProjetDescription(win::HMODULE process_module, win::BOOL test_mode) {
    if (!FEN_bChargeModuleDescription(EXE_pszGetNomModule(module::Descriptions))) return win::FALSE;
    // Bytes not written below reach the library as 0. The five handles fill the last 20 bytes, 528
    // to 547 of 548.
    std::uint8_t block[bloc_module::Taille] = {};
    bytes::put_u16(block, bloc_module::Version, bloc_module::ValeurVersion);
    bytes::put_u32(block, bloc_module::Processus, process_module);
    // The instance is already started here, so a refusal calls its exit before the library is
    // freed.
    if (!entry<InitModule>("QXQXW_bInitModule")(block)) {
        entry<ExitInstance>("QX5ExitInstance")();
        unload();
        return win::FALSE;
    }
    lib.module_started = true;
    std::uint32_t* h[] = {&lib.handles.mode, &lib.handles.language, &lib.handles.classes,
                          &lib.handles.library, &lib.handles.other};
    for (std::size_t i = 0; i < 5; ++i)
        *h[i] = bytes::get_u32(block, bloc_module::Handles + 4 * i);
    // The mode calls below need handles.mode, so they must follow the copy from the block.
    entry<WmoInit>("QXQXW_WMO_WmoInit")();
    entry<SetMode>("QXQXW_FEN_bSetModeRuntime")(lib.handles.mode, win::TRUE);
    entry<SetMode>("QXQXW_FEN_bSetModeAltF4")(lib.handles.mode, test_mode);
    return win::TRUE;
}

void FEN_vFinDescription() {
    if (!lib.module) return;
    // A library that was loaded without a module start gets just the instance exit. The handles
    // must still be filled here, as unload zeroes them.
    if (lib.module_started) {
        entry<WmoInit>("QXQXW_WMO_WmoTerminer")();
        entry<FinModule>("QXQXW_bFinModule")(&lib.handles);
    }
    entry<ExitInstance>("QX5ExitInstance")();
    unload();
}

} // namespace qx
