// PNG pictures through libpng's simplified reader (decoded.h): palette
// pictures stay 8-bit, with their transparent entries merged into one key
// entry; the others become 24-bit, alpha flattened into a key colour.
#include "decoded.h"

#include <png.h>

#include <algorithm>
#include <memory>

namespace qximg {

namespace {

// Decodes a PNG block and marks transparency by a colour instead of an alpha channel. decode_png
// begins the read, which gives the size and format, then sets the format it wants and finishes the
// read into its own buffers. The Reader holds libpng's state for the whole call and frees it on
// return, also on the paths that stop after the header.
struct Reader {
    png_image image{};
    Reader() { image.version = PNG_IMAGE_VERSION; }
    ~Reader() { png_image_free(&image); }
};

// Copies the message out of the image while the Reader still lives; the false lets callers return
// the call itself.
bool failed(Reader& r, std::string* error) {
    *error = std::string("PNG : ") + r.image.message;
    return false;
}

} // namespace

bool decode_png(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out, std::string* error) {
    Reader r;
    if (!png_image_begin_read_from_memory(&r.image, data, size))
        return failed(r, error);
    if (!size_allowed(r.image.width, r.image.height)) {
        *error = "PNG : image trop grande";
        return false;
    }
    out->width = int(r.image.width), out->height = int(r.image.height);
    const bool palette = (r.image.format & PNG_FORMAT_FLAG_COLORMAP) && r.image.colormap_entries <= 256;
    out->bits = palette ? 8 : 24;
    if (header_only) {
        if (palette)
            out->table.assign(256, 0);
        return true;
    }
    const std::size_t n = std::size_t(out->width) * std::size_t(out->height);
    if (palette) {
        // Asks for one index per pixel and a map of 4-byte RGBA entries, hence 4 * 256 bytes.
        // Stride 0 in the read means packed rows, so n bytes are enough.
        r.image.format = PNG_FORMAT_RGBA_COLORMAP;
        std::vector<std::uint8_t> map(4 * 256);
        out->pixels.assign(n, 0);
        if (!png_image_finish_read(&r.image, nullptr, out->pixels.data(), 0, map.data()))
            return failed(r, error);
        if (r.image.colormap_entries > 256) {
            *error = "PNG : palette trop grande";
            return false;
        }
        out->table.assign(256, 0);
        int key = -1;
        std::vector<int> remap(256);
        for (unsigned i = 0; i < r.image.colormap_entries; ++i) {
            const std::uint8_t* e = map.data() + 4 * i;
            out->table[i] = std::uint32_t(e[0]) << 16 | std::uint32_t(e[1]) << 8 | e[2];
            remap[i] = int(i);
            // Alpha 128 and above counts as opaque. If entries 2 and 5 are below it, key is 2 and
            // remap[5] becomes 2.
            if (e[3] < 128) {
                if (key < 0)
                    key = int(i);
                remap[i] = key;
            }
        }
        if (key >= 0) {
            for (std::uint8_t& p : out->pixels)
                p = std::uint8_t(remap[p]);
            // A colour of its own, so that no opaque pixel matches the key.
            std::uint32_t rgb = 0xFF00FF;
            // Ends because at most 256 colours are taken. When 0xFF00FF is one of them, the next
            // try is 0xFF0100.
            while (std::find(out->table.begin(), out->table.begin() + r.image.colormap_entries, rgb) !=
                   out->table.begin() + r.image.colormap_entries)
                rgb = (rgb + 1) & 0xFFFFFF;
            out->table[std::size_t(key)] = rgb;
            // The table has red in the high byte, the key has it in the low one: 0xFF0100 becomes
            // 0x0001FF.
            out->key = (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        }
        return true;
    }
    r.image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(4 * n);
    if (!png_image_finish_read(&r.image, nullptr, rgba.data(), 0, nullptr))
        return failed(r, error);
    flatten_alpha(rgba.data(), out->width, out->height, out);
    return true;
}

} // namespace qximg
