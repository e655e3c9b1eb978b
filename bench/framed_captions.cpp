// Painting 100 framed captions (a two-border field frame and a caption with
// shadow and relief, objects from the caches) into a memory bitmap, against
// 100 FillRect calls of the same area: the floor of painting those fields.
#include "drawing/gdi.h"
#include "win/gdi.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace win;

namespace {

// Covers the same 600 x 480 pixels in two ways: 100 framed captions drawn through the runtime's
// calls, and 100 plain rectangle fills. Both benchmarks build a Scene before their timed loop, so
// the caches, the memory context and the style blocks are ready when timing starts. They walk the
// fields with the same column and row arithmetic and count one field as one item, so their item
// rates compare directly.
constexpr int kFields = 100, kCols = 5, kW = 120, kH = 24;
constexpr int kBitmapW = kCols * kW, kBitmapH = kFields / kCols * kH;

// Writes five bytes at `at`: the colour in four, then the system colour index plus one. The
// default of -1 is stored as 0, which keeps it apart from system colour 0, stored as 1.
void put5(std::uint8_t* at, COLORREF c, int system_index = -1) {
    std::memcpy(at, &c, 4);
    at[4] = static_cast<std::uint8_t>(system_index + 1);
}

// light and dark are system colour indices, not RGB values, so they go in put5's third argument
// and the colour itself stays 0.
void put_border(std::uint8_t* b, int light, int dark, int width, std::uint8_t style) {
    put5(b + qx::bordure::Claire, 0, light);
    put5(b + qx::bordure::Foncee, 0, dark);
    std::int16_t w = static_cast<std::int16_t>(width);
    std::memcpy(b + qx::bordure::Largeur, &w, 2);
    b[qx::bordure::Style] = style;
    put5(b + qx::bordure::Contour, 0, COLOR_WINDOWFRAME);
    put5(b + qx::bordure::Fond, 0, COLOR_BTNFACE);
    b[qx::bordure::Fond + 5] = 1;
}

struct Scene {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap, old_font;
    qx::CADRE frame{};
    qx::STYLETEXTE style{};
    qx::MARGES insets1{}, insets2{};
    std::uint8_t font[60] = {};

    Scene() {
        qx::GDI_vInitCaches();
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(kBitmapW, kBitmapH, 1, 32, nullptr);
        old_bitmap = SelectObject(dc, bitmap);
        frame.b[qx::cadre::Presente1] = 1;
        put_border(frame.b + qx::cadre::Bordure1, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, 2, 1);
        frame.b[qx::cadre::Presente2] = 1;
        put_border(frame.b + qx::cadre::Bordure2, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, 1, 0);
        qx::MARGES_vEcrit(&insets2, 4, 4, 4, 4);
        put5(style.b + qx::styletexte::Texte, 0, COLOR_BTNTEXT);
        put5(style.b + qx::styletexte::Relief, 0, COLOR_BTNHIGHLIGHT);
        put5(style.b + qx::styletexte::Ombre, 0, COLOR_BTNSHADOW);
        style.b[qx::styletexte::Effets] = 0x20 | 3;
        // The font bytes follow LOGFONTA: height at offset 0, weight at 16, face name at 28, 60
        // bytes in all.
        const std::int32_t height = 13, weight = 400;
        std::memcpy(font, &height, 4);
        std::memcpy(font + 16, &weight, 4);
        std::strcpy(reinterpret_cast<char*>(font + 28), "MS Sans Serif");
        old_font = SelectObject(dc, qx::GDI_hGetPolice(font));
    }
    ~Scene() {
        // The old objects go back in first, because GDI does not delete a bitmap that is still
        // selected. The font came from the cache, so it is not deleted here.
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        qx::GDI_vLibereCaches();
    }
};

void BM_FramedCaptions(benchmark::State& st) {
    Scene s;
    const qx::POSTAILLE position{0, 0, kW, kH};
    for (auto _ : st) {
        for (int i = 0; i < kFields; ++i) {
            // Field 7 is in column 2 of row 1, so it starts at x = 240, y = 24.
            const int x = (i % kCols) * kW, y = (i / kCols) * kH;
            // With the origin on the field, position and the text rectangle stay the same for all
            // 100.
            SetViewportOrgEx(s.dc, x, y, nullptr);
            // Each field asks the caches for its font, as a paint does.
            SelectObject(s.dc, qx::GDI_hGetPolice(s.font));
            qx::GDI_vCadreChamp(s.dc, 0, &s.frame, nullptr, &position, &s.insets1, &s.insets2,
                                FALSE, nullptr);
            RECT text{6, 5, kW - 6, kH - 5};
            qx::GDI_nDessineTexte(s.dc, "Caption 0123", &s.style, &text, 0x08);
        }
        SetViewportOrgEx(s.dc, 0, 0, nullptr);
    }
    st.SetItemsProcessed(std::int64_t(st.iterations()) * kFields);
}
BENCHMARK(BM_FramedCaptions);

void BM_FillRectSameArea(benchmark::State& st) {
    Scene s;
    // Taken after the Scene, whose constructor sets up the caches.
    const HBRUSH face = qx::GDI_hGetBrosseUnie(GetSysColor(COLOR_BTNFACE));
    for (auto _ : st) {
        for (int i = 0; i < kFields; ++i) {
            const int x = (i % kCols) * kW, y = (i / kCols) * kH;
            const RECT r{x, y, x + kW, y + kH};
            FillRect(s.dc, &r, face);
        }
    }
    st.SetItemsProcessed(std::int64_t(st.iterations()) * kFields);
}
BENCHMARK(BM_FillRectSameArea);

} // namespace

BENCHMARK_MAIN();
