// Currency arithmetic and decimal texts against the same work done on plain
// 128-bit integers and by snprintf, in the same run.
#include "language/values/currency.h"
#include "language/values/decimal_text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

using qx::Int128;
using qx::MONETAIRE10;
using qx::UInt128;

// Each operand table holds exactly this many values, so an index taken modulo kCount stays inside
// it, and the power of two lets that modulo be a plain mask. Pairs of neighbours wrap the same
// way: 1023 goes with 0.
constexpr std::size_t kCount = 1024; // operands cycled through, a power of two

// Amounts up to about 10^12 with six decimals, so that products and
// quotients mostly stay in range.
const std::vector<Int128>& raw_operands() {
    // Built on the first call and then kept. The fixed seed gives the benchmarks the same amounts
    // in every run.
    static const std::vector<Int128> values = [] {
        std::mt19937_64 rng(42);
        std::vector<Int128> v(kCount);
        for (auto& x : v) {
            // The draw lies in 0 to 2 * 10^18 - 1 and the shift centres it on zero. With six
            // decimals, a raw 1500000 stands for 1.5.
            x = Int128(rng() % 2000000000000000000ull) - Int128(1000000000000000000ll);
            // Each operand also serves as a divisor, and a zero would make int128_divide divide by
            // zero.
            if (x == 0)
                x = 1;
        }
        return v;
    }();
    return values;
}

// Converts the raw operands in their order, so index i is the same amount in both tables. The
// currency loops and their 128-bit references compare like with like only while that holds.
const std::vector<MONETAIRE10>& currency_operands() {
    static const std::vector<MONETAIRE10> values = [] {
        std::vector<MONETAIRE10> v;
        for (Int128 x : raw_operands())
            v.push_back(qx::monetaire_from_raw(x));
        return v;
    }();
    return values;
}

const std::vector<double>& real_operands() {
    static const std::vector<double> values = [] {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
        std::vector<double> v(kCount);
        // rng() % 25 gives 0 to 24, so the power of ten runs from -12 to 12 and magnitudes reach
        // about 10^13.
        for (auto& x : v)
            x = mantissa(rng) * std::pow(10.0, double(int(rng() % 25)) - 12);
        return v;
    }();
    return values;
}

// The reference arithmetic: sign and magnitude on __int128, the same
// rounding rules, no byte layout.
Int128 int128_multiply(Int128 a, Int128 b) {
    const bool negative = (a < 0) != (b < 0);
    // Magnitudes of the operands are at most 10^18, so the product is at most 10^36 and fits in
    // 128 bits.
    const UInt128 p = UInt128(a < 0 ? -a : a) * UInt128(b < 0 ? -b : b);
    // Both factors carry six decimals and the product twelve, so one division by 10^6 restores the
    // scale: 1.5 * 2 is 1500000 * 2000000 = 3 * 10^12, which gives 3000000. A remainder of 500000
    // or more rounds the magnitude up, so halves go away from zero for both signs.
    UInt128 q = p / 1000000;
    if (p % 1000000 >= 500000)
        ++q;
    return negative ? -Int128(q) : Int128(q);
}

Int128 int128_divide(Int128 a, Int128 b) {
    const bool negative = (a < 0) != (b < 0);
    const UInt128 m = UInt128(b < 0 ? -b : b);
    // Scaling the dividend first keeps six decimals in the quotient: 3 / 2 is 3000000 * 10^6 /
    // 2000000 = 1500000. At most 10^24 here, it does not overflow.
    const UInt128 n = UInt128(a < 0 ? -a : a) * 1000000;
    UInt128 q = n / m;
    const UInt128 r = n % m;
    // The test for zero matters when m is 1: m / 2 is then 0, and an exact quotient would
    // otherwise be rounded up.
    if (r != 0 && r >= m / 2)
        ++q;
    return negative ? -Int128(q) : Int128(q);
}

void BM_CurrencyAdd(benchmark::State& state) {
    const auto& v = currency_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        // A fresh copy each turn, because the operation gets its address and the shared table must
        // stay as it is. The copy is part of the measured time.
        MONETAIRE10 a = v[i % kCount];
        benchmark::DoNotOptimize(qx::VAL_pMonetaireAjoute(&a, v[(i + 1) % kCount]));
        benchmark::DoNotOptimize(a);
        ++i;
    }
}
BENCHMARK(BM_CurrencyAdd);

void BM_Int128Add(benchmark::State& state) {
    const auto& v = raw_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        Int128 s = v[i % kCount] + v[(i + 1) % kCount];
        benchmark::DoNotOptimize(s);
        ++i;
    }
}
BENCHMARK(BM_Int128Add);

void BM_CurrencyMultiply(benchmark::State& state) {
    const auto& v = currency_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        MONETAIRE10 a = v[i % kCount];
        benchmark::DoNotOptimize(qx::VAL_pMonetaireMultiplie(&a, v[(i + 1) % kCount]));
        benchmark::DoNotOptimize(a);
        ++i;
    }
}
BENCHMARK(BM_CurrencyMultiply);

void BM_Int128Multiply(benchmark::State& state) {
    const auto& v = raw_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(int128_multiply(v[i % kCount], v[(i + 1) % kCount]));
        ++i;
    }
}
BENCHMARK(BM_Int128Multiply);

void BM_CurrencyDivide(benchmark::State& state) {
    const auto& v = currency_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        MONETAIRE10 a = v[i % kCount];
        benchmark::DoNotOptimize(qx::VAL_pMonetaireDivise(&a, v[(i + 1) % kCount]));
        benchmark::DoNotOptimize(a);
        ++i;
    }
}
BENCHMARK(BM_CurrencyDivide);

void BM_Int128Divide(benchmark::State& state) {
    const auto& v = raw_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(int128_divide(v[i % kCount], v[(i + 1) % kCount]));
        ++i;
    }
}
BENCHMARK(BM_Int128Divide);

void BM_CurrencyToText(benchmark::State& state) {
    const auto& v = currency_operands();
    std::size_t i = 0;
    char text[27];
    for (auto _ : state) {
        benchmark::DoNotOptimize(qx::VAL_pszMonetaireVersTexte(text, v[i % kCount]));
        ++i;
    }
}
BENCHMARK(BM_CurrencyToText);

// The same text from snprintf: whole part and six decimals of the 128-bit
// value (the trailing zeros stay).
void BM_SnprintfCurrencyText(benchmark::State& state) {
    const auto& v = raw_operands();
    std::size_t i = 0;
    char text[32];
    for (auto _ : state) {
        const Int128 x = v[i % kCount];
        // The sign is printed apart from the magnitude, since an amount such as -0.5 has a whole
        // part of 0 that could not carry it.
        const UInt128 m = UInt128(x < 0 ? -x : x);
        // printf has no conversion for 128 bits, so the parts are narrowed; the whole part is at
        // most 10^12 and fits. %06u keeps the leading zeros of the fraction: a raw 5 gives
        // 0.000005.
        std::snprintf(text, sizeof text, "%s%llu.%06u", x < 0 ? "-" : "",
                      (unsigned long long)(m / 1000000), unsigned(m % 1000000));
        benchmark::DoNotOptimize(text);
        ++i;
    }
}
BENCHMARK(BM_SnprintfCurrencyText);

void BM_CurrencyFromText(benchmark::State& state) {
    // The texts are made before the loop, so only the reading is timed.
    std::vector<std::string> texts;
    for (const auto& m : currency_operands())
        texts.push_back(qx::monetaire_to_text(m));
    std::size_t i = 0;
    MONETAIRE10 m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qx::VAL_pMonetaireDepuisTexte(&m, texts[i % kCount]));
        ++i;
    }
}
BENCHMARK(BM_CurrencyFromText);

void BM_SscanfCurrencyText(benchmark::State& state) {
    std::vector<std::string> texts;
    for (const auto& m : currency_operands())
        texts.push_back(qx::monetaire_to_text(m));
    std::size_t i = 0;
    for (auto _ : state) {
        long long whole = 0;
        unsigned fraction = 0;
        // The fraction is read as a bare integer, "1.25" giving 1 and 25, and the two parts are
        // not joined into one amount.
        benchmark::DoNotOptimize(std::sscanf(texts[i % kCount].c_str(), "%lld.%u", &whole,
                                             &fraction));
        benchmark::DoNotOptimize(whole);
        ++i;
    }
}
BENCHMARK(BM_SscanfCurrencyText);

// Plain decimal text of reals, 15 significant digits, free decimals.
void BM_RealPlainText(benchmark::State& state) {
    const auto& v = real_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qx::real_plain_text(v[i % kCount], 15, -1, -1, 2, true));
        ++i;
    }
}
BENCHMARK(BM_RealPlainText);

void BM_SnprintfRealGeneral(benchmark::State& state) {
    const auto& v = real_operands();
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        // %.15g turns to an exponent for magnitudes below 0.0001, so the small operands give a
        // shorter text here than in plain decimals.
        std::snprintf(text, sizeof text, "%.15g", v[i % kCount]);
        benchmark::DoNotOptimize(text);
        ++i;
    }
}
BENCHMARK(BM_SnprintfRealGeneral);

// A width of 20 and two decimals, right-aligned, as a number text field.
void BM_RealPlainTextFixed(benchmark::State& state) {
    const auto& v = real_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qx::real_plain_text(v[i % kCount], 15, 20, 2, 0, true));
        ++i;
    }
}
BENCHMARK(BM_RealPlainTextFixed);

void BM_SnprintfRealFixed(benchmark::State& state) {
    const auto& v = real_operands();
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        // The longest operand takes 18 characters with its sign and decimals, so the width of 20
        // pads each text.
        std::snprintf(text, sizeof text, "%20.2f", v[i % kCount]);
        benchmark::DoNotOptimize(text);
        ++i;
    }
}
BENCHMARK(BM_SnprintfRealFixed);

} // namespace

BENCHMARK_MAIN();
