/*
 * Checks library files from both ends: through the calls that create, open, read and remove
 * members, and through the bytes those calls leave on disk. A test either creates a library or
 * assembles one by hand, opens it under a number, and passes members through put and get. The
 * context ctx ties the calls together, since it holds the registered libraries, the selected one
 * and the position of an iteration. A library that was written to is closed before its bytes are
 * read from disk. Refused calls are checked twice, by their result and by what they must leave
 * unchanged.
 */
#include "archive_fixture.h"

#include "foundation/messages.h"

#include <algorithm>

namespace {

using namespace qx;
using namespace bytes;

// The clock stands still, so even the time and date bytes can be compared with constants.
TEST_F(Library, NewLibraryHeaderAndFirstRecordAreByteExact) {
    int lib = -1;
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\NEW.LIB", &lib, BIB_GENRE_APPLICATION));
    // The first library opened in a fresh context gets this number.
    EXPECT_EQ(lib, 255);
    ASSERT_TRUE(put(lib, "a.txt", "hello"));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));

    std::string f = disk("NEW.LIB");
    // A header of 128 bytes, 30 directory records of 48 bytes and the five bytes of "hello" make
    // 1573. The directory has its full size from the start, whatever it holds.
    ASSERT_EQ(f.size(), 128u + 48 * 30 + 5);
    const auto* b = reinterpret_cast<const std::uint8_t*>(f.data());
    // Zeroed first, so a header byte that is not set below is expected to be zero.
    std::uint8_t want[128] = {};
    // Fourteen characters of text and three single bytes, copied without the terminator.
    std::memcpy(want, "MTDRAVELO 0.00\xE0\r\n", 17);
    // The 80 bytes are blanked before the text goes in, so the field is padded with blanks and not
    // with zeros.
    std::memset(want + 17, ' ', 80);
    std::memcpy(want + 17, "Meta-fichier Quilex", 19);
    want[97] = 0x1A;
    put_u16(want, 98, 128);
    put_u16(want, 100, kTime);
    put_u16(want, 102, kDate);
    put_u16(want, 104, 0);
    put_u16(want, 106, 65535);
    put_u16(want, 108, 2);
    // Offset 110 holds the capacity of the directory and offset 116 the number of records in use.
    // The bad-library cases further down spoil these same two.
    put_u16(want, 110, 30);
    put_u16(want, 112, 100);
    put_u16(want, 114, 2048);
    put_u16(want, 116, 1);
    want[118] = 0;
    want[119] = 0;
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(b[k], want[k]) << "header byte " << k;

    std::uint8_t rec[48] = {};
    // The name was given as "a.txt" and is stored in capitals.
    std::memcpy(rec, "A.TXT", 5);
    put_u16(rec, 13, 65535);
    put_u16(rec, 15, 65535);
    put_u16(rec, 17, 1);
    put_u32(rec, 19, 5);
    // Data offsets count from the start of the library: 128 + 1440 = 1568, the first byte after
    // the directory. The size stands both before and after it in the record.
    put_u32(rec, 23, 128 + 1440);
    put_u32(rec, 27, 5);
    rec[31] = 0x20;
    put_u16(rec, 32, kTime);
    put_u16(rec, 34, kDate);
    for (int k = 0; k < 48; ++k)
        EXPECT_EQ(b[128 + k], rec[k]) << "record byte " << k;
    // The rest of the directory is zero, the data follows it.
    EXPECT_TRUE(std::all_of(b + 176, b + 1568, [](std::uint8_t v) { return v == 0; }));
    EXPECT_EQ(f.substr(1568), "hello");
}

TEST_F(Library, HandBuiltLibraryReadsBackSortedWithLongNames) {
    HandLibrary h;
    // Five of the eight records are in use, which leaves room for the member added later without
    // the directory having to grow.
    h.capacity = 8;
    // The names are unsorted and in mixed case on purpose, and OLD.TXT has state 0, a removed
    // member. Each line of QXBIBLI.LFN pairs a long name with a short one by a tab; THIRTEENCHARS
    // has one character more than an 8.3 name can have. The length given for Mid.bin keeps its
    // leading zero byte.
    h.members = {{"zeta.dat", "ZZZ"},
                 {"OLD.TXT", "gone", 0},
                 {"alpha.txt", "first"},
                 {"QXBIBLI.LFN", "\nUNE LONGUE DESCRIPTION.TXT\tALPHA.TXT\nBAD\tTHIRTEENCHARS\n"},
                 {"Mid.bin", std::string("\0\1\2", 3)}};
    std::string bytes = h.text();
    write_file(c_dir() + "/APP.LIB", bytes);

    int lib = -1;
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\APP.LIB", &lib, 0, win::FALSE), 0);
    std::vector<BIBMEMBRE> list;
    // Five records less the removed one.
    ASSERT_EQ(BIB_nListeMembres(ctx, lib, &list), 4);
    std::vector<std::string> names;
    for (auto& m : list)
        names.push_back(m.nom);
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA.TXT", "MID.BIN", "QXBIBLI.LFN", "ZETA.DAT"}));
    EXPECT_EQ(get(lib, "ALPHA.TXT"), "first");
    EXPECT_EQ(get(lib, "zeta.dat"), "ZZZ");
    EXPECT_EQ(get(lib, "MID.BIN"), std::string("\0\1\2", 3));
    EXPECT_EQ(get(lib, "OLD.TXT"), "<missing>");
    // A long name finds its 8.3 member; a line whose short name is too long is ignored.
    ASSERT_TRUE(BIB_bSelectBibli(ctx, lib));
    // This lookup takes no library number and works on the one just selected. A result of 0 or
    // more is a hit and a negative one a miss; upper and lower case do not matter.
    EXPECT_GE(BIB_nChercheMembre(ctx, "une longue description.txt", 0), 0);
    EXPECT_LT(BIB_nChercheMembre(ctx, "BAD", 0), 0);

    // A member written after the open-time sort is found, and so is every
    // other one after a removal.
    ASSERT_TRUE(put(lib, "BETA.TXT", "late"));
    ASSERT_TRUE(BIB_bSupprimeFichier(ctx, "|MID.BIN"));
    EXPECT_EQ(get(lib, "BETA.TXT"), "late");
    for (auto [n, d] : {std::pair<const char*, const char*>{"ALPHA.TXT", "first"}, {"ZETA.DAT", "ZZZ"}})
        EXPECT_EQ(get(lib, n), d) << n;
    EXPECT_EQ(get(lib, "MID.BIN"), "<missing>");
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));

    // The same after reopening; the sort left the never-used records alone.
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\APP.LIB", &lib, 0, win::FALSE), 0);
    // Four again: one member came and one went. A null list asks for the count alone.
    EXPECT_EQ(BIB_nListeMembres(ctx, lib, nullptr), 4);
    EXPECT_EQ(get(lib, "BETA.TXT"), "late");
    EXPECT_EQ(get(lib, "ALPHA.TXT"), "first");
}

TEST_F(Library, ThirtyOneMembersGrowTheDirectoryAndReadBack) {
    int lib = -1;
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\BIG.LIB", &lib, 0));
    // Length, letter and trailing number depend on k, so a member that was moved wrongly or mixed
    // up with another cannot read back as the right one.
    auto content = [](int k) { return std::string(static_cast<std::size_t>(100 + k * 37), static_cast<char>('a' + k % 26)) + std::to_string(k); };
    std::vector<std::uint32_t> before;
    for (int k = 0; k < 31; ++k) {
        // The offsets are taken just before the 31st member, the one that makes a directory of 30
        // records grow.
        if (k == 30) {
            std::vector<BIBMEMBRE> l;
            BIB_nListeMembres(ctx, lib, &l);
            for (auto& m : l)
                before.push_back(m.offset);
        }
        ASSERT_TRUE(put(lib, "M" + std::to_string(k) + ".DAT", content(k))) << k;
    }
    std::vector<BIBMEMBRE> l;
    ASSERT_EQ(BIB_nListeMembres(ctx, lib, &l), 31);
    // The members whose data lay where the new records go were copied to the
    // end; the others stayed where they were.
    for (int k = 0; k < 30; ++k) {
        // Comparing by index relies on the growth leaving the records in their order.
        std::uint32_t was = before[static_cast<std::size_t>(k)], now = l[static_cast<std::size_t>(k)].offset;
        // Doubling moves the end of the directory from 1568 to 128 + 48 * 60 = 3008. With the data
        // packed end to end, M0 to M6 start below that and must move, while M7 starts at 3052 and
        // stays.
        if (was < 128 + 48 * 60)
            EXPECT_GE(now, l[29].offset) << k;
        else
            EXPECT_EQ(now, was) << k;
    }
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    std::string f = disk("BIG.LIB");
    // The header must show the doubled capacity and the 31 records in use.
    EXPECT_EQ(get_u16(f.data(), 110), 60);
    EXPECT_EQ(get_u16(f.data(), 116), 31);
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\BIG.LIB", &lib, 0, win::FALSE), 0);
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(get(lib, "M" + std::to_string(k) + ".DAT"), content(k)) << k;
}

// A thousand members are the limit. The refused one must not harm the others, so the last and the
// first are read again afterwards.
TEST_F(Library, TheThousandAndFirstMemberCannotBeCreated) {
    int lib = -1;
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\FULL.LIB", &lib, 0));
    for (int k = 0; k < 1000; ++k)
        ASSERT_TRUE(put(lib, "F" + std::to_string(k), "x")) << k;
    std::uint16_t n = 0;
    // Called directly rather than through put, whose false could also come from the write or the
    // close.
    EXPECT_FALSE(BIB_bCreeFichier(ctx, "|F1000", &n, lib));
    EXPECT_EQ(get(lib, "F999"), "x");
    EXPECT_EQ(get(lib, "F0"), "x");
}

TEST_F(Library, EmbeddedLibraryOpensAtItsOffsetReadOnly) {
    HandLibrary h;
    h.members = {{"ONE.TXT", "one"}, {"TWO.TXT", "two!"}};
    // The library starts 3000 bytes into the program and has other bytes behind it as well. Its
    // own records still count from its first byte, so each access has to add the 3000.
    std::string prog = std::string(3000, 'J') + h.text() + "TAIL";
    write_file(c_dir() + "/PROG.EXE", prog);
    int lib = -1;
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\PROG.EXE", &lib, 3000, win::FALSE), 0);
    EXPECT_EQ(get(lib, "ONE.TXT"), "one");
    EXPECT_EQ(get(lib, "TWO.TXT"), "two!");
    std::uint32_t at = 0, size = 0;
    char path[260];
    // Only the file name counts for the search, not the directory before it. The offset returned
    // is measured from the start of the program file, which the substr below relies on.
    ASSERT_TRUE(BIB_bChercheMembreFichier(ctx, "C:\\X\\TWO.TXT", path, sizeof path, &at, &size));
    EXPECT_EQ(prog.substr(at, size), "two!");
    EXPECT_STREQ(path, "C:\\PROG.EXE");
    // Nothing is written into the program.
    std::uint16_t n = 0;
    EXPECT_FALSE(BIB_bCreeFichier(ctx, "|NEW.TXT", &n, lib));
    EXPECT_FALSE(BIB_bSupprimeFichier(ctx, "|ONE.TXT"));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    // Compared after the close, so a write delayed until then would show too.
    EXPECT_EQ(disk("PROG.EXE"), prog);
}

TEST_F(Library, LibraryInsideALibrary) {
    int inner = -1, outer = -1;
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\INNER.LIB", &inner, 0));
    ASSERT_TRUE(put(inner, "DEEP.TXT", "deep data"));
    // Closed first, so that the copy below takes a finished file.
    ASSERT_TRUE(BIB_bFermeBibli(ctx, inner));
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\OUTER.LIB", &outer, 0));
    ASSERT_TRUE(put(outer, "FIRST.TXT", "first"));
    // Selected before the copy, whose target has only the "|" mark and does not say which library
    // is meant.
    ASSERT_TRUE(BIB_bSelectBibli(ctx, outer));
    ASSERT_TRUE(BIB_bCopieFichierBib(ctx, "|INNER.LIB", "C:\\INNER.LIB", -1, 'M'));
    // A member behind the inner library; data written past the end of the inner one would land on
    // it.
    ASSERT_TRUE(put(outer, "LAST.TXT", "last"));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, outer));
    std::string outer_bytes = disk("OUTER.LIB");
    // With the separate file gone, the inner library can only be found inside the outer one.
    ASSERT_TRUE(FIC_bSupprime("C:\\INNER.LIB"));

    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\OUTER.LIB", &outer, 0, win::FALSE), 0);
    // Found as a member of the registered library.
    ASSERT_TRUE(BIB_bOuvreMetaExistant(ctx, "INNER.LIB", &inner, BIB_GENRE_QUELCONQUE));
    // The inner library gets a number of its own although it shares the outer one's file.
    EXPECT_NE(inner, outer);
    EXPECT_EQ(get(inner, "DEEP.TXT"), "deep data");
    // Read-only: nothing lands in the outer library's data.
    std::uint16_t n = 0;
    EXPECT_FALSE(BIB_bCreeFichier(ctx, "|MORE.TXT", &n, inner));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, inner));
    EXPECT_EQ(get(outer, "LAST.TXT"), "last");
    ASSERT_TRUE(BIB_bFermeBibli(ctx, outer));
    EXPECT_EQ(disk("OUTER.LIB"), outer_bytes);
}

TEST_F(Library, RegisteredLibrariesIterateInOrderAndAnswerRanges) {
    HandLibrary a, b;
    // Both libraries have a WIN.QXW with different contents, so the data shows which of them
    // answered.
    a.members = {{"WIN.QXW", "window"}};
    b.members = {{"APP.QXD", "analysis"}, {"WIN.QXW", "second"}};
    write_file(c_dir() + "/A.LIB", a.text());
    write_file(c_dir() + "/B.LIB", b.text());
    int la = -1, lb = -1;
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\A.LIB", &la, 0, win::FALSE), 0);
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\B.LIB", &lb, 0, win::FALSE), 0);
    // The position of the iteration is kept in the context, and -1 marks its end.
    EXPECT_EQ(BIB_nPremiereBibli(ctx), la);
    EXPECT_EQ(BIB_nBibliSuivante(ctx), lb);
    EXPECT_EQ(BIB_nBibliSuivante(ctx), -1);
    // The first registered library that holds a name answers for it; a name
    // without extension is tried as a window description.
    char path[260];
    std::uint32_t at = 0, size = 0;
    ASSERT_TRUE(BIB_bChercheMembreFichier(ctx, "WIN", path, sizeof path, &at, &size));
    EXPECT_STREQ(path, "C:\\A.LIB");
    EXPECT_EQ(disk("A.LIB").substr(at, size), "window");
    // The directory and the extension XYZ are ignored, and the member APP.QXD answers. Only the
    // second library has it, so the search must go on past the first.
    ASSERT_TRUE(BIB_bChercheAnalyse(ctx, "C:\\DATA\\APP.XYZ", path, sizeof path, &at, &size));
    EXPECT_STREQ(path, "C:\\B.LIB");
    EXPECT_EQ(disk("B.LIB").substr(at, size), "analysis");
    EXPECT_FALSE(BIB_bChercheMembreFichier(ctx, "NONE.TXT", path, sizeof path, &at, &size));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, la));
    // Once the first library is closed the second moves up to its place. Closing the first again
    // is refused and leaves message 106.
    EXPECT_EQ(BIB_nPremiereBibli(ctx), lb);
    EXPECT_FALSE(BIB_bFermeBibli(ctx, la));
    EXPECT_EQ(MSG_nGetDernierId(), 106u);
}

// One way to damage a good library: what names it in failure messages, and spoil changes the
// file's bytes in place.
struct BadCase {
    const char* what;
    void (*spoil)(std::string&);
};

TEST_F(Library, BadLibrariesAreRefusedAndLeftUnchanged) {
    // The good file has 4 records and 326 bytes, with ONE.TXT at 320 and TWO.TXT at 323. A
    // capacity of 900 is within the thousand-member limit, so it is the file's length that rules
    // it out. Offset 130 lies between the header and the end of the directory, and a size of 6
    // makes the first member run over the second.
    const BadCase cases[] = {
        {"truncated header", [](std::string& f) { f.resize(100); }},
        {"wrong signature", [](std::string& f) { f[3] = 'X'; }},
        {"capacity beyond the limit", [](std::string& f) { put_u16(f.data(), 110, 2000); }},
        {"directory past the end", [](std::string& f) { put_u16(f.data(), 110, 900); }},
        {"records in use above capacity", [](std::string& f) { put_u16(f.data(), 116, 5); }},
        {"record offset outside", [](std::string& f) { put_u32(f.data(), 128 + 23, 1u << 30); }},
        {"record size outside", [](std::string& f) { put_u32(f.data(), 128 + 19, 100000); }},
        {"offset inside the directory", [](std::string& f) { put_u32(f.data(), 128 + 23, 130); }},
        {"members overlapping", [](std::string& f) { put_u32(f.data(), 128 + 19, 6); }},
    };
    HandLibrary h;
    h.members = {{"ONE.TXT", "one"}, {"TWO.TXT", "two"}};
    for (const auto& c : cases) {
        // Built anew in each turn, so one kind of damage does not carry over to the next.
        std::string f = h.text();
        c.spoil(f);
        write_file(c_dir() + "/BAD.LIB", f);
        int lib = -1;
        // Both ways of opening must refuse the file. The caller's number stays -1, the bytes stay
        // as they were and nothing is registered.
        EXPECT_NE(BIB_nChargeBibli(ctx, "C:\\BAD.LIB", &lib, 0, win::FALSE), 0) << c.what;
        EXPECT_EQ(lib, -1) << c.what;
        EXPECT_FALSE(BIB_bOuvreMetaQuelconque(ctx, "C:\\BAD.LIB", &lib)) << c.what;
        EXPECT_EQ(disk("BAD.LIB"), f) << c.what;
        EXPECT_EQ(BIB_nPremiereBibli(ctx), -1) << c.what;
    }
    // No slot was lost on the way: twenty libraries still open.
    write_file(c_dir() + "/GOOD.LIB", h.text());
    std::vector<int> open;
    // The same file may be open many times, and each opening takes a slot. Had one of the refused
    // files kept its slot, this loop would stop early.
    for (int k = 0; k < BIB_NB_BIBLIS; ++k) {
        int lib = -1;
        ASSERT_TRUE(BIB_bOuvreMetaQuelconque(ctx, "C:\\GOOD.LIB", &lib)) << k;
        open.push_back(lib);
    }
    // One more than there are slots fails and leaves message 260.
    int extra = -1;
    EXPECT_FALSE(BIB_bOuvreMetaQuelconque(ctx, "C:\\GOOD.LIB", &extra));
    EXPECT_EQ(MSG_nGetDernierId(), 260u);
}

TEST_F(Library, FirstByteIsNotCheckedAndKindIs) {
    HandLibrary h;
    h.members = {{"ONE.TXT", "one"}};
    std::string f = h.text();
    // Only the first byte of the signature may differ; the case above with a changed fourth byte
    // is refused.
    f[0] = 'Z';
    write_file(c_dir() + "/Z.LIB", f);
    int lib = -1;
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\Z.LIB", &lib, 0, win::FALSE), 0);
    EXPECT_EQ(get(lib, "ONE.TXT"), "one");
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    h.kind = 10;
    write_file(c_dir() + "/MSG.LIB", h.text());
    // Loading refuses a library of kind 10 with code 4, while opening it by name accepts it.
    EXPECT_EQ(BIB_nChargeBibli(ctx, "C:\\MSG.LIB", &lib, 0, win::FALSE), 4);
    EXPECT_EQ(BIB_nOuvreBibliNommee(ctx, "C:\\MSG.LIB", &lib, win::FALSE), 0);
    EXPECT_EQ(BIB_nOuvreBibliNommee(ctx, "C:\\NONE.LIB", &lib, win::FALSE), 1);
    // At 300 bytes the text is longer than a header, so it is refused for its contents and not for
    // its length.
    write_file(c_dir() + "/PLAIN.TXT", std::string(300, 'p'));
    EXPECT_EQ(BIB_nChargeBibli(ctx, "C:\\PLAIN.TXT", &lib, 0, win::FALSE), 2);
    // The same file loaded at the top of this test; only the last argument differs, and it turns
    // the result into 5.
    EXPECT_EQ(BIB_nChargeBibli(ctx, "C:\\Z.LIB", &lib, 0, win::TRUE), 5);
}

} // namespace

namespace {

TEST_F(Library, NamesNoFileCanHaveAreRefusedForNewMembers) {
    int lib = -1;
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\NAMES.LIB", &lib, 0));
    // Names made only of blanks and dots, names with wildcard or reserved characters, names with
    // control characters, and the empty name.
    for (const char* bad : {" ", "   ", ".", "..", "...", ". .", "A*.TXT", "WHY?", "<A>", "SAY\"HI\"",
                            "TAB\tNAME", "BELL\a", ""}) {
        std::uint16_t n = 0;
        EXPECT_FALSE(qx::BIB_bCreeFichier(ctx, (std::string("|") + bad).c_str(), &n, lib)) << bad;
    }
    // A refused name must not leave a record behind either.
    EXPECT_EQ(qx::BIB_nListeMembres(ctx, lib, nullptr), 0);
    // Blanks and dots inside a name are fine.
    ASSERT_TRUE(put(lib, "A B.TXT", "ab"));
    ASSERT_TRUE(put(lib, ".PROFILE", "p"));
    EXPECT_EQ(get(lib, "A B.TXT"), "ab");
    EXPECT_EQ(get(lib, ".profile"), "p");
    // A member of such a name in a library from elsewhere can still be removed.
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    HandLibrary h;
    // Written straight into the records, these names get past the check made when a member is
    // created. Reading and removing must therefore not apply that check.
    h.members = {{"..", "dots"}, {"A*", "star"}};
    write_file(c_dir() + "/ODD.LIB", h.text());
    ASSERT_TRUE(BIB_bOuvreMetaExistant(ctx, "C:\\ODD.LIB", &lib, 0));
    EXPECT_EQ(get(lib, ".."), "dots");
    EXPECT_TRUE(BIB_bSupprimeFichier(ctx, "|.."));
    EXPECT_TRUE(BIB_bSupprimeFichier(ctx, "|A*"));
    EXPECT_EQ(qx::BIB_nListeMembres(ctx, lib, nullptr), 0);
}

} // namespace
