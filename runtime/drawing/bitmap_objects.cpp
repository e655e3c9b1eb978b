// Bitmap objects (bitmap_objects.h).
#include "drawing/bitmap_objects.h"

#include "drawing/image_draw.h"
#include "drawing/image_saving.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/paint.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

namespace o = objetbitmap;
namespace d = imagedesc;
namespace c = imagechargee;

// Means "no colour" in the colour parameters and "no palette" in a loaded-image record. The
// object's own palette slot uses 0 for none, so the value is converted each time it passes between
// the two.
constexpr std::uint32_t kAucun = 0xFFFFFFFFu;
// Size of a BITMAPINFOHEADER; in a header block the colour table starts right after it.
constexpr std::uint32_t kEnteteInfo = 40;

// The object is a plain byte array whose pointers are kept as 32-bit arena slots, so they must be
// read and written through slot and put_slot, not as native pointers.
std::uint8_t* slot(const OBJETBITMAP* object, std::size_t at) {
    return win::arena::ptr_as<std::uint8_t>(bytes::get_u32(object->b, at));
}
void put_slot(OBJETBITMAP* object, std::size_t at, const void* p) {
    bytes::put_u32(object->b, at, p ? win::arena::slot_of(p) : 0);
}
std::uint8_t* header_of(const OBJETBITMAP* object) {
    return slot(object, o::Entete);
}

// A header block as the GDI calls read it.
void info_of(const std::uint8_t* header, INFOIMAGE* out) {
    *out = INFOIMAGE{};
    std::memcpy(&out->header, header, kEnteteInfo);
    // Capped at the room in `out`, whatever table size the header announces.
    std::memcpy(out->table, header + kEnteteInfo, std::min<unsigned>(IMAGE_nTailleTable(header), sizeof out->table));
}

// Normalised depths of bitmap handles.
unsigned normalised(unsigned depth) {
    // Rounds up to a depth that BMX_pMasqueCouleur can read: 2 gives 4, 5 gives 8, and 16 and 32
    // both give 24.
    return depth >= 9 ? 24u : depth >= 5 ? 8u : depth >= 2 ? 4u : 1u;
}

// A COLORREF has red in its low byte, while the mask code packs the blue, green, red bytes of a
// DIB with red on top. Pure red, 0x0000FF, becomes 0xFF0000.
win::COLORREF rgb_of(win::COLORREF colour) {
    return win::GetRValue(colour) << 16 | win::GetGValue(colour) << 8 | win::GetBValue(colour);
}

void build_colour_mask(OBJETBITMAP* object, win::COLORREF colour) {
    if (colour == kAucun) return;
    // When no mask can be built the object simply stays without one and is drawn opaque.
    // MasqueCouleur marks the mask as a block of its own, which BMX_bLibereObjet must free.
    if (std::uint8_t* mask = BMX_pMasqueCouleur(object, rgb_of(colour))) {
        put_slot(object, o::BitsMasque, mask);
        object->b[o::ProfondeurMasque] = 1;
        object->b[o::SourceMasque] = o::MasqueCouleur;
    }
}

// A loaded-image record over the object's header and bits, for the display
// modes; it borrows the bits, which stay the object's.
class ChargeeEmpruntee {
public:
    explicit ChargeeEmpruntee(const OBJETBITMAP* object) {
        const std::uint8_t* header = header_of(object);
        // Without a header or memory the record stays null; get() then gives null and
        // BMX_bDessineObjet reports failure.
        r_ = header ? IMAGE_pAlloueChargee(bytes::get_u16(header, bih::Bits)) : nullptr;
        if (!r_) return;
        std::memcpy(r_ + c::Entete, header, kEnteteInfo + IMAGE_nTailleTable(header));
        bytes::put_u32(r_, c::Bits, bytes::get_u32(object->b, o::Bits));
        const std::uint32_t palette = bytes::get_u32(object->b, o::Palette);
        bytes::put_u32(r_, c::Palette, palette ? palette : kAucun);
    }
    ~ChargeeEmpruntee() {
        if (!r_) return;
        // The bits slot is emptied first, so that releasing the record cannot free bits that
        // belong to the object.
        bytes::put_u32(r_, c::Bits, 0);
        IMAGE_vLibereChargee(r_);
    }
    // A copy would release the same record a second time.
    ChargeeEmpruntee(const ChargeeEmpruntee&) = delete;
    ChargeeEmpruntee& operator=(const ChargeeEmpruntee&) = delete;
    const std::uint8_t* get() const { return r_; }

private:
    std::uint8_t* r_ = nullptr;
};

win::HBITMAP mask_bitmap(win::HDC dc, const OBJETBITMAP* object) {
    const std::uint8_t* bits = slot(object, o::BitsMasque);
    // No mask bits means no mask bitmap, and the 0 returned makes the drawing go on without a
    // mask. The header is a temporary block, freed as soon as `info` holds its contents.
    std::uint8_t* header = bits ? BMX_pEnteteMasque(object) : nullptr;
    if (!header) return 0;
    INFOIMAGE info;
    info_of(header, &info);
    MEM_Libere(header);
    return win::CreateDIBitmap(dc, &info.header, win::CBM_INIT, bits, info.info(), win::DIB_RGB_COLORS);
}

// Plays the metafile so that its `source` part falls on the destination.
win::BOOL play_metafile(win::HDC dc, const OBJETBITMAP* object, const win::RECT& destination, const win::RECT& source,
                        int mode) {
    int w = 0, h = 0;
    // The result is not tested: on failure w and h keep their 0 and the check below refuses them.
    BMX_bGetTaille(object, &w, &h);
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return win::FALSE;
    const int dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    // The whole picture is enlarged until its source part has the destination's size, then shifted
    // so that this part lands there. With w 100, source 25 to 75 and a destination 200 wide at
    // left 10, scaled_w is 200 x 100 / 50 = 400 and left is 10 - 25 x 400 / 100 = -90, which puts
    // source column 25 at 10 and column 75 at 210. The products are made in 64 bits so that they
    // cannot overflow.
    const int scaled_w = int(std::int64_t(dw) * w / sw), scaled_h = int(std::int64_t(dh) * h / sh);
    const int left = destination.left - int(std::int64_t(source.left) * scaled_w / w);
    const int top = destination.top - int(std::int64_t(source.top) * scaled_h / h);
    const int saved = win::SaveDC(dc);
    // The picture is played whole, so what lies outside the source part must be clipped away.
    // RestoreDC takes this clip off again.
    win::IntersectClipRect(dc, destination.left, destination.top, destination.right, destination.bottom);
    const win::BOOL played = WMF_bPlace(dc, bytes::get_u32(object->b, o::Handle), w, h,
                                        bytes::get_i16(object->b, o::OrigineX), bytes::get_i16(object->b, o::OrigineY),
                                        win::RECT{left, top, left + scaled_w, top + scaled_h}, mode,
                                        mode == affichage::ProportionnelCentre);
    win::RestoreDC(dc, saved);
    return played;
}

} // namespace

win::BOOL BMX_bGetTaille(const OBJETBITMAP* object, int* width, int* height) {
    if (!object) return win::FALSE;
    const win::HBITMAP attached = bytes::get_u32(object->b, o::Handle);
    // An attached bitmap is asked for its own size. A metafile handle cannot be, so its size comes
    // from the header, as it does for an object with no handle.
    if (attached && bytes::get_u16(object->b, o::Genre) != d::GenreMetafichier) {
        win::BITMAP bm{};
        if (win::GetObjectA(attached, sizeof bm, &bm) != int(sizeof bm)) return win::FALSE;
        *width = bm.bmWidth, *height = bm.bmHeight;
        return win::TRUE;
    }
    const std::uint8_t* header = header_of(object);
    if (!header) return win::FALSE;
    *width = bytes::get_i32(header, bih::Largeur), *height = bytes::get_i32(header, bih::Hauteur);
    return win::TRUE;
}

// Builds a one-bit mask with a 1 for each pixel of the colour `rgb` (red in the high byte). The
// block is the caller's, to be freed with MEM_Libere; null comes back without header or bits, for
// a size that is not positive, for another depth than 1, 4, 8 or 24, or when memory runs out.
std::uint8_t* BMX_pMasqueCouleur(const OBJETBITMAP* object, std::uint32_t rgb) {
    const std::uint8_t* header = object ? header_of(object) : nullptr;
    const std::uint8_t* bits = object ? slot(object, o::Bits) : nullptr;
    if (!header || !bits) return nullptr;
    const std::int32_t w = bytes::get_i32(header, bih::Largeur), h = bytes::get_i32(header, bih::Hauteur);
    const unsigned depth = bytes::get_u16(header, bih::Bits);
    if (w <= 0 || h <= 0 || (depth != 1 && depth != 4 && depth != 8 && depth != 24)) return nullptr;
    // Mask and image have different row lengths, since the rows of a DIB are padded. The rows keep
    // the order of the image's, so mask and bits match line for line.
    const std::uint64_t mask_row = BMP_nTailleLigne(std::uint32_t(w), 1, 1);
    const std::uint64_t row = BMP_nTailleLigne(std::uint32_t(w), depth, 1);
    auto* mask = static_cast<std::uint8_t*>(MEM_pAlloue(std::uint32_t(mask_row * std::uint64_t(h)), gmem::FixedZero));
    if (!mask) return nullptr;
    if (depth == 1) {
        // One-bit bits already have the layout of a mask and are copied as they are; the colour
        // plays no part.
        std::memcpy(mask, bits, std::size_t(mask_row * std::uint64_t(h)));
        return mask;
    }
    const std::uint8_t* table = header + kEnteteInfo;
    const unsigned entries = IMAGE_nCouleursDIB(header);
    // Compares colours, not indexes, so if several table entries hold the same colour they all
    // match. An index beyond the table matches nothing.
    auto entry_is = [&](unsigned i) {
        const std::uint8_t* e = table + 4 * i;
        return i < entries && (std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0]) == rgb;
    };
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* p = bits + std::uint64_t(y) * row;
        std::uint8_t* m = mask + std::uint64_t(y) * mask_row;
        for (std::int32_t x = 0; x < w; ++x) {
            // At 4 bits the even pixel is in the high half of the byte: x = 5 reads the low half
            // of byte 2.
            bool same;
            if (depth == 24)
                same = (std::uint32_t(p[3 * x + 2]) << 16 | std::uint32_t(p[3 * x + 1]) << 8 | p[3 * x]) == rgb;
            else if (depth == 8)
                same = entry_is(p[x]);
            else
                same = entry_is((x & 1) ? p[x / 2] & 0x0F : p[x / 2] >> 4);
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (same) m[x / 8] = std::uint8_t(m[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return mask;
}

std::uint8_t* BMX_pEnteteMasque(const OBJETBITMAP* object) {
    const std::uint8_t* header = object ? header_of(object) : nullptr;
    if (!header) return nullptr;
    // A depth of 0, as in an object just cleared, counts as 1.
    const unsigned depth = object->b[o::ProfondeurMasque] ? object->b[o::ProfondeurMasque] : 1;
    const unsigned entries = BMP_nCouleurs(depth);
    auto* out = static_cast<std::uint8_t*>(MEM_pAlloue(kEnteteInfo + 4 * entries, gmem::FixedZero));
    if (!out) return nullptr;
    std::memcpy(out, header, kEnteteInfo);
    bytes::put_u16(out, bih::Bits, std::uint16_t(depth));
    // Recomputed because the copied size is that of the image's depth, not of the mask's.
    bytes::put_u32(out, bih::TailleImage,
                   std::uint32_t(BMP_nTailleLigne(bytes::get_u32(out, bih::Largeur), depth, 1) *
                                 bytes::get_u32(out, bih::Hauteur)));
    bytes::put_u32(out, bih::CouleursUtilisees, 0);
    // Offsets 24, 28 and 36 are the two resolutions and the number of important colours of a
    // BITMAPINFOHEADER; 0 leaves them unspecified.
    bytes::put_u32(out, 24, 0);
    bytes::put_u32(out, 28, 0);
    bytes::put_u32(out, 36, 0);
    // Entry 0 is already black from the zeroed block, so a set mask bit becomes white. A 4-bit
    // mask takes the image's own table, at most 16 entries of 4 bytes.
    if (depth == 1)
        bytes::put_u32(out, kEnteteInfo + 4, 0x00FFFFFF);
    else if (depth == 4)
        std::memcpy(out + kEnteteInfo, header + kEnteteInfo, std::min<unsigned>(64, IMAGE_nTailleTable(header)));
    return out;
}

// The caller owns the bitmap returned and must delete it. It is made from the bits alone; the
// object's mask is not applied.
win::HBITMAP BMX_hCreeBitmap(const OBJETBITMAP* object) {
    if (!object || bytes::get_u16(object->b, o::Genre) == d::GenreMetafichier) return 0;
    const std::uint8_t* header = header_of(object);
    const std::uint8_t* bits = slot(object, o::Bits);
    if (!header || !bits) return 0;
    INFOIMAGE info;
    info_of(header, &info);
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bm = win::CreateDIBitmap(screen, &info.header, win::CBM_INIT, bits, info.info(),
                                                win::DIB_RGB_COLORS);
    win::ReleaseDC(0, screen);
    return bm;
}

win::BOOL BMX_bChargeObjet(const void* name_or_block, std::int32_t size, OBJETBITMAP* object,
                           win::COLORREF transparent) {
    if (!object) return win::FALSE;
    // Clears without freeing, so an object already in use must go through BMX_bLibereObjet first.
    std::memset(object->b, 0, sizeof object->b);
    if (!name_or_block) return win::FALSE;
    IMAGEDESC image{};
    IMAGE_vInit(&image, name_or_block, -1, size);
    const int kind = IMAGE_nGenre(&image);
    if (kind < 0 || kind == d::GenreAucune) return win::FALSE;
    std::int32_t origin[2] = {0, 0};
    // A size of -1 means a name, read back from the descriptor that IMAGE_vInit has filled;
    // otherwise the argument is a block in memory of that size.
    const void* source = size == -1 ? static_cast<const void*>(image.b + d::Nom) : name_or_block;
    // Messages are silenced just for the reading of a name, and the earlier setting is put back at
    // once, before the result is tested.
    const win::BOOL shown = size == -1 ? MSG_bSetAffichage(win::FALSE) : win::FALSE;
    std::uint8_t* r = IMAGE_pLitImage(source, kind, -1, charge::SansMessage, size, origin, &image);
    if (size == -1) MSG_bSetAffichage(shown);
    if (!r) return win::FALSE;
    if (transparent != kAucun) IMAGE_vSetCouleurTransparente(&image, transparent);
    // Taken from the descriptor rather than the parameter, so a transparent colour it already
    // carries still counts when the caller gives none.
    const win::COLORREF key = bytes::get_u32(image.b, d::Transparente);

    const bool metafile = kind == d::GenreMetafichier;
    const unsigned depth = bytes::get_u16(r, c::Entete + bih::Bits);
    // A metafile has no colour table. With 256 colours the block is 40 + 4 x 256 = 1064 bytes.
    const std::uint32_t header_size = kEnteteInfo + (metafile ? 0 : 4 * BMP_nCouleurs(depth));
    auto* header = static_cast<std::uint8_t*>(MEM_pAlloue(header_size, gmem::FixedZero));
    std::uint8_t* bits = IMAGE_pBits(r);
    // The image library's bits become the runtime's, so that the object
    // frees its blocks alike whatever read them.
    const bool library = kind > d::GenreMetafichier;
    if (library && bits) {
        const std::uint32_t n = bytes::get_u32(r, c::Entete + bih::TailleImage);
        // One byte is asked for even when the announced size is 0, so that null can only mean a
        // lack of memory; the check below then drops the load.
        auto* own = static_cast<std::uint8_t*>(MEM_pAlloue(n ? n : 1, gmem::FixedZero));
        if (own) std::memcpy(own, bits, n);
        bits = own;
    }
    const std::uint32_t palette = IMAGE_hCreePalette(r);
    bytes::put_u32(object->b, o::Palette, palette == kAucun ? 0 : palette);
    win::HMETAFILE handle = 0;
    // The metafile handle is made only when both blocks exist, so the failure branch below has no
    // handle to delete.
    if (header && bits) {
        std::memcpy(header, r + c::Entete, header_size);
        if (metafile) handle = WMF_hDepuisBloc(bits);
    }
    // Must be read before the record is released just below.
    std::uint8_t* own_mask = library ? nullptr : IMAGE_pMasque(r);
    if (library) {
        IMAGE_vLibereDonnees(kind, r, IMAGE_pBits(r));
    } else {
        // The bits now belong to the object, so the slot is emptied before the record is released.
        bytes::put_u32(r, c::Bits, 0);
        IMAGE_vLibereChargee(r);
    }
    // Undoes all that was made so far and leaves the object zeroed, so that a later release finds
    // nothing in it.
    if (!header || !bits || (metafile && !handle)) {
        MEM_Libere(header);
        MEM_Libere(bits);
        if (const std::uint32_t p = bytes::get_u32(object->b, o::Palette)) win::DeleteObject(p);
        std::memset(object->b, 0, sizeof object->b);
        return win::FALSE;
    }
    put_slot(object, o::Entete, header);
    put_slot(object, o::Bits, bits);
    bytes::put_u32(object->b, o::Handle, handle);
    bytes::put_u16(object->b, o::Genre, std::uint16_t(kind));
    bytes::put_i16(object->b, o::OrigineX, std::int16_t(origin[0]));
    bytes::put_i16(object->b, o::OrigineY, std::int16_t(origin[1]));
    object->b[o::ProfondeurMasque] = 1;
    // A mask that came with the image wins over the transparent colour. Marked MasquePropre, it is
    // not freed as a block of its own by BMX_bLibereObjet.
    if (own_mask) {
        put_slot(object, o::BitsMasque, own_mask);
        object->b[o::SourceMasque] = o::MasquePropre;
        object->b[o::ProfondeurMasque] = std::uint8_t(kind == d::GenreIcw ? depth : 1);
    } else if (!metafile) {
        build_colour_mask(object, key);
    }
    return win::TRUE;
}

// Copies the pixels of `bitmap`, which stays the caller's: the Handle slot is left at 0. The
// palette is different: once stored it belongs to the object, and BMX_bLibereObjet deletes it
// unless it is the default one.
win::BOOL BMX_bSetHandleObjet(OBJETBITMAP* object, win::HBITMAP bitmap, win::HPALETTE palette,
                              win::COLORREF transparent) {
    if (!object) return win::FALSE;
    std::memset(object->b, 0, sizeof object->b);
    win::BITMAP bm{};
    if (!bitmap || win::GetObjectA(bitmap, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return win::FALSE;
    if (!palette) palette = win::GetStockObject(win::DEFAULT_PALETTE);
    // Planes count too: 4 planes of 1 bit make a depth of 4.
    const unsigned depth = normalised(unsigned(bm.bmPlanes) * unsigned(bm.bmBitsPixel));
    const std::uint32_t header_size = kEnteteInfo + 4 * BMP_nCouleurs(depth);
    const std::uint64_t image = BMP_nTailleLigne(std::uint32_t(bm.bmWidth), depth, 1) * std::uint64_t(bm.bmHeight);
    // Computed in 64 bits and refused here, before the size is cut to the 32 bits that the
    // allocation takes.
    if (image > 0x7FFFFFF0u) return win::FALSE;
    auto* header = static_cast<std::uint8_t*>(MEM_pAlloue(header_size, gmem::FixedZero));
    auto* bits = static_cast<std::uint8_t*>(MEM_pAlloue(std::uint32_t(image ? image : 1), gmem::FixedZero));
    if (!header || !bits) {
        MEM_Libere(header);
        MEM_Libere(bits);
        return win::FALSE;
    }
    INFOIMAGE info{};
    info.header.biSize = kEnteteInfo;
    info.header.biWidth = bm.bmWidth;
    info.header.biHeight = bm.bmHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = std::uint16_t(depth);
    info.header.biSizeImage = std::uint32_t(image);
    const win::HDC screen = win::GetDC(0);
    const win::HPALETTE previous = win::SelectPalette(screen, palette, win::FALSE);
    win::RealizePalette(screen);
    // GetDIBits needs a bitmap that is not selected into a device context. It also fills the
    // colour table in `info`, so header and table are copied to the object after this call.
    const int rows = win::GetDIBits(screen, bitmap, 0, win::UINT(bm.bmHeight), bits,
                                    reinterpret_cast<win::BITMAPINFO*>(&info), win::DIB_RGB_COLORS);
    if (previous) win::SelectPalette(screen, previous, win::TRUE);
    win::ReleaseDC(0, screen);
    std::memcpy(header, &info.header, kEnteteInfo);
    std::memcpy(header + kEnteteInfo, info.table, header_size - kEnteteInfo);
    put_slot(object, o::Entete, header);
    put_slot(object, o::Bits, bits);
    bytes::put_u32(object->b, o::Palette, palette);
    object->b[o::ProfondeurMasque] = 1;
    build_colour_mask(object, transparent);
    // By now the object holds its blocks and the palette even if no row was read, so it needs
    // BMX_bLibereObjet after this FALSE as well.
    return rows > 0 ? win::TRUE : win::FALSE;
}

win::BOOL BMX_bDessineObjet(win::HDC dc, OBJETBITMAP* object, const win::RECT* destination, const win::RECT* paint,
                            const win::RECT* source, win::HBRUSH brush, int mode) {
    int w = 0, h = 0;
    if (!object || !destination || !BMX_bGetTaille(object, &w, &h)) return win::FALSE;
    const win::RECT dest = *destination;
    win::RECT area = paint ? *paint : dest;
    // Painting never leaves the destination, whatever paint rectangle is given.
    GDI_vIntersecte(&area, &dest);
    win::RECT from = source ? *source : win::RECT{0, 0, w, h};
    if (from.left > w || from.top > h) return win::FALSE;
    const win::RECT whole{0, 0, w, h};
    GDI_vIntersecte(&from, &whole);
    // Nothing to read or to paint gives FALSE before the device context is touched.
    if (from.right <= from.left || from.bottom <= from.top || area.right <= area.left || area.bottom <= area.top)
        return win::FALSE;
    const int saved = win::SaveDC(dc);
    // Filled before the image, so that the brush shows wherever the mask lets the background
    // through.
    if (brush) win::FillRect(dc, &area, brush);
    win::BOOL drawn;
    if (bytes::get_u16(object->b, o::Genre) == d::GenreMetafichier) {
        drawn = play_metafile(dc, object, dest, source ? from : whole, mode);
    } else {
        const ChargeeEmpruntee record(object);
        MemDc held(dc), mask(dc);
        // Neither BMX_bChargeObjet nor BMX_bSetHandleObjet stores a handle for a bitmap, so after
        // them the drawing rests on the record, not on this context.
        const win::HDC source_dc = held.select(bytes::get_u32(object->b, o::Handle), false) ? held.get() : 0;
        const win::HDC mask_dc = mask.select(mask_bitmap(dc, object), true) ? mask.get() : 0;
        const win::HPALETTE previous = IMAGE_hSelectPalette(dc, 0, bytes::get_u32(object->b, o::Palette));
        // Without a record nothing is drawn and the result is FALSE, but the palette and the
        // context are still restored. Modes above ProportionnelCentre are drawn as Normal.
        drawn = record.get() && IMAGE_bAfficheSource(dc,
                                                     SOURCEIMAGE{record.get(), source_dc, from.left, from.top,
                                                                 from.right - from.left, from.bottom - from.top,
                                                                 mask_dc, object->b[o::Grise] ? win::TRUE : win::FALSE},
                                                     mode > affichage::ProportionnelCentre ? affichage::Normal : mode,
                                                     dest, area, 0, 0, 0);
        IMAGE_vRestaurePalette(dc, 0, previous);
    }
    win::RestoreDC(dc, saved);
    return drawn;
}

win::BOOL BMX_bLibereObjet(OBJETBITMAP* object) {
    if (!object) return win::FALSE;
    bool ok = true;
    const win::HGDIOBJ handle = bytes::get_u32(object->b, o::Handle);
    if (handle) {
        ok = (bytes::get_u16(object->b, o::Genre) == d::GenreMetafichier ? win::DeleteMetaFile(handle)
                                                                           : win::DeleteObject(handle)) != win::FALSE;
    }
    // Every block is freed and its slot cleared at once, so that a release
    // tried again after a failed deletion frees nothing twice.
    MEM_Libere(slot(object, o::Bits));
    // Only a mask built from a colour is a block made for the object alone.
    if (object->b[o::SourceMasque] == o::MasqueCouleur) MEM_Libere(slot(object, o::BitsMasque));
    const win::HPALETTE palette = bytes::get_u32(object->b, o::Palette);
    // The stock palette is shared and must stay. DeleteObject comes before `ok` in the test, so
    // the palette is deleted even when the handle's deletion has failed.
    if (palette && palette != win::GetStockObject(win::DEFAULT_PALETTE)) ok = win::DeleteObject(palette) && ok;
    MEM_Libere(header_of(object));
    std::memset(object->b, 0, sizeof object->b);
    // FALSE tells that a GDI deletion failed; the object is empty all the same.
    return ok ? win::TRUE : win::FALSE;
}

} // namespace qx
