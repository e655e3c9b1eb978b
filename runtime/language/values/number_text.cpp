/*
 * Converts between decimal texts and numbers. The readers take the longest prefix that forms a
 * number and ignore what follows, so they have no error result. The writers hand the layout to
 * real_plain_text, and the fixed-width pair unpacks width and decimals from one 16-bit word.
 */
#include "language/values/number_text.h"

#include "language/values/decimal_text.h"

#include <charconv>
#include <cstring>

namespace qx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_blanks(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    return i;
}

} // namespace

std::int32_t read_decimal_integer(std::string_view t) {
    std::size_t i = skip_blanks(t);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    // Unsigned arithmetic makes overflow a defined wrap: "4294967297" gives 1 and "2147483648"
    // gives the lowest 32-bit integer.
    std::uint32_t v = 0;
    for (; i < t.size() && is_digit(t[i]); ++i)
        v = v * 10u + static_cast<std::uint32_t>(t[i] - '0');
    return static_cast<std::int32_t>(negative ? 0u - v : v);
}

double read_decimal_real(std::string_view t) {
    std::size_t i = skip_blanks(t);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    // The longest prefix that forms a number, handed to the exact reader.
    const std::size_t start = i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while a lone "."
    // gives 0.
    std::size_t digits = 0;
    while (i < t.size() && is_digit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    // The exponent joins the number only once a digit follows it: "12e+" reads as 12.
    std::size_t end = i;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        if (j < t.size() && is_digit(t[j])) {
            while (j < t.size() && is_digit(t[j]))
                ++j;
            end = j;
        }
    }
    double v = 0.0;
    const char* first = t.data() + start;
    const auto r = std::from_chars(first, t.data() + end, v, std::chars_format::general);
    // from_chars leaves v unchanged when the result is out of range, so the value has to be set
    // here.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large gives an infinity, too small a zero, as a C reader does.
        const std::string_view rest(first, end - start);
        const std::size_t e = rest.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-';
        v = tiny ? 0.0 : __builtin_huge_val();
    }
    // The sign was consumed by hand because from_chars refuses a leading '+'; applied last, it
    // turns "-0" into negative zero.
    return negative ? -v : v;
}

std::string real_text(double value, int digits, bool expand) {
    return real_plain_text(value, digits, -1, -1, kAlignRight, expand);
}

bool VAL_bDoubleVersTexte(double value, std::uint16_t word, char* target) {
    const int decimals = (word & 0xFF) == 255 ? -1 : (word & 0xFF);
    const int width = word >> 8;
    const std::string text = real_plain_text(value, 15, width, decimals, kAlignRight, true);
    // The length must match exactly because the copy takes width bytes and adds no terminator. A
    // width of 0 therefore fails in every case.
    if (text.empty() || text[0] == '*' || text.size() != static_cast<std::size_t>(width))
        return false;
    std::memcpy(target, text.data(), static_cast<std::size_t>(width));
    return true;
}

// The low byte of the word is ignored: the text's own point places the decimals.
double VAL_dChaineVersDouble(const char* text, std::uint16_t word) {
    std::size_t n = word >> 8;
    if (n > 99)
        n = 99;
    return read_decimal_real(std::string_view(text, n));
}

} // namespace qx
