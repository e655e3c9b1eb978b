// A description library that starts and finds nothing, built without the two
// optional entries and, for one variant, without a mandatory one too.
#include <cstdint>

// Exports a set of C-linkage entries that a loader can look up by name. Those with a real
// signature return 1 or do nothing, so a start that calls them goes through; the rest are empty
// functions that make a lookup of their name succeed. QXT_WITHOUT_MANDATORY and
// QXT_WITHOUT_OPTIONAL, defined at build time, leave names out, so one source gives several
// variants. No entry keeps state or reads its arguments.
#define QXT_EXPORT extern "C" __attribute__((visibility("default")))

QXT_EXPORT std::int32_t QX5InitInstance(std::uint32_t, const void*) { return 1; }
QXT_EXPORT void QX5ExitInstance() {}
// The byte block is not written to: a caller that reads it after the call finds what it had put
// there.
QXT_EXPORT std::int32_t QXQXW_bInitModule(std::uint8_t*) { return 1; }
QXT_EXPORT std::int32_t QXQXW_bFinModule(const void*) { return 1; }
QXT_EXPORT void QXQXW_WMO_WmoInit() {}
QXT_EXPORT void QXQXW_WMO_WmoTerminer() {}
QXT_EXPORT std::int32_t QXQXW_FEN_bSetModeRuntime(std::uint32_t, std::int32_t) { return 1; }
QXT_EXPORT std::int32_t QXQXW_FEN_bSetModeAltF4(std::uint32_t, std::int32_t) { return 1; }

// Entries never called by the start: present by name only.
#define QXT_NAME(n) QXT_EXPORT void n() {}
// The macro gives each name the type void(), whatever signature a caller may have in mind, so
// these can be looked up but must not be called through another function type. A name that the
// start begins to call has to move to the group above, with its real parameters and a result.
QXT_NAME(QXQXW_WMO_pWmoEnter) QXT_NAME(QXQXW_WMO_WmoExit) QXT_NAME(QXQXW_WMO_bWmoTrouveSource)
QXT_NAME(QXQXW_QXFEN_bEstCeUnProjet) QXT_NAME(QXQXW_QXFEN_bEstCeUnEcran) QXT_NAME(QXQXW_QXFEN_bEstCeUnEtat)
QXT_NAME(QXQXW_FEN_nChargeQXP) QXT_NAME(QXQXW_FEN_nChargeQXW) QXT_NAME(QXQXW_FEN_nChargeModule)
QXT_NAME(QXQXW_FEN_bLibereQXP) QXT_NAME(QXQXW_FEN_bLibereQXW) QXT_NAME(QXQXW_FEN_bLibereModule)
QXT_NAME(QXQXW_pGetObj) QXT_NAME(QXQXW_MULTI_pszTexteMultiLangue) QXT_NAME(QXQXW_MULTI_psz1erTexte)
QXT_NAME(QXQXW_MULTI_vSetLangage) QXT_NAME(QXQXW_MULTI_nLangage) QXT_NAME(QXQXW_FEN_bGetNomObjet)
QXT_NAME(QXQXW_CLA_bChargeClasse) QXT_NAME(QXQXW_CLA_bDechargeClasses) QXT_NAME(QXQXW_CLA_bTrouveInfoClasse)
QXT_NAME(QXQXW_CLA_bTrouveInfoMethode) QXT_NAME(QXQXW_CLA_bTrouvePcodeClasse) QXT_NAME(QXQXW_STY_pCreeStyle)
QXT_NAME(QXQXW_STY_bChargeStyle) QXT_NAME(QXQXW_STY_SupprimeStyle) QXT_NAME(QXQXW_STY_pTableauInit)
QXT_NAME(QXQXW_CASP_InitAspectBarDef) QXT_NAME(QXQXW_CASP_InitAspectBtnGra) QXT_NAME(QXQXW_CASP_InitAspectBtnTxt)
QXT_NAME(QXQXW_CASP_InitAspectChamp) QXT_NAME(QXQXW_CASP_InitAspectCombo) QXT_NAME(QXQXW_CASP_InitAspectImage)
QXT_NAME(QXQXW_CASP_InitAspectInter) QXT_NAME(QXQXW_CASP_InitAspectLibelle) QXT_NAME(QXQXW_CASP_InitAspectListe)
QXT_NAME(QXQXW_CASP_InitAspectOnglet) QXT_NAME(QXQXW_CASP_InitAspectSelect) QXT_NAME(QXQXW_CASP_InitAspectTable)
QXT_NAME(QXQXW_GEON_pszRecupDescOng) QXT_NAME(QXQXW_GEON_vMiseAJourOnglet) QXT_NAME(QXQXW_LIEN_RecupLien)
QXT_NAME(QXQXW_LIEN_bLiaisonSimple) QXT_NAME(QXQXW_LIEN_nIndiceLiaison) QXT_NAME(QXQXW_FENCHP_pszGetCol)
QXT_NAME(QXQXW_FENTAB_nTrouveFenetre) QXT_NAME(QXQXW_FEN_OuvreBibli) QXT_NAME(QXQXW_FEN_FermeBibli)
QXT_NAME(QXQXW_lRecupOffsetBibli) QXT_NAME(QXQXW_FEN_nDonneCouleurs) QXT_NAME(QXQXW_FEN_vRechercheImg)
QXT_NAME(QXQXW_hGetMenuCS) QXT_NAME(QXQXW_dwDllDynGetLng) QXT_NAME(QXQXW_DllDynLib)
#ifndef QXT_WITHOUT_MANDATORY
QXT_NAME(QXQXW_hDllDynStr)
#endif
#ifndef QXT_WITHOUT_OPTIONAL
QXT_NAME(QXQXW_CASP_InitAspectFlou) QXT_NAME(QXQXW_FEN_nMenuFenetreSuivante)
#endif
