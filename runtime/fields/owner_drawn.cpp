// The owner-draw dispatcher of fields (owner_drawn.h).
#include "fields/owner_drawn.h"

#include "fields/button_faces.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "fields/list_items.h"
#include "fields/option_drawing.h"
#include "layer/bytes.h"
#include "win/owner_draw.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

win::BOOL CHAMP_bDessineElement(void* item) {
    auto* di = static_cast<win::DRAWITEMSTRUCT*>(item);
    if (!di || !di->hDC) return win::FALSE;
    FENCONTEXTE* w = nullptr;
    CHAMPOBJET* f = FEN_pTrouveChampControle(di->hwndItem, &w);
    if (!f || !f->descriptor) return win::FALSE;
    switch (di->CtlType) {
    case win::ODT_LISTBOX:
        // A list field, or the list of a table's combo column.
        if (f->type != genre_champ::Liste && !(f->column && f->type == genre_champ::Combo)) return win::FALSE;
        return LISTE_bDessineElement(f, di);
    case win::ODT_COMBOBOX: return f->type == genre_champ::Combo ? LISTE_bDessineElement(f, di) : win::FALSE;
    case win::ODT_BUTTON: break;
    default: return win::FALSE;
    }
    if (f->type == genre_champ::BoutonImage) return win::FALSE;
    if (f->type == genre_champ::GroupeOptions) return CHAMP_bDessineElementOption(w, di, f);
    if (f->type != genre_champ::Bouton) return win::FALSE;
    const win::HRGN clip = CHAMP_vClipRecouvrement(w, f->main_window, di->hDC, &f->overlap_header,
                                                   clip_recouvrement::Pose, &di->rcItem, 0);
    // A transparent face is drawn over what lies under the button, each
    // time afresh (a focus mark would otherwise stay behind it).
    CHAMP_vFondSousBouton(di->hDC, f);
    switch (di->itemAction) {
    case win::ODA_DRAWENTIRE: {
        // Each whole drawing decides the default button's frame afresh.
        auto* d = static_cast<std::uint8_t*>(f->descriptor);
        bytes::put_u16(d, descbouton::Aspect,
                       static_cast<std::uint16_t>(bytes::get_u16(d, descbouton::Aspect) & ~aspect_bouton::Dessine));
        CHAMP_DessineBoutonEntier(w, di, f);
        break;
    }
    case win::ODA_SELECT: CHAMP_DessineBoutonEtat(w, di, f, win::TRUE); break;
    case win::ODA_FOCUS: CHAMP_DessineBoutonFocus(w, di, f); break;
    default: break;
    }
    CHAMP_vClipRecouvrement(w, f->main_window, di->hDC, &f->overlap_header, clip_recouvrement::Retire, &di->rcItem,
                            clip);
    return win::TRUE;
}

} // namespace qx
