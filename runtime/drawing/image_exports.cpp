// The image entries exported to the application: kind, load, draw and
// release of a descriptor, information and the recognised formats, bitmap
// objects. The instance argument is accepted whatever its
// value, as the instance check does. A name the application gives is read
// from the disk before the application libraries: the kind and the load
// switch the library searched for members off meanwhile.
#include "drawing/bitmap_objects.h"
#include "drawing/image_draw.h"
#include "drawing/image_info.h"
#include "drawing/images.h"
#include "foundation/archive_file.h"
#include "foundation/instance.h"

#include <cstdint>
#include <cstring>

extern "C" {

std::int32_t EXE_nTypeImage(std::uint32_t, void* name_or_block, std::int32_t mode, std::int32_t size) {
    qx::BibRecherche disk_first(qx::EXE_pGetBibContexte(), 0);
    return qx::IMAGE_nTypeImage(name_or_block, mode, size);
}

win::BOOL bEXE_ChargeImage(std::uint32_t, const char* name, qx::IMAGEDESC* image, std::uint16_t flags) {
    if (!image)
        return win::FALSE;
    qx::BibRecherche disk_first(qx::EXE_pGetBibContexte(), 0);
    qx::IMAGE_vInit(image, name, -1, -1);
    return qx::IMAGE_bCreeImage(image, -1, flags, -1);
}

win::BOOL bEXE_AfficheImage(std::uint32_t, win::HWND window, win::HDC dc, qx::IMAGEDESC* image,
                            const win::RECT* paint, std::int32_t dx, std::int32_t dy) {
    return qx::IMAGE_bAffiche(dc, window, image, nullptr, paint, nullptr, dx, dy);
}

win::BOOL bEXE_FinImage(std::uint32_t, qx::IMAGEDESC* image) {
    qx::IMAGE_vLibere(image);
    return win::TRUE;
}

} // extern "C"

extern "C" {

win::BOOL bEXE_GetInfoImage(const void* name_or_block, char* buffer, std::int32_t capacity, std::int32_t size) {
    if (!buffer || capacity <= 0)
        return win::FALSE;
    qx::IMAGE_bGetInfo(name_or_block, buffer, capacity, size);
    return std::strncmp(buffer, "BAD", 3) != 0 ? win::TRUE : win::FALSE;
}

win::BOOL bEXE_RemplitInfos(std::uint32_t, const void* name_or_block, std::int32_t mode, std::uint8_t* out,
                            std::uint16_t flags, std::int32_t size) {
    int kind = qx::imagedesc::GenreIllisible;
    if (size != -1) {
        kind = qx::IMAGE_nTypeImage(const_cast<void*>(name_or_block), mode, size);
    } else if (name_or_block) {
        char name[qx::imagedesc::TailleNom] = {};
        std::strncpy(name, static_cast<const char*>(name_or_block), sizeof name - 1);
        kind = qx::IMAGE_nTypeImage(name, mode, -1);
    }
    if (kind < 0 || kind == qx::imagedesc::GenreAucune)
        return win::FALSE;
    return qx::IMAGE_bRemplitInfos(kind, name_or_block, mode, out, flags, size);
}

std::int32_t EXE_nFormatReconnu(std::uint32_t, char* buffer, std::int32_t capacity, win::BOOL with_all,
                                const char* all_label) {
    return qx::IMAGE_nFormatsReconnus(buffer, capacity, with_all, all_label);
}

} // extern "C"

extern "C" {

win::BOOL BMX_bGetBitmap(std::uint32_t, const void* name_or_block, std::int32_t size, qx::OBJETBITMAP* object,
                         win::COLORREF transparent) {
    return qx::BMX_bChargeObjet(name_or_block, size, object, transparent);
}

win::BOOL BMX_bSethBitmap(std::uint32_t, qx::OBJETBITMAP* object, win::HBITMAP bitmap, win::HPALETTE palette,
                          win::COLORREF transparent) {
    return qx::BMX_bSetHandleObjet(object, bitmap, palette, transparent);
}

win::BOOL BMX_bDrawBitmap(win::HDC dc, qx::OBJETBITMAP* object, const win::RECT* destination, const win::RECT* paint,
                          const win::RECT* source, win::HBRUSH brush, std::int32_t mode) {
    return qx::BMX_bDessineObjet(dc, object, destination, paint, source, brush, mode);
}

win::BOOL BMX_bDelBitmap(qx::OBJETBITMAP* object) {
    return qx::BMX_bLibereObjet(object);
}

} // extern "C"
