// The number-to-text formatting of the standard library: the printf-like
// format of VersChaine (one number conversion with optional text around it)
// and the format descriptor of NumeriqueVersChaine, both with the [intl]
// decimal comma and digit grouping.
//
// A format text comes from the application: it is parsed here and the
// printf format handed to the C library is always one that this code built.
#pragma once

#include "fields/intl_settings.h"
#include "functions/frame_args.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// A text, or the id of the language error raised instead (0: none).
struct NumberText {
    std::string text;
    std::uint32_t error = 0;
};

// The format descriptor of NumeriqueVersChaine.
struct NUMFORMAT {
    std::uint16_t flags = 0;
    char letter = 'F';
    std::int32_t width = 0;
    std::int32_t precision = 0;
};
namespace numflag {
constexpr std::uint16_t Left = 1, ZeroFill = 2, Long = 4, Sign = 8, Grouping = 16, Comma = 32, Currency = 64;
}
inline constexpr std::int32_t kMaxFormatSize = 100;

// Parses a NumeriqueVersChaine format into the descriptor; answers 0, 104
// (format error) or 101 (width or precision above 100).
std::uint32_t parse_numeric_format(std::string_view format, NUMFORMAT& out);

// NumeriqueVersChaine of a numeric value with a format.
NumberText numeric_to_text(const ArgValue& value, std::string_view format, const INTLSETTINGS& intl);
// VersChaine of a numeric value with a format: 104 for a format that is not
// one conversion among d, o, x, X, e, E, f with text around it, 101 for a
// width or precision above 100; other values than numbers give an empty text.
NumberText printf_to_text(const ArgValue& value, std::string_view format, const INTLSETTINGS& intl);

// Rewrites the separators of a number text. The decimal point is the first
// '.'; the integer part is the run of digits before it (or before an
// exponent, or the last digit). With `decimal` not 0 the point becomes `decimal`;
// with `thousands` not 0 that separator goes between every three digits of
// the integer part. With `keep_width`, the leading zeros of a zero fill are
// filler: each separator takes the place of one of them, then leading blanks
// are dropped while the text is longer than `width`.
std::string apply_separators(std::string text, char decimal, char thousands, bool keep_width, std::int32_t width);

} // namespace qx
