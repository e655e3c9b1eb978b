// GDI throughput against memcpy of the same bytes, in the same run.
#include "win/gdi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace win;

namespace {

constexpr int W = 640, H = 480;
constexpr std::size_t kBytes = std::size_t(W) * H * 4;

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
        PatBlt(src, 0, 0, sw, sh, WHITENESS);
    }
    ~Pair() {
        DeleteDC(src);
        DeleteDC(dst);
        DeleteObject(sb);
        DeleteObject(db);
    }
};

void BM_Memcpy(benchmark::State& st) {
    std::vector<unsigned char> a(kBytes, 1), b(kBytes);
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), kBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Memcpy);

void BM_BitBltSrcCopy(benchmark::State& st) {
    Pair p(W, H);
    for (auto _ : st)
        BitBlt(p.dst, 0, 0, W, H, p.src, 0, 0, SRCCOPY);
    st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_BitBltSrcCopy);

void BM_BitBltDSPDxax(benchmark::State& st) {
    Pair p(W, H);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(p.dst, b);
    for (auto _ : st)
        BitBlt(p.dst, 0, 0, W, H, p.src, 0, 0, DSPDxax);
    st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(kBytes));
    SelectObject(p.dst, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
}
BENCHMARK(BM_BitBltDSPDxax);

void BM_StretchBltDouble(benchmark::State& st) {
    Pair p(W / 2, H / 2);
    SetStretchBltMode(p.dst, COLORONCOLOR);
    for (auto _ : st)
        StretchBlt(p.dst, 0, 0, W, H, p.src, 0, 0, W / 2, H / 2, SRCCOPY);
    st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_StretchBltDouble);

void BM_TextOutLine(benchmark::State& st) {
    Pair p(1, 1);
    HFONT f = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(p.dst, f);
    SetBkMode(p.dst, TRANSPARENT);
    const char text[] = "The quick brown fox jumps over the lazy dog 0123456789";
    int n = int(sizeof text - 1);
    for (auto _ : st)
        TextOutA(p.dst, 2, 2, text, n);
    SIZE s;
    GetTextExtentPoint32A(p.dst, text, n, &s);
    // Bytes of the text's box, to set against memcpy.
    st.SetBytesProcessed(std::int64_t(st.iterations()) * s.cx * s.cy * 4);
    st.SetItemsProcessed(std::int64_t(st.iterations()) * n);
    SelectObject(p.dst, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_TextOutLine);

} // namespace

BENCHMARK_MAIN();
