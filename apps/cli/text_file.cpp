/*
 * Converts UTF-8 to Windows-1252 one character at a time, taking the length from the lead byte and
 * leaving the check of the whole sequence to the strict platform decoder.
 */
#include "text_file.h"

#include "layer/codepage.h"

#include <cstdio>

namespace qxcli {

namespace {

// Bytes of the UTF-8 sequence that the lead byte starts; 0 for a byte that
// cannot start one.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 would start overlong forms, and 0xF5
    // and up would pass U+10FFFF.
    return 0;
}

} // namespace

// After a fault, `out` keeps the part converted so far.
bool utf8_to_cp1252(std::string_view text, std::string* out, TextFault* fault) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    out->clear();
    out->reserve(text.size());
    int line = 1, column = 1;
    auto refuse = [&](std::string reason) {
        *fault = {line, column, std::move(reason)};
        return false;
    };
    for (std::size_t i = 0; i < text.size(); ++column) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out->push_back(static_cast<char>(lead));
            ++i;
            if (lead == '\n') {
                ++line;
                // The loop's ++column still runs after `continue`, so the next line starts at
                // column 1.
                column = 0;
            }
            continue;
        }
        const std::size_t n = sequence_length(lead);
        win::WCHAR wide[2] = {};
        // The length test refuses a sequence cut off by the end of the text before its bytes are
        // read.
        const int units = n && i + n <= text.size()
                              ? win::MultiByteToWideChar(win::CP_UTF8, win::MB_ERR_INVALID_CHARS, text.data() + i,
                                                         static_cast<int>(n), wide, 2)
                              : 0;
        if (units <= 0)
            return refuse("bytes that are not UTF-8");
        const int b = units == 1 ? win::unicode_to_cp1252(wide[0]) : -1;
        if (b < 0) {
            char32_t u = wide[0];
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            if (units == 2)
                u = 0x10000 + ((char32_t(wide[0]) - 0xD800) << 10) + (char32_t(wide[1]) - 0xDC00);
            char why[96];
            std::snprintf(why, sizeof why, "the character U+%04X has no Windows-1252 form", unsigned(u));
            return refuse(why);
        }
        out->push_back(static_cast<char>(b));
        i += n;
    }
    return true;
}

} // namespace qxcli
