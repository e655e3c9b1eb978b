// Writers of test pictures (encoders.h).
#include "encoders.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace encoders {

// Each writer turns raw pixels or palette indices into one complete encoded file and returns its
// bytes. The writers share no state, and each unpacks its colours from 0xRRGGBB words into
// separate bytes. They differ in how the bytes reach memory: PNG measures first and then fills a
// buffer, JPEG lets the library grow one, GIF collects chunks through a callback, and TIFF goes
// through a temporary file.
Bytes png_rgba(const Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(p.width), image.height = png_uint_32(p.height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba;
    // libpng wants the bytes in the order R, G, B, A, so alpha moves from the top of the word to
    // the end: 0x80FF0010 becomes FF 00 10 80.
    for (std::uint32_t v : p.argb)
        rgba.insert(rgba.end(), {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), std::uint8_t(v >> 24)});
    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the size. The row stride of 0 means tightly packed
    // rows, here 4 * width bytes.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    // The second call stores the number of bytes written in size, so the buffer is cut to that.
    out.resize(size);
    return out;
}

Bytes png_palette(int width, int height, const std::vector<std::uint8_t>& indices,
                  const std::vector<std::uint32_t>& table, const std::vector<std::uint8_t>& alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width), image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = png_uint_32(table.size());
    std::vector<std::uint8_t> map;
    // An alpha list shorter than the table leaves the remaining entries opaque: with four colours
    // and alpha {255, 0}, entries 2 and 3 get 255.
    for (std::size_t i = 0; i < table.size(); ++i)
        map.insert(map.end(), {std::uint8_t(table[i] >> 16), std::uint8_t(table[i] >> 8), std::uint8_t(table[i]),
                               i < alpha.size() ? alpha[i] : std::uint8_t(255)});
    png_alloc_size_t size = 0;
    // Same two passes as png_rgba, but a pixel is now a one-byte index, so indices must hold width
    // * height bytes.
    png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, map.data());
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), 0, map.data()))
        throw std::runtime_error(image.message);
    out.resize(size);
    return out;
}

Bytes jpeg(const Picture& p, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, the library allocates and grows the memory itself; the caller
    // has to free it.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(p.width), c.image_height = JDIMENSION(p.height);
    c.input_components = 3, c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and include a quality, so this comes after the
    // first and before jpeg_set_quality.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(3 * std::size_t(p.width));
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t v = p.at(x, y);
            row[3 * std::size_t(x)] = std::uint8_t(v >> 16), row[3 * std::size_t(x) + 1] = std::uint8_t(v >> 8),
                                 row[3 * std::size_t(x) + 2] = std::uint8_t(v);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // buffer and size are final only once jpeg_finish_compress has flushed the output.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    // Destroying the compressor does not free the output buffer.
    std::free(buffer);
    return out;
}

namespace {
// giflib hands over each chunk here; UserData is the Bytes given to EGifOpen. Returning less than
// n would count as a write error.
int write_gif(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}
} // namespace

Bytes gif(int width, int height, const std::vector<std::uint32_t>& table, const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* g = EGifOpen(&out, write_gif, &error);
    if (!g)
        throw std::runtime_error("EGifOpen");
    // Finds the smallest power of two that holds the table, at least 2: four colours give 2 bits,
    // five give 3.
    int bits = 1;
    while ((1 << bits) < int(table.size()))
        ++bits;
    // giflib accepts only colour maps with a power of two entries, so unused ones stay black.
    std::vector<GifColorType> colours(std::size_t(1) << bits);
    for (std::size_t i = 0; i < table.size(); ++i)
        colours[i] = GifColorType{GifByteType(table[i] >> 16), GifByteType(table[i] >> 8), GifByteType(table[i])};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    // The version is written with the screen descriptor, so it is set first; graphics control
    // extensions need GIF89a.
    EGifSetGifVersion(g, true);
    EGifPutScreenDesc(g, width, height, bits, 0, map);
    for (const GifFrame& f : frames) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal, gcb.DelayTime = f.delay_cs, gcb.TransparentColor = f.transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // A graphics control block applies to the image that follows it, so it precedes the
        // descriptor.
        EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(g, f.left, f.top, f.width, f.height, false, nullptr);
        std::vector<GifPixelType> line(std::size_t(f.width));
        for (int y = 0; y < f.height; ++y) {
            // EGifPutLine may modify the line it is given, so it gets a copy of the row.
            std::memcpy(line.data(), f.indices.data() + std::size_t(y) * std::size_t(f.width), line.size());
            EGifPutLine(g, line.data(), f.width);
        }
    }
    // Closing writes the trailer through write_gif, so out must still be alive here.
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes tiff_rgb(const Picture& p) {
    char name[] = "/tmp/qx-tiff-XXXXXX";
    // mkstemp fills in the X's of name, which is used again below to read and remove the file.
    const int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp");
    TIFF* t = TIFFFdOpen(fd, name, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(p.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(p.height));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(p.height));
    std::vector<std::uint8_t> row(3 * std::size_t(p.width));
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t v = p.at(x, y);
            row[3 * std::size_t(x)] = std::uint8_t(v >> 16), row[3 * std::size_t(x) + 1] = std::uint8_t(v >> 8),
                                 row[3 * std::size_t(x) + 2] = std::uint8_t(v);
        }
        TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
    }
    // Closing writes the directory and closes fd; only then is the file complete enough to read
    // back.
    TIFFClose(t);
    Bytes out;
    if (FILE* f = std::fopen(name, "rb")) {
        std::uint8_t buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    std::remove(name);
    return out;
}

} // namespace encoders
