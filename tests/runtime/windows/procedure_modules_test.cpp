// Procedure modules and compiled components loaded by the application's
// code: the module table (two slots for the same module, the first freed
// first, the limit), the answers and their messages, and the component
// handles.
#include "kit.h"
#include "build.h"
#include "pack.h"

#include "language/classes/class_layer.h"
#include "language/vm/vm.h"

#include "layer/drive_map.h"
#include "win/module.h"
#include "win/user.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/process_runs.h"
#include "windows/procedure_modules.h"
#include "windows/resumable_calls.h"
#include "windows/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// The component SHAPES, whose class CPT is described by its class code.
const char* kShapes = R"(
[component]
name = "SHAPES"
[[class]]
name = "CPT"
code = "CPT_CODE"
[[procedure]]
listing = '''
.proc CPT_CODE
.notfunc
.bytes D 00 00 03 43 50 54 00 01 56 3F 05 00 00 00 00 00 00 00 00 00 04
.classlist D
 END
.end
'''
)";

// Gives each test a directory mapped as drive T: with three built descriptions: the project PROJ,
// the window TOOLS with one procedure, and the window EMPTY with none. The tests open the project
// themselves, since some need it closed.
class Modules : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        // The process id keeps test processes running at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("qx-modules-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        // The description library is started only if its entry cannot be found, so one that is
        // already up is not begun a second time.
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        build("PROJ", "[project]\nname = \"PROJ\"\n");
        // TOOLS has one procedure so that it loads as a module. EMPTY differs in having none,
        // which is what gives the "module est vide" answer.
        build("TOOLS", "[window]\nname = \"TOOLS\"\n[[procedure]]\nlisting = \".proc HELP\\n.notfunc\\nEND\\n.end\\n\"\n");
        build("EMPTY", "[window]\nname = \"EMPTY\"\n");
        // Several tests expect the journal to be empty, so boxes shown during the set-up must not
        // count.
        win::msgbox::clear_journal();
    }
    void TearDown() override {
        // The classes are unloaded through the library's own entry before the project is closed,
        // and the step is skipped when the entry cannot be found. The drive is unmapped and the
        // directory deleted last, once nothing of the project is open.
        if (auto unload = reinterpret_cast<qxw_entry::DechargeClasses>(
                FEN_pEntreeDescription("QXQXW_CLA_bDechargeClasses")))
            unload();
        EXE_vFermeDescriptionProjet();
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    // Writes the source beside its output and leaves it there, so T:\PROJ.toml also exists as a
    // file that is no library. A failed assertion ends this helper but not the test that called
    // it.
    void build(const std::string& name, const std::string& toml) {
        const std::string source = (dir / (name + ".toml")).string();
        std::ofstream(source) << toml;
        std::string out, err;
        ASSERT_EQ(qxpack::build({{source}, dir.string(), ""}, &out, &err), 0) << err;
    }
    static void open_project() { ASSERT_EQ(EXE_bOuvreProjet("T:\\PROJ", win::FALSE, nullptr), ouvre_projet::Ouvert); }
    // T:\COMP.QXL holding the component SHAPES.QXC, which is no file of
    // its own.
    void build_library() {
        build("SHAPES", kShapes);
        // The component is packed under its file name, then the loose file is deleted, so that a
        // later load can find it nowhere but in the library.
        qxpack::Packer packer;
        std::string error;
        const std::string library = (dir / "COMP.QXL").string();
        ASSERT_TRUE(packer.create(library, &error)) << error;
        ASSERT_TRUE(packer.add(library, (dir / "SHAPES.QXC").string(), "SHAPES.QXC", &error)) << error;
        fs::remove(dir / "SHAPES.QXC");
    }
    // The names the description library gives its classes under.
    static std::vector<std::string> library_classes() {
        auto info = reinterpret_cast<qxw_entry::InfoClasse>(FEN_pEntreeDescription("QXQXW_CLA_bTrouveInfoClasse"));
        std::vector<std::string> out;
        char name[261] = {};
        qxw_entry::u32 number = 0;
        // The first call passes 1 to start the enumeration and the following ones 0 to continue
        // it, until the entry answers 0. A missing entry gives an empty list.
        for (qxw_entry::BOOL first = 1; info && info(first, name, &number); first = 0) out.push_back(name);
        return out;
    }
    // Gives an empty text when no box was shown, so a comparison with an expected message fails
    // instead of reading from an empty journal.
    static std::string last_box() {
        return win::msgbox::journal().empty() ? std::string() : win::msgbox::journal().back().text;
    }
    fs::path dir;
};

TEST_F(Modules, TheSameModuleTwiceTakesTwoSlotsAndUnloadingFreesTheFirst) {
    open_project();
    ASSERT_TRUE(VM_bChargeProcedure("T:\\TOOLS", win::TRUE));
    ASSERT_TRUE(VM_bChargeProcedure("t:\\tools.qxw", win::TRUE));
    EXPECT_EQ(EXE_nNbModules(), 2);
    // A module's name is its path without drive and extension, in the case it was given:
    // "t:\tools.qxw" is listed as "tools". Both still count as the same module.
    EXPECT_STREQ(EXE_pszNomModule(0), "TOOLS");
    EXPECT_STREQ(EXE_pszNomModule(1), "tools");
    // The extension missing from the given path has been added to the stored one.
    EXPECT_STREQ(EXE_pszCheminModule(0), "T:\\TOOLS.QXW");
    ASSERT_TRUE(VM_bDechargeProcedure("TOOLS", win::TRUE));
    EXPECT_EQ(EXE_pszNomModule(0), nullptr) << "the first slot of the name went";
    // Unloading leaves a hole: the second module keeps slot 1 and does not move down. The next
    // load then fills slot 0.
    EXPECT_STREQ(EXE_pszNomModule(1), "tools");
    EXPECT_EQ(EXE_nNbModules(), 1);
    ASSERT_TRUE(VM_bChargeProcedure("T:\\TOOLS", win::TRUE));
    EXPECT_STREQ(EXE_pszNomModule(0), "TOOLS") << "the first free slot";
    EXPECT_TRUE(win::msgbox::journal().empty());
}

TEST_F(Modules, FailuresAnswerTheirCodeAndTheirMessage) {
    // Each case is run three times: through the table's function, through the VM call without a
    // report, and through the VM call with one. The answer is checked on the first, and a message
    // box may appear only on the last.
    struct Case {
        bool project;
        bool load;
        const char* name;
        std::int16_t answer;
        // The accented letter is written as the single byte E9. Where a "c" follows, the literal
        // is split in two, because "c" is a hex digit and would be read as part of the escape.
        const char* message;
    } cases[] = {
        {false, true, "T:\\TOOLS", charge_module::SansProjet, "Le module T:\\TOOLS n'a pas \xe9t\xe9 charg\xe9.\r\n\r\nPas de projet en cours !"},
        {true, true, "T:\\NOWHERE", charge_module::Introuvable, "Le module T:\\NOWHERE n'a pas \xe9t\xe9 charg\xe9.\r\n\r\nFichier du module inexistant !"},
        {true, true, "T:\\PROJ.QXP", charge_module::Introuvable, "Le module T:\\PROJ.QXP n'a pas \xe9t\xe9 charg\xe9.\r\n\r\nFichier du module inexistant !"},
        {true, true, "T:\\EMPTY", charge_module::Vide, "Le module T:\\EMPTY n'a pas \xe9t\xe9 charg\xe9.\r\n\r\nLe module est vide !"},
        {false, false, "TOOLS", decharge_module::SansProjet, "Le module TOOLS n'a pas \xe9t\xe9 d\xe9" "charg\xe9.\r\n\r\nAucun projet en cours !"},
        {true, false, "TOOLS", decharge_module::AucunModule, "Le module TOOLS n'a pas \xe9t\xe9 d\xe9" "charg\xe9.\r\n\r\nAucun module charg\xe9 dans le projet !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing first gives every case the same start: no project for those that need none, and
        // a fresh one without modules for the others.
        EXE_vFermeDescriptionProjet();
        if (c.project) open_project();
        win::msgbox::clear_journal();
        EXPECT_EQ(c.load ? EXE_nChargeModule(c.name) : EXE_nDechargeModule(c.name), c.answer);
        EXPECT_TRUE(win::msgbox::journal().empty()) << "the table's answer alone shows nothing";
        EXPECT_FALSE(c.load ? VM_bChargeProcedure(c.name, win::FALSE) : VM_bDechargeProcedure(c.name, win::FALSE));
        EXPECT_TRUE(win::msgbox::journal().empty()) << "no report asked";
        EXPECT_FALSE(c.load ? VM_bChargeProcedure(c.name, win::TRUE) : VM_bDechargeProcedure(c.name, win::TRUE));
        EXPECT_EQ(last_box(), c.message);
        EXPECT_EQ(EXE_nNbModules(), 0);
    }
    // A module of another name is not found in the table.
    ASSERT_TRUE(VM_bChargeProcedure("T:\\TOOLS", win::TRUE));
    EXPECT_FALSE(VM_bDechargeProcedure("OTHER", win::TRUE));
    EXPECT_EQ(last_box(), "Le module OTHER n'a pas \xe9t\xe9 d\xe9" "charg\xe9.\r\n\r\nModule non trouv\xe9 dans le projet !");
    EXPECT_EQ(EXE_nNbModules(), 1);
}

TEST_F(Modules, TheTableHoldsAHundredModules) {
    open_project();
    // One file is enough to fill the table, since loading the same module again takes a new slot.
    for (int i = 0; i < kNbModulesMax; ++i) ASSERT_EQ(EXE_nChargeModule("T:\\TOOLS"), charge_module::Fait) << i;
    EXPECT_EQ(EXE_nChargeModule("T:\\TOOLS"), charge_module::TablePleine);
    EXPECT_FALSE(VM_bChargeProcedure("T:\\TOOLS", win::TRUE));
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins and leaves the rest open.
    EXPECT_EQ(last_box().rfind("Le module T:\\TOOLS n'a pas \xe9t\xe9 charg\xe9.\r\n\r\nNombre de module du projet > 16 !", 0), 0u);
    // The two refused loads have not changed the count.
    EXPECT_EQ(EXE_nNbModules(), kNbModulesMax);
    // The project's end frees them.
    EXE_vFermeDescriptionProjet();
    EXPECT_EQ(EXE_nNbModules(), 0);
}

TEST_F(Modules, AComponentLibraryHandsItsClassesOverOnce) {
    build_library();

    open_project();
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(ctx);
    const std::int32_t first = EXE_lChargeQXL("T:\\COMP.QXL", ctx);
    ASSERT_NE(first, -1);
    // The description library lists the component by its file name, SHAPES.QXC, while the class
    // layer knows the class inside it as CPT.
    EXPECT_EQ(library_classes(), std::vector<std::string>{"SHAPES.QXC"});
    const CLASSE* cpt = CLASSE_pTrouve("CPT");
    ASSERT_TRUE(cpt) << "the class loader has the component's class";
    std::string origin;
    std::uint16_t number = 0;
    CLASSE_vGetOrigine(cpt, &origin, &number);
    EXPECT_EQ(origin, "SHAPES.QXC");
    // Kept to show that the second opening adds no class.
    const std::size_t classes = CLASSE_nNbClasses();

    // A second opening of the library finds the component known.
    const std::int32_t second = EXE_lChargeQXL("T:\\COMP.QXL", ctx);
    ASSERT_NE(second, -1);
    // Each opening gets its own handle even though the classes are shared, so each has to be
    // closed separately.
    EXPECT_NE(second, first);
    EXPECT_EQ(library_classes(), std::vector<std::string>{"SHAPES.QXC"});
    EXPECT_EQ(CLASSE_nNbClasses(), classes);

    EXPECT_TRUE(EXE_bDechargeQXL(static_cast<std::uint32_t>(second)));
    EXPECT_TRUE(EXE_bDechargeQXL(static_cast<std::uint32_t>(first)));
    EXPECT_FALSE(EXE_bDechargeQXL(static_cast<std::uint32_t>(first))) << "closed already";
    VM_bRelacheContexte(ctx);
}

// The code's ChargeQXL: the classes join those of the running code.
TEST_F(Modules, TheCodeLoadsAComponentLibrary) {
    build_library();
    open_project();
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    CELLULEVM result{};
    result.clear();
    APPELDIFFERE r{};
    // The backslash is escaped twice, once for C++ and once for the listing: four in this source
    // become two in the listing and one in the path T:\COMP.QXL. The code then returns the call's
    // result through RETVAL.
    const std::string listing = ".proc P\n PUSHSTR \"T:\\\\COMP.QXL\"\n CALLF 1:118, 1\n RESULT\n RETVAL\n END\n.end\n";
    const std::int16_t filled =
        FEN_nExecuteTraitement(w, nullptr, code(listing), 0x80, 197, field(w, "OK", 8), 0, &r, &result);
    // This answer means the run is prepared but not finished. The synchronous call below carries
    // it to its end with the same r, and the result is read after that.
    ASSERT_EQ(filled, pas::SousEtape);
    FEN_nAppelleSynchrone(w, filled, win::FALSE, &r);
    // The type is checked before the value is read as a 32-bit integer. As with the direct call,
    // -1 would mean failure.
    EXPECT_EQ(result.type_word(), type::I32);
    EXPECT_NE(result.i32(), -1);
    EXPECT_EQ(library_classes(), std::vector<std::string>{"SHAPES.QXC"});
    EXPECT_TRUE(CLASSE_pTrouve("CPT")) << "handed to the class layer";
    // The handle returned to the code is the one the direct unloading call accepts.
    EXPECT_TRUE(EXE_bDechargeQXL(static_cast<std::uint32_t>(result.i32())));
    EXPECT_TRUE(win::msgbox::journal().empty());
}

TEST_F(Modules, ComponentHandles) {
    open_project();
    EXPECT_EQ(EXE_lChargeQXL("T:\\NOWHERE.QXL", nullptr), -1);
    // This file exists, written when the project was built, so it is refused for its content and
    // not for being absent.
    EXPECT_EQ(EXE_lChargeQXL("T:\\PROJ.toml", nullptr), -1) << "not a library";
    EXPECT_FALSE(EXE_bDechargeQXL(0xFFFF)) << "no library in the low word";
    // The low word is FFFF as above and the high word is 3, so a value in the high word does not
    // make the handle valid.
    EXPECT_FALSE(EXE_bDechargeQXL(0x0003FFFF));
}

} // namespace
} // namespace qx::test
