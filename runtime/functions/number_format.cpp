/*
 * Turns a numeric argument into text under two format dialects. numeric_to_text parses its format
 * into a NUMFORMAT and hands the value to currency_text, real_text or radix_text by letter and
 * value kind; printf_to_text reads its own syntax and rebuilds a printf format from the pieces.
 * Both end in apply_separators, which has to run on the finished digits because it looks for the
 * '.' already written there. A refused format or a value that does not fit comes back as an id in
 * NumberText::error with an empty text. No state is kept between calls.
 */
#include "functions/number_format.h"

#include "language/values/conversions.h"
#include "language/values/currency.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Formats one value with a printf format that this module built.
template <class T> std::string c_format(const std::string& format, T value) {
    char small[128];
    // The count excludes the terminator, so a result of exactly 128 characters was cut and takes
    // the second pass, in a string one byte longer that is trimmed afterwards. The type T must
    // match the conversion in the format, as nothing converts a variadic argument.
    const int n = std::snprintf(small, sizeof small, format.c_str(), value);
    if (n < 0)
        return {};
    if (std::size_t(n) < sizeof small)
        return std::string(small, std::size_t(n));
    std::string out(std::size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(std::size_t(n));
    return out;
}

bool is_numeric(const ArgValue& v) {
    return v.kind == ArgValue::Integer || v.kind == ArgValue::Real || v.kind == ArgValue::Currency;
}

// Accumulates a decimal digit into a width or precision, saturating above
// the largest size a format may code.
void accumulate(std::int32_t& value, char digit, bool& too_large) {
    value = value * 10 + (digit - '0');
    if (value > kMaxFormatSize) {
        // Pinning at 101 keeps the next multiplication small, so a digit run of any length cannot
        // overflow; the flag stays set for the caller to report.
        value = kMaxFormatSize + 1;
        too_large = true;
    }
}

// Fills a text to the width: blanks after it (left-aligned), zeros after
// its sign (zero fill) or blanks before it.
std::string fill_to_width(std::string sign, std::string body, const NUMFORMAT& d) {
    const std::size_t n = sign.size() + body.size();
    // The sign test comes before the cast, which would turn a negative width into a huge one. A
    // text already at or over the width is returned whole.
    if (d.width <= 0 || n >= std::size_t(d.width))
        return sign + body;
    const std::size_t pad = std::size_t(d.width) - n;
    if (d.flags & numflag::Left)
        return sign + body + std::string(pad, ' ');
    // The sign is passed apart from the body so that zeros can go between them: "-" and "12.50" at
    // width 8 give "-0012.50".
    if (d.flags & numflag::ZeroFill)
        return sign + std::string(pad, '0') + body;
    return std::string(pad, ' ') + sign + body;
}

// A real in e, E or f.
std::string real_text(double v, const NUMFORMAT& d) {
    std::string format = "%";
    if (d.flags & numflag::Left)
        format += '-';
    if (d.flags & numflag::Sign)
        format += '+';
    if (d.flags & numflag::ZeroFill)
        format += '0';
    if (d.width >= 1)
        format += std::to_string(d.width);
    format += '.' + std::to_string(d.precision) + d.letter;
    // The nudge carries values that lie just below a rounding half (as
    // decimal fractions written in binary often do) over it.
    if (d.precision < 14) {
        // At precision 2, 1.005 is stored slightly low and would print 1.00; the nudge makes it
        // 1.01. Values nearer zero than 1e-09 are left alone, because there the nudge would show
        // in exponent form: 1e-12 would become 1.001e-12.
        if (v >= 1e-09)
            v += 1e-15;
        else if (v <= -1e-09)
            v -= 1e-15;
    }
    std::string text = c_format(format, v);
    // A small negative value that shows as zero is written without its sign.
    // (The C library writes exponents with at least two digits, as the
    // format expects, so no exponent needs shortening.)
    const bool has_digit = std::any_of(text.begin(), text.end(), is_digit);
    const bool only_zeros = std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
    // -0.001 at precision 2 prints "-0.00" and becomes "0.00". Formatting zero again, rather than
    // erasing the sign, keeps the width and the '+' flag right. The digit test leaves texts such
    // as "-inf" as they are.
    if (text.find('-') != std::string::npos && has_digit && only_zeros)
        text = c_format(format, 0.0);
    return text;
}

// A currency amount in f, from its exact decimal text.
NumberText currency_text(MONETAIRE10 m, const NUMFORMAT& d) {
    // Rounding changes the local copy of the amount, and must precede the cut of the fraction
    // below, which would otherwise drop digits without rounding.
    if (d.precision < 6 && !VAL_pMonetaireArrondi(&m, static_cast<std::int16_t>(d.precision)))
        return {{}, stdmsg::DepassementArrondi};
    std::string digits = monetaire_to_text(m);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    const std::size_t point = digits.find('.');
    std::string integer = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    // Brings the fraction to exactly the requested length: "12.5" at precision 2 becomes "12.50".
    // A missing fraction becomes all zeros.
    fraction.resize(std::size_t(d.precision), '0');
    std::string body = integer;
    if (d.precision > 0)
        body += '.' + fraction;
    const std::string sign = negative ? "-" : (d.flags & numflag::Sign) ? "+" : "";
    return {fill_to_width(sign, body, d)};
}

// A value in hexadecimal (x, X) or octal (o, O): a currency amount by its
// raw 80 bits, any other value as a whole number of at most 32 bits.
NumberText radix_text(const ArgValue& v, const NUMFORMAT& d) {
    const bool hex = d.letter == 'x' || d.letter == 'X';
    std::string digits;
    std::size_t limit;
    if (v.kind == ArgValue::Currency) {
        char buffer[32];
        digits = hex ? VAL_pszMonetaireVersHexa(buffer, v.currency) : VAL_pszMonetaireVersOctal(buffer, v.currency);
        // 80 bits take 20 hexadecimal digits, or 27 octal ones at three bits each.
        limit = hex ? 20 : 27;
    } else {
        std::int64_t n = v.kind == ArgValue::Real ? truncate64(v.real) : v.integer;
        // -1 becomes FFFFFFFF. A value below INT32_MIN keeps its 64-bit pattern, whose 16
        // hexadecimal or 22 octal digits exceed the limit and raise the error.
        if (n < 0 && n >= INT32_MIN)
            n &= 0xFFFFFFFF; // a negative 32-bit value is written as its bits
        digits = c_format(hex ? "%llX" : "%llo", static_cast<unsigned long long>(n));
        limit = hex ? 8 : 11;
    }
    if (digits.size() > limit)
        return {{}, stdmsg::DepassementArrondi};
    if (d.letter == 'x')
        for (char& c : digits)
            c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    // With an empty sign the '+' flag has no effect here.
    return {fill_to_width("", digits, d)};
}

} // namespace

std::string apply_separators(std::string t, char decimal, char thousands, bool keep_width, std::int32_t width) {
    if (!decimal && !thousands)
        return t;
    std::size_t anchor = t.find('.');
    if (anchor == std::string::npos)
        anchor = t.find_first_of("eE");
    // Stopping after the last digit, not at the end of the text, keeps the blanks of a
    // left-aligned number out of the integer part.
    if (anchor == std::string::npos) {
        const std::size_t last = t.find_last_of("0123456789");
        anchor = last == std::string::npos ? t.size() : last + 1;
    }
    if (decimal && anchor < t.size() && t[anchor] == '.')
        t[anchor] = decimal;
    if (!thousands)
        return t;
    std::size_t begin = anchor;
    while (begin > 0 && is_digit(t[begin - 1]))
        --begin;
    // Only leading zeros are peeled off as filler, and the last digit always stays, so "0000"
    // still has a "0" to show.
    std::size_t first = begin;
    if (keep_width)
        while (first + 1 < anchor && t[first] == '0')
            ++first;
    std::string grouped;
    for (std::size_t i = first; i < anchor; ++i) {
        // Counts the digits still to come: in 1234567 a separator goes before the 2 (six left) and
        // the 5 (three left), but not before the first digit.
        if (i > first && (anchor - i) % 3 == 0)
            grouped += thousands;
        grouped += t[i];
    }
    const std::size_t added = grouped.size() - (anchor - first);
    const std::size_t zeros = first - begin;
    // "00001234" at width 8 has four filler zeros and gains one separator, so three zeros remain:
    // "0001,234". When the zeros run out, the text grows.
    const std::size_t dropped = std::min(added, zeros);
    std::string out = t.substr(0, begin) + std::string(zeros - dropped, '0') + grouped + t.substr(anchor);
    if (keep_width)
        while (out.size() > std::size_t(std::max(width, 0)) && out[0] == ' ')
            out.erase(0, 1);
    return out;
}

std::uint32_t parse_numeric_format(std::string_view format, NUMFORMAT& d) {
    d = NUMFORMAT{};
    // The state only moves forward, which is why a '-' or '+' after the first digit is a format
    // error.
    enum { Flags, Width, Precision, Letter } state = Flags;
    bool precision_digits = false, too_large = false;
    std::size_t i = !format.empty() && format[0] == '%' ? 1 : 0;
    for (; i < format.size(); ++i) {
        const char c = format[i];
        // strchr also matches the terminating zero, so a null character in the format has to be
        // excluded explicitly.
        const bool letter = std::strchr("eEfFxXdDoO", c) != nullptr && c != 0;
        if (state == Letter) {
            if (c == 's' || c == 'S') {
                d.flags |= numflag::Grouping;
                // Leaves the loop: characters after the grouping mark are not examined.
                break;
            }
            if (c != 'l' && c != 'L')
                return stdmsg::FormatIncorrect;
            d.flags |= numflag::Long;
            continue;
        }
        if (is_digit(c)) {
            if (state == Flags) {
                // A leading 0 sets the fill and still counts as a width digit, harmlessly: "08"
                // gives zero fill and width 8.
                if (c == '0')
                    d.flags |= numflag::ZeroFill;
                state = Width;
            }
            accumulate(state == Precision ? d.precision : d.width, c, too_large);
            precision_digits = precision_digits || state == Precision;
            continue;
        }
        if (state == Flags && c == '-') {
            d.flags |= numflag::Left;
        } else if (state == Flags && c == '+') {
            d.flags |= numflag::Sign;
        } else if (state != Precision && c == '.') {
            state = Precision;
        } else if (state != Precision && c == ',') {
            d.flags |= numflag::Comma;
            state = Precision;
        } else if (c == 'l' || c == 'L') {
            d.flags |= numflag::Long;
        } else if (letter) {
            d.letter = c;
            state = Letter;
        } else if (c == 's' || c == 'S') {
            d.flags |= numflag::Grouping;
            break;
        } else {
            return stdmsg::FormatIncorrect;
        }
    }
    if (d.letter == 'F')
        d.letter = 'f';
    if (std::strchr("xXoO", d.letter))
        d.flags &= static_cast<std::uint16_t>(~numflag::Grouping);
    // A point without digits also gets 6 decimals, unlike in C, where "%.f" means none.
    if (std::strchr("eEf", d.letter) && !precision_digits)
        d.precision = 6;
    if (d.flags & numflag::Left)
        d.flags &= static_cast<std::uint16_t>(~numflag::ZeroFill);
    // Reported last, so a malformed format wins over an excessive size.
    return too_large ? stdmsg::TailleFormat : 0;
}

NumberText numeric_to_text(const ArgValue& v, std::string_view format, const INTLSETTINGS& intl) {
    // Tested before the format is parsed, so a non-numeric value gives an empty text even with a
    // bad format.
    if (!is_numeric(v))
        return {};
    NUMFORMAT d;
    if (const std::uint32_t error = parse_numeric_format(format, d))
        return {{}, error};
    if (v.kind == ArgValue::Currency)
        d.flags |= numflag::Currency;
    // Whole-number output goes through the f path with no decimals, so a real is rounded: 2.7
    // gives "3".
    if (d.letter == 'd' || d.letter == 'D') {
        d.letter = 'f';
        d.precision = 0;
    }
    NumberText r;
    // Only f uses the exact decimal text of a currency amount; with e or E it is converted to a
    // real first.
    if (d.letter == 'f' && (d.flags & numflag::Currency))
        r = currency_text(v.currency, d);
    else if (d.letter == 'e' || d.letter == 'E' || d.letter == 'f')
        r.text = real_text(value_as_real(v), d);
    else
        r = radix_text(v, d);
    if (r.error)
        return r;
    std::string& t = r.text;
    if ((d.flags & numflag::ZeroFill) && t.size() > std::size_t(std::max(d.width, 0)) && t.size() >= 3 &&
        (t[0] == '+' || t[0] == '-') && t[1] == '0' && is_digit(t[2]))
        t.erase(1, 1);
    // The comma in the format only requests the configured decimal separator. Passing keep_width
    // makes the separators use up padding before the text outgrows its width.
    t = apply_separators(t, (d.flags & numflag::Comma) ? intl.decimal_separator : 0,
                         (d.flags & numflag::Grouping) ? intl.thousands_separator : 0, true, d.width);
    return r;
}

NumberText printf_to_text(const ArgValue& v, std::string_view format, const INTLSETTINGS& intl) {
    bool grouping = false;
    // The grouping mark is the last character of the whole format, after any suffix text, and is
    // removed before the rest is read.
    if (!format.empty() && (format.back() == 's' || format.back() == 'S')) {
        grouping = true;
        format.remove_suffix(1);
    }
    const std::size_t percent = format.find('%');
    const std::string_view prefix = percent == std::string_view::npos ? std::string_view() : format.substr(0, percent);
    // Without a '%' the whole format is read as the conversion, so "5d" works like "%5d".
    std::string_view spec = percent == std::string_view::npos ? format : format.substr(percent + 1);
    std::size_t i = 0;
    std::string flags;
    while (i < spec.size() && std::strchr("-+ 0", spec[i]) && spec[i])
        flags += spec[i++];
    bool too_large = false, comma = false, has_precision = false;
    std::int32_t width = 0, precision = 0;
    for (; i < spec.size() && is_digit(spec[i]); ++i)
        accumulate(width, spec[i], too_large);
    if (i < spec.size() && (spec[i] == '.' || spec[i] == ',')) {
        comma = spec[i++] == ',';
        // Set even when no digits follow: "%.f" means no decimals here, whereas
        // parse_numeric_format would give 6.
        has_precision = true;
        for (; i < spec.size() && is_digit(spec[i]); ++i)
            accumulate(precision, spec[i], too_large);
    }
    // Length modifiers are skipped, not copied, because the argument type is chosen below.
    while (i < spec.size() && std::strchr("lLh", spec[i]) && spec[i])
        ++i;
    if (i >= spec.size() || !std::strchr("doxXeEf", spec[i]) || !spec[i])
        return {{}, stdmsg::FormatIncorrect};
    char letter = spec[i++];
    const std::string_view suffix = spec.substr(i);
    // A second '%' is refused, including "%%", so neither the prefix nor the suffix can hold one.
    if (suffix.find('%') != std::string_view::npos)
        return {{}, stdmsg::FormatIncorrect};
    if (too_large)
        return {{}, stdmsg::TailleFormat};
    // Comes after the format checks, so a bad format raises its error even for a non-numeric
    // value.
    if (!is_numeric(v))
        return {};
    // An integer is written as a real without decimals. An integer value
    // gives the same digits as itself, with the same flags and width.
    const bool integer_digits = letter == 'd' && v.kind == ArgValue::Integer;
    if (integer_digits) {
        // A precision would set a minimum digit count and cancel the zero flag for an integer
        // conversion; without it "%.5d" writes 42 as "42".
        has_precision = false;
    } else if (letter == 'd') {
        letter = 'f';
        precision = 0;
        has_precision = true;
    }
    std::string c = "%" + flags;
    if (width > 0)
        c += std::to_string(width);
    if (has_precision)
        c += '.' + std::to_string(precision);
    if (integer_digits)
        c += "lld";
    else
        c += letter;
    const bool decimal = letter == 'e' || letter == 'E' || letter == 'f';
    // Each branch passes the type its conversion expects: long long for lld, a real for e, E and
    // f, unsigned for o, x and X.
    std::string number = integer_digits ? c_format(c, static_cast<long long>(v.integer))
                         : decimal      ? c_format(c, value_as_real(v))
                                        : c_format(c, static_cast<unsigned>(value_as_int(v)));
    // Without keep_width the zeros are grouped like other digits and the text may exceed its
    // width: "00001234" becomes "00,001,234". Prefix and suffix are joined afterwards so that
    // their own points and digits stay untouched.
    number = apply_separators(number, comma ? intl.decimal_separator : 0,
                              grouping && (decimal || integer_digits) ? intl.thousands_separator : 0, false, 0);
    return {std::string(prefix) + number + std::string(suffix)};
}

} // namespace qx
