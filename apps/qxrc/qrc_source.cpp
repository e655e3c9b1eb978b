/*
 * Turns a resource source file into a ResourceFile, stopping at the first error with a
 * SourceError. read_resource_file loads the bytes, and the Parser pulls tokens from the Lexer one
 * at a time, holding a single token of lookahead. As it goes, it reads the files the source names,
 * checks their headers and appends to the result. Strings are checked as messages and sorted only
 * after the whole source has parsed. Zero bytes must be refused before lexing, because the text
 * conversion uses zero as its failure mark.
 */
#include "qrc_source.h"

#include "message_check.h"

#include "layer/bytes.h"
#include "layer/codepage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace qxrc {

namespace {

// No source or resource file is larger: a resource is compiled into the
// library that links it.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

std::string upper(std::string_view s) {
    std::string out(s);
    win::CharUpperBuffA(out.data(), static_cast<win::DWORD>(out.size()));
    return out;
}

// The line is the one the token starts on, and it is what the error messages report.
struct Token {
    enum Kind { word, text, open, close, end } kind;
    std::string value; // words as written; texts converted to Windows-1252
    int line;
};

// Splits the source into words, quoted texts and braces, counting lines as it skips blanks; it
// owns its copy of the source.
class Lexer {
public:
    Lexer(std::string source, std::string file) : src_(std::move(source)), file_(std::move(file)) {}

    [[noreturn]] void fail(int line, const std::string& why) const {
        throw SourceError(file_ + ":" + std::to_string(line) + ": " + why);
    }

    // Once the source is used up, each further call returns an end token again. A word stops at a
    // blank, brace, quote or '#', so "abc#def" gives the word abc and a comment.
    Token next() {
        skip_blanks();
        if (pos_ >= src_.size()) return {Token::end, {}, line_};
        char c = src_[pos_];
        if (c == '{' || c == '}') {
            ++pos_;
            return {c == '{' ? Token::open : Token::close, std::string(1, c), line_};
        }
        if (c == '"') return read_text();
        std::size_t start = pos_;
        while (pos_ < src_.size() && !is_space(src_[pos_]) && src_[pos_] != '{' &&
               src_[pos_] != '}' && src_[pos_] != '"' && src_[pos_] != '#')
            ++pos_;
        return {Token::word, src_.substr(start, pos_ - start), line_};
    }

private:
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void skip_blanks() {
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (is_space(c)) {
                ++pos_;
            } else if (c == '#') {
                // Stops before the newline, which the next round of the loop then counts.
                while (pos_ < src_.size() && src_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    // Converts a run of UTF-8 source text, refusing what Windows-1252 lacks.
    void append_run(std::string& out, std::string_view run, int line) const {
        // Zero replaces what cannot be converted. The source holds no zero bytes, so a zero in the
        // result can only mean a failed conversion.
        std::string conv = win::utf8_to_cp1252(run, '\0');
        if (std::count(conv.begin(), conv.end(), '\0') != 0)
            fail(line, "text holds a character that Windows-1252 lacks, or invalid UTF-8");
        out += conv;
    }

    // Plain characters are not copied one by one: `run` marks where the current stretch began, and
    // the stretch is converted when an escape or the closing quote ends it. Scanning by bytes is
    // sound because UTF-8 never uses the codes of '"' or '\\' inside a longer character.
    Token read_text() {
        int line = line_;
        ++pos_;
        std::string out;
        std::size_t run = pos_;
        for (;;) {
            // A text cannot span lines, so line_ needs no counting in this loop.
            if (pos_ >= src_.size() || src_[pos_] == '\n')
                fail(line, "text not closed on its line");
            char c = src_[pos_];
            if (c == '"') {
                append_run(out, std::string_view(src_).substr(run, pos_ - run), line);
                ++pos_;
                return {Token::text, out, line};
            }
            if (c != '\\') {
                ++pos_;
                continue;
            }
            // Flushes the text before the escape first, to keep the order. What the escape yields
            // is added directly as a Windows-1252 byte and is not converted.
            append_run(out, std::string_view(src_).substr(run, pos_ - run), line);
            if (pos_ + 1 >= src_.size()) fail(line, "escape at the end of the file");
            char e = src_[pos_ + 1];
            pos_ += 2;
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'x': {
                // Gives -1 for anything but a hex digit. In "\xE9" the digits are 14 and 9, which
                // makes byte 233.
                auto hex = [&](char h) -> int {
                    if (h >= '0' && h <= '9') return h - '0';
                    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                    return -1;
                };
                int hi = pos_ < src_.size() ? hex(src_[pos_]) : -1;
                int lo = pos_ + 1 < src_.size() ? hex(src_[pos_ + 1]) : -1;
                if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                    fail(line, "\\x needs two hex digits of a byte other than 0");
                out += static_cast<char>(hi * 16 + lo);
                pos_ += 2;
                break;
            }
            default:
                fail(line, std::string("unknown escape \\") + e);
            }
            // The next stretch starts behind the whole escape, including the two digits of \x.
            run = pos_;
        }
    }

    std::string src_, file_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Accepts a string only if all of it is an unsigned number; empty, overflowing or partly numeric
// input gives no value. Base 0 reads 0x10 as 16 and 010 as 8.
std::optional<unsigned long> number_of(const std::string& s, int base = 10) {
    if (s.empty()) return std::nullopt;
    std::size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(s, &used, base);
    } catch (...) {
        return std::nullopt;
    }
    // stoul stops quietly at the first foreign character ("12a" uses 2 of 3) and wraps negative
    // numbers round to large ones, so both are refused here.
    if (used != s.size() || s[0] == '-' || s[0] == '+') return std::nullopt;
    return v;
}

// The bytes of a regular file of at most kMaxFileSize bytes. Otherwise no
// answer, and `why` says so of `what` ("the binary file x.bin"): a missing or
// unreadable file, a directory, a device or a pipe, a file too big.
std::optional<std::string> read_regular_file(const std::string& path, const std::string& what,
                                             std::string* why) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    std::uintmax_t size = 0;
    if (!ec && std::filesystem::is_regular_file(st)) size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::exists(st)) {
        *why = "cannot read " + what;
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(st)) {
        *why = what + " is not a regular file";
        return std::nullopt;
    }
    if (size > kMaxFileSize) {
        *why = what + " is larger than " + std::to_string(kMaxFileSize) + " bytes";
        return std::nullopt;
    }
    std::ifstream f(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that shrank since it was measured makes the read fail, and one that grew leaves a
    // byte for peek to find; either way the content is refused rather than cut.
    if (!f || !f.read(bytes.data(), static_cast<std::streamsize>(size)) || f.peek() != EOF) {
        *why = "cannot read " + what;
        return std::nullopt;
    }
    return bytes;
}

// Recursive descent over the tokens, filling `out` directly. It keeps references to the lexer and
// the result, so both must outlive it.
class Parser {
public:
    Parser(Lexer& lex, std::string dir, ResourceFile& out)
        : lex_(lex), dir_(std::move(dir)), out_(out) {
        // Loads the first token; the parsing methods rely on tok_ already holding the token to
        // examine.
        advance();
    }

    // The keyword is consumed first, then each branch takes exactly its own tokens, leaving tok_
    // at the next kind or at the end.
    void parse() {
        while (tok_.kind != Token::end) {
            std::string kw = expect_word("a resource kind");
            if (kw == "strings") {
                bool messages = tok_.kind == Token::word && tok_.value == "messages";
                if (messages) advance();
                parse_strings(messages);
            } else if (kw == "binary") {
                ResName type = name("resource type");
                ResName n = name("resource name");
                add(type, n, file_data("binary"));
            } else if (kw == "bitmap") {
                ResName n = name("bitmap name");
                // The fixed types are the Windows numbers for bitmaps (2), cursor groups (12) and
                // icon groups (14), so a "binary" entry using such a number can clash with one of
                // these.
                add(numbered(2), n, bitmap_data());
            } else if (kw == "cursor" || kw == "icon") {
                ResName n = name(kw + " name");
                add(numbered(kw == "icon" ? 14 : 12), n, icon_data(kw == "icon"));
            } else if (kw == "version")
                parse_version();
            else
                lex_.fail(line_, "unknown resource kind \"" + kw + "\"");
        }
    }

private:
    // line_ follows the lookahead token, so code that must report an earlier token saves line_
    // before consuming it.
    void advance() {
        tok_ = lex_.next();
        line_ = tok_.line;
    }

    std::string expect_word(const char* what) {
        if (tok_.kind != Token::word) lex_.fail(line_, std::string("expected ") + what);
        std::string w = tok_.value;
        advance();
        return w;
    }

    std::string expect_text(const std::string& what) {
        if (tok_.kind != Token::text) lex_.fail(line_, "expected " + what + " in double quotes");
        std::string t = tok_.value;
        advance();
        return t;
    }

    void expect(Token::Kind k, const char* what) {
        if (tok_.kind != k) lex_.fail(line_, std::string("expected ") + what);
        advance();
    }

    static ResName numbered(win::DWORD id) { return {true, id, {}}; }

    // Quoting decides the meaning: 12 is a number but "12" is a text. An unquoted name starting
    // with a digit must be a number throughout, so 12abc is refused; base 0 also allows 0x10 for
    // 16.
    ResName name(const std::string& what) {
        if (tok_.kind != Token::word && tok_.kind != Token::text)
            lex_.fail(line_, "expected a " + what);
        std::string v = tok_.value;
        bool quoted = tok_.kind == Token::text;
        advance();
        if (!quoted && !v.empty() && v[0] >= '0' && v[0] <= '9') {
            auto n = number_of(v, 0);
            if (!n || *n == 0 || *n > 0xFFFF)
                lex_.fail(line_, "a numbered " + what + " runs from 1 to 65535");
            return numbered(static_cast<win::DWORD>(*n));
        }
        if (v.empty()) lex_.fail(line_, "empty " + what);
        // Upper-casing makes names that differ only in case the same resource for the duplicate
        // check in add.
        return {false, 0, upper(v)};
    }

    std::string path_token() {
        if (tok_.kind != Token::word && tok_.kind != Token::text)
            lex_.fail(line_, "expected a file name");
        // The lexer converted quoted texts to Windows-1252, so they go back to UTF-8 for the file
        // system; words still have the source's bytes.
        std::string p = tok_.kind == Token::text ? win::cp1252_to_utf8(tok_.value) : tok_.value;
        advance();
        // Relative paths start from the directory of the source file, not from the current
        // directory.
        return p[0] == '/' ? p : dir_ + "/" + p;
    }

    std::vector<win::BYTE> file_data(const char* what) {
        // Saved before path_token moves on, so that a failure is reported at the file name.
        int line = line_;
        std::string path = path_token();
        std::string why;
        auto bytes = read_regular_file(path, std::string("the ") + what + " file " + path, &why);
        if (!bytes) lex_.fail(line, why);
        // Recorded only after a successful read; the source itself is already first in the list.
        out_.dependencies.push_back(path);
        return std::vector<win::BYTE>(bytes->begin(), bytes->end());
    }

    std::vector<win::BYTE> bitmap_data() {
        int line = line_;
        auto d = file_data("bitmap");
        // At least the 14-byte file header and a 40-byte info header, 54 bytes in all; the size
        // test comes first so that the signature bytes exist.
        if (d.size() < 14 + 40 || d[0] != 'B' || d[1] != 'M') lex_.fail(line, "not a BMP file");
        return std::vector<win::BYTE>(d.begin() + 14, d.end()); // a packed DIB, as bitmaps are kept
    }

    // Checks the directory and the bounds of every image, then returns the whole file, header
    // included.
    std::vector<win::BYTE> icon_data(bool icon) {
        int line = line_;
        auto d = file_data(icon ? "icon" : "cursor");
        // The image count is at byte 4, behind which 16-byte entries start at byte 6, so two
        // images need at least 38 bytes. A file too short to hold a count is given 0 and refused
        // below.
        std::size_t count = d.size() >= 6 ? bytes::get_u16(d.data(), 4) : 0;
        if (d.size() < 6 || d[0] || d[1] || d[2] != (icon ? 1 : 2) || d[3] || count == 0 ||
            d.size() < 6 + 16 * count)
            lex_.fail(line, icon ? "not an .ico file" : "not a .cur file");
        for (std::size_t i = 0; i < count; ++i) {
            const win::BYTE* e = d.data() + 6 + 16 * i;
            std::size_t size = bytes::get_u32(e, 8);
            std::size_t off = bytes::get_u32(e, 12);
            // The offset is tested first so that the subtraction cannot wrap below zero; adding
            // offset and size instead could overflow where size_t has 32 bits.
            if (off > d.size() || size > d.size() - off)
                lex_.fail(line, "image " + std::to_string(i) + " lies outside the file");
        }
        return d;
    }

    // All fields can be compared plainly because a numbered name has an empty text and a text name
    // has id 0.
    void add(ResName type, ResName n, std::vector<win::BYTE> data) {
        for (auto& r : out_.resources)
            if (r.type.numbered == type.numbered && r.type.id == type.id &&
                r.type.text == type.text && r.name.numbered == n.numbered && r.name.id == n.id &&
                r.name.text == n.text)
                lex_.fail(line_, "resource defined twice");
        out_.resources.push_back({std::move(type), std::move(n), std::move(data)});
    }

    void parse_strings(bool messages) {
        expect(Token::open, messages ? "{ after strings messages" : "{ after strings");
        while (tok_.kind == Token::word) {
            int line = line_;
            // String ids are read in base 10, so 010 is 10 here, unlike in resource names; 0 is
            // allowed.
            auto id = number_of(tok_.value);
            if (!id || *id > 0xFFFF)
                lex_.fail(line, "string id \"" + tok_.value + "\" is not a number from 0 to 65535");
            advance();
            std::string text = expect_text("the text of string " + std::to_string(*id));
            // Adjacent texts are joined with nothing between them, which lets a long string
            // continue over several source lines.
            while (tok_.kind == Token::text) {
                text += tok_.value;
                advance();
            }
            // ids_ belongs to the parser, so an id must be unique across all string tables, not
            // just within its own.
            if (!ids_.insert(static_cast<win::DWORD>(*id)).second)
                lex_.fail(line, "string " + std::to_string(*id) + " defined twice");
            out_.strings.push_back({static_cast<win::DWORD>(*id), std::move(text), line, messages});
        }
        expect(Token::close, "} or a string id");
    }

    // Missing parts stay 0: 5.53 gives ms = 0x00050035 and ls = 0.
    void version_number(win::DWORD& ms, win::DWORD& ls) {
        int line = line_;
        std::string v = expect_word("a version such as 5.53.0.0");
        win::DWORD parts[4] = {0, 0, 0, 0};
        std::stringstream in(v);
        std::string part;
        int n = 0;
        while (std::getline(in, part, '.')) {
            auto p = number_of(part);
            // The count is tested before parts[n] is written, so a fifth number is refused without
            // overrunning the array. An empty part, as in 5..3, is no number and is refused too.
            if (n == 4 || !p || *p > 0xFFFF)
                lex_.fail(line,
                          "a version has up to four numbers from 0 to 65535 separated by dots");
            parts[n++] = static_cast<win::DWORD>(*p);
        }
        ms = parts[0] << 16 | parts[1];
        ls = parts[2] << 16 | parts[3];
    }

    // Collects into a local VersionInfo and stores it only once the closing brace has been read.
    void parse_version() {
        if (out_.version) lex_.fail(line_, "version defined twice");
        VersionInfo v;
        expect(Token::open, "{ after version");
        while (tok_.kind == Token::word) {
            int line = line_;
            std::string kw = expect_word("a version item");
            if (kw == "fileversion")
                version_number(v.file_ms, v.file_ls);
            else if (kw == "productversion")
                version_number(v.product_ms, v.product_ls);
            else if (kw == "filetype") {
                std::string t = expect_word("app or dll");
                if (t != "app" && t != "dll") lex_.fail(line, "filetype is app or dll");
                v.file_type = t == "app" ? 1 : 2;
            } else if (kw == "translation") {
                auto lang = number_of(expect_word("a language"), 16);
                auto cp = number_of(expect_word("a code page"), 16);
                if (!lang || !cp || *lang > 0xFFFF || *cp > 0xFFFF)
                    lex_.fail(
                        line,
                        "translation takes a language and a code page in hex, e.g. 040C 04E4");
                // The language goes in the low half: 040C 04E4 becomes 0x04E4040C.
                v.translations.push_back(static_cast<win::DWORD>(*lang | *cp << 16));
            } else if (kw == "block") {
                std::string key = upper(expect_word("a block key"));
                if (key.size() != 8 || !number_of(key, 16))
                    lex_.fail(line, "a block key is eight hex digits, e.g. 040C04E4");
                VersionBlock b{key, {}};
                expect(Token::open, "{ after the block key");
                // Value names may be words or quoted texts and keep their case, while the value
                // must be quoted.
                while (tok_.kind == Token::word || tok_.kind == Token::text) {
                    std::string k = tok_.value;
                    advance();
                    b.values.emplace_back(k, expect_text("the value of " + k));
                }
                expect(Token::close, "} or a value name");
                v.blocks.push_back(std::move(b));
            } else {
                lex_.fail(line, "unknown version item \"" + kw + "\"");
            }
        }
        expect(Token::close, "} or a version item");
        // Without explicit translations, one is derived from each block key. The key has the
        // language in its high half, so the halves are swapped: 040C04E4 becomes 0x04E4040C.
        if (v.translations.empty())
            for (auto& b : v.blocks) {
                auto n = std::stoul(b.key, nullptr, 16);
                v.translations.push_back(static_cast<win::DWORD>((n >> 16) | (n & 0xFFFF) << 16));
            }
        out_.version = std::move(v);
    }

    Lexer& lex_;
    std::string dir_;
    ResourceFile& out_;
    Token tok_{Token::end, {}, 1};
    int line_ = 1;
    std::set<win::DWORD> ids_;
};

} // namespace

ResourceFile read_resource_file(const std::string& path) {
    std::string why;
    auto bytes = read_regular_file(path, "the file", &why);
    if (!bytes) throw SourceError(path + ": " + why);
    std::string src = std::move(*bytes);
    if (src.find('\0') != std::string::npos)
        throw SourceError(path + ": the file holds a zero byte");
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first word.
    if (src.rfind("\xEF\xBB\xBF", 0) == 0) src.erase(0, 3);
    auto slash = path.rfind('/');
    // "a/b" gives "a", a bare "b" gives "." and "/b" gives "/", so that relative names can be
    // resolved in each case.
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    ResourceFile out;
    out.dependencies.push_back(path);
    Lexer lex(std::move(src), path);
    Parser(lex, dir, out).parse();
    // Runs before the sort, so that the first faulty message reported is the first in the source,
    // not the one with the lowest id.
    check_messages(path, out.strings);
    // Ids are unique by now, so an unstable sort still has only one possible result.
    std::sort(out.strings.begin(), out.strings.end(),
              [](const StringItem& a, const StringItem& b) { return a.id < b.id; });
    return out;
}

} // namespace qxrc
