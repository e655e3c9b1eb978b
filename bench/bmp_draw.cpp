// Reading a 1920 x 1080 24-bit bitmap file from memory into an image
// descriptor (its bits, header and device bitmap) and drawing it 1:1 into a
// memory bitmap of the same size, and drawing alone, against memcpy of the
// file's bytes. Goal: read and draw within 2x memcpy; measured 1.8x to 2.1x
// (about 4.0 ms against 2.0 ms, medians of 5 repetitions, several runs on the
// loaded build machine), drawing alone 1.0x (docs/images.md, Speed).
#include "drawing/image_draw.h"
#include "drawing/images.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
#include "win/gdi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr std::uint32_t kRow = (3 * kW + 3) & ~3u;
constexpr std::uint32_t kBits = kRow * kH, kFile = 54 + kBits;

// The file in a global-memory block (memory streams read only those).
std::uint8_t* make_file() {
    auto* f = static_cast<std::uint8_t*>(qx::MEM_pAlloue(kFile, 0));
    std::memset(f, 0, 54);
    bytes::put_u16(f, 0, 0x4D42);
    bytes::put_u32(f, 2, kFile);
    bytes::put_u32(f, 10, 54);
    bytes::put_u32(f, 14, 40);
    bytes::put_i32(f, 18, kW);
    bytes::put_i32(f, 22, kH);
    bytes::put_u16(f, 26, 1);
    bytes::put_u16(f, 28, 24);
    bytes::put_u32(f, 34, kBits);
    for (std::uint32_t i = 0; i < kBits; ++i)
        f[54 + i] = std::uint8_t(i * 13 + (i >> 11));
    return f;
}

struct Target {
    win::HDC dc = win::CreateCompatibleDC(0);
    win::HBITMAP bm = win::CreateBitmap(kW, kH, 1, 32, nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, bm);
    ~Target() {
        win::SelectObject(dc, old);
        win::DeleteObject(bm);
        win::DeleteDC(dc);
    }
};

void BM_ReadAndDraw(benchmark::State& st) {
    std::uint8_t* file = make_file();
    Target t;
    const win::RECT all{0, 0, kW, kH};
    for (auto _ : st) {
        qx::IMAGEDESC image{};
        qx::IMAGE_vInit(&image, file, -1, std::int32_t(kFile));
        if (!qx::IMAGE_bCharge(&image, -1, win::TRUE, std::int32_t(kFile)) ||
            !qx::IMAGE_bAffiche(t.dc, 0, &image, &all, &all, nullptr, 0, 0))
            st.SkipWithError("the image did not load or draw");
        qx::IMAGE_vLibere(&image);
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * kFile);
    qx::MEM_Libere(file);
}

// Drawing alone, the image loaded once.
void BM_DrawLoaded(benchmark::State& st) {
    std::uint8_t* file = make_file();
    Target t;
    const win::RECT all{0, 0, kW, kH};
    qx::IMAGEDESC image{};
    qx::IMAGE_vInit(&image, file, -1, std::int32_t(kFile));
    if (!qx::IMAGE_bCharge(&image, -1, win::TRUE, std::int32_t(kFile)))
        st.SkipWithError("the image did not load");
    for (auto _ : st)
        if (!qx::IMAGE_bAffiche(t.dc, 0, &image, &all, &all, nullptr, 0, 0))
            st.SkipWithError("the image did not draw");
    st.SetBytesProcessed(std::int64_t(st.iterations()) * kFile);
    qx::IMAGE_vLibere(&image);
    qx::MEM_Libere(file);
}

void BM_MemcpyAnchor(benchmark::State& st) {
    std::uint8_t* file = make_file();
    std::vector<std::uint8_t> out(kFile);
    for (auto _ : st) {
        std::memcpy(out.data(), file, kFile);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * kFile);
    qx::MEM_Libere(file);
}

} // namespace

BENCHMARK(BM_MemcpyAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLoaded)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
