// Every key of the window, field, common, kind and project records: written
// in a source with a value of its own, built by qxpack build, loaded through
// the library's entries and read back at its offset. Keys left out read back
// as their defaults.
#include "library_fixture.h"

#include "layouts.h"

#include <cstring>
#include <set>
#include <sstream>

namespace {

using qxw::Key;
using qxw::Kind;
namespace e = qxw_entry;

// The value a key gets in the source, as TOML, and the checks of what the
// library gives back.
struct Sample {
    // Used by the number, size and word kinds; it stays 0 for the others.
    std::int64_t number = 0;
    std::string text; // Windows-1252 form expected back
};

// Derives the value from the key's kind and its place in the list, so a value read at a
// neighbour's offset nearly always differs. For place 5, a U16 gets 1015, an I16 gets -105 and a
// text gets T5 with an accented letter. The source writer and the checker both call this, so they
// agree without sharing a table.
Sample sample(const Key& k, std::size_t i) {
    Sample s;
    switch (k.kind) {
    // Stays within 1 to 200, so it fits a byte and is never 0, which would look like a value that
    // was not written.
    case Kind::U8: s.number = 1 + static_cast<std::int64_t>(i % 200); break;
    case Kind::U16: s.number = 1000 + 3 * static_cast<std::int64_t>(i); break;
    case Kind::I16: s.number = -100 - static_cast<std::int64_t>(i); break;
    // The four bytes differ from one another, so a swapped byte order or a half-written value
    // shows.
    case Kind::U32: s.number = 0x01020304 + static_cast<std::int64_t>(i); break;
    case Kind::Size: case Kind::Words: s.number = 10 + static_cast<std::int64_t>(i); break;
    case Kind::Text: s.text = "T" + std::to_string(i) + "\xE9"; break;
    case Kind::Texts: s.text = std::to_string(i); break;
    // Only P0, P1 and P2 exist in the shared text, so the places cycle through them.
    case Kind::Proc: s.text = "P" + std::to_string(i % 3); break;
    // Menus, styles and euro objects need no sample: each refers to the single named object of its
    // kind.
    default: break;
    }
    return s;
}

// Writes the sample as the source must spell it, which is not always the form read back: texts are
// UTF-8 here and Windows-1252 in the record.
std::string toml_value(const Key& k, const Sample& s) {
    switch (k.kind) {
    // Drops the leading T and the one-byte accent, then puts both back with the accent as two
    // bytes.
    case Kind::Text: return "\"T" + s.text.substr(1, s.text.size() - 2) + "\xC3\xA9\""; // the accent in UTF-8
    case Kind::Texts: return "{ fr = \"F" + s.text + "\", en = \"E" + s.text + "\" }";
    case Kind::Proc: return "\"" + s.text + "\"";
    case Kind::Menu: return "\"M1\"";
    case Kind::Style: return "\"S1\"";
    case Kind::Euro: return "\"EU1\"";
    case Kind::Size: return "[" + std::to_string(s.number) + ", " + std::to_string(s.number + 1) + "]";
    // The key's size counts words here, not bytes. A size of 3 at place 4 gives [14, 15, 16], so
    // an exchange of two words shows.
    case Kind::Words: {
        std::string out = "[";
        for (std::size_t w = 0; w < k.size; ++w)
            out += (w ? ", " : "") + std::to_string(s.number + static_cast<std::int64_t>(w));
        return out + "]";
    }
    default: return std::to_string(s.number);
    }
}

// The place in the span chooses the sample, so check must be given the same span in the same
// order.
std::string keys_text(std::span<const Key> keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i)
        out += std::string(keys[i].name) + " = " + toml_value(keys[i], sample(keys[i], i)) + "\n";
    return out;
}

// Defines the names that toml_value writes, M1, S1, EU1 and P0 to P2. It is appended after the
// other tables, and its double-bracket headings start again at the top level.
const char kShared[] = R"(
[[menu]]
name = "M1"
[[menu.entry]]
name = "FIRST"
[[menu.entry]]
name = "SECOND"
level = 1

[[style]]
name = "S1"
font = "Arial"

[[euro]]
name = "EU1"
companion = "FRANCS"

[[procedure]]
listing = """
.proc P0
    END
.end
.proc P1
    END
.end
.proc P2
    END
.end
"""
)";

// Holds the checker shared by the tests below. The stores are passed in because a record keeps
// only numbers for its texts, procedures and menus.
class RecordValues : public qxtest::DescriptionLibrary {
protected:
    // Checks every key of a record against its sample (or its default).
    void check(const std::uint8_t* rec, std::span<const Key> keys, bool defaults, e::u32 texts, e::u32 code,
               e::u32 menus, const std::string& where) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Key& k = keys[i];
            const Sample s = sample(k, i);
            SCOPED_TRACE(where + "." + std::string(k.name) + " at " + std::to_string(k.offset));
            // The fallback applies to the plain number kinds. For the others a key left out reads
            // as zero words, an empty text or object number 0.
            const std::int64_t want = defaults ? k.fallback : s.number;
            switch (k.kind) {
            case Kind::U8: EXPECT_EQ(rec[k.offset], static_cast<std::uint8_t>(want)); break;
            // Both sides are compared as unsigned words, so a negative sample keeps its bit
            // pattern: -100 is compared as 65436.
            case Kind::U16: case Kind::I16:
                EXPECT_EQ(bytes::get_u16(rec, k.offset), static_cast<std::uint16_t>(want));
                break;
            case Kind::U32: EXPECT_EQ(bytes::get_u32(rec, k.offset), static_cast<std::uint32_t>(want)); break;
            case Kind::Size: case Kind::Words:
                // A size is always two words, while the other kind takes its count from the key.
                for (std::size_t w = 0; w < (k.kind == Kind::Size ? 2u : k.size); ++w)
                    EXPECT_EQ(bytes::get_u16(rec, k.offset + 2 * w), defaults ? 0 : s.number + static_cast<std::int64_t>(w));
                break;
            case Kind::Text:
                EXPECT_STREQ(reinterpret_cast<const char*>(rec + k.offset), defaults ? "" : s.text.c_str());
                // The last byte of the text's space must be zero, which a comparison stopping at
                // the first zero would not show.
                EXPECT_EQ(rec[k.offset + k.size - 1], 0);
                break;
            case Kind::Texts: {
                const e::u16 n = bytes::get_u16(rec, k.offset);
                // Leaves before any store is used, which lets the tests for defaults pass 0 as the
                // store handles.
                if (defaults) {
                    EXPECT_EQ(n, 0);
                    break;
                }
                const void* o = obj(texts, n);
                // A failed assertion leaves only this function; the calling test goes on with its
                // next record.
                ASSERT_NE(o, nullptr);
                EXPECT_EQ(text(o, 5), "F" + s.text);
                EXPECT_EQ(text(o, 1), "E" + s.text);
                EXPECT_EQ(text(o, 1, true), "F" + s.text);
                break;
            }
            case Kind::Proc: {
                const e::u16 n = bytes::get_u16(rec, k.offset);
                if (defaults) {
                    EXPECT_EQ(n, 0);
                    break;
                }
                const auto* b = static_cast<const char*>(obj(code, n));
                ASSERT_NE(b, nullptr);
                EXPECT_STREQ(b + 1, s.text.c_str());
                break;
            }
            case Kind::Menu: {
                const e::u16 n = bytes::get_u16(rec, k.offset);
                if (defaults) {
                    EXPECT_EQ(n, 0);
                    break;
                }
                // Asking for an existing bar gives back its own number.
                EXPECT_EQ(entry<e::GetMenu>("QXQXW_hGetMenuCS")(menus, n, 0), n);
                // A bar is one object with its entries side by side, so the second entry's values
                // lie one entry size further on.
                EXPECT_EQ(length(menus, n), 2 * qxw::kMenuEntrySize);
                const auto* m = static_cast<const std::uint8_t*>(obj(menus, n));
                EXPECT_STREQ(reinterpret_cast<const char*>(m + qxw::menu_at::Name), "FIRST");
                EXPECT_EQ(m[qxw::kMenuEntrySize + qxw::menu_at::Level], 1);
                EXPECT_EQ(bytes::get_u16(m, qxw::kMenuEntrySize + qxw::menu_at::Number), 2);
                break;
            }
            // Both kinds live in the text store, though they are not texts. A style begins with
            // its font name, and a euro object has its companion's name at byte 7.
            case Kind::Style: case Kind::Euro: {
                const e::u16 n = bytes::get_u16(rec, k.offset);
                if (defaults) {
                    EXPECT_EQ(n, 0);
                    break;
                }
                const auto* o = static_cast<const char*>(obj(texts, n));
                ASSERT_NE(o, nullptr);
                if (k.kind == Kind::Style) {
                    EXPECT_STREQ(o, "Arial");
                } else {
                    EXPECT_STREQ(o + 7, "FRANCS");
                }
                break;
            }
            }
        }
    }
};

// Works on the key tables alone, with no file or library. Two keys sharing a byte would make the
// later written value damage the other.
TEST(RecordLayouts, KeysLieInsideTheirRecordAndNeverOverlap) {
    auto check = [](std::span<const Key> keys, std::size_t size, std::set<std::uint16_t> taken, const char* what) {
        // One flag for each byte of the record. The words that the library fills in itself are
        // marked first, so a key lying on them counts as an overlap.
        std::vector<bool> used(size);
        for (std::uint16_t at : taken)
            used[at] = used[at + 1u] = true; // the library's own words
        for (const Key& k : keys) {
            // Two bytes suit the word kinds and also the kinds that store only an object number,
            // such as texts, procedures and menus.
            std::size_t n = 2;
            if (k.kind == Kind::U8) n = 1;
            if (k.kind == Kind::U32 || k.kind == Kind::Size) n = 4;
            if (k.kind == Kind::Text) n = k.size;
            if (k.kind == Kind::Words) n = 2u * k.size;
            // Has to stop the check: the loop below would otherwise index past the end of the
            // flags.
            ASSERT_LE(k.offset + n, size) << what << "." << k.name;
            for (std::size_t b = k.offset; b < k.offset + n; ++b) {
                EXPECT_FALSE(used[b]) << what << "." << k.name << " overlaps at " << b;
                used[b] = true;
            }
        }
    };
    // The field store is a four-byte handle, so it is listed as two words.
    check(qxw::window_keys(), qxw::kWindowSize,
          {qxw::window_at::FieldList, qxw::window_at::FieldStore, qxw::window_at::FieldStore + 2}, "window");
    check(qxw::project_keys(), qxw::kProjectSize, {}, "project");
    check(qxw::field_keys(), qxw::kFieldSize, {qxw::field_at::Kind, qxw::field_at::Common, qxw::field_at::KindObject},
          "field");
    // The limit is where the process table starts rather than the end of the record, so no key may
    // reach into that table.
    check(qxw::common_keys(), qxw::common_at::Processes, {}, "common");
    check(qxw::style_keys(), 50, {}, "style");
    check(qxw::euro_keys(), qxw::kEuroSize, {}, "euro");
    check(qxw::menu_keys(), qxw::kMenuEntrySize, {}, "menu entry");
    // Each kind is checked with flags of its own, since the kinds use the same object space for
    // different keys.
    for (const qxw::Choice& c : qxw::field_kinds())
        check(qxw::kind_keys(c.value), qxw::kKindSize, {}, std::string(c.name).c_str());
}

// Builds one window with a field of every kind and every key set, then follows the numbers from
// the record to each field and its parts.
TEST_F(RecordValues, EveryValueReadsBackAtItsOffset) {
    std::string window = "[window]\nname = \"ALL\"\n" + keys_text(qxw::window_keys()) +
                         "processes = { INF = \"P0\", FEF = \"P1\", PRF = \"P2\", PEF = \"P0\", MOD = \"P1\" }\n";
    // Each field is named after its kind, so the name read back shows which kind stands at that
    // place.
    for (const qxw::Choice& c : qxw::field_kinds()) {
        window += "\n[[field]]\nname = \"" + std::string(c.name) + "\"\nkind = \"" + std::string(c.name) + "\"\n" +
                  keys_text(qxw::field_keys()) + keys_text(qxw::common_keys()) +
                  "processes = { INI = \"P1\", CLD = \"P2\" }\n";
        // The options table belongs to the field just opened, so it has to come after that field's
        // own keys and its processes.
        if (!qxw::kind_keys(c.value).empty())
            window += "[field.options]\n" + keys_text(qxw::kind_keys(c.value));
    }
    write("all.toml", window + kShared);
    write("project.toml", "[project]\nname = \"PRJ\"\n" + keys_text(qxw::project_keys()) + kShared);
    std::string err;
    ASSERT_EQ(build({"all.toml", "project.toml"}, &err), 0) << err;

    e::u32 handle = 0;
    std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "ALL.QXW", &handle);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(rec + qxw::window_at::Name), "ALL");
    const e::u32 fields = bytes::get_u32(rec, qxw::window_at::FieldStore);
    const e::u32 texts = bytes::get_u32(rec, qxw::window_at::TextStore);
    const e::u32 code = bytes::get_u32(rec, qxw::window_at::CodeStore);
    const e::u32 menus = bytes::get_u32(rec, qxw::window_at::MenuStore);
    // The fields lie in the same store as the window record, so the load handle serves for both.
    EXPECT_EQ(fields, handle);
    check(rec, qxw::window_keys(), false, texts, code, menus, "window");
    // In the order of the process names in the source. P0 and P1 come twice, so two processes may
    // name the same procedure.
    const char* window_procs[] = {"P0", "P1", "P2", "P0", "P1"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(static_cast<const char*>(obj(code, bytes::get_u16(rec, qxw::window_at::Processes + 2 * i))) + 1,
                     window_procs[i]);

    // The field list: every kind once, in source order.
    const auto* header = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(rec, qxw::window_at::FieldList)));
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(bytes::get_i16(header, qxw::list_at::Count), static_cast<std::int16_t>(qxw::field_kinds().size()));
    const auto* numbers = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(header, qxw::list_at::Array)));
    ASSERT_NE(numbers, nullptr);
    // The array follows source order, so place f matches kind f and its number is at byte 2 * f.
    for (std::size_t f = 0; f < qxw::field_kinds().size(); ++f) {
        const qxw::Choice& c = qxw::field_kinds()[f];
        const auto* field = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(numbers, 2 * f)));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(field)), c.name);
        EXPECT_EQ(bytes::get_u16(field, qxw::field_at::Kind), c.value);
        check(field, qxw::field_keys(), false, texts, code, menus, std::string(c.name));
        const auto* common = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(field, qxw::field_at::Common)));
        ASSERT_NE(common, nullptr);
        check(common, qxw::common_keys(), false, texts, code, menus, std::string(c.name) + ".common");
        EXPECT_STREQ(static_cast<const char*>(obj(code, bytes::get_u16(common, qxw::common_at::Processes))) + 1, "P1");
        // Byte 28 is the fifteenth word of the process table, the place for CLD; INI has the
        // first.
        EXPECT_STREQ(static_cast<const char*>(obj(code, bytes::get_u16(common, qxw::common_at::Processes + 28))) + 1,
                     "P2");
        const e::u16 kind_number = bytes::get_u16(field, qxw::field_at::KindObject);
        // A kind without keys gets no kind object, and its number must be 0.
        if (qxw::kind_keys(c.value).empty()) {
            EXPECT_EQ(kind_number, 0);
            continue;
        }
        const auto* kind = static_cast<const std::uint8_t*>(obj(fields, kind_number));
        ASSERT_NE(kind, nullptr) << c.name;
        check(kind, qxw::kind_keys(c.value), false, texts, code, menus, std::string(c.name) + ".options");
        // For these two kinds the object repeats the kind's value in the word at byte 10.
        if (c.value == 2 || c.value == 3) {
            EXPECT_EQ(bytes::get_u16(kind, 10), c.value);
        }
    }

    std::uint8_t* project = load("QXQXW_FEN_nChargeQXP", "PRJ.QXP");
    ASSERT_NE(project, nullptr);
    // No stores are passed, so the project keys are expected to hold their values in the record
    // itself.
    check(project, qxw::project_keys(), false, 0, 0, 0, "project");
}

// Sets only names and kinds, so everything else in the records comes from the fallbacks.
TEST_F(RecordValues, KeysLeftOutTakeTheirDefaults) {
    write("w.toml", "[window]\nname = \"W\"\n[[field]]\nname = \"B\"\nkind = \"button\"\n"
                    "[[field]]\nname = \"L\"\nkind = \"label\"\n");
    write("p.toml", "[project]\nname = \"P\"\n");
    std::string err;
    ASSERT_EQ(build({"w.toml", "p.toml"}, &err), 0) << err;
    std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "W.QXW");
    ASSERT_NE(rec, nullptr);
    check(rec, qxw::window_keys(), true, 0, 0, 0, "window");
    const e::u32 fields = bytes::get_u32(rec, qxw::window_at::FieldStore);
    const auto* header = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(rec, qxw::window_at::FieldList)));
    const auto* numbers = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(header, qxw::list_at::Array)));
    const auto* button = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(numbers, 0)));
    check(button, qxw::field_keys(), true, 0, 0, 0, "button");
    check(static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(button, qxw::field_at::Common))),
          qxw::common_keys(), true, 0, 0, 0, "button.common");
    // A button gets a kind object even without options, filled with the defaults of kind 6.
    check(static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(button, qxw::field_at::KindObject))),
          qxw::kind_keys(6), true, 0, 0, 0, "button.options");
    // A label without options has no kind object.
    const auto* label = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(numbers, 2)));
    EXPECT_EQ(bytes::get_u16(label, qxw::field_at::KindObject), 0);
    check(load("QXQXW_FEN_nChargeQXP", "P.QXP"), qxw::project_keys(), true, 0, 0, 0, "project");
}

// Covers values written as words, a colour string or true and false, which the samples, being
// plain numbers, do not reach.
TEST_F(RecordValues, NamedChoicesAndColoursTakeTheirValues) {
    write("w.toml", "[window]\nname = \"W\"\nframe = \"thin\"\nmdi = \"child\"\nbackground_colour = \"rgb\"\n"
                    "background_rgb = \"#102030\"\nstatus_bar = true\nminimize_box = false\n");
    ASSERT_EQ(build({"w.toml"}), 0);
    const std::uint8_t* rec = load("QXQXW_FEN_nChargeQXW", "W.QXW");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(bytes::get_i16(rec, 1088), 1);
    EXPECT_EQ(bytes::get_i16(rec, 1140), 2);
    // The named choice is stored as a negative word, so it is read as signed.
    EXPECT_EQ(bytes::get_i16(rec, 1437), -2);
    EXPECT_EQ(bytes::get_u32(rec, 1440), 0x302010u); // a COLORREF: red in the low byte
    // The switches are single bytes, 1 for true and 0 for false.
    EXPECT_EQ(rec[1083], 1);
    EXPECT_EQ(rec[1085], 0);
}

} // namespace
