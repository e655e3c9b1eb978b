// Loading a registry store whose one key holds 400,000 values, against the
// same file read and split into a hash table of name and data, in the same
// run: loading must stay linear in the values of a key.
#include "layer/drive_map.h"
#include "win/registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

namespace {

constexpr int kValues = 400000;

struct Files {
    std::string dir, big, small;
    Files() {
        char tmpl[] = "/tmp/qx-bench-registry-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        win::set_data_directory(dir);
        big = dir + "/big.qxr";
        small = dir + "/small.qxr";
        std::ofstream out(big, std::ios::binary);
        out << "QXREG 1\n[HKEY_LOCAL_MACHINE]\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Big]\n";
        for (int i = 0; i < kValues; ++i)
            out << "\"Value" << i << "\"=sz:\"data of value " << i << "\"\n";
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Files& files() {
    static Files f;
    return f;
}

void BM_RegistryLoad(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        state.PauseTiming();
        win::registry::set_store_file(f.small);
        win::RegFlushKey(win::HKEY_USERS); // drops the big tree
        win::registry::set_store_file(f.big);
        state.ResumeTiming();
        win::RegFlushKey(win::HKEY_LOCAL_MACHINE); // loads the big store
    }
    // The last value is there: the whole key was loaded.
    win::HKEY k;
    char buf[64];
    win::DWORD size = sizeof buf;
    if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Big", 0, win::KEY_READ, &k) != 0 ||
        win::RegQueryValueExA(k, ("Value" + std::to_string(kValues - 1)).c_str(), nullptr,
                              nullptr, reinterpret_cast<win::BYTE*>(buf), &size) != 0)
        state.SkipWithError("the store was not loaded");
    win::RegCloseKey(k);
    state.SetItemsProcessed(state.iterations() * kValues);
}

// The anchor: the bytes of the same file read and each value line split into
// a hash table of name and data.
void BM_ReadIntoHashTable(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        std::ifstream in(f.big, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::unordered_map<std::string, std::string> table;
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t j = text.find('\n', i);
            if (j == std::string::npos) j = text.size();
            std::string_view line(text.data() + i, j - i);
            if (auto eq = line.find('='); eq != std::string_view::npos && line[0] == '"')
                table.emplace(line.substr(0, eq), line.substr(eq + 1));
            i = j + 1;
        }
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

} // namespace

BENCHMARK(BM_RegistryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntoHashTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
