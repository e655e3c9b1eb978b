// Saving images (image_saving.h).
#include "drawing/image_saving.h"

#include "drawing/image_fields.h"
#include "drawing/image_library.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_images.h"
#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/numbered_files.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "win/paint.h"
#include "windows/object_names.h"

#include <algorithm>
#include <cstring>

namespace qx {

// Turns bitmaps into device-independent ones and writes them to files, with bSauveImage joining
// the steps. It borrows or builds the field's surface, then takes one of two paths: formats 10 and
// 11 go as a packed 24-bit global block to IMAGE_bConvertit, while other formats get a separate
// header block and bits, reduced to 16 colours on request, which IMAGE_bEcritBmp writes for format
// 0. The conversion functions hand their blocks over to the caller, who must free them. The order
// of this colour table fixes what the 4-bit indices mean, both here and in the reduction for
// 16-colour screens.
const std::uint32_t kCouleursStandard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                             0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

namespace {

constexpr std::size_t kEnteteFichier = 14, kEnteteInfo = 40;
// Bits are written in pieces of this size, so that each count fits the 16-bit length given to
// BIB_bEcrit.
constexpr unsigned kMorceau = 4096;
constexpr unsigned kModeLectureEcriture = 15;

// The 14-byte file header of a bitmap file whose bits start at `offset`.
void file_header(std::uint8_t out[kEnteteFichier], std::uint32_t offset, std::uint32_t image_size) {
    // Also zeroes the two reserved words at offsets 6 and 8.
    std::memset(out, 0, kEnteteFichier);
    // Stored low byte first, this is the "BM" signature that opens a bitmap file.
    bytes::put_u16(out, 0, 0x4D42);
    bytes::put_u32(out, 2, offset + image_size);
    bytes::put_u32(out, 10, offset);
}

// The table entry (RGBQUAD) of a 0x00RRGGBB colour.
void put_entry(std::uint8_t* at, std::uint32_t rgb) {
    // An RGBQUAD is ordered blue, green, red, reserved: 0xFF0000 becomes the bytes 0, 0, 255, 0.
    at[0] = std::uint8_t(rgb), at[1] = std::uint8_t(rgb >> 8), at[2] = std::uint8_t(rgb >> 16), at[3] = 0;
}

// A freshly made or an existing surface of an image field, released at the
// end of a save when the save made it.
class SurfaceDeSauvegarde {
public:
    explicit SurfaceDeSauvegarde(CHAMPOBJET* f) : record_(CHAMP_pGetDescImage(f)) {
        if (!record_) return;
        // A surface is made only when the record holds no bitmap, and made_ records that, so the
        // destructor leaves alone a surface that existed before the save.
        if (!bytes::get_u32(record_, surface_image::Bitmap)) made_ = DESSIN_bPrepareBitmap(f) != 0;
    }
    ~SurfaceDeSauvegarde() {
        if (made_) DESSIN_bLibereBitmap(record_);
    }
    // A copy would release the same surface a second time.
    SurfaceDeSauvegarde(const SurfaceDeSauvegarde&) = delete;
    SurfaceDeSauvegarde& operator=(const SurfaceDeSauvegarde&) = delete;
    // Read from the record at each call, so a bitmap put there during construction is seen.
    win::HBITMAP bitmap() const { return record_ ? bytes::get_u32(record_, surface_image::Bitmap) : 0; }
    std::uint8_t* record() const { return record_; }

private:
    std::uint8_t* record_;
    bool made_ = false;
};

// Rewrites an 8 or 24-bit DIB as 4 bits of the standard colours in place
// (the rows only shrink); the header block becomes 40 bytes and the table.
void reduce_to_standard(std::uint8_t* header, std::uint8_t* bits) {
    // Both callers' values come from IMAGE_pBitmapVersDIB, which refuses a width or height of 0 or
    // less.
    const std::int32_t width = bytes::get_i32(header, bih::Largeur);
    const std::int32_t height = bytes::get_i32(header, bih::Hauteur);
    const unsigned depth = bytes::get_u16(header, bih::Bits);
    const std::uint64_t from_row = BMP_nTailleLigne(std::uint32_t(width), depth, 1);
    const std::uint64_t to_row = BMP_nTailleLigne(std::uint32_t(width), 4, 1);
    const std::uint8_t* table = header + kEnteteInfo;
    std::uint8_t index_of[256] = {};
    // The old table must be mapped before anything else, since the 16 standard entries are written
    // over its start at the end. Each of the 256 indices is matched once here instead of once a
    // pixel.
    if (depth == 8)
        for (unsigned i = 0; i < 256; ++i)
            index_of[i] = std::uint8_t(IMAGE_nCouleurStandard(table[i * 4 + 2], table[i * 4 + 1], table[i * 4]));
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = bits + std::uint64_t(y) * from_row;
        std::uint8_t* to = bits + std::uint64_t(y) * to_row;
        for (std::int32_t x = 0; x < width; ++x) {
            // An 8-bit pixel is one byte, a 24-bit pixel three bytes in blue, green, red order.
            const std::uint8_t* p = from + (depth == 8 ? x : x * 3);
            const std::uint8_t index = depth == 8 ? index_of[*p] : std::uint8_t(IMAGE_nCouleurStandard(p[2], p[1], p[0]));
            std::uint8_t& byte = to[x / 2];
            // An even pixel sets the whole byte and an odd one fills its low nibble: indices 9
            // then 12 give 0x90, then 0x9C. The source pixel has been read by then, so overwriting
            // it in place does no harm.
            byte = (x & 1) ? std::uint8_t((byte & 0xF0) | index) : std::uint8_t(index << 4);
        }
        std::memset(to + (width + 1) / 2, 0, std::size_t(to_row - std::uint64_t((width + 1) / 2)));
    }
    bytes::put_u16(header, bih::Bits, 4);
    // The writers take the amount of bits to write from this field, so it must shrink with the
    // rows.
    bytes::put_u32(header, bih::TailleImage, std::uint32_t(to_row * std::uint64_t(height)));
    bytes::put_u32(header, bih::CouleursUtilisees, 0);
    for (unsigned i = 0; i < 16; ++i) put_entry(header + kEnteteInfo + i * 4, kCouleursStandard[i]);
}

// The loaded image's palette, or 0.
win::HPALETTE palette_of(std::uint8_t* record) {
    const std::uint8_t* loaded = IMAGE_pChargee(reinterpret_cast<IMAGEDESC*>(record + descimage::Image));
    const std::uint32_t p = loaded ? bytes::get_u32(loaded, imagechargee::Palette) : 0;
    // 0xFFFFFFFF in the record counts as having no palette, like 0.
    return p != 0xFFFFFFFFu ? p : 0;
}

} // namespace

int IMAGE_nCouleurStandard(int red, int green, int blue) {
    int best = 0;
    // A negative distance marks that nothing has been compared yet, so the first colour is always
    // taken.
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = kCouleursStandard[i];
        // For (200, 200, 200), index 8 (192 on each component) gives 3 x 64 = 192 and white gives
        // 3 x 3025 = 9075, so 8 is returned.
        const long dr = red - int(c >> 16 & 0xFF), dg = green - int(c >> 8 & 0xFF), db = blue - int(c & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) best = i, best_distance = distance;
    }
    return best;
}

unsigned IMAGE_nCouleursDIB(const std::uint8_t* header) {
    if (!header) return 0;
    // A 12-byte core header has 16-bit dimensions, which puts its bit count at offset 10, and it
    // has no field for colours used.
    if (bytes::get_u32(header, bih::Taille) == 12) return BMP_nCouleurs(bytes::get_u16(header, 10));
    if (const std::uint32_t used = bytes::get_u32(header, bih::CouleursUtilisees)) return used;
    return BMP_nCouleurs(bytes::get_u16(header, bih::Bits));
}

unsigned IMAGE_nTailleTable(const std::uint8_t* header) {
    if (!header) return 0;
    // A full 8-bit table takes 256 x 4 = 1024 bytes, or 768 behind a core header.
    return IMAGE_nCouleursDIB(header) * (bytes::get_u32(header, bih::Taille) == 12 ? 3u : 4u);
}

std::uint8_t* IMAGE_pBitmapVersDIB(win::HWND window, win::HBITMAP bitmap, std::uint8_t** bits,
                                   std::uint32_t* header_size) {
    win::BITMAP bm{};
    // GetObjectA must return the full BITMAP size, which rejects null handles and other kinds of
    // object.
    if (!bits || win::GetObjectA(bitmap, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    // Planes and bits per pixel are multiplied, so 4 planes of 1 bit count as 4 bits; a 16 or
    // 32-bit bitmap is read as 24.
    const unsigned product = unsigned(bm.bmPlanes) * unsigned(bm.bmBitsPixel);
    const unsigned depth = product > 8 ? 24u : product;
    // 1-bit bitmaps get room for their two table entries too.
    const unsigned entries = BMP_nCouleurs(depth);
    const std::uint32_t size = std::uint32_t(kEnteteInfo + 4 * entries);
    // Computed in 64 bits, so a huge bitmap is caught by the test below instead of wrapping to a
    // small allocation.
    const std::uint64_t image = BMP_nTailleLigne(std::uint32_t(bm.bmWidth), depth, 1) * std::uint64_t(bm.bmHeight);
    if (image + 1 > 0xFFFFFFF0u) return nullptr;
    auto* header = static_cast<std::uint8_t*>(MEM_pAlloue(size, gmem::FixedZero));
    auto* data = static_cast<std::uint8_t*>(MEM_pAlloue(std::uint32_t(image + 1), gmem::FixedZero));
    if (!header || !data) {
        MEM_Libere(header);
        MEM_Libere(data);
        return nullptr;
    }
    bytes::put_u32(header, bih::Taille, kEnteteInfo);
    bytes::put_u32(header, bih::Largeur, std::uint32_t(bm.bmWidth));
    bytes::put_u32(header, bih::Hauteur, std::uint32_t(bm.bmHeight));
    bytes::put_u16(header, bih::Plans, 1);
    bytes::put_u16(header, bih::Bits, std::uint16_t(depth));
    bytes::put_u32(header, bih::TailleImage, std::uint32_t(image));
    const win::HDC dc = win::GetDC(window);
    win::HPALETTE previous = 0;
    if (entries == 256 && IMAGE_hPaletteIdentite()) {
        // Selected and realised before the reads that follow, because GetNearestColor and
        // GetDIBits work through the palette held by the DC.
        previous = win::SelectPalette(dc, IMAGE_hPaletteIdentite(), win::FALSE);
        win::RealizePalette(dc);
        for (unsigned i = 0; i < 256; ++i) {
            const win::COLORREF c = win::GetNearestColor(dc, win::PALETTEINDEX(std::uint16_t(i)));
            put_entry(header + kEnteteInfo + i * 4, win::GetRValue(c) << 16 | win::GetGValue(c) << 8 | win::GetBValue(c));
        }
    } else if (entries == 16) {
        for (unsigned i = 0; i < 16; ++i) put_entry(header + kEnteteInfo + i * 4, kCouleursStandard[i]);
    }
    const int rows = win::GetDIBits(dc, bitmap, 0, win::UINT(bm.bmHeight), data,
                                    reinterpret_cast<win::BITMAPINFO*>(header), win::DIB_RGB_COLORS);
    // The window's DC gets its former palette back before it is released.
    if (previous) win::SelectPalette(dc, previous, win::TRUE);
    win::ReleaseDC(window, dc);
    // GetDIBits returns the number of rows copied, 0 meaning failure; `*bits` is then left unset
    // and both blocks are freed here.
    if (rows <= 0) {
        MEM_Libere(header);
        MEM_Libere(data);
        return nullptr;
    }
    *bits = data;
    if (header_size) *header_size = size;
    // On success the caller owns two blocks, this one and `*bits`, and frees each with MEM_Libere.
    return header;
}

win::HGLOBAL IMAGE_hBitmapVersDIB24(win::HBITMAP bitmap, int, win::HPALETTE palette) {
    win::BITMAP bm{};
    if (!bitmap || win::GetObjectA(bitmap, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return 0;
    // A palette is needed even when the image has none, as one is selected into the DC below.
    if (!palette) palette = win::GetStockObject(win::DEFAULT_PALETTE);
    const std::uint64_t image = BMP_nTailleLigne(std::uint32_t(bm.bmWidth), 24, 1) * std::uint64_t(bm.bmHeight);
    // Keeps header and bits together under 2 GB.
    if (kEnteteInfo + image > 0x7FFFFFF0u) return 0;
    const win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, kEnteteInfo + image);
    if (!block) return 0;
    auto* p = static_cast<std::uint8_t*>(win::GlobalLock(block));
    if (!p) {
        win::GlobalFree(block);
        return 0;
    }
    bytes::put_u32(p, bih::Taille, kEnteteInfo);
    bytes::put_u32(p, bih::Largeur, std::uint32_t(bm.bmWidth));
    bytes::put_u32(p, bih::Hauteur, std::uint32_t(bm.bmHeight));
    bytes::put_u16(p, bih::Plans, 1);
    bytes::put_u16(p, bih::Bits, 24);
    bytes::put_u32(p, bih::TailleImage, std::uint32_t(image));
    const win::HDC dc = win::GetDC(0);
    const win::HPALETTE previous = win::SelectPalette(dc, palette, win::FALSE);
    win::RealizePalette(dc);
    // A 24-bit DIB has no colour table, so its bits start right after the 40-byte header.
    const int rows = win::GetDIBits(dc, bitmap, 0, win::UINT(bm.bmHeight), p + kEnteteInfo,
                                    reinterpret_cast<win::BITMAPINFO*>(p), win::DIB_RGB_COLORS);
    if (previous) win::SelectPalette(dc, previous, win::TRUE);
    win::ReleaseDC(0, dc);
    // Unlocked before either outcome: the block is freed on failure, or handed over for the caller
    // to free with GlobalFree.
    win::GlobalUnlock(block);
    if (rows <= 0) {
        win::GlobalFree(block);
        return 0;
    }
    return block;
}

win::BOOL IMAGE_bEcritBmp(const char* name, const std::uint8_t* header, const std::uint8_t* bits,
                          std::uint32_t header_size, int mode) {
    // The header block must hold at least a full BITMAPINFOHEADER, since the image size is read
    // from it.
    if (!name || !header || !bits || header_size < kEnteteInfo) return win::FALSE;
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    std::uint16_t number = 0;
    if (!BIB_bCreeFichier(context, name, &number, mode)) return win::FALSE;
    const std::uint32_t image = bytes::get_u32(header, bih::TailleImage);
    // The bits follow the header block as built, whatever its table.
    std::uint8_t head[kEnteteFichier];
    // The bits start after both headers and the table: at 54 for 24 bits, 118 for 4 bits and 1078
    // for 8 bits.
    file_header(head, std::uint32_t(kEnteteFichier + header_size), image);
    bool ok = BIB_bEcrit(context, number, head, kEnteteFichier) &&
              BIB_bEcrit(context, number, const_cast<std::uint8_t*>(header), std::uint16_t(header_size));
    // 10000 bytes go out as 4096, 4096 and 1808; a failed write ends the loop.
    for (std::uint32_t at = 0; ok && at < image; at += kMorceau)
        ok = BIB_bEcrit(context, number, const_cast<std::uint8_t*>(bits + at),
                        std::uint16_t(std::min<std::uint32_t>(kMorceau, image - at))) != win::FALSE;
    // Reached after a failed write too, so the file is always closed once created.
    BIB_bFerme(context, number);
    return ok ? win::TRUE : win::FALSE;
}

win::BOOL IMAGE_bEcritDIBGlobal(win::HGLOBAL dib, const char* name) {
    if (!dib || !name) return win::FALSE;
    const auto* p = static_cast<const std::uint8_t*>(win::GlobalLock(dib));
    if (!p) return win::FALSE;
    const std::uint64_t held = win::GlobalSize(dib);
    std::uint32_t table = 0;
    // Checked before any header field is read, since a smaller block would not contain them.
    bool ok = held >= kEnteteInfo;
    if (ok) {
        switch (bytes::get_u16(p, bih::Bits)) {
        // Full tables of 2, 16 or 256 entries of 4 bytes are assumed, whatever the header gives as
        // colours used; other depths are refused.
        case 1: table = 8; break;
        case 4: table = 64; break;
        case 8: table = 1024; break;
        case 24: table = 0; break;
        default: ok = false;
        }
    }
    const std::uint32_t offset = std::uint32_t(kEnteteFichier + kEnteteInfo + table);
    // For an 8-bit image of 10000 bytes the file takes 1078 + 10000 = 11078 bytes, so the block
    // must hold 11064, the file without its 14-byte header.
    const std::uint64_t file_size = ok ? std::uint64_t(offset) + bytes::get_u32(p, bih::TailleImage) : 0;
    // The block must hold what the file says it holds.
    ok = ok && file_size - kEnteteFichier <= held;
    std::uint16_t number = 0;
    // Opened after all the checks, so a refused block never touches the file.
    if (ok) ok = FIC_nOuvre(name, kModeLectureEcriture, &number) != win::FALSE;
    if (ok) {
        std::uint8_t head[kEnteteFichier];
        file_header(head, offset, bytes::get_u32(p, bih::TailleImage));
        // Header, table and bits follow one another in a packed DIB, so a single write covers
        // them.
        ok = FIC_bEcrit(number, head, kEnteteFichier) && FIC_bEcrit(number, p, std::uint32_t(file_size - kEnteteFichier));
        FIC_bFerme(number);
    }
    win::GlobalUnlock(dib);
    return ok ? win::TRUE : win::FALSE;
}

win::BOOL IMAGE_bConvertit(win::HGLOBAL dib, const char* name, int format, int option) {
    if (format == -1 || (format >= 1 && format <= 6)) return win::FALSE;
    // Handled before the image library is loaded, so plain bitmap files do not depend on it.
    if (format == format_image::Bmp) return IMAGE_bEcritDIBGlobal(dib, name);
    if (!IMAGE_bChargeModule()) return win::FALSE;
    auto convert = reinterpret_cast<img_entry::Convert>(IMAGE_pEntree("IMG_bConvert"));
    // A missing entry point gives FALSE, and any non-zero result becomes TRUE.
    return convert && convert(dib, name, format, option) ? win::TRUE : win::FALSE;
}

extern "C" win::BOOL bSauveImage(const char* field_name, const char* file_name, int format, int colours,
                                 int option) {
    CHAMPOBJET* f = field_name ? ARBOR_pChercheChamp(field_name) : nullptr;
    if (!CHAMP_pGetDescImage(f) || !file_name) return win::FALSE;
    // Lives until the function returns, so the bitmap stays valid through the conversions and a
    // surface made here is released on every path out.
    const SurfaceDeSauvegarde surface(f);
    if (!surface.bitmap()) return win::FALSE;
    if (format == format_image::Bibliotheque24 || format == format_image::Bibliotheque8) {
        const win::HGLOBAL dib = IMAGE_hBitmapVersDIB24(surface.bitmap(), format == format_image::Bibliotheque24 ? 24 : 8,
                                                         palette_of(surface.record()));
        if (!dib) return win::FALSE;
        const win::BOOL written = IMAGE_bConvertit(dib, file_name, format, option);
        win::GlobalFree(dib);
        return written;
    }
    std::uint8_t* bits = nullptr;
    std::uint32_t header_size = 0;
    std::uint8_t* header = IMAGE_pBitmapVersDIB(f->handle, surface.bitmap(), &bits, &header_size);
    if (!header) return win::FALSE;
    const unsigned depth = bytes::get_u16(header, bih::Bits);
    if (colours == 16 && (depth == 8 || depth == 24)) {
        // The 4-bit header and its 16 entries fit in the block: 8-bit blocks
        // hold 256 entries and 24-bit ones get a new block.
        if (depth == 24) {
            auto* bigger = static_cast<std::uint8_t*>(MEM_pAlloue(kEnteteInfo + 64, gmem::FixedZero));
            if (!bigger) {
                MEM_Libere(header);
                MEM_Libere(bits);
                return win::FALSE;
            }
            // The 40 header bytes are enough, as a 24-bit block has no table and
            // reduce_to_standard fills in the 16 new entries.
            std::memcpy(bigger, header, kEnteteInfo);
            MEM_Libere(header);
            header = bigger;
        }
        reduce_to_standard(header, bits);
        // Must follow the reduction: an 8-bit block shrinks from 1064 used bytes to 104, and this
        // size decides both how much header is written and where the file says the bits start.
        header_size = kEnteteInfo + 64;
    }
    // Formats other than 0 that reach this point write nothing and return FALSE.
    const win::BOOL written =
        format == format_image::Bmp ? IMAGE_bEcritBmp(file_name, header, bits, header_size, -1) : win::FALSE;
    MEM_Libere(header);
    MEM_Libere(bits);
    return written;
}

} // namespace qx
