// A button's face saved with another description (bSauveImageBouton,
// image_saving.h).
#include "drawing/field_descriptions.h"
#include "drawing/image_desc.h"
#include "drawing/image_saving.h"
#include "drawing/images.h"
#include "fields/button_faces.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/gdi_objects.h"
#include "win/memory.h"
#include "win/paint.h"
#include "win/window.h"
#include "windows/object_names.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

// The description stands in for the button's own for the time of a save:
// the 32-bit slots of its caption text and caption font stay the button's
// (those of the given description name blocks the button does not own), and
// its image descriptor keeps only its settings and name, the image being
// loaded again for the button and released after.
class DescriptionPrete {
public:
    // Changes the button's live descriptor in place, so the ordinary drawing code sees the given
    // settings without knowing of the swap. `given` must have kTailleDescBouton readable bytes.
    DescriptionPrete(CHAMPOBJET* f, const std::uint8_t* given, int offset)
        : d_(static_cast<std::uint8_t*>(f->descriptor)) {
        std::memcpy(saved_, d_, kTailleDescBouton);
        std::memcpy(d_, given, kTailleDescBouton);
        for (std::size_t at : {descbouton::Texte, descbouton::Police})
            bytes::put_u32(d_, at, bytes::get_u32(saved_, at));
        namespace L = descbouton_libelle;
        // A positive offset shrinks the caption rectangle on all four sides: with 3, a left of 10
        // becomes 13 and a right of 90 becomes 87. A negative one enlarges it.
        for (std::size_t at : {L::Gauche, L::Haut})
            bytes::put_u16(d_, at, static_cast<std::uint16_t>(bytes::get_i16(d_, at) + offset));
        for (std::size_t at : {L::Droite, L::Bas})
            bytes::put_u16(d_, at, static_cast<std::uint16_t>(bytes::get_i16(d_, at) - offset));
        IMAGEDESC* image = this->image();
        // The name is copied out with room for a terminator, since the field may be full, and so
        // that the reload does not read it from the descriptor it is filling.
        char name[imagedesc::TailleNom + 1] = {};
        std::memcpy(name, image->b + imagedesc::Nom, imagedesc::TailleNom);
        // These values came with the given bytes and belong to that description; left in place,
        // the release in the destructor would act on them.
        for (std::size_t at :
             {imagedesc::Chargee, imagedesc::Masque, imagedesc::Timer, imagedesc::TimerId})
            bytes::put_u32(image->b, at, 0);
        bytes::put_u32(image->b, imagedesc::Fenetre, 0);
        if (name[0]) IMAGE_bRecharge(f->window ? f->window->handle : 0, image, name, -1, -1);
    }
    // The release must come first: restoring the bytes overwrites the slots of the temporary
    // image, which could then no longer be freed.
    ~DescriptionPrete() {
        IMAGE_vLibere(image());
        std::memcpy(d_, saved_, kTailleDescBouton);
    }
    // A copy would release the image and restore the bytes a second time.
    DescriptionPrete(const DescriptionPrete&) = delete;
    DescriptionPrete& operator=(const DescriptionPrete&) = delete;

private:
    IMAGEDESC* image() { return reinterpret_cast<IMAGEDESC*>(d_ + descbouton::Image); }
    std::uint8_t* d_;
    std::uint8_t saved_[kTailleDescBouton];
};

} // namespace

// Draws the button off screen at its client size and converts the result to a file. The result
// stays FALSE unless the conversion itself reports success.
extern "C" win::BOOL bSauveImageBouton(const char* field_name, int offset, win::COLORREF background,
                                       const std::uint8_t* description, const char* file_name) {
    CHAMPOBJET* f = field_name ? ARBOR_pChercheChamp(field_name) : nullptr;
    if (!f || f->type != genre_champ::Bouton || !f->descriptor || !f->handle || !description ||
        !file_name)
        return win::FALSE;
    win::RECT client{};
    win::GetClientRect(f->handle, &client);
    if (client.right <= 0 || client.bottom <= 0) return win::FALSE;
    // Swapped only after the checks; the button's own description returns when the function ends,
    // on whichever path.
    const DescriptionPrete swapped(f, description, offset);
    const win::HDC screen = win::GetDC(f->handle);
    const win::HDC dc = screen ? win::CreateCompatibleDC(screen) : 0;
    // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    const win::HBITMAP bitmap =
        dc ? win::CreateCompatibleBitmap(screen, client.right, client.bottom) : 0;
    win::BOOL written = win::FALSE;
    if (bitmap) {
        const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
        const win::HBRUSH brush = win::CreateSolidBrush(background);
        // A new bitmap's contents are undefined, so whatever the button does not paint must be
        // filled first.
        win::FillRect(dc, &client, brush);
        win::DeleteObject(brush);
        CHAMP_DessineBouton(dc, f, win::FALSE, win::FALSE);
        // The bitmap must leave the DC before its pixels are read and before it is deleted.
        win::SelectObject(dc, old);
        if (const win::HGLOBAL dib = IMAGE_hBitmapVersDIB24(bitmap, 0, 0)) {
            written = IMAGE_bConvertit(dib, file_name, format_image::Bibliotheque24, 100);
            win::GlobalFree(dib);
        }
        win::DeleteObject(bitmap);
    }
    if (dc) win::DeleteDC(dc);
    if (screen) win::ReleaseDC(f->handle, screen);
    return written;
}

} // namespace qx
