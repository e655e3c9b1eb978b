// The runtime-library registry: registering fake libraries and their names,
// collisions, slot growth, loading and unloading library DLLs (in-process
// modules and real shared objects), broadcast, start-up and look-ups.
#include "support/test_libs.h"
#include "fake_library.h"
#include "kit.h"

#include "foundation/built_in_libraries.h"
#include "language/registry/library_indexes.h"
#include "win/module.h"

#include <climits>
#include <cstring>
#include <unistd.h>

namespace qx::test {
namespace {

// Accepts every call, since these tests look at how functions are registered and found, not at
// what they do when called. Its address also serves as a plain export in the test of a module that
// has no library entry.
win::BOOL ok_handler(CADREAPPEL*) { return win::TRUE; }

// Each test gets reset fakes, a new table and a fresh context. A test describes its fakes first
// and calls load() afterwards, because loading is what reads the description. `table` is a plain
// copy of the current table pointer, so a test that calls QRINTERF_bInitTable again must fetch it
// again.
class LibraryRegistry : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        fake_reset();
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        table = QRINTERF_pGetTable();
        ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
        ASSERT_TRUE(ctx);
    }
    // The table goes first, while the fakes still have their descriptions, because ending it sends
    // Close to the libraries still loaded. The test for null matters: googletest runs TearDown
    // even when an ASSERT in SetUp stopped before the context was made.
    void TearDown() override {
        QRINTERF_vTermineTable();
        if (ctx)
            VM_bRelacheContexte(ctx);
        fake_reset();
        VmTest::TearDown();
    }
    // Loads fake library i as a DLL; answers the error code (0 on success).
    int load(int i) {
        // Starts at -1, which is neither success nor an expected refusal, so a load that succeeds
        // without writing 0 fails the check below.
        int error = -1;
        const bool ok = QRINTERF_bChargeLibrairie(fake_module(i).c_str(), &error);
        EXPECT_EQ(ok, error == 0) << "library " << i << " code " << error;
        return ok ? 0 : error;
    }
    // The look-up works on the fixture's `table`. Both outputs start at zero, so a caller that
    // asks for them gets defined values even when the name is unknown.
    int find(const char* name, std::uint16_t* code = nullptr, win::BOOL* english = nullptr) {
        std::uint16_t c = 0;
        win::BOOL e = win::FALSE;
        const int kind = QRINTERF_nChercheNom(table, name, nullptr, &c, &e);
        if (code)
            *code = c;
        if (english)
            *english = e;
        return kind;
    }
    // Library A, number 6: three functions, a constant and a variable.
    void describe_a() {
        // A code is the library number in the high byte and the record's position, from 1, in the
        // low byte: with number 6, Grandeur is 0x0601 and the third function 0x0603. The function
        // index gets five entries from these three records, because Ampleur is spelled alike in
        // both languages and is entered once.
        FakeLibrary& a = fake(0);
        a.number = 6;
        a.add("Grandeur", "Greatness", {syntax({ptype::Text}, kind::Text)}, ok_handler);
        a.add("Ampleur", "Ampleur", {syntax({ptype::Text}, kind::Long)}, ok_handler);
        // The literal is split because a hex escape takes as many hex digits as follow, and the d
        // of "diteur" is one.
        a.add("\xc9" "diteur", "Editor", {syntax({})}, ok_handler); // "Éditeur"
        a.constants.push_back({"juste", "right", 3, 1, nullptr});
        // The variable's storage is the fake's own context member, so a test can compare the
        // address a description returns.
        a.variables.push_back({"_FAK.hWnd", "_FAK.hWnd", {&a.context, type::I32, 4, 1}});
    }

    TABLELIB* table = nullptr;
    VMCONTEXTE* ctx = nullptr;
};

TEST_F(LibraryRegistry, NamesAreFoundFoldedInEveryIndexWithTheirCodes) {
    describe_a();
    ASSERT_EQ(load(0), 0);
    const LIBRAIRIE* s = QRINTERF_pGetLibrairie(6);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->module, 0u);
    EXPECT_TRUE(s->flags & slotflag::Initialised);
    EXPECT_EQ(s->context, &fake(0).context);
    EXPECT_EQ(s->functions.record_size, 19);
    EXPECT_EQ(s->constants.record_size, 13);
    // Version, registration, then module table, open, bind and broadcast.
    std::vector<std::int16_t> order;
    // Only the command numbers are kept; the value recorded with each one is left out of the
    // comparison.
    for (const auto& c : fake(0).commands)
        order.push_back(c.first);
    EXPECT_EQ(order, (std::vector<std::int16_t>{10, 3, 7, 1, 11, 12}));

    // The look-up folds case and accents, so the byte E9 followed by DITEUR finds the same entry
    // as editeur. Each kind numbers its records from 1: Grandeur, Juste and _FAK.hWnd all have
    // code 0x0601, so a code means something only together with its kind. Grandeu shows that the
    // beginning of a name is not enough.
    struct Case {
        const char* name;
        int kind;
        std::uint16_t code;
        bool english;
    } cases[] = {
        {"Grandeur", namekind::Function, 0x0601, false},
        {"GREATNESS", namekind::Function, 0x0601, true},
        {"grandeur", namekind::Function, 0x0601, false},
        {"ampleur", namekind::Function, 0x0602, false}, // one entry, language 2
        {"editeur", namekind::Function, 0x0603, false},
        {"\xe9" "DITEUR", namekind::Function, 0x0603, false},
        {"EDITOR", namekind::Function, 0x0603, true},
        {"Juste", namekind::Constant, 0x0601, false},
        {"RIGHT", namekind::Constant, 0x0601, true},
        {"_fak.hwnd", namekind::Variable, 0x0601, false},
        {"Grandeu", namekind::Unknown, 0, false},
        {"", namekind::Unknown, 0, false},
    };
    for (const auto& c : cases) {
        std::uint16_t code = 0;
        win::BOOL english = win::FALSE;
        EXPECT_EQ(find(c.name, &code, &english), c.kind) << c.name;
        // For an unknown name only the kind is checked; no code or language is expected of it.
        if (c.kind) {
            EXPECT_EQ(code, c.code) << c.name;
            EXPECT_EQ(english != 0, c.english) << c.name;
        }
    }
    EXPECT_EQ(table->functions.count, 5); // Ampleur has one entry for both languages
    for (int i = 0; i < table->functions.count; ++i) {
        if (std::strcmp(table->functions.entries[i].name, "TAILLE") == 0) {
            EXPECT_EQ(table->functions.entries[i].language, 2);
        }
    }
}

TEST_F(LibraryRegistry, NamesBothWays) {
    describe_a();
    ASSERT_EQ(load(0), 0);
    EXPECT_STREQ(QRINTERF_pszGetNom(table, namekind::Function, 0x0601, win::FALSE), "Grandeur");
    EXPECT_STREQ(QRINTERF_pszGetNom(table, namekind::Function, 0x0601, win::TRUE), "Greatness");
    EXPECT_STREQ(QRINTERF_pszGetNom(table, namekind::Constant, 0x0601, win::TRUE), "right");
    EXPECT_STREQ(QRINTERF_pszGetNom(table, namekind::Variable, 0x0601, win::FALSE), "_FAK.hWnd");
    // One past the last of the three functions: the library is loaded but has no such record, and
    // the answer is null as it is for a library that is absent.
    EXPECT_EQ(QRINTERF_pszGetNom(table, namekind::Function, 0x0604, win::FALSE), nullptr);
    EXPECT_EQ(QRINTERF_pszGetNom(table, namekind::Function, 0x0701, win::FALSE), nullptr); // not loaded
    // By position: the folded names in byte order.
    std::vector<std::string> sorted;
    // A null answer marks the end of the index, so the loop needs no count: positions 0 to 4 give
    // names and position 5 stops it.
    for (std::uint32_t i = 0;; ++i) {
        const char* n = QRINTERF_pszGetNom(table, namekind::Function | namekind::ByPosition, i, win::FALSE);
        if (!n)
            break;
        sorted.push_back(n);
    }
    // Both languages share one sorted index. EDITEUR comes without its accent and AMPLEUR appears
    // once.
    EXPECT_EQ(sorted, (std::vector<std::string>{"AMPLEUR", "EDITEUR", "EDITOR", "GRANDEUR", "GREATNESS"}));

    char buffer[100];
    // The text joins both names with a slash when they differ, and gives a single name when they
    // are the same, as for 0x0602.
    EXPECT_STREQ(QRINTERF_pszNomFonction(0x0601, buffer, sizeof buffer), "Grandeur/Greatness");
    EXPECT_STREQ(QRINTERF_pszNomFonction(0x0602, buffer, sizeof buffer), "Ampleur");
    char small[8];
    // Filling the buffer with x leaves no zero byte in it, so the terminator must come from the
    // call. Of the 8 bytes, 7 hold "Grandeu" and the last holds the terminator.
    std::memset(small, 'x', sizeof small);
    EXPECT_STREQ(QRINTERF_pszNomFonction(0x0601, small, sizeof small), "Grandeu");
    // The buffer still holds "Ampleur" here, so an unknown code must write an empty string and not
    // just leave the buffer alone.
    EXPECT_STREQ(QRINTERF_pszNomFonction(0x0609, buffer, sizeof buffer), "");

    EXPECT_STREQ(QRINTERF_pszNomDLLFonction(table, "greatness"), "FAKE0.DLL");
    EXPECT_EQ(QRINTERF_pszNomDLLFonction(table, "nothing"), nullptr);

    DESCRVARIABLE d{};
    // The answer is 1 for a known variable and 0 otherwise. The description points at the
    // library's storage and does not carry a copy of the value.
    EXPECT_EQ(QRINTERF_nDecritVariable(nullptr, "_FAK.HWND", &d), 1);
    EXPECT_EQ(d.storage, &fake(0).context);
    EXPECT_EQ(d.type, type::I32);
    EXPECT_EQ(QRINTERF_nDecritVariable(nullptr, "_FAK.x", &d), 0);
}

// The two names of one record fold to the same text. That is no collision: they share one index
// entry, and the display text shows the French spelling without a slash.
TEST_F(LibraryRegistry, CaseOnlyDifferencesGiveOneName) {
    FakeLibrary& a = fake(0);
    a.add("Longueur", "LONGUEUR", {syntax({})}, ok_handler);
    ASSERT_EQ(load(0), 0);
    char buffer[100];
    EXPECT_STREQ(QRINTERF_pszNomFonction(0x0601, buffer, sizeof buffer), "Longueur");
    EXPECT_EQ(table->functions.count, 1);
}

TEST_F(LibraryRegistry, ANameUsedTwiceRefusesTheSecondLibrary) {
    // `code` is the result expected from loading the second library, 0 meaning that it is
    // accepted. Names are compared folded and across languages, but only within one kind, which is
    // why a function may be called Juste although the first library has a constant of that name.
    struct Case {
        const char* what;
        const char* french;
        const char* english;
        bool as_constant;
        int code;
    } cases[] = {
        {"same French name", "Grandeur", "Capitals", false, liberr::Duplicate},
        {"other case", "GRANDEUR", "Capitals", false, liberr::Duplicate},
        {"French of one, English of the other", "Greatness", "Capitals", false, liberr::Duplicate},
        {"accents", "Gr\xe2ndeur", "Capitals", false, liberr::Duplicate},
        {"English clash", "Capitales", "greatness", false, liberr::Duplicate},
        {"same name as a constant of the other", "Juste", "Juste", false, 0},
        {"a constant named like a function", "Grandeur", "Greatness", true, 0},
        {"empty French name", "", "Capitals", false, liberr::EmptyName},
        {"no English name", "Capitales", nullptr, false, liberr::EmptyName},
    };
    for (const auto& c : cases) {
        // Every case starts from empty fakes and a new table, so a collision can only come from
        // the two libraries described here. The table pointer is fetched again because the old one
        // belongs to the previous table.
        fake_reset();
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        table = QRINTERF_pGetTable();
        describe_a();
        ASSERT_EQ(load(0), 0);
        FakeLibrary& b = fake(1);
        b.number = 7;
        // Autre collides with nothing and is described before the name under test, so a refusal
        // has to take back an entry that was acceptable by itself.
        b.add("Autre", "Other", {syntax({})}, ok_handler);
        // When the constant Grandeur is accepted, the name exists in two indexes. The later check
        // that find("Grandeur") still gives Function shows that functions take precedence over
        // constants in a look-up.
        if (c.as_constant)
            b.constants.push_back({c.french, c.english, 3, 2, nullptr});
        else
            b.add(c.french, c.english, {syntax({})}, ok_handler);
        EXPECT_EQ(load(1), c.code) << c.what;
        const LIBRAIRIE* s = QRINTERF_pGetLibrairie(7);
        if (c.code) {
            EXPECT_EQ(s->module, 0u) << c.what;
            EXPECT_EQ(find("Autre"), namekind::Unknown) << c.what; // its names went with it
            // The collision is found before the library is opened, so a refused library never
            // receives Open and needs no Close.
            EXPECT_EQ(fake(1).count(libcmd::Open), 0) << c.what;
        } else {
            EXPECT_NE(s->module, 0u) << c.what;
            EXPECT_EQ(find("Autre"), namekind::Function) << c.what;
        }
        // The first library keeps every name.
        EXPECT_EQ(find("Grandeur"), namekind::Function) << c.what;
        EXPECT_EQ(find("Editor"), namekind::Function) << c.what;
        if (c.code) {
            // Five is what library A alone contributes; a larger number would mean that entries of
            // the refused library stayed behind.
            EXPECT_EQ(table->functions.count, 5) << c.what;
        }
    }
}

// Un and un fold to the same text. Within one record that would be accepted as a single entry, but
// here they belong to two different records, so the whole library is refused and even One is taken
// back.
TEST_F(LibraryRegistry, TwoRecordsOfOneLibraryMayNotShareAName) {
    FakeLibrary& a = fake(0);
    a.add("Un", "One", {syntax({})}, ok_handler);
    a.add("Deux", "un", {syntax({})}, ok_handler);
    EXPECT_EQ(load(0), liberr::Duplicate);
    EXPECT_EQ(table->functions.count, 0);
}

TEST_F(LibraryRegistry, UnloadingAndRegisteringAgainGivesTheSameCodes) {
    describe_a();
    FakeLibrary& b = fake(1);
    b.number = 7;
    // This function has the folded name of A's English Greatness, so library B is refused in both
    // rounds while A is loaded.
    b.add("Greatness", "Greatness", {syntax({})}, ok_handler);
    // The second round repeats the first on the same table. It passes only if unloading removed
    // all the names and emptied the slot.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(load(0), 0) << round;
        std::uint16_t code = 0;
        EXPECT_EQ(find("Editor", &code), namekind::Function);
        EXPECT_EQ(code, 0x0603);
        EXPECT_EQ(load(1), liberr::Duplicate) << round;
        EXPECT_EQ(load(0), liberr::AlreadyLoaded) << round;
        EXPECT_TRUE(QRINTERF_bDechargeLibrairie("fake0.dll"));
        EXPECT_EQ(find("Editor"), namekind::Unknown);
        EXPECT_EQ(table->functions.count, 0);
        EXPECT_EQ(table->constants.count, 0);
        EXPECT_EQ(QRINTERF_pGetLibrairie(6)->module, 0u);
    }
    // One Close for each of the two successful loads; the attempts refused with AlreadyLoaded did
    // not close the loaded library.
    EXPECT_EQ(fake(0).count(libcmd::Close), 2);
    EXPECT_FALSE(QRINTERF_bDechargeLibrairie("FAKE0.DLL"));
    // Slot 6 exists but is empty by now, and 40 lies beyond the table's slots. Both are answered
    // with false.
    EXPECT_FALSE(QRINTERF_bLibereLibrairie(table, 6));
    EXPECT_FALSE(QRINTERF_bLibereLibrairie(table, 40));
}

TEST_F(LibraryRegistry, LibraryTwentyGrowsTheSlotsAndTwentyOneIsRefused) {
    FakeLibrary& a = fake(0);
    a.number = 20;
    a.add("Vingt", "Twenty", {syntax({})}, ok_handler);
    // Slots are indexed by library number, so the initial 20 cover numbers up to 19 and number 20
    // is the first that needs another slot.
    EXPECT_EQ(table->slot_count, 20);
    ASSERT_EQ(load(0), 0);
    EXPECT_EQ(table->slot_count, 21);
    std::uint16_t code = 0;
    EXPECT_EQ(find("twenty", &code), namekind::Function);
    // 20 * 256 + 1 is 5121, or 0x1401: library 0x14, first function.
    EXPECT_EQ(code, 20 * 256 + 1);
    FakeLibrary& b = fake(1);
    b.number = 21;
    EXPECT_EQ(load(1), liberr::NumberTooHigh);
    // The number is checked before the table grows, so the refusal leaves the slot count at 21.
    EXPECT_EQ(table->slot_count, 21);
}

TEST_F(LibraryRegistry, RefusalsOfALibrary) {
    fake(0).describes = false;
    EXPECT_EQ(load(0), liberr::NoDescription);
    fake(1).version = 4;
    EXPECT_EQ(load(1), liberr::BadVersion);
    // The version is asked for first, and a wrong one ends the load before the library is told to
    // describe itself.
    EXPECT_EQ(fake(1).count(libcmd::Describe), 0);
    // This library describes itself properly and fails only at Open. Its names are already in the
    // index at that moment, so the failure has to remove them.
    fake(2).opens = false;
    fake(2).add("Ouvre", "Open", {syntax({})}, ok_handler);
    EXPECT_EQ(load(2), liberr::NotLoaded);
    EXPECT_EQ(find("Ouvre"), namekind::Unknown); // a failed load takes its names back
    EXPECT_EQ(QRINTERF_pGetLibrairie(6)->module, 0u);
    // Ambiguous syntaxes: the same types, differing only in bit 7 or the result.
    fake(3).add("Ambigu", "Ambiguous", {syntax({ptype::Text}, kind::Long), syntax({ptype::Text}, kind::Text, true)},
                ok_handler);
    EXPECT_EQ(load(3), liberr::BadSyntaxes);

    int error = 0;
    EXPECT_FALSE(QRINTERF_bChargeLibrairie("NOWHERE.DLL", &error));
    EXPECT_EQ(error, liberr::NotLoaded);
    // This module can be found, but its only export is not a library's entry point. That gives
    // NoEntry, where a file that cannot be found gives NotLoaded.
    win::register_export("NOENTRY.DLL", "Autre", reinterpret_cast<void*>(&ok_handler));
    EXPECT_FALSE(QRINTERF_bChargeLibrairie("NOENTRY.DLL", &error));
    EXPECT_EQ(error, liberr::NoEntry);
}

TEST_F(LibraryRegistry, TheSyntaxCheckNamesWhatIsWrong) {
    // A null text means that the syntaxes are accepted. Syntaxes and parameters are counted from 1
    // in the messages. In the last case {Text} and {Text, Any} may stand together because their
    // numbers of parameters differ.
    struct Case {
        std::vector<SYNTAXE> forms;
        const char* text;
    } cases[] = {
        {{syntax({ptype::Text}, 13)}, "Essai: valeur retour de type incorrect , syntaxe 1"},
        {{syntax({}), syntax({ptype::Text, 20})}, "Essai: syntaxe 2 param 2 de type incorrect"},
        {{syntax({101})}, "Essai: syntaxe 1 param 1 de type incorrect"}, // inside, refused by the library
        {{syntax({100}), syntax({ptype::Text}), syntax({100}, kind::Long)},
         "Essai: Syntaxes n\xb0" "1 et n\xb0" "3 ambig\xfc" "es "},
        {{syntax({100}), syntax({ptype::Text}), syntax({ptype::Text, ptype::Any})}, nullptr},
    };
    for (const auto& c : cases) {
        fake_reset();
        FakeLibrary& a = fake(0);
        // The library claims types 100 to 102 but recognises only 100. So 101 passes the range
        // test and is then refused by the library itself, while 20 lies outside the claimed range.
        a.first_extension = 100;
        a.last_extension = 102;
        a.known_types = {100};
        // A correct function comes first so that the faulty one is at index 1; the function number
        // reported by the check counts from 0.
        a.add("Premier", "First", {syntax({})}, ok_handler);
        a.add("Essai", "Try", c.forms, ok_handler);
        LIBRAIRIE slot{};
        // The slot is filled by sending Describe directly to the entry, so the check runs without
        // a table or a load.
        slot.entry = fake_entry(0);
        ASSERT_TRUE(slot.entry(libcmd::Describe, 0, &slot));
        // 99 is no valid index here, so the later comparison with 1 shows that the check wrote the
        // number.
        std::uint16_t function = 99;
        char text[256] = {};
        EXPECT_EQ(QRINTERF_bVerifieSyntaxes(&slot, &function, text) != 0, c.text == nullptr) << text;
        if (c.text) {
            EXPECT_STREQ(text, c.text);
            EXPECT_EQ(function, 1);
        }
    }
}

TEST_F(LibraryRegistry, AddLibraryStoresTheRegistrationInItsSlot) {
    // The return value is the stored flags, 0x4 | 0x10 = 0x14. Registering only fills the slot:
    // the module stays 0 until the library is loaded.
    EXPECT_EQ(QRINTERF_AddLibrary("QX553GRF.DLL", 6, 0x4 | 0x10), 0x14);
    const LIBRAIRIE* s = QRINTERF_pGetLibrairie(6);
    EXPECT_STREQ(s->file, "QX553GRF.DLL");
    EXPECT_EQ(s->number, 6);
    EXPECT_EQ(s->flags, 0x14);
    EXPECT_EQ(s->module, 0u);
    // Numbers above 20 and below 1 are refused with 0, and the slot count stays at 20. Number 20
    // is accepted and adds one slot.
    EXPECT_EQ(QRINTERF_AddLibrary("X.DLL", 21, 1), 0);
    EXPECT_EQ(QRINTERF_AddLibrary("X.DLL", 0, 1), 0);
    EXPECT_EQ(QRINTERF_AddLibrary("X.DLL", -3, 1), 0);
    EXPECT_EQ(table->slot_count, 20);
    EXPECT_EQ(QRINTERF_AddLibrary("X.DLL", 20, 1), 1);
    EXPECT_EQ(table->slot_count, 21);
    // A file name longer than the slot's field is cut, not refused: 260 of the 300 characters
    // remain.
    const std::string long_name(300, 'A');
    QRINTERF_AddLibrary(long_name.c_str(), 5, 0);
    EXPECT_EQ(std::strlen(QRINTERF_pGetLibrairie(5)->file), 260u);
}

TEST_F(LibraryRegistry, InitialisingAnUnknownLibraryRaisesItsName) {
    // The detail in the message is the registered file name if there is one, otherwise the name
    // known for that number, otherwise the number alone.
    struct Case {
        std::uint16_t n;
        const char* file;
        const char* detail;
    } cases[] = {
        {6, "QX553GRF.DLL", "QX553GRF.DLL (n\xb0" "6)"},
        {6, nullptr, "GRF (n\xb0" "6)"},
        {5, nullptr, "n\xb0" "5"},
    };
    for (const auto& c : cases) {
        // The first two cases use the same number 6. Without a new table the file registered by
        // the first would still be there in the second.
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        table = QRINTERF_pGetTable();
        if (c.file)
            QRINTERF_AddLibrary(c.file, c.n, 0);
        EXPECT_FALSE(QRINTERF_bInitLibrairie(table, c.n, nullptr));
        CADREAPPEL* f = QRINTERF_pCreeCadre(0);
        // The frame leads to the context through this id, which is how the error raised below ends
        // up in ctx->error.
        cadre_set_u32(f, cadre::Context, ctx->own_frame_id());
        boxes.clear();
        EXPECT_FALSE(QRINTERF_bInitLibrairie(table, c.n, f));
        ASSERT_TRUE(ctx->error);
        EXPECT_EQ(ctx->error->message_id, 2700u);
        EXPECT_EQ(ctx->error->pszMessage(), std::string("Dll composante ") + c.detail + " non trouv\xe9" "e");
        QRINTERF_vLibereCadre(f);
    }
}

TEST_F(LibraryRegistry, FillingRegistersTheBuiltInLibrariesThenTheFlaggedDlls) {
    fake(0).add("FauxUn", "FakeOne", {syntax({})}, ok_handler);
    QRINTERF_AddLibrary(fake_module(0).c_str(), 6, slotflag::LoadAtStart | 0x20);
    QRINTERF_AddLibrary("MISSING.DLL", 9, slotflag::LoadAtStart | 0x20);
    ASSERT_TRUE(QRINTERF_bRemplitTable(built_in_libraries()));
    // Libraries 1, 3 and 4 are part of the runtime, so their slots share its module handle.
    for (std::uint16_t n : {1, 3, 4}) {
        EXPECT_EQ(QRINTERF_pGetLibrairie(n)->module, table->runtime) << n;
        EXPECT_EQ(QRINTERF_pGetLibrairie(n)->number, n);
    }
    EXPECT_NE(table->runtime, 0u);
    const LIBRAIRIE* a = QRINTERF_pGetLibrairie(6);
    EXPECT_NE(a->module, 0u);
    // A successful load adds Initialised and keeps the flags given at registration. A failed one
    // clears LoadAtStart but leaves the file name and the other flag in the slot.
    EXPECT_EQ(a->flags, slotflag::Initialised | slotflag::LoadAtStart | 0x20);
    EXPECT_EQ(QRINTERF_pGetLibrairie(9)->flags, 0x20); // its load failed: 0x4 went
    EXPECT_STREQ(QRINTERF_pGetLibrairie(9)->file, "MISSING.DLL");

    // Call-back 1 loads what is registered and not loaded.
    fake(1).number = 8;
    // Registered without LoadAtStart and after the table was filled, so only load_all can have
    // loaded it.
    QRINTERF_AddLibrary(fake_module(1).c_str(), 8, 0);
    table->load_all(table);
    EXPECT_NE(QRINTERF_pGetLibrairie(8)->module, 0u);
    // Call-back 2 sends a command to a library.
    EXPECT_EQ(table->send(table, 6, 0, libcmd::CheckType, 100, nullptr), 0u);
    // The send above answers 0, and so does the one to number 12, where no library is registered.
    // The fake's own count is what shows that the command arrived.
    EXPECT_EQ(fake(0).count(libcmd::CheckType), 1);
    EXPECT_EQ(table->send(table, 12, 1, libcmd::CheckType, 100, nullptr), 0u);

    // Each loaded library gets exactly one Close, and no table remains. TearDown calls this
    // function again, so it must accept having no table.
    QRINTERF_vTermineTable();
    EXPECT_EQ(fake(0).count(libcmd::Close), 1);
    EXPECT_EQ(fake(1).count(libcmd::Close), 1);
    EXPECT_EQ(QRINTERF_pGetTable(), nullptr);
}

TEST_F(LibraryRegistry, BroadcastReachesLoadedLibrariesWithAContext) {
    describe_a();
    ASSERT_EQ(load(0), 0);
    // Without a text the number itself is broadcast.
    QRINTERF_vDiffuseValeur(1, nullptr);
    EXPECT_EQ(fake(0).commands.back(), (std::pair<std::int16_t, std::uintptr_t>{libcmd::Broadcast, 1}));
    const std::string text(400, 'z');
    QRINTERF_vDiffuseValeur(0, text.c_str());
    // With a text the libraries receive an arena word that leads to a copy of it, cut here from
    // 400 to 263 characters.
    const std::uint32_t word = QRINTERF_nMotDiffuse();
    EXPECT_EQ(fake(0).commands.back().second, word);
    EXPECT_EQ(std::strlen(static_cast<const char*>(win::arena::ptr_of(word))), 263u);
    EXPECT_EQ(QRINTERF_pGetContexteLibrairie(6), &fake(0).context);
    EXPECT_EQ(QRINTERF_pGetContexteLibrairie(7), nullptr);
}

TEST_F(LibraryRegistry, TheRuntimeAnswersMessageTexts) {
    char buffer[64] = {};
    // The language 9 gives the French text, and 1 gives the English one further down.
    DEMANDEMESSAGE request{2714, 0, sizeof buffer, buffer, 9};
    EXPECT_EQ(DLL_bCommande(libcmd::MessageText, 0, &request), 1u);
    EXPECT_EQ(request.found, 1);
    EXPECT_STREQ(buffer, "Trop de param\xe8tres envoy\xe9s");
    request.language = 1;
    DLL_bCommande(libcmd::MessageText, 0, &request);
    EXPECT_STREQ(buffer, "Too many parameters passed");
    // `found` is still 1 from the previous request, so the unknown message number must reset it to
    // 0.
    request.id = 1;
    EXPECT_EQ(DLL_bCommande(libcmd::MessageText, 0, &request), 0u);
    EXPECT_EQ(request.found, 0);
    EXPECT_EQ(DLL_bCommande(libcmd::Version, 0, &request), 0u);
}

// ---- Real shared objects ---------------------------------------------------------

TEST_F(LibraryRegistry, ALibraryDllLoadsOnceAndUnloads) {
    // The search directories are shared by the whole process, so they are emptied again at the end
    // of the test.
    win::modules::set_search_directories({::test::test_lib_dir()});
    int error = -1;
    ASSERT_TRUE(QRINTERF_bChargeLibrairie("QxLib5.dll", &error)) << win::modules::last_load_error();
    const LIBRAIRIE* s = QRINTERF_pGetLibrairie(12);
    ASSERT_NE(s, nullptr);
    // Kept in a local because the slot loses its module on unloading, and the reference count is
    // asked for once more after that.
    const win::HMODULE module = s->module;
    EXPECT_EQ(win::modules::reference_count(module), 1);
    auto log = reinterpret_cast<const char* (*)()>(win::GetProcAddress(module, "qxlib_log"));
    ASSERT_TRUE(log);
    // The library logs each command as a letter counted from a: command 10 is k, 3 is d and 12 is
    // m.
    EXPECT_STREQ(log(), "kdhblm"); // 10, 3, 7, 1, 11, 12
    std::uint16_t code = 0;
    EXPECT_EQ(find("qxtry", &code), namekind::Function);
    EXPECT_EQ(code, 12 * 256 + 1);
    EXPECT_EQ(find("QXDIX"), namekind::Constant);
    EXPECT_STREQ(QRINTERF_pszNomDLLFonction(table, "QxEssai"), "QxLib5.dll");
    EXPECT_EQ(QRINTERF_bChargeLibrairie("QXLIB5.DLL", &error), win::FALSE);
    EXPECT_EQ(error, liberr::AlreadyLoaded);
    EXPECT_EQ(win::modules::reference_count(module), 1); // the refused second load freed its reference

    EXPECT_TRUE(QRINTERF_bDechargeLibrairie("qxlib5.dll"));
    EXPECT_EQ(win::modules::reference_count(module), 0);
    EXPECT_EQ(find("qxtry"), namekind::Unknown);

    EXPECT_FALSE(QRINTERF_bChargeLibrairie("QxLib4.dll", &error));
    EXPECT_EQ(error, liberr::BadVersion);
    // A library refused for its version must not stay mapped: no module of that name is left after
    // the failed load.
    EXPECT_EQ(win::GetModuleHandleA("QxLib4.dll"), 0u);
    win::modules::set_search_directories({});
}

} // namespace
} // namespace qx::test
