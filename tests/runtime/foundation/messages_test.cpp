// Message texts by id, the application message file, reports, question boxes,
// fatal messages and the last message for the host.
#include "foundation/messages.h"

#include "foundation/instance.h"
#include "foundation/pending.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "win/module.h"
#include "win/process.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace qx;

// Gives the test module an address to be registered under; the value is not used.
int anchor;

// Gives each test an empty data directory, a registered test module and a context on that module.
// Language, message file and module are settings of the whole message layer, so they outlive a
// test unless the tear-down puts them back.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the end of the process arrive as a ProcessExit exception, without which a fatal
        // message would end the test program.
        win::catch_exits();
        char dir[] = "/tmp/qx-messages-XXXXXX";
        dir_ = mkdtemp(dir);
        win::set_data_directory(dir_);
        // The subdirectory c stands for drive C:, so "C:\\MESSAGES.BIN" is the file c/MESSAGES.BIN
        // in the temporary directory.
        std::system(("mkdir -p '" + dir_ + "/c'").c_str());
        win::register_module("QXTESTMSG.DLL", &anchor);
        // The module must be registered before its handle can be found, and the context below is
        // built from that handle.
        module_ = win::GetModuleHandleA("QXTESTMSG.DLL");
        MSG_vInit("QXTESTMSG.DLL", "");
        context_ = BIB_pCreeContexte(0, module_);
        win::msgbox::clear_journal();
    }
    void TearDown() override {
        BIB_vLibereContexte(context_);
        // The message layer back as a fresh process has it: the runtime's own
        // texts, in French.
        MSG_vInit(nullptr, "");
        MSG_Init(0, win::FALSE);
        win::set_data_directory("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Formats through the va_list entry and returns the text, leaving the type in type_. The
    // buffer has one byte more than the longest message, for the zero. The arguments must match
    // the conversions of the text behind the id, which the compiler cannot check here.
    std::string format(BIBCONTEXTE* ctx, std::uint32_t id, ...) {
        char out[kTailleMessage + 1];
        va_list args;
        va_start(args, id);
        type_ = MSG_nFormateV(ctx, id, out, args);
        va_end(args);
        return out;
    }

    // A message file: u16 kind 4, u16 version, directory {kind, offset} ended
    // by {0, 0}, the block of kind 3 {id, offset} ended by id 0, then texts
    // {u32 length, bytes and a zero}.
    std::string write_file(const std::vector<std::pair<std::uint32_t, std::string>>& texts,
                           std::uint16_t version = 1, std::size_t cut = 0) {
        // 4 bytes of header, two directory entries of 8 and one index entry more than there are
        // texts. The vector starts out zeroed, so both end entries are already there. With one
        // text the first record begins at 4 + 16 + 16 = 36.
        std::vector<std::uint8_t> f(4 + 16 + 8 * (texts.size() + 1));
        bytes::put_u16(f.data(), 0, 4);
        bytes::put_u16(f.data(), 2, version);
        bytes::put_u32(f.data(), 4, 3);
        bytes::put_u32(f.data(), 8, 20);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The offset has to be read before the resize, which moves the end. The bytes added
            // are zero, so the text's final zero needs no write.
            const std::uint32_t at = static_cast<std::uint32_t>(f.size());
            bytes::put_u32(f.data(), 20 + 8 * i, texts[i].first);
            bytes::put_u32(f.data(), 24 + 8 * i, at);
            f.resize(at + 4 + texts[i].second.size() + 1);
            bytes::put_u32(f.data(), at, static_cast<std::uint32_t>(texts[i].second.size() + 1));
            std::copy(texts[i].second.begin(), texts[i].second.end(), f.begin() + at + 4);
        }
        // Shortens the file from its end while the stored lengths stay as they were. "1Fichier :
        // %d" takes 13 bytes and a zero, so a cut of 5 leaves 9 of the 14 and a cut of 14 leaves
        // the length with no text behind it.
        if (cut) f.resize(f.size() - cut);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its name is returned.
        std::ofstream(dir_ + "/c/MESSAGES.BIN", std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
        return "C:\\MESSAGES.BIN";
    }

    std::string dir_;
    win::HMODULE module_ = 0;
    BIBCONTEXTE* context_ = nullptr;
    // Type found by the last format() call: the digit that begins the stored text and is taken off
    // the formatted one, or -1 if the id has no text.
    int type_ = 0;
};

TEST_F(Messages, FrenchAndEnglishBySource) {
    struct Case {
        bool english, with_context;
        std::uint32_t id;
        const char* text;
        int type;
    } cases[] = {
        {false, false, 901, "Les deux : 7", 1},
        {true, false, 901, "Both: 7", 1},
        {false, true, 901, "Les deux : 7", 1},
        {true, true, 901, "Both: 7", 1},
        // French only: without a context the English edition falls back to French...
        {false, false, 900, "Texte fran\347ais seul : 7", 1},
        {true, false, 900, "Texte fran\347ais seul : 7", 1},
        // ... with one it finds nothing.
        {true, true, 900, "Err n\260900", -1},
        {false, true, 999, "Err n\260999", -1},
        {false, false, 906, "Fatal : 7", 2},
    };
    for (const auto& c : cases) {
        MSG_bSetAnglais(c.english);
        // Message 901 has a %d and takes the number 7, the others a %s and take the string "7".
        // Passing one for the other through the variable arguments would be undefined.
        const std::string text =
            c.id == 901 ? format(c.with_context ? context_ : nullptr, c.id, 7)
                        : format(c.with_context ? context_ : nullptr, c.id, c.id == 999 ? "" : "7");
        EXPECT_EQ(text, c.text) << c.id << " english " << c.english << " context "
                                << c.with_context;
        EXPECT_EQ(type_, c.type) << c.id;
    }
}

TEST_F(Messages, RuntimeTextsInBothLanguages) {
    MSG_vInit("QX553EXE.DLL", "");
    EXPECT_STREQ(MSG_pszFormate(nullptr, 8, "CLIENT"),
                 "Fen\352tre non trouv\351e : CLIENT.\r\n(PDI 00104)");
    MSG_bSetAnglais(win::TRUE);
    EXPECT_STREQ(MSG_pszFormate(nullptr, 8, "CLIENT"), "Window not found: CLIENT.\r\n(PDI 00104)");
    // The raw text keeps its leading type digit, which the formatting call above has removed.
    EXPECT_STREQ(MSG_pszGetTexte(nullptr, 5), "1Quilex kernel initialisation error.");
}

TEST_F(Messages, ApplicationMessageFileOverridesTheTable) {
    // The replacements keep the conversions of the texts they replace, %s for 900 and %d for 901.
    // A file text that would read other arguments than the table's is not used, since the caller
    // passes what the table's text needs.
    MSG_vSetFichierErreurs(write_file({{900, "1Du fichier : %s"}, {901, "1Fichier : %d"}}).c_str());
    EXPECT_EQ(format(context_, 901, 3), "Fichier : 3");
    EXPECT_EQ(format(context_, 900, "x"), "Du fichier : x");
    // Ids the file lacks come from the table; without a context the file is not read.
    EXPECT_EQ(format(context_, 902, "y"), "Information y");
    EXPECT_EQ(format(nullptr, 901, 3), "Les deux : 3");
    MSG_vSetFichierErreurs("");
    EXPECT_EQ(MSG_pszGetFichierErreurs(), nullptr);
    EXPECT_EQ(format(context_, 901, 3), "Les deux : 3");
}

TEST_F(Messages, BadMessageFilesAreIgnored) {
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"missing", "C:\\ABSENT.BIN"},
        {"wrong version", write_file({{901, "1Fichier : %d"}}, 2)},
        {"truncated text", write_file({{901, "1Fichier : %d"}}, 1, 5)},
        {"text past the end", write_file({{901, "1Fichier : %d"}}, 1, 14)},
        {"other arguments", write_file({{901, "1Fichier : %s%s%s"}})},
    };
    for (const auto& c : cases) {
        MSG_vSetFichierErreurs(c.file.c_str());
        EXPECT_EQ(format(context_, 901, 3), "Les deux : 3") << c.what;
    }
    // A directory entry past the end of the file.
    std::ofstream(dir_ + "/c/SHORT.BIN", std::ios::binary).write("\4\0\1\0\3\0\0", 7);
    char out[64];
    EXPECT_EQ(MSG_bLitTexteFichier(0, 3, "C:\\SHORT.BIN", 901, out, sizeof out), 0);
}

TEST_F(Messages, LongTextsAreCutAtTheirBuffer) {
    write_file({{901, std::string("1") + std::string(400, 'L') + "%d"}});
    MSG_vSetFichierErreurs("C:\\MESSAGES.BIN");
    char out[20];
    // 20 bytes hold 19 characters and the zero: the type digit and 18 of the 400 letters. A cut
    // text still counts as read.
    EXPECT_EQ(MSG_bLitTexteFichier(0, 3, "C:\\MESSAGES.BIN", 901, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), "1" + std::string(18, 'L'));
    // The loaded text keeps 257 characters; the formatted message 457.
    const std::string arg(900, 'x');
    const std::string text = format(nullptr, 900, arg.c_str());
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kTailleMessage));
    // The fixed part takes 22 characters, so the argument is what gets cut: 435 of its 900 letters
    // are left in 457.
    EXPECT_EQ(text.substr(0, 22), "Texte fran\347ais seul : ");
    MSG_bSetAffichage(win::FALSE);
    MSG_bErreur(nullptr, 900, arg.c_str());
    char host[600];
    // The limit is larger than a message can be, so the length found is the recorded message's own
    // cut and not this call's.
    MSG_pszGetDernier(host, 599);
    EXPECT_EQ(std::string(host).size(), static_cast<std::size_t>(kTailleMessage));
}

TEST_F(Messages, ReportsAndTheLastMessage) {
    MSG_bErreur(context_, 901, 12);
    ASSERT_EQ(win::msgbox::journal().size(), 1u);
    EXPECT_EQ(win::msgbox::journal()[0].text, "Les deux : 12");
    EXPECT_EQ(win::msgbox::journal()[0].flags, 48u);
    EXPECT_EQ(win::msgbox::journal()[0].caption,
              "Quilex a d\351tect\351 une erreur d'ex\351cution de l'application");
    // Answers the previous setting, which lets a caller restore it.
    EXPECT_EQ(MSG_bSetAffichage(win::FALSE), win::TRUE);
    // The variants differ in what they answer, -1 or null, so a failing function can report and
    // return in one statement. With the display off the message is still recorded.
    EXPECT_EQ(MSG_nErreur(context_, 901, 13), -1);
    EXPECT_EQ(MSG_pErreur(context_, 901, 13), nullptr);
    EXPECT_EQ(win::msgbox::journal().size(), 1u); // not shown
    char host[458];
    EXPECT_STREQ(MSG_pszGetDernier(host, 457), "Les deux : 13");
    // Reading the last message also clears it, so a host does not see the same error twice.
    EXPECT_STREQ(MSG_pszGetDernier(host, 457), "");
    EXPECT_EQ(MSG_nSetDernier("Pr\352t", 77), 77u);
    // The limit counts characters without the zero: 2 gives "Pr" and needs 3 bytes, just as 457
    // needs the 458 of this buffer.
    EXPECT_STREQ(MSG_pszGetDernier(host, 2), "Pr");
    // A note records the id's text.
    EXPECT_EQ(MSG_nNoteErreur(903), 0);
    EXPECT_STREQ(MSG_pszGetDernier(host, 457), "Question ?");
    EXPECT_EQ(MSG_nNoteErreurMoinsUn(999), -1);
    EXPECT_STREQ(MSG_pszGetDernier(host, 457), "Err n\260999");
}

TEST_F(Messages, QuestionBoxesByType) {
    // Flags add an icon and a set of buttons: 64 is information with OK, 36 = 32 + 4 a question
    // with Yes and No, 35 = 32 + 3 adds Cancel, 49 = 48 + 1 a warning with OK and Cancel. Errors,
    // fatal messages and unknown ids are not questions: they open no box and answer -1, which a
    // caller can tell from a button.
    struct Case {
        std::uint32_t id;
        int flags; // -1: no box
    } cases[] = {{902, 64}, {903, 36}, {904, 35}, {905, 49},
                 {901, -1}, {906, -1}, {907, -1}, {999, -1}};
    for (const auto& c : cases) {
        win::msgbox::clear_journal();
        const int answer = MSG_nBoite(context_, 0, c.id, "a");
        if (c.flags < 0) {
            EXPECT_EQ(answer, -1) << c.id;
            EXPECT_TRUE(win::msgbox::journal().empty()) << c.id;
            continue;
        }
        ASSERT_EQ(win::msgbox::journal().size(), 1u) << c.id;
        EXPECT_EQ(win::msgbox::journal()[0].flags, static_cast<win::UINT>(c.flags));
        EXPECT_EQ(win::msgbox::journal()[0].caption, "DRAVELO Quilex");
        EXPECT_EQ(answer, win::msgbox::journal()[0].result);
    }
}

TEST_F(Messages, FatalMessageEndsTheRunAfterTheFullTermination) {
    // Turned off to show that a fatal message ignores the switch.
    MSG_bSetAffichage(win::FALSE);
    instance_test::clear_journal();
    try {
        MSG_bErreur(context_, 906, "disque");
        FAIL() << "a fatal message returned";
    } catch (const win::ProcessExit& e) {
        EXPECT_EQ(e.text, "Fin d'ex\351cution. Retour au syst\350me");
    }
    // Shown whatever the switch, then the system's box of the fatal end.
    ASSERT_EQ(win::msgbox::journal().size(), 2u);
    EXPECT_EQ(win::msgbox::journal()[0].text, "Fatal : disque");
    EXPECT_EQ(win::msgbox::journal()[1].caption, "Fatal Application Exit");
    // Counted before the English part, whose own fatal end could add lines to the same journal.
    int runs = 0;
    for (const auto& l : instance_test::journal())
        runs += l == "termination/EXECONTEXTE";
    EXPECT_EQ(runs, 1);
    // English edition.
    MSG_bSetAnglais(win::TRUE);
    try {
        MSG_bErreur(context_, 906, "x");
        FAIL() << "a fatal message returned";
    } catch (const win::ProcessExit& e) {
        EXPECT_EQ(e.text, "Program terminated. Exit to system");
    }
}

TEST_F(Messages, ExportsAndRequests) {
    EXPECT_STREQ(MSG_pszGetTexte(context_, 902), "3Information %s");
    // The last field, the result, starts as 9, a value the call does not give, so the 1 and the 0
    // checked below must have been written by it. The text comes back in English, and for 900,
    // which exists in French only, the answer is 0 without a fallback.
    DEMANDETEXTE request{901, 1, 40, nullptr, 9};
    char buffer[40];
    request.buffer = buffer;
    MSG_nChargeTexte(module_, &request);
    EXPECT_EQ(request.result, 1);
    EXPECT_STREQ(buffer, "1Both: %d");
    request.id = 900;
    MSG_nChargeTexte(module_, &request);
    EXPECT_EQ(request.result, 0);
}

TEST_F(Messages, StandaloneLoader) {
    MSG_Init(module_, win::FALSE);
    char buffer[64];
    // Answers the length without the zero: "1Les deux : %d" has 14 characters, type digit
    // included.
    EXPECT_EQ(MSG_nChargeMessage(901, buffer, sizeof buffer), 14);
    EXPECT_STREQ(buffer, "1Les deux : %d");
    MSG_Init(module_, win::TRUE);
    MSG_nChargeMessage(901, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1Both: %d");
    // Here the missing English text is replaced by the French one, as in formatting without a
    // context.
    MSG_nChargeMessage(900, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1Texte fran\347ais seul : %s");
    // The runtime's own texts are found through any module.
    MSG_nChargeMessage(2710, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Unknown identifier");
    char small[10];
    // An unknown id gives "(msg 0777)", 10 characters that need 11 bytes. The 10-byte buffer is
    // one short and gets "(?)" instead of a cut number; with 12 bytes it fits.
    EXPECT_EQ(MSG_nChargeMessage(777, small, sizeof small), 3);
    EXPECT_STREQ(small, "(?)");
    EXPECT_EQ(MSG_nChargeMessage(777, buffer, 12), 10);
    EXPECT_STREQ(buffer, "(msg 0777)");
    EXPECT_STREQ(MSG_pszFormateStatique(901, 5), "1Both: 5");
    char out[601];
    EXPECT_STREQ(MSG_pszFormateDans(out, 0, 902, "z"), "3Information z");
    // Copies at most one character less than the size, ends with a zero and answers the number
    // copied: 9 for a buffer of 10, and 3 for "abc".
    EXPECT_EQ(UTIL_CopieBornee(small, "abcdefghijkl", sizeof small), 9);
    EXPECT_STREQ(small, "abcdefghi");
    EXPECT_EQ(UTIL_CopieBornee(small, "abc", sizeof small), 3);
}

TEST(Conversions, OfAFormat) {
    struct Case {
        const char* format;
        const char* conversions;
    } cases[] = {{"", ""},
                 {"100%% %d", "d"},
                 {"%-.60s %04X %lu %c %ld", "sddcd"},
                 {"%I64d %ls %hs %S", "ISsS"},
                 {"%q %", ""},
                 {"%#x%5.2s", "ds"}};
    for (const auto& c : cases)
        EXPECT_EQ(MSG_sConversions(c.format), c.conversions) << c.format;
}

} // namespace
