/*
 * Exercises the file system calls against temporary directories mapped as drives or as a network
 * share: searches, short and long names, copies and deletions, current directories, disk figures
 * and the locking test. Test data is mostly prepared on the host side with std::filesystem and
 * write_file, then examined through the emulated Windows paths, so both views must agree. The
 * drive, the current directories and the last error are state shared between calls, which is why
 * the order of the steps within a test matters.
 */
#include "file_layer_fixture.h"
#include "foundation/file_system.h"
#include "foundation/numbered_files.h"
#include "layer/drive_map.h"
#include "win/files.h"
#include "win/last_error.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qx;

// Runs a whole search and collects the long names in a set, so the order of the entries does not
// matter. The record starts zeroed; finding INVALID_HANDLE_VALUE at the end therefore shows that
// the search calls closed it themselves, whether it ran out of entries or found none.
std::set<std::string> names_found(const char* pattern, unsigned filter) {
    std::set<std::string> out;
    FICRECHERCHE r{};
    for (bool ok = FIC_bPremier(pattern, &r, filter); ok; ok = FIC_bSuivant(&r))
        out.insert(FIC_pszNomLongRecherche(&r));
    EXPECT_EQ(r.recherche, win::INVALID_HANDLE_VALUE) << "search left open";
    return out;
}

// Bit 2 admits hidden files and bit 4 system files, and a file needs all of its own bits admitted:
// BOTH.TXT shows under 6 but under neither 2 nor 4. Bit 16 switches to directories only, and then
// HIDDIR appears even without bit 2. Bits 1 and 32 change nothing here, and a read-only file
// counts as plain.
TEST_F(FileLayer, TheAttributeFilterOverHiddenSystemAndDirectoryEntries) {
    std::filesystem::create_directories(c_dir() + "/D/SUB");
    std::filesystem::create_directories(c_dir() + "/D/HIDDIR");
    // The file .X is in none of the expected sets, not even under filter 7.
    for (const char* f : {"PLAIN.TXT", "HIDDEN.TXT", "SYSTEM.TXT", "BOTH.TXT", "READONLY.TXT", ".X"})
        write_file(c_dir() + "/D/" + f, "x");
    ASSERT_TRUE(FIC_bSetAttributs("C:\\D\\HIDDEN.TXT", FIC_ATTR_CACHE));
    ASSERT_TRUE(FIC_bSetAttributs("C:\\D\\SYSTEM.TXT", FIC_ATTR_SYSTEME));
    ASSERT_TRUE(FIC_bSetAttributs("C:\\D\\BOTH.TXT", FIC_ATTR_CACHE | FIC_ATTR_SYSTEME));
    ASSERT_TRUE(FIC_bSetAttributs("C:\\D\\READONLY.TXT", FIC_ATTR_LECTURE_SEULE));
    ASSERT_TRUE(FIC_bSetAttributs("C:\\D\\HIDDIR", FIC_ATTR_CACHE));

    const std::set<std::string> plain = {"PLAIN.TXT", "READONLY.TXT"};
    auto with = [&](std::initializer_list<const char*> more) {
        std::set<std::string> s = plain;
        s.insert(more.begin(), more.end());
        return s;
    };
    struct Case {
        unsigned filter;
        std::set<std::string> want;
    } cases[] = {
        {0, plain},
        {1, plain},
        {2, with({"HIDDEN.TXT"})},
        {3, with({"HIDDEN.TXT"})},
        {4, with({"SYSTEM.TXT"})},
        {5, with({"SYSTEM.TXT"})},
        {6, with({"HIDDEN.TXT", "SYSTEM.TXT", "BOTH.TXT"})},
        {7, with({"HIDDEN.TXT", "SYSTEM.TXT", "BOTH.TXT"})},
        {16, {"SUB", "HIDDIR"}},
        {16 | 7, {"SUB", "HIDDIR"}},
        {32, plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names_found("C:\\D\\*.*", c.filter), c.want) << "filter " << c.filter;

    // The record carries the entry's attributes, size and kind.
    FICRECHERCHE r{};
    ASSERT_TRUE(FIC_bPremier("C:\\D\\READONLY.TXT", &r, 0));
    EXPECT_EQ(r.attributs & FIC_ATTR_LECTURE_SEULE, FIC_ATTR_LECTURE_SEULE);
    EXPECT_EQ(r.taille, 1u);
    EXPECT_FALSE(FIC_bEstRepertoireRecherche(&r));
    EXPECT_TRUE(FIC_bFinRecherche(&r));
    // After an early close the record cannot be continued; the next step fails instead of
    // resuming.
    EXPECT_FALSE(FIC_bSuivant(&r));
    ASSERT_TRUE(FIC_bPremier("C:\\D\\SUB", &r, 16));
    EXPECT_TRUE(FIC_bEstRepertoireRecherche(&r));
    FIC_bFinRecherche(&r);

    // Nothing found: the search stays closed and the error is kept.
    EXPECT_FALSE(FIC_bPremier("C:\\D\\*.NONE", &r, 7));
    EXPECT_EQ(r.recherche, win::INVALID_HANDLE_VALUE);
    EXPECT_EQ(FIC_dwGetDerniereErreur(), win::ERROR_FILE_NOT_FOUND);
    // The filter applies to an exact name as well: the file exists, but it is hidden and filter 0
    // does not admit it.
    EXPECT_FALSE(FIC_bPremier("C:\\D\\HIDDEN.TXT", &r, 0));
}

// Bit 8 turns the search into a question about the volume label, whatever the file part of the
// pattern says. It gives one answer with no size, in both name fields.
TEST_F(FileLayer, VolumeSearchesGiveTheDriveName) {
    win::set_volume_label('C', "DONNEES");
    FICRECHERCHE r{};
    ASSERT_TRUE(FIC_bPremier("C:\\*.*", &r, 8));
    EXPECT_STREQ(r.nom_long, "DONNEES");
    EXPECT_STREQ(r.nom_court, "DONNEES");
    EXPECT_EQ(r.attributs, 8);
    EXPECT_EQ(r.taille, 0u);
    // No directory search is opened for a label, so the handle is 0 and not INVALID_HANDLE_VALUE,
    // and there is no second entry to fetch.
    EXPECT_EQ(r.recherche, 0u);
    EXPECT_FALSE(FIC_bSuivant(&r));
    // Without a drive in the pattern: the current drive.
    ASSERT_TRUE(FIC_bPremier("*.*", &r, 9));
    EXPECT_STREQ(r.nom_long, "DONNEES");
    EXPECT_FALSE(FIC_bPremier("Q:\\*.*", &r, 8));
}

TEST_F(FileLayer, LongShortAndWholeShortPaths) {
    std::filesystem::create_directories(c_dir() + "/Program Files/Long Folder Name");
    write_file(c_dir() + "/Program Files/Long Folder Name/Readme first.txt", "x");
    write_file(c_dir() + "/SHORT.TXT", "x");
    char buffer[261];
    const char* path = "C:\\Program Files\\Long Folder Name\\Readme first.txt";
    char expected[261];
    ASSERT_GT(win::GetShortPathNameA(path, expected, sizeof expected), 0u);

    int n = FIC_nGetCheminCourt(path, buffer, sizeof buffer);
    // A result of 0 or less becomes an empty string here, so a failure is reported as a mismatch
    // and not read as a huge length.
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), expected);
    EXPECT_EQ(n, static_cast<int>(std::strlen(expected)));
    // The size counts the terminator: a path of n characters needs n + 1 bytes, and with exactly n
    // the answer is 0.
    EXPECT_EQ(FIC_nGetCheminCourt(path, buffer, n), 0); // no room for the terminator
    EXPECT_EQ(FIC_nGetCheminCourt(path, buffer, n + 1), n);
    // A trailing separator stays; a missing element gives nothing.
    n = FIC_nGetCheminCourt("C:\\Program Files\\", buffer, sizeof buffer);
    // The search from index 3 skips the backslash of the root. For C:\PROGRA~1\... it finds the
    // one at index 11, and the first 12 characters keep it as the trailing separator.
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), std::string(expected).substr(0, std::string(expected).find('\\', 3) + 1));
    EXPECT_EQ(FIC_nGetCheminCourt("C:\\Nowhere\\X.TXT", buffer, sizeof buffer), 0);
    n = FIC_nGetCheminCourt("C:\\", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\");

    // Only the last element comes back, without its directory. "Program Files" has 13 characters,
    // so a buffer of 13 is refused for want of the terminator.
    n = FIC_bGetNomLong("C:\\PROGRA~1", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Program Files");
    EXPECT_EQ(n, 13);
    EXPECT_EQ(FIC_bGetNomLong("C:\\PROGRA~1", buffer, 13), 0);
    n = FIC_bGetNomCourt("C:\\SHORT.TXT", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "SHORT.TXT");
    EXPECT_EQ(FIC_bGetNomCourt("C:\\MISSING.TXT", buffer, sizeof buffer), 0);
}

TEST_F(FileLayer, NamesCopiesMovesAndAttributes) {
    write_file(c_dir() + "/SRC.TXT", "source");
    EXPECT_TRUE(FIC_bFichierExiste("C:\\SRC.TXT"));
    // A root exists but is not a file, so it answers false here and -1 as a size.
    EXPECT_FALSE(FIC_bFichierExiste("C:\\"));
    EXPECT_FALSE(FIC_bFichierExiste("C:\\NONE.TXT"));
    EXPECT_EQ(FIC_lGetTailleNom("C:\\SRC.TXT"), 6);
    EXPECT_EQ(FIC_lGetTailleNom("C:\\"), -1);
    EXPECT_EQ(FIC_lGetTailleNom("C:\\NONE.TXT"), -1);

    // The source gets two attributes so that the copy can be seen to inherit neither of them.
    ASSERT_TRUE(FIC_bSetAttributs("C:\\SRC.TXT", FIC_ATTR_LECTURE_SEULE | FIC_ATTR_CACHE));
    unsigned bits = 0;
    ASSERT_TRUE(FIC_bGetAttributs("C:\\SRC.TXT", &bits));
    EXPECT_EQ(bits, FIC_ATTR_LECTURE_SEULE | FIC_ATTR_CACHE);
    // The copy overwrites its target and is archive only.
    write_file(c_dir() + "/DST.TXT", "older and longer");
    ASSERT_TRUE(FIC_bCopie("C:\\SRC.TXT", "C:\\DST.TXT"));
    // The old target was longer than the six bytes of the source, so a copy that did not truncate
    // it would leave a tail.
    EXPECT_EQ(read_file(c_dir() + "/DST.TXT"), "source");
    ASSERT_TRUE(FIC_bGetAttributs("C:\\DST.TXT", &bits));
    EXPECT_EQ(bits, FIC_ATTR_ARCHIVE);
    EXPECT_FALSE(FIC_bCopie("C:\\NONE.TXT", "C:\\X.TXT"));
    EXPECT_EQ(FIC_dwGetDerniereErreur(), win::ERROR_FILE_NOT_FOUND);

    // A read-only file resists the plain delete, not the forced one.
    EXPECT_FALSE(FIC_bSupprime("C:\\SRC.TXT"));
    EXPECT_NE(FIC_dwGetDerniereErreur(), 0u);
    EXPECT_TRUE(FIC_bSupprimeForce("C:\\SRC.TXT"));
    EXPECT_FALSE(std::filesystem::exists(c_dir() + "/SRC.TXT"));

    ASSERT_TRUE(FIC_bCreeRepertoire("C:\\NEWDIR"));
    ASSERT_TRUE(FIC_bRenomme("C:\\DST.TXT", "C:\\NEWDIR\\MOVED.TXT"));
    EXPECT_EQ(read_file(c_dir() + "/NEWDIR/MOVED.TXT"), "source");
    // A directory that still holds a file is refused; the removal succeeds once the file is gone.
    EXPECT_FALSE(FIC_bSupprimeRepertoire("C:\\NEWDIR"));
    EXPECT_EQ(FIC_dwGetDerniereErreur(), win::ERROR_DIR_NOT_EMPTY);
    ASSERT_TRUE(FIC_bSupprime("C:\\NEWDIR\\MOVED.TXT"));
    EXPECT_TRUE(FIC_bSupprimeRepertoire("C:\\NEWDIR"));
    // Success clears the error that the refused removal left behind.
    EXPECT_EQ(FIC_dwGetDerniereErreur(), 0u);
}

TEST_F(FileLayer, DrivesAndCurrentDirectories) {
    std::filesystem::create_directories(root + "/d/WORK");
    ASSERT_TRUE(win::map_drive('D', root + "/d"));
    std::filesystem::create_directories(c_dir() + "/APP");

    // The trailing spaces are dropped before the directory is looked up.
    EXPECT_TRUE(FIC_bChangeRepertoire("C:\\APP   "));
    EXPECT_EQ(FIC_cGetDisqueCourant(), 'C');
    char buffer[261];
    // Drive 0 stands for the current drive.
    ASSERT_TRUE(FIC_bRepertoireDisque(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:\\APP");
    ASSERT_TRUE(FIC_bGetLecteurCourant(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:");
    // "C:" needs three bytes with its terminator.
    EXPECT_FALSE(FIC_bGetLecteurCourant(buffer, 2));

    ASSERT_TRUE(FIC_bChangeRepertoire("D:\\WORK"));
    EXPECT_EQ(FIC_cGetDisqueCourant(), 'D');
    // Each drive remembers its own current directory, so C still answers C:\APP while D is
    // current. The letter may be in lower case.
    ASSERT_TRUE(FIC_bRepertoireDisque('c', buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:\\APP");
    // Only the drive of this path is used; the directories it names were not created.
    ASSERT_TRUE(FIC_bRepertoireDe("C:\\ANY\\THING", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:\\APP");

    // Accessible goes back to the drive it found; valid stays on the new one.
    EXPECT_TRUE(FIC_bDisqueAccessible('c'));
    EXPECT_EQ(FIC_cGetDisqueCourant(), 'D');
    EXPECT_FALSE(FIC_bDisqueAccessible('Q'));
    // Asking for a drive that does not exist leaves the current one alone.
    EXPECT_FALSE(FIC_bDisqueValide('Q'));
    EXPECT_EQ(FIC_cGetDisqueCourant(), 'D');
    EXPECT_TRUE(FIC_bDisqueValide('c'));
    EXPECT_EQ(FIC_cGetDisqueCourant(), 'C');
    // Only the drive is taken from the path; ELSEWHERE does not exist on D.
    EXPECT_TRUE(FIC_bSetLecteurCourant("D:\\ELSEWHERE"));
    EXPECT_EQ(FIC_cGetDisqueCourant(), 'D');
    // For a path on a drive the answer follows the drive alone: WHATEVER was not created. Paths on
    // a share, tested below, are checked down to the directory.
    EXPECT_TRUE(FIC_bRepertoireExiste("C:\\WHATEVER"));
    EXPECT_FALSE(FIC_bRepertoireExiste("Q:\\"));

    // Exactly a letter and a colon qualify; a separator after them, a lone letter or a digit does
    // not.
    for (auto [text, want] : {std::pair{"C:", true}, {"c:", true}, {"C:\\", false}, {"C", false}, {"1:", false}})
        EXPECT_EQ(FIC_bEstLecteurSeul(text) != 0, want) << text;

    unsigned flags = 0;
    EXPECT_EQ(FIC_nTypeLecteur('c', &flags), 3);
    EXPECT_EQ(flags & 8u, 8u); // long names
    EXPECT_EQ(FIC_nTypeLecteur('Q', &flags), 1);
    EXPECT_EQ(FIC_nTypeDisque("D:\\WORK", &flags), 3);
}

TEST_F(FileLayer, SharedRoots) {
    std::filesystem::create_directories(root + "/share/DATA");
    ASSERT_TRUE(win::map_unc("SERVEUR", "COMMUN", root + "/share"));
    ASSERT_TRUE(FIC_bChangeRepertoire("\\\\SERVEUR\\COMMUN\\DATA"));
    char buffer[261];
    ASSERT_TRUE(FIC_bGetLecteurCourant(buffer, sizeof buffer));
    // On a share the server and share names take the place of the drive letter, and the directory
    // below them is left out.
    EXPECT_STREQ(buffer, "\\\\SERVEUR\\COMMUN");
    EXPECT_TRUE(FIC_bRepertoireExiste("\\\\SERVEUR\\COMMUN\\DATA"));
    EXPECT_FALSE(FIC_bRepertoireExiste("\\\\SERVEUR\\COMMUN\\NONE"));
    ASSERT_TRUE(FIC_bSetLecteurCourant("C:\\"));
    EXPECT_EQ(FIC_cGetDisqueCourant(), 'C');
    // As with drive letters, only the root counts: X does not exist under DATA.
    ASSERT_TRUE(FIC_bSetLecteurCourant("\\\\SERVEUR\\COMMUN\\DATA\\X"));
    ASSERT_TRUE(FIC_bGetLecteurCourant(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "\\\\SERVEUR\\COMMUN");
    // Disk figures of the share come from the share itself; no network drive
    // is needed. An unknown share has none.
    EXPECT_GT(FIC_lInfoDisque("\\\\SERVEUR\\COMMUN\\DATA", "secret", 3), 0);
    // Starts at 0, so the -1 found afterwards was written by the failing call.
    double v = 0;
    EXPECT_FALSE(FIC_nInfoDisque("\\\\NOBODY\\NOTHING\\", "secret", 0, &v));
    EXPECT_EQ(v, -1.0);
}

// Figures 0 to 4 are valid and 5 is refused. Figure 1 must equal the product of 2, 3 and 4, which
// ties the four together without knowing the disk. The drive may be given as a root, a bare
// letter, a letter with a colon, or null for the current drive.
TEST_F(FileLayer, DiskFigures) {
    double free_bytes = 0, total = 0, spc = 0, bps = 0, clusters = 0;
    ASSERT_TRUE(FIC_nInfoDisque("C:\\", nullptr, 0, &free_bytes));
    ASSERT_TRUE(FIC_nInfoDisque("c", nullptr, 1, &total));
    ASSERT_TRUE(FIC_nInfoDisque(nullptr, nullptr, 2, &spc));
    ASSERT_TRUE(FIC_nInfoDisque("C:", nullptr, 3, &bps));
    ASSERT_TRUE(FIC_nInfoDisque("C:", nullptr, 4, &clusters));
    EXPECT_GT(spc * bps, 0);
    EXPECT_DOUBLE_EQ(total, clusters * spc * bps);
    EXPECT_LE(free_bytes, total);
    double v = 0;
    EXPECT_FALSE(FIC_nInfoDisque("Q:\\", nullptr, 0, &v));
    EXPECT_EQ(v, -1.0);
    EXPECT_FALSE(FIC_nInfoDisque("1:\\", nullptr, 0, &v));
    EXPECT_FALSE(FIC_nInfoDisque("C:\\", nullptr, 5, &v));
    EXPECT_EQ(FIC_lInfoLecteur('Q', 0), -1);
    EXPECT_EQ(FIC_lInfoLecteur('C', 3), static_cast<std::int32_t>(bps));
    EXPECT_LE(FIC_lInfoLecteur('C', 1), 2147483647);
    EXPECT_EQ(FIC_cGetDisqueCourant(), 'C'); // the drive asked about was left again
}

// Answer 1 means that locking works and 4 that the directory is not there. The test needs a file
// of its own in the directory, which has to be gone afterwards.
TEST_F(FileLayer, TheLockingTestLeavesNoFileBehind) {
    std::filesystem::create_directories(c_dir() + "/LOCKS");
    EXPECT_EQ(FIC_nTesteVerrouillage("C:\\LOCKS\\"), 1);
    EXPECT_TRUE(FIC_bVerrouillagePossible("C:\\LOCKS\\"));
    EXPECT_TRUE(std::filesystem::is_empty(c_dir() + "/LOCKS"));
    EXPECT_EQ(FIC_nTesteVerrouillage("C:\\MISSING\\"), 4);
}

// Processes testing one directory at once each get a file of their own: a
// shared one would fail the other's lock (2), and running out of new names
// answers 3. The children start from the same state (this process made a
// name before they were forked).
TEST_F(FileLayer, TheLockingTestRunByManyProcessesNeverSharesItsFile) {
    std::filesystem::create_directories(c_dir() + "/LOCKS");
    ASSERT_EQ(FIC_nTesteVerrouillage("C:\\LOCKS\\"), 1);
    constexpr int kProcesses = 8, kTries = 300;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must leave through _exit: returning would carry it on into the parent's
        // remaining checks and the fixture's teardown.
        if (pid == 0) {
            int status = 0;
            for (int i = 0; i < kTries && status == 0; ++i) {
                const int r = FIC_nTesteVerrouillage("C:\\LOCKS\\");
                // The offset of 10 keeps an answer of 0 apart from the exit status for success. An
                // answer of 2 leaves as 12, and the parent subtracts the 10 again in its message.
                if (r != 1)
                    status = 10 + r;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    // Every child is waited for before the directory is checked, since a running one could still
    // have its file there.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a process's test answered " << WEXITSTATUS(status) - 10;
    }
    EXPECT_TRUE(std::filesystem::is_empty(c_dir() + "/LOCKS"));
}

} // namespace
