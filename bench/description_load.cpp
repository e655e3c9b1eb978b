// Reading a window description of 100 fields: the whole reader (TOML parse,
// checks and every record built) against toml++'s parse of the same text
// alone, in the same run. The goal is well inside one 16 ms frame.
#define TOML_HEADER_ONLY 1
// Must come before the include of toml++. Without exceptions toml::parse returns a parse_result
// that holds either the table or the error, instead of throwing.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include "description.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kFields = 100;

// Made once and shared by both benchmarks, so they read the very same text.
const std::string& window_text() {
    static const std::string text = [] {
        std::string t = "[window]\nname = \"BENCH\"\ntitle = { fr = \"Banc\", en = \"Bench\" }\nwidth = 640\n"
                        "height = 480\n";
        const char* kinds[] = {"edit", "label", "button", "list", "combo", "check", "image", "table"};
        // The kinds repeat every 8 fields, so each comes up 12 or 13 times in 100. The CLI process
        // alternates between P0 and P1, the two names that code() supplies.
        for (int i = 0; i < kFields; ++i) {
            t += "\n[[field]]\nname = \"F" + std::to_string(i) + "\"\nkind = \"" + kinds[i % 8] + "\"\nx = " +
                 std::to_string(10 + i) + "\ny = " + std::to_string(20 + 2 * i) +
                 "\nwidth = 120\nheight = 22\ncaption = { fr = \"Champ " + std::to_string(i) + "\", en = \"Field " +
                 std::to_string(i) + "\" }\nprocesses = { CLI = \"P" + std::to_string(i % 2) + "\" }\n";
        }
        return t;
    }();
    return text;
}

std::vector<qxw::CodeBlock> code() {
    std::vector<qxw::CodeBlock> c(2);
    c[0] = {"P0", std::vector<std::uint8_t>(56)};
    c[1] = {"P1", std::vector<std::uint8_t>(56)};
    return c;
}

void TomlParseAlone(benchmark::State& state) {
    const std::string& text = window_text();
    for (auto _ : state) {
        // The result lives for one turn, so freeing the parsed tree is timed along with the parse.
        toml::parse_result r = toml::parse(text);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(TomlParseAlone)->Unit(benchmark::kMicrosecond);

void ReadWindowOf100Fields(benchmark::State& state) {
    const std::string& text = window_text();
    const auto blocks = code();
    // Declared outside the loop: from the second turn on, the reader is handed the description
    // filled by the turn before.
    qxw::Description d;
    qxw::SourceError error;
    for (auto _ : state) {
        // A refused text marks the benchmark as failed with the reader's reason, so its time is
        // not taken for a valid result.
        if (!qxw::read_description(text, blocks, d, error)) state.SkipWithError(error.reason.c_str());
        benchmark::DoNotOptimize(d);
    }
    // Counted in fields, as in TomlParseAlone, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(ReadWindowOf100Fields)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
