// Image descriptors, loaded images and their list (images.h).
#include "drawing/images.h"

#include "drawing/bmp_reader.h"
#include "drawing/icon_reader.h"
#include "drawing/image_library.h"
#include "drawing/loaded_image.h"
#include "drawing/pending.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"

#include <cstring>

namespace qx {

namespace {

namespace d = imagedesc;
namespace c = imagechargee;

// Stands for none in several fields: no transparent colour in a descriptor, no palette in a
// record, and no single window in a record's window field.
constexpr std::uint32_t kAucun = 0xFFFFFFFFu;

// Shared by the functions below, set up by IMAGE_bInitPalette and reset by IMAGE_vFinPalette.
// Outside that span head is null, a case that link_after_head and IMAGE_nImagesListe handle.
struct State {
    ECRANIMAGES screen;
    win::HPALETTE identity = 0;
    std::uint8_t* head = nullptr; // the list head: a zeroed record linked to itself
    // Allocated by the first IMAGE_hCreePalette that needs it, then reused for later images until
    // IMAGE_vFinPalette.
    std::uint8_t* palette_work = nullptr;
    bool dithering = false;
};
State st;

std::uint8_t* record_at(std::uint32_t slot) {
    return win::arena::ptr_as<std::uint8_t>(slot);
}
std::uint8_t* next_of(const std::uint8_t* r) {
    return record_at(bytes::get_u32(r, c::Suivant));
}
std::uint8_t* previous_of(const std::uint8_t* r) {
    return record_at(bytes::get_u32(r, c::Precedent));
}

// A record linked to itself is in no list, yet unlink can run on it without touching another
// record. Images loaded from memory blocks stay in this state.
void link_self(std::uint8_t* r) {
    const std::uint32_t self = win::arena::slot_of(r);
    bytes::put_u32(r, c::Suivant, self);
    bytes::put_u32(r, c::Precedent, self);
}

void link_after_head(std::uint8_t* r) {
    if (!st.head) {
        link_self(r);
        return;
    }
    // The old first record is fetched before the head's link is overwritten. In an empty list it
    // is the head itself, and the four writes then make a ring of two.
    std::uint8_t* after = next_of(st.head);
    bytes::put_u32(r, c::Suivant, win::arena::slot_of(after));
    bytes::put_u32(r, c::Precedent, win::arena::slot_of(st.head));
    bytes::put_u32(after, c::Precedent, win::arena::slot_of(r));
    bytes::put_u32(st.head, c::Suivant, win::arena::slot_of(r));
}

void unlink(std::uint8_t* r) {
    std::uint8_t* next = next_of(r);
    std::uint8_t* previous = previous_of(r);
    if (!next || !previous)
        return;
    bytes::put_u32(previous, c::Suivant, win::arena::slot_of(next));
    bytes::put_u32(next, c::Precedent, win::arena::slot_of(previous));
    // Linking the record to itself again drops its pointers to former neighbours, so a second
    // unlink cannot disturb the list.
    link_self(r);
}

void measure_screen() {
    // Defaults go in first, so they remain when no screen context can be had.
    st.screen = ECRANIMAGES{};
    win::HDC dc = win::GetDC(0);
    if (!dc)
        return;
    const int size = win::GetDeviceCaps(dc, win::SIZEPALETTE);
    const int reserved = win::GetDeviceCaps(dc, win::NUMRESERVED);
    st.screen.palette_device = (win::GetDeviceCaps(dc, win::RASTERCAPS) & win::RC_PALETTE) && size > reserved;
    // A palette of 256 entries with 20 reserved leaves 236 for images. Devices that report no more
    // entries than they reserve get 0 instead of a negative number.
    st.screen.free_entries = size > reserved ? size - reserved : 0;
    st.screen.large_fonts = win::GetDeviceCaps(dc, win::LOGPIXELSY) != 96;
    const int depth = win::GetDeviceCaps(dc, win::BITSPIXEL) * win::GetDeviceCaps(dc, win::PLANES);
    // A depth of 8 gives 256 colours and 24 gives 16777216. From 32 bits on the shift would exceed
    // the type's width, so the largest value stands in.
    st.screen.colours = depth >= 32 ? 0xFFFFFFFFu : (1u << depth);
    win::ReleaseDC(0, dc);
}

// A LOGPALETTE of 256 entries in an aligned buffer.
struct Palette256 {
    // The members follow the order of LOGPALETTE, whose own array declares a single entry. The
    // cast in logical() depends on this layout.
    win::WORD version, count;
    win::PALETTEENTRY entries[256];
    const win::LOGPALETTE* logical() const { return reinterpret_cast<const win::LOGPALETTE*>(this); }
};

win::HPALETTE identity_palette() {
    Palette256 p{};
    p.version = 0x300, p.count = 256;
    // With PC_EXPLICIT the entry's low word is an index into the hardware palette, not a colour,
    // so entry i shows whatever the device holds at i.
    for (int i = 0; i < 256; ++i)
        p.entries[i] = win::PALETTEENTRY{std::uint8_t(i), 0, 0, win::PC_EXPLICIT};
    return win::CreatePalette(p.logical());
}

} // namespace

std::uint32_t IMAGE_hCreePalette(const std::uint8_t* r) {
    // Only 8-bit images get a palette. Other depths answer kAucun, which device_bitmap and
    // IMAGE_vLibere take as nothing to select or delete.
    if (bytes::get_u16(r, c::Entete + bih::Bits) != 8)
        return kAucun;
    if (!st.palette_work)
        st.palette_work = static_cast<std::uint8_t*>(MEM_pAlloue(sizeof(Palette256), gmem::MoveableZero));
    if (!st.palette_work)
        return kAucun;
    auto* p = reinterpret_cast<Palette256*>(st.palette_work);
    p->version = 0x300, p->count = 256;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = r + c::Table + 4 * i;
        // The colour table stores blue, green, red while a palette entry takes red, green, blue,
        // so bytes 0 and 2 change places: 10, 20, 30 gives red 30, green 20, blue 10.
        p->entries[i] = win::PALETTEENTRY{e[2], e[1], e[0], 0};
    }
    const win::HPALETTE pal = win::CreatePalette(p->logical());
    return pal ? pal : kAucun;
}

namespace {

win::HBITMAP device_bitmap(const std::uint8_t* r, std::uint32_t palette) {
    win::HDC dc = win::GetDC(0);
    if (!dc)
        return 0;
    win::HPALETTE previous = 0;
    if (palette != kAucun) {
        // The palette is selected and realized before the bitmap is created on this context. The
        // former one is kept so that it can be put back before the context is released.
        previous = win::SelectPalette(dc, palette, win::FALSE);
        win::RealizePalette(dc);
    }
    // The bitmap converts the record's bits when it is first drawn on or
    // read, and 1:1 copies read them directly: they stay in place, unchanged,
    // until the bitmap is deleted (IMAGE_vLibere deletes it first).
    INFOIMAGE info;
    IMAGE_vLitInfo(r, &info);
    const win::HBITMAP bm = win::CreateDIBitmapDeferred(dc, info.info(), IMAGE_pBits(r), win::DIB_RGB_COLORS);
    if (previous)
        win::SelectPalette(dc, previous, win::FALSE);
    win::ReleaseDC(0, dc);
    return bm;
}

// Meaningful only when keep_source stored a block: the start of the name field then holds a slot,
// whereas for a name the same bytes are characters.
const void* block_of(const IMAGEDESC* image) {
    return win::arena::ptr_of(bytes::get_u32(image->b, d::Nom));
}

// Stores a name (at most 259 characters) or a block pointer in the descriptor.
void keep_source(IMAGEDESC* image, const void* name_or_block, std::int32_t size) {
    // Clearing first leaves no tail of a longer name, and slot 0 for a block outside the arena.
    // The source must therefore not point into this same field.
    std::memset(image->b + d::Nom, 0, d::TailleNom);
    if (size != -1) {
        if (name_or_block && win::arena::contains(name_or_block))
            bytes::put_u32(image->b, d::Nom, win::arena::slot_of(name_or_block));
    } else if (name_or_block) {
        const char* name = static_cast<const char*>(name_or_block);
        std::memcpy(image->b + d::Nom, name, strnlen(name, d::TailleNom - 1));
    }
}

// Kind of a name (detected on a copy, which is upper-cased) or a block.
int detect(const void* name_or_block, int mode, std::int32_t size) {
    if (size != -1) {
        // A block outside the arena is never read. Its kind tells IMAGE_bCharge and
        // IMAGE_bRecharge to fail before they load anything.
        if (name_or_block && size > 0 && !win::arena::contains(name_or_block))
            return d::GenreIllisible;
        return IMAGE_nTypeImage(const_cast<void*>(name_or_block), mode, size);
    }
    // The zeroed buffer with at most 259 characters copied is terminated in every case, and a null
    // name is detected as an empty string.
    char name[d::TailleNom] = {};
    if (name_or_block)
        std::memcpy(name, name_or_block, strnlen(static_cast<const char*>(name_or_block), d::TailleNom - 1));
    return IMAGE_nTypeImage(name, mode, -1);
}

std::int16_t kind_word(int kind) {
    return std::int16_t(kind);
}

} // namespace

// ---- Start and end -----------------------------------------------------------

win::BOOL IMAGE_bInitPalette(win::HINSTANCE instance) {
    IMAGE_vSetValeurInstance(instance);
    st.dithering = false;
    // Must come before the identity palette, which is created only when the measurements show a
    // palette device with 256 colours.
    measure_screen();
    if (st.screen.palette_device && st.screen.colours == 256)
        st.identity = identity_palette();
    st.head = static_cast<std::uint8_t*>(MEM_pAlloue(c::TailleTete, gmem::MoveableZero));
    if (!st.head)
        return win::FALSE;
    link_self(st.head);
    return win::TRUE;
}

void IMAGE_vFinPalette() {
    MEM_Libere(st.palette_work);
    // The head alone is freed, not the records linked to it. Descriptors must go through
    // IMAGE_vLibere before this, since unlinking a record later would write into the freed head.
    MEM_Libere(st.head);
    IMAGE_vDechargeModule();
    if (st.identity)
        win::DeleteObject(st.identity);
    st = State{};
}

const ECRANIMAGES& IMAGE_Ecran() {
    return st.screen;
}
win::BOOL GDI_bGrandesPolices() {
    return st.screen.large_fonts ? win::TRUE : win::FALSE;
}
win::HPALETTE IMAGE_hPaletteIdentite() {
    return st.identity;
}

// ---- Descriptors -------------------------------------------------------------

std::uint8_t* IMAGE_pChargee(const IMAGEDESC* image) {
    // The pointer is lent without raising the record's count, so it stays good only while a
    // descriptor still holds the record.
    return image ? record_at(bytes::get_u32(image->b, d::Chargee)) : nullptr;
}
int IMAGE_nGenre(const IMAGEDESC* image) {
    return image ? bytes::get_i16(image->b, d::Genre) : d::GenreAucune;
}
int IMAGE_nImagesListe() {
    int n = 0;
    // Walks the ring until it is back at the head. Images loaded from blocks are linked to
    // themselves and so are not counted.
    if (st.head)
        for (const std::uint8_t* r = next_of(st.head); r && r != st.head; r = next_of(r))
            ++n;
    return n;
}

void IMAGE_vInit(IMAGEDESC* image, const void* name_or_block, int mode, std::int32_t size) {
    if (!image)
        return;
    // The window is read before the clear and put back only if it still exists. The record slot is
    // cleared without lowering its count, so a loaded image must be released before this call.
    const std::uint32_t window = bytes::get_u32(image->b, d::Fenetre);
    std::memset(image->b, 0, sizeof image->b);
    if (window && win::IsWindow(window))
        bytes::put_u32(image->b, d::Fenetre, window);
    keep_source(image, name_or_block, size);
    // A name is detected on the descriptor's copy, which is upper-cased.
    const int kind = size == -1 ? IMAGE_nTypeImage(image->b + d::Nom, mode, -1) : detect(name_or_block, mode, size);
    bytes::put_i16(image->b, d::Genre, kind_word(kind));
    bytes::put_u16(image->b, d::Un5, 1);
    // A plain image is a grid of one row and one column. A caller with a sheet of images changes
    // these before the cell size is worked out.
    bytes::put_u16(image->b, d::Lignes, 1);
    bytes::put_u16(image->b, d::Colonnes, 1);
    bytes::put_u16(image->b, d::Un11, 1);
    bytes::put_u32(image->b, d::Transparente, kAucun);
}

std::uint8_t* IMAGE_pLitImage(const void* name_or_block, int kind, int mode, std::uint16_t flags,
                              std::int32_t size, std::int32_t origin[2], IMAGEDESC* image) {
    // Cleared before any early return, so the caller can use the origin whatever happens. Only the
    // metafile reader is given it to fill.
    if (origin)
        origin[0] = origin[1] = 0;
    if (!name_or_block || (size == -1 && !*static_cast<const char*>(name_or_block)))
        return nullptr;
    switch (kind) {
    case d::GenreBmp:
        return BMP_nChargeFichier(name_or_block, mode, flags, size);
    case d::GenrePcx:
        return PCX_bLitImage(name_or_block, mode, flags, size);
    case d::GenreIcone:
        return ICO_hLitImages(name_or_block, mode, flags, size);
    case d::GenreOs2:
        return BMP_nChargeTableauOS2(name_or_block, mode, flags, size);
    case d::GenreIcw:
        return BMP_nChargeIcw(name_or_block, mode, flags, size);
    case d::GenreMetafichier:
        return WMF_pLitImage(name_or_block, mode, flags, size, origin);
    case d::GenreAucune:
    case d::GenreIllisible:
        return nullptr;
    default:
        break;
    }
    // Kinds without a reader above go to the image library, which is loaded at this point and not
    // before.
    if (!IMAGE_bChargeModule())
        return nullptr;
    // This entry is preferred because it also receives the descriptor. The second takes the same
    // arguments without it, and with neither entry the read fails.
    if (auto read3 = reinterpret_cast<img_entry::LectureImage3>(IMAGE_pEntree("pstIMG_LectureImage3")))
        return static_cast<std::uint8_t*>(read3(0, 0, name_or_block, mode, flags, size, image));
    auto read2 = reinterpret_cast<img_entry::LectureImage2>(IMAGE_pEntree("pstIMG_LectureImage2"));
    return read2 ? static_cast<std::uint8_t*>(read2(0, 0, name_or_block, mode, flags, size)) : nullptr;
}

win::BOOL IMAGE_bCreeImage(IMAGEDESC* image, int mode, std::uint16_t flags, std::int32_t size) {
    if (!image)
        return win::FALSE;
    // The former record is forgotten without lowering its count, so a reload has to call
    // IMAGE_vLibere first, as IMAGE_bRecharge does.
    bytes::put_u32(image->b, d::Chargee, 0);
    const std::uint32_t saved = bytes::get_u32(image->b, d::Transparente);
    // Set to none so that a colour found here after the read must come from the reader. That
    // colour then wins; otherwise the saved one returns, also on failure.
    bytes::put_u32(image->b, d::Transparente, kAucun);
    const int kind = IMAGE_nGenre(image);
    std::int32_t origin[2] = {0, 0};
    std::uint8_t* r = nullptr;
    if (size != -1) {
        // Blocks are read with SansMessage added to the flags, and the record is linked to itself,
        // outside the list of images loaded by name.
        r = IMAGE_pLitImage(block_of(image), kind, mode, std::uint16_t(flags | charge::SansMessage), size, origin,
                            image);
        if (r)
            link_self(r);
    } else {
        // Message display follows the flags during the read only; the former setting is put back
        // before the result is examined.
        const win::BOOL previous = MSG_bSetAffichage((flags & charge::SansMessage) ? win::FALSE : win::TRUE);
        r = IMAGE_pLitImage(image->b + d::Nom, kind, mode, flags, -1, origin, image);
        MSG_bSetAffichage(previous);
        if (r) {
            link_after_head(r);
            std::memcpy(r + c::Nom, image->b + d::Nom, d::TailleNom);
        }
    }
    if (!r) {
        bytes::put_u32(image->b, d::Transparente, saved);
        return win::FALSE;
    }
    bytes::put_i16(image->b, d::OrigineX, std::int16_t(origin[0]));
    bytes::put_i16(image->b, d::OrigineY, std::int16_t(origin[1]));
    bytes::put_i32(image->b, d::Largeur, bytes::get_i32(r, c::Entete + bih::Largeur));
    bytes::put_i32(image->b, d::Hauteur, bytes::get_i32(r, c::Entete + bih::Hauteur));
    const std::uint32_t given = bytes::get_u32(image->b, d::Transparente);
    // Going through the setter keeps the option bit in step with the colour and drops any mask the
    // descriptor still held.
    IMAGE_vSetCouleurTransparente(image, given != kAucun ? given : saved);

    const unsigned depth = bytes::get_u16(r, c::Entete + bih::Bits);
    // The reduction's result replaces r, so the count, slot, palette and bitmap below must be set
    // after it to reach the right record.
    if (st.screen.colours == 16 && (depth == 8 || depth == 24) && (flags & charge::Reduction))
        r = IMAGE_pReduit16Couleurs(r);

    // One count for this descriptor, given back by IMAGE_vLibere, which frees the record when the
    // last one goes.
    bytes::put_i16(r, c::Compte, std::int16_t(bytes::get_i16(r, c::Compte) + 1));
    bytes::put_u32(image->b, d::Chargee, win::arena::slot_of(r));

    const std::uint32_t palette = IMAGE_hCreePalette(r);
    // The palette is made first because the bitmap is created with it selected. A bitmap that
    // cannot be made leaves 0 in the record, and the load still succeeds.
    const win::HBITMAP bm = kind == d::GenreMetafichier ? 0 : device_bitmap(r, palette);
    bytes::put_u32(r, c::Bitmap, bm);
    bytes::put_u32(r, c::Palette, palette);
    return win::TRUE;
}

void IMAGE_vTailleCellule(IMAGEDESC* image) {
    if (!image)
        return;
    // Zero rows or columns are stored back as 1, which also protects the divisions below.
    std::uint16_t rows = bytes::get_u16(image->b, d::Lignes), columns = bytes::get_u16(image->b, d::Colonnes);
    if (!rows)
        bytes::put_u16(image->b, d::Lignes, rows = 1);
    if (!columns)
        bytes::put_u16(image->b, d::Colonnes, columns = 1);
    const int inset = (image->b[d::Encart] & 1) ? 2 : 0;
    // The division drops the remainder and the inset comes off each cell: 101 pixels over 4
    // columns give 25, or 23 with the inset bit set.
    bytes::put_i16(image->b, d::LargeurCellule,
                   std::int16_t(bytes::get_i32(image->b, d::Largeur) / columns - inset));
    bytes::put_i16(image->b, d::HauteurCellule,
                   std::int16_t(bytes::get_i32(image->b, d::Hauteur) / rows - inset));
}

win::BOOL IMAGE_bCharge(IMAGEDESC* image, int mode, win::BOOL without_reduction, std::int32_t size) {
    if (!image)
        return win::FALSE;
    std::uint16_t flags = charge::Descripteur;
    if (!without_reduction)
        flags |= charge::Reduction;
    // The low byte is replaced by this load's flags and the high byte is kept. IMAGE_bRecharge
    // later takes its flags from that low byte.
    bytes::put_u16(image->b, d::Options,
                   std::uint16_t((bytes::get_u16(image->b, d::Options) & 0xFF00) | flags));
    // Having nothing to load counts as success, so TRUE does not prove that a record exists;
    // IMAGE_pChargee tells.
    if (IMAGE_nGenre(image) == d::GenreAucune)
        return win::TRUE;
    // The size must agree with how the source was stored: -1 reads the field as a name, another
    // value reads it as a slot.
    const int kind = size == -1 ? detect(image->b + d::Nom, mode, -1) : detect(block_of(image), mode, size);
    if (kind == d::GenreIllisible)
        return win::FALSE;
    bytes::put_i16(image->b, d::Genre, kind_word(kind));
    if (kind == d::GenreAucune)
        return win::TRUE;
    if (!IMAGE_bCreeImage(image, mode, flags, size))
        return win::FALSE;
    IMAGE_vTailleCellule(image);
    return win::TRUE;
}

win::BOOL IMAGE_bRecharge(win::HWND window, IMAGEDESC* image, const void* name_or_block, int mode,
                          std::int32_t size) {
    if (!image)
        return win::FALSE;
    // Detection comes before the release, so an unreadable block leaves the present image
    // untouched.
    const int kind = detect(name_or_block, mode, size);
    if (kind == d::GenreIllisible)
        return win::FALSE;
    // Must run before the new kind is stored, because the release chooses how to free the old
    // record by the old kind. It may also clear the name field, so the new source must not point
    // there.
    IMAGE_vLibere(image);
    bytes::put_i16(image->b, d::Genre, kind_word(kind));
    keep_source(image, name_or_block, size);
    if (kind == d::GenreAucune)
        return win::TRUE;
    const std::uint16_t flags = std::uint16_t((bytes::get_u16(image->b, d::Options) | charge::Descripteur) & 0xFF);
    if (!IMAGE_bCreeImage(image, mode, flags, size)) {
        // The old image is already gone by now; clearing the field leaves no name or slot of a
        // source that could not be loaded.
        std::memset(image->b + d::Nom, 0, d::TailleNom);
        return win::FALSE;
    }
    IMAGE_vTailleCellule(image);
    bytes::put_u32(IMAGE_pChargee(image), c::Fenetre, kAucun);
    // The message gives the window a chance to realize the palette of its new image.
    if (window)
        win::SendMessageA(window, win::WM_QUERYNEWPALETTE, 0, 0);
    return win::TRUE;
}

void IMAGE_vLibereDonnees(int kind, std::uint8_t* record, std::uint8_t* bits) {
    // These kinds come from the readers called directly in IMAGE_pLitImage; others are released by
    // the library that read them. The range depends on the numeric order of the constants.
    if ((kind >= d::GenreBmp && kind <= d::GenreOs2) || kind == d::GenreIcw || kind == d::GenreMetafichier) {
        MEM_Libere(bits);
        MEM_Libere(record);
        return;
    }
    if (auto release = reinterpret_cast<img_entry::Libere>(IMAGE_pEntree("IMG_bLibere")))
        release(0, kind, record, bits);
}

void IMAGE_vLibere(IMAGEDESC* image) {
    if (!image || IMAGE_nGenre(image) == d::GenreAucune)
        return;
    // This mask belongs to the descriptor and not to the shared record, so it goes even when other
    // descriptors still hold the image.
    if (const std::uint32_t mask = bytes::get_u32(image->b, d::Masque)) {
        if (!win::DeleteObject(mask))
            win::MessageBeep(0);
        bytes::put_u32(image->b, d::Masque, 0);
    }
    std::uint8_t* r = IMAGE_pChargee(image);
    if (!r)
        return;
    // The descriptor lets go of its record whatever the count says, so that
    // it never keeps a pointer to a record it no longer holds.
    bytes::put_u32(image->b, d::Chargee, 0);
    const std::int16_t count = bytes::get_i16(r, c::Compte);
    if (count <= 0)
        return;
    // With a count of 2 the record stays with 1 and the call ends here; with 1 it drops to 0 and
    // the rest frees everything.
    bytes::put_i16(r, c::Compte, std::int16_t(count - 1));
    if (count > 1)
        return;
    // Done before the memory is freed, since the neighbours in the list still point to this
    // record.
    unlink(r);
    const int kind = IMAGE_nGenre(image);
    const std::uint32_t palette = bytes::get_u32(r, c::Palette);
    if (palette != 0 && palette != kAucun && !win::DeleteObject(palette))
        MSG_bErreur(EXE_pGetBibContexte(), 57, palette);
    const std::uint32_t bm = bytes::get_u32(r, c::Bitmap);
    if (kind != d::GenreMetafichier) {
        if (bm != 0 && bm != kAucun && !win::DeleteObject(bm)) {
            MSG_bErreur(EXE_pGetBibContexte(), 54, bm);
            win::MessageBeep(0);
        }
    } else if (bm != 0 && bm != kAucun) {
        win::DeleteMetaFile(bm);
    }
    // Comes last because the deferred bitmap reads these bits in place until it is deleted.
    IMAGE_vLibereDonnees(kind, r, IMAGE_pBits(r));
    std::memset(image->b + d::Nom, 0, d::TailleNom);
}

void IMAGE_vNoteFenetreImage(IMAGEDESC* image, win::HWND window) {
    std::uint8_t* r = IMAGE_pChargee(image);
    if (!r)
        return;
    const std::uint32_t shown = bytes::get_u32(r, c::Fenetre);
    // The field goes from 0 to the first window, then to kAucun once a different one shows the
    // image. It then stays there, while repeated calls from the first window alone change nothing.
    if (shown == 0)
        bytes::put_u32(r, c::Fenetre, window);
    else if (shown != window)
        bytes::put_u32(r, c::Fenetre, kAucun);
}

void IMAGE_vSetCouleurTransparente(IMAGEDESC* image, win::COLORREF colour) {
    if (!image)
        return;
    bytes::put_u32(image->b, d::Transparente, colour);
    std::uint16_t options = bytes::get_u16(image->b, d::Options);
    options = colour != kAucun ? std::uint16_t(options | d::OptionTransparente)
                               : std::uint16_t(options & ~d::OptionTransparente);
    bytes::put_u16(image->b, d::Options, options);
    // An existing mask is dropped even when the colour is unchanged, so none made before this call
    // remains in use.
    if (const std::uint32_t mask = bytes::get_u32(image->b, d::Masque)) {
        win::DeleteObject(mask);
        bytes::put_u32(image->b, d::Masque, 0);
    }
}

win::BOOL IMAGE_bSetOption100(IMAGEDESC* image, win::BOOL on) {
    if (!image)
        return win::FALSE;
    const std::uint16_t options = bytes::get_u16(image->b, d::Options);
    bytes::put_u16(image->b, d::Options,
                   on ? std::uint16_t(options | d::OptionGrisee) : std::uint16_t(options & ~d::OptionGrisee));
    // Answers the state before the change, so a caller can set the option for a while and then
    // restore it.
    return (options & d::OptionGrisee) ? win::TRUE : win::FALSE;
}

win::BOOL IMAGE_bAMasque(const IMAGEDESC* image) {
    const std::uint8_t* r = IMAGE_pChargee(image);
    // A mask in the record serves every descriptor that holds it. The descriptor's own mask counts
    // only while its transparency option is on.
    if (r && bytes::get_u32(r, c::Masque))
        return win::TRUE;
    return image && (bytes::get_u16(image->b, d::Options) & d::OptionTransparente) &&
                   bytes::get_u32(image->b, d::Masque)
               ? win::TRUE
               : win::FALSE;
}

win::BOOL IMAGE_bFondVisible(const IMAGEDESC* image) {
    if (!image)
        return win::FALSE;
    const std::uint32_t key = bytes::get_u32(image->b, d::Transparente);
    // Colour 0 is not enough by itself and falls through to the mask test, while a metafile
    // answers TRUE whatever its colour.
    if ((key != kAucun && key != 0) || IMAGE_nGenre(image) == d::GenreMetafichier)
        return win::TRUE;
    return IMAGE_bAMasque(image);
}

void IMAGE_vSetTrame(win::BOOL on) {
    // Any nonzero value is stored as on. IMAGE_bInitPalette turns the setting off again.
    st.dithering = on != 0;
}
win::BOOL IMAGE_bGetTrame() {
    return st.dithering ? win::TRUE : win::FALSE;
}

} // namespace qx
