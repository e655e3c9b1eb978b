// The field description readers: the edit block's options, value type and
// input mask by value class; numeric columns refined from their mask; the
// members the other kinds' readers set from their kind objects; the style
// slots.
#include "creation_kit.h"

#include "drawing/frames.h"
#include "drawing/images.h"
#include "lists/tab_descriptor.h"
#include "win/syscolors.h"
#include "fields/intl_settings.h"
#include "fields/predefined_formats.h"
#include "foundation/messages.h"
#include "windows/description_texts.h"
#include "windows/field_readers.h"
#include "win/profile.h"

#include <cstring>

namespace qx::test {
namespace {

namespace b = bloc_saisie;

// Runs the readers on descriptions written as text. A test opens one, lets
// FEN_nCreeChampsDescription create its fields, then looks up by field name what each creation was
// given: type, size, parameter block and mask. Some tests go to the description's records instead,
// to see what a reading wrote back into them.
class Readers : public Creating {
protected:
    void TearDown() override {
        // Language and separators outlive a test, so they're put back here whichever test ran.
        // Writing a null string deletes the profile key, which restores the default separators.
        MSG_bSetAnglais(win::FALSE);
        win::WriteProfileStringA("intl", "sThousand", nullptr);
        win::WriteProfileStringA("intl", "sDecimal", nullptr);
        // Must follow the two deletions, since it takes up the separators as the profile then has
        // them.
        MASQUE_vInitIntl();
        Creating::TearDown();
    }
    static std::uint16_t word(const Creation& c, std::size_t at) { return bytes::get_u16(c.block.data(), at); }
    // The record of list position i (1-based) with its two objects.
    static std::uint8_t* record(int i) {
        // Two steps lead to a record: the word at offset 2 of the list numbers an object holding
        // 16-bit record numbers, and entry i - 1 of that object numbers the record. For i = 9 the
        // entry is read at byte 16. No bounds are checked, so i must be a position that exists.
        const std::uint8_t* list = FEN_pListeChamps();
        const std::uint8_t* numbers = FEN_pObjetDescription(FEN_dwStockChamps(), bytes::get_u16(list, 2));
        return FEN_pObjetDescription(FEN_dwStockChamps(), bytes::get_u16(numbers, 2 * static_cast<std::size_t>(i - 1)));
    }
    static std::uint8_t* object_of(const std::uint8_t* rec, std::size_t at) {
        // Object number 0 stands for no object and gives null, so callers must be sure that the
        // record has the object before they read through the result.
        const std::uint16_t n = bytes::get_u16(rec, at);
        return n ? FEN_pObjetDescription(FEN_dwStockChamps(), n) : nullptr;
    }
};

// Expected masks are asked from MASQUE_pszMasqueStandard and not spelled out, so they follow the
// language and separators in force when the test runs.
std::string standard(std::uint16_t code, std::uint16_t value_class) {
    char buffer[64];
    MASQUE_pszMasqueStandard(buffer, sizeof buffer, code, value_class);
    return buffer;
}

// The order of these fields matters: tests reach CUR5 as record 9 and DATE as record 10. Insert
// new fields at the end, or change those positions too.
const char* kMasks = R"(
[[euro]]
name = "EU"
[[field]]
name = "PLAIN"
kind = "edit"
options = { value_class = 8 }
[[field]]
name = "OWN"
kind = "edit"
options = { value_class = 8, mask = -1, own_mask = "99-AA" }
[[field]]
name = "UPPER"
kind = "edit"
options = { value_class = 8, mask = 2 }
[[field]]
name = "LOWER"
kind = "edit"
options = { value_class = 8, mask = 3 }
[[field]]
name = "MULTI"
kind = "edit"
options = { value_class = 8, mask = -1, own_mask = "99", option_8 = 1 }
[[field]]
name = "NUMOWN"
kind = "numeric"
options = { value_class = 9, value_type = 5, mask = -1, own_mask = "999.999,99" }
[[field]]
name = "NUMSTD"
kind = "numeric"
options = { value_class = 9, value_type = 3, mask = 1 }
[[field]]
name = "CURDEF"
kind = "currency"
options = { value_class = 20, mask = 1, own_mask = "9999" }
[[field]]
name = "CUR5"
kind = "currency"
options = { value_class = 20, mask = 5 }
[[field]]
name = "DATE"
kind = "date"
options = { mask = 7 }
[[field]]
name = "TIME"
kind = "time"
options = { mask = 1 }
[[field]]
name = "EURO"
kind = "numeric"
euro = "EU"
options = { value_class = 9, value_type = 4, mask = 1 }
)";

TEST_F(Readers, EditMasksByValueClass) {
    open(kMasks);
    FEN_nCreeChampsDescription();
    struct Case {
        const char* name;
        std::uint8_t set, kind, code;
        std::string mask;
        std::uint16_t options, value_type;
    };
    // The default currency mask is built by the library at run time, so the expected text for
    // CURDEF is fetched and not written out.
    const std::string currency = [] {
        char buffer[40];
        MASQUE_vMasqueMonetaireDefaut(buffer);
        return std::string(buffer);
    }();
    // Code 0xFF goes with a mask given as text rather than by number. MULTI has an own mask, yet
    // its option_8 leaves it with no mask at all. CURDEF also has one, "9999", but code 1 on a
    // currency field takes the default currency mask instead. Currency fields and the euro field
    // end with value type 7, whatever type was described: EURO goes from 4 to 7.
    const Case cases[] = {
        {"PLAIN", 0, 0, 0, "", 0, 0},
        {"OWN", 2, masque::TexteLibre, 0xFF, "99-AA", 0, 0},
        {"UPPER", 2, masque::TexteStandard, 2, "", 0x0100, 0},
        {"LOWER", 2, masque::TexteStandard, 3, "", 0x0200, 0},
        {"MULTI", 0, 0, 0, "", 0x0008, 0},
        // The default machine writes "." between thousands and "," before
        // the decimals: the own mask is kept as written.
        {"NUMOWN", 2, masque::Numerique, 0xFF, "999.999,99", 0, 5},
        {"NUMSTD", 2, masque::Numerique, 1, standard(1, 9), 0, 3},
        {"CURDEF", 2, masque::Numerique, 0xFF, currency, 0, 7},
        {"CUR5", 2, masque::Numerique, 4, standard(4, 9), 0, 7},
        // Date and time fields whose value class is their kind.
        {"DATE", 2, masque::Date, 2, standard(2, 10), 0, 0},
        {"TIME", 2, masque::Heure, 1, standard(1, 11), 0, 0},
        {"EURO", 2, masque::Numerique, 1, standard(1, 9), 0x4000, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Creation& made = call(c.name);
        // An assertion and not an expectation, because the offsets read below only make sense in
        // the block of an edit.
        ASSERT_EQ(made.type, 3);
        EXPECT_EQ(made.block[b::MasqueDefini], c.set);
        EXPECT_EQ(made.block[b::GenreMasque], c.kind);
        EXPECT_EQ(made.block[b::OctetCode], c.code);
        EXPECT_EQ(made.mask, c.mask);
        // A standard text mask is passed by its code and an option bit alone, so the mask pointer
        // stays zero just as it does for a field without a mask.
        if (c.kind == 0 || c.kind == masque::TexteStandard) {
            EXPECT_EQ(bytes::get_u32(made.block.data(), b::Masque), 0u);
        }
        EXPECT_EQ(word(made, b::Options), c.options);
        EXPECT_EQ(word(made, b::TypeValeur), c.value_type);
    }
    // The rows above compare with whatever the library returns, so two empty texts would match.
    // This makes sure that there was something to compare.
    EXPECT_FALSE(call("NUMSTD").mask.empty()) << "the standard masks are there";
    // The date code of the system order is resolved and written back; the
    // currency code is lowered in its kind object.
    EXPECT_EQ(word(call("DATE"), b::CodeMasque), 2);
    // Record 10 is DATE: the description said 7, and the word at offset 6 of its kind object now
    // says 2.
    EXPECT_EQ(bytes::get_u16(object_of(record(10), descchamp::ObjetGenre), 6), 2);
    // Record 9 is CUR5, described with code 5.
    EXPECT_EQ(bytes::get_u16(object_of(record(9), descchamp::ObjetGenre), 6), 4);
}

TEST_F(Readers, EnglishDateLettersReachTheFieldInFrench) {
    // The language has to be switched before the description is opened and its fields are created,
    // because the masks are produced during that creation.
    MSG_bSetAnglais(win::TRUE);
    // Checks the starting point: the library's own date mask does begin with English letters here,
    // so the French text below is the reader's doing.
    ASSERT_EQ(standard(1, 10).substr(0, 2), "DD");
    open(kMasks);
    FEN_nCreeChampsDescription();
    EXPECT_EQ(call("DATE").mask, "JJ/MM/AAAA");
    // HH:MM is spelled alike in both languages and must pass through unchanged.
    EXPECT_EQ(call("TIME").mask, "HH:MM");
}

TEST_F(Readers, AnOwnNumericMaskTakesTheMachinesSeparators) {
    win::WriteProfileStringA("intl", "sThousand", ",");
    win::WriteProfileStringA("intl", "sDecimal", ".");
    // The profile entries take effect only once they are read again, so this stands between
    // writing them and creating the fields.
    MASQUE_vInitIntl();
    open(kMasks);
    FEN_nCreeChampsDescription();
    // The description has "999.999,99", with a point for thousands and a comma for decimals. Each
    // separator is replaced by the machine's, so the two change places and the digits stay where
    // they were.
    EXPECT_EQ(call("NUMOWN").mask, "999,999.99");
}

// Reading a field changes its kind object, and a description can be read more than once. If each
// reading lowered the code again, 5 would become 4, then 3, then 2; it has to stop at 4.
TEST_F(Readers, ACurrencyCodeIsLoweredOnceWhateverTheReadings) {
    open(kMasks);
    std::uint8_t* rec = record(9);
    const std::uint8_t* common = object_of(rec, descchamp::Commun);
    std::uint8_t* kind = object_of(rec, descchamp::ObjetGenre);
    for (int reading = 0; reading < 3; ++reading) {
        // The reader is called directly on the record's two objects, without creating a control,
        // so the three readings work on the same bytes.
        const LECTURECHAMP r = FEN_LitChamp(rec, common, kind);
        ASSERT_EQ(r.type, 3);
        EXPECT_EQ(r.block[b::OctetCode], 4) << "reading " << reading;
        EXPECT_EQ(bytes::get_u16(kind, 6), 4);
        // Byte 77 is 1 after the first reading and stays 1 after the later ones; it doesn't count
        // them.
        EXPECT_EQ(kind[77], 1);
    }
}

TEST_F(Readers, EditOptionsStateShortcutAndSize) {
    open(R"(
[[field]]
name = "A"
kind = "edit"
caption = "&Amount"
active = 0
state = 1
edit_options = 1
options = { value_class = 8, option_1 = 1, password = 1, option_7 = 1, option_9 = 1, option_11 = 1, option_12 = 1, option_13 = 1, option_14 = 1 }
[[field]]
name = "B"
kind = "edit"
shortcut = 2
options = { value_class = 8, style_bits = 8, lines = 1, option_10 = 1 }
)");
    FEN_nCreeChampsDescription();
    const Creation& a = call("A");
    // The bits add up to 0x9C66. The whole word is compared, so a bit set by mistake fails the
    // test just as a missing one does.
    EXPECT_EQ(word(a, b::Options), 0x1000 | 0x0020 | 0x0004 | 0x0002 | 0x0800 | 0x0040 | 0x8000 | 0x0400);
    EXPECT_EQ(a.block[b::Secret], 'X');
    // The described state 1 is kept and 0x20 is added for active = 0, which gives 0x21.
    EXPECT_EQ(a.block[b::Etat], 1 | 0x20) << "greyed when inactive";
    // The low byte is the letter after the ampersand in the caption: A is 0x41, so "&Amount" gives
    // 0x2041.
    EXPECT_EQ(word(a, b::Raccourci), 0x2041);
    EXPECT_EQ(word(a, b::Mot84), 19);
    EXPECT_EQ(word(a, b::Lignes1), 1) << "a single-line field without frame bits is a pixel larger";
    EXPECT_EQ(word(a, b::Lignes2), 1);
    const Creation& bb = call("B");
    EXPECT_EQ(word(bb, b::Options), 0x0001);
    EXPECT_EQ(bb.block[b::Secret], 0);
    EXPECT_EQ(bb.block[b::Etat], 0);
    // Here the shortcut comes from a number and not from the caption: 2 is the second letter, B or
    // 0x42.
    EXPECT_EQ(word(bb, b::Raccourci), 0x2042);
    EXPECT_EQ(word(bb, b::Style), 8);
    // This field also has a single line, but its style_bits of 8 count as a frame, so it doesn't
    // get the extra pixel that A got.
    EXPECT_EQ(word(bb, b::Lignes1), 0);
    EXPECT_EQ(word(bb, b::Mot84), 0);
}

TEST_F(Readers, NumericColumnsTakeTheValueTypeOfTheirMask) {
    open(R"(
[[field]]
name = "GRID"
kind = "table"
options = { columns = "WIDE;NARROW;BAD;REAL" }
[[field]]
name = "WIDE"
kind = "numeric"
column = 1
options = { value_class = 9, value_type = 3, mask = -1, own_mask = "999.999" }
[[field]]
name = "NARROW"
kind = "numeric"
column = 1
options = { value_class = 9, value_type = 3, mask = -1, own_mask = "99" }
[[field]]
name = "BAD"
kind = "numeric"
column = 1
options = { value_class = 9, value_type = 3, mask = -1, own_mask = "9-9" }
[[field]]
name = "REAL"
kind = "numeric"
column = 1
options = { value_class = 9, value_type = 4, mask = -1, own_mask = "999,99" }
[[field]]
name = "ALONE"
kind = "numeric"
options = { value_class = 9, value_type = 3, mask = -1, own_mask = "999.999" }
)");
    FEN_nCreeChampsDescription();
    // WIDE and ALONE have the same mask and the same described type 3, but only WIDE is a column,
    // so only WIDE moves to 4. NARROW's mask is too short to move it, BAD's "9-9" isn't a usable
    // numeric mask and leaves the type alone, and REAL is already 4.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"WIDE", 4}, {"NARROW", 3}, {"BAD", 3}, {"REAL", 4}, {"ALONE", 3}};
    for (const auto& [name, type] : cases) EXPECT_EQ(word(call(name), b::TypeValeur), type) << name;
    // The columns of a table whose aspect leaves the column option on are
    // read with it.
    EXPECT_EQ(word(call("WIDE"), b::Options) & 0x0080, 0x0080);
    // The same option bit must be missing outside a table, which shows that it comes from being a
    // column and not from the numeric kind.
    EXPECT_EQ(word(call("ALONE"), b::Options) & 0x0080, 0);
}

TEST_F(Readers, OptionWordsOfTheOtherKinds) {
    open(R"(
[[field]]
name = "LABEL"
kind = "label"
options = { option_2 = 1 }
[[field]]
name = "BARE"
kind = "label"
[[field]]
name = "LIST"
kind = "list"
caption = "&List"
options = { option_2 = 3, multiple = 1, option_3 = 1, option_4 = 2, items = "Un\nDeux", option_7 = 9, option_8 = 1, option_9 = 1 }
[[field]]
name = "TREE"
kind = "tree"
options = { option_9 = 1, items = "Racine" }
[[field]]
name = "COMBO"
kind = "combo"
options = { option_2 = 1, option_4 = 1, option_7 = 1, option_11 = 3, option_13 = 1, option_10 = 1, option_9 = 5, items = "Oui\nNon" }
[[field]]
name = "BAR"
kind = "scroll_bar"
shortcut = 3
options = { vertical = 1, option_1 = 1, minimum = 2, maximum = 50, page = 5 }
[[field]]
name = "GRID"
kind = "table"
options = { option_1 = 2, option_2 = 1, option_3 = 12, option_5 = 1 }
[[field]]
name = "TABS"
kind = "tab"
options = { items = "ONE\nTWO", option_1 = 1, option_2 = 3, option_3 = 0x40 }
[[field]]
name = "SPIN"
kind = "spin"
next_in_order = "COMPANION"
options = { option_1 = 1, minimum = 65535, maximum = 10, step = 2, long_minimum = 7, long_maximum = 70000, option_2 = 1 }
[[field]]
name = "RADIO"
kind = "radio"
options = { items = "&Yes\nNo" }
)");
    FEN_nCreeChampsDescription();
    struct Case {
        const char* name;
        std::int16_t type;
        std::size_t at;
        std::uint16_t value;
    };
    // Each row names a field, the type of its control, a byte offset and the 16-bit word expected
    // there, low byte first. Values written with OR show one bit per option: LIST's word at 84 is
    // 0x4E. Wider numbers take two rows or show their low word: SPIN's minimum 65535 fills the
    // words at 4 and 6 with 0xFFFF, and 70000 leaves 4464.
    const Case cases[] = {
        {"LABEL", 2, 58, 3},           // outside a table, then the option byte
        {"LABEL", 2, 60, 7 | 16 << 8}, // bytes 60 and 61
        {"BARE", 2, 58, 1},
        {"LIST", 10, 84, 0x08 | 0x40 | 0x02 | 0x04},
        {"LIST", 10, 100, 1},
        {"LIST", 10, 88, 9},
        {"LIST", 10, 98, 0x204C},
        {"TREE", 28, 84, 0x40},
        {"COMBO", 11, 84, 0x0010 | 0x0002 | 0x0100},
        {"COMBO", 11, 86, 19},
        {"COMBO", 11, 98, 1},
        {"COMBO", 11, 92, 5},
        {"BAR", 9, 11, 3},
        {"BAR", 9, 13, 2},
        {"BAR", 9, 15, 50},
        {"BAR", 9, 17, 2},
        {"BAR", 9, 19, 1},
        {"BAR", 9, 21, 5},
        {"BAR", 9, 23, 0x2043},
        {"GRID", 20, 57, 0x10 | 0x80 | 0x200 | 0x100},
        {"GRID", 20, 59, 12},
        {"TABS", 23, 0, 0x40 | 0x20 | 8},
        {"TABS", 23, 14, 3},
        {"TABS", 23, 4, 3}, // the caption margin of the defaults
        {"SPIN", 29, 0, 1},
        {"SPIN", 29, 4, 0xFFFF}, // sign-extended: -1
        {"SPIN", 29, 6, 0xFFFF},
        {"SPIN", 29, 8, 10},
        {"SPIN", 29, 12, 2},
        {"SPIN", 29, 16, 7},
        {"SPIN", 29, 20, 70000 & 0xFFFF},
        {"SPIN", 29, 57 - 1, 0xFF00}, // bytes 56 (state) and 57
        {"RADIO", 4, 174, 0x2059},
    };
    for (const Case& c : cases) {
        const Creation& made = call(c.name);
        EXPECT_EQ(made.type, c.type) << c.name;
        // Both bytes of the word must lie inside the block. A block shorter than expected stops
        // the test here, before anything is read past its end.
        ASSERT_GT(made.block.size(), c.at + 1) << c.name;
        EXPECT_EQ(word(made, c.at), c.value) << c.name << " at " << c.at;
    }
    // Lists, trees and combos name the text of their initial contents.
    const struct {
        const char* name;
        std::size_t at;
        const char* items;
    } contents[] = {{"LIST", 96, "Un\nDeux"}, {"TREE", 96, "Racine"}, {"COMBO", 94, "Oui\nNon"}};
    // The block holds the number of a text and not the text, so it has to be looked up in the text
    // store. The combo keeps that number at 94, two bytes before the place that lists and trees
    // use.
    for (const auto& c : contents)
        EXPECT_STREQ(FEN_pszPremierTexte(FEN_dwStockTextes(), word(call(c.name), c.at)), c.items) << c.name;
    // The spin field's companion is passed by name, as text inside the block from byte 24.
    EXPECT_STREQ(reinterpret_cast<const char*>(call("SPIN").block.data() + 24), "COMPANION");
    EXPECT_EQ(call("SPIN").block[55], 1);
    EXPECT_EQ(call("RADIO").block[150], 0);
    // Unlike the kinds above, the tab block holds a 32-bit arena address. It has to be turned back
    // into a pointer before the text can be read.
    const char* items = win::arena::ptr_as<const char>(bytes::get_u32(call("TABS").block.data(), desconglet::Items));
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(items, "ONE\nTWO") << "the tab block points at its items text";
}

TEST(TabDescriptor, DefaultsClearTheBlockAndTakeTheSchemeColours) {
    std::uint8_t d[desconglet::Taille];
    // Filled with a value that isn't expected anywhere below, so a byte that the defaults fail to
    // write shows up and doesn't pass for a cleared one.
    std::memset(d, 0xAB, sizeof d);
    ONGLET_InitDescripteur(d);
    EXPECT_EQ(bytes::get_i16(d, desconglet::MargeLibelle), 3);
    EXPECT_EQ(d[desconglet::Poignees1], 0xFF);
    EXPECT_EQ(d[desconglet::Poignees2], 0);
    for (std::size_t at : {desconglet::Style, desconglet::NbItems, desconglet::ItemDevant, desconglet::ItemDemande,
                           desconglet::ItemSurvole, desconglet::Items, desconglet::BlocItems})
        EXPECT_EQ(bytes::get_u16(d, at), 0) << at;
    // The last byte shows that the clearing reaches the end of the block.
    EXPECT_EQ(d[desconglet::Taille - 1], 0);
    COULEURS3D scheme{};
    // The expected colours come from the scheme in force, so the test holds under any system
    // colours. Their order is the order of the slots, and the fourth is taken straight from the
    // system's button face.
    GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
    const win::COLORREF expected[] = {scheme.frame, scheme.shadow, scheme.highlight,
                                      win::GetSysColor(win::COLOR_BTNFACE), scheme.face, scheme.text};
    for (std::size_t i = 0; i < desconglet::NbCouleurs; ++i)
        EXPECT_EQ(bytes::get_u32(d, desconglet::Couleurs + 4 * i), expected[i]) << "colour " << i;
}

TEST_F(Readers, ListsAndTreesShareOneStyleSlot) {
    open(R"(
[[style]]
name = "S1"
font = "Arial"
[[style]]
name = "S2"
font = "Courier"
[[field]]
name = "L"
kind = "list"
style = "S1"
[[field]]
name = "T"
kind = "tree"
style = "S2"
)");
    const std::uint16_t s1 = bytes::get_u16(object_of(record(1), descchamp::Commun), desccommun::Style);
    const std::uint16_t s2 = bytes::get_u16(object_of(record(2), descchamp::Commun), desccommun::Style);
    // Both numbers must exist and differ, otherwise the second load below would prove nothing.
    ASSERT_TRUE(s1 && s2 && s1 != s2);
    void* list = FEN_pStyleChamp(FEN_dwStockTextes(), s1, 12, 2);
    ASSERT_NE(list, nullptr);
    // Has to be checked before the next call, which writes the tree's style into the same memory.
    EXPECT_STREQ(static_cast<const char*>(list), "Arial");
    // Both calls ask for slot 2 and get one address back. A caller that keeps the list's pointer
    // would therefore find Courier behind it after this call.
    void* tree = FEN_pStyleChamp(FEN_dwStockTextes(), s2, 25, 2);
    EXPECT_EQ(tree, list);
    EXPECT_STREQ(static_cast<const char*>(tree), "Courier") << "the tree's style is loaded over the list's";
    // Number 0 means that the field has no style, and nothing is loaded for it.
    EXPECT_EQ(FEN_pStyleChamp(FEN_dwStockTextes(), 0, 12, 2), nullptr);
    EXPECT_EQ(FEN_pStyleChamp(FEN_dwStockTextes(), 60000, 12, 2), nullptr) << "a missing style is none";
    // Style s1 exists, so it is the slot number 12, the first one past the end, that makes this
    // call return null.
    EXPECT_EQ(FEN_pStyleChamp(FEN_dwStockTextes(), s1, 12, 12), nullptr) << "slots are 0 to 11";
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(Readers, SliderAndShadowPicturesAreNamedOnlyWhenFound) {
    // One letter is enough as content: these readers put the name in the block when the file is
    // found, whether or not it's a picture.
    for (const char* f : {"one.png", "two.png"}) std::ofstream(dir / f) << "x";
    open(R"(
[[field]]
name = "BOTH"
kind = "slider"
options = { pictures = "T:\\one.png\tT:\\two.png", option_1 = 1, minimum = 3, long_maximum = 0x00050006 }
[[field]]
name = "FIRST"
kind = "slider"
options = { pictures = "T:\\two.png" }
[[field]]
name = "MISSING"
kind = "slider"
options = { pictures = "T:\\none.png\tT:\\one.png" }
[[field]]
name = "SHADOW"
kind = "shadow"
options = { picture = "T:\\one.png", option_1 = 1, option_2 = 4, option_3 = 9 }
[[field]]
name = "NOPIC"
kind = "shadow"
options = { picture = "T:\\none.png" }
)");
    FEN_nCreeChampsDescription();
    // Reads the text placed directly in the block at the given offset, up to its terminator.
    auto text = [&](const char* name, std::size_t at) {
        return std::string(reinterpret_cast<const char*>(call(name).block.data() + at));
    };
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    };
    // The pictures text holds two names separated by a tab; the first goes to byte 280 and the
    // second to byte 20. In MISSING the first file isn't there: its place stays empty and the
    // second name isn't moved up into it.
    const Case cases[] = {{"BOTH", "T:\\one.png", "T:\\two.png"},
                          {"FIRST", "T:\\two.png", ""},
                          {"MISSING", "", "T:\\one.png"}};
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.name).type, 30) << c.name;
        EXPECT_EQ(text(c.name, 280), c.first) << c.name;
        EXPECT_EQ(text(c.name, 20), c.second) << c.name;
        EXPECT_EQ(call(c.name).block[548], 16);
    }
    EXPECT_EQ(word(call("BOTH"), 0), 1);
    EXPECT_EQ(word(call("BOTH"), 4), 3);
    // The long maximum 0x00050006 is split into two words, 6 at 544 and 5 at 546.
    EXPECT_EQ(word(call("BOTH"), 544), 6) << "low word of the long maximum";
    EXPECT_EQ(word(call("BOTH"), 546), 5);
    // The pictures text is whole again after the reading.
    EXPECT_EQ(std::string(FEN_pszTexteLangueCourante(FEN_dwStockTextes(),
                                                     bytes::get_u16(object_of(record(1), descchamp::ObjetGenre), 5))),
              "T:\\one.png\tT:\\two.png");

    EXPECT_EQ(text("SHADOW", 6), "T:\\one.png");
    EXPECT_EQ(word(call("SHADOW"), 0), 1);
    EXPECT_EQ(word(call("SHADOW"), 269), 4);
    EXPECT_EQ(word(call("SHADOW"), 271), 9);
    // A picture that isn't found leaves an empty name, while the shadow itself is still created.
    EXPECT_EQ(text("NOPIC", 6), "");
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(Readers, PicturesGiveTheirSizeAndTheirDescriptor) {
    // The size 6 by 4 is chosen so that three states side by side give cells of 2 by 4, unlike any
    // size in the description.
    write_bmp((dir / "strip.bmp").string(), 6, 4);
    // This file exists but can't be read as a picture, which is a different case from ABSENT,
    // whose file is missing.
    std::ofstream(dir / "notes.txt") << "not a picture at all";
    open(R"(
[[field]]
name = "MULTI"
kind = "picture_button"
width = 80
height = 20
options = { button_style = 1, picture_states = 3, picture = "T:\\strip.bmp" }
[[field]]
name = "SINGLE"
kind = "picture_button"
width = 80
height = 20
options = { button_style = 1, picture_states = 1, picture = "T:\\strip.bmp" }
[[field]]
name = "ABSENT"
kind = "picture_button"
width = 80
height = 20
options = { button_style = 1, picture_states = 3, picture = "T:\\none.bmp" }
[[field]]
name = "NATURAL"
kind = "image"
width = 50
height = 30
picture_size_2 = [10, 10]
options = { file = "T:\\strip.bmp" }
[[field]]
name = "UNKNOWN"
kind = "image"
width = 50
height = 30
options = { file = "T:\\notes.txt", display_mode = 1 }
)");
    FEN_nCreeChampsDescription();
    struct Case {
        const char* name;
        std::int16_t type, width, height;
        std::size_t image_at; // where the block holds the image descriptor
        std::uint16_t mode;
    };
    // Only MULTI takes its size from the picture: 6 / 3 = 2 wide and 4 high in place of 80 by 20.
    // SINGLE keeps the described size and gets mode 2 instead. ABSENT has three states but no
    // file, so it keeps its size too. NATURAL changes by the difference between the real picture
    // size and the described one.
    const Case cases[] = {
        {"MULTI", 8, 2, 4, 97, 0},   // a cell of the three-state strip
        {"SINGLE", 8, 80, 20, 97, 2},
        {"ABSENT", 8, 80, 20, 97, 0},
        {"NATURAL", 15, 46, 24, 101, 0}, // 50 + 6 - 10, 30 + 4 - 10
        {"UNKNOWN", 15, 50, 30, 101, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Creation& made = call(c.name);
        ASSERT_EQ(made.type, c.type);
        EXPECT_EQ(made.width, c.width);
        EXPECT_EQ(made.height, c.height);
        // The descriptor is copied out because it starts at an odd offset inside a byte block. The
        // release works on this copy, so the block's own bytes can still be compared after the
        // loop.
        IMAGEDESC image{};
        std::memcpy(image.b, made.block.data() + c.image_at, sizeof image.b);
        EXPECT_EQ(bytes::get_u16(image.b, imagedesc::Mode), c.mode);
        IMAGE_vLibere(&image);
    }
    EXPECT_EQ(word(call("MULTI"), 89), 4);
    EXPECT_EQ(word(call("SINGLE"), 89), 1);
    // ABSENT asks for three states like MULTI but ends with 1 here, as if it had a single state,
    // because there is no strip to cut up.
    EXPECT_EQ(word(call("ABSENT"), 89), 1);
    EXPECT_EQ(bytes::get_u16(call("MULTI").block.data() + 97, imagedesc::Colonnes), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(call("UNKNOWN").block.data() + 101 + imagedesc::Nom), "T:\\notes.txt")
        << "a picture of an unknown kind keeps its name";
    // The natural size moved the record's size pairs too.
    EXPECT_EQ(bytes::get_i16(record(4), 86), 6);
    // Record 4 is NATURAL, and its words at 86 and 88 now hold 6 and 4, the real size of
    // strip.bmp.
    EXPECT_EQ(bytes::get_i16(record(4), 88), 4);
}

} // namespace
} // namespace qx::test
