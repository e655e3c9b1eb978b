// A decoded picture of the image library, before it becomes a loaded-image
// record: top-down rows of 8-bit indices into a table of up to 256 colours,
// or of 24-bit RGB triples; an optional transparent colour; and, for an
// animation, its frames side by side as the columns of one strip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qximg {

// Pictures larger than this on a side, or than kMaxPixels in all, are refused.
constexpr int kMaxSide = 32767;
constexpr std::uint64_t kMaxPixels = 64u << 20;

struct Decoded {
    int width = 0, height = 0;
    int bits = 24;                    // 8 or 24
    std::vector<std::uint32_t> table; // 8 bits: 0x00RRGGBB entries
    std::vector<std::uint8_t> pixels; // top-down, width (8 bits) or 3 x width (RGB) bytes a row
    std::uint32_t key = 0xFFFFFFFFu;  // transparent colour as a COLORREF, or none
    int frames = 1;                   // columns of the strip
    int delay_ms = 0;                 // frame delay of an animation
};

// Reads a picture; header_only leaves `pixels` empty. False with a message
// when the bytes are not a readable picture of the format.
using Decoder = bool (*)(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out,
                         std::string* error);

bool decode_png(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out, std::string* error);
bool decode_jpeg(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out, std::string* error);
bool decode_gif(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out, std::string* error);
bool decode_tiff(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out, std::string* error);

// Writes a 24-bit picture into bytes: JPEG at a quality of 1 to 100, GIF
// reduced to at most 256 colours, PNG, TIFF. False with a message on
// failure.
bool encode_jpeg(const Decoded& picture, int quality, std::vector<std::uint8_t>* out, std::string* error);
bool encode_gif(const Decoded& picture, std::vector<std::uint8_t>* out, std::string* error);
bool encode_png(const Decoded& picture, std::vector<std::uint8_t>* out, std::string* error);
bool encode_tiff(const Decoded& picture, std::vector<std::uint8_t>* out, std::string* error);

// True when a picture of w x h pixels is within the limits.
inline bool size_allowed(std::uint64_t w, std::uint64_t h) {
    return w >= 1 && h >= 1 && w <= std::uint64_t(kMaxSide) && h <= std::uint64_t(kMaxSide) && w * h <= kMaxPixels;
}

// Turns RGBA pixels (top-down, 4 bytes each, alpha last) into RGB, the
// pixels whose alpha is below 128 taking a colour that no other pixel has,
// which becomes the key.
void flatten_alpha(const std::uint8_t* rgba, int width, int height, Decoded* out);

} // namespace qximg
