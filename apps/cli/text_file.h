// Text files of the tools are UTF-8; the runtime's texts are Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace qxcli {

// Where a UTF-8 text cannot become Windows-1252: 1-based line and column
// (in characters), and why.
struct TextFault {
    int line = 0;
    int column = 0;
    std::string reason;
};

// Converts a UTF-8 text (a leading byte-order mark is dropped) to
// Windows-1252; false with the first fault: bytes that are not UTF-8, or a
// character that Windows-1252 lacks.
bool utf8_to_cp1252(std::string_view text, std::string* out, TextFault* fault);

} // namespace qxcli
