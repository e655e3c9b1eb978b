#include "language/values/decimal_text.h"

#include "language/values/general_format.h"

#include <cmath>
#include <cstring>

namespace qx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == '.' || c == ','; }

bool shows_zero(const std::string& text) {
    for (char c : text)
        if (c >= '1' && c <= '9')
            return false;
    return true;
}

struct Layout {
    int width;
    int decimals;
    int significant;
    int alignment;
};

// The exponent part read as a decimal integer: "e", an optional sign, digits
// (at most 14, so it fits).
long long exponent_value(const std::string& part) {
    std::size_t i = 1;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+'))
        negative = part[i++] == '-';
    long long n = 0;
    for (; i < part.size() && is_digit(part[i]); ++i)
        n = n * 10 + (part[i] - '0');
    return negative ? -n : n;
}

enum class Move { done, overflow, capped };

// Moves the decimal point of the mantissa by n places.
Move move_point(std::string& text, long long n, int width) {
    std::size_t sep = text.find('.');
    if (sep == std::string::npos)
        sep = text.find(',');
    long long p = sep == std::string::npos ? (long long)text.size() : (long long)sep;
    if (sep != std::string::npos)
        text.erase(sep, 1);
    // No digit before the point (".5", "-.5"): a point that stays or moves
    // left needs one there, or the point would be lost or the zeros go in
    // front of the sign.
    if (n <= 0 && (p == 0 || !is_digit(text[std::size_t(p - 1)]))) {
        text.insert(std::size_t(p), 1, '0');
        ++p;
    }
    long long q = p - 1; // the point stands after index q
    while (n != 0 && text.size() < kPointMoveLimit) {
        if (n < 0) {
            if (q - 1 >= 0 && is_digit(text[std::size_t(q - 1)]))
                --q;
            else
                text.insert(std::size_t(q), 1, '0');
            ++n;
        } else {
            if (q + 1 >= (long long)text.size()) {
                text.push_back('0');
                if (width >= 0 && text.size() > std::size_t(width))
                    return Move::overflow;
            }
            ++q;
            --n;
        }
    }
    if (q >= 0 && std::size_t(q) + 1 < text.size())
        text.insert(std::size_t(q) + 1, 1, kDecimalPoint);
    return n == 0 ? Move::done : Move::capped;
}

void limit_significant(std::string& text, int significant) {
    std::size_t first = 0;
    while (first < text.size() && !(text[first] >= '1' && text[first] <= '9'))
        ++first;
    if (first == text.size())
        return;
    int counted = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (!is_digit(text[i]))
            continue;
        if (counted == significant) {
            const bool up = text[i] >= '5';
            for (std::size_t j = i; j < text.size(); ++j)
                if (is_digit(text[j]))
                    text[j] = '0';
            if (up)
                VAL_vArrondiSup(text, i - 1);
            return;
        }
        ++counted;
    }
}

void cut_decimals(std::string& text, int decimals) {
    const std::size_t s = text.find_first_of(".,");
    if (decimals < 0) {
        if (s == std::string::npos)
            return;
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (text.size() == s + 1)
            text.pop_back();
        return;
    }
    const std::size_t d = std::size_t(decimals);
    if (s == std::string::npos) {
        if (d > 0) {
            text += kDecimalPoint;
            text.append(d, '0');
        }
        return;
    }
    if (s + 1 == text.size()) {
        if (d == 0)
            text.pop_back();
        else
            text.append(d, '0');
        return;
    }
    std::size_t counted = 0;
    for (std::size_t i = s + 1; i < text.size(); ++i) {
        if (!is_digit(text[i]))
            continue;
        if (counted == d) {
            const bool up = text[i] >= '5';
            text.erase(i);
            if (up)
                VAL_vArrondiSup(text, i - 1);
            if (!text.empty() && is_separator(text.back()))
                text.pop_back();
            return;
        }
        ++counted;
    }
    text.append(d - counted, '0');
}

// A text left with no digit at all (".0", "-.4" to no decimals) is a zero.
void fix_decimals(std::string& text, int decimals) {
    cut_decimals(text, decimals);
    if (text.empty() || text == "-")
        text += '0';
}

// Significant digits, decimals, the sign of a zero, the exponent part.
std::string rewrite_mantissa(std::string text, const std::string& exponent_part,
                             const Layout& layout) {
    if (layout.significant > 0)
        limit_significant(text, layout.significant);
    fix_decimals(text, layout.decimals);
    if (!text.empty() && text[0] == '-' && shows_zero(text))
        text.erase(0, 1);
    text += exponent_part;
    return text;
}

std::string fit_width(std::string text, const Layout& layout) {
    if (layout.width < 0)
        return text;
    const std::size_t width = std::size_t(layout.width);
    if (text.size() > width)
        return std::string(kOverflowText);
    if (layout.alignment == kAlignLeft)
        text.append(width - text.size(), ' ');
    else if (layout.alignment == kAlignRight)
        text.insert(0, width - text.size(), ' ');
    return text;
}

} // namespace

void VAL_vOteBlancs(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

void VAL_vInsereCar(std::string& text, std::size_t index, char c) {
    text.insert(index < text.size() ? index : text.size(), 1, c);
}

void VAL_vSupprimeCar(std::string& text, std::size_t index) {
    if (index < text.size())
        text.erase(index, 1);
}

void VAL_vArrondiSup(std::string& text, std::size_t position) {
    if (text.empty())
        return;
    std::size_t i = position < text.size() ? position + 1 : text.size();
    std::size_t leftmost = std::string::npos;
    while (i > 0) {
        char& c = text[--i];
        if (!is_digit(c))
            continue;
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
        leftmost = i;
    }
    // The carry went past every digit: one more digit in front of them, or
    // in front of the separator when no digit stands before it (-.96 gives
    // -1.0, not -.10), or after the sign when there was no digit at all.
    const std::size_t separator = text.find_first_of(".,");
    if (separator < leftmost)
        leftmost = separator;
    else if (leftmost == std::string::npos)
        leftmost = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    text.insert(leftmost, 1, '1');
}

std::string plain_decimal_text(std::string_view input, int width, int decimals, int significant,
                               int alignment, bool expand) {
    if (input.size() > kPlainTextMaxInput)
        return std::string(kOverflowText);
    const Layout layout{width, decimals < 0 ? -1 : decimals, significant, alignment};

    std::string text(input);
    VAL_vOteBlancs(text);
    std::string exponent_part;
    const std::size_t letter = text.find_first_of("Ee");
    if (letter != std::string::npos) {
        exponent_part = "e" + text.substr(letter + 1);
        text.erase(letter);
        if (exponent_part.size() > kExponentPartMax)
            return std::string(kOverflowText);
    }
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);

    if (exponent_part.empty() || !expand)
        return fit_width(rewrite_mantissa(text, expand ? "" : exponent_part, layout), layout);

    const long long n = exponent_value(exponent_part);
    std::string moved = text;
    switch (move_point(moved, n, width)) {
    case Move::overflow:
        return std::string(kOverflowText);
    case Move::done:
        return fit_width(rewrite_mantissa(moved, "", layout), layout);
    case Move::capped:
        break;
    }
    // The point could not be moved all the way. A zero, or a tiny value that
    // rounds to zero with the fixed decimals, shows as that zero (the true
    // value is smaller still); anything else keeps its exponent rather than
    // show a wrong magnitude, with its significant digits but no fixed
    // decimals (they would cut digits of the mantissa, not of the value).
    std::string shown = rewrite_mantissa(moved, "", layout);
    if (shows_zero(shown) && (shows_zero(text) || (n < 0 && layout.decimals >= 0)))
        return fit_width(shown, layout);
    Layout mantissa = layout;
    mantissa.decimals = -1;
    return fit_width(rewrite_mantissa(text, exponent_part, mantissa), layout);
}

char* VAL_pszSansExposant(char* buffer, std::size_t capacity, int width, int decimals,
                          int significant, int alignment, int expand) {
    if (capacity == 0)
        return buffer;
    const std::size_t length = strnlen(buffer, capacity);
    std::string result = plain_decimal_text(std::string_view(buffer, length), width, decimals,
                                            significant, alignment, expand != 0);
    if (result.size() >= capacity)
        result = capacity > kOverflowText.size() ? std::string(kOverflowText) : std::string();
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return buffer;
}

std::string real_plain_text(double value, int digits, int width, int decimals, int alignment,
                            bool expand) {
    if (!std::isfinite(value))
        return std::string(kOverflowText);
    return plain_decimal_text(general_number_text(value, digits), width, decimals, digits,
                              alignment, expand);
}

} // namespace qx
