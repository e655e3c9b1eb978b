// JPEG pictures through libjpeg-turbo (decoded.h): grey and colour pictures
// become 24-bit RGB; CMYK pictures are refused.
#include "decoded.h"

#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>

namespace qximg {

namespace {

// Turns a JPEG block into top-down RGB rows, and libjpeg's fatal errors into a false result with a
// message. The library reports through the jpeg_error_mgr at the head of this record, so on_error
// can get from that pointer to the text and jump buffer behind it. decode_jpeg arms the jump
// before it creates the decompressor, and each way out after that destroys it.
struct Errors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<Errors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->text);
    std::longjmp(e->jump, 1);
}

// Drops warnings and traces, so data that libjpeg can recover from still gives a picture.
void on_message(j_common_ptr, int) {}

} // namespace

bool decode_jpeg(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out, std::string* error) {
    jpeg_decompress_struct cinfo{};
    Errors errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    // Must follow jpeg_std_error, which fills in every handler; its own error_exit would end the
    // process.
    errors.base.error_exit = on_error;
    errors.base.emit_message = on_message;
    // Everything the jump crosses is plain data or lives in `out`.
    if (setjmp(errors.jump)) {
        *error = std::string("JPEG : ") + errors.text;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        *error = "JPEG : les images CMJN ne sont pas lues";
        return false;
    }
    if (!size_allowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        *error = "JPEG : image trop grande";
        return false;
    }
    out->width = int(cinfo.image_width), out->height = int(cinfo.image_height), out->bits = 24;
    if (header_only) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    // Set between header and start: jpeg_read_header puts a default here, and
    // jpeg_start_decompress picks the conversion from it.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t row = 3 * std::size_t(out->width);
    out->pixels.assign(row * std::size_t(out->height), 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline itself; at width 5, scanline 2 goes to byte
        // 30.
        JSAMPROW line = out->pixels.data() + row * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace qximg
