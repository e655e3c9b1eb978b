/*
 * Exercises the numbered file layer from the outside: numbers go in and out through the FIC calls,
 * while content is checked on the host directory behind the C: drive. Most tests open a file with
 * create or open_existing, work on its number, then check both the result and the last error.
 * State carries from step to step, namely the freed numbers, file positions, held locks, sharing
 * modes and the count of starts, so the order of the statements inside a test matters. The layer
 * is already started once when a test body begins, and some tests depend on that count.
 */
#include "file_layer_fixture.h"
#include "foundation/file_system.h"
#include "foundation/numbered_files.h"
#include "win/files.h"
#include "win/last_error.h"

#include <filesystem>
#include <sys/resource.h>
#include <set>
#include <vector>

namespace {

using namespace qx;

constexpr unsigned kReadWrite = FIC_LECTURE | FIC_ECRITURE;
constexpr unsigned kShareAll = FIC_PARTAGE_TOUT;

TEST_F(FileLayer, NumbersStartAtTwoAndTheMostRecentlyFreedComesBackFirst) {
    std::uint16_t a = create("A.TXT");
    EXPECT_EQ(a, 2);
    ASSERT_TRUE(FIC_bFerme(a));
    EXPECT_EQ(create("A.TXT"), 2);
    std::uint16_t b = create("B.TXT"), c = create("C.TXT");
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 4);
    ASSERT_TRUE(FIC_bFerme(b));
    ASSERT_TRUE(FIC_bFerme(2));
    // Number 3 was closed first and 2 last, so 2 comes back first and 3 next. With no freed number
    // left and 4 still open, F.TXT takes the new number 5.
    EXPECT_EQ(create("D.TXT"), 2);
    EXPECT_EQ(create("E.TXT"), 3);
    EXPECT_EQ(create("F.TXT"), 5);
    // Closing a number twice, or one never handed out, fails.
    ASSERT_TRUE(FIC_bFerme(5));
    EXPECT_FALSE(FIC_bFerme(5));
    EXPECT_FALSE(FIC_bFerme(0));
    EXPECT_FALSE(FIC_bFerme(1));
    EXPECT_EQ(FIC_hGetHandle(5), win::INVALID_HANDLE_VALUE);
    EXPECT_NE(FIC_hGetHandle(4), win::INVALID_HANDLE_VALUE);
}

TEST_F(FileLayer, AllNumbersOpenAtOnceNoneInTheLibraryMemberRange) {
    // With the usual soft limit of 1024 descriptors, the layer's start makes room.
    ASSERT_TRUE(FIC_bTermineFichiers());
    // The layer had to be ended first, because only a start from zero exercises the raising of the
    // limit set below.
    rlimit lim{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &lim), 0);
    // A soft limit cannot be raised above the hard one, and the 1024 files need some descriptors
    // beside those the process already holds.
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < 1100)
        GTEST_SKIP() << "hard descriptor limit " << lim.rlim_max;
    lim.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lim), 0);
    ASSERT_TRUE(FIC_bInitFichiers(100));

    std::vector<std::uint16_t> numbers;
    // Numbers 2 to 999 give 998 files. The other 26 skip the member range 1000 to 1025 and land on
    // 21000 to 21025, which makes 1024 in all. The bounds tested further down, 999 and 21025
    // against 1000, 1025, 20999 and 21026, follow from this.
    for (int k = 0; k < 1024; ++k) {
        std::uint16_t n = create("F" + std::to_string(k) + ".DAT");
        ASSERT_NE(n, FIC_NUMERO_AUCUN) << "open " << k << " failed, error " << FIC_dwGetDerniereErreur();
        ASSERT_FALSE(FIC_bNumeroMembre(n)) << n;
        numbers.push_back(n);
    }
    EXPECT_EQ(std::set<std::uint16_t>(numbers.begin(), numbers.end()).size(), 1024u);
    // Each number reaches its own file.
    ASSERT_TRUE(FIC_bEcrit(numbers.back(), "last", 4));
    EXPECT_EQ(read_file(c_dir() + "/F1023.DAT"), "last");

    // The next open fails without creating or emptying anything.
    write_file(c_dir() + "/KEEP.DAT", "kept");
    // An ordinary create empties an existing file, so the lack of a free number must be noticed
    // before the disk is touched.
    EXPECT_EQ(create("KEEP.DAT"), FIC_NUMERO_AUCUN);
    EXPECT_EQ(create("NEW.DAT"), FIC_NUMERO_AUCUN);
    EXPECT_FALSE(std::filesystem::exists(c_dir() + "/NEW.DAT"));
    EXPECT_EQ(read_file(c_dir() + "/KEEP.DAT"), "kept");

    // Numbers of the member range are never disk files.
    EXPECT_NE(FIC_hGetHandle(999), win::INVALID_HANDLE_VALUE);
    EXPECT_NE(FIC_hGetHandle(21025), win::INVALID_HANDLE_VALUE);
    for (int n : {1000, 1025, 20999, 21026})
        EXPECT_EQ(FIC_hGetHandle(n), win::INVALID_HANDLE_VALUE) << n;
    EXPECT_FALSE(FIC_bEcrit(1000, "x", 1));
    for (auto n : numbers)
        ASSERT_TRUE(FIC_bFerme(n));
}

TEST_F(FileLayer, ReadsAtTheEndAnswerByTheirOutParameter) {
    std::string text(100, 'x');
    std::uint16_t n = create("R.DAT");
    ASSERT_TRUE(FIC_bEcrit(n, text.data(), 100));
    std::uint32_t at = 0;
    // Origin 2 counts from the end: 100 - 40 puts the position at 60.
    ASSERT_TRUE(FIC_bPositionne(n, -40, 2, &at));
    EXPECT_EQ(at, 60u);
    char buffer[100];
    // Only 40 bytes remain for a request of 100. Without an out parameter the short read cannot be
    // reported and counts as a failure; with one, the same read succeeds and answers 40.
    EXPECT_FALSE(FIC_bLit(n, buffer, 100, nullptr));
    // Origin 0 counts from the start, and going back to 60 makes both reads begin at the same
    // byte.
    ASSERT_TRUE(FIC_bPositionne(n, 60, 0, nullptr));
    std::uint32_t got = 0;
    EXPECT_TRUE(FIC_bLit(n, buffer, 100, &got));
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(FIC_lGetTaille(n), 100);

    ASSERT_TRUE(FIC_bTronque(n, 10));
    EXPECT_EQ(FIC_lGetTaille(n), 10);
    EXPECT_TRUE(FIC_bVide(n));
    // A bad origin fails without touching the last error.
    EXPECT_EQ(FIC_dwGetDerniereErreur(), 0u);
    EXPECT_FALSE(FIC_bPositionne(n, 0, 3, &at));
    EXPECT_EQ(FIC_dwGetDerniereErreur(), 0u);
    // A non-null buffer with no bytes succeeds at once.
    EXPECT_TRUE(FIC_bEcrit(n, buffer, 0));
    // Unknown numbers fail.
    EXPECT_FALSE(FIC_bLit(77, buffer, 1, &got));
    EXPECT_EQ(FIC_lGetTaille(77), -1);
    ASSERT_TRUE(FIC_bFerme(n));

    // A file opened for reading only refuses writes, keeping the system error.
    std::uint16_t r = open_existing("R.DAT", FIC_LECTURE);
    ASSERT_NE(r, FIC_NUMERO_AUCUN);
    EXPECT_FALSE(FIC_bEcrit(r, "x", 1));
    EXPECT_EQ(FIC_dwGetDerniereErreur(), win::ERROR_ACCESS_DENIED);
    ASSERT_TRUE(FIC_bFerme(r));
}

TEST_F(FileLayer, OpeningWithoutCreationAndEmptying) {
    write_file(c_dir() + "/OLD.TXT", "old text");
    EXPECT_EQ(open_existing("MISSING.TXT", FIC_LECTURE), FIC_NUMERO_AUCUN);
    EXPECT_EQ(FIC_dwGetDerniereErreur(), win::ERROR_FILE_NOT_FOUND);
    std::uint16_t n = open_existing("old.txt", FIC_LECTURE); // names without case
    ASSERT_NE(n, FIC_NUMERO_AUCUN);
    EXPECT_EQ(FIC_dwGetDerniereErreur(), 0u);
    char buffer[8];
    ASSERT_TRUE(FIC_bLit(n, buffer, 8, nullptr));
    EXPECT_EQ(std::string(buffer, 8), "old text");
    ASSERT_TRUE(FIC_bFerme(n));
    // Without "existing only" the file is emptied.
    n = create("OLD.TXT", FIC_ECRITURE);
    ASSERT_TRUE(FIC_bFerme(n));
    EXPECT_EQ(read_file(c_dir() + "/OLD.TXT"), "");
}

TEST_F(FileLayer, ASharingViolationIsKeptAsFileNotFound) {
    // The first open decides here: it shares nothing, so the second fails although it offers full
    // sharing itself.
    std::uint16_t first = create("S.DAT", FIC_LECTURE | FIC_ECRITURE); // shares nothing
    ASSERT_NE(first, FIC_NUMERO_AUCUN);
    std::uint16_t second = 0;
    EXPECT_FALSE(FIC_nOuvreExistant("C:\\S.DAT", FIC_LECTURE | kShareAll, &second));
    EXPECT_EQ(second, FIC_NUMERO_AUCUN);
    // By the last error alone, a caller cannot tell a file in use from a missing one.
    EXPECT_EQ(FIC_dwGetDerniereErreur(), win::ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(FIC_bFerme(first));

    // Both sharing: two opens live together; the forced sharing does the same
    // for opens that ask for none.
    first = create("S.DAT", kReadWrite | kShareAll);
    EXPECT_NE(open_existing("S.DAT", kReadWrite | FIC_PARTAGE_LECTURE | FIC_PARTAGE_ECRITURE), FIC_NUMERO_AUCUN);
    // The call answers the setting it replaces, hence 0 here and 1 when the forcing is switched
    // off.
    EXPECT_EQ(FIC_nSetPartageForce(1), 0);
    std::uint16_t forced = open_existing("S.DAT", kReadWrite);
    EXPECT_NE(forced, FIC_NUMERO_AUCUN);
    EXPECT_EQ(FIC_nSetPartageForce(0), 1);
    // The earlier opens are still live, so an open that shares nothing conflicts with them once
    // the forcing is off.
    EXPECT_EQ(open_existing("S.DAT", kReadWrite), FIC_NUMERO_AUCUN);
}

TEST_F(FileLayer, AByteLockIsSeenFromASecondHandleOfTheProcess) {
    std::uint16_t a = create("L.DAT", kReadWrite | kShareAll);
    ASSERT_TRUE(FIC_bEcrit(a, "0123456789abcdefghij", 20));
    std::uint16_t b = open_existing("L.DAT", kReadWrite | kShareAll);
    ASSERT_NE(b, FIC_NUMERO_AUCUN);

    // Offset 5 and length 5 cover bytes 5 to 9. The second handle's request for 8 to 11 overlaps
    // at 8 and 9, its read of 6 to 9 lies wholly inside, and its lock on 10 to 14 begins just
    // after.
    ASSERT_TRUE(FIC_bVerrouille(a, 5, 5));
    EXPECT_FALSE(FIC_bVerrouille(b, 8, 4));
    EXPECT_EQ(FIC_dwGetDerniereErreur(), win::ERROR_LOCK_VIOLATION);
    char buffer[4];
    ASSERT_TRUE(FIC_bPositionne(b, 6, 0, nullptr));
    EXPECT_FALSE(FIC_bLit(b, buffer, 4, nullptr));
    // The handle that holds the lock reads through it; ranges beside it are free.
    ASSERT_TRUE(FIC_bPositionne(a, 6, 0, nullptr));
    EXPECT_TRUE(FIC_bLit(a, buffer, 4, nullptr));
    EXPECT_TRUE(FIC_bVerrouille(b, 10, 5));

    ASSERT_TRUE(FIC_bDeverrouille(a, 5, 5));
    // The range is no longer held, so a second unlock has nothing to release and fails.
    EXPECT_FALSE(FIC_bDeverrouille(a, 5, 5));
    EXPECT_TRUE(FIC_bVerrouille(b, 5, 5));
    // Closing a handle releases its locks.
    ASSERT_TRUE(FIC_bFerme(b));
    // Bytes 0 to 19 include the ranges 5 to 9 and 10 to 14 that the other handle had locked, so
    // this succeeds only if its close dropped both.
    EXPECT_TRUE(FIC_bVerrouille(a, 0, 20));
}

TEST_F(FileLayer, DatesRoundTripInDosForm) {
    std::uint16_t n = create("D.DAT");
    // The order is year, month, day, hour, minute, second. DOS times count in steps of two
    // seconds, so 31 comes back as 30, and 59 further down as 58.
    const std::uint16_t set[6] = {2023, 7, 14, 13, 45, 31};
    ASSERT_TRUE(FIC_bSetDateHeure(n, set));
    std::uint16_t got[6];
    ASSERT_TRUE(FIC_bGetDateHeure(n, got));
    const std::uint16_t want[6] = {2023, 7, 14, 13, 45, 30}; // even seconds
    EXPECT_EQ(std::vector<std::uint16_t>(got, got + 6), std::vector<std::uint16_t>(want, want + 6));

    // 65535 keeps the file's date, its time, or both.
    const std::uint16_t keep_both[6] = {65535, 1, 1, 65535, 0, 0};
    EXPECT_TRUE(FIC_bSetDateHeure(n, keep_both));
    ASSERT_TRUE(FIC_bGetDateHeure(n, got));
    EXPECT_EQ(std::vector<std::uint16_t>(got, got + 6), std::vector<std::uint16_t>(want, want + 6));
    const std::uint16_t new_time[6] = {65535, 0, 0, 8, 5, 59};
    ASSERT_TRUE(FIC_bSetDateHeure(n, new_time));
    ASSERT_TRUE(FIC_bGetDateHeure(n, got));
    const std::uint16_t want_time[6] = {2023, 7, 14, 8, 5, 58};
    EXPECT_EQ(std::vector<std::uint16_t>(got, got + 6), std::vector<std::uint16_t>(want_time, want_time + 6));
    const std::uint16_t new_date[6] = {1999, 12, 31, 65535, 0, 0};
    ASSERT_TRUE(FIC_bSetDateHeure(n, new_date));
    ASSERT_TRUE(FIC_bGetDateHeure(n, got));
    const std::uint16_t want_date[6] = {1999, 12, 31, 8, 5, 58};
    EXPECT_EQ(std::vector<std::uint16_t>(got, got + 6), std::vector<std::uint16_t>(want_date, want_date + 6));
    // Years the DOS form cannot hold are refused.
    const std::uint16_t too_early[6] = {1979, 1, 1, 0, 0, 0};
    EXPECT_FALSE(FIC_bSetDateHeure(n, too_early));
    ASSERT_TRUE(FIC_bFerme(n));

    // The same date by name.
    ASSERT_TRUE(FIC_bGetDateHeureFichier("C:\\D.DAT", got));
    EXPECT_EQ(std::vector<std::uint16_t>(got, got + 6), std::vector<std::uint16_t>(want_date, want_date + 6));
    EXPECT_FALSE(FIC_bGetDateHeureFichier("C:\\NONE.DAT", got));
}

TEST_F(FileLayer, StartsAreCounted) {
    // This is the second start, so the first end below only lowers the count and the next one
    // closes the files.
    EXPECT_TRUE(FIC_bInitFichiers(100));
    std::uint16_t n = create("K.DAT");
    EXPECT_TRUE(FIC_bTermineFichiers());
    EXPECT_NE(FIC_hGetHandle(n), win::INVALID_HANDLE_VALUE); // still started once
    EXPECT_TRUE(FIC_bTermineFichiers());
    EXPECT_EQ(FIC_hGetHandle(n), win::INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FIC_bTermineFichiers());
    EXPECT_EQ(create("K.DAT"), FIC_NUMERO_AUCUN);
    // The file left open was closed with the table: it opens unshared again.
    ASSERT_TRUE(FIC_bInitFichiers(100));
    // Getting 2 also shows that numbering begins afresh after a full end.
    EXPECT_EQ(open_existing("K.DAT", kReadWrite), 2);
}

} // namespace
