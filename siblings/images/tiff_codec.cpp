// TIFF pictures through libtiff (decoded.h): read by its RGBA reader, the
// first directory becoming 24-bit RGB with alpha flattened into a key
// colour; written as one directory of 24-bit RGB rows, LZW-compressed.
#include "decoded.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qximg {

namespace {

// Reads and writes TIFF pictures in memory by giving libtiff callbacks in place of a file.
// Decoding runs over a Source, a fixed block with a position; encoding runs over a Sink, which
// grows the caller's vector. Both directions install the message handlers first, point last_error
// at the caller's string while the library works, and clear it before returning. File closes the
// TIFF handle at the end of its scope, so the Source or Sink must outlive it.
struct Source {
    const std::uint8_t* data;
    toff_t size, at = 0;
};

tmsize_t read_source(thandle_t h, void* buffer, tmsize_t count) {
    auto* s = static_cast<Source*>(h);
    // Cuts the count to what is left: of 100 bytes, at position 90, a request for 20 gives 10. A
    // negative count gives 0.
    const toff_t n = std::min<toff_t>(toff_t(std::max<tmsize_t>(count, 0)), s->size - std::min(s->at, s->size));
    if (n)
        std::memcpy(buffer, s->data + s->at, n);
    s->at += n;
    return tmsize_t(n);
}
// A Source is read-only, so it accepts no bytes.
tmsize_t write_source(thandle_t, void*, tmsize_t) {
    return 0;
}
toff_t seek_source(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<Source*>(h);
    toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->size : 0;
    // Stops at the end of the block: seeking to 150 in 100 bytes answers 100, and the next read
    // gives 0.
    s->at = std::min(base + offset, s->size);
    return s->at;
}
// Nothing to close for either kind: the memory belongs to the caller.
int close_source(thandle_t) {
    return 0;
}
toff_t size_source(thandle_t h) {
    return static_cast<Source*>(h)->size;
}
// Zero tells libtiff that no mapping is available, so it goes through the read callback.
int map_source(thandle_t, void**, toff_t*) {
    return 0;
}
void unmap_source(thandle_t, void*, toff_t) {}

// The bytes of a file being written: writes past the end extend it, a seek
// may go past it (the gap is zeros once written over).
struct Sink {
    std::vector<std::uint8_t>* bytes;
    toff_t at = 0;
};

tmsize_t read_sink(thandle_t h, void* buffer, tmsize_t count) {
    auto* s = static_cast<Sink*>(h);
    const toff_t size = s->bytes->size();
    // The inner min matters here because seek_sink can leave the position past the end; the read
    // then gives 0 bytes.
    const toff_t n = std::min<toff_t>(toff_t(std::max<tmsize_t>(count, 0)), size - std::min(s->at, size));
    if (n)
        std::memcpy(buffer, s->bytes->data() + s->at, n);
    s->at += n;
    return tmsize_t(n);
}
tmsize_t write_sink(thandle_t h, void* buffer, tmsize_t count) {
    auto* s = static_cast<Sink*>(h);
    if (count <= 0)
        return 0;
    // With 8 bytes held and the position at 10, writing 4 resizes to 14, and bytes 8 and 9 are
    // zero.
    if (s->at + toff_t(count) > s->bytes->size())
        s->bytes->resize(s->at + toff_t(count));
    std::memcpy(s->bytes->data() + s->at, buffer, std::size_t(count));
    s->at += toff_t(count);
    return count;
}
toff_t seek_sink(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<Sink*>(h);
    const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->bytes->size() : 0;
    s->at = base + offset;
    return s->at;
}
toff_t size_sink(thandle_t h) {
    return static_cast<Sink*>(h)->bytes->size();
}

// Where on_error puts its text, per thread; while null, messages are dropped.
thread_local std::string* last_error = nullptr;

// Each message replaces the one before, so the caller sees the last; text beyond 159 characters is
// cut.
void on_error(const char*, const char* format, va_list args) {
    if (!last_error)
        return;
    char text[160];
    std::vsnprintf(text, sizeof text, format, args);
    *last_error = std::string("TIFF : ") + text;
}
void on_warning(const char*, const char*, va_list) {}

// The initialisers install the handlers and keep the previous ones, which the destructor puts
// back. libtiff holds these for the whole process.
struct Handlers {
    TIFFErrorHandler error = TIFFSetErrorHandler(on_error);
    TIFFErrorHandler warning = TIFFSetWarningHandler(on_warning);
    ~Handlers() {
        TIFFSetErrorHandler(error);
        TIFFSetWarningHandler(warning);
    }
};

struct File {
    TIFF* tif = nullptr;
    ~File() {
        if (tif)
            TIFFClose(tif);
    }
};

} // namespace

bool decode_tiff(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out, std::string* error) {
    // Declared before the File, so it is destroyed after it and closing still runs under these
    // handlers.
    Handlers handlers;
    last_error = error;
    Source source{data, toff_t(size)};
    File file;
    // The "m" turns off memory mapping, in line with map_source.
    file.tif = TIFFClientOpen("image", "rm", &source, read_source, write_source, seek_source, close_source,
                              size_source, map_source, unmap_source);
    std::uint32_t w = 0, h = 0;
    if (!file.tif || !TIFFGetField(file.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(file.tif, TIFFTAG_IMAGELENGTH, &h)) {
        // A message from libtiff takes precedence over this general one.
        if (error->empty())
            *error = "TIFF : fichier illisible";
        last_error = nullptr;
        return false;
    }
    if (!size_allowed(w, h)) {
        *error = "TIFF : image trop grande";
        last_error = nullptr;
        return false;
    }
    out->width = int(w), out->height = int(h), out->bits = 24;
    if (header_only) {
        last_error = nullptr;
        return true;
    }
    std::vector<std::uint32_t> abgr(std::size_t(w) * std::size_t(h));
    // Top-left orientation gives the rows top-down, as Decoded keeps them. The final 0 asks
    // libtiff not to stop at the first read error.
    const int ok = TIFFReadRGBAImageOriented(file.tif, w, h, abgr.data(), ORIENTATION_TOPLEFT, 0);
    last_error = nullptr;
    if (!ok) {
        if (error->empty())
            *error = "TIFF : image illisible";
        return false;
    }
    std::vector<std::uint8_t> rgba(4 * abgr.size());
    for (std::size_t i = 0; i < abgr.size(); ++i) {
        // Red is in the low byte of the packed value: 0x80332211 gives 0x11, 0x22, 0x33 and alpha
        // 0x80.
        rgba[4 * i] = std::uint8_t(TIFFGetR(abgr[i]));
        rgba[4 * i + 1] = std::uint8_t(TIFFGetG(abgr[i]));
        rgba[4 * i + 2] = std::uint8_t(TIFFGetB(abgr[i]));
        rgba[4 * i + 3] = std::uint8_t(TIFFGetA(abgr[i]));
    }
    flatten_alpha(rgba.data(), out->width, out->height, out);
    return true;
}

bool encode_tiff(const Decoded& picture, std::vector<std::uint8_t>* out, std::string* error) {
    Handlers handlers;
    last_error = error;
    out->clear();
    Sink sink{out};
    bool ok = false;
    {
        // This scope closes the file while last_error is still set, so what closing writes or
        // reports reaches out and error before the return.
        File file;
        file.tif = TIFFClientOpen("image", "w", &sink, read_sink, write_sink, seek_sink, close_source, size_sink,
                                  map_source, unmap_source);
        // Other depths and empty pictures leave ok false and get the general message below.
        if (file.tif && picture.bits == 24 && picture.width > 0 && picture.height > 0) {
            TIFF* t = file.tif;
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(picture.width));
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(picture.height));
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            // After the size, sample and compression fields, since libtiff works out its default
            // strip height from them.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
            std::vector<std::uint8_t> row(3 * std::size_t(picture.width));
            ok = true;
            for (int y = 0; ok && y < picture.height; ++y) {
                // Copied because TIFFWriteScanline takes a writable buffer and may alter it; the
                // picture stays untouched.
                std::memcpy(row.data(), picture.pixels.data() + std::size_t(y) * row.size(), row.size());
                ok = TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0) == 1;
            }
            ok = ok && TIFFWriteDirectory(t) == 1;
        }
    }
    last_error = nullptr;
    if (!ok && error->empty())
        *error = "TIFF : l'image n'a pas pu \xEAtre \xE9\x63rite";
    return ok;
}

} // namespace qximg
