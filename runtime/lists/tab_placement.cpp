// Fields placed on a tab strip's items or on pane pseudo-fields: the
// holder's ring of placed fields, in the order of placement, and the
// look-ups by item name.
#include "lists/tab_strip.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_parameters.h"
#include "fields/field_properties.h"
#include "layer/bytes.h"
#include "lists/tab_descriptor.h"
#include "windows/field_names.h"
#include "windows/window.h"

#include <strings.h>

#include <cstring>

namespace qx {

namespace {

// A null name matches nothing, not even another null; two empty names do match. Case is ignored.
bool same_name(const char* a, const char* b) {
    return a && b && strcasecmp(a, b) == 0;
}

} // namespace

win::BOOL ONGLET_AttacheChamp(CHAMPOBJET* f, CHAMPOBJET* holder, int item, win::BOOL show) {
    if (!f || !holder || f == holder || f->type == genre_champ::Onglet) return win::FALSE;
    // A field already on this holder keeps its place in the ring, and only its item and state are
    // set again.
    if (f->owner != holder) {
        // Leaves the previous holder's ring without clearing the item or the stored name, as both
        // are set again for the new holder.
        ONGLET_DetacheChamp(f, win::FALSE);
        // Inserting just before the holder is appending: the ring H, A, B becomes H, A, B, f. The
        // old last field must be linked to f before holder->pane_previous is overwritten, or it
        // could no longer be reached. A holder without fields must be linked to itself.
        f->pane_next = holder;
        f->pane_previous = holder->pane_previous;
        holder->pane_previous->pane_next = f;
        holder->pane_previous = f;
        f->owner = holder;
        if (auto* p = static_cast<PARAMCHAMP*>(f->parameters)) {
            std::strncpy(p->tab_name, holder->name, sizeof p->tab_name - 1);
            // strncpy writes no terminator when the name fills the space, so the last byte is set
            // by hand.
            p->tab_name[sizeof p->tab_name - 1] = 0;
        }
    }
    if (holder->type != genre_champ::Onglet) {
        // The field shows as its own state and the holder's together make it.
        f->pane_item = -1;
        PROP_nAppliqueAvecFocus(f, f->state, CHAMP_nGetEtat(f, -1), -1, drapeau_prop::Fenetres, nullptr, nullptr);
        return win::TRUE;
    }
    if (item < -1 || item >= ONGLET_nNbItems(holder)) return win::FALSE;
    f->pane_item = static_cast<std::int16_t>(item);
    // The state is applied through the holder for this item, not on the field alone.
    if (show && item >= 0) {
        ONGLET_nAppliqueEtatChamps(holder, etat_vue::Cache, ONGLET_nGetEtatItem(holder, item), item);
    } else {
        // Kept hidden, its own state stored.
        PROP_nAppliqueAvecFocus(f, f->state, f->state & kMasqueEtat, -1,
                                drapeau_prop::Stocke | drapeau_prop::ForceCache, nullptr, nullptr);
    }
    return win::TRUE;
}

// Does nothing for a field without a holder. With `clear` unset, the item number and the holder's
// name survive, so the field can be placed again.
void ONGLET_DetacheChamp(CHAMPOBJET* f, win::BOOL clear) {
    if (!f || !f->owner) return;
    CHAMP_vRetireAnneau(f, &CHAMPOBJET::pane_next, &CHAMPOBJET::pane_previous);
    // The field becomes a ring of one, which keeps its links valid for a later removal or
    // insertion.
    f->pane_next = f->pane_previous = f;
    f->owner = nullptr;
    if (!clear) return;
    f->pane_item = -1;
    if (auto* p = static_cast<PARAMCHAMP*>(f->parameters)) p->tab_name[0] = 0;
}

int ONGLET_nChercheItemParNom(const CHAMPOBJET* f, const CHAMPOBJET* tab) {
    const auto* p = f ? static_cast<const PARAMCHAMP*>(f->parameters) : nullptr;
    // Without this test, a field with no pane name would match the first item whose name is empty.
    if (!p || !p->pane_name[0]) return -1;
    for (int i = 0, n = ONGLET_nNbItems(tab); i < n; ++i) {
        const ONGLETITEM* it = ONGLET_pItem(tab, i);
        if (it && same_name(it->name, p->pane_name)) return i;
    }
    return -1;
}

win::BOOL ONGLET_bSelectionneItemParNom(CHAMPOBJET* tab, const char* name, std::uint32_t argument) {
    for (int i = 0, n = ONGLET_nNbItems(tab); i < n; ++i) {
        const ONGLETITEM* it = ONGLET_pItem(tab, i);
        // Items carrying any of the Etats flags are passed over, so a later item of the same name
        // can still be chosen. TRUE says that a name matched; the result of the activation is not
        // looked at.
        if (it && !(it->flags & item_onglet::Etats) && same_name(it->name, name)) {
            ONGLET_nActiveItem(tab, i, argument);
            return win::TRUE;
        }
    }
    return win::FALSE;
}

win::BOOL ONGLET_bChercheOngletSousChamp(const CHAMPOBJET* f, CHAMPOBJET** tab, char* name) {
    // Both outputs are cleared first, so FALSE leaves a null strip and an empty name.
    if (tab) *tab = nullptr;
    if (name) name[0] = 0;
    CHAMPOBJET* head = f && f->window ? f->window->fields : nullptr;
    if (!head) return win::FALSE;
    // The window's fields form a ring whose head is a marker and is not itself tested. The first
    // matching strip in ring order wins.
    for (CHAMPOBJET* m = head->next; m && m != head; m = m->next) {
        if (m == f || m->type != genre_champ::Onglet) continue;
        win::RECT page{}; // x, y, width, height
        ONGLET_CalculeZonePage(m, m->x, m->y, &page);
        // Only the field's top left corner counts. A page at 11 with a width of 198 accepts x from
        // 11 to 208.
        const bool inside = f->x >= page.left && f->x < page.left + page.right && f->y >= page.top &&
                            f->y < page.top + page.bottom;
        const ONGLETITEM* front =
            ONGLET_pItem(m, bytes::get_i16(static_cast<const std::uint8_t*>(m->descriptor), desconglet::ItemDevant));
        if (!inside || !front) continue;
        if (tab) *tab = m;
        // The whole name array is copied, so the caller's buffer must be at least that large.
        if (name) std::memcpy(name, front->name, sizeof front->name);
        return win::TRUE;
    }
    return win::FALSE;
}

// Returns 0 without a strip name, 1 when no tab strip has that name, 2 when the strip exists but
// its first item has another name or is absent, and 3 when that name matches. A null item name is
// compared as an empty one.
int ONGLET_nVerifieNomItem(FENCONTEXTE* w, const char* tab, const char* item) {
    if (!tab || !tab[0]) return 0;
    int count = 0;
    const CHAMPOBJET* f = w ? FEN_pChercheChamp(w, tab, &count) : nullptr;
    if (!f || f->type != genre_champ::Onglet) return 1;
    const ONGLETITEM* first = ONGLET_pItem(f, 0);
    return first && same_name(first->name, item ? item : "") ? 3 : 2;
}

} // namespace qx
