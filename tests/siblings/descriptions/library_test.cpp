// The description library's entries over descriptions built from sources:
// loading and release, stable objects, texts, code by name, classes, the
// loaded-window table and the smaller services.
#include "library_fixture.h"

#include "layouts.h"

#include <cstring>
#include <fstream>

namespace {

namespace e = qxw_entry;
using Library = qxtest::DescriptionLibrary;

// The title lists French first and the second message lists English first, so the tests can tell
// the first text of an object from the text of a fixed language. SHARED is also defined in the
// project, which makes the search order visible.
const char kWindow[] = R"(
[window]
name = "MAIN"
title = { fr = "Principal", en = "Main" }
messages = ["un", { en = "two", fr = "deux" }]
menu = "BAR"

[[field]]
name = "NAME"
kind = "edit"
caption = { fr = "Nom", en = "Name" }
binding = "CLIENT.NOM,VILLE.CODE"

[[field]]
name = "TABS"
kind = "tab"
options = { items = "First\tSecond\n\n\n\nDeux" }

[[menu]]
name = "BAR"
[[menu.entry]]
name = "FILE"
[[menu.entry]]
name = "QUIT"
level = 1

[[procedure]]
listing = """
.proc SHARED
    END
.end
.proc MAIN_ONLY
    END
.end
"""
)";

// Only the INP process is bound, which leaves the other process names free for the not-found case.
// PROJECT_ONLY has no counterpart in the window, so finding it proves that the search went on past
// the window.
const char kProject[] = R"(
[project]
name = "APP"
first_window = "MAIN"
objects = ["SHAPES.QXC", "OTHER.QXC"]
processes = { INP = "START" }

[[class]]
name = "CPOINT"
code = "CPOINT_CODE"
methods = ["CPOINT_GET", "CPOINT_SET"]

[[procedure]]
listing = """
.proc START
    END
.end
.proc SHARED
    END
.end
.proc PROJECT_ONLY
    END
.end
.proc CPOINT_CODE
    END
.end
.proc CPOINT_GET
    END
.end
.proc CPOINT_SET
    END
.end
"""
)";

// Gives each test a freshly built MAIN.QXW, OTHER.QXW and APP.QXP in T:\out. Nothing is loaded
// yet; a test loads what it needs.
class Loaded : public Library {
protected:
    // The base set-up must come first: it sets dir, which write and build use, and loads the
    // module that every entry is taken from.
    void SetUp() override {
        Library::SetUp();
        write("main.toml", kWindow);
        write("app.toml", kProject);
        write("other.toml", "[window]\nname = \"OTHER\"\n[[field]]\nname = \"X\"\nkind = \"label\"\n");
        std::string err;
        ASSERT_EQ(build({"main.toml", "app.toml", "other.toml"}, &err), 0) << err;
    }
    // The library's own count of stores. Tests compare it with a count taken earlier, so stores
    // that already exist do not matter.
    int stores() { return entry<int (*)()>("QXQXW_nMagasins")(); }
};

// Callers keep raw pointers into loaded descriptions, so neither a later load nor the release of
// another window may move or rewrite an object.
TEST_F(Loaded, ObjectsKeepTheirAddressesAcrossLaterLoadsAndReleases) {
    e::u32 h = 0;
    e::u16 part = 0;
    std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "MAIN.QXW", &h, &part);
    ASSERT_NE(rec, nullptr);
    // The record names its text store by handle and its title by a number in that store; the two
    // together find the text object.
    const e::u32 texts = bytes::get_u32(rec, qxw::window_at::TextStore);
    const void* title = obj(texts, bytes::get_u16(rec, 1077));
    ASSERT_NE(title, nullptr);
    // Objects are writable where they are.
    rec[1537] = 1;
    e::u32 h2 = 0, h3 = 0;
    e::u16 p2 = 0;
    ASSERT_NE(load("QXQXW_FEN_nChargeQXW", "OTHER.QXW", &h2, &p2), nullptr);
    ASSERT_NE(load("QXQXW_FEN_nChargeQXP", "APP.QXP", &h3), nullptr);
    EXPECT_EQ(entry<e::Libere>("QXQXW_FEN_bLibereQXW")(1, h2, p2), 1);
    e::u32 h4 = 0;
    load("QXQXW_FEN_nChargeQXW", "MAIN.QXW", &h4); // a second copy of the same file
    EXPECT_NE(h4, h);
    // Compares the pointers themselves: a copy with equal contents at a new address would fail
    // here.
    EXPECT_EQ(obj(h, part), rec);
    EXPECT_EQ(obj(texts, bytes::get_u16(rec, 1077)), title);
    EXPECT_EQ(rec[1537], 1);
    EXPECT_EQ(text(title, 1), "Main");
}

// Release follows the store handles found in the record at that moment, not a list remembered from
// loading. Overwriting one handle therefore changes which stores go.
TEST_F(Loaded, ReleaseFreesTheStoresTheRecordNamesThen) {
    const int before = stores();
    e::u32 a = 0, b = 0;
    e::u16 pa = 0, pb = 0;
    std::uint8_t* ra = load("QXQXW_FEN_nChargeQXW", "MAIN.QXW", &a, &pa);
    std::uint8_t* rb = load("QXQXW_FEN_nChargeQXW", "OTHER.QXW", &b, &pb);
    ASSERT_TRUE(ra && rb);
    // The two windows together add fourteen stores; the count after the release below is measured
    // against the same starting point.
    EXPECT_EQ(stores(), before + 14);
    // Both handles are copied out now, because A's record is gone after its release and ra must
    // not be read again.
    const e::u32 a_notes = bytes::get_u32(ra, qxw::window_at::NotesStore);
    const e::u32 b_texts = bytes::get_u32(rb, qxw::window_at::TextStore);
    // The record now names B's text store in place of its notes store.
    bytes::put_u32(ra, qxw::window_at::NotesStore, b_texts);
    EXPECT_EQ(entry<e::Libere>("QXQXW_FEN_bLibereQXW")(1, a, pa), 1);
    EXPECT_EQ(obj(a, pa), nullptr);
    EXPECT_EQ(length(b_texts, 0), 0u) << "the store named at release is freed";
    // B's record lies in a store of its own, so it survives the loss of its text store.
    EXPECT_NE(obj(b, pb), nullptr);
    // Gone: A's record store, the six other stores its record names and B's
    // text store; A's notes store, no longer named, stays.
    EXPECT_EQ(stores(), before + 7);
    // A freed store answers 0 and null as well, so these two lines do not show that the notes
    // store is still there. Only the store count above does.
    EXPECT_EQ(length(a_notes, 0), 0u);
    EXPECT_EQ(obj(a_notes, 1), nullptr);
    // A second release, or a wrong part, frees nothing.
    EXPECT_EQ(entry<e::Libere>("QXQXW_FEN_bLibereQXW")(1, a, pa), 0);
    EXPECT_EQ(entry<e::Libere>("QXQXW_FEN_bLibereQXW")(1, b, pb + 1), 0);
    // Returns 1 because the wrong part number just before released nothing, and although B's text
    // store is already gone.
    EXPECT_EQ(entry<e::Libere>("QXQXW_FEN_bLibereQXW")(1, b, pb), 1);
}

// The text helper sets the current language before it asks, so each call leaves its language
// behind for the next entry that depends on it. Here 5 selects the French texts and 1 the English
// ones.
TEST_F(Loaded, TextsAnswerInTheCurrentLanguageOrTheFirst) {
    std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "MAIN.QXW");
    ASSERT_NE(rec, nullptr);
    const e::u32 texts = bytes::get_u32(rec, qxw::window_at::TextStore);
    const void* title = obj(texts, bytes::get_u16(rec, 1077));
    EXPECT_EQ(text(title, 5), "Principal");
    EXPECT_EQ(text(title, 1), "Main");
    EXPECT_EQ(text(title, 3), "Principal") << "a language without a text answers the first";
    EXPECT_EQ(text(title, 1, true), "Principal");
    // Passing 0 only asks. The answer is 1 because the last call of text selected language 1, so
    // this line depends on the one before it.
    EXPECT_EQ(entry<e::Langage>("QXQXW_MULTI_nLangage")(0), 1);
    // The message table: text numbers in the store of 1502.
    ASSERT_EQ(bytes::get_u32(rec, qxw::window_at::Messages), texts);
    // The table is an object in the text store itself: an array of 16-bit text numbers, message 0
    // at byte 0 and message 1 at byte 2.
    const auto* table = static_cast<const std::uint8_t*>(obj(texts, bytes::get_u16(rec, qxw::window_at::MessagesNumber)));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(text(obj(texts, bytes::get_u16(table, 0)), 1), "un") << "a plain text is every language's";
    EXPECT_EQ(text(obj(texts, bytes::get_u16(table, 2)), 5), "deux");
    // English stands first in this message, so the first text is "two" even while the current
    // language is French.
    EXPECT_EQ(text(obj(texts, bytes::get_u16(table, 2)), 5, true), "two");
    // Anything that is not an object handed out reads as "".
    char stray[8] = "abc";
    // The stray buffer holds readable text, yet "abc" must not come back: a pointer has to be
    // recognised as one of the library's objects before its bytes are used.
    EXPECT_EQ(text(stray, 5), "");
    EXPECT_EQ(text(nullptr, 5), "");
}

// Texts added at run time share the number space of the description's texts, but only the added
// ones can be replaced or freed.
TEST_F(Loaded, DynamicTextsReplaceTheirOldTextOnly) {
    std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "MAIN.QXW");
    const e::u32 texts = bytes::get_u32(rec, qxw::window_at::TextStore);
    const e::u16 title = bytes::get_u16(rec, 1077);
    auto dyn = entry<e::DynStr>("QXQXW_hDllDynStr");
    // An old number of 0 means there is nothing to replace. The new text gets a non-zero number, 0
    // being the answer for failure.
    const e::u16 first = dyn(texts, 0, "one");
    ASSERT_NE(first, 0);
    EXPECT_EQ(text(obj(texts, first), 5), "one");
    // The old number stops answering, so the replacement has a different one and a caller must
    // store the number returned.
    const e::u16 second = dyn(texts, first, "two");
    EXPECT_EQ(obj(texts, first), nullptr);
    // Read in language 1, while the first text was read in 5: an added text has no languages and
    // answers in both.
    EXPECT_EQ(text(obj(texts, second), 1), "two");
    // A description text given as the old one stays.
    const e::u16 third = dyn(texts, title, "three");
    EXPECT_NE(obj(texts, title), nullptr);
    entry<e::DynLib>("QXQXW_DllDynLib")(texts, third);
    EXPECT_EQ(obj(texts, third), nullptr);
    // Freeing a description text has no effect, so the title stays readable through its number.
    entry<e::DynLib>("QXQXW_DllDynLib")(texts, title);
    EXPECT_NE(obj(texts, title), nullptr);
    // An unknown store handle yields 0 and no text is added.
    EXPECT_EQ(dyn(0xDEAD, 0, "x"), 0);
}

// Follows the search through its three places in order. The window and the project are passed in
// by the caller, while modules are found because they were loaded.
TEST_F(Loaded, ProceduresAreFoundInTheWindowThenTheProjectThenModules) {
    std::uint8_t* window = load("QXQXW_FEN_nChargeQXW", "MAIN.QXW");
    std::uint8_t* project = load("QXQXW_FEN_nChargeQXP", "APP.QXP");
    ASSERT_TRUE(window && project);
    auto enter = entry<e::WmoEnter>("QXQXW_WMO_pWmoEnter");
    const e::u32 wcode = bytes::get_u32(window, qxw::window_at::CodeStore);
    // The lower-case name finds SHARED, so the search ignores case.
    auto* shared = static_cast<char*>(enter(nullptr, "shared", window, project));
    ASSERT_NE(shared, nullptr);
    // A code block starts with a zero byte here and its name follows from byte 1, which is why the
    // name checks in these tests add 1 to the pointer.
    EXPECT_EQ(bytes::get_u8(shared, 0), 0);
    EXPECT_STREQ(shared + 1, "SHARED");
    // The name alone cannot tell the two SHARED blocks apart, so the pointer is looked for among
    // the first nine numbers of the window's code store. Unused numbers answer null and cannot
    // match.
    bool in_window = false;
    for (e::u16 n = 1; n < 10; ++n)
        in_window = in_window || obj(wcode, n) == shared;
    EXPECT_TRUE(in_window) << "the window's procedure comes first";
    EXPECT_STREQ(static_cast<char*>(enter(nullptr, "PROJECT_ONLY", window, project)) + 1, "PROJECT_ONLY");
    // This form goes through the project's process table instead of a procedure name: INP is bound
    // to START, so START's block comes back. FEP is not bound and gives null. No window is needed.
    EXPECT_STREQ(static_cast<char*>(enter(nullptr, "<PROGRAMME>.INP", nullptr, project)) + 1, "START");
    EXPECT_EQ(enter(nullptr, "<PROGRAMME>.FEP", nullptr, project), nullptr);
    EXPECT_EQ(enter(nullptr, "NOWHERE", window, project), nullptr);
    EXPECT_EQ(enter(nullptr, "", window, project), nullptr);
    // A procedure module's procedures come after the project's.
    write("mod.toml", "[window]\nname = \"MOD\"\n[[procedure]]\nlisting = \".proc MODULE_ONLY\\nEND\\n.end\\n\"\n");
    ASSERT_EQ(build({"mod.toml"}), 0);
    // The module file exists by now but is not loaded, and that is not enough for its procedures
    // to be found.
    EXPECT_EQ(enter(nullptr, "MODULE_ONLY", window, project), nullptr);
    e::u32 mh = 0;
    e::u16 mp = 0;
    ASSERT_EQ(entry<e::Charge>("QXQXW_FEN_nChargeModule")(1, out_path("MOD.QXW").c_str(), &mh, &mp), 0);
    void* mod = enter(nullptr, "MODULE_ONLY", window, project);
    ASSERT_NE(mod, nullptr);
    char name[104], source[260];
    // Works backwards from a block to its procedure name and to the file it was loaded from, with
    // the path as it was given to the load.
    ASSERT_EQ(entry<e::WmoSource>("QXQXW_WMO_bWmoTrouveSource")(mod, name, source), 1);
    EXPECT_STREQ(name, "MODULE_ONLY");
    EXPECT_STREQ(source, "T:\\out\\MOD.QXW");
    // The name buffer is no code block, so the lookup answers 0 although the pointer is readable.
    EXPECT_EQ(entry<e::WmoSource>("QXQXW_WMO_bWmoTrouveSource")(name, name, source), 0);
    EXPECT_GT(length(bytes::get_u32(static_cast<std::uint8_t*>(obj(mh, mp)), qxw::window_at::CodeStore), 0), 0u);
    // Releasing the module takes its procedures out of the search, so the same lookup gives null
    // again.
    EXPECT_EQ(entry<e::Libere>("QXQXW_FEN_bLibereModule")(1, mh, mp), 1);
    EXPECT_EQ(enter(nullptr, "MODULE_ONLY", window, project), nullptr);
}

// The list entries share one calling pattern: 1 as the start argument returns the first item and 0
// the one after the last answer, until 0 comes back. The position is kept in the library between
// calls.
TEST_F(Loaded, ClassesAndObjectNamesComeOneAfterTheOther) {
    ASSERT_NE(load("QXQXW_FEN_nChargeQXP", "APP.QXP"), nullptr);
    // Room for 260 characters and the closing zero; the buffer also receives full paths further
    // down.
    char name[261];
    auto names = entry<e::NomObjet>("QXQXW_FEN_bGetNomObjet");
    ASSERT_EQ(names(1, 1, name), 1);
    EXPECT_STREQ(name, "SHAPES.QXC");
    ASSERT_EQ(names(1, 0, name), 1);
    EXPECT_STREQ(name, "OTHER.QXC");
    EXPECT_EQ(names(1, 0, name), 0);
    // Starting again with 1 works after the end was reached.
    EXPECT_EQ(names(1, 1, name), 1);

    // A component adds its classes after the project's, under the name it
    // was loaded by.
    write("shapes.toml", "[component]\nname = \"SHAPES\"\n[[class]]\nname = \"CCIRCLE\"\ncode = \"CC\"\n"
                         "[[procedure]]\nlisting = \".proc CC\\nEND\\n.end\\n\"\n");
    ASSERT_EQ(build({"shapes.toml"}), 0);
    // Only a component file is accepted; the window file on the next line is refused and adds no
    // class.
    ASSERT_EQ(entry<e::ChargeClasse>("QXQXW_CLA_bChargeClasse")(out_path("SHAPES.QXC").c_str()), 1);
    EXPECT_EQ(entry<e::ChargeClasse>("QXQXW_CLA_bChargeClasse")(out_path("MAIN.QXW").c_str()), 0);
    auto info = entry<e::InfoClasse>("QXQXW_CLA_bTrouveInfoClasse");
    e::u32 number = 0;
    ASSERT_EQ(info(1, name, &number), 1);
    EXPECT_STREQ(name, "CPOINT");
    // Kept aside because the next call overwrites number, and the code and method lookups below
    // need the number of CPOINT.
    const e::u32 point = number;
    ASSERT_EQ(info(0, name, &number), 1);
    EXPECT_EQ(std::string(name), out_path("SHAPES.QXC"));
    EXPECT_EQ(info(0, name, &number), 0);
    // Starts as a non-null pointer, so finding null afterwards proves that the call wrote it: the
    // class has no ending code.
    void *code = nullptr, *ending = this;
    ASSERT_EQ(entry<e::PcodeClasse>("QXQXW_CLA_bTrouvePcodeClasse")(point, &code, &ending), 1);
    EXPECT_STREQ(static_cast<char*>(code) + 1, "CPOINT_CODE");
    EXPECT_EQ(ending, nullptr);
    EXPECT_EQ(entry<e::PcodeClasse>("QXQXW_CLA_bTrouvePcodeClasse")(99, &code, &ending), 0);
    auto method = entry<e::InfoMethode>("QXQXW_CLA_bTrouveInfoMethode");
    void* block = nullptr;
    // The methods come in the order of the source list, CPOINT_GET and then CPOINT_SET, and the
    // third call reports the end with 0.
    ASSERT_EQ(method(point, 1, &block), 1);
    EXPECT_STREQ(static_cast<char*>(block) + 1, "CPOINT_GET");
    ASSERT_EQ(method(point, 0, &block), 1);
    EXPECT_STREQ(static_cast<char*>(block) + 1, "CPOINT_SET");
    EXPECT_EQ(method(point, 0, &block), 0);
    // Unloading the classes drops the components' classes only.
    EXPECT_EQ(entry<e::DechargeClasses>("QXQXW_CLA_bDechargeClasses")(), 1);
    ASSERT_EQ(info(1, name, &number), 1);
    EXPECT_EQ(info(0, name, &number), 0);
}

// The kind tests answer from the file path alone, without loading. The load codes seen here are 0
// for success, 1 for no file, 2 for a file that is not a library and 3 for a description of the
// wrong kind.
TEST_F(Loaded, KindTestsAndLoadCodes) {
    auto project = entry<e::EstCeUn>("QXQXW_QXFEN_bEstCeUnProjet");
    auto window = entry<e::EstCeUn>("QXQXW_QXFEN_bEstCeUnEcran");
    auto report = entry<e::EstCeUn>("QXQXW_QXFEN_bEstCeUnEtat");
    EXPECT_EQ(project(4, out_path("APP.QXP").c_str()), 1);
    EXPECT_EQ(window(4, out_path("APP.QXP").c_str()), 0);
    EXPECT_EQ(window(4, out_path("MAIN.QXW").c_str()), 1);
    EXPECT_EQ(report(4, out_path("MAIN.QXW").c_str()), 0);
    write("rep.toml", "[report]\nname = \"REP\"\n");
    ASSERT_EQ(build({"rep.toml"}), 0);
    EXPECT_EQ(report(4, out_path("REP.QXE").c_str()), 1);

    auto qxw = entry<e::Charge>("QXQXW_FEN_nChargeQXW");
    auto qxp = entry<e::Charge>("QXQXW_FEN_nChargeQXP");
    // Non-zero starting values show that a failed load clears both outputs instead of leaving them
    // alone.
    e::u32 h = 77;
    e::u16 p = 77;
    EXPECT_EQ(qxw(1, out_path("NONE.QXW").c_str(), &h, &p), 1);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(qxw(1, nullptr, &h, &p), 1);
    std::ofstream(dir + "/out/PLAIN.QXW") << "not a library";
    EXPECT_EQ(qxw(1, out_path("PLAIN.QXW").c_str(), &h, &p), 2);
    // The kind is checked both ways: a window is refused by the project entry and a project by the
    // window entry.
    EXPECT_EQ(qxp(1, out_path("MAIN.QXW").c_str(), &h, &p), 3);
    EXPECT_EQ(qxw(1, out_path("APP.QXP").c_str(), &h, &p), 3);
    EXPECT_EQ(qxw(1, out_path("REP.QXE").c_str(), &h, &p), 0) << "a report loads as a window";
}

TEST_F(Loaded, TheLoadedWindowTableFindsWindowsByName) {
    e::u32 h = 0;
    e::u16 p = 0;
    ASSERT_NE(load("QXQXW_FEN_nChargeQXW", "MAIN.QXW", &h, &p), nullptr);
    auto find = entry<e::TrouveFenetre>("QXQXW_FENTAB_nTrouveFenetre");
    e::u32 fh = 0;
    e::u16 fp = 0;
    // The name is matched without regard to case, and the handle and part returned are those of
    // the load above.
    ASSERT_NE(find(1, "main", &fh, &fp), 0);
    EXPECT_EQ(fh, h);
    EXPECT_EQ(fp, p);
    // OTHER.QXW has been built but not loaded, so it has no place in the table.
    EXPECT_EQ(find(1, "OTHER", &fh, &fp), 0);
    // Release must also remove the table entry, or a later search would hand out a dead handle.
    entry<e::Libere>("QXQXW_FEN_bLibereQXW")(1, h, p);
    EXPECT_EQ(find(1, "MAIN", &fh, &fp), 0);
}

TEST_F(Loaded, MenusTabsBindingsAndColumns) {
    e::u32 h = 0;
    std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "MAIN.QXW", &h);
    const e::u32 texts = bytes::get_u32(rec, qxw::window_at::TextStore);
    const e::u32 menus = bytes::get_u32(rec, qxw::window_at::MenuStore);
    // A bar number that the store does not hold and a store handle of 0 both answer 0.
    EXPECT_EQ(entry<e::GetMenu>("QXQXW_hGetMenuCS")(menus, 7, 0), 0);
    EXPECT_EQ(entry<e::GetMenu>("QXQXW_hGetMenuCS")(0, 1, 0), 0);

    // The tab gets its first item's name as the current pane; its items text.
    const auto* header = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(rec, qxw::window_at::FieldList)));
    const auto* numbers = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(header, 2)));
    const auto* tab = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(numbers, 2)));
    const e::u16 kind_number = bytes::get_u16(tab, qxw::field_at::KindObject);
    auto* kind = static_cast<std::uint8_t*>(obj(h, kind_number));
    // The pane name is empty after loading; it is filled in by the update call that follows.
    EXPECT_EQ(kind[289], 0);
    entry<e::MiseAJourOnglet>("QXQXW_GEON_vMiseAJourOnglet")(h, kind_number, texts, rec, 0);
    EXPECT_STREQ(reinterpret_cast<char*>(kind + 289), "First");
    EXPECT_STREQ(entry<e::RecupDescOng>("QXQXW_GEON_pszRecupDescOng")(texts, bytes::get_u16(kind, 0), rec),
                 "First\tSecond\n\n\n\nDeux");

    // The edit field's binding.
    const auto* edit = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(numbers, 0)));
    const auto* common = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(edit, qxw::field_at::Common)));
    const e::u16 binding = bytes::get_u16(common, 56);
    auto link = entry<e::RecupLien>("QXQXW_LIEN_RecupLien");
    // Parts 1 and 2 are the table and column of the first link. Part 3 is what follows the comma,
    // with a tab in place of the dot, and part 4 is empty.
    EXPECT_STREQ(link(texts, binding, 1, 0), "CLIENT");
    EXPECT_STREQ(link(texts, binding, 2, 0), "NOM");
    EXPECT_STREQ(link(texts, binding, 3, 0), "VILLE\tCODE");
    EXPECT_STREQ(link(texts, binding, 4, 0), "");
    EXPECT_EQ(entry<e::IndiceLiaison>("QXQXW_LIEN_nIndiceLiaison")(texts, binding), 3);
    // A binding with two links is not simple, and neither is text number 0, which stands for no
    // binding.
    EXPECT_EQ(entry<e::LiaisonSimple>("QXQXW_LIEN_bLiaisonSimple")(texts, binding), 0);
    EXPECT_EQ(entry<e::LiaisonSimple>("QXQXW_LIEN_bLiaisonSimple")(texts, 0), 0);

    auto column = entry<e::GetCol>("QXQXW_FENCHP_pszGetCol");
    char name[31];
    // Each call copies one name and returns where to go on. Blanks, tabs, commas and semicolons
    // around names are skipped, so NAME and CITY come out bare.
    const char* rest = column(name, " NAME ; CITY,\tA_VERY_LONG_COLUMN_NAME_OF_MORE_THAN_30");
    EXPECT_STREQ(name, "NAME");
    rest = column(name, rest);
    EXPECT_STREQ(name, "CITY");
    rest = column(name, rest);
    // The buffer has 31 bytes, so a longer name is cut to 30 characters and the closing zero.
    EXPECT_EQ(std::strlen(name), 30u);
    // With nothing left the result is null and the name is emptied, so a caller can loop until
    // null.
    EXPECT_EQ(column(name, rest), nullptr);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(column(name, nullptr), nullptr);
}

TEST_F(Loaded, ColoursPicturesAndLibraries) {
    auto colour = entry<e::DonneCouleurs>("QXQXW_FEN_nDonneCouleurs");
    // The valid indexes are 0 to 15; those just outside, 16 and -1, give 0 like black.
    EXPECT_EQ(colour(0), 0u);
    EXPECT_EQ(colour(9), 0x0000FFu); // red as a COLORREF
    EXPECT_EQ(colour(15), 0xFFFFFFu);
    EXPECT_EQ(colour(16), 0u);
    EXPECT_EQ(colour(-1), 0u);

    std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "MAIN.QXW");
    auto search = entry<e::RechercheImg>("QXQXW_FEN_vRechercheImg");
    // Starts at neither 0 nor 1, so the first search must really write its answer.
    e::BOOL found = 7;
    search(0, "T:\\out\\APP.QXP", &found, rec, 0);
    EXPECT_EQ(found, 1) << "a file";
    search(0, "desc.tom", &found, rec, 0);
    EXPECT_EQ(found, 1) << "a member of the window's file";
    // The same name fails without a record, because the record is what leads the search to the
    // window's file.
    search(0, "desc.tom", &found, nullptr, 0);
    EXPECT_EQ(found, 0);
    search(0, "", &found, rec, 0);
    EXPECT_EQ(found, 0);

    // A library opened in the description library answers the search too.
    std::string err;
    // With the third member set, the build writes one library at that path, here holding
    // OTHER.QXW.
    qxpack::BuildRequest r{{dir + "/src/other.toml"}, "", dir + "/out/PICS.QXL"};
    std::string out;
    ASSERT_EQ(qxpack::build(r, &out, &err), 0) << err;
    auto open = entry<e::OuvreBibli>("QXQXW_FEN_OuvreBibli");
    const e::u32 number = open(1, "T:\\out\\PICS.QXL");
    // 65535 reports a failed opening, as for the missing file below, while an empty name gives 0.
    ASSERT_LT(number, 65535u);
    search(0, "OTHER.QXW", &found, nullptr, 0);
    EXPECT_EQ(found, 1);
    entry<e::FermeBibli>("QXQXW_FEN_FermeBibli")(number);
    // Closing the library takes its members out of the search again.
    search(0, "OTHER.QXW", &found, nullptr, 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(open(1, "T:\\out\\NONE.QXL"), 65535u);
    EXPECT_EQ(open(1, ""), 0u);

    // A library carried at the end of a program file.
    std::string program(5000, 'x');
    program += "TDRAVELO 0.00"; // a stray signature is not a library
    std::ifstream in(dir + "/out/PICS.QXL", std::ios::binary);
    const std::string lib((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir + "/out/PROG.EXE", std::ios::binary) << program << lib;
    auto offset = entry<e::OffsetBibli>("QXQXW_lRecupOffsetBibli");
    // The program part is 5000 filler bytes and a 13-byte signature, so the library starts at
    // 5013. Stopping at the stray signature would give 5000.
    EXPECT_EQ(offset("PICS", "T:\\out\\PROG.EXE"), static_cast<std::int32_t>(program.size()));
    std::ofstream(dir + "/out/BARE.EXE", std::ios::binary) << program;
    EXPECT_EQ(offset("PICS", "T:\\out\\BARE.EXE"), -1);
    EXPECT_EQ(offset("PICS", "T:\\out\\MISSING.EXE"), -1);
}

// Loading a style checks both sides: the source must be a style object of a description and the
// target a style the library created.
TEST_F(Loaded, StylesLoadFromStyleObjectsOnly) {
    write("st.toml", "[window]\nname = \"ST\"\n[[style]]\nname = \"BIG\"\nfont = \"Arial\"\nfont_size = 14\n"
                     "[[field]]\nname = \"L\"\nkind = \"label\"\nstyle = \"BIG\"\ncaption = \"x\"\n");
    ASSERT_EQ(build({"st.toml"}), 0);
    e::u32 h = 0;
    std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "ST.QXW", &h);
    const e::u32 texts = bytes::get_u32(rec, qxw::window_at::TextStore);
    const auto* header = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(rec, qxw::window_at::FieldList)));
    const auto* numbers = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(header, 2)));
    const auto* field = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(numbers, 0)));
    const auto* common = static_cast<const std::uint8_t*>(obj(h, bytes::get_u16(field, qxw::field_at::Common)));
    void* table = entry<e::TableauInit>("QXQXW_STY_pTableauInit")(nullptr, 8);
    // The style is created empty in the table; its font name and size come only from the load
    // below.
    auto* style = static_cast<std::uint8_t*>(entry<e::CreeStyle>("QXQXW_STY_pCreeStyle")("", 0, table));
    ASSERT_NE(style, nullptr);
    auto charge = entry<e::ChargeStyle>("QXQXW_STY_bChargeStyle");
    // The field's common record holds the number of its style at 301 and of its caption at 0. Both
    // lie in the text store, so the store alone does not tell them apart.
    ASSERT_EQ(charge(style, obj(texts, bytes::get_u16(common, 301))), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(style), "Arial");
    EXPECT_EQ(bytes::get_i16(style, 32), 14);
    // A caption text is no style object; a stray pointer is no style.
    EXPECT_EQ(charge(style, obj(texts, bytes::get_u16(common, 0))), 0);
    // A zeroed buffer that the library did not create, passed with a valid source, so only the
    // target can be the reason for the refusal.
    std::uint8_t stray[50] = {};
    EXPECT_EQ(charge(stray, obj(texts, bytes::get_u16(common, 301))), 0);
    entry<e::SupprimeStyle>("QXQXW_STY_SupprimeStyle")(style);
    entry<e::SupprimeStyle>("QXQXW_STY_SupprimeStyle")(stray); // not ours: left alone
}

// The position belongs to the caller: each call takes the last menu and item and writes the next
// pair. From TWO, the last entry of menu A, the walk goes on to THREE in menu B.
TEST_F(Loaded, TheProjectsMenuEntriesComeInTurn) {
    write("pm.toml", "[project]\nname = \"PM\"\n[[menu]]\nname = \"A\"\n[[menu.entry]]\nname = \"ONE\"\n"
                     "[[menu.entry]]\nname = \"TWO\"\n[[menu]]\nname = \"B\"\n[[menu.entry]]\nname = \"THREE\"\n");
    ASSERT_EQ(build({"pm.toml"}), 0);
    e::u32 h = 0;
    ASSERT_NE(load("QXQXW_FEN_nChargeQXP", "PM.QXP", &h), nullptr);
    auto next = entry<e::MenuSuivant>("QXQXW_FEN_nMenuFenetreSuivante");
    e::u32 menu = 0, item = 0;
    char name[21];
    std::vector<std::string> seen;
    // Starts from 0, 0. The old pair is passed by value and the same variables receive the new
    // one, so the loop needs no other state.
    while (next(h, menu, item, &menu, &item, name))
        seen.push_back(name);
    EXPECT_EQ(seen, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    // An unknown handle answers 0, just as the end of the walk does.
    EXPECT_EQ(next(12345, 0, 0, &menu, &item, name), 0);
}

} // namespace
