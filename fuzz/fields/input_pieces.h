// Reading a fuzz input in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// The next NUL-ended piece of the input, at most `limit` characters.
inline std::string piece(const std::uint8_t*& p, const std::uint8_t* end, std::size_t limit) {
    std::string s;
    while (p < end && *p && s.size() < limit) s.push_back(static_cast<char>(*p++));
    if (p < end) ++p;
    return s;
}

} // namespace fuzzing
