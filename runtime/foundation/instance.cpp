// Process attach and detach, the ordered start-up of the instance, its start
// and end lists, and the three ways an instance ends.
//
// The start-up, the start list and the ends are tables of members run in
// order. A tested member that fails stops its table; the end tables run every
// member, each safe when its start never ran.
#include "foundation/instance.h"

#include "data/pending.h"
#include "drawing/gdi.h"
#include "drawing/image_library.h"
#include "drawing/images.h"
#include "drawing/pending.h"
#include "fields/edit_state.h"
#include "fields/field_classes.h"
#include "fields/key_filter.h"
#include "fields/field_properties.h"
#include "fields/intl_settings.h"
#include "fields/currency_table.h"
#include "fields/pending.h"
#include "fields/predefined_formats.h"
#include "foundation/built_in_libraries.h"
#include "foundation/environment_copy.h"
#include "foundation/hourglass.h"
#include "foundation/memory.h"
#include "foundation/message_pump.h"
#include "foundation/messages.h"
#include "foundation/numbered_files.h"
#include "foundation/object_pools.h"
#include "foundation/pending.h"
#include "foundation/start_block.h"
#include "foundation/system_utils.h"
#include "functions/pending.h"
#include "language/pending.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "links/pending.h"
#include "lists/graphic_string.h"
#include "lists/pending.h"
#include "win/module.h"
#include "win/system.h"
#include "win/user.h"
#include "windows/current_windows.h"
#include "windows/event_hooks.h"
#include "windows/handle_registry.h"
#include "windows/message_handlers.h"
#include "windows/mdi.h"
#include "windows/pending.h"
#include "windows/edit_menu.h"
#include "windows/menus.h"
#include "windows/timers.h"
#include "windows/pending_events.h"
#include "windows/project_start.h"
#include "windows/runtime_modules.h"
#include "windows/window_table.h"
#include "windows/window_procedure.h"
#include "windows/window_tree.h"

#include <cstdlib>
#include <cstring>

#ifndef QX_EDITION_CODE
// The marker's last two letters choose the edition: this default ends in "FR", so
// EXE_bEditionDeMarqueur answers FALSE, while a code ending in "US" makes the English edition. A
// code defined by the build replaces it whole.
#define QX_EDITION_CODE "553J0001FR"
#endif

namespace qx {

namespace {

// The edition marker: "VersionVI: " and a 10-character build code.
constexpr char kMarqueurEdition[] = "VersionVI: " QX_EDITION_CODE;
// The sum is 11 characters of prefix, 10 of code and the closing zero, 22 in all. A code of
// another length stops the build here.
static_assert(sizeof kMarqueurEdition == 11 + 10 + 1, "the build code has 10 characters");

// Lives from process attach to detach, apart from the instance, so that an instance can end and
// another start without losing these blocks.
struct ProcessState {
    char* shared_text = nullptr; // 100 bytes
    // Stays 0 when the block could not be allocated, so a size other than 0 means shared_text can
    // be used.
    std::uint32_t shared_size = 0;
    std::uint8_t* instance_table = nullptr; // 200 rows of 12 bytes
};
ProcessState process;

// The one current instance. The members of the tables are plain functions that receive only the
// injection flag, so whatever they need or produce passes through here: a member may read only
// what an earlier one, or the caller of the table, has set.
struct InstanceState {
    win::HINSTANCE instance = 0;
    EXECONTEXTE* context = nullptr;
    BIBCONTEXTE* library_context = nullptr;
    std::uint32_t first_library_context = 0;
    // Set by EXE_FinInstance and EXE_Termine, cleared by a new start. While it is 1,
    // EXE_FinInstance has nothing to do.
    std::uint32_t ended = 0;
    std::uint16_t terminating = 0;
    // Decides when the one-time end closes the analysis: before the root project ends when set,
    // after it otherwise.
    std::uint16_t stop_running = 0;
    std::uint16_t ole_loaded = 0;
    // A failed start of the files does not stop the start-up. The result is kept here until a
    // message can be shown.
    win::BOOL files_started = win::FALSE;
    win::BOOL quit = win::FALSE;
    char module_directory[101] = {};
    CMDCONTEXTE command = {};
};
InstanceState inst;

// What tests can observe or change: the lines written by run_table, the name of the member to
// fail, and the edition marker. An empty failing name injects nothing.
struct TestSeams {
    std::vector<std::string> journal;
    std::string failing;
    std::string marker = kMarqueurEdition;
};
// The object is built on first use, so it is ready even for a caller that runs during static
// initialization.
TestSeams& seams() {
    static TestSeams t;
    return t;
}

// What a member answers: done, failed (a tested member stops its table), or
// not run this time (it leaves no line in the journal).
enum Answer { Failed = 0, Done = 1, NotRun = 2 };

// One step of a table. The name serves both as journal text and as the key for an injected
// failure. An untested member that is told to fail is still run and decides for itself what the
// flag means; FIC_bInitFichiers skips its real call.
struct Member {
    const char* name;
    bool tested;
    Answer (*run)(bool injected_failure);
};

// Turns the result of a tested call into an answer. Members whose result does not matter use the
// comma operator instead: they make the call, drop its result and answer Done.
Answer done(bool ok = true) {
    return ok ? Done : Failed;
}

// Runs the members in order, each journalled as "table/member" when it
// starts; false when a tested member failed.
bool run_table(const char* table, const Member* members, std::size_t n) {
    auto& journal = seams().journal;
    for (std::size_t i = 0; i < n; ++i) {
        const Member& m = members[i];
        const bool injected = !seams().failing.empty() && seams().failing == m.name;
        // The position is remembered because a member can run another table, which adds its own
        // lines after this one. The last line of the journal is therefore not always the line of
        // this member.
        const std::size_t line = journal.size();
        journal.push_back(std::string(table) + "/" + m.name);
        // A tested member chosen to fail is not run at all, but its line stays. With "ARBOR_bInit"
        // as the failing name, the start list ends on "start list/ARBOR_bInit",
        // EXE_bInitSousSystemes answers FALSE, and the outer "start" table stops in turn.
        if (injected && m.tested) return false;
        const Answer a = m.run(injected);
        // Only this member's own line is removed; lines that a nested table wrote after it stay in
        // place.
        if (a == NotRun) journal.erase(journal.begin() + static_cast<std::ptrdiff_t>(line));
        if (a == Failed && m.tested) return false;
    }
    return true;
}

// The count comes from the array type, so adding or removing a member needs no other change.
template <std::size_t N> bool run_table(const char* table, const Member (&members)[N]) {
    return run_table(table, members, N);
}

// ---- Members of the start-up ---------------------------------------------------

const Member kDemarrage[] = {
    {"EXECONTEXTE", true,
     [](bool) {
         // Comes first because later members, and the whole start list, write through this pointer
         // without testing it. The block is asked for zeroed, so a pointer not yet filled reads as
         // null if the start stops early.
         inst.context =
             static_cast<EXECONTEXTE*>(MEM_pAlloue(sizeof(EXECONTEXTE), gmem::MoveableZero));
         return done(inst.context != nullptr);
     }},
    {"EXE_RazContexteCommande", false,
     [](bool) {
         inst.ended = 0;
         // The command context must be emptied before the edition is chosen: EXE_bSetFrancais
         // stores its flag in it, and a later reset would lose that flag.
         EXE_RazContexteCommande();
         return Done;
     }},
    {"OLEX_bChargeDll", false,
     [](bool) {
         // Reduced to 1 or 0 for OLEX_bModuleCharge. A missing module does not stop the start-up.
         inst.ole_loaded = OLEX_bChargeDll(EXE_pszGetNomModule(module::Ole)) ? 1 : 0;
         return Done;
     }},
    {"BULLE_bInit", false, [](bool) { return BULLE_bInit(inst.instance), Done; }},
    {"LISTE_SetLimitesElement", false,
     [](bool) { return LISTE_SetLimitesElement(800, 800), Done; }},
    {"GDI_pChargeSetScrollInfo", false, [](bool) { return GDI_pChargeSetScrollInfo(), Done; }},
    {"FIC_bInitFichiers", false,
     [](bool injected) {
         inst.files_started =
             injected ? win::FALSE : FIC_bInitFichiers(100, EXE_pszGetNomModule(module::LongNames));
         return Done;
     }},
    {"EXE_bInitSousSystemes", true,
     [](bool) {
         // Runs the whole start list as one step of this table. A failure of a tested member there
         // shows an error message and then stops the start-up here as well.
         if (EXE_bInitSousSystemes(inst.instance, inst.context, inst.first_library_context)) return Done;
         ERR_nErreurMessage(nullptr, 2, 5);
         return Failed;
     }},
    {"QRBIB3_nBoiteInfo", false,
     [](bool) {
         // The warning about the files waits until after the start list, because its text is built
         // with the library context that EXE_vInitBibliMessages creates there. When the files did
         // start, NotRun keeps the journal free of this step.
         if (inst.files_started) return NotRun;
         QRBIB3_nBoiteInfo(MSG_pszFormate(inst.library_context, 61,
                                          EXE_pszGetNomModule(module::LongNames),
                                          EXE_pszGetNomModule(module::Runtime)));
         return Done;
     }},
    {"EXE_SetArretEnCours", false, [](bool) { return EXE_SetArretEnCours(win::FALSE), Done; }},
    {"UTIL_vSablierEmpile", false, [](bool) { return UTIL_vSablierEmpile(), Done; }},
    {"MEM_vInitTablePools", false, [](bool) { return MEM_vInitTablePools(), Done; }},
    {"FEN_vSetRegistreHwnd", false, [](bool) { return FEN_vSetRegistreHwnd(), Done; }},
    {"EXE_bDemarreModules", true, [](bool) { return done(EXE_bDemarreModules()); }},
    {"MSG_bSetAnglais", false,
     [](bool) {
         // The edition is read once and given to the messages first. The French flag is then taken
         // as the opposite of what the messages report, so the two cannot disagree, and
         // QRINTERF_vDiffuseValeur later passes on the same choice.
         MSG_bSetAnglais(EXE_bEditionAnglaise());
         EXE_bSetFrancais(!MSG_bAnglais());
         return Done;
     }},
    {"VM_bInit", false, [](bool) { return VM_bInit(inst.instance), Done; }},
    {"QRINTERF_bRemplitTable", true, [](bool) { return done(QRINTERF_bRemplitTable(built_in_libraries())); }},
    {"QRINTERF_vDiffuseValeur", false,
     [](bool) { return QRINTERF_vDiffuseValeur(MSG_bAnglais() ? 1 : 0, 0), Done; }},
    {"MEM_bLitReglagesZones", false, [](bool) { return MEM_bLitReglagesZones(), Done; }},
    {"MENU_bCreeMenuEdition", false, [](bool) { return MENU_bCreeMenuEdition(), Done; }},
    {"DDE_vInitEtat", false, [](bool) { return DDE_vInitEtat(), Done; }},
    {"MENU_vInitTable", false, [](bool) { return MENU_vInitTable(inst.library_context), Done; }},
    {"ERR_vRazEmplacement", false, [](bool) { return ERR_vRazEmplacement(), Done; }},
    {"QRBIB3_RazTitreSuivant", false, [](bool) { return QRBIB3_RazTitreSuivant(), Done; }},
    {"FEN_vRazOuverture", false, [](bool) { return FEN_vRazOuverture(), Done; }},
    {"FEN_vRazTableMot", false, [](bool) { return FEN_vRazTableMot(inst.context), Done; }},
    {"FEN_vInitCourants", false, [](bool) { return FEN_vInitCourants(), Done; }},
    {"ARBRE_bEnregistreClasse", false,
     [](bool) { return ARBRE_bEnregistreClasse(inst.instance), Done; }},
    {"EURO_vInitTable", false, [](bool) { return EURO_vInitTable(), Done; }},
    {"MASQUE_vInitFormatsDate", false, [](bool) {
         return MASQUE_vInitFormatsDate(MASQUE_rIntl().date_separator, MASQUE_rIntl().time_separator), Done;
     }},
    {"CSpin::bEnregistre", false, [](bool) { return CSpin::bEnregistre(inst.instance), Done; }},
    {"CPotar::bEnregistre", false, [](bool) { return CPotar::bEnregistre(inst.instance), Done; }},
    {"CPotarRotatif::bEnregistreClasse", false,
     [](bool) { return CPotarRotatif::bEnregistreClasse(inst.instance), Done; }},
    {"OMBRE_bEnregistreClasse", false,
     [](bool) { return OMBRE_bEnregistreClasse(inst.instance), Done; }},
    {"OLEX_bInit", false, [](bool) { return OLEX_bInit(), Done; }},
    {"ALIAS_vSetFormatBooleen", false, [](bool) { return ALIAS_vSetFormatBooleen(1), Done; }},
    {"work buffer", true,
     [](bool) {
         // The last step of the start-up. If it fails, all the earlier steps have already run and
         // nothing is undone here; the caller's one-time end does that.
         inst.context->work_buffer =
             static_cast<std::uint8_t*>(MEM_pAlloue(kTailleBufferTravail, gmem::MoveableZero));
         return done(inst.context->work_buffer != nullptr);
     }},
};

// ---- The start list -------------------------------------------------------------

const Member kListeDemarrage[] = {
    {"FEN_bCreeTable", true, [](bool) { return done(FEN_bCreeTable(inst.context, 20)); }},
    {"FEN_vInitClasses", false, [](bool) { return FEN_vInitClasses(inst.instance), Done; }},
    {"EXE_SetContexte3", false,
     [](bool) {
         // GetModuleHandleA does not add a reference to the module, so this handle must not be
         // passed to FreeLibrary. It goes into the context at once, since the message library, two
         // steps of the list, and the cursors of TABLE_vInitCurseurs take it from there.
         const win::HMODULE own = win::GetModuleHandleA(EXE_pszGetNomModule(module::Runtime));
         EXE_SetContexte3(own);
         UTIL_pszRepertoireModule(EXE_pszGetNomModule(module::Runtime), inst.module_directory,
                                  sizeof inst.module_directory);
         return Done;
     }},
    {"EXE_vInitBibliMessages", false,
     [](bool) {
         // Needs the module directory and the module handle set by the step before. It fills
         // inst.library_context through the address it is given, which makes the context available
         // to the rest of the start-up.
         EXE_vInitBibliMessages(EXE_pszGetNomModule(module::Runtime), inst.module_directory,
                                &inst.library_context, inst.first_library_context,
                                inst.context->runtime_module);
         return Done;
     }},
    {"GetVersion", false,
     [](bool) {
         inst.context->start_word = 0;
         win::GetVersion();
         // Must be set before CHAMP_bInitClasses, the next member, which receives it when the
         // field classes are registered.
         inst.context->look_3d = 1;
         return Done;
     }},
    {"CHAMP_bInitClasses", true,
     [](bool) { return done(CHAMP_bInitClasses(inst.instance, inst.context->look_3d)); }},
    {"EVT_bInitFile", false, [](bool) { return EVT_bInitFile(200), Done; }},
    {"QRSTD_vInitConvert", false, [](bool) { return QRSTD_vInitConvert(), Done; }},
    {"EVT_nRegistreMsgRoulette", false,
     [](bool) {
         EVT_nRegistreMsgRoulette();
         EVT_vRazMsgTest();
         return Done;
     }},
    {"RUN_vInitTaille", false, [](bool) { return RUN_vInitTaille(), Done; }},
    {"UTIL_vAutoriseVideMessages", false,
     [](bool) { return UTIL_vAutoriseVideMessages(win::FALSE), Done; }},
    {"SAISIE_bInitEtatEdition", false, [](bool) { return SAISIE_bInitEtatEdition(), Done; }},
    {"CPLX_Init", false, [](bool) { return CPLX_Init(), Done; }},
    {"TABLE_vInitCurseurs", false,
     [](bool) { return TABLE_vInitCurseurs(inst.context->runtime_module), Done; }},
    {"FEN_vPurgeAppels", false, [](bool) { return FEN_vPurgeAppels(), Done; }},
    {"system key", false, [](bool) { return SAISIE_vInitInstance(inst.context), Done; }},
    {"ARBOR_bInit", true, [](bool) { return done(ARBOR_bInit(inst.context)); }},
    {"UTIL_vRazSablier", false, [](bool) { return UTIL_vRazSablier(), Done; }},
    {"GST_bInitTampon", false, [](bool) { return GST_bInitTampon(), Done; }},
    {"LISTE_InitCompteur", false, [](bool) { return LISTE_InitCompteur(), Done; }},
    {"CHAMP_InitSansEspace", false, [](bool) { return CHAMP_InitSansEspace(win::TRUE), Done; }},
    {"MDI_vRazEtat", false, [](bool) { return MDI_vRazEtat(), Done; }},
    {"TIMER_bInit", true, [](bool) { return done(TIMER_bInit(inst.instance)); }},
    {"EVT_vInit", false, [](bool) { return EVT_vInit(), Done; }},
    {"IMAGE_bInitPalette", false, [](bool) { return IMAGE_bInitPalette(inst.instance), Done; }},
    {"GDI_vInitCaches", false, [](bool) { return GDI_vInitCaches(), Done; }},
};

// ---- The end list ------------------------------------------------------------------

const Member kListeFin[] = {
    {"FEN_vFermeToutes", false,
     [](bool) { return FEN_vFermeToutes(inst.context ? inst.context->window_table : nullptr), Done; }},
    {"ARBOR_Termine", false, [](bool) { return ARBOR_Termine(inst.context), Done; }},
    {"TIMER_Termine", false, [](bool) { return TIMER_Termine(), Done; }},
    {"GST_LibereTampon", false, [](bool) { return GST_LibereTampon(), Done; }},
    {"QRSTD_vFinConvert", false, [](bool) { return QRSTD_vFinConvert(), Done; }},
    {"EVT_vTermine", false, [](bool) { return EVT_vTermine(), Done; }},
    {"FEN_vLibereClasses", false, [](bool) { return FEN_vLibereClasses(inst.instance), Done; }},
    {"GDI_vLibereCaches", false, [](bool) { return GDI_vLibereCaches(), Done; }},
    {"CHAMP_vTermineClasses", false, [](bool) { return CHAMP_vTermineClasses(), Done; }},
    {"EVT_vLibereFile", false, [](bool) { return EVT_vLibereFile(), Done; }},
    {"RUN_vFinTaille", false, [](bool) { return RUN_vFinTaille(), Done; }},
    // The image palette and loaded images, then the image library.
    {"IMAGE_vFinPalette", false,
     [](bool) {
         IMAGE_vFinPalette();
         IMAGE_vDechargeModule();
         return Done;
     }},
    {"SAISIE_LibereEtatEdition", false, [](bool) { return SAISIE_LibereEtatEdition(), Done; }},
    {"application end", false,
     [](bool) {
         // Comes last so that the windows are closed and the resources released before the quit
         // message is posted. PostQuitMessage returns at once; the message loop sees the request
         // later.
         if (inst.quit) win::PostQuitMessage(0);
         return Done;
     }},
};

// ---- Shared end members ----------------------------------------------------------------

Answer free_work_buffer(bool) {
    // An end can come when the start failed before there was a context. Clearing the pointer keeps
    // a second pass, from another end or from EXE_bLibereLigneInstance, from releasing the same
    // block again.
    if (inst.context) {
        MEM_Libere(inst.context->work_buffer);
        inst.context->work_buffer = nullptr;
    }
    return Done;
}

// Has to stay the last member of both end tables, because the work buffer, the end list and the
// window table are reached through the context. Afterwards EXE_pGetContexte answers null.
Answer free_context(bool) {
    MEM_Libere(inst.context);
    inst.context = nullptr;
    return Done;
}

// Runs after the end list, and clears the pointer so that EXE_pGetBibContexte no longer gives out
// a released context.
Answer end_messages(bool) {
    EXE_vTermineBibliMessages(inst.library_context);
    inst.library_context = nullptr;
    return Done;
}

// The one-time end lists this step twice under opposite tests of stop_running. When no analysis is
// open, it answers NotRun and leaves no line in the journal.
Answer close_analysis(bool) {
    if (!ALIAS_bAnalyseOuverte()) return NotRun;
    ALIAS_vFermeAnalyse(&inst.command);
    return Done;
}

Answer end_list(bool) {
    // The quit wish set by EXE_TermineInstance is passed along here, because
    // EXE_bTermineSousSystemes stores its own argument over inst.quit before running the list.
    EXE_bTermineSousSystemes(inst.instance, inst.context, inst.quit);
    return Done;
}

// ---- The one-time end -----------------------------------------------------------------

const Member kFinInstance[] = {
    {"MENU_vDetruitMenuEdition", false, [](bool) { return MENU_vDetruitMenuEdition(), Done; }},
    {"DDE_vTermine", false, [](bool) { return DDE_vTermine(), Done; }},
    {"ALIAS_vFermeAnalyse", false,
     [](bool i) { return inst.stop_running ? close_analysis(i) : NotRun; }},
    {"FEN_vSetCourante", false, [](bool) { return FEN_vSetCourante(nullptr), Done; }},
    {"FEN_vFinProjetRacine", false,
     [](bool) {
         FENCONTEXTE* root = ARBOR_pGetFenetreRacine();
         if (!root) return NotRun;
         FEN_vFinProjetRacine(root);
         return Done;
     }},
    {"ALIAS_vFermeAnalyse", false,
     [](bool i) { return inst.stop_running ? NotRun : close_analysis(i); }},
    {"EXE_bTermineSousSystemes", false, end_list},
    {"EXE_vFinProjetAnalyse", false, [](bool) { return EXE_vFinProjetAnalyse(), Done; }},
    {"EXE_vArreteModules", false, [](bool) { return EXE_vArreteModules(), Done; }},
    // The libraries of language functions end with the instance that filled
    // their table, so that their contexts are not left behind.
    {"QRINTERF_vTermineTable", false, [](bool) { return QRINTERF_vTermineTable(), Done; }},
    {"MEM_vZoneFinInstance", false, [](bool) { return MEM_vZoneFinInstance(), Done; }},
    {"BULLE_Termine", false, [](bool) { return BULLE_Termine(), Done; }},
    {"GDI_vLibereUser32", false, [](bool) { return GDI_vLibereUser32(), Done; }},
    {"EXE_LibereEnvironnement", false, [](bool) { return EXE_LibereEnvironnement(), Done; }},
    {"VM_vTermine", false, [](bool) { return VM_vTermine(), Done; }},
    {"MEM_vTermineTablePools", false, [](bool) { return MEM_vTermineTablePools(), Done; }},
    {"FEN_vDetruitTable", false, [](bool) { return FEN_vDetruitTable(inst.context), Done; }},
    {"OLEX_bLibereDll", false, [](bool) { return OLEX_bLibereDll(), Done; }},
    {"ARBRE_vLibereClasse", false, [](bool) { return ARBRE_vLibereClasse(inst.instance), Done; }},
    {"CPotar::Desenregistre", false, [](bool) { return CPotar::Desenregistre(inst.instance), Done; }},
    {"CPotarRotatif::bDesenregistreClasse", false,
     [](bool) { return CPotarRotatif::bDesenregistreClasse(inst.instance), Done; }},
    {"CSpin::Desenregistre", false, [](bool) { return CSpin::Desenregistre(inst.instance), Done; }},
    {"OMBRE_bDesenregistreClasse", false,
     [](bool) { return OMBRE_bDesenregistreClasse(inst.instance), Done; }},
    {"OLEX_vTermineConteneur", false, [](bool) { return OLEX_vTermineConteneur(), Done; }},
    {"work buffer", false, free_work_buffer},
    {"EXE_vTermineBibliMessages", false, end_messages},
    {"FIC_bTermineFichiers", false, [](bool) { return FIC_bTermineFichiers(), Done; }},
    {"EXECONTEXTE", false, free_context},
};

// ---- The full termination -----------------------------------------------------------------

const Member kTermine[] = {
    {"UTIL_vFinSablierForce", false, [](bool) { return UTIL_vFinSablierForce(), Done; }},
    {"MENU_vDetruitMenuEdition", false, [](bool) { return MENU_vDetruitMenuEdition(), Done; }},
    {"DDE_vTermine", false, [](bool) { return DDE_vTermine(), Done; }},
    {"ALIAS_vFermeAnalyse", false, close_analysis},
    {"EXE_bTermineSousSystemes", false, end_list},
    {"EXE_vFinProjetAnalyse", false, [](bool) { return EXE_vFinProjetAnalyse(), Done; }},
    {"EXE_vArreteModules", false, [](bool) { return EXE_vArreteModules(), Done; }},
    // The libraries of language functions end with the instance that filled
    // their table, so that their contexts are not left behind.
    {"QRINTERF_vTermineTable", false, [](bool) { return QRINTERF_vTermineTable(), Done; }},
    {"VM_bSetTerminaison", false, [](bool) { return VM_bSetTerminaison(win::TRUE), Done; }},
    {"BULLE_Termine", false, [](bool) { return BULLE_Termine(), Done; }},
    {"work buffer", false, free_work_buffer},
    {"MEM_vZoneFinInstance", false, [](bool) { return MEM_vZoneFinInstance(), Done; }},
    {"GDI_vLibereUser32", false, [](bool) { return GDI_vLibereUser32(), Done; }},
    {"EXE_LibereEnvironnement", false, [](bool) { return EXE_LibereEnvironnement(), Done; }},
    {"VM_vTermine", false, [](bool) { return VM_vTermine(), Done; }},
    {"OLEX_bLibereDll", false, [](bool) { return OLEX_bLibereDll(), Done; }},
    {"EXE_vTermineBibliMessages", false, end_messages},
    {"FIC_bTermineFichiers", false, [](bool) { return FIC_bTermineFichiers(), Done; }},
    {"ARBRE_vLibereClasse", false, [](bool) { return ARBRE_vLibereClasse(inst.instance), Done; }},
    {"EXECONTEXTE", false, free_context},
};

} // namespace

// ---- Process attach and detach ---------------------------------------------------------------

win::BOOL EXE_bInitProcessus() {
    // A failed allocation leaves a null pointer and a size of 0, and the attach still answers
    // TRUE, so users of either block must test for null.
    process.shared_text = static_cast<char*>(MEM_pAlloue(kTailleBlocPartage, gmem::SharedZero));
    process.shared_size = process.shared_text ? kTailleBlocPartage : 0;
    // The rows are asked for zeroed, so an empty row carries the identifier 0, which
    // EXE_bLibereLigneInstance refuses to look for.
    process.instance_table = static_cast<std::uint8_t*>(
        MEM_pAlloue(kLignesInstances * kTailleLigneInstance, gmem::SharedZero));
    FEN_bCreeRegistreHwnd();
    return win::TRUE;
}

void EXE_FinProcessus() {
    // Releases in the reverse order of the attach and clears each pointer, so the accessors below
    // answer null from then on.
    FEN_vLibereRegistreHwnd();
    MEM_Libere(process.instance_table);
    process.instance_table = nullptr;
    MEM_Libere(process.shared_text);
    process.shared_text = nullptr;
    process.shared_size = 0;
}

char* EXE_pszBlocPartage() {
    // The block belongs to the process: callers must not release it, and the pointer is good only
    // until EXE_FinProcessus.
    return process.shared_text;
}
std::uint8_t* EXE_pTableInstances() {
    return process.instance_table;
}

// ---- Start-up -----------------------------------------------------------------------------------

win::BOOL EXE_bInitInstance(std::uint32_t, win::HINSTANCE instance) {
    // Stored before the table runs, since members read the instance handle from here when they
    // register classes.
    inst.instance = instance;
    inst.first_library_context = 0;
    // A start begins an instance that is not ended yet, even when its first
    // step fails: the caller's one-time end then runs the whole end list, as
    // for any failed start, whatever instance ended before in the process.
    inst.ended = 0;
    return run_table("start", kDemarrage) ? win::TRUE : win::FALSE;
}

win::BOOL EXE_bInitSousSystemes(win::HINSTANCE instance, EXECONTEXTE* context,
                                std::uint32_t first_library_context) {
    // During a normal start these values are already in place. They are stored again so that a
    // direct call also works, because the members read the shared state and not these arguments.
    inst.instance = instance;
    inst.context = context;
    inst.first_library_context = first_library_context;
    // Refused before any member runs, as several of them write into the context without testing
    // it.
    if (!context) return win::FALSE;
    return run_table("start list", kListeDemarrage) ? win::TRUE : win::FALSE;
}

void EXE_vInitBibliMessages(const char* module_name, const char* module_directory,
                            BIBCONTEXTE** library_context, std::uint32_t first_library_context,
                            win::HMODULE module) {
    // The library part starts first, then its context, then the messages;
    // EXE_vTermineBibliMessages undoes them in the opposite order.
    BIB_vInit();
    *library_context = BIB_pCreeContexte(first_library_context, module);
    MSG_vInit(module_name, module_directory);
}

// ---- Ends
// ------------------------------------------------------------------------------------------

win::BOOL EXE_bTermineSousSystemes(win::HINSTANCE instance, EXECONTEXTE*, win::BOOL quit) {
    inst.instance = instance;
    // The wish to quit holds for this one run only. It is put back to FALSE afterwards, so that a
    // later end does not post a quit message by accident. The result of the table is not needed,
    // as none of its members is tested.
    inst.quit = quit;
    run_table("end list", kListeFin);
    inst.quit = win::FALSE;
    return win::TRUE;
}

void EXE_vTermineBibliMessages(BIBCONTEXTE* library_context) {
    // The messages are ended while the library context still exists, because they receive it as an
    // argument.
    MSG_vTermine(library_context);
    BIB_vLibereContexte(library_context);
    BIB_vTermine();
}

void EXE_TermineInstance(EXECONTEXTE*, int mode, win::BOOL quit) {
    // Mode 1 runs nothing, yet EXE_FinInstance still marks the instance as ended. After a call
    // with mode 1, a second call with mode 0 therefore returns 1 without running the end table.
    if (mode == 1) return;
    inst.quit = quit;
    run_table("end", kFinInstance);
}

std::uint32_t EXE_FinInstance(std::uint32_t, int mode) {
    // Makes the end happen once per start: only EXE_bInitInstance, or the start-up step that
    // clears the flag again, opens the way for another run.
    if (inst.ended) return 1;
    EXE_TermineInstance(inst.context, mode, win::FALSE);
    inst.ended = 1;
    return 1;
}

void EXE_Termine() {
    // If a member of the table leads back here, the inner call returns at once instead of running
    // the table inside itself. The mark is removed at the end so that a later instance can be
    // terminated too.
    if (inst.terminating) return;
    inst.terminating = 1;
    run_table("termination", kTermine);
    inst.terminating = 0;
    // The instance is gone: a later one-time end has nothing left to end.
    inst.ended = 1;
}

std::uint32_t EXE_bLibereLigneInstance(std::uint32_t id) {
    std::uint8_t* rows = process.instance_table;
    // Identifier 0 is that of an empty row; without this test it would match the unused rows and
    // run the end list for each of them.
    if (!rows || id == 0) return 0;
    for (int i = 0; i < kLignesInstances; ++i) {
        std::uint8_t* row = rows + i * kTailleLigneInstance;
        // The identifier is put together byte by byte, lowest first, so the row needs no
        // alignment. Bytes 8 to 11 holding 0x34, 0x12, 0, 0 give 0x1234.
        const std::uint32_t row_id = std::uint32_t(row[8]) | std::uint32_t(row[9]) << 8 |
                                     std::uint32_t(row[10]) << 16 | std::uint32_t(row[11]) << 24;
        // The search goes on after a match, so every row with this identifier is cleared. The
        // answer is 0 whether or not one was found.
        if (row_id != id) continue;
        // No path of this runtime fills a row; a filled one would own a block
        // that this process cannot name, so only the row is cleared.
        free_work_buffer(false);
        // The identifier is passed as the instance handle, which EXE_bTermineSousSystemes stores,
        // so EXE_hGetInstance answers it from then on. The context itself is not released here.
        EXE_bTermineSousSystemes(id, inst.context, win::FALSE);
        std::memset(row, 0, kTailleLigneInstance);
    }
    return 0;
}

// ---- Edition and flags
// ----------------------------------------------------------------------------

win::BOOL EXE_bEditionDeMarqueur(const char* marker) {
    // A null marker counts as length 0. The length test must come before the two reads, because
    // with fewer than 2 characters n - 2 would wrap round to a huge index. The comparison takes
    // capitals only.
    const std::size_t n = marker ? std::strlen(marker) : 0;
    return n >= 2 && marker[n - 2] == 'U' && marker[n - 1] == 'S' ? win::TRUE : win::FALSE;
}

// The build's marker decides, unless the environment asks for the English
// edition (QX_ENGLISH set to anything but "" or "0"), so that a host or tool
// of the French build can run in English.
win::BOOL EXE_bEditionAnglaise() {
    const char* asked = std::getenv("QX_ENGLISH");
    // Only the exact text "0" means no: "00" or "no" asks for English just as "1" does.
    if (asked && *asked && std::strcmp(asked, "0") != 0)
        return win::TRUE;
    return EXE_bEditionDeMarqueur(seams().marker.c_str());
}

void EXE_RazContexteCommande() {
    inst.command = CMDCONTEXTE{};
    // Must follow the reset, which would wipe it. Replies start out in the same place as the
    // command text, so writing a reply there replaces the command.
    inst.command.reply = inst.command.command;
}

CMDCONTEXTE* EXE_pGetContexteCommande() {
    // Never null, and the address is the same for each instance in the process; a new start only
    // resets the contents.
    return &inst.command;
}
EXECONTEXTE* EXE_pGetContexte() {
    // Null before a start and after an end, so code that can run at those times has to test it, as
    // the hourglass does.
    return inst.context;
}
void EXE_vSetInstance(win::HINSTANCE instance) {
    inst.instance = instance;
}
win::HINSTANCE EXE_hGetInstance() {
    return inst.instance;
}

void EXE_SetContexte3(win::HMODULE module) {
    // Without a context the handle is dropped silently; a context created later does not receive
    // it.
    if (inst.context) inst.context->runtime_module = module;
}

void EXE_SetArretEnCours(win::BOOL on) {
    inst.stop_running = on ? 1 : 0;
}
win::BOOL EXE_bArretEnCours() {
    return inst.stop_running;
}

win::BOOL EXE_bSetFrancais(win::BOOL french) {
    // The former value is answered so that a caller can switch for a while and then put it back.
    const win::BOOL previous = inst.command.french;
    inst.command.french = french ? 1 : 0;
    return previous;
}

win::BOOL EXE_bFrancais() {
    return inst.command.french;
}
win::BOOL OLEX_bModuleCharge() {
    return inst.ole_loaded;
}
BIBCONTEXTE* EXE_pGetBibContexte() {
    return inst.library_context;
}

namespace instance_test {
const std::vector<std::string>& journal() {
    // This is the live list, which grows while tables run; copy it to compare two moments.
    return seams().journal;
}
void clear_journal() {
    seams().journal.clear();
}
void fail_member(const std::string& name) {
    // The name is matched without its table, so it applies wherever a member has it, and it stays
    // in force until it is replaced or reset.
    seams().failing = name;
}
void set_edition_marker(const std::string& marker) {
    seams().marker = marker;
}
void reset() {
    // Assigns into the same object, so a reference obtained from journal() stays valid and sees an
    // empty list. The marker returns to that of the build.
    seams() = TestSeams{};
}
} // namespace instance_test

} // namespace qx
