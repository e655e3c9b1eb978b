// Reduction of images for 16-colour screens (image_reduction.h).
#include "drawing/image_reduction.h"

#include "drawing/image_saving.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/paint.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

namespace c = imagechargee;

// Measures how GDI paints a colour as an 8 x 8 brush cell and redraws image rows from those cells.
// IMAGE_pReduit16Couleurs drives the work: it measures the 256 table colours up front for 8-bit
// images, or looks colours up pixel by pixel through a cache for 24-bit ones, rewrites the rows in
// place, then resizes the record and gives it a 4-bit header and table. The drawing surface and
// the cache share one global state, so IMAGE_vInitMotifs must succeed before a pattern is
// measured, and IMAGE_vFinMotifs discards both.
struct Entree {
    std::uint16_t key, slot;
};

// The measuring surface and the 24-bit cache: patterns in slot order, and
// the slots sorted by key.
struct Motifs {
    win::HDC dc = 0;
    win::HBITMAP bitmap = 0;
    // The object the DC held at first, selected back before the bitmap is deleted.
    win::HGDIOBJ old = 0;
    std::vector<std::uint8_t> patterns;
    std::vector<Entree> index;
};
Motifs g;

std::uint16_t key_of(int red, int green, int blue) {
    // Keeps the high nibble of each component: (0xE8, 0x47, 0x13) gives 0xE41.
    return std::uint16_t((red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4));
}

// Colours below 225 on every component are measured at their multiple of 16.
int rounded(int v, bool round) {
    // Clears the low four bits, so 200 becomes 192; a colour with a component of 225 or more is
    // measured exactly.
    return round ? v & ~15 : v;
}

// Rewrites the rows in place as 4-bit rows: pixel x of row y takes column
// (x / 2) mod 8 and row y mod 8 of the pattern of its colour.
template <class Pattern>
void rewrite(std::uint8_t* bits, int width, int height, int depth, Pattern pattern_of) {
    // Working in place is possible because a 4-bit row is never longer than its source row: 10
    // pixels take 12 bytes at 8 bits and 8 bytes at 4 bits. Writes therefore never pass the pixels
    // still to be read.
    const std::size_t from_row = IMAGE_nTailleLigneCourte(width, depth);
    const std::size_t to_row = IMAGE_nTailleLigneCourte(width, 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = bits + std::size_t(y) * from_row;
        std::uint8_t* to = bits + std::size_t(y) * to_row;
        // Pixel (5, 10) uses pattern row 2 and column 2, so byte 18 of its pattern.
        const int pattern_row = (y % 8) * 8;
        int column = 0;
        for (int x = 0; x < width; x += 2, column = (column + 1) % 8) {
            // The high nibble is copied out before the second lookup, because a lookup in the
            // 24-bit cache can empty it and reuse the slot just returned.
            const std::uint8_t high = pattern_of(from, x)[pattern_row + column] & 0xF0;
            const std::uint8_t low = x + 1 < width ? pattern_of(from, x + 1)[pattern_row + column] & 0x0F : 0;
            to[x / 2] = std::uint8_t(high | low);
        }
        // Clears the padding: 5 pixels fill 3 bytes of a 4-byte row, leaving one to zero.
        std::memset(to + (width + 1) / 2, 0, to_row - std::size_t((width + 1) / 2));
    }
}

} // namespace

std::uint16_t IMAGE_nTailleLigneCourte(int width, int bits) {
    const int depth = bits > 8 ? 24 : bits;
    return std::uint16_t(((depth * width + 7) / 8 + 3) & ~3);
}

win::BOOL IMAGE_vInitMotifs(win::HDC dc) {
    // Releases any earlier surface and empties the cache, so calling this twice leaks nothing.
    IMAGE_vFinMotifs();
    g.dc = win::CreateCompatibleDC(dc);
    // Made from the caller's DC, not from g.dc: a new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with it would be monochrome too.
    g.bitmap = win::CreateCompatibleBitmap(dc, 8, 8);
    if (!g.dc || !g.bitmap) {
        IMAGE_vFinMotifs();
        return win::FALSE;
    }
    g.old = win::SelectObject(g.dc, g.bitmap);
    // Room for the full cache is taken at once, so adding a pattern does not move the earlier
    // ones.
    g.patterns.reserve(std::size_t(kMotifsCache) * kTailleMotif);
    g.index.reserve(kMotifsCache);
    return win::TRUE;
}

void IMAGE_vFinMotifs() {
    // GDI does not delete a bitmap that is still selected into a DC, hence the order of these
    // three steps.
    if (g.dc && g.old) win::SelectObject(g.dc, g.old);
    if (g.dc) win::DeleteDC(g.dc);
    if (g.bitmap) win::DeleteObject(g.bitmap);
    g = Motifs{};
}

void IMAGE_vMotifCouleur(std::uint8_t* out, int red, int green, int blue) {
    const bool round = red < 225 && green < 225 && blue < 225;
    const win::COLORREF colour = win::RGB(rounded(red, round), rounded(green, round), rounded(blue, round));
    const win::RECT cell{0, 0, 8, 8};
    const win::HBRUSH brush = win::CreateSolidBrush(colour);
    win::FillRect(g.dc, &cell, brush);
    win::DeleteObject(brush);
    struct {
        win::BITMAPINFOHEADER header;
        win::RGBQUAD table[16];
    } info{};
    info.header.biSize = 40;
    info.header.biWidth = 8;
    info.header.biHeight = 8;
    info.header.biPlanes = 1;
    info.header.biBitCount = 4;
    info.header.biSizeImage = 32;
    // Eight pixels of 4 bits make 4 bytes, already DWORD-aligned, for each of the 8 rows.
    std::uint8_t rows[32] = {};
    win::GetDIBits(g.dc, g.bitmap, 0, 8, rows, reinterpret_cast<win::BITMAPINFO*>(&info), win::DIB_RGB_COLORS);
    // The display's indices as standard ones, whatever order its table has.
    std::uint8_t standard[16];
    for (int i = 0; i < 16; ++i)
        standard[i] = std::uint8_t(IMAGE_nCouleurStandard(info.table[i].rgbRed, info.table[i].rgbGreen,
                                                          info.table[i].rgbBlue));
    // DIB rows are bottom-up; the pattern is row-major from the top.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // For x = 3, y = 0 this reads byte 29, and the odd x selects its low nibble.
            const std::uint8_t v = rows[(7 - y) * 4 + x / 2];
            const std::uint8_t index = standard[(x & 1) ? v & 0x0F : v >> 4];
            // Index 9 is stored as 0x99, so rewrite can mask out either nibble without shifting.
            out[y * 8 + x] = std::uint8_t(index << 4 | index);
        }
}

int IMAGE_nMotifCouleur(int red, int green, int blue) {
    // Colours with equal high nibbles share one key, so they all get the pattern of whichever was
    // met first since the cache was last emptied.
    red &= ~7, green &= ~7, blue &= ~7;
    const std::uint16_t key = key_of(red, green, blue);
    auto at = std::lower_bound(g.index.begin(), g.index.end(), key,
                               [](const Entree& e, std::uint16_t k) { return e.key < k; });
    if (at != g.index.end() && at->key == key) return at->slot;
    if (int(g.index.size()) >= kMotifsCache) {
        // A full cache starts again.
        g.index.clear();
        g.patterns.clear();
        // Clearing invalidates the insertion point found above, so it is set again.
        at = g.index.begin();
    }
    // Slots follow the order of arrival while the index is sorted by key; the new slot is the old
    // count, which places its pattern at the end of the storage.
    const auto slot = std::uint16_t(g.index.size());
    g.index.insert(at, Entree{key, slot});
    g.patterns.resize(std::size_t(slot + 1) * kTailleMotif);
    IMAGE_vMotifCouleur(g.patterns.data() + std::size_t(slot) * kTailleMotif, red, green, blue);
    return slot;
}

const std::uint8_t* IMAGE_pMotif(int slot) {
    return slot >= 0 && std::size_t(slot + 1) * kTailleMotif <= g.patterns.size()
               ? g.patterns.data() + std::size_t(slot) * kTailleMotif
               : nullptr;
}

win::BOOL IMAGE_bMotifsPalette(win::HDC dc, const std::uint8_t* table, std::uint8_t* out) {
    // Opens and closes the shared surface itself, which also empties the 24-bit cache; `out` must
    // hold 256 x 64 bytes.
    if (!IMAGE_vInitMotifs(dc)) return win::FALSE;
    for (int i = 0; i < 256; ++i)
        IMAGE_vMotifCouleur(out + i * kTailleMotif, table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    IMAGE_vFinMotifs();
    return win::TRUE;
}

std::uint8_t* IMAGE_pReduit16Couleurs(std::uint8_t* record) {
    if (!record || !IMAGE_bGetTrame()) return record;
    std::uint8_t* header = record + c::Entete;
    const int depth = bytes::get_u16(header, bih::Bits);
    const int width = bytes::get_i32(header, bih::Largeur), height = bytes::get_i32(header, bih::Hauteur);
    std::uint8_t* bits = IMAGE_pBits(record);
    // Other depths, and rows stored top-down with a negative height, leave the record as it was.
    if ((depth != 8 && depth != 24) || !bits || width <= 0 || height <= 0) return record;
    const win::HDC screen = win::GetDC(0);
    bool done = false;
    if (depth == 8) {
        std::vector<std::uint8_t> table(256 * kTailleMotif);
        done = IMAGE_bMotifsPalette(screen, record + c::Table, table.data());
        if (done)
            rewrite(bits, width, height, 8,
                    [&](const std::uint8_t* row, int x) { return table.data() + std::size_t(row[x]) * kTailleMotif; });
    } else if (IMAGE_vInitMotifs(screen)) {
        rewrite(bits, width, height, 24, [](const std::uint8_t* row, int x) {
            const std::uint8_t* p = row + 3 * x;
            return IMAGE_pMotif(IMAGE_nMotifCouleur(p[2], p[1], p[0]));
        });
        IMAGE_vFinMotifs();
        done = true;
    }
    win::ReleaseDC(0, screen);
    if (!done) return record;
    auto* moved = static_cast<std::uint8_t*>(MEM_pRealloue(record, c::TailleTete + 4 * 16, gmem::MoveableZero));
    if (!moved) return record;
    // The block may have moved, so the header pointer is taken again from the new address.
    header = moved + c::Entete;
    bytes::put_u16(header, bih::Bits, 4);
    bytes::put_u32(header, bih::Compression, 0);
    // Zero colours used means the full 16 entries for a 4-bit image.
    bytes::put_u32(header, bih::CouleursUtilisees, 0);
    bytes::put_u32(header, 36, 0);
    bytes::put_u32(header, bih::TailleImage, std::uint32_t(height) * IMAGE_nTailleLigneCourte(width, 4));
    for (int i = 0; i < 16; ++i) {
        std::uint8_t* e = moved + c::Table + 4 * i;
        const std::uint32_t rgb = kCouleursStandard[i];
        e[0] = std::uint8_t(rgb), e[1] = std::uint8_t(rgb >> 8), e[2] = std::uint8_t(rgb >> 16), e[3] = 0;
    }
    return moved;
}

} // namespace qx
