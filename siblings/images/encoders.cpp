// Writers of the image library (decoded.h): JPEG at a quality through
// libjpeg-turbo, GIF of its own colours when they are 256 or fewer and of
// giflib's quantised ones otherwise, PNG through libpng; each from a 24-bit picture into bytes in memory.
#include "decoded.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <gif_lib.h>
#include <jpeglib.h>
#include <map>
#include <png.h>

namespace qximg {

namespace {

// Packs a 24-bit RGB picture into JPEG, GIF or PNG bytes held in memory. The GIF and PNG libraries
// hand their output to gif_write and png_write, which append to the caller's vector, while JPEG is
// built in a buffer of libjpeg's and then replaces the vector's contents. libjpeg and libpng
// report a fatal error by jumping back to a setjmp in the encoder, giflib by return codes; each
// way ends in false and a message. The pixels must hold 3 x width x height bytes, and a failed GIF
// or PNG can leave part of its output in the vector.
struct JpegErrors {
    // Has to stay the first member: jpeg_failed gets a pointer to it and casts that to the whole
    // struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so this jumps to the setjmp in encode_jpeg.
void jpeg_failed(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// giflib takes a result other than count as a write error, so the full count is returned.
int gif_write(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

void png_write(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Nothing is buffered here. A null pointer in its place would make libpng use its stdio flush,
// which takes the vector for a FILE.
void png_flush(png_structp) {}

// A picture of at most 256 colours keeps them exactly: the table in order of
// appearance and each pixel's index. False for more colours.
bool exact_table(const Decoded& picture, GifColorType table[256], GifByteType* indices) {
    std::map<std::uint32_t, int> seen;
    const std::size_t n = std::size_t(picture.width) * std::size_t(picture.height);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = picture.pixels.data() + 3 * i;
        const std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        // The size is read before the insertion, so new colours get 0, 1, 2 and so on, while a
        // known colour returns its earlier index.
        auto [at, added] = seen.emplace(rgb, int(seen.size()));
        if (added) {
            // The 257th distinct colour would get index 256, which fits neither the table nor a
            // byte. The partly filled table and indices are then overwritten by the quantiser.
            if (at->second >= 256) return false;
            table[at->second] = {p[0], p[1], p[2]};
        }
        indices[i] = GifByteType(at->second);
    }
    return true;
}

} // namespace

bool encode_jpeg(const Decoded& picture, int quality, std::vector<std::uint8_t>* out, std::string* error) {
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpeg_failed;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Armed before jpeg_create_compress because that call can already fail. A jump from
    // jpeg_failed returns here with 1.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        *error = "JPEG : l'image n'a pas pu \xEAtre \xE9\x63rite";
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality of
    // their own, so jpeg_set_quality follows.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. libjpeg only reads the
    // row, hence the const_cast.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.pixels.data() + std::size_t(cinfo.next_scanline) * 3 * picture.width);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer and size are final only after jpeg_finish_compress. The buffer comes from malloc
    // and outlives the compressor, so it is freed here.
    out->assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

bool encode_gif(const Decoded& picture, std::vector<std::uint8_t>* out, std::string* error) {
    const std::size_t n = std::size_t(picture.width) * std::size_t(picture.height);
    std::vector<GifByteType> red(n), green(n), blue(n), indices(n);
    for (std::size_t i = 0; i < n; ++i)
        red[i] = picture.pixels[i * 3], green[i] = picture.pixels[i * 3 + 1], blue[i] = picture.pixels[i * 3 + 2];
    int colours = 256;
    GifColorType table[256] = {};
    // The quantiser, which may alter colours, runs only when exact_table has found more than 256.
    if (!exact_table(picture, table, indices.data()) &&
        GifQuantizeBuffer(unsigned(picture.width), unsigned(picture.height), &colours, red.data(), green.data(),
                          blue.data(), indices.data(), table) == GIF_ERROR) {
        *error = "GIF : les couleurs n'ont pas pu \xEAtre r\xE9\x64uites";
        return false;
    }
    int status = 0;
    GifFileType* gif = EGifOpen(out, gif_write, &status);
    if (!gif) {
        *error = "GIF : l'image n'a pas pu \xEAtre \xE9\x63rite";
        return false;
    }
    // A GIF colour map needs a power of two entries, so all 256 are written; those without a
    // colour stay black.
    ColorMapObject* map = GifMakeMapObject(256, table);
    bool ok = map && EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < picture.height; ++y)
        ok = EGifPutLine(gif, indices.data() + std::size_t(y) * std::size_t(picture.width), picture.width) != GIF_ERROR;
    GifFreeMapObject(map);
    // Closing writes the trailer and so can fail as well. It is also done after an earlier error,
    // to release the encoder.
    if (EGifCloseFile(gif, &status) == GIF_ERROR) ok = false;
    if (!ok) *error = "GIF : l'image n'a pas pu \xEAtre \xE9\x63rite";
    return ok;
}

bool encode_png(const Decoded& picture, std::vector<std::uint8_t>* out, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers the failure of either creation, and the test must precede setjmp, which
    // needs a valid png. With no handlers given, libpng's own error handler jumps back here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "PNG : l'image n'a pas pu \xEAtre \xE9\x63rite";
        return false;
    }
    png_set_write_fn(png, out, png_write, png_flush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, picture.pixels.data() + std::size_t(y) * 3 * std::size_t(picture.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace qximg
