// Projects started from the host: the order of the runs (the start code, the
// first window opened and its initialisation code, the end code after it)
// noted by a library function that the project's and the window's procedures
// call, the project's end, the version check, the errors of a start and a
// good start after a failed one.
#include "support/test_libs.h"
#include "build.h"
#include "support/host.h"

#include "language/registry/library_registry.h"
#include "layer/drive_map.h"
#include "windows/description_files.h"
#include "windows/pending.h"
#include "windows/project.h"
#include "windows/project_start.h"
#include "windows/resumable_calls.h"
#include "windows/window_close.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A project whose start and end procedures note their runs through library
// 13's function (code 13 x 256 + 1).
std::string project_source(const std::string& name, int version) {
    // Only the name and the version vary. The listing sits in a triple-quoted block, so its quotes
    // and line breaks need no escaping. Each procedure pushes its own process word and calls 3329
    // with one argument, which is how "INP" and "FEP" get into the log.
    return "[project]\nname = \"" + name + "\"\nfirst_window = \"FIRST\"\ncode_version = " + std::to_string(version) +
           "\nprocesses = { INP = \"" + name + "_START\", FEP = \"" + name + "_END\" }\n"
           "[[procedure]]\nlisting = \"\"\"\n"
           ".proc " + name + "_START\n    .notfunc\n    PUSHSTR \"INP\"\n    CALLF 3329, 1\n    END\n.end\n"
           ".proc " + name + "_END\n    .notfunc\n    PUSHSTR \"FEP\"\n    CALLF 3329, 1\n    END\n.end\n"
           "\"\"\"\n";
}

// Fixture with a host, a T: drive over a fresh build of the descriptions, and the log of the
// tracing library. The tests reach projects by T: names, so none of them depends on where the data
// directory lies.
class Project : public ::testing::Test {
protected:
    using Projet = std::uint32_t (*)(char*, void*, std::uint32_t, const char*);
    // The order matters: the descriptions are written, then built into the same directory, then
    // the host starts, then T: is mapped, and last the library is loaded and its two functions are
    // looked up.
    void SetUp() override {
        dir = host.data_dir() + "/t";
        fs::create_directories(dir);
        std::ofstream(dir + "/good.toml") << project_source("GOOD", 49);
        // Differs from GOOD by its name and by version 48 instead of 49, so a refusal of OLD can
        // only come from the version.
        std::ofstream(dir + "/old.toml") << project_source("OLD", 48);
        // By the same code rule 4865 is 19 x 256 + 1, a function of library 19, while this set-up
        // loads only the library found under 13. No first window is named either.
        std::ofstream(dir + "/bad.toml") << "[project]\nname = \"BAD\"\nprocesses = { INP = \"BAD_START\" }\n"
                                            "[[procedure]]\nlisting = \".proc BAD_START\\n.notfunc\\nCALLF 4865, 0\\nEND\\n.end\\n\"\n";
        std::ofstream(dir + "/w.toml") << "[window]\nname = \"FIRST\"\nprocesses = { INF = \"FIRST_INIT\" }\n"
                                          "[[procedure]]\nlisting = \"\"\"\n.proc FIRST_INIT\n    .notfunc\n"
                                          "    PUSHSTR \"INF\"\n    CALLF 3329, 1\n    END\n.end\n\"\"\"\n";
        // Written straight to its final extension, past the builder: the opener finds a file of
        // the right name whose content it cannot take.
        std::ofstream(dir + "/NOTDESC.QXP") << "not a description";
        std::string out, err;
        ASSERT_EQ(qxpack::build({{dir + "/good.toml", dir + "/old.toml", dir + "/bad.toml", dir + "/w.toml"}, dir, ""}, &out, &err), 0)
            << err;
        win::msgbox::clear_journal();
        ASSERT_EQ(host.init4(nullptr), 1u);
        ASSERT_TRUE(win::map_drive('T', dir));
        win::modules::set_search_directories({::test::test_lib_dir()});
        int error = 0;
        ASSERT_TRUE(qx::QRINTERF_bChargeLibrairie("QxTrace.dll", &error)) << win::modules::last_load_error();
        // The library is fetched by the number its function codes carry, 13, not by its file name.
        const win::HMODULE lib = qx::QRINTERF_pGetLibrairie(13)->module;
        log = reinterpret_cast<const char* (*)()>(win::GetProcAddress(lib, "qxtrace_log"));
        clear = reinterpret_cast<void (*)()>(win::GetProcAddress(lib, "qxtrace_clear"));
        ASSERT_TRUE(log && clear);
        // The log belongs to the library and not to the fixture, so it is emptied here rather than
        // relied on to be empty.
        clear();
        // The first window is modal: with an idle call-back its loop hands
        // back on an idle pass with an empty queue, the window left open.
        host.entry<void (*)(void (*)())>("SetonIDLECallBack")(+[] {});
    }
    // The host ends first, while T: and the library search path still stand; a project left open
    // by a test is ended at that point.
    void TearDown() override {
        host.fin();
        win::modules::set_search_directories({});
        win::unmap_drive('T');
    }
    // Starts through the exported entry, as a host program would. The answer is 1 for a start that
    // went through and 0 for one that failed; an empty name ends the open project and also answers
    // 1.
    std::uint32_t start(const char* name) {
        char reply[256] = {};
        return host.entry<Projet>("EXE_Projet")(reply, nullptr, 0, name);
    }
    qxtest::Host host;
    std::string dir;
    const char* (*log)() = nullptr;
    void (*clear)() = nullptr;
};

// In each log entry the word before the colon is the process and the word after it the window open
// at that moment. INP has none yet, and FEP still finds FIRST because the idle pass left it open.
TEST_F(Project, TheStartCodeRunsBeforeTheFirstWindowIsAskedForAndTheEndCodeAfterIt) {
    EXPECT_EQ(start("T:\\GOOD"), 1u);
    EXPECT_STREQ(log(), "INP:;INF:FIRST;FEP:FIRST;");
    // The project stays open until it is ended: by the instance's end, or by
    // a start with no name.
    ASSERT_NE(qx::ARBOR_pGetFenetreRacine(), nullptr);
    EXPECT_TRUE(qx::EXE_bProjetOuvert());
    EXPECT_TRUE(qx::FEN_bApplicationOuverte());
    EXPECT_EQ(start(""), 1u);
    EXPECT_EQ(qx::ARBOR_pGetFenetreRacine(), nullptr);
    EXPECT_FALSE(qx::EXE_bProjetOuvert());
    EXPECT_FALSE(qx::FEN_bApplicationOuverte());
    // Entries add up from start to start; without this the log would hold both runs and the second
    // comparison would fail.
    clear();
    EXPECT_EQ(start("T:\\GOOD.QXP"), 1u) << "a project that ended can start again";
    EXPECT_STREQ(log(), "INP:;INF:FIRST;FEP:FIRST;");
}

TEST_F(Project, TheEndCodeRunsWhenTheFirstWindowHasClosed) {
    // The idle pass closes the first window: its modal loop ends with it, and
    // the end code finds no window open.
    host.entry<void (*)(void (*)())>("SetonIDLECallBack")(+[] {
        // The call-back is a plain function pointer and can capture nothing, so it asks the tree
        // for the window on each pass. Once the window is closed a further pass finds none and
        // returns.
        qx::FENCONTEXTE* w = qx::ARBOR_pGetPremiereFenetre();
        if (!w) return;
        qx::APPELDIFFERE record{};
        const std::int16_t filled =
            qx::ARBOR_nFermeFenetre(w->tree_node, w->tree_node, win::FALSE, win::FALSE, 0, &record);
        // SousEtape means the close was only prepared in the record; it has to be run here to take
        // effect. Any other answer leaves nothing to run.
        if (filled == qx::pas::SousEtape)
            qx::FEN_nAppelleSynchrone(qx::FEN_pGetCouranteValide(qx::FEN_pTable()), filled, win::TRUE, &record);
    });
    EXPECT_EQ(start("T:\\GOOD"), 1u);
    // The same project as in the test above, but FEP now has no name after its colon: the window
    // was gone before the end code ran.
    EXPECT_STREQ(log(), "INP:;INF:FIRST;FEP:;");
    EXPECT_EQ(qx::ARBOR_pGetPremiereFenetre(), nullptr);
}

TEST_F(Project, AnErrorInTheStartCodeFailsTheStart) {
    // The error box needs an answer for the start to go on, so OK is given for it; the responder
    // is taken away again right after, as it is not part of the fixture.
    win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
    EXPECT_EQ(start("T:\\BAD"), 0u);
    win::msgbox::set_responder(nullptr);
    // The accent is written in octal because such an escape ends after three digits; a hexadecimal
    // one would swallow the "d" that follows.
    EXPECT_EQ(qxtest::boxes_with("Erreur dans la proc\351dure 'BAD_START'"), 1) << "the error was shown";
    EXPECT_EQ(qx::ARBOR_pGetPremiereFenetre(), nullptr) << "no window was opened";
}

TEST_F(Project, ASecondProjectWhileOneRunsIsFatal) {
    ASSERT_EQ(start("T:\\GOOD"), 1u);
    EXPECT_THROW(start("T:\\GOOD"), win::ProcessExit);
    EXPECT_EQ(qxtest::boxes_with("Avant d'ouvrir un nouveau projet il faut fermer le pr\351c\351dent."), 1);
}

TEST_F(Project, AVersionMismatchAnswersItsErrorWithNothingLoaded) {
    // The opener is called directly first to see its exact answer, which the exported start
    // reduces to 0.
    EXPECT_EQ(qx::EXE_bOuvreProjet("T:\\OLD", win::TRUE, nullptr), qx::ouvre_projet::MauvaiseVersion);
    EXPECT_FALSE(qx::EXE_bProjetOuvert());
    EXPECT_EQ(qx::EXE_pGetProjet(), nullptr);
    EXPECT_EQ(start("T:\\OLD"), 0u);
    // One box for the two attempts together, the direct opening and the start.
    EXPECT_EQ(qxtest::boxes_with("Projet incompatible (Q-Langage) T:\\OLD."), 1);
    EXPECT_STREQ(log(), "") << "no code ran";
    EXPECT_EQ(qx::ARBOR_pGetFenetreRacine(), nullptr);
    // A failed start is followed by a good one.
    EXPECT_EQ(start("T:\\GOOD"), 1u);
    EXPECT_STREQ(log(), "INP:;INF:FIRST;FEP:FIRST;");
}

TEST_F(Project, EachFailureOfTheOpenerIsItsLanguageError) {
    struct Case {
        const char* name;
        int answer;
        // Each text carries the name that was asked for. The journal is not cleared between the
        // cases, so this is what keeps their counts of one apart.
        const char* text;
    } cases[] = {
        {"T:\\NONE", qx::ouvre_projet::Absent, "Nom du programme inconnu : T:\\NONE."},
        {"T:\\NOTDESC", qx::ouvre_projet::Absent, "Nom du programme inconnu : T:\\NOTDESC."},
        {"T:\\FIRST.QXW", qx::ouvre_projet::Invalide, "Programme invalide : T:\\FIRST.QXW."},
    };
    // Each name goes through the opener for its code and through a start for its message. NONE and
    // NOTDESC give the same answer, so a file that is no description counts as absent, while the
    // window's description is found but invalid as a project.
    for (const Case& c : cases) {
        EXPECT_EQ(qx::EXE_bOuvreProjet(c.name, win::TRUE, nullptr), c.answer) << c.name;
        EXPECT_EQ(start(c.name), 0u) << c.name;
        EXPECT_EQ(qxtest::boxes_with(c.text), 1) << c.name;
        EXPECT_FALSE(qx::EXE_bProjetOuvert()) << c.name;
    }
    EXPECT_FALSE(fs::exists(host.data_dir() + "/c/WINDOWS/QUILEX.INI")) << "outside test mode nothing is noted";
    EXPECT_THROW(qx::EXE_bOuvreProjet("T:\\NONE", win::FALSE, nullptr), win::ProcessExit)
        << "with report off the failure is fatal";
    EXPECT_EQ(qxtest::boxes_with("CHARGE : Ce nom de fichier n'est pas un m\351ta fichier"), 1);
}

// Opening a description runs no project code by itself, so the opener can be tried here without a
// window or a modal loop.
TEST_F(Project, ASecondDescriptionWhileOneIsOpenIsRefused) {
    qx::INFOPROJET info{};
    ASSERT_EQ(qx::EXE_bOuvreProjet("T:\\GOOD", win::TRUE, &info), qx::ouvre_projet::Ouvert);
    EXPECT_STREQ(info.analysis, "");
    char name[64] = {};
    EXPECT_TRUE(qx::EXE_bGetNomProgramme(name, sizeof name));
    // The program's name is the first_window of the description, not the project's own name GOOD.
    EXPECT_STREQ(name, "FIRST");
    // With report on, the opener answers DejaOuvert and returns, where a second start ends the
    // process. The empty name on the next line then closes the description.
    EXPECT_EQ(qx::EXE_bOuvreProjet("T:\\GOOD", win::TRUE, nullptr), qx::ouvre_projet::DejaOuvert);
    EXPECT_EQ(qx::EXE_bOuvreProjet("", win::TRUE, nullptr), qx::ouvre_projet::Ouvert);
    EXPECT_FALSE(qx::EXE_bProjetOuvert());
}

TEST_F(Project, AnEmptyNameWithNoProjectDoesNothing) {
    qx::APPELDIFFERE record{};
    EXPECT_EQ(qx::FEN_nDemarreProjet("", win::FALSE, nullptr, 0, &record), qx::pas::Fini);
    // Fini comes with a record left untouched, so a caller has no step to run.
    EXPECT_EQ(record.step, nullptr);
}

TEST_F(Project, ARootWithoutProjectGivesWayToAProject) {
    ASSERT_TRUE(qx::FEN_bPremiereFenetre());
    qx::FENCONTEXTE* root = qx::ARBOR_pGetFenetreRacine();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(qx::FEN_bPremiereFenetre());
    EXPECT_EQ(qx::ARBOR_pGetFenetreRacine(), root) << "made once";
    EXPECT_TRUE(qx::FEN_bApplicationOuverte());
    // The root exists but is not counted as an open window, which is what lets the project start
    // below.
    EXPECT_TRUE(qx::EXE_bPlusDeFenetre()) << "no top-level window is open";
    // With no window open, a project replaces the root of its own.
    EXPECT_EQ(start("T:\\GOOD"), 1u);
    EXPECT_STREQ(log(), "INP:;INF:FIRST;FEP:FIRST;");
    EXPECT_NE(qx::ARBOR_pGetFenetreRacine(), nullptr);
    EXPECT_FALSE(qx::EXE_bPlusDeFenetre()) << "the root is the project's";
    EXPECT_EQ(start(""), 1u);
    EXPECT_EQ(qx::ARBOR_pGetFenetreRacine(), nullptr);
}

TEST(ProjectNames, ExtensionRule) {
    // A name without a known extension gets .QXP added, even after another one: CLIENT.TXT becomes
    // CLIENT.TXT.QXP. A .QXP or .QXW ending is kept whatever its case, outer spaces are dropped
    // and the letters are not changed to capitals.
    const std::pair<const char*, const char*> cases[] = {
        {"CLIENT", "CLIENT.QXP"}, {"CLIENT.TXT", "CLIENT.TXT.QXP"}, {"CLIENT.QXP", "CLIENT.QXP"},
        {" client.qxw ", "client.qxw"}};
    for (const auto& [in, expected] : cases) {
        char name[qx::kTailleChemin], out[qx::kTailleChemin];
        std::snprintf(name, sizeof name, "%s", in);
        EXPECT_TRUE(qx::EXE_bNomFichierProjet(name, out));
        EXPECT_STREQ(out, expected) << in;
    }
}

} // namespace
