// Flattening of alpha into a transparent colour (decoded.h).
#include "decoded.h"

#include <vector>

namespace qximg {

void flatten_alpha(const std::uint8_t* rgba, int width, int height, Decoded* out) {
    const std::size_t n = std::size_t(width) * std::size_t(height);
    out->bits = 24;
    out->pixels.resize(3 * n);
    bool any_transparent = false;
    for (std::size_t i = 0; i < n; ++i) {
        out->pixels[3 * i] = rgba[4 * i];
        out->pixels[3 * i + 1] = rgba[4 * i + 1];
        out->pixels[3 * i + 2] = rgba[4 * i + 2];
        any_transparent |= rgba[4 * i + 3] < 128;
    }
    if (!any_transparent)
        return;
    // The first colour from magenta on that no opaque pixel has.
    std::vector<bool> used(1u << 24);
    for (std::size_t i = 0; i < n; ++i)
        if (rgba[4 * i + 3] >= 128)
            used[std::size_t(rgba[4 * i]) << 16 | std::size_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2]] = true;
    std::uint32_t rgb = 0xFF00FF;
    for (std::uint32_t tries = 0; used[rgb]; rgb = (rgb + 1) & 0xFFFFFF)
        if (++tries == 1u << 24)
            return; // every colour is taken: the pixels keep their own
    for (std::size_t i = 0; i < n; ++i)
        if (rgba[4 * i + 3] < 128) {
            out->pixels[3 * i] = std::uint8_t(rgb >> 16);
            out->pixels[3 * i + 1] = std::uint8_t(rgb >> 8);
            out->pixels[3 * i + 2] = std::uint8_t(rgb);
        }
    out->key = (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

} // namespace qximg
