// The registry's tree and the text of its store file.
//
//   QXREG 1
//   [HKEY_USERS\.Default\Control Panel\Colors]
//   "InfoWindow"=sz:"255 255 225"
//   @=sz:"default value"
//   "Count"=dword:0000002a
//   "CaptionFont"=hex(3):08,00,...
//
// Texts are Windows-1252; in quoted texts, bytes below 32 or from 127, '"'
// and '\' are written \xHH, and in key names bytes below 32 or from 127 and
// '%' are written %HH, so that the file is plain ASCII.
#include "kernel/registry_store.h"

#include "kernel/file_system.h"

#include "layer/codepage.h"

#include <cstdio>
#include <unordered_map>

namespace win::reg {

// Searches the direct children only. The pointer returned stays good while more children are
// added, because each Key sits on the heap behind a unique_ptr; it dies when remove_child erases
// that key or one above it.
Key* Key::child(std::string_view n) const {
    for (auto& c : children)
        if (fs::same_name(c->name, n)) return c.get();
    return nullptr;
}

// Making a key that is already there returns the existing one, with its contents and first
// spelling unchanged. A new key goes last, which is also where format_key writes it.
Key& Key::make_child(std::string_view n) {
    if (Key* c = child(n)) return *c;
    children.push_back(std::make_unique<Key>());
    children.back()->name = std::string(n);
    return *children.back();
}

// Erasing the unique_ptr destroys the whole subtree, so every Key* or Value* into it is dead
// afterwards.
bool Key::remove_child(std::string_view n) {
    for (auto it = children.begin(); it != children.end(); ++it)
        if (fs::same_name((*it)->name, n)) {
            children.erase(it);
            return true;
        }
    return false;
}

// Points into the `values` vector itself, so adding or removing a value can move what it points
// to. Use the result before the next such change.
Value* Key::value(std::string_view n) {
    for (auto& v : values)
        if (fs::same_name(v.name, n)) return &v;
    return nullptr;
}

// An existing value is overwritten in place and keeps its position and spelling. An empty name
// sets the default value.
void Key::set_value(std::string_view n, DWORD type, std::string data) {
    if (Value* v = value(n)) {
        v->type = type;
        v->data = std::move(data);
        return;
    }
    values.push_back({std::string(n), type, std::move(data)});
}

bool Key::remove_value(std::string_view n) {
    for (auto it = values.begin(); it != values.end(); ++it)
        if (fs::same_name(it->name, n)) {
            values.erase(it);
            return true;
        }
    return false;
}

namespace {

std::string quote(std::string_view s) {
    std::string out = "\"";
    // The loop variable is unsigned so that bytes from 128 up compare as large numbers and get
    // escaped; a signed char would be negative there. The text a"b comes out as "a\x22b".
    for (unsigned char c : s) {
        if (c < 32 || c >= 127 || c == '"' || c == '\\') {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at s[i] (the opening quote); advances i past it.
std::optional<std::string> unquote(std::string_view s, std::size_t& i) {
    // On success `i` ends just past the closing quote, so the caller can check what follows. After
    // a failure its position means nothing.
    if (i >= s.size() || s[i] != '"') return std::nullopt;
    std::string out;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return out;
        }
        if (c == '\\') {
            // The escape takes four characters, so index i + 3 must still lie inside the text.
            // \x41 gives 4 * 16 + 1 = 65, and the loop's own step then passes the last digit.
            if (i + 3 >= s.size() || s[i + 1] != 'x') return std::nullopt;
            int a = hex_digit(s[i + 2]), b = hex_digit(s[i + 3]);
            if (a < 0 || b < 0) return std::nullopt;
            out += char(a * 16 + b);
            i += 3;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Accepts only data with a single NUL, at the very end. Text that lacks the terminator or has a
// NUL inside is written as hex instead, so that its exact bytes come back on loading.
bool is_text(const Value& v) {
    return (v.type == 1 || v.type == 2) && !v.data.empty() && v.data.back() == '\0' &&
           v.data.find('\0') == v.data.size() - 1;
}

std::string format_value(const Value& v) {
    std::string out = v.name.empty() ? "@" : quote(v.name);
    out += "=";
    if (is_text(v)) {
        out += v.type == 1 ? "sz:" : "expand_sz:";
        out += quote(std::string_view(v.data).substr(0, v.data.size() - 1));
    } else if (v.type == 4 && v.data.size() == 4) {
        // The first byte is the lowest: bytes 2a 00 00 00 print as 0000002a. The BYTE casts keep
        // bytes from 128 up from being sign-extended into the higher ones.
        unsigned d = unsigned(BYTE(v.data[0])) | unsigned(BYTE(v.data[1])) << 8 |
                     unsigned(BYTE(v.data[2])) << 16 | unsigned(BYTE(v.data[3])) << 24;
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else {
        // Takes whatever the other two forms cannot hold, such as a type 4 value that is not four
        // bytes long. Empty data leaves nothing after the colon, which parse_value accepts.
        out += "hex(" + std::to_string(v.type) + "):";
        for (std::size_t i = 0; i < v.data.size(); ++i) {
            char buf[4];
            std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", BYTE(v.data[i]));
            out += buf;
        }
    }
    return out;
}

// Key names in a key line: bytes below 32, from 127 up and '%' are written
// %HH, so that a name never breaks its line.
std::string key_name(std::string_view n) {
    std::string out;
    for (unsigned char c : n) {
        // '%' must be escaped too, or a literal one would read back as the start of an escape: 50%
        // is written as 50%25.
        if (c < 32 || c >= 127 || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::optional<std::string> unescape_key_name(std::string_view n) {
    std::string out;
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (n[i] != '%') {
            out += n[i];
            continue;
        }
        // Both digits must be there: in "%25" the check is 0 + 2 < 3 and the result is '%', while
        // "%2" is refused.
        if (i + 2 >= n.size()) return std::nullopt;
        int a = hex_digit(n[i + 1]), b = hex_digit(n[i + 2]);
        if (a < 0 || b < 0) return std::nullopt;
        out += char(a * 16 + b);
        i += 2;
    }
    return out;
}

// Values come before the children because a value line belongs to the latest key line above it. A
// key without values still gets its line, so it survives a reload. `path` arrives already escaped.
void format_key(const Key& k, const std::string& path, std::string& out) {
    out += "[" + path + "]\n";
    for (auto& v : k.values)
        out += format_value(v) + "\n";
    for (auto& c : k.children)
        format_key(*c, path + "\\" + key_name(c->name), out);
}

// The line must not be empty, since its first character is read unchecked; parse_store skips empty
// lines before calling.
std::optional<Value> parse_value(std::string_view line) {
    Value v;
    std::size_t i = 0;
    if (line[0] == '@') {
        i = 1;
    } else {
        auto n = unquote(line, i);
        // A quoted empty name is refused, so the default value has one spelling only, '@'.
        if (!n || n->empty()) return std::nullopt;
        v.name = *n;
    }
    if (i >= line.size() || line[i] != '=') return std::nullopt;
    std::string_view rest = line.substr(i + 1);
    auto starts = [&](std::string_view p) { return rest.substr(0, p.size()) == p; };
    if (starts("sz:") || starts("expand_sz:")) {
        v.type = starts("sz:") ? 1 : 2;
        std::size_t j = rest.find(':') + 1;
        auto t = unquote(rest, j);
        // unquote must have consumed everything, so text after the closing quote spoils the line.
        if (!t || j != rest.size()) return std::nullopt;
        // Puts back the terminator that format_value left out.
        v.data = *t + '\0';
    } else if (starts("dword:")) {
        std::string_view h = rest.substr(6);
        if (h.size() != 8) return std::nullopt;
        unsigned d = 0;
        for (char c : h) {
            int x = hex_digit(c);
            if (x < 0) return std::nullopt;
            d = d * 16 + unsigned(x);
        }
        v.type = 4;
        for (int b = 0; b < 4; ++b)
            v.data += char((d >> (8 * b)) & 0xFF);
    } else if (starts("hex(")) {
        std::size_t close = rest.find("):");
        // A closing parenthesis at index 4 means "hex():", with no type number.
        if (close == std::string_view::npos || close == 4) return std::nullopt;
        unsigned long t = 0;
        for (char c : rest.substr(4, close - 4)) {
            // The limit is tested before multiplying: 268435455 * 10 + 9 = 2684354559 still fits
            // in 32 bits.
            if (c < '0' || c > '9' || t > 0xFFFFFFF) return std::nullopt;
            t = t * 10 + unsigned(c - '0');
        }
        v.type = DWORD(t);
        std::string_view bytes = rest.substr(close + 2);
        for (std::size_t k = 0; k < bytes.size();) {
            if (k + 2 > bytes.size()) return std::nullopt;
            int a = hex_digit(bytes[k]), b = hex_digit(bytes[k + 1]);
            if (a < 0 || b < 0) return std::nullopt;
            v.data += char(a * 16 + b);
            k += 2;
            if (k < bytes.size()) {
                // A comma must have another byte after it, so "08,00" passes and "08," does not.
                if (bytes[k] != ',' || k + 1 == bytes.size()) return std::nullopt;
                ++k;
            }
        }
    } else {
        return std::nullopt;
    }
    return v;
}

// Lookups while a store is parsed go through hash indexes of folded names,
// so that loading is linear in the keys and values of the file (the tree's
// own lookups walk its lists, which is enough for single calls).
class ParseIndex {
public:
    // Keys have to be added through here during a parse; one added straight to the tree would be
    // unknown to the index and could be made twice.
    Key& child(Key& parent, std::string_view n) {
        auto& children = of(parent).children;
        auto [it, made] = children.try_emplace(fold(n), nullptr);
        if (made) {
            parent.children.push_back(std::make_unique<Key>());
            parent.children.back()->name = std::string(n);
            it->second = parent.children.back().get();
        }
        return *it->second;
    }
    void set_value(Key& k, Value v) {
        auto& values = of(k).values;
        // The index keeps a position, not a pointer, because `k.values` moves its elements as it
        // grows. The size taken before the push is the new value's position.
        auto [it, made] = values.try_emplace(fold(v.name), k.values.size());
        if (made)
            k.values.push_back(std::move(v));
        else // a name given twice: the last data wins, the first spelling stays
            k.values[it->second].type = v.type, k.values[it->second].data = std::move(v.data);
    }

private:
    struct Entry {
        std::unordered_map<std::string, Key*> children;
        std::unordered_map<std::string, std::size_t> values;
    };
    static std::string fold(std::string_view n) {
        std::string out(n);
        for (auto& c : out)
            c = char(cp1252_upper(static_cast<unsigned char>(c)));
        return out;
    }
    // Entries are found by the key's address, so no key may move while the index is in use.
    Entry& of(const Key& k) { return entries_[&k]; }
    std::unordered_map<const Key*, Entry> entries_;
};

} // namespace

// `top` is only a nameless holder: its children are written as roots, and values set on it
// directly are not written.
std::string format_store(const Key& top) {
    std::string out = "QXREG 1\n";
    for (auto& c : top.children)
        format_key(*c, key_name(c->name), out);
    return out;
}

std::optional<Key> parse_store(std::string_view text, std::string* error) {
    Key top;
    ParseIndex index;
    Key* current = nullptr;
    bool seen_header = false;
    std::size_t line_no = 0, i = 0;
    auto fail = [&](const char* why) -> std::optional<Key> {
        if (error) *error = "line " + std::to_string(line_no) + ": " + why;
        return std::nullopt;
    };
    while (i < text.size()) {
        // A last line without a newline ends at the end of the text; `i` then passes the size and
        // the loop stops.
        std::size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view line = text.substr(i, j - i);
        i = j + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines and ';' lines are skipped even before the header, but still count in the
        // line numbers of errors.
        if (line.empty() || line[0] == ';') continue;
        if (!seen_header) {
            if (line != "QXREG 1") return fail("not a registry store (QXREG 1 expected)");
            seen_header = true;
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) return fail("bad key line");
            std::string_view path = line.substr(1, line.size() - 2);
            current = &top;
            std::size_t a = 0;
            // The test is <= so that a trailing backslash yields one more, empty part and is
            // refused: for "A\" the second round starts at 2, the path's size.
            while (a <= path.size()) {
                std::size_t b = path.find('\\', a);
                if (b == std::string_view::npos) b = path.size();
                // The path is split before unescaping, so a %5c becomes a backslash inside a name
                // and not a separator.
                auto part = unescape_key_name(path.substr(a, b - a));
                if (!part || part->empty()) return fail("bad key name");
                current = &index.child(*current, *part);
                a = b + 1;
            }
            continue;
        }
        if (!current) return fail("value outside a key");
        auto v = parse_value(line);
        if (!v) return fail("bad value line");
        index.set_value(*current, std::move(*v));
    }
    if (!seen_header) return fail("empty store");
    return top;
}

} // namespace win::reg
