// Device-independent bitmap rows: their format, and conversion to and from
// 32-bit pixels.
#pragma once

#include "win/gdi_surface.h"
#include "win/gdi_types.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace win::gdi {

struct Dc;

struct DibFormat {
    int width = 0;
    int height = 0;  // rows, always positive
    bool top_down = false;
    int bpp = 0;
    DWORD compression = BI_RGB;
    std::uint32_t masks[3] = {0, 0, 0}; // 16 and 32 bits
    std::vector<std::uint32_t> colors;  // 1, 4 and 8 bits: pixel values
    std::size_t stride = 0;             // bytes per row
    std::size_t table_bytes = 0;        // size of the header's colour table
};

// The masks of BI_RGB at 16 bits (5-5-5) and 32 bits (8-8-8).
void set_rgb_masks(DibFormat& f);

// Reads a BITMAPINFO (40-byte or larger header, or a 12-byte core header).
// DIB_PAL_COLORS tables index the palette selected in `dc`. False for an
// unsupported depth or compression, a degenerate size, or a header and table
// longer than `avail` bytes (outside input gives its size; callers of the
// API functions vouch for their buffers).
bool parse_dib(const BITMAPINFO* info, UINT usage, const Dc* dc, DibFormat& out,
               std::size_t avail = SIZE_MAX);

// The 32-bit pixel x of a row.
std::uint32_t dib_read(const DibFormat& f, const std::uint8_t* row, int x);
// Reads the rows of one format as dib_read gives their pixels one by one.
// The colours of a 1-, 4- or 8-bit format are padded once to a full table
// (indices beyond the DIB's own colours read as black), for every row that
// the reader converts: make one per bitmap or transfer, not per row.
class DibReader {
public:
    explicit DibReader(const DibFormat& f);
    // The first `count` pixels of a row.
    void read_row(const std::uint8_t* row, int count, std::uint32_t* out) const;
    // Pixels x0 to x0 + count - 1 of a row. `streamed`: the pixels may be
    // stored around the caches (large transfers, whose pixels are not read
    // again soon); dib_streamed_done() then orders them before the transfer
    // returns.
    void read_span(const std::uint8_t* row, int x0, int count, std::uint32_t* out, bool streamed = false) const;

private:
    const DibFormat& f_;
    std::uint32_t colours_[256] = {};
};
void dib_streamed_done();
// Row `y` (in image order, 0 = top) of the bits, whose first byte is `bits`.
const std::uint8_t* dib_row(const DibFormat& f, const void* bits, int y);
std::uint8_t* dib_row(const DibFormat& f, void* bits, int y);
// Writes pixel x of a row; for tables the nearest entry is chosen.
class DibWriter {
public:
    explicit DibWriter(const DibFormat& f) : f_(f) {}
    void write(std::uint8_t* row, int x, std::uint32_t pixel);

private:
    const DibFormat& f_;
    std::uint32_t last_pixel_ = 0xFFFFFFFFu;
    unsigned last_index_ = 0;
};
unsigned nearest_index(const std::vector<std::uint32_t>& table, std::uint32_t pixel);

// The colour tables GetDIBits gives to a depth: 1 bit black and white, 4 bits
// the 16 standard colours, 8 bits the fixed 256-colour table (docs/gdi.md).
const std::vector<std::uint32_t>& standard_table(int bpp);

// Decodes a whole DIB into a top-down surface.
void dib_decode(const DibFormat& f, const void* bits, Surface& out);

} // namespace win::gdi
