// Fields and windows named by the code of a process: the resolution of
// object names, the value of a field and of the keyboard object written and
// read through the property table, the caller's answer, FinProgramme, and
// the error of a name that designates nothing.
#include "kit.h"

#include "fields/object_references.h"
#include "fields/property_table.h"
#include "foundation/instance_flags.h"
#include "layer/arena.h"
#include "layer/backend.h"
#include "links/command_status.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/pending_events.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx::test {
namespace {

// Fixture around a bound window MAIN that holds an edit NAME and a button OK. A test passes a body
// of process code to click() and then looks at the text returned, the real control behind NAME,
// the message-box journal or the bytes of reply.
class LanguageFields : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("MAIN");
        ASSERT_TRUE(w);
        name = field(w, "NAME", 3);
        name->handle = win::CreateWindowExA(0, "EDIT", "", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 100, 20,
                                            w->handle, 0, 0, nullptr);
        button = field(w, "OK", 8);
        // Zeroed before it is registered, because a test takes reply[2] == 0 to mean that no
        // answer was given.
        std::memset(reply, 0, sizeof reply);
        CMD_SetBufferRetour(reply);
    }
    void TearDown() override {
        // The buffer belongs to the fixture object, so its registration is withdrawn before that
        // object goes. The stop flag is not tied to a window and is cleared so that a stop cannot
        // reach the next test.
        CMD_SetBufferRetour(nullptr);
        EXE_SetArretEnCours(win::FALSE);
        WindowKit::TearDown();
    }
    // Runs a click process of OK with its body; answers the text it returns.
    std::string click(const std::string& body) {
        CELLULEVM result{};
        result.clear();
        APPELDIFFERE r{};
        // The four names are declared whatever the body uses. NOWHERE matches no field or window,
        // so the failure comes when the body binds it. The END added after the body closes a
        // process that has no RETVAL.
        const std::string listing = ".proc CLI\n .byname NAME field\n .byname QXTOUCHE field\n"
                                    " .byname MAIN field\n .byname NOWHERE field\n" +
                                    body + " END\n.end\n";
        // The first call is expected to answer SousEtape with r filled in; the second takes that
        // code and r and carries the process through, so result is read after it.
        const std::int16_t filled =
            FEN_nExecuteTraitement(w, nullptr, code(listing), 0x80, 197, button, 0, &r, &result);
        EXPECT_EQ(filled, pas::SousEtape);
        FEN_nAppelleSynchrone(w, filled, win::FALSE, &r);
        // A result of another type gives "" too, so a caller cannot tell an empty text from a
        // process that ended before its RETVAL.
        const char* s = result.type_word() == type::DynString ? result.string() : nullptr;
        return s ? s : "";
    }
    std::string text(win::HWND hwnd) const {
        char t[128] = {};
        win::GetWindowTextA(hwnd, t, sizeof t);
        return t;
    }
    FENCONTEXTE* w = nullptr;
    CHAMPOBJET *name = nullptr, *button = nullptr;
    char reply[256];
};

TEST_F(LanguageFields, NamesResolveToTheKeyboardFieldsAndWindows) {
    struct Case {
        const char* name;
        int found;
        // Kind and object are compared in the rows that are found; in the others the zeros are
        // fillers. A field or window is designated by the arena slot of its structure, the
        // keyboard by a fixed constant.
        std::uint8_t kind;
        std::uint32_t object;
    } cases[] = {
        {"QXTOUCHE", 1, genre_objet::Clavier, kObjetClavier},
        {"QXKEY", 1, genre_objet::Clavier, kObjetClavier},
        {"MAIN.NAME", 1, genre_objet::Champ, win::arena::slot_of(name)},
        {"MAIN->OK", 1, genre_objet::Champ, win::arena::slot_of(button)},
        {"main.name", 1, genre_objet::Champ, win::arena::slot_of(name)},
        {"MAIN", 1, genre_objet::Fenetre, win::arena::slot_of(w)},
        {"qxtouche", 0, 0, 0}, // the special names compare exactly
        {"MAIN.NOWHERE", 0, 0, 0},
        {"NOWHERE", 0, 0, 0},
        {"OUVERTURE", 0, 0, 0}, // no running code, no opening window
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldCell ref;
        EXPECT_EQ(QLINTERF_bIsChamp(nullptr, c.name, &ref), c.found);
        if (!c.found) continue;
        EXPECT_EQ(ref.kind, c.kind);
        EXPECT_EQ(ref.object, c.object);
        EXPECT_EQ(ref.property, kSansPropriete);
        EXPECT_EQ(ref.first, kNoSubscript);
    }
}

TEST_F(LanguageFields, PropertiesAreFoundByEitherNameWithoutCase) {
    struct Case {
        // French and English names share one index, as Titre and Title both give 35. \xe9 is the
        // single-byte e acute of the Windows Western code page.
        const char* name;
        int index;
    } cases[] = {{"Valeur", 0}, {"value", 0}, {"ETAT", 1}, {"Libell\xe9", 19}, {"Titre", 35},
                 {"Title", 35}, {"Nope", -1}, {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(PROP_nCherche(c.name), c.index) << c.name;
}

TEST_F(LanguageFields, AProcessWritesAndReadsAFieldsValue) {
    EXPECT_EQ(click(" REF.BIND NAME\n PUSHSTR \"Dupont\"\n ASSIGN\n VAL.BIND NAME\n RETVAL\n"), "Dupont");
    EXPECT_EQ(text(name->handle), "Dupont") << "the control shows the value";
    // click() passes on string results alone, so "42" also proves that the number pushed was
    // stored and returned as text.
    EXPECT_EQ(click(" REF.BIND NAME\n PUSHI32 42\n ASSIGN\n VAL.BIND NAME\n RETVAL\n"), "42")
        << "a number is written as its text";
    EXPECT_FALSE(EXE_bArretEnCours());
}

TEST_F(LanguageFields, TheKeyboardsValueIsTheAnswerToTheCaller) {
    click(" REF.BIND QXTOUCHE\n PUSHI32 300\n ASSIGN\n");
    // Starts at 9, neither of the kinds expected here, so a call that left it untouched would fail
    // the check.
    std::uint16_t kind = 9;
    EXPECT_EQ(EXE_dwGetStatutRetour(&kind), 300u);
    EXPECT_EQ(kind, 0) << "a value";
    click(" REF.BIND QXTOUCHE\n PUSHSTR \"ok\"\n ASSIGN\n");
    EXPECT_EQ(CMD_wGetTypeStatut(), 1) << "a key";
    // The text starts at offset 2. The explicit length of 3 brings the closing zero byte into the
    // comparison.
    EXPECT_EQ(std::string(reply + 2, 3), std::string("OK\0", 3)) << "upper case, ended by 0";
    EXPECT_NE(static_cast<unsigned char>(reply[0]) & 0x80, 0);
    // A kind that is neither a value nor a key changes nothing.
    CMD_SetStatutRetour(nullptr, "XYZ", 5, 3);
    EXPECT_EQ(CMD_wGetTypeStatut(), 1);
    EXPECT_EQ(reply[2], 'O');
}

TEST_F(LanguageFields, FinProgrammeShowsItsTextsAnswersTheErrorKeyAndAsksForTheEnd) {
    // The journal also holds earlier boxes, so tests count from its size at the start.
    const std::size_t boxes = win::msgbox::journal().size();
    click(" PUSHSTR \"Au revoir\"\n PUSHI32 2\n CALLF 3:109, 2\n PUSHSTR \"not reached\"\n RETVAL\n");
    ASSERT_EQ(win::msgbox::journal().size(), boxes + 1);
    // Each argument takes a line of its own, in the order pushed, with the number 2 written as
    // text.
    EXPECT_EQ(win::msgbox::journal().back().text, "Au revoir\r\n2\r\n");
    EXPECT_EQ(std::string(reply + 2, 3), "*E*");
    EXPECT_TRUE(FEN_bFinProgramme(w));
    EXPECT_TRUE(FEN_bFermetureDemandee(w)) << "the current window's closing mark";
    EXPECT_TRUE(EVT_bCodeEnAttente(evt::FinProgramme));
}

TEST_F(LanguageFields, FinProgrammeWithoutTextsShowsNothingAndLeavesTheAnswer) {
    const std::size_t boxes = win::msgbox::journal().size();
    EXPECT_EQ(click(" CALLF 3:109, 0\n PUSHSTR \"not reached\"\n RETVAL\n"), "") << "the process ended there";
    EXPECT_EQ(win::msgbox::journal().size(), boxes);
    EXPECT_EQ(reply[2], 0);
    EXPECT_TRUE(FEN_bFinProgramme(w));
}

TEST_F(LanguageFields, ANameOfNothingStopsTheProcessWithItsError) {
    struct Case {
        const char* body;
        const char* in_box;
    } cases[] = {
        {" REF.BIND NOWHERE\n PUSHSTR \"x\"\n ASSIGN\n", "NOWHERE"},
        {" VAL.BIND NOWHERE\n RETVAL\n", "NOWHERE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::size_t boxes = win::msgbox::journal().size();
        EXPECT_EQ(click(c.body), "");
        ASSERT_GT(win::msgbox::journal().size(), boxes);
        // Looks at the first new box, at index boxes; the ASSERT above guarantees that it exists,
        // and further boxes are tolerated.
        EXPECT_NE(win::msgbox::journal()[boxes].text.find(c.in_box), std::string::npos)
            << win::msgbox::journal()[boxes].text;
        EXPECT_EQ(text(name->handle), "") << "nothing written";
        EXE_SetArretEnCours(win::FALSE);
    }
}

} // namespace
} // namespace qx::test
