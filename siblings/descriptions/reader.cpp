// The reader of description texts: TOML (toml++) turned into the records of
// layouts.h, with the place of the first mistake.
// Header-only, without exceptions: errors come back as values.
#define TOML_HEADER_ONLY 1
// Has to stand before the include of toml.hpp's header, since the library reads it there. With 0,
// toml::parse returns a result that is tested as a bool and then asked for its table() or its
// error(), which is how parse() below uses it.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include "description.h"
#include "layouts.h"

#include "layer/bytes.h"
#include "layer/codepage.h"

#include <algorithm>
#include <cstring>

namespace qxw {

namespace {


// Folds case byte by byte, so the length stays the same. Names go into the stores' maps in this
// form and are folded again when looked up, so "Main" and "MAIN" meet at one entry.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(c)));
    return out;
}

// Walks a parsed description once and fills the Description in place. Every step returns false at
// the first mistake, with the place and reason already in error_, and the callers pass that false
// straight up. Objects refer to each other by store number, so whatever is named must be stored
// first: code blocks, then styles, euro links and menus, and last the records that hold their
// numbers. After a failure the Description keeps what was filled so far.
class Reader {
public:
    // Keeps references to both arguments, so they must outlive the reader.
    Reader(Description& d, SourceError& e) : d_(d), error_(e) {}

    bool read(const toml::table& root, const std::vector<CodeBlock>& code);

private:
    // Returns false so that a caller can record the mistake and leave in one statement, `return
    // fail(...)`.
    bool fail(const toml::source_region& at, std::string reason) {
        error_.line = static_cast<int>(at.begin.line);
        error_.column = static_cast<int>(at.begin.column);
        error_.reason = std::move(reason);
        return false;
    }
    bool fail(const toml::node& at, std::string reason) { return fail(at.source(), std::move(reason)); }

    // Every key of `table` is one of `known` or of `keys`.
    bool only(const toml::table& table, std::initializer_list<std::string_view> known,
              std::initializer_list<std::span<const Key>> keys, std::string_view what);

    bool text(const toml::node& v, std::size_t capacity, std::string& out);
    bool integer(const toml::node& v, const Key& k, std::int64_t& out);
    bool texts(const toml::node& v, std::uint16_t& number);
    bool named(const toml::node& v, const Store& store, std::string_view prefix, std::string_view what,
               std::uint16_t& number);
    bool put(std::uint8_t* rec, const Key& k, const toml::node* v);
    bool put_all(std::uint8_t* rec, std::span<const Key> keys, const toml::table& t);
    bool processes(std::uint8_t* rec, std::uint16_t at, std::span<const std::string_view> events,
                   const toml::table& owner);
    bool objects(const toml::table& root, std::string_view name, std::span<const Key> keys, std::size_t size,
                 std::string_view prefix);
    bool menus(const toml::table& root);
    bool messages(const toml::table& t, std::uint8_t* rec, std::uint16_t store_at, std::uint16_t number_at);
    bool fields(const toml::table& root, std::uint8_t* window);
    bool classes(const toml::table& root);

    Description& d_;
    SourceError& error_;
};

// Guards against misspelt keys: put_all looks up the keys it knows and would pass over an unknown
// one in silence. Names are compared exactly, case included. `known` takes the keys a caller
// handles by itself, `keys` the tables of layouts.h; `what` serves the message alone.
bool Reader::only(const toml::table& table, std::initializer_list<std::string_view> known,
                  std::initializer_list<std::span<const Key>> keys, std::string_view what) {
    for (auto&& [k, v] : table) {
        bool ok = false;
        for (std::string_view n : known)
            ok = ok || k.str() == n;
        for (auto span : keys)
            for (const Key& key : span)
                ok = ok || k.str() == key.name;
        if (!ok) return fail(k.source(), "unknown key \"" + std::string(k.str()) + "\" in " + std::string(what));
    }
    return true;
}

// Converts a TOML string from UTF-8 to Windows-1252. `capacity` counts the terminating zero, so 33
// admits 32 characters; 0 switches the length check off.
bool Reader::text(const toml::node& v, std::size_t capacity, std::string& out) {
    const auto* s = v.as_string();
    if (!s) return fail(v, "a text is expected");
    const std::string& utf8 = s->get();
    // Characters that cannot be converted become zero bytes, so the one search below finds both
    // them and a zero written in the text itself. A zero left inside would end the text early for
    // whoever reads the record.
    out = win::utf8_to_cp1252(utf8, '\0');
    if (out.find('\0') != std::string::npos)
        return fail(v, "the text holds a character that Windows-1252 lacks, or a zero character");
    // Measured after the conversion: an accented letter takes two bytes in UTF-8 but one in the
    // record.
    if (capacity && out.size() >= capacity)
        return fail(v, "the text is longer than " + std::to_string(capacity - 1) + " characters");
    return true;
}

// Accepts a boolean (0 or 1), an integer, the name of one of the key's choices or, for U32, a
// colour. Whichever form was used, the result must then pass the range check of the key's kind. A
// float, array or table is refused. `out` may already be changed when this returns false.
bool Reader::integer(const toml::node& v, const Key& k, std::int64_t& out) {
    if (auto b = v.as_boolean()) {
        out = b->get() ? 1 : 0;
    } else if (auto i = v.as_integer()) {
        out = i->get();
    } else if (auto s = v.as_string()) {
        const std::string& t = s->get();
        bool found = false;
        // Choice names are matched exactly, without folding case.
        for (const Choice& c : k.choices)
            if (c.name == t) {
                out = c.value;
                found = true;
            }
        // The length and digit checks come first, so std::stoul below gets exactly six hex digits
        // and can neither throw nor exceed 0xFFFFFF.
        if (!found && k.kind == Kind::U32 && t.size() == 7 && t[0] == '#' &&
            t.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            const unsigned long rgb = std::stoul(t.substr(1), nullptr, 16);
            // Swaps red and blue, so that red ends in the low byte, the order of a Windows
            // COLORREF. "#112233" is read as 0x112233 and gives 0x11 | 0x2200 | 0x330000 =
            // 0x332211.
            out = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
            found = true;
        }
        if (!found) {
            // Lists the permitted names in the message; the list stays empty for a key without
            // choices, and the brackets are then left out.
            std::string list;
            for (const Choice& c : k.choices)
                list += (list.empty() ? "" : ", ") + std::string(c.name);
            return fail(v, "\"" + t + "\" is not a value of " + std::string(k.name) +
                               (list.empty() ? "" : " (" + list + ")"));
        }
    } else {
        return fail(v, std::string(k.name) + " takes a number");
    }
    // Kinds that hold no plain number keep the range 0 to 0. For Words and Size the limits apply
    // to one element, as put() calls this once per element.
    std::int64_t lo = 0, hi = 0;
    switch (k.kind) {
    case Kind::U8: hi = 255; break;
    case Kind::U16: case Kind::Words: hi = 65535; break;
    case Kind::I16: case Kind::Size: lo = -32768, hi = 32767; break;
    case Kind::U32: hi = 0xFFFFFFFFll; break;
    default: break;
    }
    if (out < lo || out > hi)
        return fail(v, std::string(k.name) + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return true;
}

// Builds one text object from a plain string or from a table of languages, adds it to the text
// store and returns its number. Several keys with the same wording each get an object of their
// own.
bool Reader::texts(const toml::node& v, std::uint16_t& number) {
    std::vector<std::pair<std::uint16_t, std::string>> list;
    if (v.is_string()) {
        std::string t;
        // The limit is 65500 characters for each language, as the capacity includes the
        // terminating zero.
        if (!text(v, 65501, t)) return false;
        // A plain string is entered under language number 0, which the table form below refuses as
        // unknown.
        list.emplace_back(0, std::move(t));
    } else if (auto* t = v.as_table()) {
        if (t->empty()) return fail(v, "a multilingual text needs at least one language");
        // In the order written: the first language is the first text.
        std::vector<std::pair<const toml::key*, const toml::node*>> ordered;
        for (auto&& [k, value] : *t)
            ordered.emplace_back(&k, &value);
        // A toml++ table iterates by key, not by place in the text, so the order is recovered from
        // the source positions. For `{ fr = "Oui", en = "Yes" }` the iteration gives en, fr; both
        // are on one line, and the smaller column puts fr first again.
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            const auto &pa = a.first->source().begin, &pb = b.first->source().begin;
            return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
        });
        for (auto [kp, vp] : ordered) {
            const toml::key& k = *kp;
            const toml::node& value = *vp;
            // A result of 0 means that the name is not known; the key may then still be a language
            // number written in digits.
            std::uint16_t lang = language_number(k.str());
            if (!lang && !k.str().empty() && k.str().size() <= 3 &&
                k.str().find_first_not_of("0123456789") == std::string_view::npos) {
                // At most three digits reach this point, so std::stoi cannot overflow. "12" gives
                // 12, while "0" and "300" give 0 and end in the error below.
                const int n = std::stoi(std::string(k.str()));
                lang = n >= 1 && n <= 255 ? static_cast<std::uint16_t>(n) : 0;
            }
            if (!lang) return fail(k.source(), "unknown language \"" + std::string(k.str()) + "\"");
            std::string s;
            if (!text(value, 65501, s)) return false;
            list.emplace_back(lang, std::move(s));
        }
    } else {
        return fail(v, "a text, or a table of texts by language, is expected");
    }
    // Number 0 stands for "no object" in the records, so it can serve here as the store's sign
    // that it took nothing.
    number = d_.texts.add(make_texts(list));
    if (!number) return fail(v, "too many texts");
    return true;
}

// Turns the name of a stored object into its number. The object must already be in `store`,
// whatever its place in the text, which is why read() stores the named objects before the records.
// `number` stays untouched on failure.
bool Reader::named(const toml::node& v, const Store& store, std::string_view prefix, std::string_view what,
                   std::uint16_t& number) {
    const auto* s = v.as_string();
    if (!s) return fail(v, "the name of a " + std::string(what) + " is expected");
    // The prefix keeps the kinds of object apart that share one name map: a style and a euro link
    // may both be called "MAIN", as "STYLE:MAIN" and "EURO:MAIN".
    auto it = store.names.find(std::string(prefix) + upper(s->get()));
    if (it == store.names.end()) return fail(v, "no " + std::string(what) + " named \"" + s->get() + "\"");
    number = it->second;
    return true;
}

// Writes one key into `rec`, with `v` null when the key is absent. An absent integer gets the
// key's fallback and an absent reference gets 0, but an absent text or array writes nothing. The
// record must therefore come in zeroed, and be large enough for each key's offset and size.
bool Reader::put(std::uint8_t* rec, const Key& k, const toml::node* v) {
    std::int64_t n = k.fallback;
    std::uint16_t number = 0;
    switch (k.kind) {
    case Kind::Text: {
        std::string t;
        if (v && !text(*v, k.size, t)) return false;
        // Copies no terminator: text() leaves at least one of the k.size bytes free, and the
        // zeroed record supplies the zero. An absent key copies no bytes.
        std::memcpy(rec + k.offset, t.data(), t.size());
        return true;
    }
    // In this case and the four reference cases after it, `number` is still 0 when the key is
    // absent, so the record then refers to no object.
    case Kind::Texts:
        if (v && !texts(*v, number)) return false;
        bytes::put_u16(rec, k.offset, number);
        return true;
    case Kind::Proc:
        if (v && !named(*v, d_.code, "", "procedure", number)) return false;
        bytes::put_u16(rec, k.offset, number);
        return true;
    case Kind::Menu:
        if (v && !named(*v, d_.menus, "", "menu", number)) return false;
        bytes::put_u16(rec, k.offset, number);
        return true;
    case Kind::Style:
        if (v && !named(*v, d_.texts, "STYLE:", "style", number)) return false;
        bytes::put_u16(rec, k.offset, number);
        return true;
    case Kind::Euro:
        if (v && !named(*v, d_.texts, "EURO:", "euro link", number)) return false;
        bytes::put_u16(rec, k.offset, number);
        return true;
    case Kind::Size:
    case Kind::Words: {
        // A Size always has two elements, whatever its key's `size` says; for Words, `size` is the
        // upper limit.
        const std::size_t count = k.kind == Kind::Size ? 2 : k.size;
        if (!v) return true;
        const auto* a = v->as_array();
        if (!a || a->size() > count || (k.kind == Kind::Size && a->size() != 2))
            return fail(*v, std::string(k.name) + " takes " + (k.kind == Kind::Size ? "exactly " : "at most ") +
                                std::to_string(count) + " numbers");
        // Elements lie two bytes apart from k.offset. A Words key of size 4 given [7, 8] writes
        // its first two words and leaves the other two as they were. A bad element is reported at
        // its own place, not at the start of the array.
        for (std::size_t i = 0; i < a->size(); ++i) {
            if (!integer(*a->get(i), k, n)) return false;
            bytes::put_u16(rec, k.offset + 2 * i, static_cast<std::uint16_t>(n));
        }
        return true;
    }
    default:
        break;
    }
    // `n` still holds the fallback if the key is absent; the fallback itself does not go through
    // the range check.
    if (v && !integer(*v, k, n)) return false;
    switch (k.kind) {
    case Kind::U8: rec[k.offset] = static_cast<std::uint8_t>(n); break;
    // Signed values are stored in two's complement, so -1 becomes 0xFFFF. The range check has
    // already made sure that the cast loses nothing from a written value.
    case Kind::U16: case Kind::I16: bytes::put_u16(rec, k.offset, static_cast<std::uint16_t>(n)); break;
    case Kind::U32: bytes::put_u32(rec, k.offset, static_cast<std::uint32_t>(n)); break;
    default: break;
    }
    return true;
}

// Goes through the key table rather than the TOML table, so that absent keys get their fallbacks
// too. For that reason values computed by the library belong after this call, where a fallback
// can't overwrite them.
bool Reader::put_all(std::uint8_t* rec, std::span<const Key> keys, const toml::table& t) {
    for (const Key& k : keys)
        if (!put(rec, k, t.get(k.name))) return false;
    return true;
}

// `processes = { CODE = "PROCEDURE", ... }`: the process numbers by event code.
bool Reader::processes(std::uint8_t* rec, std::uint16_t at, std::span<const std::string_view> events,
                       const toml::table& owner) {
    // `at` is the offset of a table of u16 numbers in the order of `events`. Events that are not
    // mentioned keep what the record held, which is 0 in a fresh one.
    const toml::node* node = owner.get("processes");
    if (!node) return true;
    const auto* t = node->as_table();
    if (!t) return fail(*node, "processes is a table of procedure names by event code");
    for (auto&& [k, v] : *t) {
        // events.size() is one past the last slot and stands for "not found". The event codes must
        // be in upper case in their table, since only the written key is folded.
        std::size_t slot = events.size();
        for (std::size_t i = 0; i < events.size(); ++i)
            if (upper(k.str()) == events[i]) slot = i;
        if (slot == events.size()) return fail(k.source(), "unknown event code \"" + std::string(k.str()) + "\"");
        std::uint16_t number = 0;
        if (!named(v, d_.code, "", "procedure", number)) return false;
        // The third event code has slot 2; in a field's common record, with `at` 576, its number
        // goes to 576 + 2 * 2 = 580.
        bytes::put_u16(rec, at + 2 * slot, number);
    }
    return true;
}

// Named objects of the text store: `[[style]]`, `[[euro]]`.
bool Reader::objects(const toml::table& root, std::string_view name, std::span<const Key> keys, std::size_t size,
                     std::string_view prefix) {
    // Styles and euro links share this path: each item becomes a zeroed record of `size` bytes in
    // the text store, entered in its name map under prefix + folded name. All offsets in `keys`
    // must lie within `size`.
    const toml::node* node = root.get(name);
    if (!node) return true;
    const auto* list = node->as_array();
    if (!list || !list->is_array_of_tables()) return fail(*node, "[[" + std::string(name) + "]] tables are expected");
    for (const toml::node& item : *list) {
        // The is_array_of_tables() check above makes as_table() non-null for each item.
        const toml::table& t = *item.as_table();
        if (!only(t, {"name"}, {keys}, name)) return false;
        std::string object_name;
        const toml::node* n = t.get("name");
        if (!n) return fail(t, std::string(name) + " without a name");
        if (!text(*n, 33, object_name)) return false;
        std::vector<std::uint8_t> rec(size);
        if (!put_all(rec.data(), keys, t)) return false;
        const std::string key = std::string(prefix) + upper(object_name);
        // Compares folded names, so "Title" and "TITLE" count as the same. A second entry would
        // otherwise take over the name, and references to it would change their target.
        if (d_.texts.names.count(key)) return fail(*n, "a second " + std::string(name) + " named \"" + object_name + "\"");
        d_.texts.names[key] = d_.texts.add(rec);
    }
    return true;
}

// A menu object is its entries' records laid end to end, kMenuEntrySize bytes each: three entries
// make 183 bytes. A menu without entries is stored as an empty object, so its name can still be
// referred to.
bool Reader::menus(const toml::table& root) {
    const toml::node* node = root.get("menu");
    if (!node) return true;
    const auto* list = node->as_array();
    if (!list || !list->is_array_of_tables()) return fail(*node, "[[menu]] tables are expected");
    for (const toml::node& item : *list) {
        const toml::table& t = *item.as_table();
        if (!only(t, {"name", "entry"}, {}, "menu")) return false;
        std::string menu_name;
        const toml::node* n = t.get("name");
        if (!n) return fail(t, "menu without a name");
        if (!text(*n, 33, menu_name)) return false;
        std::vector<std::uint8_t> all;
        if (const toml::node* e = t.get("entry")) {
            const auto* entries = e->as_array();
            if (!entries || !entries->is_array_of_tables()) return fail(*e, "[[menu.entry]] tables are expected");
            // Counts the entries of this menu from 1, including those that state a number of their
            // own.
            std::uint16_t number = 0;
            for (const toml::node& en : *entries) {
                const toml::table& et = *en.as_table();
                if (!only(et, {}, {menu_keys()}, "menu entry")) return false;
                std::uint8_t rec[kMenuEntrySize] = {};
                if (!put_all(rec, menu_keys(), et)) return false;
                ++number;
                // Stands after put_all, which has already written something for an absent key.
                // With entries numbered (none), 10, (none), the stored numbers are 1, 10 and 3.
                if (!et.get("number")) bytes::put_u16(rec, menu_at::Number, number);
                all.insert(all.end(), rec, rec + kMenuEntrySize);
            }
        }
        if (d_.menus.names.count(upper(menu_name))) return fail(*n, "a second menu named \"" + menu_name + "\"");
        d_.menus.names[upper(menu_name)] = d_.menus.add(all);
    }
    return true;
}

// `messages = [text, ...]`: an array of text numbers in the text store.
bool Reader::messages(const toml::table& t, std::uint8_t* rec, std::uint16_t store_at, std::uint16_t number_at) {
    // The texts are stored first, then the array of their numbers as a further object of the same
    // store; the record gets the number of that array. Without the key, the record is left as it
    // is.
    const toml::node* node = t.get("messages");
    if (!node) return true;
    const auto* a = node->as_array();
    if (!a) return fail(*node, "messages is an array of texts");
    // One u16 per message, in the order written: message i, counted from 0, stands at byte 2 * i.
    std::vector<std::uint8_t> table(2 * a->size());
    for (std::size_t i = 0; i < a->size(); ++i) {
        std::uint16_t number = 0;
        if (!texts(*a->get(i), number)) return false;
        bytes::put_u16(table.data(), 2 * i, number);
    }
    (void)store_at; // the store handle is written when the description is loaded
    bytes::put_u16(rec, number_at, d_.texts.add(table));
    return true;
}

// Stores the fields from the inside out, because each record holds the numbers of those below it:
// common record and kind object, field record, array of field numbers, list header. The header's
// number then goes into the window record, which the caller has not stored yet.
bool Reader::fields(const toml::table& root, std::uint8_t* window) {
    std::vector<std::uint16_t> numbers;
    if (const toml::node* node = root.get("field")) {
        const auto* list = node->as_array();
        if (!list || !list->is_array_of_tables()) return fail(*node, "[[field]] tables are expected");
        for (const toml::node& item : *list) {
            const toml::table& t = *item.as_table();
            if (!only(t, {"name", "kind", "processes", "options"}, {field_keys(), common_keys()}, "field"))
                return false;
            const toml::node* n = t.get("name");
            if (!n) return fail(t, "field without a name");
            std::string name;
            // At most 30 characters, so with its terminating zero the name fills no more than
            // bytes 0 to 30 of the field record, just short of Kind at 31.
            if (!text(*n, 31, name)) return false;
            const toml::node* kn = t.get("kind");
            if (!kn) return fail(t, "field \"" + name + "\" without a kind");
            // A key made up for integer(), so that a kind may be written as a name or a number
            // with the usual messages. It has no place in a record; its U16 kind rules out
            // negative numbers, which leaves just the upper limit to check afterwards.
            static constexpr Key kKindKey{"kind", Kind::U16, 0, 0, 0, {}};
            Key kind_key = kKindKey;
            kind_key.choices = field_kinds();
            std::int64_t kind = 0;
            if (!integer(*kn, kind_key, kind)) return false;
            if (kind > 28) return fail(*kn, "a field kind lies between 0 and 28");

            std::uint8_t common[kCommonSize] = {};
            if (!put_all(common, common_keys(), t)) return false;
            if (!processes(common, common_at::Processes, kFieldEvents, t)) return false;

            // Remains 0, "no kind object", for kinds without option keys and for a label without
            // options.
            std::uint16_t kind_number = 0;
            const auto keys = kind_keys(static_cast<int>(kind));
            const toml::node* opts = t.get("options");
            if (opts && !opts->is_table()) return fail(*opts, "options is a table");
            if (opts && keys.empty())
                return fail(*opts, "a field of kind " + std::to_string(kind) + " has no options");
            // A label without options has no kind object; every other reader has one.
            if (!keys.empty() && (kind != 0 || opts)) {
                std::uint8_t kobj[kKindSize] = {};
                // Stands in for absent options, so that put_all still writes the fallbacks into
                // the kind object.
                static const toml::table empty;
                const toml::table& ot = opts ? *opts->as_table() : empty;
                if (!only(ot, {}, {keys}, "options of a " + std::string(field_kind_name(static_cast<int>(kind))) + " field"))
                    return false;
                if (!put_all(kobj, keys, ot)) return false;
                // For these two kinds the object repeats the field's kind number. Written after
                // put_all, so that no option key can replace it.
                if (kind == 2 || kind == 3) bytes::put_u16(kobj, 10, static_cast<std::uint16_t>(kind));
                // The whole buffer is stored for each kind, however few of its bytes the keys
                // fill.
                kind_number = d_.records.add(kobj, sizeof kobj);
            }
            std::uint8_t rec[kFieldSize] = {};
            std::memcpy(rec + field_at::Name, name.data(), name.size());
            bytes::put_u16(rec, field_at::Kind, static_cast<std::uint16_t>(kind));
            bytes::put_u16(rec, field_at::Common, d_.records.add(common, sizeof common));
            bytes::put_u16(rec, field_at::KindObject, kind_number);
            if (!put_all(rec, field_keys(), t)) return false;
            const std::uint16_t number = d_.records.add(rec, sizeof rec);
            if (!number) return fail(t, "too many objects");
            numbers.push_back(number);
            // The list header keeps the count as an i16, so 32767 is the largest number of fields
            // it can hold.
            if (numbers.size() > 32767) return fail(t, "too many fields");
        }
    }
    // Without fields the array is empty and the count 0, but the window still gets a list header.
    std::vector<std::uint8_t> array(2 * numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        bytes::put_u16(array.data(), 2 * i, numbers[i]);
    std::uint8_t header[list_at::Size] = {};
    bytes::put_u16(header, list_at::Array, d_.records.add(array));
    bytes::put_u16(header, list_at::Count, static_cast<std::uint16_t>(numbers.size()));
    bytes::put_u16(window, window_at::FieldList, d_.records.add(header, sizeof header));
    return true;
}

// Classes get no record: they go into the description as ClassInfo values. Their procedures are
// resolved to code store numbers here, so the code blocks must be in the store by now.
bool Reader::classes(const toml::table& root) {
    const toml::node* node = root.get("class");
    if (!node) return true;
    const auto* list = node->as_array();
    if (!list || !list->is_array_of_tables()) return fail(*node, "[[class]] tables are expected");
    for (const toml::node& item : *list) {
        const toml::table& t = *item.as_table();
        if (!only(t, {"name", "code", "ending", "methods"}, {}, "class")) return false;
        ClassInfo c;
        const toml::node* n = t.get("name");
        if (!n) return fail(t, "class without a name");
        // The limit is 30 characters, as for a field's name.
        if (!text(*n, 31, c.name)) return false;
        if (const toml::node* v = t.get("code"); v && !named(*v, d_.code, "", "procedure", c.code)) return false;
        if (const toml::node* v = t.get("ending"); v && !named(*v, d_.code, "", "procedure", c.ending))
            return false;
        if (const toml::node* v = t.get("methods")) {
            const auto* a = v->as_array();
            if (!a) return fail(*v, "methods is an array of procedure names");
            for (const toml::node& m : *a) {
                std::uint16_t number = 0;
                if (!named(m, d_.code, "", "procedure", number)) return false;
                // Methods keep the order in which they are written.
                c.methods.push_back(number);
            }
        }
        d_.classes.push_back(std::move(c));
    }
    return true;
}

// Sets up the stores in the order that named() depends on, picks the one main table and then
// builds its record. The project branch returns by itself; windows, reports and components share
// the path after it.
bool Reader::read(const toml::table& root, const std::vector<CodeBlock>& code) {
    for (const CodeBlock& b : code) {
        const std::uint16_t number = d_.code.add(b.bytes);
        if (!number) return fail(root, "too many procedures");
        // If two blocks have the same folded name, both stay in the store and the name leads to
        // the later one.
        d_.code.names[upper(b.name)] = number;
    }
    const toml::table* main = nullptr;
    std::string_view main_name;
    static constexpr struct {
        std::string_view name;
        DescriptionKind kind;
    } kinds[] = {{"project", DescriptionKind::Project},
                 {"window", DescriptionKind::Window},
                 {"report", DescriptionKind::Report},
                 {"component", DescriptionKind::Component}};
    for (const auto& k : kinds)
        if (const toml::node* n = root.get(k.name)) {
            if (!n->is_table()) return fail(*n, "[" + std::string(k.name) + "] is a table");
            // The second of two, in the order written, is the mistake.
            const auto& at = n->source().begin;
            if (main) {
                const auto& first = main->source().begin;
                const bool later = at.line != first.line ? at.line > first.line : at.column > first.column;
                return fail(later ? *n : *main, "a description holds one of [project], [window], [report], [component]");
            }
            main = n->as_table();
            main_name = k.name;
            d_.kind = k.kind;
        }
    if (!main) return fail(root, "the description has no [project], [window], [report] or [component] table");
    if (!only(root, {main_name, "field", "menu", "style", "euro", "procedure", "class", "binary"}, {},
              "the description"))
        return false;
    // Checks just the form of these tables; listings_of() and binaries_of() read their contents
    // from the same text in a separate pass.
    if (const toml::node* p = root.get("procedure")) {
        const auto* a = p->as_array();
        if (!a || !a->is_array_of_tables()) return fail(*p, "[[procedure]] tables are expected");
        for (const toml::node& item : *a)
            if (!only(*item.as_table(), {"listing", "file"}, {}, "procedure")) return false;
    }
    if (const toml::node* b = root.get("binary")) {
        const auto* a = b->as_array();
        if (!a || !a->is_array_of_tables()) return fail(*b, "[[binary]] tables are expected");
    }
    const toml::node* n = main->get("name");
    if (!n) return fail(*main, "the description has no name");
    if (!text(*n, 261, d_.name)) return false;
    // Runs before any window, field or project record is filled, as those may name these objects.
    // The || chain stops at the first failure, so error_ keeps the first mistake.
    if (!objects(root, "style", style_keys(), 50, "STYLE:") || !objects(root, "euro", euro_keys(), kEuroSize, "EURO:") ||
        !menus(root) || !classes(root))
        return false;

    if (d_.kind == DescriptionKind::Project) {
        if (!only(*main, {"name", "messages", "objects", "processes"}, {project_keys()}, "[project]")) return false;
        if (root.get("field")) return fail(*root.get("field"), "a project has no fields");
        std::vector<std::uint8_t> rec(kProjectSize);
        if (!put_all(rec.data(), project_keys(), *main)) return false;
        if (!messages(*main, rec.data(), project_at::Messages, project_at::MessagesNumber)) return false;
        // The project's opening and closing processes, found by their names.
        if (const toml::node* p = main->get("processes")) {
            const auto* t = p->as_table();
            if (!t) return fail(*p, "processes is a table of procedure names by event code");
            for (auto&& [k, v] : *t) {
                const std::string code = upper(k.str());
                if (code != "INP" && code != "FEP")
                    return fail(k.source(), "unknown event code \"" + std::string(k.str()) + "\" (INP or FEP)");
                std::uint16_t number = 0;
                if (!named(v, d_.code, "", "procedure", number)) return false;
                // Gives the block a second name, "<PROGRAMME>.INP" or "<PROGRAMME>.FEP", beside
                // its own. No block is copied, and the project record gets no process table as a
                // window does.
                d_.code.names["<PROGRAMME>." + code] = number;
            }
        }
        if (const toml::node* o = main->get("objects")) {
            const auto* a = o->as_array();
            if (!a) return fail(*o, "objects is an array of names");
            for (const toml::node& m : *a) {
                std::string s;
                if (!text(m, 261, s)) return false;
                d_.object_names.push_back(s);
            }
        }
        d_.record = d_.records.add(rec);
        return true;
    }
    if (!only(*main, {"name", "messages", "processes"}, {window_keys()}, "[" + std::string(main_name) + "]"))
        return false;
    // Zeroed, as put() requires; the zeros also end the name copied in next, which has at most 260
    // characters.
    std::vector<std::uint8_t> rec(kWindowSize);
    std::memcpy(rec.data() + window_at::Name, d_.name.data(), d_.name.size());
    // Comes before the steps that fill in processes, messages and the field list, so that
    // fallbacks cannot wipe out their numbers. The record goes to the store once all of them are
    // in.
    if (!put_all(rec.data(), window_keys(), *main)) return false;
    if (!processes(rec.data(), window_at::Processes, kWindowEvents, *main)) return false;
    if (!messages(*main, rec.data(), window_at::Messages, window_at::MessagesNumber)) return false;
    if (!fields(root, rec.data())) return false;
    d_.record = d_.records.add(rec);
    return true;
}

// Declared ahead because read_description() calls it; the definition follows in the second unnamed
// namespace, which is the same one within a source file.
bool parse(std::string_view text, toml::parse_result& parsed, SourceError& error);

} // namespace

// Clears `out` and `error` before anything else, so nothing of an earlier call survives. On false,
// `out` may be partly filled and should not be used. The code blocks must be passed in ready,
// since the text can refer to them by name.
bool read_description(std::string_view text, const std::vector<CodeBlock>& code, Description& out,
                      SourceError& error) {
    out = Description{};
    error = SourceError{};
    toml::parse_result parsed;
    if (!parse(text, parsed, error)) return false;
    Reader reader(out, error);
    if (!reader.read(parsed.table(), code)) {
        // toml++ counts lines from 1, so 0 means that the node had no position; the start of the
        // text is reported instead.
        if (error.line == 0) error.line = error.column = 1;
        return false;
    }
    return true;
}

namespace {
// Leaves `error` untouched on success. Syntax errors thus come back in the same form as the
// mistakes that Reader finds in the content.
bool parse(std::string_view text, toml::parse_result& parsed, SourceError& error) {
    parsed = toml::parse(text);
    if (parsed) return true;
    const auto& e = parsed.error();
    error.line = static_cast<int>(e.source().begin.line);
    error.column = static_cast<int>(e.source().begin.column);
    error.reason = std::string(e.description());
    return false;
}
// Does the work of Reader::fail for the functions below, which have no Reader.
SourceError error_at(const toml::node& n, std::string reason) {
    return {static_cast<int>(n.source().begin.line), static_cast<int>(n.source().begin.column), std::move(reason)};
}
} // namespace

// Parses the text by itself, without a Reader or any store. A text without [[binary]] is valid and
// gives an empty list; after a failure `out` keeps the entries read before the mistake.
bool binaries_of(std::string_view text, std::vector<Binary>& out, SourceError& error) {
    out.clear();
    toml::parse_result parsed;
    if (!parse(text, parsed, error)) return false;
    const toml::node* b = parsed.table().get("binary");
    if (!b) return true;
    const auto* a = b->as_array();
    if (!a || !a->is_array_of_tables()) {
        error = error_at(*b, "[[binary]] tables are expected");
        return false;
    }
    for (const toml::node& item : *a) {
        const toml::table& t = *item.as_table();
        for (auto&& [k, v] : t)
            if (k.str() != "name" && k.str() != "file") {
                error = {static_cast<int>(k.source().begin.line), static_cast<int>(k.source().begin.column),
                         "unknown key \"" + std::string(k.str()) + "\" in binary"};
                return false;
            }
        const toml::node* name = t.get("name");
        const toml::node* file = t.get("file");
        if (!name || !name->is_string() || !file || !file->is_string()) {
            error = error_at(item, "a binary has a name and a file");
            return false;
        }
        // Keeps the position of the name with the entry, so that a later error about this binary
        // can still point into the text.
        Binary bin{upper(name->as_string()->get()), file->as_string()->get(),
                   static_cast<int>(name->source().begin.line), static_cast<int>(name->source().begin.column)};
        if (bin.name.empty() || bin.name.size() > 12 || bin.name.find_first_of("\\/:|") != std::string::npos) {
            error = error_at(*name, "a member name has 1 to 12 characters, without a path");
            return false;
        }
        out.push_back(std::move(bin));
    }
    return true;
}

// The counterpart of binaries_of() for [[procedure]]: again a separate parse, with an empty list
// and true when there are none.
bool listings_of(std::string_view text, std::vector<Listing>& out, SourceError& error) {
    out.clear();
    toml::parse_result parsed;
    if (!parse(text, parsed, error)) return false;
    const toml::node* p = parsed.table().get("procedure");
    if (!p) return true;
    const auto* a = p->as_array();
    if (!a || !a->is_array_of_tables()) {
        error = error_at(*p, "[[procedure]] tables are expected");
        return false;
    }
    for (const toml::node& item : *a) {
        const toml::table& t = *item.as_table();
        Listing l;
        const toml::node* listing = t.get("listing");
        const toml::node* file = t.get("file");
        // The place is taken from whichever value is present, or from the table itself if both are
        // missing. It is set before the check, as the error uses it too.
        const toml::node* at = listing ? listing : file ? file : &item;
        l.line = static_cast<int>(at->source().begin.line);
        l.column = static_cast<int>(at->source().begin.column);
        // The first comparison is true when both keys are present and when neither is, so exactly
        // one gets through; the other two tests demand that it is a string.
        if ((listing != nullptr) == (file != nullptr) || (listing && !listing->is_string()) ||
            (file && !file->is_string())) {
            error = {l.line, l.column, "a procedure has a listing text or a file, one of the two"};
            return false;
        }
        // One of the two members is filled, and the other keeps its initial value.
        if (listing) l.text = listing->as_string()->get();
        if (file) l.file = file->as_string()->get();
        out.push_back(std::move(l));
    }
    return true;
}

} // namespace qxw
