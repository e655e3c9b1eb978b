// Button faces (button_faces.h).
#include "fields/button_faces.h"

#include "drawing/captions.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "drawing/image_desc.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <string>

namespace qx {

void CHAMP_DessineBouton(win::HDC dc, CHAMPOBJET* f, win::BOOL default_frame, win::BOOL focus) {
    if (!dc || !f || f->type != genre_champ::Bouton || !f->descriptor) return;
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    win::RECT face{0, 0, f->width, f->height};
    const unsigned mode = biseau_plein::Image | (default_frame ? biseau_plein::Contour : 0u);
    GDI_vBiseauPlein(dc, f->handle, reinterpret_cast<const BORDURE*>(d),
                     reinterpret_cast<IMAGEDESC*>(d + descbouton::Image), &face, mode, win::FALSE);

    const char* caption = CHAMP_pszTexteDescripteur(f, descbouton::Texte);
    if (!caption || !*caption) return;
    namespace L = descbouton_libelle;
    win::RECT text{bytes::get_i16(d, L::Gauche), bytes::get_i16(d, L::Haut),
                   f->width - bytes::get_i16(d, L::Droite), f->height - bytes::get_i16(d, L::Bas)};
    unsigned format = bytes::get_u16(d, L::Format);
    if (CHAMP_bGrise(f)) format |= dessin::Grise;
    const win::HGDIOBJ old_font =
        win::SelectObject(dc, GDI_hGetPolice(CHAMP_pBloc(d, descbouton::Police)));
    GDI_nDessineTexte(dc, caption,
                      reinterpret_cast<const STYLETEXTE*>(d + descbouton::CouleurTexte), &text,
                      format);
    if (focus) {
        // A rectangle 6 pixels wider than the caption and as high as it,
        // centred in the caption's rectangle and kept inside it.
        win::SIZE extent{};
        win::GetTextExtentPoint32A(
            dc, caption, static_cast<int>(std::char_traits<char>::length(caption)), &extent);
        const int width = std::min<int>(extent.cx + 6, text.right - text.left);
        const int height = std::min<int>(extent.cy, text.bottom - text.top);
        const int left = text.left + (text.right - text.left - width) / 2;
        const int top = text.top + (text.bottom - text.top - height) / 2;
        const win::RECT mark{left, top, left + width, top + height};
        win::SetTextColor(dc, 0);
        win::DrawFocusRect(dc, &mark);
    }
    win::SelectObject(dc, old_font);
}

} // namespace qx
