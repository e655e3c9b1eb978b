// The nine numbered images of a window (image_info.h).
#include "drawing/image_info.h"

#include "drawing/images.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/bytes.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

// Keeps the images a window holds in numbered slots. A bit in image_slots tells whether a slot is
// filled: IMAGE_nChargeImageFenetre fills an empty slot with a new descriptor or reloads the one
// there, IMAGE_pGetImageFenetre trusts the bit before reading, and IMAGE_vLibereImagesFenetre
// frees the images and clears the bits. A file name may carry this three-byte mark to ask for
// magenta as the transparent colour.
constexpr char kMarqueMagenta[] = "\x1BMT";
constexpr win::COLORREF kMagenta = 0x00FF00FF;

void set_grid(IMAGEDESC* image, int rows, int columns, win::BOOL inset) {
    bytes::put_u16(image->b, imagedesc::Lignes, std::uint16_t(rows));
    bytes::put_u16(image->b, imagedesc::Colonnes, std::uint16_t(columns));
    image->b[imagedesc::Encart] = inset ? 1 : 0;
}

} // namespace

win::BOOL IMAGE_bInitSlot(IMAGEDESC* image, const char* name, int rows, int columns, win::BOOL inset, int mode) {
    IMAGE_vInit(image, name, mode, -1);
    set_grid(image, rows, columns, inset);
    return IMAGE_bCharge(image, mode, win::FALSE, -1);
}

int IMAGE_nChargeImageFenetre(FENCONTEXTE* w, int slot, const char* name, int rows, int columns, win::BOOL inset,
                              int mode) {
    if (slot < 0 || slot >= kNbImagesFenetre) {
        MSG_bErreur(EXE_pGetBibContexte(), 178, slot);
        return 0;
    }
    if (!w || !name)
        return 0;
    char file[imagedesc::TailleNom] = {};
    // Copies at most one byte less than the buffer, whose zero fill then ends the string.
    std::memcpy(file, name, strnlen(name, sizeof file - 1));
    win::COLORREF key = 0xFFFFFFFF;
    if (char* mark = std::strstr(file, kMarqueMagenta)) {
        // Closes the gap left by the mark, terminator included; the ranges overlap, hence memmove.
        std::memmove(mark, mark + 3, std::strlen(mark + 3) + 1);
        key = kMagenta;
    }
    // A reference into the window, so the assignment below fills the slot itself.
    IMAGEDESC*& image = w->images[slot];
    const std::uint16_t bit = std::uint16_t(1u << slot);
    if (!(w->image_slots & bit) || !image) {
        auto* fresh = static_cast<IMAGEDESC*>(MEM_pAlloue(sizeof(IMAGEDESC), gmem::MoveableZero));
        if (!fresh)
            return 0;
        bytes::put_u32(fresh->b, imagedesc::Transparente, 0xFFFFFFFF);
        if (!IMAGE_bInitSlot(fresh, file, rows, columns, inset, mode)) {
            // The window has not been changed yet, so a failed first load leaves the slot empty.
            IMAGE_vLibere(fresh);
            MEM_Libere(fresh);
            return 0;
        }
        image = fresh;
    } else {
        IMAGE_vSetCouleurTransparente(image, 0xFFFFFFFF);
        set_grid(image, rows, columns, inset);
        // On failure the slot keeps its bit and its descriptor.
        if (!IMAGE_bRecharge(w->handle, image, file, mode, -1))
            return 0;
    }
    w->image_slots |= bit;
    // Magenta applies only when loading left no transparent colour, 0xFFFFFFFF meaning none.
    if (bytes::get_u32(image->b, imagedesc::Transparente) == 0xFFFFFFFF && key != 0xFFFFFFFF)
        IMAGE_vSetCouleurTransparente(image, key);
    return 1;
}

IMAGEDESC* IMAGE_pGetImageFenetre(FENCONTEXTE* w, int slot) {
    if (!w || slot < 0 || slot >= kNbImagesFenetre || !(w->image_slots & (1u << slot)))
        return nullptr;
    return w->images[slot];
}

void IMAGE_vLibereImagesFenetre(FENCONTEXTE* w) {
    if (!w)
        return;
    for (int i = 0; i < kNbImagesFenetre; ++i) {
        if ((w->image_slots & (1u << i)) && w->images[i]) {
            IMAGE_vLibere(w->images[i]);
            MEM_Libere(w->images[i]);
        }
        // Cleared with the bits, so a second call frees nothing twice.
        w->images[i] = nullptr;
    }
    w->image_slots = 0;
}

} // namespace qx
