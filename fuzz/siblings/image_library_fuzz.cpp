// Fuzz target over the image library's readers: the bytes as a PNG, JPEG,
// GIF and TIFF picture, each read whole and header only.
#include "decoded.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    // An exact-size copy, so that a read past the data faults.
    const std::vector<std::uint8_t> copy(data, data + size);
    for (qximg::Decoder decode : {qximg::decode_png, qximg::decode_jpeg, qximg::decode_gif, qximg::decode_tiff})
        for (bool header_only : {true, false}) {
            qximg::Decoded out;
            std::string error;
            if (decode(copy.data(), copy.size(), header_only, &out, &error) && !header_only) {
                // What a reader answers is complete for its size.
                const std::size_t want = std::size_t(out.width) * std::size_t(out.height) * (out.bits == 8 ? 1 : 3);
                if (out.pixels.size() != want)
                    __builtin_trap();
            }
        }
    return 0;
}
