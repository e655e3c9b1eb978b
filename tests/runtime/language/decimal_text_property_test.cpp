// The rewriting of number texts against a reference on normalised decimal
// values (sign, digit string, power of ten): the value is kept exactly,
// significant digits and decimals round half up, and the text has the shape
// the layout asks for. Malformed texts are handled without harm.
#include "language/values/decimal_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// (-1)^negative x 0.digits x 10^exponent; digits without leading or trailing
// zeros, empty for zero (which is never negative).
struct Decimal {
    bool negative = false;
    std::string digits;
    long exponent = 0;
    bool operator==(const Decimal&) const = default;
};

void normalise(Decimal& d) {
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    d.exponent -= long(lead);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) {
        d.negative = false;
        d.exponent = 0;
    }
}

// "[sign][digits][.|,][digits][e[sign]digits]", blanks around.
Decimal parse(const std::string& text) {
    std::size_t i = text.find_first_not_of(' ');
    Decimal d;
    if (text[i] == '-' || text[i] == '+')
        d.negative = text[i++] == '-';
    bool point = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E' && text[i] != ' '; ++i) {
        if (text[i] == '.' || text[i] == ',') {
            point = true;
            continue;
        }
        d.digits += text[i];
        if (!point)
            ++d.exponent;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        d.exponent += std::stol(text.substr(i + 1));
    normalise(d);
    return d;
}

// Keeps `keep` leading digits, rounding half up.
void round_at(Decimal& d, long keep) {
    if (keep >= long(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        normalise(d);
        return;
    }
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.erase(std::size_t(keep));
    if (up) {
        long i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9')
            d.digits[std::size_t(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[std::size_t(i)];
        }
    }
    normalise(d);
}

std::string random_number(std::mt19937_64& rng) {
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += char('0' + (rng() % 4 == 0 ? 9 : rng() % 10)); // nines for carries
        return s;
    };
    std::string s;
    switch (rng() % 3) {
    case 0: s += '-'; break;
    case 1: s += '+'; break;
    default: break;
    }
    const int whole = int(rng() % 8);
    const int fraction = int(rng() % 8);
    s += digits(whole);
    if (fraction > 0 || rng() % 2)
        s += rng() % 5 ? '.' : ',';
    s += digits(fraction);
    if (whole + fraction == 0)
        s += '7';
    if (rng() % 3) {
        s += rng() % 2 ? 'e' : 'E';
        const int e = int(rng() % 130) - 65;
        if (e >= 0 && rng() % 2)
            s += '+';
        s += std::to_string(e);
    }
    return s;
}

TEST(PlainDecimalTextProperty, KeepsTheValueAndRoundsHalfUp) {
    std::mt19937_64 rng(31337);
    for (int i = 0; i < 100000; ++i) {
        const std::string in = random_number(rng);
        const int significant = rng() % 3 ? 0 : int(1 + rng() % 12);
        const int decimals = rng() % 2 ? -1 : int(rng() % 9);
        const std::string out = qx::plain_decimal_text(in, -1, decimals, significant, 2, true);
        const std::string label = in + " significant " + std::to_string(significant) +
                                  " decimals " + std::to_string(decimals) + " -> " + out;
        ASSERT_NE(out, "*E*") << label;

        Decimal expected = parse(in);
        if (significant > 0)
            round_at(expected, significant);
        const bool kept_exponent = out.find('e') != std::string::npos;
        if (decimals >= 0 && !kept_exponent)
            round_at(expected, expected.exponent + decimals);
        ASSERT_EQ(parse(out), expected) << label;

        // The shape: no exponent unless the point could not move that far, an
        // optional '-' that is never on a zero, exactly `decimals` decimals.
        if (kept_exponent) {
            ASSERT_GT(std::abs(parse(in).exponent), 30) << label;
        } else {
            ASSERT_EQ(out.find_first_not_of("-0123456789.,"), std::string::npos) << label;
            const std::size_t sep = out.find_first_of(".,");
            if (decimals >= 0) {
                ASSERT_EQ(decimals == 0 ? std::string::npos : out.size() - decimals - 1, sep)
                    << label;
            } else if (sep != std::string::npos) {
                ASSERT_NE(out.back(), '0') << label;
                ASSERT_NE(sep, out.size() - 1) << label;
            }
        }
        if (out[0] == '-') {
            ASSERT_FALSE(parse(out).digits.empty()) << label;
        }
    }
}

TEST(PlainDecimalTextProperty, WidthsAreExact) {
    std::mt19937_64 rng(8);
    for (int i = 0; i < 50000; ++i) {
        const std::string in = random_number(rng);
        const int width = int(rng() % 30);
        const int alignment = int(rng() % 3);
        const int decimals = rng() % 2 ? -1 : int(rng() % 6);
        const std::string free = qx::plain_decimal_text(in, -1, decimals, 15, alignment, true);
        const std::string out = qx::plain_decimal_text(in, width, decimals, 15, alignment, true);
        const std::string label = in + " width " + std::to_string(width) + " -> '" + out + "'";
        // A minus sign counts while the point moves, even on a zero it later
        // leaves.
        if (in[0] == '-' && parse(in).digits.empty())
            continue;
        if (free.size() > std::size_t(width) || free.find('e') != std::string::npos) {
            // Too long, or only writable with an exponent that the width could
            // not hold either.
            if (out != "*E*") {
                ASSERT_LE(out.size(), std::size_t(width)) << label;
                if (alignment != 2) {
                    ASSERT_EQ(out.size(), std::size_t(width)) << label;
                }
            }
            continue;
        }
        const std::size_t pad = std::size_t(width) - free.size();
        if (alignment == qx::kAlignLeft) {
            ASSERT_EQ(out, free + std::string(pad, ' ')) << label;
        } else if (alignment == qx::kAlignRight) {
            ASSERT_EQ(out, std::string(pad, ' ') + free) << label;
        } else {
            ASSERT_EQ(out, free) << label;
        }
    }
}

// Any bytes at all: the rewriting answers a text within its limits and the
// buffer form never writes past its buffer (checked under the sanitizers).
TEST(PlainDecimalTextProperty, MalformedTextsAreHandled) {
    std::mt19937_64 rng(99);
    static const char alphabet[] = " +-.,eE0123456789x\xe9*";
    for (int i = 0; i < 50000; ++i) {
        std::string in;
        const int n = int(rng() % 100);
        for (int k = 0; k < n; ++k)
            in += i % 4 ? alphabet[rng() % (sizeof alphabet - 1)] : char(rng() % 256);
        const int width = int(rng() % 40) - 5;
        const int decimals = int(rng() % 12) - 2;
        const int significant = int(rng() % 20) - 2;
        const int alignment = int(rng() % 3);
        const std::string out =
            qx::plain_decimal_text(in, width, decimals, significant, alignment, rng() % 2 == 0);
        if (width >= 0 && out != "*E*") {
            ASSERT_LE(out.size(), std::size_t(width)) << in;
            if (alignment != 2) {
                ASSERT_EQ(out.size(), std::size_t(width)) << in;
            }
        }
        if (in.size() > qx::kPlainTextMaxInput) {
            ASSERT_EQ(out, "*E*");
        }

        char buffer[48];
        const std::size_t capacity = 1 + rng() % sizeof buffer;
        const std::size_t length = std::min(in.size(), capacity - 1);
        std::memcpy(buffer, in.data(), length);
        buffer[length] = '\0';
        qx::VAL_pszSansExposant(buffer, capacity, width, decimals, significant, 0, 1);
        ASSERT_LT(strnlen(buffer, capacity), capacity);
    }
}

} // namespace
