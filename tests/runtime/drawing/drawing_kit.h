// Helpers of the drawing tests: the caches set up and freed around each test
// on the registry-default system colours, canvases of the platform tests, and
// builders of colour, border and frame records.
#pragma once

#include "support/gdi_canvas.h"

#include "drawing/gdi.h"
#include "layer/bytes.h"
#include "win/gdi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace drawing_test {

using gdi_test::Canvas;

// The registry-default colours the pixel tests rely on.
constexpr win::COLORREF kFrame = win::RGB(0, 0, 0);           // COLOR_3DDKSHADOW, WINDOWFRAME
constexpr win::COLORREF kShadow = win::RGB(128, 128, 128);    // COLOR_BTNSHADOW
constexpr win::COLORREF kHighlight = win::RGB(255, 255, 255); // COLOR_BTNHIGHLIGHT
constexpr win::COLORREF kLight = win::RGB(223, 223, 223);     // COLOR_3DLIGHT
constexpr win::COLORREF kFace = win::RGB(192, 192, 192);      // COLOR_BTNFACE
constexpr win::COLORREF kWindow = win::RGB(255, 255, 255);    // COLOR_WINDOW

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        win::reset_sys_colors();
        ASSERT_EQ(win::GetSysColor(win::COLOR_3DDKSHADOW), kFrame);
        ASSERT_EQ(win::GetSysColor(win::COLOR_BTNSHADOW), kShadow);
        ASSERT_EQ(win::GetSysColor(win::COLOR_BTNHIGHLIGHT), kHighlight);
        ASSERT_EQ(win::GetSysColor(win::COLOR_3DLIGHT), kLight);
        ASSERT_EQ(win::GetSysColor(win::COLOR_BTNFACE), kFace);
        qx::GDI_vInitCaches();
    }
    void TearDown() override {
        qx::GDI_vLibereCaches();
        win::reset_sys_colors();
    }
};

// A 5-byte colour of an RGB value.
inline void put_rgb5(std::uint8_t* at, win::COLORREF c) {
    bytes::put_u32(at, 0, c);
    at[4] = 0;
}

struct Border {
    win::COLORREF light, dark;
    int width;
    std::uint8_t style;
    win::COLORREF outline;
    bool dots;
    win::COLORREF dot_colour;
    win::COLORREF background; // CLR_INVALID: undefined
};

inline void write_border(std::uint8_t* b, const Border& d) {
    std::memset(b, 0, 30);
    put_rgb5(b + 0, d.light);
    put_rgb5(b + 5, d.dark);
    bytes::put_u16(b, 10, static_cast<std::uint16_t>(d.width));
    b[12] = d.style;
    put_rgb5(b + 13, d.outline);
    b[18] = d.dots ? 1 : 0;
    put_rgb5(b + 19, d.dot_colour);
    if (d.background != win::CLR_INVALID) {
        bytes::put_u32(b, 24, d.background);
        b[29] = 1;
    }
}

inline qx::BORDURE border(const Border& d) {
    qx::BORDURE b{};
    write_border(b.b, d);
    return b;
}

inline qx::MARGES insets(int l, int t, int r, int b) {
    qx::MARGES m{};
    qx::MARGES_vEcrit(&m, l, t, r, b);
    return m;
}

} // namespace drawing_test
