/*
 * Converts between stored DIB rows of 1 to 32 bits and 32-bit pixels laid out as 0x00RRGGBB.
 * parse_dib() comes first: it checks a header and fills the DibFormat that the row lookup, the
 * readers and the writer work from. Reading goes a row at a time through DibReader, with
 * dib_read() for single pixels and less common layouts. Writing goes through DibWriter, which
 * searches the colour table for indexed depths. Streamed reads have to be followed by
 * dib_streamed_done() before other threads use the pixels.
 */
#include "gdi/dib_codec.h"

#include "gdi/gdi_internal.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace win::gdi {

namespace {

int shift_of(std::uint32_t m) {
    int s = 0;
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}
// The largest value of a channel whose mask bits are contiguous: 0x03E0 gives 31.
std::uint32_t max_of(std::uint32_t m) { return m ? m >> shift_of(m) : 0; }

// Scales to 0..255 with rounding: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132. A channel with an
// empty mask reads as 0.
std::uint32_t channel_read(std::uint32_t v, std::uint32_t mask) {
    std::uint32_t mx = max_of(mask);
    if (!mx)
        return 0;
    std::uint32_t c = (v & mask) >> shift_of(mask);
    return (c * 255 + mx / 2) / mx;
}
// The inverse, also rounded: 132 goes back to (132 * 31 + 127) / 255 = 16. For an empty mask the
// division gives 0.
std::uint32_t channel_write(std::uint32_t c8, std::uint32_t mask) {
    std::uint32_t mx = max_of(mask);
    return ((c8 * mx + 127) / 255) << shift_of(mask);
}

// Packed 24-bit pixels (blue first) as 32-bit words, four at a time from
// three little-endian words.
void rgb24_words(const std::uint8_t* row, int count, std::uint32_t* out) {
    int x = 0;
    // Each step reads exactly the 12 bytes of its four pixels, so nothing past the last pixel is
    // touched. The second pixel straddles two words: its blue is the top byte of a, its green and
    // red the low half of b.
    for (; x + 4 <= count; x += 4, row += 12) {
        const std::uint32_t a = bytes::get_u32(row), b = bytes::get_u32(row + 4), c = bytes::get_u32(row + 8);
        out[x] = a & 0xFFFFFF;
        out[x + 1] = a >> 24 | (b & 0xFFFF) << 8;
        out[x + 2] = b >> 16 | (c & 0xFF) << 16;
        out[x + 3] = c >> 8;
    }
    for (; x < count; ++x, row += 3)
        out[x] = std::uint32_t(row[2]) << 16 | std::uint32_t(row[1]) << 8 | row[0];
}

#if defined(__x86_64__)
// The same sixteen pixels (48 bytes) at a time with byte shuffles; with
// `streamed`, stored around the caches.
template <bool streamed>
__attribute__((target("ssse3"))) void rgb24_words_ssse3(const std::uint8_t* row, int count, std::uint32_t* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    if (streamed) { // streamed stores need 16-byte aligned words
        // Pixels before the first aligned address go the plain way. With `out` 4 bytes past a
        // boundary there are (16 - 4) / 4 = 3 of them.
        const int head = std::min(count, int((16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16 / 4));
        rgb24_words(row, head, out);
        x = head, row += 3 * head;
    }
    for (; x + 16 <= count; x += 16, row += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 32));
        // Four pixels are 12 bytes, so the groups start at bytes 0, 12, 24 and 36 of the 48. The
        // middle two cross from one load into the next and are joined by alignr.
        const __m128i p[4] = {_mm_shuffle_epi8(a, spread), _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread),
                              _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread),
                              _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread)};
        auto* o = reinterpret_cast<__m128i*>(out + x);
        for (int i = 0; i < 4; ++i) {
            if (streamed)
                _mm_stream_si128(o + i, p[i]);
            else
                _mm_storeu_si128(o + i, p[i]);
        }
    }
    rgb24_words(row, count - x, out + x);
}
#endif

void rgb24_row(const std::uint8_t* row, int count, std::uint32_t* out, bool streamed) {
#if defined(__x86_64__)
    // The functions above are compiled for SSSE3 whatever the build's baseline, so the processor
    // must be asked before calling them. The plain fallback ignores `streamed`.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        return streamed ? rgb24_words_ssse3<true>(row, count, out) : rgb24_words_ssse3<false>(row, count, out);
#endif
    (void)streamed;
    rgb24_words(row, count, out);
}

} // namespace

const std::vector<std::uint32_t>& standard_table(int bpp) {
    static const std::vector<std::uint32_t> t1 = {0x000000, 0xFFFFFF};
    static const std::vector<std::uint32_t> t4 = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // The order fixes the indices: 10 fixed colours, a 6x6x6 cube of 216, 20 greys and 10 more
    // fixed colours make 256. Cube entry (r, g, b) is at 10 + 36r + 6g + b, so the cube's pure red
    // is at 190.
    static const std::vector<std::uint32_t> t8 = [] {
        static const std::uint32_t statics[20] = {
            0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
            0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
            0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        std::vector<std::uint32_t> t;
        for (int i = 0; i < 10; ++i)
            t.push_back(statics[i]);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back(std::uint32_t(r * 51) << 16 | std::uint32_t(g * 51) << 8 |
                                std::uint32_t(b * 51));
        for (int i = 1; i <= 20; ++i) {
            std::uint32_t v = std::uint32_t(i * 255 / 21);
            t.push_back(v << 16 | v << 8 | v);
        }
        for (int i = 10; i < 20; ++i)
            t.push_back(statics[i]);
        return t;
    }();
    return bpp == 1 ? t1 : bpp == 4 ? t4 : t8;
}

void set_rgb_masks(DibFormat& f) {
    bool b16 = f.bpp == 16;
    f.masks[0] = b16 ? 0x7C00 : 0xFF0000;
    f.masks[1] = b16 ? 0x03E0 : 0x00FF00;
    f.masks[2] = b16 ? 0x001F : 0x0000FF;
}

// `avail` is the number of bytes readable at `info`; header, table and masks are tested against it
// before they are read. On failure f may be partly filled, so use it only after true.
bool parse_dib(const BITMAPINFO* info, UINT usage, const Dc* dc, DibFormat& f, std::size_t avail) {
    if (!info || avail < 12)
        return false;
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(info);
    std::uint32_t hsize = bytes::get_u32(p);
    if (hsize > avail)
        return false;
    std::size_t entry = 4;
    std::uint32_t used = 0;
    if (hsize == 12) {
        f.width = bytes::get_u16(p + 4);
        f.height = bytes::get_u16(p + 6);
        f.bpp = bytes::get_u16(p + 10);
        f.compression = BI_RGB;
        f.top_down = false;
        entry = 3;
    } else if (hsize >= 40 && hsize <= 124) {
        std::int32_t w = std::int32_t(bytes::get_u32(p + 4)), h = std::int32_t(bytes::get_u32(p + 8));
        f.width = w;
        if (h == INT32_MIN)
            return false;
        f.top_down = h < 0;
        f.height = h < 0 ? -h : h;
        f.bpp = bytes::get_u16(p + 14);
        f.compression = bytes::get_u32(p + 16);
        used = bytes::get_u32(p + 32);
    } else {
        return false;
    }
    if (f.width <= 0 || f.height <= 0 || f.width > 65536 || f.height > 65536)
        return false;
    // Palette indices are 16-bit words with either kind of header, so this replaces the 3 or 4 set
    // above.
    if (usage == DIB_PAL_COLORS)
        entry = 2;
    f.stride = ((std::size_t(f.width) * std::size_t(f.bpp) + 31) / 32) * 4;
    const std::uint8_t* table = p + hsize;
    switch (f.bpp) {
    case 1:
    case 4:
    case 8: {
        if (f.compression != BI_RGB)
            return false;
        // A count of 0 means a full table, and one above what the depth can index is cut. A
        // smaller count leaves a short table, so pixels may hold indices beyond it.
        std::uint32_t n = used ? used : (1u << f.bpp);
        if (n > (1u << f.bpp))
            n = 1u << f.bpp;
        if (entry * n > avail - hsize)
            return false;
        f.colors.resize(n);
        const Palette* pal = dc ? palette_of(dc->st.palette) : nullptr;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (usage == DIB_PAL_COLORS) {
                std::uint16_t k = bytes::get_u16(table + 2 * i);
                std::uint32_t v = 0;
                if (pal && k < pal->entries.size()) {
                    const PALETTEENTRY& e = pal->entries[k];
                    v = std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | e.peBlue;
                }
                f.colors[i] = v;
            } else {
                const std::uint8_t* q = table + entry * i;
                f.colors[i] = std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
            }
        }
        f.table_bytes = entry * n;
        return true;
    }
    case 16:
    case 32:
        if (f.compression == BI_BITFIELDS) {
            if (hsize < 52 && avail - hsize < 12)
                return false;
            // Headers of 52 bytes or more hold the masks themselves, at offset 40. After shorter
            // ones the masks follow the header, and their 12 bytes then count as the table.
            const std::uint8_t* m = hsize >= 52 ? p + 40 : table;
            f.masks[0] = bytes::get_u32(m);
            f.masks[1] = bytes::get_u32(m + 4);
            f.masks[2] = bytes::get_u32(m + 8);
            f.table_bytes = hsize >= 52 ? 0 : 12;
        } else if (f.compression == BI_RGB) {
            set_rgb_masks(f);
        } else {
            return false;
        }
        return true;
    case 24: return f.compression == BI_RGB;
    default: return false;
    }
}

// y is an image row, 0 at the top. In a bottom-up DIB of 4 rows, y = 1 is stored row 2.
const std::uint8_t* dib_row(const DibFormat& f, const void* bits, int y) {
    int r = f.top_down ? y : f.height - 1 - y;
    return static_cast<const std::uint8_t*>(bits) + std::size_t(r) * f.stride;
}
std::uint8_t* dib_row(const DibFormat& f, void* bits, int y) {
    int r = f.top_down ? y : f.height - 1 - y;
    return static_cast<std::uint8_t*>(bits) + std::size_t(r) * f.stride;
}

// The leftmost pixel is in a byte's highest bits: at 1 bit, x = 10 is byte 1 shifted right by 5.
// An index past a short table reads as black.
std::uint32_t dib_read(const DibFormat& f, const std::uint8_t* row, int x) {
    unsigned idx;
    switch (f.bpp) {
    case 1: idx = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: idx = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
    case 8: idx = row[x]; break;
    case 24: {
        const std::uint8_t* q = row + 3 * x;
        return std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
    }
    case 16: {
        std::uint32_t v = bytes::get_u16(row + 2 * x);
        return channel_read(v, f.masks[0]) << 16 | channel_read(v, f.masks[1]) << 8 |
               channel_read(v, f.masks[2]);
    }
    default: {
        std::uint32_t v = bytes::get_u32(row + 4 * x);
        if (f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF)
            return v & 0xFFFFFF;
        return channel_read(v, f.masks[0]) << 16 | channel_read(v, f.masks[1]) << 8 |
               channel_read(v, f.masks[2]);
    }
    }
    return idx < f.colors.size() ? f.colors[idx] : 0;
}

// The array lets read_row() look colours up without testing each index against the table's size,
// as dib_read() does.
DibReader::DibReader(const DibFormat& f) : f_(f) {
    if (f.bpp <= 8)
        std::copy_n(f.colors.begin(), std::min<std::size_t>(f.colors.size(), std::size_t(1) << f.bpp), colours_);
}

void DibReader::read_row(const std::uint8_t* row, int count, std::uint32_t* out) const {
    const DibFormat& f = f_;
    const std::uint32_t* t = colours_;
    switch (f.bpp) {
    case 1:
    case 4: {
        // A whole byte of indices at a time through the full table.
        const unsigned mask = (1u << f.bpp) - 1;
        int x = 0;
        if (f.bpp == 4) {
            for (; x + 2 <= count; x += 2, ++row)
                out[x] = t[*row >> 4], out[x + 1] = t[*row & 15];
        } else {
            for (; x + 8 <= count; x += 8, ++row) {
                const unsigned b = *row;
                out[x] = t[b >> 7], out[x + 1] = t[b >> 6 & 1], out[x + 2] = t[b >> 5 & 1];
                out[x + 3] = t[b >> 4 & 1], out[x + 4] = t[b >> 3 & 1], out[x + 5] = t[b >> 2 & 1];
                out[x + 6] = t[b >> 1 & 1], out[x + 7] = t[b & 1];
            }
        }
        // The pixels left share one last byte, taken from its high bits down. At 4 bits and count
        // 3, the third pixel uses shift 4.
        for (unsigned shift = 8 - f.bpp; x < count; ++x, shift -= f.bpp)
            out[x] = t[*row >> shift & mask];
        return;
    }
    case 8: {
        int x = 0;
        for (; x + 4 <= count; x += 4)
            out[x] = t[row[x]], out[x + 1] = t[row[x + 1]], out[x + 2] = t[row[x + 2]], out[x + 3] = t[row[x + 3]];
        for (; x < count; ++x)
            out[x] = t[row[x]];
        return;
    }
    case 24:
        rgb24_row(row, count, out, false);
        return;
    case 32:
        if (f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF) {
            for (int x = 0; x < count; ++x)
                out[x] = bytes::get_u32(row + 4 * x) & 0xFFFFFF;
            return;
        }
        break;
    default:
        break;
    }
    for (int x = 0; x < count; ++x)
        out[x] = dib_read(f, row, x);
}

// Like read_row(), but from pixel x0. Only 24-bit rows can be streamed; other depths use ordinary
// stores even when asked.
void DibReader::read_span(const std::uint8_t* row, int x0, int count, std::uint32_t* out, bool streamed) const {
    const DibFormat& f = f_;
    if (count <= 0)
        return;
    if (f.bpp == 24 && streamed) {
        rgb24_row(row + 3 * std::size_t(x0), count, out, true);
        return;
    }
    if (f.bpp >= 8) {
        read_row(row + std::size_t(x0) * std::size_t(f.bpp / 8), count, out);
        return;
    }
    // Pixels packed in bytes: those before the first byte boundary one by one.
    const int per_byte = 8 / f.bpp;
    // read_row() starts on a whole byte, so the pixels before one are read singly. At 1 bit, x0 =
    // 13 gives a lead of 3 and read_row() starts at byte 2. A short span may end within the lead.
    const int lead = std::min(count, (per_byte - x0 % per_byte) % per_byte);
    for (int i = 0; i < lead; ++i)
        out[i] = dib_read(f, row, x0 + i);
    read_row(row + (x0 + lead) / per_byte, count - lead, out + lead);
}

// Streamed stores are weakly ordered. The fence belongs after the last of them and before another
// thread is told the pixels are ready.
void dib_streamed_done() {
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

// Takes the smallest squared distance over the three channels. Equal distances keep the lower
// index, and an empty table gives 0.
unsigned nearest_index(const std::vector<std::uint32_t>& table, std::uint32_t pixel) {
    unsigned best = 0;
    long best_d = -1;
    int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    for (unsigned i = 0; i < table.size(); ++i) {
        std::uint32_t t = table[i];
        long dr = long(t >> 16 & 0xFF) - r, dg = long(t >> 8 & 0xFF) - g, db = long(t & 0xFF) - b;
        long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// At 1 and 4 bits only the pixel's own bits of the byte change, so neighbours can be written in
// any order.
void DibWriter::write(std::uint8_t* row, int x, std::uint32_t pixel) {
    pixel &= 0xFFFFFF;
    switch (f_.bpp) {
    case 24: {
        std::uint8_t* q = row + 3 * x;
        q[0] = std::uint8_t(pixel);
        q[1] = std::uint8_t(pixel >> 8);
        q[2] = std::uint8_t(pixel >> 16);
        return;
    }
    case 16:
    case 32: {
        std::uint32_t v = channel_write(pixel >> 16 & 0xFF, f_.masks[0]) |
                          channel_write(pixel >> 8 & 0xFF, f_.masks[1]) |
                          channel_write(pixel & 0xFF, f_.masks[2]);
        if (f_.bpp == 16) {
            std::uint16_t s = std::uint16_t(v);
            std::memcpy(row + 2 * x, &s, 2);
        } else {
            std::memcpy(row + 4 * x, &v, 4);
        }
        return;
    }
    default: break;
    }
    // A run of one colour searches the table once. The top byte was cleared above, so pixels
    // differing only there share the result.
    if (pixel != last_pixel_) {
        last_pixel_ = pixel;
        last_index_ = nearest_index(f_.colors, pixel);
    }
    unsigned i = last_index_;
    switch (f_.bpp) {
    case 1: {
        std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
        row[x >> 3] = std::uint8_t(i ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = std::uint8_t((row[x >> 1] & 0xF0) | (i & 15));
        else
            row[x >> 1] = std::uint8_t((row[x >> 1] & 0x0F) | ((i & 15) << 4));
        break;
    default: row[x] = std::uint8_t(i); break;
    }
}

// Sizes `out` itself and fills it from the top row down, whatever order the DIB is stored in.
void dib_decode(const DibFormat& f, const void* bits, Surface& out) {
    out.reset(f.width, f.height);
    const DibReader reader(f);
    for (int y = 0; y < f.height; ++y)
        reader.read_row(dib_row(f, bits, y), f.width, out.row(y));
}

} // namespace win::gdi
