/*
 * Checks the one-line identity (name, data size, date, time) given for a binary held in memory, a
 * member of a loaded library and a file on disk, along with the binary header the first of these
 * is read from. The header tests set fields through the BIN_ functions and read them back, or look
 * at the raw bytes where the layout matters. The identity tests then build a memory block, a
 * library or a disk file with known values and compare the whole line. Lookups that must fail are
 * checked too.
 */
#include "../foundation/archive_fixture.h"

#include "functions/binary_header.h"
#include "language/identity_texts.h"
#include "win/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace qx;

// A global block holding a header named `name` and `data` after it.
win::HGLOBAL binary_block(const std::string& name, const std::string& data) {
    std::uint8_t h[bin_entete::TailleMax] = {};
    BIN_vInitEntete(h);
    BIN_vSetGenre(h, 4);
    BIN_vSetIndicateur2(h, 1);
    BIN_vSetDate(h, 2001, 3, 5);
    BIN_vSetHeure(h, 14, 7, 9);
    BIN_vSetTailleDonnees(h, static_cast<std::uint32_t>(data.size()));
    BIN_pSetNom(h, name.c_str());
    // The header's size depends on its name, so it is read after the name is set. The data must
    // start exactly there.
    std::size_t head = BIN_nTailleEntete(h);
    // A moveable block is a handle, not an address: it is locked for the copies and unlocked
    // after. The caller frees it.
    win::HGLOBAL g = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, head + data.size());
    auto* p = static_cast<std::uint8_t*>(win::GlobalLock(g));
    std::memcpy(p, h, head);
    std::memcpy(p + head, data.data(), data.size());
    win::GlobalUnlock(g);
    return g;
}

// A header takes 74 bytes with an empty name and one more for each character: "LOGO.BMP" has 8,
// giving 82.
TEST(BinaryHeader, HeaderSizeFollowsTheNameLength) {
    struct Case {
        std::string name;
        std::uint16_t size;
    } cases[] = {{"", 74}, {"LOGO.BMP", 82}, {"ABCDEFGHIJ", 84}, {std::string(255, 'n'), 329}};
    for (const auto& c : cases) {
        std::uint8_t h[bin_entete::TailleMax];
        BIN_vInitEntete(h);
        BIN_pSetNom(h, c.name.c_str());
        EXPECT_EQ(BIN_nTailleEntete(h), c.size) << c.name.size();
        char back[bin_entete::NomMax + 1];
        EXPECT_EQ(BIN_pszGetNom(h, back, bin_entete::NomMax), c.name);
    }
}

TEST(BinaryHeader, ALongNameKeepsTheDataOffsetPastIt) {
    // 260 characters do not fit the length byte; the data must still start
    // after the stored name and its terminator.
    std::uint8_t h[bin_entete::TailleMax];
    BIN_vInitEntete(h);
    // The name is cut at 260 characters, which gives 74 + 260 = 334, the largest header size that
    // still counts as valid.
    BIN_pSetNom(h, std::string(300, 'x').c_str());
    EXPECT_EQ(BIN_nTailleEntete(h), 74 + 260);
    char back[bin_entete::NomMax + 1];
    EXPECT_EQ(std::string(BIN_pszGetNom(h, back, bin_entete::NomMax)), std::string(260, 'x'));
    // The limit counts characters without the terminator, so 4 gives four of them and the buffer
    // needs one byte more.
    EXPECT_EQ(std::string(BIN_pszGetNom(h, back, 4)), "xxxx");
}

TEST(BinaryHeader, CommentKeepsAtMost32CharactersAndItsEnd) {
    struct Case {
        const char* given;
        std::string kept;
    } cases[] = {{"Photo du client", "Photo du client"},
                 {"", ""},
                 {nullptr, ""},
                 {"0123456789012345678901234567890123456789", "01234567890123456789012345678901"}};
    for (const auto& c : cases) {
        std::uint8_t h[bin_entete::TailleMax];
        BIN_vInitEntete(h);
        // The 33 bytes are 32 characters and their end. Without a terminator from the setter, the
        // z's would show after a shorter comment. The 40-character case fills the 32 places and
        // must still leave the end byte alone.
        std::memset(h + bin_entete::Commentaire, 'z', 33); // what a previous comment left
        BIN_vSetCommentaire(h, c.given);
        char back[bin_entete::CommentaireMax + 1];
        EXPECT_EQ(BIN_pszGetCommentaire(h, back, bin_entete::CommentaireMax), c.kept) << c.kept;
        EXPECT_EQ(h[41], 0) << "byte 41 always ends the comment";
        EXPECT_EQ(std::string(BIN_pszGetCommentaire(h, back, 5)), c.kept.substr(0, 5));
    }
}

TEST(BinaryHeader, DeferredReferenceFlagsKindAndTotalSize) {
    std::uint8_t h[bin_entete::TailleMax];
    BIN_vInitEntete(h);
    EXPECT_FALSE(BIN_bIndicateur1(h));
    EXPECT_FALSE(BIN_bIndicateur2(h));
    BIN_vSetIndicateur1(h, 1);
    BIN_vSetIndicateur2(h, 1);
    BIN_vSetGenre(h, 3);
    BIN_pSetNom(h, "SON.WAV"); // header size 81
    BIN_vSetTailleDonnees(h, 1000);
    // 1081 is the 81-byte header plus 1000 bytes of data. It is 0x439, stored as 39 04 00 00 at
    // the end of the 16 bytes; the other four values take 4, 2, 2 and 4 bytes before it.
    BIN_vSetReference(h, 0x11223344, 0x5566, 0x7788, 0x99AABBCC, 1081);
    EXPECT_TRUE(BIN_bIndicateur1(h));
    EXPECT_TRUE(BIN_bIndicateur2(h));
    EXPECT_EQ(BIN_nGenre(h), 3);
    EXPECT_EQ(BIN_lTailleTotale(h), 81u + 1000u);
    const std::uint8_t expected[16] = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77,
                                       0xCC, 0xBB, 0xAA, 0x99, 0x39, 0x04, 0x00, 0x00};
    std::uint8_t block[16] = {};
    BIN_vGetBloc16(h, block);
    EXPECT_EQ(std::memcmp(block, expected, 16), 0);
    EXPECT_EQ(std::memcmp(h + 57, expected, 16), 0) << "little-endian at offsets 57 to 72";
    // The name is checked because the 16-byte block ends close before it: a write that ran too far
    // would spoil its first letters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + bin_entete::Nom)), "SON.WAV") << "the name untouched";
    // A flag byte other than 0 or 1 is not read as set.
    h[bin_entete::Indicateur2] = 2;
    EXPECT_FALSE(BIN_bIndicateur2(h));
    // Only the three magic bytes are wiped and put back. The header is then valid although the
    // second flag still holds 2: unlike the first flag, it has no part in the validity check.
    std::memset(h, 0, 3);
    BIN_vSetMagique(h);
    EXPECT_EQ(std::memcmp(h, "BI5", 3), 0);
    EXPECT_TRUE(BIN_bEnteteValide(h));
}

// Each case changes one field of a valid header, so a refusal can come from that field alone. The
// size cases sit on both sides of the limit: 334 is a name of 260 characters, 335 one byte more.
TEST(BinaryHeader, ValidityChecksMagicSizeKindAndFlag) {
    struct Case {
        const char* what;
        void (*spoil)(std::uint8_t*);
        bool valid;
    } cases[] = {
        {"as made", [](std::uint8_t*) {}, true},
        {"magic", [](std::uint8_t* h) { h[2] = '4'; }, false},
        {"kind 0", [](std::uint8_t* h) { BIN_vSetGenre(h, 0); }, false},
        {"kind 5", [](std::uint8_t* h) { BIN_vSetGenre(h, 5); }, false},
        {"kind 1", [](std::uint8_t* h) { BIN_vSetGenre(h, 1); }, true},
        {"copy flag 2", [](std::uint8_t* h) { h[bin_entete::Indicateur1] = 2; }, false},
        {"header size 335", [](std::uint8_t* h) { bytes::put_u16(h, bin_entete::TailleEntete, 335); }, false},
        {"header size 334", [](std::uint8_t* h) { bytes::put_u16(h, bin_entete::TailleEntete, 334); }, true},
    };
    for (const auto& c : cases) {
        std::uint8_t h[bin_entete::TailleMax];
        BIN_vInitEntete(h);
        BIN_vSetGenre(h, 4);
        BIN_pSetNom(h, "A.BIN");
        // The change comes last so that no setter can write over it.
        c.spoil(h);
        EXPECT_EQ(BIN_bEnteteValide(h) != 0, c.valid) << c.what;
    }
}

TEST(IdentityTexts, BinaryInMemoryGivesItsLine) {
    win::HGLOBAL g = binary_block("LOGO.BMP", std::string(1234, 'd'));
    char line[400] = "untouched";
    ASSERT_TRUE(BIN_bInfoBinaireMemoire(g, line, sizeof line));
    // 1234 is the size of the data without the header. The date is written as year, month, day and
    // the time as hours, minutes, seconds, with leading zeros.
    EXPECT_STREQ(line, "LOGO.BMP 1234 20010305 140709");
    win::GlobalFree(g);
}

TEST(IdentityTexts, BlocksWithoutAValidHeaderGiveNoLine) {
    char line[400];
    // At 200 bytes the block is longer than a header with a short name, so it is refused for its
    // content and not for its length.
    win::HGLOBAL text = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, 200);
    std::memcpy(win::GlobalLock(text), "plain text, no header", 21);
    win::GlobalUnlock(text);
    EXPECT_FALSE(BIN_bInfoBinaireMemoire(text, line, sizeof line));
    // A block shorter than the fixed part, though it begins with the magic.
    win::HGLOBAL tiny = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, 8);
    std::memcpy(win::GlobalLock(tiny), "BI5", 3);
    win::GlobalUnlock(tiny);
    EXPECT_FALSE(BIN_bInfoBinaireMemoire(tiny, line, sizeof line));
    // A null handle gives no line either.
    EXPECT_FALSE(BIN_bInfoBinaireMemoire(0, line, sizeof line));
    win::GlobalFree(text);
    win::GlobalFree(tiny);
}

class MemberIdentity : public Library {};

// A DOS date packs years since 1980, month and day as 7, 4 and 5 bits; a time packs hours, minutes
// and halved seconds as 5, 6 and 5. So 21 is 2001 and the 4 in the first time shows as 08. The
// cases include the first and last dates of the range, 1980 and 2107.
TEST_F(MemberIdentity, MembersOfRegisteredLibrariesShowTheirDecodedDosDateAndTime) {
    struct Case {
        const char* name;
        std::uint16_t date, time;
        const char* line;
    } cases[] = {
        {"LOGO.BMP", (21 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4, "LOGO.BMP 4 20010305 140708"},
        // The low five bits hold halved seconds: 31 shows as 62.
        {"ODD.BMP", (0 << 9) | (1 << 5) | 1, (23 << 11) | (59 << 5) | 31, "ODD.BMP 4 19800101 235962"},
        {"TOP.BMP", (127u << 9) | (12 << 5) | 31, 0, "TOP.BMP 4 21071231 000000"},
    };
    HandLibrary h;
    for (const auto& c : cases)
        h.members.push_back({c.name, "data"});
    auto b = h.build();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The times and dates are patched into the built image before it is written out. The
        // members' records start at byte 128 and take 48 bytes each, in the order the members were
        // added.
        bytes::put_u16(b.data() + 128 + 48 * i, qx::bibr::Heure, cases[i].time);
        bytes::put_u16(b.data() + 128 + 48 * i, qx::bibr::Date, static_cast<std::uint16_t>(cases[i].date));
    }
    write_file(c_dir() + "/APP.LIB", std::string(b.begin(), b.end()));
    int lib = -1;
    ASSERT_EQ(BIB_nChargeBibli(ctx, "C:\\APP.LIB", &lib, 0, win::FALSE), 0);
    for (const auto& c : cases) {
        char line[400] = "";
        // The members are asked for by name alone, without the library's path. The size of 4 in
        // each line is that of the content "data".
        ASSERT_TRUE(BIB_bInfoMembre(ctx, c.name, line, sizeof line)) << c.name;
        EXPECT_STREQ(line, c.line);
    }
    char line[400] = "untouched";
    EXPECT_FALSE(BIB_bInfoMembre(ctx, "NONE.BMP", line, sizeof line));
    // A failed lookup leaves the caller's buffer as it was.
    EXPECT_STREQ(line, "untouched");
}

TEST_F(MemberIdentity, DiskFilesShowTheirNameAsGivenAndLastWrite) {
    write_file(c_dir() + "/IMAGE.BMP", std::string(1234, 'i'));
    std::uint16_t n = 0;
    ASSERT_TRUE(qx::FIC_nOuvreExistant("C:\\IMAGE.BMP", qx::FIC_LECTURE | qx::FIC_ECRITURE, &n));
    const std::uint16_t parts[6] = {2024, 3, 5, 10, 20, 31};
    // The date is set after the content is written, since a later write would replace it with the
    // current time.
    ASSERT_TRUE(qx::FIC_bSetDateHeure(n, parts));
    qx::FIC_bFerme(n);
    char line[400] = "";
    // The path is given in lower case for a file created in upper case: the file is found, and the
    // line repeats the path as the caller wrote it, folder included.
    ASSERT_TRUE(BIB_bInfoMembre(ctx, "c:\\image.bmp", line, sizeof line));
    // Seconds are kept halved by the DOS time word: 31 shows as 30.
    EXPECT_STREQ(line, "c:\\image.bmp 1234 20240305 102030");
    EXPECT_FALSE(BIB_bInfoMembre(ctx, "C:\\MISSING.BMP", line, sizeof line));
}

} // namespace
