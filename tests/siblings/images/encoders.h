// Writers of test pictures in the image library's formats, on the libraries
// that read them: PNG, JPEG, GIF (one or more frames) and TIFF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace encoders {

using Bytes = std::vector<std::uint8_t>;

// Pixels are top-down 0xAARRGGBB (alpha 0xFF opaque).
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t at(int x, int y) const { return argb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

Bytes png_rgba(const Picture& p);
// An 8-bit palette PNG: indices, an RGB table and the alpha of each entry.
Bytes png_palette(int width, int height, const std::vector<std::uint8_t>& indices,
                  const std::vector<std::uint32_t>& table, const std::vector<std::uint8_t>& alpha);
Bytes jpeg(const Picture& p, int quality);
struct GifFrame {
    int left, top, width, height;
    std::vector<std::uint8_t> indices;
    int transparent = -1;
    int delay_cs = 0; // hundredths of a second
    int disposal = 0;
};
Bytes gif(int width, int height, const std::vector<std::uint32_t>& table, const std::vector<GifFrame>& frames);
Bytes tiff_rgb(const Picture& p);

} // namespace encoders
