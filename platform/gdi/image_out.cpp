// Surfaces to PNG (libpng) and BMP files.
#include "gdi/gdi_internal.h"
#include "layer/bytes.h"
#include "layer/gdi_image_out.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace win {

using namespace gdi;

namespace {

// Writes a surface to disk as PNG or BMP, and copies a bitmap's pixels into a surface. Both
// writers refuse an empty surface before they open the path through File, and set ok once the last
// byte is written and flushed. File's destructor closes the stream and removes the file unless ok
// still holds, so an early return leaves no half-written image behind.
struct File {
    std::FILE* f = nullptr;
    std::string path;
    bool ok = false;
    explicit File(const std::string& p) : f(std::fopen(p.c_str(), "wb")), path(p) {}
    ~File() {
        if (f && std::fclose(f) != 0)
            ok = false;
        if (f && !ok)
            std::remove(path.c_str());
    }
};

} // namespace

bool write_png(const Surface& s, const std::string& path) {
    if (s.width <= 0 || s.height <= 0)
        return false;
    File out(path);
    if (!out.f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    // Built before setjmp: a libpng error jumps back there, and the row must already exist so that
    // the return can free it.
    std::vector<png_byte> row(std::size_t(s.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.f);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < s.height; ++y) {
        const std::uint32_t* p = s.row(y);
        for (int x = 0; x < s.width; ++x) {
            // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x123456
            // is written as 12 34 56.
            row[std::size_t(x) * 3] = png_byte(p[x] >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(p[x] >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(p[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    out.ok = std::fflush(out.f) == 0;
    return out.ok;
}

bool write_bmp(const Surface& s, const std::string& path) {
    if (s.width <= 0 || s.height <= 0)
        return false;
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    std::size_t stride = (std::size_t(s.width) * 3 + 3) & ~std::size_t(3);
    std::size_t image = stride * std::size_t(s.height);
    // The limit also keeps 54 + image within the 32-bit size field.
    if (image > 0x7FFFFFFF)
        return false;
    std::vector<std::uint8_t> v;
    v.reserve(54 + image);
    v.push_back('B');
    v.push_back('M');
    bytes::append_u32(v, std::uint32_t(54 + image));
    bytes::append_u32(v, 0);
    bytes::append_u32(v, 54);
    bytes::append_u32(v, 40);
    bytes::append_u32(v, std::uint32_t(s.width));
    bytes::append_u32(v, std::uint32_t(s.height));
    bytes::append_u16(v, 1);
    bytes::append_u16(v, 24);
    bytes::append_u32(v, 0);
    bytes::append_u32(v, std::uint32_t(image));
    bytes::append_u32(v, 3780); // 96 dpi
    bytes::append_u32(v, 3780);
    bytes::append_u32(v, 0);
    bytes::append_u32(v, 0);
    // A positive height in the header means the bottom row comes first.
    for (int y = s.height - 1; y >= 0; --y) {
        const std::uint32_t* p = s.row(y);
        for (int x = 0; x < s.width; ++x) {
            v.push_back(std::uint8_t(p[x]));
            v.push_back(std::uint8_t(p[x] >> 8));
            v.push_back(std::uint8_t(p[x] >> 16));
        }
        for (std::size_t k = std::size_t(s.width) * 3; k < stride; ++k)
            v.push_back(0);
    }
    // Opened only now, so a refused size leaves an existing file untouched.
    File out(path);
    if (!out.f)
        return false;
    out.ok = std::fwrite(v.data(), 1, v.size(), out.f) == v.size() && std::fflush(out.f) == 0;
    return out.ok;
}

bool copy_bitmap_surface(HBITMAP h, Surface& out) {
    Bitmap* b = bitmap_of(h);
    if (!b)
        return false;
    // Must come before the rows are read, so that the copy has what sync_in brings in.
    if (b->dib_shadow)
        b->sync_in();
    out.reset(b->width(), b->height());
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.row(y), b->surf().row(y), std::size_t(out.width) * 4);
    return true;
}

} // namespace win
