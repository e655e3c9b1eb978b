// The window-description library, first step: every entry point the runtime
// fetches by name, the instance and module start and end. Descriptions are
// not read yet, so every look-up finds nothing and every load fails.
#include "foundation/module_table.h"
#include "layer/bytes.h"

#include <cstdint>
#include <cstring>

#define QXW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct State {
    const qx::MODULEENTREE* modules = nullptr;
    int instances = 0;
    bool module_started = false;
};
State state;

constexpr std::size_t kBlocTaille = 548, kBlocHandles = 528;


} // namespace

// ---- Instance and module ---------------------------------------------------

QXW_EXPORT std::int32_t QX5InitInstance(std::uint32_t, const qx::MODULEENTREE* modules) {
    state.modules = modules;
    ++state.instances;
    return 1;
}

QXW_EXPORT void QX5ExitInstance() {
    if (state.instances > 0) --state.instances;
    state.modules = nullptr;
}

// The block: u16 14, the process module, two texts of 261 bytes, then five
// handle slots (mode, language, classes, library, one more) that are filled.
QXW_EXPORT std::int32_t QXQXW_bInitModule(std::uint8_t* block) {
    if (!block || bytes::get_u16(block) != 14) return 0;
    for (std::uint32_t i = 0; i < 5; ++i)
        bytes::put_u32(block, kBlocHandles + 4 * i, i + 1);
    static_assert(kBlocHandles + 20 == kBlocTaille, "five slots end the block");
    state.module_started = true;
    return 1;
}

QXW_EXPORT std::int32_t QXQXW_bFinModule(const void*) {
    const bool was = state.module_started;
    state.module_started = false;
    return was ? 1 : 0;
}

QXW_EXPORT void QXQXW_WMO_WmoInit() {}
QXW_EXPORT void QXQXW_WMO_WmoTerminer() {}
QXW_EXPORT std::int32_t QXQXW_FEN_bSetModeRuntime(std::uint32_t, std::int32_t) {
    return 1;
}
QXW_EXPORT std::int32_t QXQXW_FEN_bSetModeAltF4(std::uint32_t, std::int32_t) {
    return 1;
}

// ---- Everything else: nothing is found, nothing loads ----------------------------

// An entry that finds nothing: FALSE, null, 0.
#define QXW_NOTHING(name)                                                                          \
    QXW_EXPORT std::uintptr_t name(std::uintptr_t, std::uintptr_t, std::uintptr_t,                 \
                                   std::uintptr_t) {                                               \
        return 0;                                                                                  \
    }
// A load entry: 0 would mean loaded, so it answers 1.
#define QXW_NOT_LOADED(name)                                                                       \
    QXW_EXPORT std::uintptr_t name(std::uintptr_t, std::uintptr_t, std::uintptr_t,                 \
                                   std::uintptr_t) {                                               \
        return 1;                                                                                  \
    }

QXW_NOT_LOADED(QXQXW_FEN_nChargeQXP)
QXW_NOT_LOADED(QXQXW_FEN_nChargeQXW)
QXW_NOT_LOADED(QXQXW_FEN_nChargeModule)

QXW_NOTHING(QXQXW_WMO_pWmoEnter)
QXW_NOTHING(QXQXW_WMO_WmoExit)
QXW_NOTHING(QXQXW_WMO_bWmoTrouveSource)
QXW_NOTHING(QXQXW_QXFEN_bEstCeUnProjet)
QXW_NOTHING(QXQXW_QXFEN_bEstCeUnEcran)
QXW_NOTHING(QXQXW_QXFEN_bEstCeUnEtat)
QXW_NOTHING(QXQXW_FEN_bLibereQXP)
QXW_NOTHING(QXQXW_FEN_bLibereQXW)
QXW_NOTHING(QXQXW_FEN_bLibereModule)
QXW_NOTHING(QXQXW_pGetObj)
QXW_NOTHING(QXQXW_MULTI_pszTexteMultiLangue)
QXW_NOTHING(QXQXW_MULTI_psz1erTexte)
QXW_NOTHING(QXQXW_MULTI_vSetLangage)
QXW_NOTHING(QXQXW_MULTI_nLangage)
QXW_NOTHING(QXQXW_FEN_bGetNomObjet)
QXW_NOTHING(QXQXW_CLA_bChargeClasse)
QXW_NOTHING(QXQXW_CLA_bDechargeClasses)
QXW_NOTHING(QXQXW_CLA_bTrouveInfoClasse)
QXW_NOTHING(QXQXW_CLA_bTrouveInfoMethode)
QXW_NOTHING(QXQXW_CLA_bTrouvePcodeClasse)
QXW_NOTHING(QXQXW_STY_pCreeStyle)
QXW_NOTHING(QXQXW_STY_bChargeStyle)
QXW_NOTHING(QXQXW_STY_SupprimeStyle)
QXW_NOTHING(QXQXW_STY_pTableauInit)
QXW_NOTHING(QXQXW_CASP_InitAspectBarDef)
QXW_NOTHING(QXQXW_CASP_InitAspectBtnGra)
QXW_NOTHING(QXQXW_CASP_InitAspectBtnTxt)
QXW_NOTHING(QXQXW_CASP_InitAspectChamp)
QXW_NOTHING(QXQXW_CASP_InitAspectCombo)
QXW_NOTHING(QXQXW_CASP_InitAspectFlou)
QXW_NOTHING(QXQXW_CASP_InitAspectImage)
QXW_NOTHING(QXQXW_CASP_InitAspectInter)
QXW_NOTHING(QXQXW_CASP_InitAspectLibelle)
QXW_NOTHING(QXQXW_CASP_InitAspectListe)
QXW_NOTHING(QXQXW_CASP_InitAspectOnglet)
QXW_NOTHING(QXQXW_CASP_InitAspectSelect)
QXW_NOTHING(QXQXW_CASP_InitAspectTable)
QXW_NOTHING(QXQXW_GEON_pszRecupDescOng)
QXW_NOTHING(QXQXW_GEON_vMiseAJourOnglet)
QXW_NOTHING(QXQXW_LIEN_RecupLien)
QXW_NOTHING(QXQXW_LIEN_bLiaisonSimple)
QXW_NOTHING(QXQXW_LIEN_nIndiceLiaison)
QXW_NOTHING(QXQXW_FENCHP_pszGetCol)
QXW_NOTHING(QXQXW_FENTAB_nTrouveFenetre)
QXW_NOTHING(QXQXW_FEN_OuvreBibli)
QXW_NOTHING(QXQXW_FEN_FermeBibli)
QXW_NOTHING(QXQXW_lRecupOffsetBibli)
QXW_NOTHING(QXQXW_FEN_nDonneCouleurs)
QXW_NOTHING(QXQXW_FEN_nMenuFenetreSuivante)
QXW_NOTHING(QXQXW_FEN_vRechercheImg)
QXW_NOTHING(QXQXW_hGetMenuCS)
QXW_NOTHING(QXQXW_dwDllDynGetLng)
QXW_NOTHING(QXQXW_DllDynLib)
QXW_NOTHING(QXQXW_hDllDynStr)

// ---- For tests ---------------------------------------------------------------------

// Instances started and not ended, and whether the module is started.
QXW_EXPORT int QXQXW_nInstancesActives() {
    return state.instances;
}
QXW_EXPORT int QXQXW_bModuleDemarre() {
    return state.module_started ? 1 : 0;
}
