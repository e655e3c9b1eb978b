/*
 * Checks the private copy of the environment, kept as text lines and searched by prefix, and the
 * small process-wide values that the runtime keeps beside it. A copy is made from a block of
 * zero-ended entries or from the process itself, then read whole or looked up line by line into a
 * bounded buffer. Since this state outlives a single call, the fixture frees the copy after each
 * test, and the command values are reset before they are checked.
 */
#include "foundation/environment_copy.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "win/environment.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace qx;

// An environment block from its entries.
std::string block_of(std::initializer_list<std::string> entries) {
    std::string b;
    // The zero is appended as a character, so it is kept in the string. One more zero ends the
    // block.
    for (const auto& e : entries)
        b += e + '\0';
    return b + '\0';
}

class EnvironmentCopy : public ::testing::Test {
protected:
    // The copy is shared between tests; the look-up made before any copy exists relies on this
    // release.
    void TearDown() override { EXE_LibereEnvironnement(); }
};

TEST_F(EnvironmentCopy, EntriesBecomeLinesWithTheirLeadingNameUpperCased) {
    // Leading spaces are dropped and upper-casing stops at the first character that is neither
    // letter nor digit: path_ext becomes PATH_ext and x1y-z becomes X1Y-z. Values keep their case.
    std::string b = block_of({"path_ext=a", "windir=C:\\W", "   temp=c:\\tmp", "x1y-z=Low", "PATH=/bin"});
    ASSERT_TRUE(EXE_CopieEnvironnement(b.data()));
    EXPECT_STREQ(EXE_pGetEnvironnement(),
                 "PATH_ext=a\r\nWINDIR=C:\\W\r\nTEMP=c:\\tmp\r\nX1Y-z=Low\r\nPATH=/bin");
    // An empty environment gives an empty copy; a new copy replaces the old one.
    ASSERT_TRUE(EXE_CopieEnvironnement("\0\0"));
    EXPECT_STREQ(EXE_pGetEnvironnement(), "");
    EXE_LibereEnvironnement();
    EXPECT_EQ(EXE_pGetEnvironnement(), nullptr);
    // Freeing twice in a row must be harmless, and TearDown frees once more.
    EXE_LibereEnvironnement();
}

TEST_F(EnvironmentCopy, LookUpsArePrefixTestsOnWholeLines) {
    // PATHEXT stands before PATH so that a search without the equal sign meets the wrong line
    // first.
    std::string b = block_of({"PATHEXT=.COM", "PATH=C:\\BIN", "TEMP=C:\\TMP"});
    char out[64];
    char name[16];
    // The look-up changes the name in place, so each call gets a fresh one in a writable array.
    EXPECT_FALSE(EXE_bChercheEnvironnement(std::strcpy(name, "PATH="), out, sizeof out)); // no copy yet
    ASSERT_TRUE(EXE_CopieEnvironnement(b.data()));
    EXPECT_TRUE(EXE_bChercheEnvironnement(std::strcpy(name, "path="), out, sizeof out));
    EXPECT_STREQ(out, "PATH=C:\\BIN");
    EXPECT_STREQ(name, "PATH="); // upper-cased in place
    EXPECT_TRUE(EXE_bChercheEnvironnement(std::strcpy(name, "PATH"), out, sizeof out));
    EXPECT_STREQ(out, "PATHEXT=.COM"); // the first line that begins so
    EXPECT_TRUE(EXE_bChercheEnvironnement(std::strcpy(name, "TEMP="), out, sizeof out));
    EXPECT_STREQ(out, "TEMP=C:\\TMP"); // the last line has no CR LF
    // The old text shows that a failed look-up empties the buffer.
    std::strcpy(out, "old");
    EXPECT_FALSE(EXE_bChercheEnvironnement(std::strcpy(name, "HOME="), out, sizeof out));
    EXPECT_STREQ(out, "");
    // Bounded by the buffer: the line and its terminator, or one byte less.
    EXPECT_TRUE(EXE_bChercheEnvironnement(std::strcpy(name, "PATH="), out, 12));
    EXPECT_STREQ(out, "PATH=C:\\BIN");
    EXPECT_TRUE(EXE_bChercheEnvironnement(std::strcpy(name, "PATH="), out, 11));
    EXPECT_STREQ(out, "PATH=C:\\BI");
}

TEST_F(EnvironmentCopy, ALargeEnvironmentIsCopiedWholeAndLookedUpWithinBounds) {
    // A value of 70000 characters takes the copy past 65535 bytes and places the AFTER line beyond
    // that offset.
    std::string value(70000, 'v');
    std::string b = block_of({"small=1", "big=" + value, "after=2"});
    ASSERT_GT(b.size(), 70000u);
    ASSERT_TRUE(EXE_CopieEnvironnement(b.data()));
    EXPECT_EQ(std::string(EXE_pGetEnvironnement()), "SMALL=1\r\nBIG=" + value + "\r\nAFTER=2");
    char name[] = "BIG=";
    char out[100];
    std::memset(out, '#', sizeof out);
    // A size of 50 leaves 49 characters: the 4 of "BIG=" and 45 of the value, with the terminator
    // at index 49.
    ASSERT_TRUE(EXE_bChercheEnvironnement(name, out, 50));
    EXPECT_EQ(std::string(out), "BIG=" + std::string(45, 'v'));
    EXPECT_EQ(out[50], '#'); // nothing written past the buffer
    char after[] = "AFTER=";
    ASSERT_TRUE(EXE_bChercheEnvironnement(after, out, sizeof out));
    EXPECT_STREQ(out, "AFTER=2");
}

TEST_F(EnvironmentCopy, TheProcessEnvironment) {
    ASSERT_TRUE(win::SetEnvironmentVariableA("qxcopytest", "here"));
    ASSERT_TRUE(EXE_CopieEnvironnementProcessus());
    char name[] = "qxcopytest=";
    char out[64];
    EXPECT_TRUE(EXE_bChercheEnvironnement(name, out, sizeof out));
    EXPECT_STREQ(out, "QXCOPYTEST=here");
}

TEST(InstanceFlags, CommandContextValues) {
    EXE_RazContexteCommande();
    EXPECT_EQ(EXE_nNiveauOuverture(), 0);
    EXPECT_FALSE(EXE_bFenetreOuverte());
    EXE_IncNiveauOuverture();
    EXE_IncNiveauOuverture();
    EXPECT_EQ(EXE_nNiveauOuverture(), 2);
    EXPECT_TRUE(EXE_bFenetreOuverte());
    // The setter answers the previous state, here true because raising the level had marked a
    // window as open.
    EXPECT_TRUE(EXE_bSetFenetreOuverte(win::FALSE));
    EXPECT_FALSE(EXE_bFenetreOuverte());
    // Three decrements from 2 must stop at 0 and not go negative.
    for (int k = 0; k < 3; ++k)
        EXE_DecNiveauOuverture();
    EXPECT_EQ(EXE_nNiveauOuverture(), 0);
    EXE_SetOptionAppel(0xABCD1234u);
    EXPECT_EQ(EXE_dwGetOptionAppel(), 0xABCD1234u);

    char reply[] = "OKKEY rest";
    CMD_SetBufferRetour(reply);
    char key[4];
    // The key is the three characters after the first two of the reply: "OKKEY rest" gives KEY,
    // and the fourth byte takes the terminator.
    CMD_GetToucheRetour(key);
    EXPECT_STREQ(key, "KEY");
    EXE_RazContexteCommande();
    EXPECT_EQ(EXE_dwGetOptionAppel(), 0u);
}

TEST(InstanceFlags, InstanceGlobals) {
    EXPECT_FALSE(EXE_bSetErreurSignalee(win::TRUE));
    EXPECT_TRUE(EXE_bErreurSignalee());
    EXPECT_TRUE(EXE_bSetErreurSignalee(win::FALSE));
    FEN_SetTailleCreation(640, 480);
    // The height goes in the high word and the width in the low one.
    EXPECT_EQ(FEN_dwGetTailleCreation(), 480u * 65536u + 640u);
    std::uint32_t size = 0;
    // The size is reported even when there is no buffer to return.
    EXPECT_EQ(EXE_pGetBufferTravail(&size), nullptr); // no instance runs
    EXPECT_EQ(size, 65520u);
    EXPECT_TRUE(EXE_bInstanceValide(0));
}

} // namespace
