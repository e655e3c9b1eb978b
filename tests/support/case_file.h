// Reading the case file of the text functions (fixtures/functions/
// string_cases.txt): its fields and their escapes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qx::test {

// A field with its escapes (\t \r \n \\ \| \xHH) turned into bytes.
inline std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char n = field[++i];
        if (n == 'x') {
            out += static_cast<char>(std::strtoul(field.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        }
    }
    return out;
}

// The fields of a line, split at the '|' that no backslash escapes.
inline std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.back() += line.substr(i++, 2);
        } else if (line[i] == '|') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

// One case of the file, with the result capacity in force.
struct CaseLine {
    int number;              // line number in the file
    std::string text;        // the line as written
    std::uint32_t capacity;  // set by @capacity, 65520 by default
    std::vector<std::string> fields;
};

// Reads the case file: @intl directives go to `intl` (decimal and thousands
// separators), each case to `each`. Answers an empty text, or why the file
// could not be read.
inline std::string read_cases(const std::string& path,
                              const std::function<void(const std::string&, const std::string&)>& intl,
                              const std::function<void(const CaseLine&)>& each) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read " + path;
    std::uint32_t capacity = 65520;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("@capacity ", 0) == 0) {
            capacity = static_cast<std::uint32_t>(std::stoul(line.substr(10)));
            continue;
        }
        if (line.rfind("@intl ", 0) == 0) {
            const std::string seps = unescape(line.substr(6));
            if (seps.size() != 2)
                return "line " + std::to_string(number) + ": two separators expected";
            intl(seps.substr(0, 1), seps.substr(1, 1));
            continue;
        }
        CaseLine c{number, line, capacity, split(line)};
        if (c.fields.size() < 3)
            return "line " + std::to_string(number) + ": a name, a syntax and a result expected";
        each(c);
    }
    return {};
}

} // namespace qx::test
