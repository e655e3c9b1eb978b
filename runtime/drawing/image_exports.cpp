// The image entries exported to the application: kind, load, draw and
// release of a descriptor. The instance argument is accepted whatever its
// value, as the instance check does.
#include "drawing/images.h"
#include "drawing/pending.h"

#include <cstdint>

extern "C" {

std::int32_t EXE_nTypeImage(std::uint32_t, void* name_or_block, std::int32_t mode, std::int32_t size) {
    return qx::IMAGE_nTypeImage(name_or_block, mode, size);
}

win::BOOL bEXE_ChargeImage(std::uint32_t, const char* name, qx::IMAGEDESC* image, std::uint16_t flags) {
    if (!image)
        return win::FALSE;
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
