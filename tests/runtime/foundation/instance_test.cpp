// Instance start-up and shut-down through the exports, as a host calls them.
#include "support/host.h"

#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "windows/description_library.h"

#include <algorithm>
#include <vector>

namespace {

using qx::instance_test::journal;
using Lines = std::vector<std::string>;

// Journal lines of the members run from the start list, in running order. The tests compare the
// journal as a whole, so a member added, dropped or moved in the start must change here too.
const Lines kStartList = {
    "start list/FEN_bCreeTable",
    "start list/FEN_vInitClasses",
    "start list/EXE_SetContexte3",
    "start list/EXE_vInitBibliMessages",
    "start list/GetVersion",
    "start list/CHAMP_bInitClasses",
    "start list/EVT_bInitFile",
    "start list/QRSTD_vInitConvert",
    "start list/EVT_nRegistreMsgRoulette",
    "start list/RUN_vInitTaille",
    "start list/UTIL_vAutoriseVideMessages",
    "start list/SAISIE_bInitEtatEdition",
    "start list/CPLX_Init",
    "start list/TABLE_vInitCurseurs",
    "start list/FEN_vPurgeAppels",
    "start list/system key",
    "start list/ARBOR_bInit",
    "start list/UTIL_vRazSablier",
    "start list/GST_bInitTampon",
    "start list/LISTE_InitCompteur",
    "start list/CHAMP_InitSansEspace",
    "start list/MDI_vRazEtat",
    "start list/TIMER_bInit",
    "start list/EVT_vInit",
    "start list/IMAGE_bInitPalette",
    "start list/GDI_vInitCaches",
};

// Builds the complete journal of a successful start: the steps before the list, the list itself,
// then the steps after it. The prefix tells them apart, "start/" for a direct step and "start
// list/" for a list member, so a member moved from one group to the other fails the comparison
// even if its place in time is the same.
Lines expected_start() {
    Lines l = {"start/EXECONTEXTE",
               "start/EXE_RazContexteCommande",
               "start/OLEX_bChargeDll",
               "start/BULLE_bInit",
               "start/LISTE_SetLimitesElement",
               "start/GDI_pChargeSetScrollInfo",
               "start/FIC_bInitFichiers",
               "start/EXE_bInitSousSystemes"};
    l.insert(l.end(), kStartList.begin(), kStartList.end());
    const Lines rest = {"start/EXE_SetArretEnCours",
                        "start/UTIL_vSablierEmpile",
                        "start/MEM_vInitTablePools",
                        "start/FEN_vSetRegistreHwnd",
                        "start/EXE_bDemarreModules",
                        "start/MSG_bSetAnglais",
                        "start/VM_bInit",
                        "start/QRINTERF_bRemplitTable",
                        "start/QRINTERF_vDiffuseValeur",
                        "start/MEM_bLitReglagesZones",
                        "start/MENU_bCreeMenuEdition",
                        "start/DDE_vInitEtat",
                        "start/MENU_vInitTable",
                        "start/ERR_vRazEmplacement",
                        "start/QRBIB3_RazTitreSuivant",
                        "start/FEN_vRazOuverture",
                        "start/FEN_vRazTableMot",
                        "start/FEN_vInitCourants",
                        "start/ARBRE_bEnregistreClasse",
                        "start/EURO_vInitTable",
                        "start/MASQUE_vInitFormatsDate",
                        "start/CSpin::bEnregistre",
                        "start/CPotar::bEnregistre",
                        "start/CPotarRotatif::bEnregistreClasse",
                        "start/OMBRE_bEnregistreClasse",
                        "start/OLEX_bInit",
                        "start/ALIAS_vSetFormatBooleen",
                        "start/work buffer"};
    l.insert(l.end(), rest.begin(), rest.end());
    return l;
}

// Members of the end list in running order. It is not the start list reversed: ARBOR_Termine comes
// before TIMER_Termine, just as ARBOR_bInit comes before TIMER_bInit.
const Lines kEndList = {
    "end list/FEN_vFermeToutes",
    "end list/ARBOR_Termine",
    "end list/TIMER_Termine",
    "end list/GST_LibereTampon",
    "end list/QRSTD_vFinConvert",
    "end list/EVT_vTermine",
    "end list/FEN_vLibereClasses",
    "end list/GDI_vLibereCaches",
    "end list/CHAMP_vTermineClasses",
    "end list/EVT_vLibereFile",
    "end list/RUN_vFinTaille",
    "end list/IMAGE_vFinPalette",
    "end list/SAISIE_LibereEtatEdition",
    "end list/application end",
};

// Builds the journal of a complete end in the same way. The execution context, the first step of
// the start, is the last thing released, as the members before it may still need it. Failing
// starts are checked against this same list.
Lines expected_end() {
    Lines l = {"end/MENU_vDetruitMenuEdition", "end/DDE_vTermine", "end/FEN_vSetCourante",
               "end/EXE_bTermineSousSystemes"};
    l.insert(l.end(), kEndList.begin(), kEndList.end());
    const Lines rest = {"end/EXE_vFinProjetAnalyse",
                        "end/EXE_vArreteModules",
                        "end/QRINTERF_vTermineTable",
                        "end/MEM_vZoneFinInstance",
                        "end/BULLE_Termine",
                        "end/GDI_vLibereUser32",
                        "end/EXE_LibereEnvironnement",
                        "end/VM_vTermine",
                        "end/MEM_vTermineTablePools",
                        "end/FEN_vDetruitTable",
                        "end/OLEX_bLibereDll",
                        "end/ARBRE_vLibereClasse",
                        "end/CPotar::Desenregistre",
                        "end/CPotarRotatif::bDesenregistreClasse",
                        "end/CSpin::Desenregistre",
                        "end/OMBRE_bDesenregistreClasse",
                        "end/OLEX_vTermineConteneur",
                        "end/work buffer",
                        "end/EXE_vTermineBibliMessages",
                        "end/FIC_bTermineFichiers",
                        "end/EXECONTEXTE"};
    l.insert(l.end(), rest.begin(), rest.end());
    return l;
}

// Keeps the lines that begin with the prefix, in journal order. rfind with position 0 can match
// only at the beginning, so "start" selects both "start/" and "start list/", and "end" selects
// both end groups but none of the "termination/" lines.
Lines lines_of(const std::string& table_prefix) {
    Lines out;
    for (const auto& l : journal())
        if (l.rfind(table_prefix, 0) == 0) out.push_back(l);
    return out;
}

const char* kKernelError = "Erreur d'initialisation du noyau de Quilex";

TEST(Instance, StartsAndEndsInTheOrderOfItsLists) {
    qxtest::Host host;
    ASSERT_NE(host.runtime, 0u);
    // Counted once the host exists, so the blocks taken at process attach are part of the baseline
    // and only what the instance itself allocates must be gone after its end.
    const std::size_t blocks = win::global_blocks_live();
    qx::instance_test::clear_journal();
    ASSERT_EQ(host.init4(nullptr), 1u);
    EXPECT_EQ(journal(), expected_start());
    ASSERT_NE(qx::EXE_pGetContexte(), nullptr);
    EXPECT_NE(qx::EXE_pGetContexte()->work_buffer, nullptr);
    EXPECT_EQ(qx::EXE_pGetContexte()->look_3d, 1u);
    EXPECT_EQ(qx::EXE_pGetContexte()->tree_capacity, 20);
    EXPECT_NE(qx::EXE_pGetContexte()->runtime_module, 0u);
    EXPECT_EQ(qxtest::boxes_with(kKernelError), 0);

    qx::instance_test::clear_journal();
    EXPECT_EQ(host.fin(), 1u);
    EXPECT_EQ(journal(), expected_end());
    EXPECT_EQ(qx::EXE_pGetContexte(), nullptr);
    EXPECT_EQ(win::global_blocks_live(), blocks);

    qx::instance_test::clear_journal();
    // Ending an instance that is already ended still answers 1, but runs no member.
    EXPECT_EQ(host.fin(), 1u);
    EXPECT_TRUE(journal().empty());
}

// The second end must go through the full list again, so nothing from the first instance may make
// the start or the end skip a step.
TEST(Instance, StartsAgainAfterAnEnd) {
    qxtest::Host host;
    const std::size_t blocks = win::global_blocks_live();
    ASSERT_EQ(host.init(), 1u);
    ASSERT_EQ(host.fin(), 1u);
    ASSERT_EQ(host.init(), 1u);
    EXPECT_NE(qx::EXE_pGetContexte(), nullptr);
    qx::instance_test::clear_journal();
    ASSERT_EQ(host.fin(), 1u);
    EXPECT_EQ(journal(), expected_end());
    EXPECT_EQ(win::global_blocks_live(), blocks);
}

// One step to make fail. in_start_list says whether it belongs to the start list, which decides if
// the kernel error box is expected: FEN_bCreeTable shows it once, EXE_bDemarreModules does not
// show it.
struct Fault {
    const char* member;
    bool in_start_list;
};

class InstanceFault : public ::testing::TestWithParam<Fault> {
protected:
    void start_failing_and_check_the_end(const qxtest::Host& host);
};

// A start with the member failing answers 0 after ending the instance whole,
// leaving no memory behind.
void InstanceFault::start_failing_and_check_the_end(const qxtest::Host& host) {
    // Global blocks and arena blocks are counted separately and both must return to these values,
    // since a leak in one would not show in the other.
    const std::size_t blocks = win::global_blocks_live();
    const std::size_t arena_blocks = win::arena::stats().live_blocks;
    // The fault has to be set before the start, and the journals cleared after any earlier
    // instance, so that what is read below comes from the failing start alone.
    qx::instance_test::fail_member(GetParam().member);
    qx::instance_test::clear_journal();
    win::msgbox::clear_journal();

    EXPECT_EQ(host.init4(nullptr), 0u);

    // The start stopped at the failing member.
    const Lines start = lines_of("start");
    ASSERT_FALSE(start.empty());
    EXPECT_NE(start.back().find(GetParam().member), std::string::npos);
    // Every end member ran exactly once.
    Lines end = lines_of("end");
    Lines expected = expected_end();
    EXPECT_EQ(end, expected);
    EXPECT_EQ(qxtest::boxes_with(kKernelError), GetParam().in_start_list ? 1 : 0);
    EXPECT_EQ(win::global_blocks_live(), blocks);
    EXPECT_EQ(win::arena::stats().live_blocks, arena_blocks);

    // The instance is ended: a FinInstance does nothing more.
    qx::instance_test::clear_journal();
    EXPECT_EQ(host.fin(), 1u);
    EXPECT_TRUE(journal().empty());
}

TEST_P(InstanceFault, EndsCleanlyAndAnswersZero) {
    qxtest::Host host;
    start_failing_and_check_the_end(host);
}

// An instance ended earlier in the process changes nothing: the failing
// start is ended whole all the same, even when it fails at its first step.
TEST_P(InstanceFault, EndsTheSameAfterAnEarlierInstanceEnded) {
    // The first instance goes through a full start and end, so its pointers and flags have been
    // used once before the fault is set.
    qxtest::Host host;
    ASSERT_EQ(host.init(), 1u);
    ASSERT_EQ(host.fin(), 1u);
    start_failing_and_check_the_end(host);
}

// The chosen members go from the first step, EXECONTEXTE, to the last, the work buffer, with list
// members and direct steps in between, so the end is tried after nearly nothing and after nearly
// everything was set up.
INSTANTIATE_TEST_SUITE_P(
    TestedMembers, InstanceFault,
    ::testing::Values(Fault{"EXECONTEXTE", false}, Fault{"FEN_bCreeTable", true},
                      Fault{"CHAMP_bInitClasses", true}, Fault{"ARBOR_bInit", true},
                      Fault{"TIMER_bInit", true}, Fault{"EXE_bDemarreModules", false},
                      Fault{"QRINTERF_bRemplitTable", false}, Fault{"work buffer", false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "work buffer" becomes
        // "work_buffer".
        std::string n = info.param.member;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(Instance, FileLayerNotStartedShowsMessage61AndGoesOn) {
    qxtest::Host host;
    // Unlike the members of the fault suite, this one failing does not stop the start: init still
    // answers 1 and the user gets an information box, flag 64, that names both libraries.
    qx::instance_test::fail_member("FIC_bInitFichiers");
    win::msgbox::clear_journal();
    ASSERT_EQ(host.init(), 1u);
    ASSERT_EQ(win::msgbox::journal().size(), 1u);
    const auto& box = win::msgbox::journal()[0];
    EXPECT_EQ(box.flags, 64u);
    EXPECT_NE(box.text.find("QX551FIC.DLL"), std::string::npos);
    EXPECT_NE(box.text.find("QX553EXE.DLL"), std::string::npos);
    EXPECT_EQ(host.fin(), 1u);
}

TEST(Instance, MissingDescriptionLibraryEndsTheProgramWithMessage549) {
    qxtest::Host host;
    // Sends the search for modules to the host's data directory, where the description library is
    // not found.
    win::modules::set_module_directory(host.data_dir());
    win::msgbox::clear_journal();
    qx::instance_test::clear_journal();
    // The end of the process arrives here as a ProcessExit exception, which lets the test look at
    // the state the program would have left behind. Coming back from init normally is the failure.
    try {
        host.init();
        FAIL() << "the program went on without its description library";
    } catch (const win::ProcessExit& e) {
        EXPECT_EQ(e.text, "Fin d'ex\351cution. Retour au syst\350me");
    }
    // The module directory is put back before the assertions below, as an ASSERT that fails leaves
    // the test at once and would pass the setting on to later tests.
    win::modules::set_module_directory("");
    ASSERT_EQ(qxtest::boxes_with("La dll QX553QXW.DLL n'a pas \351t\351 trouv\351e."), 1);
    EXPECT_EQ(qxtest::boxes_with("DLL file QX553QXW.DLL is not found."), 1);
    // The message's box, then the system's box of the fatal end.
    const auto& boxes = win::msgbox::journal();
    ASSERT_GE(boxes.size(), 2u);
    // The message's own box is the last but one, with the warning icon, flag 48; the system's box
    // comes after it.
    EXPECT_EQ(boxes[boxes.size() - 2].flags, 48u);
    EXPECT_EQ(boxes.back().caption, "Fatal Application Exit");
    // The full termination ran once, through the end list.
    EXPECT_EQ(lines_of("termination/EXE_bTermineSousSystemes").size(), 1u);
    EXPECT_EQ(lines_of("end list/FEN_vFermeToutes").size(), 1u);
    EXPECT_EQ(qx::EXE_pGetContexte(), nullptr);
    qx::instance_test::clear_journal();
    // The fatal end has already ended the instance, so the host's own end call finds nothing to
    // do.
    EXPECT_EQ(host.fin(), 1u);
    EXPECT_TRUE(journal().empty());
}

TEST(Instance, ProcessAttachAndDetachLeaveNoBlock) {
    // Lives outside the inner scope because the detach happens when the host is destroyed, and the
    // count has to be compared after that.
    std::size_t before = 0;
    {
        qxtest::Host host;
        before = host.blocks_before_attach();
        // The shared text block, the instance table and the registry of window
        // handles (its header and its records).
        EXPECT_EQ(host.blocks_after_attach(), before + 4);
        ASSERT_NE(qx::EXE_pszBlocPartage(), nullptr);
        ASSERT_NE(qx::EXE_pTableInstances(), nullptr);
        // Instance numbers that are not in the table are answered with 0 and change nothing.
        auto terminate = host.entry<std::uint32_t (*)(std::uint32_t)>("bTermineInstance");
        EXPECT_EQ(terminate(0), 0u);
        EXPECT_EQ(terminate(12345), 0u);
    }
    EXPECT_EQ(win::global_blocks_live(), before);
}

// The edition is read from the last two letters of the marker, and case matters: "US" is English,
// "us" is not. "553J00001U" has the same length but ends in "1U", so a test on the final U or on
// the length alone would not do.
TEST(Instance, EditionFromTheMarker) {
    struct Case {
        const char* marker;
        bool english;
    } cases[] = {{"VersionVI: 553J0001US", true},
                 {"VersionVI: 553J0001us", false},
                 {"VersionVI: 553J00001U", false},
                 {"VersionVI: 553J0001FR", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(qx::EXE_bEditionDeMarqueur(c.marker) != 0, c.english) << c.marker;
}

TEST(Instance, EnglishEditionSetsTheLanguageFlags) {
    qxtest::Host host;
    // Set before the start, which is when the language is chosen; the flags are then read from the
    // running instance.
    qx::instance_test::set_edition_marker("VersionVI: 553J0001US");
    ASSERT_EQ(host.init(), 1u);
    EXPECT_TRUE(qx::MSG_bAnglais());
    EXPECT_FALSE(qx::EXE_bFrancais());
    EXPECT_EQ(qx::EXE_pGetContexteCommande()->reply, qx::EXE_pGetContexteCommande()->command);
    host.fin();
}

} // namespace

namespace {

TEST(Instance, StartsAndEndsTheDescriptionLibrary) {
    qxtest::Host host;
    ASSERT_EQ(host.init(), 1u);
    // GetModuleHandleA takes no reference of its own, so the count of 1 checked below is the one
    // the runtime holds. LoadLibraryA here would make it 2 and hide a missing release.
    const win::HMODULE qxw = win::GetModuleHandleA("QX553QXW.DLL");
    ASSERT_NE(qxw, 0u);
    auto instances =
        reinterpret_cast<int (*)()>(win::GetProcAddress(qxw, "QXQXW_nInstancesActives"));
    auto started = reinterpret_cast<int (*)()>(win::GetProcAddress(qxw, "QXQXW_bModuleDemarre"));
    ASSERT_NE(instances, nullptr);
    EXPECT_EQ(instances(), 1);
    EXPECT_EQ(started(), 1);
    const auto& handles = qx::FEN_HandlesDescription();
    EXPECT_EQ(handles.mode, 1u);
    EXPECT_EQ(handles.other, 5u);
    EXPECT_NE(qx::FEN_pEntreeDescription("QXQXW_pGetObj"), nullptr);
    EXPECT_EQ(win::modules::reference_count(qxw), 1);
    // The library ends with the instance and is freed.
    host.fin();
    // After the end an entry is no longer given out. A pointer kept from before would lead into a
    // freed library.
    EXPECT_EQ(qx::FEN_pEntreeDescription("QXQXW_pGetObj"), nullptr);
    EXPECT_EQ(win::modules::reference_count(qxw), 0);
}

TEST(Instance, EveryEntryOfTheDescriptionLibraryIsExported) {
    qxtest::Host host;
    // No instance is started here, so the test loads the library itself and gives its reference
    // back at the end. The name table is checked entry by entry, and a failure prints the missing
    // name.
    const win::HMODULE qxw = win::LoadLibraryA("QX553QXW.DLL");
    ASSERT_NE(qxw, 0u);
    for (std::size_t i = 0; i < qx::kNbEntreesDescription; ++i)
        EXPECT_NE(win::GetProcAddress(qxw, qx::kEntreesDescription[i]), nullptr)
            << qx::kEntreesDescription[i];
    win::FreeLibrary(qxw);
}

} // namespace
