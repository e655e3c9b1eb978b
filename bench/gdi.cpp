// GDI throughput against memcpy or memset of the same bytes, in the same
// run: a full-HD bitmap filled, copied, stretched and drawn on. After the
// runs a table gives each drawing call's median time over its reference's.
#include "win/gdi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace win;

namespace {

// Times GDI calls on a 1920 x 1080 bitmap of 32-bit pixels, and plain memory copies and fills to
// hold them against. Pair supplies the contexts and bitmaps, and set_bytes turns the loop count
// into a byte rate. RatioReporter prints the runs as usual and also keeps their times by function
// name; once they have all ended, print_ratios looks up pairs of names and divides one time by the
// other. The names in its table must therefore match the benchmark functions exactly, or the row
// is left out.
constexpr int W = 1920, H = 1080;
// 1920 x 1080 x 4 = 8,294,400 bytes, which is what one pass over the bitmap counts for.
constexpr std::size_t kBytes = std::size_t(W) * H * 4;
const char kShort[] = "Total HT :";
// sizeof counts the ending zero, so one is taken off: 10 characters are drawn.
constexpr int kShortLen = int(sizeof kShort - 1);

// Two memory contexts with a bitmap selected in each. The destination is always W x H; benchmarks
// that need no source ask for one of 1 x 1.
struct Pair {
    HDC src, dst;
    HBITMAP sb, db;
    Pair(int sw, int sh) {
        src = CreateCompatibleDC(0);
        dst = CreateCompatibleDC(0);
        sb = CreateBitmap(sw, sh, 1, 32, nullptr);
        db = CreateBitmap(W, H, 1, 32, nullptr);
        SelectObject(src, sb);
        SelectObject(dst, db);
        // CreateBitmap without initial bits leaves the pixels undefined, so the source is painted
        // before a timed loop reads it.
        PatBlt(src, 0, 0, sw, sh, WHITENESS);
    }
    ~Pair() {
        // The contexts go first: the bitmaps are still selected in them, and GDI does not delete a
        // selected bitmap.
        DeleteDC(src);
        DeleteDC(dst);
        DeleteObject(sb);
        DeleteObject(db);
    }
};

// Call it after the timed loop, when st.iterations() holds the final count.
void set_bytes(benchmark::State& st, std::size_t bytes) {
    st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(bytes));
}

void copy_bytes(benchmark::State& st, std::size_t bytes) {
    // Both buffers are written here, so the first timed copy does not pay for the system's first
    // mapping of their pages.
    std::vector<unsigned char> a(bytes, 1), b(bytes);
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), bytes);
        // These two calls make the copied bytes count as used; without them the compiler could
        // drop the memcpy.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    set_bytes(st, bytes);
}

void BM_Memcpy(benchmark::State& st) { copy_bytes(st, kBytes); }
BENCHMARK(BM_Memcpy);

void BM_Memset(benchmark::State& st) {
    std::vector<unsigned char> b(kBytes, 1);
    for (auto _ : st) {
        std::memset(b.data(), 0x5A, kBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    set_bytes(st, kBytes);
}
BENCHMARK(BM_Memset);

// FillRect of the whole bitmap with `b`, deleted after.
void fill_with(benchmark::State& st, HBRUSH b) {
    Pair p(1, 1);
    RECT r{0, 0, W, H};
    for (auto _ : st)
        FillRect(p.dst, &r, b);
    set_bytes(st, kBytes);
    DeleteObject(b);
}

void BM_FillRectSolid(benchmark::State& st) { fill_with(st, CreateSolidBrush(RGB(10, 200, 30))); }
BENCHMARK(BM_FillRectSolid);

void BM_FillRectHatched(benchmark::State& st) { fill_with(st, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128))); }
BENCHMARK(BM_FillRectHatched);

// PATINVERT xors the brush into the destination, so each pixel is read as well as written, as a
// memcpy also reads and writes. That is the reference print_ratios gives it.
void BM_PatBltPatInvert(benchmark::State& st) {
    Pair p(1, 1);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(p.dst, b);
    for (auto _ : st)
        PatBlt(p.dst, 0, 0, W, H, PATINVERT);
    set_bytes(st, kBytes);
    // The brush must leave the context before DeleteObject can free it.
    SelectObject(p.dst, old);
    DeleteObject(b);
}
BENCHMARK(BM_PatBltPatInvert);

void BM_BitBltSrcCopy(benchmark::State& st) {
    Pair p(W, H);
    for (auto _ : st)
        BitBlt(p.dst, 0, 0, W, H, p.src, 0, 0, SRCCOPY);
    set_bytes(st, kBytes);
}
BENCHMARK(BM_BitBltSrcCopy);

// The name spells the operation in reverse Polish: D xor (S and (P xor D)). Pair paints the source
// white, all ones, so the result is D xor P xor D, which is the brush colour P.
void BM_BitBltDSPDxax(benchmark::State& st) {
    Pair p(W, H);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(p.dst, b);
    for (auto _ : st)
        BitBlt(p.dst, 0, 0, W, H, p.src, 0, 0, DSPDxax);
    set_bytes(st, kBytes);
    SelectObject(p.dst, old);
    DeleteObject(b);
}
BENCHMARK(BM_BitBltDSPDxax);

void BM_StretchBltDouble(benchmark::State& st) {
    // Each pixel of the 960 x 540 source becomes a 2 x 2 block, and the bytes counted are those of
    // the destination.
    Pair p(W / 2, H / 2);
    // StretchBlt takes its mode from the destination context. COLORONCOLOR repeats pixels without
    // blending them.
    SetStretchBltMode(p.dst, COLORONCOLOR);
    for (auto _ : st)
        StretchBlt(p.dst, 0, 0, W, H, p.src, 0, 0, W / 2, H / 2, SRCCOPY);
    set_bytes(st, kBytes);
}
BENCHMARK(BM_StretchBltDouble);

// Every row of the bitmap as one horizontal line: the bytes of a memset.
void BM_LineToRows(benchmark::State& st) {
    Pair p(1, 1);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    HGDIOBJ old = SelectObject(p.dst, pen);
    for (auto _ : st)
        for (int y = 0; y < H; ++y) {
            // LineTo leaves the current position at the end of its line, so each row needs its own
            // move. It also leaves out the end point, so a line to W covers x = 0 to 1919.
            MoveToEx(p.dst, 0, y, nullptr);
            LineTo(p.dst, W, y);
        }
    set_bytes(st, kBytes);
    SelectObject(p.dst, old);
    DeleteObject(pen);
}
BENCHMARK(BM_LineToRows);

// Frames of 100 fields, 120 x 24 each: short horizontal and vertical lines.
void BM_LineToFrames(benchmark::State& st) {
    Pair p(1, 1);
    for (auto _ : st)
        for (int i = 0; i < 100; ++i) {
            // Ten frames to a row, 130 x 30 apart: frame 57 starts at x = 910, y = 150. The last
            // one ends at 1289, 293, inside the bitmap.
            int x = (i % 10) * 130, y = (i / 10) * 30;
            // Polyline does not close a figure by itself, hence the fifth point equal to the
            // first.
            POINT pts[5] = {{x, y}, {x + 119, y}, {x + 119, y + 23}, {x, y + 23}, {x, y}};
            Polyline(p.dst, pts, 5);
        }
    // Each side draws its first pixel but not its last, so corners count once: 2 x 119 + 2 x 23 =
    // 284 pixels a frame.
    set_bytes(st, std::size_t(100) * (2 * 119 + 2 * 23) * 4);
}
BENCHMARK(BM_LineToFrames);

// Measures the short caption in a context of its own. The font arguments must stay those of
// BM_TextOutShort, or the memcpy reference would be sized for another box.
SIZE short_box() {
    HDC dc = CreateCompatibleDC(0);
    HFONT f = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, f);
    SIZE s{};
    GetTextExtentPoint32A(dc, kShort, kShortLen, &s);
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
    return s;
}

// A field's caption (opaque background, the default) in a font of its own.
void BM_TextOutShort(benchmark::State& st) {
    Pair p(1, 1);
    HFONT f = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(p.dst, f);
    for (auto _ : st)
        TextOutA(p.dst, 20, 20, kShort, kShortLen);
    SIZE s = short_box();
    set_bytes(st, std::size_t(s.cx) * std::size_t(s.cy) * 4);
    SelectObject(p.dst, old);
    DeleteObject(f);
}
BENCHMARK(BM_TextOutShort);

// memcpy of the bytes of the short text's box.
void BM_MemcpyTextBox(benchmark::State& st) {
    SIZE s = short_box();
    copy_bytes(st, std::size_t(s.cx) * std::size_t(s.cy) * 4);
}
BENCHMARK(BM_MemcpyTextBox);

void BM_TextOutLine(benchmark::State& st) {
    Pair p(1, 1);
    HFONT f = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(p.dst, f);
    // The background is left alone here, so the pixels touched depend on the glyphs; the rate is
    // given in characters, not bytes.
    SetBkMode(p.dst, TRANSPARENT);
    const char text[] = "The quick brown fox jumps over the lazy dog 0123456789";
    int n = int(sizeof text - 1);
    for (auto _ : st)
        TextOutA(p.dst, 2, 2, text, n);
    st.SetItemsProcessed(std::int64_t(st.iterations()) * n);
    SelectObject(p.dst, old);
    DeleteObject(f);
}
BENCHMARK(BM_TextOutLine);

// Median seconds per iteration of each benchmark, from the runs reported.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // A run without iterations would divide by zero below.
            if (r.error_occurred || r.iterations == 0)
                continue;
            // The bare function name, without the suffix that repetitions and aggregates add, so
            // it matches the names in print_ratios.
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_[name] = r.real_accumulated_time / double(r.iterations);
            else if (r.run_type == Run::RT_Iteration)
                samples_[name].push_back(r.real_accumulated_time / double(r.iterations));
        }
    }
    // 0 when the benchmark did not run.
    double seconds(const std::string& name) const {
        // The library's own median wins. Without one, the samples are sorted and the middle taken:
        // index 3 of 7, or index 2 of 4, the upper of the two middle ones.
        if (auto it = median_.find(name); it != median_.end())
            return it->second;
        auto it = samples_.find(name);
        if (it == samples_.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

private:
    std::map<std::string, double> median_;
    std::map<std::string, std::vector<double>> samples_;
};

// The target column is printed for the reader; nothing checks it.
void print_ratios(const RatioReporter& rep) {
    struct Line {
        const char* call;
        const char* reference;
        const char* target;
    };
    const Line lines[] = {
        {"BM_FillRectSolid", "BM_Memset", "within 1.5x"},
        {"BM_FillRectHatched", "BM_Memset", ""},
        {"BM_PatBltPatInvert", "BM_Memcpy", ""},
        {"BM_LineToRows", "BM_Memset", ""},
        {"BM_BitBltSrcCopy", "BM_Memcpy", "about 1x"},
        {"BM_BitBltDSPDxax", "BM_Memcpy", ""},
        {"BM_StretchBltDouble", "BM_Memcpy", "within 2x"},
        {"BM_TextOutShort", "BM_MemcpyTextBox", "under 1 us"},
    };
    std::printf("\n%-22s %-18s %12s %12s %8s  %s\n", "call", "against", "call (us)", "ref (us)",
                "ratio", "target");
    for (const Line& l : lines) {
        double a = rep.seconds(l.call), b = rep.seconds(l.reference);
        // Skips a pair when either side has no time, as when a filter on the command line left one
        // out.
        if (a <= 0 || b <= 0)
            continue;
        // Times are kept in seconds and shown in microseconds: 0.002 s against 0.001 s prints
        // 2000.000, 1000.000 and 2.00x.
        std::printf("%-22s %-18s %12.3f %12.3f %7.2fx  %s\n", l.call, l.reference, a * 1e6, b * 1e6,
                    a / b, l.target);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Several repetitions, interleaved, unless the command line asks otherwise:
    // the machine is shared, and a median of interleaved runs is steadier.
    std::vector<char*> args(argv, argv + argc);
    // Comparing 23 characters stops before the equals sign, so the option is found whatever its
    // value.
    bool reps = false;
    for (int i = 1; i < argc; ++i)
        reps = reps || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    // Arrays, because the argument list holds char pointers to writable text, which a string
    // literal is not.
    static char rep_arg[] = "--benchmark_repetitions=7";
    static char mix_arg[] = "--benchmark_enable_random_interleaving=true";
    static char agg_arg[] = "--benchmark_report_aggregates_only=true";
    if (!reps) {
        args.push_back(rep_arg);
        args.push_back(mix_arg);
        args.push_back(agg_arg);
    }
    // The count is taken before the null is added, as argv[argc] is null but not counted.
    int n = int(args.size());
    args.push_back(nullptr);
    // Initialize takes out the options it knows and lowers n, so what remains after the program
    // name is unrecognized.
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 2;
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    print_ratios(rep);
    benchmark::Shutdown();
    return 0;
}
