/*
 * Reads and edits INI text as a plain list of lines. parse splits the text and chooses the line
 * ending that text() later puts after each line. Lookups scan the raw lines each time:
 * find_section gives the index of a header, section_end bounds its section and find_key searches
 * between the two, so no index needs upkeep after an edit. Names are trimmed and compared with
 * fs::same_name, and the first match wins when a name is repeated.
 */
#include "kernel/ini_file.h"

#include "kernel/file_system.h"

namespace win::ini {

namespace {

// The result is a view into s, so the text behind s must outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The name of a section header line, or nullopt for another line.
std::optional<std::string_view> header_name(std::string_view line) {
    auto t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    t.remove_prefix(1);
    auto close = t.find(']');
    // Text after the bracket is ignored and a missing bracket is tolerated: "[ Mail ] x" and
    // "[Mail" both give "Mail".
    return trim(close == std::string_view::npos ? t : t.substr(0, close));
}

// The key of a "key=value" line (comments have none).
std::optional<std::string_view> key_of(std::string_view line) {
    auto t = trim(line);
    // Only a semicolon starts a comment here; a line starting with # and holding an equals sign is
    // read as a key.
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trim(t.substr(0, eq));
}

} // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile f;
    bool any_crlf = false, any_lf = false;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view line = text.substr(i, j - i);
        if (j < text.size()) {
            (!line.empty() && line.back() == '\r' ? any_crlf : any_lf) = true;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f.lines_.emplace_back(line);
        // Steps over the newline, so a final newline adds no empty line: "a\nb\n" and "a\nb" both
        // give two lines.
        i = j + 1;
    }
    // Only text whose line endings are all plain LF keeps LF. Mixed endings, or none at all, leave
    // the CRLF default.
    if (any_lf && !any_crlf) f.eol_ = "\n";
    return f;
}

std::string IniFile::text() const {
    std::string out;
    // The last line gets an ending too, even if the parsed text had none there.
    for (auto& l : lines_)
        out += l + eol_;
    return out;
}

std::size_t IniFile::find_section(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (auto n = header_name(lines_[i]); n && fs::same_name(*n, trim(section))) return i;
    return std::string::npos;
}

// The section runs to the next header or, for the last one, to the end of the lines.
std::size_t IniFile::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !header_name(lines_[i]))
        ++i;
    return i;
}

// The header must be a real index. Callers rule out npos first, since adding 1 to it would wrap to
// 0 and search from the top.
std::size_t IniFile::find_key(std::size_t header, std::string_view key) const {
    for (std::size_t i = header + 1, end = section_end(header); i < end; ++i)
        if (auto k = key_of(lines_[i]); k && fs::same_name(*k, trim(key))) return i;
    return std::string::npos;
}

// A section name that appears twice is listed twice, though lookups reach only the first.
std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (auto n = header_name(l)) out.emplace_back(*n);
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    std::size_t h = find_section(section);
    if (h == std::string::npos) return out;
    for (std::size_t i = h + 1, end = section_end(h); i < end; ++i)
        if (auto k = key_of(lines_[i])) out.emplace_back(*k);
    return out;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    std::size_t h = find_section(section);
    if (h == std::string::npos) return std::nullopt;
    std::size_t k = find_key(h, key);
    if (k == std::string::npos) return std::nullopt;
    std::string_view line = lines_[k];
    // find_key has ensured there is an equals sign, and the first one splits the line, so "a=b=c"
    // gives "b=c".
    auto v = trim(line.substr(line.find('=') + 1));
    // The length test keeps a lone quote from counting as a pair. Blanks inside the quotes
    // survive, and quotes that do not match stay in the value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(trim(key)) + "=" + std::string(value);
    std::size_t h = find_section(section);
    if (h == std::string::npos) {
        // A new section is set off by one blank line, unless the file is empty or already ends in
        // a blank line.
        if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(trim(section)) + "]");
        lines_.push_back(line);
        return;
    }
    std::size_t k = find_key(h, key);
    if (k != std::string::npos) {
        // The key keeps the spelling it had.
        std::string_view old = lines_[k];
        // Everything before the equals sign is kept, blanks included: "Name =old" becomes "Name
        // =new". The new string is complete before the assignment replaces the text that old
        // views.
        lines_[k] = std::string(old.substr(0, old.find('='))) + "=" + std::string(value);
        return;
    }
    // After the last non-blank line of the section.
    std::size_t at = section_end(h);
    // Keeps the blank lines before the next header below the new key. With a header at 0, a key at
    // 1, a blank at 2 and the next header at 3, at goes from 3 to 2. It stops just after the
    // header when the section is empty.
    while (at > h + 1 && trim(lines_[at - 1]).empty())
        --at;
    lines_.insert(lines_.begin() + std::ptrdiff_t(at), line);
}

bool IniFile::erase_key(std::string_view section, std::string_view key) {
    std::size_t h = find_section(section);
    if (h == std::string::npos) return false;
    std::size_t k = find_key(h, key);
    if (k == std::string::npos) return false;
    // Only the first match goes; a repeated key further down then becomes the one get finds.
    lines_.erase(lines_.begin() + std::ptrdiff_t(k));
    return true;
}

bool IniFile::erase_section(std::string_view section) {
    std::size_t h = find_section(section);
    if (h == std::string::npos) return false;
    // Takes everything up to the next header, including comments and blank lines that stand just
    // above it.
    lines_.erase(lines_.begin() + std::ptrdiff_t(h),
                 lines_.begin() + std::ptrdiff_t(section_end(h)));
    return true;
}

} // namespace win::ini
