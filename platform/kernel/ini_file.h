// The text of one INI file, kept line by line so that writing one key
// leaves every other line (comments, blank lines, unknown lines) as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::ini {

class IniFile {
public:
    static IniFile parse(std::string_view text);
    std::string text() const;

    std::vector<std::string> sections() const;
    // The keys of the first section of that name (empty when it is absent).
    std::vector<std::string> keys(std::string_view section) const;
    // The value of a key, blanks around it and one pair of enclosing quotes
    // removed; nullopt when the key is absent.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;

    void set(std::string_view section, std::string_view key, std::string_view value);
    // Both answer whether anything was removed.
    bool erase_key(std::string_view section, std::string_view key);
    bool erase_section(std::string_view section);

private:
    std::size_t find_section(std::string_view section) const; // header line, or npos
    std::size_t section_end(std::size_t header) const;        // first line after it
    std::size_t find_key(std::size_t header, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string eol_ = "\r\n";
};

} // namespace win::ini
