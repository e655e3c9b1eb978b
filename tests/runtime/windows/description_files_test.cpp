// Description files and libraries: the naming rules, the look-up order
// (members of the open libraries before loose files), the directory changes
// of a look-up and their drive checks, the analysis file name and the
// libraries opened and closed by name.
#include "build.h"
#include "support/host.h"

#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "layer/drive_map.h"
#include "win/files.h"
#include "windows/description_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* name;
    const char* window;  // out of FEN_bNomFichierFenetre
    const char* exe;     // out of FEN_bNomFichierExe
    const char* trimmed; // the caller's buffer afterwards
};

// A reserved extension is kept in the case it was typed, while any other counts as part of the
// name: CLIENT.TXT becomes CLIENT.TXT.QXW. Blanks around the name are also removed from the
// caller's own buffer.
TEST(DescriptionNames, ExtensionsReservedNamesAndBlanks) {
    const NameCase cases[] = {
        {"CLIENT", "CLIENT.QXW", "CLIENT.QXE", "CLIENT"},
        {"CLIENT.TXT", "CLIENT.TXT.QXW", "CLIENT.TXT.QXE", "CLIENT.TXT"},
        {"client.qxw", "client.qxw", "client.qxw", "client.qxw"},
        {"FICHE.BKW", "FICHE.BKW", "FICHE.BKW", "FICHE.BKW"},
        {"APPLI.QXP", "APPLI.QXP", "APPLI.QXP", "APPLI.QXP"},
        {"MODELE.Qx#", "MODELE.Qx#", "MODELE.Qx#", "MODELE.Qx#"},
        {"  FICHE  ", "FICHE.QXW", "FICHE.QXE", "FICHE"},
        // The extension is searched in the last component only.
        {"C:\\APPLI.V2\\FICHE", "C:\\APPLI.V2\\FICHE.QXW", "C:\\APPLI.V2\\FICHE.QXE", "C:\\APPLI.V2\\FICHE"},
        {".QXW", ".QXW", ".QXW", ".QXW"},
        {"", ".QXW", ".QXE", ""},
    };
    for (const NameCase& c : cases) {
        char name[qx::kTailleChemin], out[qx::kTailleChemin];
        std::snprintf(name, sizeof name, "%s", c.name);
        ASSERT_TRUE(qx::FEN_bNomFichierFenetre(name, out)) << c.name;
        EXPECT_STREQ(out, c.window) << c.name;
        EXPECT_STREQ(name, c.trimmed) << c.name;
        // The first call may have trimmed the buffer, so the second one starts from a fresh copy
        // of the case.
        std::snprintf(name, sizeof name, "%s", c.name);
        ASSERT_TRUE(qx::FEN_bNomFichierExe(name, out)) << c.name;
        EXPECT_STREQ(out, c.exe) << c.name;
    }
}

// The 258 letters and a four-character extension would make 262 characters. The refusal also
// empties the output, so a caller that ignores the answer finds no half-built name.
TEST(DescriptionNames, ANameTooLongForAPathIsRefused) {
    char name[qx::kTailleChemin], out[qx::kTailleChemin];
    std::memset(name, 'A', 258);
    name[258] = 0;
    EXPECT_FALSE(qx::FEN_bNomFichierFenetre(name, out));
    EXPECT_STREQ(out, "");
    // Writing at offset 250 shortens the name to 254 characters and gives it a reserved extension,
    // so nothing has to be appended and the same buffer now passes.
    std::strcpy(name + 250, ".QXW");
    EXPECT_TRUE(qx::FEN_bNomFichierFenetre(name, out)) << "a reserved extension adds nothing";
}

// The finder returns a pointer to the dot itself, or null when the last path component has none.
// The reserved test compares the whole extension: .QXWX is not taken for .QXW.
TEST(DescriptionNames, ExtensionFinderAndReservedTest) {
    EXPECT_STREQ(qx::FIC_pszGetExtension("A.B.QXW"), ".QXW");
    EXPECT_EQ(qx::FIC_pszGetExtension("DIR.X\\FICHE"), nullptr);
    EXPECT_STREQ(qx::FIC_pszGetExtension(".QXW"), ".QXW");
    EXPECT_EQ(qx::FIC_pszGetExtension("FICHE"), nullptr);
    EXPECT_FALSE(qx::FIC_bExtensionNonReservee(".tkc"));
    EXPECT_TRUE(qx::FIC_bExtensionNonReservee(".QXL"));
    EXPECT_TRUE(qx::FIC_bExtensionNonReservee(".QXWX"));
}

// Adding the backslash twice must give the same path as adding it once, because callers add it
// without looking first.
TEST(DescriptionNames, TrailingBackslash) {
    char path[qx::kTailleChemin] = "C:\\DIR";
    EXPECT_TRUE(qx::FIC_bSansAntislashFinal(path));
    qx::FIC_vAjouteAntislash(path);
    EXPECT_STREQ(path, "C:\\DIR\\");
    EXPECT_FALSE(qx::FIC_bSansAntislashFinal(path));
    qx::FIC_vAjouteAntislash(path);
    EXPECT_STREQ(path, "C:\\DIR\\");
}

// A .ANA path is treated as a directory holding a .QXD file of the same stem, so COMPTA.ANA gives
// COMPTA.ANA\COMPTA.QXD. A name without extension just receives .QXD, and names starting with < or
// #, like the empty one, stay as they are.
TEST(DescriptionNames, AnalysisFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\DONNEES\\COMPTA.ANA", "C:\\DONNEES\\COMPTA.ANA\\COMPTA.QXD"},
        {"C:\\DONNEES\\COMPTA", "C:\\DONNEES\\COMPTA.QXD"},
        {"COMPTA.ANA", "COMPTA.ANA\\COMPTA.QXD"},
        {"<", "<"},
        {"#BASE", "#BASE"},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        char path[qx::kTailleChemin];
        std::snprintf(path, sizeof path, "%s", in);
        qx::FEN_vConstruitCheminAnalyse(path);
        EXPECT_STREQ(path, expected) << in;
    }
    char path[qx::kTailleChemin];
    // The letters get their terminator from the strcpy that follows, which makes a path of 255 + 2
    // = 257 characters with no room left for the analysis extension.
    std::memset(path, 'A', 255);
    std::strcpy(path + 255, ".B");
    qx::FEN_vConstruitCheminAnalyse(path);
    EXPECT_EQ(std::strlen(path), 257u) << "a result that does not fit leaves the path as it was";
}

// A started instance over drive T:, with a window description W.QXW built
// into T:\LIB\APP.QXL and the current directory T:\.
class DescriptionFiles : public ::testing::Test {
protected:
    // The same source is built twice, once as a member of APP.QXL and once as a loose W.QXW under
    // SUB, so tests can tell a library look-up from a disk one. The context is fetched last
    // because it belongs to the instance started by init4.
    void SetUp() override {
        dir = host.data_dir() + "/t";
        fs::create_directories(dir + "/LIB");
        fs::create_directories(dir + "/SUB");
        std::ofstream(dir + "/w.toml") << "[window]\nname = \"W\"\n";
        std::string out, err;
        ASSERT_EQ(qxpack::build({{dir + "/w.toml"}, "", dir + "/LIB/APP.QXL"}, &out, &err), 0) << err;
        ASSERT_EQ(qxpack::build({{dir + "/w.toml"}, dir + "/SUB", ""}, &out, &err), 0) << err;
        ASSERT_EQ(host.init4(nullptr), 1u);
        ASSERT_TRUE(win::map_drive('T', dir));
        ASSERT_TRUE(win::SetCurrentDirectoryA("T:\\"));
        context = qx::EXE_pGetBibContexte();
    }
    // The instance ends while drive T: is still mapped, so whatever it holds open there can be
    // closed first.
    void TearDown() override {
        host.fin();
        win::unmap_drive('T');
    }
    std::string current() {
        char buffer[win::MAX_PATH] = {};
        qx::FIC_bRepertoireCourant(context, buffer, sizeof buffer);
        return buffer;
    }
    // Opens the name through the library layer, so the answer depends on which libraries are open
    // at that moment. At most 14 bytes go into 16 zeroed ones, which keeps the text terminated; a
    // name that does not open gives an empty string.
    std::string first_bytes(const char* name) {
        std::uint16_t number = 0;
        if (!qx::BIB_bOuvreFichierLecture(context, name, &number, -1)) return "";
        char buffer[16] = {};
        qx::BIB_nLit(context, number, buffer, 14);
        qx::BIB_bFerme(context, number);
        return buffer;
    }
    qxtest::Host host;
    std::string dir;
    qx::BIBCONTEXTE* context = nullptr;
};

TEST_F(DescriptionFiles, AMemberOfAnOpenLibraryIsFoundBeforeALooseFileOfTheSameName) {
    std::ofstream(dir + "/W.QXW") << "not a library";
    char path[qx::kTailleChemin];
    EXPECT_FALSE(qx::FEN_bChercheDescription("", "W", path)) << "the loose W.QXW does not open as a library";
    EXPECT_STREQ(path, "W");

    // The name is a writable array because the call takes a modifiable buffer. Its answer is an
    // error code, so 0 means that the library is open.
    char name[qx::kTailleChemin] = "T:\\LIB\\APP.QXL";
    int number = -1;
    ASSERT_EQ(qx::BIB_bOuvreBibliotheque(name, win::FALSE, win::TRUE, &number), 0);
    EXPECT_EQ(qx::BIB_nNbBibliothequesOuvertes(), 1);
    ASSERT_TRUE(qx::FEN_bChercheDescription("", "W", path));
    EXPECT_STREQ(path, "W.QXW");
    EXPECT_EQ(first_bytes("W.QXW"), "MTDRAVELO 0.00") << "the member, not the loose file, is read";

    // An empty name closes the open library instead of opening one, and answers 0 as well.
    char none[qx::kTailleChemin] = "";
    EXPECT_EQ(qx::BIB_bOuvreBibliotheque(none, win::FALSE, win::TRUE, nullptr), 0);
    EXPECT_EQ(qx::BIB_nNbBibliothequesOuvertes(), 0);
    EXPECT_EQ(first_bytes("W.QXW"), "not a library") << "closed: the disk file again";
}

// Three candidates are tried in order: the bare name if it opens as a library, then .QXW, then
// .QXE. Each step of the test changes the files so that the next candidate has to win.
TEST_F(DescriptionFiles, TheBareNameWinsOnlyWhenItOpensAsALibrary) {
    char path[qx::kTailleChemin];
    std::ofstream(dir + "/SUB/W") << "not a library";
    ASSERT_TRUE(qx::FEN_bChercheDescription("T:\\SUB", "W", path));
    EXPECT_STREQ(path, "T:\\SUB\\W.QXW");
    // With a real description under the bare name, W now opens and comes before W.QXW. The
    // directory is given with its backslash this time, and the result must not hold two.
    fs::copy_file(dir + "/SUB/W.QXW", dir + "/SUB/W", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(qx::FEN_bChercheDescription("T:\\SUB\\", "W", path));
    EXPECT_STREQ(path, "T:\\SUB\\W");
    // Renaming the .QXW file and removing the bare one leaves .QXE as the only candidate.
    fs::rename(dir + "/SUB/W.QXW", dir + "/SUB/W.QXE");
    fs::remove(dir + "/SUB/W");
    ASSERT_TRUE(qx::FEN_bChercheDescription("T:\\SUB", "W", path));
    EXPECT_STREQ(path, "T:\\SUB\\W.QXE");
}

TEST_F(DescriptionFiles, AFileFoundByAPathWithADriveMakesItsDirectoryCurrent) {
    char out[qx::kTailleChemin];
    EXPECT_TRUE(qx::FIC_bChercheFichier(out, "T:\\SUB\\W.QXW"));
    EXPECT_STREQ(out, "W.QXW");
    EXPECT_EQ(current(), "T:\\SUB");

    // The look-up above moved the current directory to T:\SUB, from where the relative SUB\W.QXW
    // would not be found.
    ASSERT_TRUE(win::SetCurrentDirectoryA("T:\\"));
    EXPECT_TRUE(qx::FIC_bChercheFichier(out, "SUB\\W.QXW"));
    EXPECT_STREQ(out, "SUB\\W.QXW") << "no drive: the name is kept whole";
    EXPECT_EQ(current(), "T:\\");

    // A look-up that fails must not move the current directory, although its path names an
    // existing one.
    EXPECT_FALSE(qx::FIC_bChercheFichier(out, "T:\\SUB\\NONE.QXW"));
    EXPECT_STREQ(out, "NONE.QXW") << "a missing file keeps its bare name";
    EXPECT_EQ(current(), "T:\\");
}

TEST_F(DescriptionFiles, DirectorySelectionAndItsDriveChecks) {
    // The path is given in lower case and read back in the case of the directory on disk.
    qx::FIC_bSelectionneRepertoire("t:\\sub\\");
    EXPECT_EQ(current(), "T:\\SUB") << "a trailing backslash is dropped";
    qx::FIC_bSelectionneRepertoire("T:");
    EXPECT_EQ(current(), "T:\\") << "a drive alone gets its backslash";
    qx::FIC_bSelectionneRepertoire("Q:\\SUB");
    EXPECT_EQ(current(), "T:\\") << "a drive that is not there is not made current";
    EXPECT_TRUE(qx::FIC_bLecteurExiste('t'));
    EXPECT_TRUE(qx::FIC_bLecteurUtilisable('T'));
    EXPECT_FALSE(qx::FIC_bLecteurExiste('Q'));
    EXPECT_FALSE(qx::FIC_bLecteurUtilisable('Q'));
}

TEST_F(DescriptionFiles, TheSavedDirectoryComesBack) {
    ASSERT_TRUE(win::SetCurrentDirectoryA("T:\\SUB"));
    qx::FIC_vSauveRepertoireCourant();
    // Moving to another drive makes the restore prove that both the drive and the directory come
    // back.
    ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\"));
    qx::FIC_vRestaureRepertoireCourant();
    EXPECT_EQ(current(), "T:\\SUB");
}

// The third argument chooses how a failure is reported. With TRUE the caller gets a nonzero code
// and no box; with FALSE one box names the library and the process ends, which the test host turns
// into a ProcessExit exception.
TEST_F(DescriptionFiles, AMissingLibraryIsFatalUnlessQuiet) {
    char name[qx::kTailleChemin] = "T:\\NONE.QXL";
    EXPECT_NE(qx::BIB_bOuvreBibliotheque(name, win::FALSE, win::TRUE, nullptr), 0);
    EXPECT_EQ(qxtest::boxes_with("CS 00052"), 0);
    EXPECT_EQ(qx::BIB_nNbBibliothequesOuvertes(), 0);
    EXPECT_THROW(qx::BIB_bOuvreBibliotheque(name, win::FALSE, win::FALSE, nullptr), win::ProcessExit);
    EXPECT_EQ(qxtest::boxes_with("NONE.QXL"), 1);
    EXPECT_FALSE(fs::exists(host.data_dir() + "/c/WINDOWS/QUILEX.INI")) << "outside test mode nothing is noted";
}

// A plain TEST without the fixture, so no instance is started here. The call must answer code 5
// instead of failing on state that does not exist yet.
TEST(DescriptionLibraries, NothingOpensBeforeTheDescriptionLibraryStarts) {
    char name[qx::kTailleChemin] = "T:\\APP.QXL";
    EXPECT_EQ(qx::BIB_bOuvreBibliotheque(name, win::FALSE, win::TRUE, nullptr), 5);
}

} // namespace
