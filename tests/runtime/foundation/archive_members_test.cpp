/*
 * Exercises members stored inside a library file, plain disk files reached through the same calls,
 * and the order in which a name is searched for in both. Tests derived from Members start with an
 * empty library M.LIB open in lib; those on Library set up their own files. Data goes in through
 * put or the create, write, close sequence and comes back through get, then the raw file is often
 * checked through disk. Libraries are closed before their raw image is read, and loaded again with
 * BIB_nChargeBibli where names must be found in them without a library number.
 */
#include "archive_fixture.h"

#include "foundation/messages.h"
#include "foundation/numbered_files.h"

#include <filesystem>

namespace {

using namespace qx;
using namespace bytes;

class Members : public Library {
protected:
    void SetUp() override {
        Library::SetUp();
        ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\M.LIB", &lib, 0));
    }
    // Tests that close the library store the number of the reopened one here, because get and put
    // need the current number.
    int lib = -1;
};

// Scrambling is a XOR of each stored byte with one value derived from the word and the mode.
// Reading through the library undoes it, while the raw file must show the changed bytes.
TEST_F(Members, ScrambledMembersDifferOnDiskAndReadBackAsWritten) {
    const std::uint16_t words[] = {0x1234, 0xBEEF, 7};
    for (int mode : {0, 1}) {
        for (std::uint16_t word : words) {
            // The word is written in decimal, so 0x1234 with mode 0 gives S0_4660.LIB, and no two
            // combinations share a file.
            std::string name = "S" + std::to_string(mode) + "_" + std::to_string(word) + ".LIB";
            int s = -1;
            ASSERT_TRUE(BIB_bCreeMeta(ctx, ("C:\\" + name).c_str(), &s, 0));
            ASSERT_TRUE(BIB_bSetBrouillage(ctx, s, word, static_cast<std::uint8_t>(mode)));
            std::uint8_t value = BIB_nValeurBrouillage(word, mode);
            // A value of 0 would leave the bytes as they were, and the XOR comparison below would
            // then pass without any scrambling.
            ASSERT_NE(value, 0) << mode << " " << word;
            std::uint16_t n = 0;
            ASSERT_TRUE(BIB_bCreeFichier(ctx, "|SECRET.TXT", &n, s));
            char buffer[] = "0123456789";
            ASSERT_TRUE(BIB_bEcrit(ctx, n, buffer, 10));
            EXPECT_STREQ(buffer, "0123456789") << "the caller's buffer is unchanged";
            ASSERT_TRUE(BIB_bFerme(ctx, n));
            EXPECT_EQ(get(s, "SECRET.TXT"), "0123456789");
            ASSERT_TRUE(BIB_bFermeBibli(ctx, s));
            std::string f = disk(name);
            EXPECT_EQ(get_u16(f.data(), 106), word);
            EXPECT_EQ(static_cast<std::uint8_t>(f[118]), mode);
            // The data of the first member begins at 1568: a header of 128 bytes, then a directory
            // of 1440 bytes, which is 30 records of 48 bytes.
            std::string stored = f.substr(128 + 1440, 10);
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(static_cast<std::uint8_t>(stored[static_cast<std::size_t>(k)]),
                          static_cast<std::uint8_t>('0' + k) ^ value);
            // The word and mode are not set again after the reopening, yet the member has to read
            // back as plain text.
            ASSERT_TRUE(BIB_bOuvreMetaExistant(ctx, ("C:\\" + name).c_str(), &s, 0));
            EXPECT_EQ(get(s, "SECRET.TXT"), "0123456789");
            ASSERT_TRUE(BIB_bFermeBibli(ctx, s));
        }
    }
    // The two derivations differ; another mode leaves data plain.
    EXPECT_NE(BIB_nValeurBrouillage(0x1234, 0), BIB_nValeurBrouillage(0x1234, 1));
    EXPECT_EQ(BIB_nValeurBrouillage(0x1234, 2), 0);
}

TEST_F(Members, TwoOpenMembersReadTheirOwnBytes) {
    ASSERT_TRUE(put(lib, "A.TXT", "AAAAAAAAAA"));
    ASSERT_TRUE(put(lib, "B.TXT", "bbbbbbbbbb"));
    std::uint16_t a = 0, b = 0;
    ASSERT_TRUE(BIB_bOuvreFichierLecture(ctx, "|A.TXT", &a, lib));
    ASSERT_TRUE(BIB_bOuvreFichierLecture(ctx, "|B.TXT", &b, lib));
    // Member numbers begin at 1000, which keeps them apart from the numbers of disk files.
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 1001);
    // Reads fill three bytes and add no terminator; the zeroed fourth byte ends the string for the
    // comparisons.
    char x[4] = {}, y[4] = {};
    // Alternating the reads proves that each number keeps a position of its own. Three rounds of 3
    // bytes use 9 of the 10 in each member.
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(BIB_nLit(ctx, a, x, 3), 3);
        ASSERT_EQ(BIB_nLit(ctx, b, y, 3), 3);
        EXPECT_STREQ(x, "AAA");
        EXPECT_STREQ(y, "bbb");
    }
    // 1 byte left in each; a read past it is cut, and one at the end fails with 232.
    EXPECT_EQ(BIB_nLit(ctx, a, x, 3), 1);
    EXPECT_EQ(BIB_nLit(ctx, a, x, 3), 0);
    EXPECT_EQ(MSG_nGetDernierId(), 232u);
    // Origin 2 counts from the end, so -2 in 10 bytes gives 8. Going one past the end is refused,
    // and so is -20 from the current position (origin 1), which would land before the start.
    EXPECT_EQ(BIB_lPositionne(ctx, b, -2, 2), 8);
    EXPECT_EQ(BIB_lPositionne(ctx, b, 1, 2), -1);
    EXPECT_EQ(BIB_lPositionne(ctx, b, -20, 1), -1);
    // This read names its own offset, so it works although the position of a is already at the
    // end.
    EXPECT_TRUE(BIB_bLitA(ctx, a, 2, x, 2));
    EXPECT_EQ(std::string(x, 2), "AA");
    ASSERT_TRUE(BIB_bFerme(ctx, a));
    ASSERT_TRUE(BIB_bFerme(ctx, b));
}

// KEEP.TXT is the first member, so its data lies directly behind the directory, where new records
// go when the directory grows. The open number must still find its bytes and go on from position
// 5.
TEST_F(Members, AMemberOpenWhileTheDirectoryGrowsStillReadsItsBytes) {
    ASSERT_TRUE(put(lib, "KEEP.TXT", "0123456789"));
    std::uint16_t n = 0;
    ASSERT_TRUE(BIB_bOuvreFichierLecture(ctx, "|KEEP.TXT", &n, lib));
    char x[6] = {};
    ASSERT_EQ(BIB_nLit(ctx, n, x, 5), 5);
    // With KEEP.TXT these make 31 records, one more than the first directory holds, so the last
    // put forces the growth.
    for (int k = 0; k < 30; ++k)
        ASSERT_TRUE(put(lib, "G" + std::to_string(k), std::string(50, 'g'))) << k;
    ASSERT_EQ(BIB_nLit(ctx, n, x, 5), 5);
    EXPECT_STREQ(x, "56789");
    ASSERT_TRUE(BIB_bFerme(ctx, n));
    // Members open while their library closes are closed with it.
    ASSERT_TRUE(BIB_bOuvreFichierLecture(ctx, "|KEEP.TXT", &n, lib));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    EXPECT_EQ(BIB_nLit(ctx, n, x, 1), 0);
}

TEST_F(Members, AnExistingMemberIsNeverWrittenIntoItsNeighbour) {
    ASSERT_TRUE(put(lib, "A.TXT", "short"));
    ASSERT_TRUE(put(lib, "B.TXT", "neighbour"));
    // Closing first makes the image taken below the finished file, so that any later difference
    // comes from the refused write.
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    std::string before = disk("M.LIB");
    ASSERT_TRUE(BIB_bOuvreMetaExistant(ctx, "C:\\M.LIB", &lib, 0));
    std::uint16_t n = 0;
    ASSERT_TRUE(BIB_bOuvreFichier(ctx, "|A.TXT", &n, lib));
    char data[] = "a much longer text than the room";
    // The text is 33 bytes with its terminator and the member has room for 5. The write is refused
    // whole: it returns 0, not 5, and the file stays identical byte for byte.
    EXPECT_EQ(BIB_nEcrit(ctx, n, data, sizeof data), 0);
    ASSERT_TRUE(BIB_bFerme(ctx, n));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    EXPECT_EQ(disk("M.LIB"), before);
}

TEST_F(Members, RewritingANameReplacesTheRecordOnlyWhenComplete) {
    ASSERT_TRUE(put(lib, "A.TXT", "old"));
    std::uint16_t n = 0;
    // The lower-case name designates the existing A.TXT, since names are compared without regard
    // to case.
    ASSERT_TRUE(BIB_bCreeFichier(ctx, "|a.txt", &n, lib));
    // Until the new member is closed, the old one is still there.
    EXPECT_EQ(BIB_lTailleFichier(ctx, "|A.TXT"), 3);
    // Only one member is written at a time in a library.
    std::uint16_t other = 0;
    // The creation fails because n is still being written; it would be accepted again once n is
    // closed or abandoned.
    EXPECT_FALSE(BIB_bCreeFichier(ctx, "|B.TXT", &other, lib));
    char data[] = "newer";
    ASSERT_TRUE(BIB_bEcrit(ctx, n, data, 5));
    ASSERT_TRUE(BIB_bFerme(ctx, n));
    EXPECT_EQ(get(lib, "A.TXT"), "newer");
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    std::string f = disk("M.LIB");
    // Records start right after the header. The first one, of the old member, is now marked 0xE5,
    // and the new member took the second, 48 bytes further on.
    const auto* r0 = reinterpret_cast<const std::uint8_t*>(f.data()) + 128;
    EXPECT_EQ(r0[0], 0xE5);
    EXPECT_EQ(get_u16(r0, 17), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r0 + 48)), "A.TXT");
    // The count in the header includes the replaced record: one marked and one live make 2.
    EXPECT_EQ(get_u16(f.data(), 116), 2);
    EXPECT_EQ(f.substr(1568, 3), "old") << "the old data stays in the file";
}

TEST_F(Members, SearchDeleteRenameExistsAndSize) {
    ASSERT_TRUE(put(lib, "README.TXT", "read me"));
    ASSERT_TRUE(put(lib, "DATA.BIN", "12345"));
    ASSERT_TRUE(put(lib, "GONE.TXT", "x"));
    ASSERT_TRUE(BIB_bSupprimeFichier(ctx, "|GONE.TXT"));
    // The searches below pass no library number, so the library is selected first.
    ASSERT_TRUE(BIB_bSelectBibli(ctx, lib));
    FICRECHERCHE rec{};
    std::vector<std::string> all;
    // One rec serves the whole search: the first call fills it and each following call continues
    // from it. The deleted GONE.TXT must not appear.
    for (win::BOOL ok = BIB_bChercheFichier(ctx, "|*.*", 0, &rec); ok; ok = BIB_bChercheSuivant(ctx, &rec))
        all.push_back(rec.nom_long);
    EXPECT_EQ(all, (std::vector<std::string>{"README.TXT", "DATA.BIN"}));
    ASSERT_TRUE(BIB_bChercheFichier(ctx, "|readme.txt", 0, &rec));
    EXPECT_EQ(rec.taille, 7u);
    EXPECT_EQ(rec.date[0], 2024);
    // A name without wildcards matches a single member, so there is nothing to continue with.
    EXPECT_FALSE(BIB_bChercheSuivant(ctx, &rec));

    EXPECT_TRUE(BIB_bExiste(ctx, "|data.bin"));
    EXPECT_FALSE(BIB_bExiste(ctx, "|GONE.TXT"));
    EXPECT_FALSE(BIB_bExiste(ctx, "   "));
    EXPECT_EQ(BIB_lTailleFichier(ctx, "|DATA.BIN"), 5);
    EXPECT_EQ(BIB_lTailleFichier(ctx, "|GONE.TXT"), -1);
    ASSERT_TRUE(BIB_bRenommeFichier(ctx, "|DATA.BIN", "|NUMBERS.BIN"));
    EXPECT_FALSE(BIB_bExiste(ctx, "|DATA.BIN"));
    EXPECT_EQ(get(lib, "NUMBERS.BIN"), "12345");
    // Renaming onto an existing member replaces it.
    ASSERT_TRUE(BIB_bRenommeFichier(ctx, "|NUMBERS.BIN", "|README.TXT"));
    EXPECT_EQ(get(lib, "README.TXT"), "12345");
    // The new name has 14 characters with its dot, too long for a member name, so the rename fails
    // and README.TXT stays.
    EXPECT_FALSE(BIB_bRenommeFichier(ctx, "|README.TXT", "|THIRTEEN.CHARS"));

    // Copies between the disk and members.
    write_file(c_dir() + "/IN.TXT", "from disk");
    ASSERT_TRUE(BIB_bCopieFichierBib(ctx, "|IN.TXT", "C:\\IN.TXT", -1, 'M'));
    ASSERT_TRUE(BIB_bCopieFichierBib(ctx, "C:\\OUT.TXT", "|IN.TXT", -1, 'M'));
    EXPECT_EQ(disk("OUT.TXT"), "from disk");
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\M.LIB", &lib, 0, win::FALSE), 0);
    EXPECT_EQ(get(lib, "IN.TXT"), "from disk");
    // README.TXT, which now holds the former DATA.BIN, and IN.TXT are left. Deleted and replaced
    // records are not counted, and a null list asks for the number alone.
    EXPECT_EQ(BIB_nListeMembres(ctx, lib, nullptr), 2);
}

TEST_F(Members, DiskFilesKeepTheirNumbersAndRegisteredLibrariesAnswerForNames) {
    std::uint16_t n = 0;
    ASSERT_TRUE(BIB_bCreeFichier(ctx, "C:\\PLAIN.TXT", &n, -1));
    EXPECT_FALSE(FIC_bNumeroMembre(n));
    char data[] = "disk";
    ASSERT_TRUE(BIB_bEcrit(ctx, n, data, 4));
    ASSERT_TRUE(BIB_bFerme(ctx, n));
    EXPECT_EQ(disk("PLAIN.TXT"), "disk");
    EXPECT_FALSE(BIB_bOuvreFichier(ctx, "C:\\MISSING.TXT", &n, -1));
    EXPECT_EQ(MSG_nGetDernierId(), 92u);
    // A member number not open is refused, as is a library number not open.
    EXPECT_EQ(BIB_nLit(ctx, 1005, data, 1), 0);
    EXPECT_FALSE(BIB_bOuvreFichier(ctx, "|X", &n, 270));
    EXPECT_EQ(MSG_nGetDernierId(), 106u);

    ASSERT_TRUE(put(lib, "ONLYIN.LIB", "inside"));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\M.LIB", &lib, 0, win::FALSE), 0);
    // A disk name is found in the registered library, before or after the disk.
    EXPECT_TRUE(BIB_bExiste(ctx, "C:\\DIR\\ONLYIN.LIB"));
    ASSERT_TRUE(BIB_bOuvreFichierLecture(ctx, "C:\\DIR\\ONLYIN.LIB", &n, -1));
    EXPECT_TRUE(FIC_bNumeroMembre(n));
    ASSERT_TRUE(BIB_bFerme(ctx, n));
    // With the disk first, the name is missing there and the library still answers. Clearing
    // recherche_tout then takes libraries out of the search for disk names.
    ctx->bibli_d_abord = 0;
    EXPECT_TRUE(BIB_bExiste(ctx, "C:\\ONLYIN.LIB"));
    ctx->recherche_tout = 0;
    EXPECT_FALSE(BIB_bExiste(ctx, "C:\\ONLYIN.LIB"));
}

// Reads a whole file found by name where the file layer finds it.
std::string read_named(BIBCONTEXTE* c, const char* name) {
    std::uint16_t n = 0;
    if (!BIB_bOuvreFichierLecture(c, name, &n, -1))
        return "<missing>";
    // At most 31 bytes are read, enough for the short texts used here; the longest, "second
    // library", has 14.
    char buffer[32] = {};
    const int got = BIB_nLit(c, n, buffer, sizeof buffer - 1);
    BIB_bFerme(c, n);
    return std::string(buffer, static_cast<std::size_t>(got));
}

TEST_F(Members, TheLibrarySearchedDecidesWhereANameIsFoundFirst) {
    ASSERT_TRUE(put(lib, "PIC.DAT", "first library"));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    int second = -1;
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\N.LIB", &second, 0));
    ASSERT_TRUE(put(second, "PIC.DAT", "second library"));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, second));
    write_file(c_dir() + "/PIC.DAT", "disk");
    // The order of these two loads is the registration order that the cases below rely on: M.LIB
    // before N.LIB.
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\M.LIB", &lib, 0, win::FALSE), 0);
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\N.LIB", &second, 0, win::FALSE), 0);

    const struct {
        std::uint32_t searched;
        const char* found;
    } cases[] = {
        {1, "first library"},     // libraries before the disk, in registration order
        {static_cast<std::uint32_t>(second), "second library"}, // that library first
        {static_cast<std::uint32_t>(lib), "first library"},
        {0, "disk"},              // the disk first
        {300, "first library"},   // a number naming no library: the registered order
    };
    for (const auto& c : cases) {
        // Each case puts the previous setting back, so the cases do not depend on one another.
        const std::uint32_t previous = BIB_nSetBibliRecherche(ctx, c.searched);
        EXPECT_EQ(read_named(ctx, "C:\\PIC.DAT"), c.found) << c.searched;
        EXPECT_EQ(BIB_nSetBibliRecherche(ctx, previous), c.searched) << "the setting answers the previous one";
    }
    // Without the disk file the libraries answer, in the order the library
    // searched gives; the scopes restore it.
    std::filesystem::remove(c_dir() + "/PIC.DAT");
    {
        // Setting 0 asks the disk first, but the file is gone, so the libraries follow in
        // registration order. At the end of the block inner is undone before scope, which brings
        // the setting back to 1.
        BibRecherche scope(ctx, 0);
        EXPECT_EQ(read_named(ctx, "C:\\PIC.DAT"), "first library");
        BibRecherche inner(ctx, static_cast<std::uint32_t>(second));
        EXPECT_EQ(read_named(ctx, "C:\\PIC.DAT"), "second library");
    }
    EXPECT_EQ(ctx->bibli_d_abord, 1u);
    // Once closed, a library searched is no longer where names are found.
    BibRecherche scope(ctx, static_cast<std::uint32_t>(second));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, second));
    EXPECT_EQ(read_named(ctx, "C:\\PIC.DAT"), "first library");
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    EXPECT_EQ(read_named(ctx, "C:\\PIC.DAT"), "<missing>");
}

TEST(LibraryNames, PathSplitAndMemberNames) {
    char d[3], dir[260], n[260], e[260];
    FIC_vDecoupeChemin("C:\\APP\\SUB\\WIN.QXW", d, dir, n, e);
    EXPECT_STREQ(d, "C:");
    EXPECT_STREQ(dir, "\\APP\\SUB\\");
    EXPECT_STREQ(n, "WIN");
    EXPECT_STREQ(e, ".QXW");
    // The bar that marks a member is not part of the split name, and the drive comes out empty.
    FIC_vDecoupeChemin("|MEMBER.DAT", d, dir, n, e);
    EXPECT_STREQ(d, "");
    EXPECT_STREQ(n, "MEMBER");
    EXPECT_STREQ(e, ".DAT");
    EXPECT_STREQ(BIB_pszNomMembreDeChemin("C:\\A\\B.TXT"), "|B.TXT");
    char out[4];
    // The count leaves out the terminator: 3 characters are copied and a fourth byte ends them,
    // hence the room of 4.
    EXPECT_EQ(UTIL_nCopieN(out, "abcdef", 3), 3);
    EXPECT_STREQ(out, "abc");
}

} // namespace

namespace {

using namespace qx;

TEST_F(Library, ALockedFirstByteIsReplacedOnlyInProgramImages) {
    // The image is 70005 bytes, more than a 16-bit count can express, so the copy cannot be done
    // in one such read.
    std::string image = "MZ" + std::string(70000, 'i') + "end";
    write_file(c_dir() + "/RUN.EXE", image);
    write_file(c_dir() + "/DATA.DAT", image);
    std::uint16_t holder = 0, other = 0;
    ASSERT_TRUE(FIC_nOuvreExistant("C:\\RUN.EXE", FIC_LECTURE | FIC_PARTAGE_TOUT, &holder));
    ASSERT_TRUE(FIC_nOuvreExistant("C:\\DATA.DAT", FIC_LECTURE | FIC_PARTAGE_TOUT, &other));
    // The lock is held through another file number, so the copy cannot read byte 0 of its source.
    ASSERT_TRUE(FIC_bVerrouille(holder, 0, 1));
    ASSERT_TRUE(FIC_bVerrouille(other, 0, 1));

    ASSERT_TRUE(BIB_bCopieFichierBib(ctx, "C:\\COPY.EXE", "C:\\RUN.EXE", -1, 'M'));
    EXPECT_EQ(disk("COPY.EXE"), "M" + image.substr(1));
    // Both sources hold the same bytes, including the MZ at the start, so it is the name that
    // decides. The refused copy must leave no partial target behind.
    EXPECT_FALSE(BIB_bCopieFichierBib(ctx, "C:\\COPY.DAT", "C:\\DATA.DAT", -1, 'M'));
    EXPECT_FALSE(std::filesystem::exists(c_dir() + "/COPY.DAT"));
    ASSERT_TRUE(FIC_bFerme(holder));
    ASSERT_TRUE(FIC_bFerme(other));
    // The same copy succeeds once the locks are gone, which shows that the lock alone made it
    // fail.
    ASSERT_TRUE(BIB_bCopieFichierBib(ctx, "C:\\COPY.DAT", "C:\\DATA.DAT", -1, 'M'));
    EXPECT_EQ(disk("COPY.DAT"), image);
}

TEST_F(Library, PiecewiseCopyStopsAtItsRoomAndGoesOnFromItsOffset) {
    std::string data(10000, '\0');
    // The pattern repeats every 256 bytes and 4000 is no multiple of that, so a piece taken from
    // the wrong offset would not compare equal.
    for (std::size_t k = 0; k < data.size(); ++k)
        data[k] = static_cast<char>(k * 13 + 1);
    write_file(c_dir() + "/SRC.BIN", data);
    EXPECT_EQ(FIC_bCopieFichier(ctx, "C:\\SRC.BIN", "C:\\ALL.BIN", -1, 0), 10000);
    EXPECT_EQ(disk("ALL.BIN"), data);
    // 2048 bytes of the given room are held back: 6048 leaves 4000 to copy. The result is the
    // offset reached in the source, so the next piece, started at 4000, answers 10000 although it
    // writes 6000 bytes.
    EXPECT_EQ(FIC_bCopieFichier(ctx, "C:\\SRC.BIN", "C:\\P1.BIN", 4000 + 2048, 0), 4000);
    EXPECT_EQ(disk("P1.BIN"), data.substr(0, 4000));
    EXPECT_EQ(FIC_bCopieFichier(ctx, "C:\\SRC.BIN", "C:\\P2.BIN", -1, 4000), 10000);
    EXPECT_EQ(disk("P2.BIN"), data.substr(4000));
    // A room of 2048 leaves nothing after the part held back, giving -3. A missing source gives -1
    // and a target that cannot be created gives -2.
    EXPECT_EQ(FIC_bCopieFichier(ctx, "C:\\SRC.BIN", "C:\\P3.BIN", 2048, 0), -3);
    EXPECT_EQ(FIC_bCopieFichier(ctx, "C:\\NONE.BIN", "C:\\P4.BIN", -1, 0), -1);
    EXPECT_EQ(FIC_bCopieFichier(ctx, "C:\\SRC.BIN", "C:\\NODIR\\P5.BIN", -1, 0), -2);
}

TEST_F(Library, AFailedCopyIntoALibraryKeepsTheOldMember) {
    int lib = -1;
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\K.LIB", &lib, 0));
    ASSERT_TRUE(put(lib, "KEEP.TXT", "original"));
    ASSERT_TRUE(BIB_bSelectBibli(ctx, lib));
    EXPECT_FALSE(BIB_bCopieFichierBib(ctx, "|KEEP.TXT", "C:\\MISSING.TXT", -1, 0));
    EXPECT_EQ(get(lib, "KEEP.TXT"), "original");
    // The library still takes new members afterwards.
    ASSERT_TRUE(put(lib, "NEXT.TXT", "next"));
    EXPECT_EQ(BIB_nListeMembres(ctx, lib, nullptr), 2);
}

} // namespace
