#include "lists/tab_placement.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_parameters.h"
#include "fields/field_properties.h"
#include "layer/bytes.h"
#include "lists/pending.h"
#include "lists/tab_descriptor.h"

#include <cstring>

namespace qx {

win::BOOL ONGLET_bPlaceSurItem(CHAMPOBJET* f, CHAMPOBJET* tab, int item, win::BOOL show) {
    const auto* d = static_cast<const std::uint8_t*>(tab->descriptor);
    const int count = d ? bytes::get_i16(d, desconglet::NbItems) : 0;
    if (item < -1 || item >= count) return win::FALSE;
    f->pane_item = static_cast<std::int16_t>(item);
    const bool front = item >= 0 && item == bytes::get_i16(d, desconglet::ItemDevant);
    const std::uint16_t flags = front && show ? drapeau_prop::Fenetres | drapeau_prop::Stocke
                                              : drapeau_prop::Stocke | drapeau_prop::ForceCache;
    PROP_nAppliqueAvecFocus(f, f->state, f->state & kMasqueEtat, -1, flags, nullptr, nullptr);
    return win::TRUE;
}

win::BOOL ONGLET_AttacheChamp(CHAMPOBJET* f, CHAMPOBJET* holder, int item, win::BOOL show) {
    if (!f || !holder || f == holder || f->type == genre_champ::Onglet) return win::FALSE;
    if (f->owner != holder) {
        if (f->owner && f->pane_next != f) {
            f->pane_previous->pane_next = f->pane_next;
            f->pane_next->pane_previous = f->pane_previous;
        }
        f->pane_next = holder;
        f->pane_previous = holder->pane_previous;
        holder->pane_previous->pane_next = f;
        holder->pane_previous = f;
        f->owner = holder;
        if (auto* p = static_cast<PARAMCHAMP*>(f->parameters)) {
            std::strncpy(p->tab_name, holder->name, sizeof p->tab_name - 1);
            p->tab_name[sizeof p->tab_name - 1] = 0;
        }
    }
    if (holder->type != genre_champ::Onglet) {
        // The field shows as its own state and the holder's together make it.
        f->pane_item = -1;
        PROP_nAppliqueAvecFocus(f, f->state, CHAMP_nGetEtat(f, -1), -1, drapeau_prop::Fenetres, nullptr, nullptr);
        return win::TRUE;
    }
    return ONGLET_bPlaceSurItem(f, holder, item, show);
}

std::uint8_t ONGLET_nGetEtatChampPlace(const CHAMPOBJET* f) {
    const CHAMPOBJET* tab = f ? f->owner : nullptr;
    if (!tab || tab->type != genre_champ::Onglet) return f ? f->state & 0x47 : 0;
    const int front = ONGLET_nGetItemCourant(tab);
    if (front < 0 || f->pane_item != front) return etat_champ::Invisible;
    return static_cast<std::uint8_t>((ONGLET_nGetEtatItem(tab, front) | f->state) & 0x47);
}

} // namespace qx
