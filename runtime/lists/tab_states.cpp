// States of a tab strip and of its items, the fields they show, and the
// activation of an item: the user's choice (posted as event 22 and carried
// out by the window engine) and the bringing of an item to the front.
#include "lists/tab_strip.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_events.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "layer/bytes.h"
#include "lists/tab_descriptor.h"
#include "lists/tab_sides.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/field_overlaps.h"
#include "windows/focus_order.h"
#include "windows/pending_events.h"
#include "windows/window.h"

#include <vector>

namespace qx {

namespace {

constexpr std::uint8_t kInvisible = etat_vue::Cache, kGrise = etat_vue::Grise, kInactif = etat_vue::Inactif;
// Bounds the walk in members, so a ring that never leads back to the strip cannot loop forever.
constexpr int kMaxMembres = 1000;

// The kind check that most functions here rely on: null for a null field or for any field that is
// not a tab strip, so callers test the result before they read item numbers.
std::uint8_t* desc_of(const CHAMPOBJET* tab) {
    return tab && tab->type == genre_champ::Onglet
               ? const_cast<std::uint8_t*>(CHAMP_pDescripteur(tab, desconglet::Taille))
               : nullptr;
}

bool valid(const CHAMPOBJET* tab, int n) {
    return n >= 0 && n < ONGLET_nNbItems(tab);
}

// A missing item gives 0, which reads as active. Callers for whom that matters check the index
// with valid as well.
std::uint16_t flags_of(const CHAMPOBJET* tab, int n) {
    const ONGLETITEM* it = ONGLET_pItem(tab, n);
    return it ? it->flags : 0;
}

// An item's own state from its flags.
std::uint8_t own_state(const CHAMPOBJET* tab, int n) {
    // The order decides when several bits are set: invisible beats greyed, and greyed beats
    // inactive.
    const std::uint16_t f = flags_of(tab, n);
    if (f & item_onglet::Invisible) return kInvisible;
    if (f & item_onglet::Grise) return kGrise;
    if (f & item_onglet::Inactif) return kInactif;
    return 0;
}

bool usable(const CHAMPOBJET* tab, int n) {
    return valid(tab, n) && !(flags_of(tab, n) & item_onglet::Etats);
}

// The item actually shown (ItemDevant), as opposed to ItemDemande, the one asked for. The two
// differ between a user's choice and its activation.
int front_of(const CHAMPOBJET* tab) {
    const std::uint8_t* d = desc_of(tab);
    return d ? bytes::get_i16(d, desconglet::ItemDevant) : -1;
}

// The members of the strip's ring (the fields placed on it).
std::vector<CHAMPOBJET*> members(CHAMPOBJET* tab) {
    // Copies the ring into a vector, so callers walk a fixed list even if applying a state changes
    // the links. The ring closes on the strip itself, which is not included.
    std::vector<CHAMPOBJET*> out;
    for (CHAMPOBJET* m = tab->pane_next; m && m != tab && out.size() < kMaxMembres; m = m->pane_next)
        out.push_back(m);
    return out;
}

// The field placed on the strip that holds the keyboard focus; null.
CHAMPOBJET* focused_member(CHAMPOBJET* tab) {
    const win::HWND focus = win::GetFocus();
    if (!focus) return nullptr;
    for (CHAMPOBJET* m : members(tab))
        if (m->handle == focus || m->main_window == focus) return m;
    return nullptr;
}

// The first item (index order) whose state passes the test.
template <class Test> int first_item(const CHAMPOBJET* tab, Test test) {
    for (int i = 0, n = ONGLET_nNbItems(tab); i < n; ++i)
        if (test(own_state(tab, i))) return i;
    return -1;
}

void set_letter(CHAMPOBJET* tab, int n, std::uint8_t state) {
    ONGLETITEM* it = ONGLET_pItem(tab, n);
    if (!it) return;
    // All state bits go first, so state 0 makes the item active again; the front and alignment
    // bits are kept.
    it->flags &= static_cast<std::uint16_t>(~item_onglet::Etats);
    // In the window editor every item counts as active.
    if (tab->window && FEN_bEstCree(tab->window)) return;
    // At most one bit is stored: a state holding both invisible and greyed leaves only the
    // invisible flag.
    if (state & kInvisible)
        it->flags |= item_onglet::Invisible;
    else if (state & kGrise)
        it->flags |= item_onglet::Grise;
    else if (state & kInactif)
        it->flags |= item_onglet::Inactif;
}

} // namespace

std::uint8_t ONGLET_nCombineEtats(std::uint8_t imposed, std::uint8_t own) {
    // The same rule as an option group lending its state to its items.
    return CHAMP_nEtatDansGroupe(imposed, own);
}

std::uint8_t ONGLET_nGetEtat(const CHAMPOBJET* field) {
    return field ? field->state & kMasqueEtat : 0;
}

std::uint8_t ONGLET_nGetEtatItem(const CHAMPOBJET* tab, int n) {
    if (!tab || !valid(tab, n)) return kInvisible;
    const std::uint8_t strip = ONGLET_nGetEtat(tab);
    const std::uint8_t item = own_state(tab, n);
    // The stronger of the two states wins: a greyed strip shows an inactive item as greyed but
    // leaves an invisible one invisible, and an inactive strip leaves a greyed item greyed.
    if (strip & kInvisible) return strip;
    if (strip & kGrise) return item == kInvisible ? kInvisible : kGrise;
    if (strip & kInactif) return item == kInvisible || item == kGrise ? item : kInactif;
    return item;
}

std::uint8_t ONGLET_nGetEtatChampPlace(const CHAMPOBJET* f) {
    const CHAMPOBJET* tab = f ? f->owner : nullptr;
    if (!tab || tab->type != genre_champ::Onglet) return f ? f->state & kMasqueEtat : 0;
    const int front = front_of(tab);
    // The test for a negative front is needed on its own: a field on no item has pane_item -1,
    // which would otherwise match a strip without a front item and show the field.
    if (front < 0 || f->pane_item != front) return kInvisible;
    return ONGLET_nCombineEtats(ONGLET_nGetEtatItem(tab, front), f->state & kMasqueEtat);
}

win::BOOL ONGLET_bItemSurvole(const CHAMPOBJET* f) {
    const CHAMPOBJET* tab = f ? f->owner : nullptr;
    if (!tab || tab->type != genre_champ::Onglet) return win::FALSE;
    const int front = front_of(tab);
    // usable rejects a front of -1, so a field on no item does not match a strip that has nothing
    // in front.
    return f->pane_item == front && ONGLET_nGetEtat(tab) == 0 && usable(tab, front) ? win::TRUE : win::FALSE;
}

win::BOOL ONGLET_bEstDansOnglet(const CHAMPOBJET* f) {
    return f && f->owner && f->owner->type == genre_champ::Onglet ? win::TRUE : win::FALSE;
}

win::BOOL ONGLET_bItemSelectionnable(const CHAMPOBJET* tab, int n) {
    if (!desc_of(tab) || ONGLET_nGetEtat(tab) != 0 || !valid(tab, n)) return win::FALSE;
    // The editor lets any existing item be chosen, whatever its own state, but the strip itself
    // must still be active.
    if (tab->window && FEN_bEstCree(tab->window)) return win::TRUE;
    return usable(tab, n) ? win::TRUE : win::FALSE;
}

void ONGLET_SelectionneItem(CHAMPOBJET* tab, int n) {
    std::uint8_t* d = desc_of(tab);
    if (!d) return;
    if (tab->window && FEN_bEstCree(tab->window)) {
        ONGLET_nActiveItem(tab, n, 0);
        return;
    }
    if (!valid(tab, n) || n == front_of(tab)) return;
    // Only the request is stored here, before the notification, so that whoever handles the event
    // can read it. The front item and its fields stay as they are until ONGLET_nActiveItem runs.
    bytes::put_i16(d, desconglet::ItemDemande, static_cast<std::int16_t>(n));
    CHAMP_NotifieActif(tab, win::FALSE);
}

int ONGLET_nGetItemCourant(const CHAMPOBJET* tab) {
    const std::uint8_t* d = desc_of(tab);
    return d ? bytes::get_i16(d, desconglet::ItemDemande) : -1;
}

void ONGLET_nAppliqueEtatChamps(CHAMPOBJET* tab, std::uint8_t from, std::uint8_t item_state, int n) {
    if (!desc_of(tab)) return;
    const int front = front_of(tab);
    // Only the windows follow: the fields keep their own state.
    for (CHAMPOBJET* m : members(tab)) {
        if (m->pane_item != n) continue;
        // For an item that is not in front the item_state argument is ignored and its fields are
        // hidden. The result therefore depends on ItemDevant at the time of the call, and callers
        // must order that write with care.
        const std::uint8_t target = n == front ? ONGLET_nCombineEtats(item_state, m->state & kMasqueEtat) : kInvisible;
        PROP_nAppliqueAvecFocus(m, from, target, -1, drapeau_prop::Fenetres, nullptr, nullptr);
    }
}

// Brings an item to the front whatever its state, since only its existence is checked; choosing a
// suitable item is up to the caller. Afterwards ItemDemande and ItemDevant agree. The answer is 0
// in all cases.
int ONGLET_nActiveItem(CHAMPOBJET* tab, int n, std::uint32_t) {
    std::uint8_t* d = desc_of(tab);
    if (!d || !valid(tab, n) || !ONGLET_pItem(tab, n)) return 0;
    const int old = front_of(tab);
    bytes::put_i16(d, desconglet::ItemDemande, static_cast<std::int16_t>(n));
    if (ONGLETITEM* previous = ONGLET_pItem(tab, old)) previous->flags &= static_cast<std::uint16_t>(~item_onglet::Devant);
    ONGLETITEM* item = ONGLET_pItem(tab, n);
    item->flags |= item_onglet::Devant;
    // The old front tab's joins and the new one's are repainted with the
    // band; a row change redraws the whole band anyway.
    if (item->row > 0) ONGLET_vEchangeRangees(tab, item->row, 0);
    if (old != n) {
        // The old item's fields are hidden while ItemDevant still names it; the new item's fields
        // can be shown only after the write below, because ONGLET_nAppliqueEtatChamps compares
        // against it.
        ONGLET_nAppliqueEtatChamps(tab, 0, kInvisible, old);
        bytes::put_i16(d, desconglet::ItemDevant, static_cast<std::int16_t>(n));
    }
    // The rectangles depend on the rows, so they are computed after the exchange and before the
    // band is invalidated.
    ONGLET_vCalculeRectangles(tab);
    ONGLET_RedessineBande(tab);
    // Done even when the item was already in front, so activating it again refreshes the windows
    // of its fields.
    ONGLET_nAppliqueEtatChamps(tab, kInvisible, ONGLET_nGetEtatItem(tab, n), n);
    if (tab->window) FEN_bCalculeRecouvrements(tab->window);
    return 0;
}

// Searches by falling preference: active, then inactive, then greyed, keeping the present front
// item when it is as good as what can be found. With items 0 invisible, 1 greyed and 2 inactive
// and item 0 in front, no item is active, so item 2 comes to the front and the answer is 4.
int ONGLET_nValideItemCourant(std::uint8_t state, CHAMPOBJET* tab, std::uint32_t argument) {
    if (!desc_of(tab) || !ONGLET_pItem(tab, 0)) return 1;
    const int front = front_of(tab);
    const std::uint8_t front_state = own_state(tab, front);
    auto bring = [&](int n, int answer) {
        ONGLET_nActiveItem(tab, n, argument);
        return answer;
    };
    if (usable(tab, front)) return bring(front, 0);
    if (int n = first_item(tab, [](std::uint8_t s) { return s == 0; }); n >= 0) return bring(n, 0);
    if (front_state == kInactif) return 4;
    if (int n = first_item(tab, [](std::uint8_t s) { return s == kInactif; }); n >= 0) return bring(n, 4);
    // A greyed state passed in by the caller gives 2 as well, without bringing another item
    // forward.
    if (front_state == kGrise || (state & kGrise)) return 2;
    if (int n = first_item(tab, [](std::uint8_t s) { return s == kGrise; }); n >= 0) return bring(n, 2);
    return 1;
}

int ONGLET_nChangeItem(CHAMPOBJET* tab, int n, std::uint8_t state, std::uint32_t argument) {
    if (!desc_of(tab)) return reponse_prop::Servi;
    state &= kMasqueEtat;
    if (n >= 0) {
        if (!valid(tab, n) || !ONGLET_pItem(tab, n)) return reponse_prop::Servi;
        // Read before the flags change, because it is the state the fields are moved from further
        // down.
        const std::uint8_t old = ONGLET_nGetEtatItem(tab, n);
        set_letter(tab, n, state);
        // Hiding or showing an item changes which items have a place, so the rows are laid out
        // before a front item is chosen. The second layout below follows a possible change of
        // front item.
        ONGLET_nDisposeRangees(tab);
        ONGLET_nValideItemCourant(0, tab, argument);
        const int front = front_of(tab);
        ONGLET_nAppliqueEtatChamps(tab, old, ONGLET_nGetEtatItem(tab, front), front);
        ONGLET_nDisposeRangees(tab);
        ONGLET_RedessineBande(tab);
        return reponse_prop::Servi;
    }
    const std::uint8_t s = ONGLET_nGetEtat(tab);
    if (s == state) return reponse_prop::Servi;
    const int front = front_of(tab);
    // A strip that stops being usable sends the focus out of its fields.
    if (s == 0 && state != 0)
        if (CHAMPOBJET* focused = focused_member(tab); focused && tab->window)
            EVT_bPosteEvenement(evt::Focus, FOCUS_pGetChampSuivant(tab->window, focused, win::TRUE));
    tab->state = static_cast<std::uint8_t>((tab->state & ~kMasqueEtat) | state);
    const bool front_shown = own_state(tab, front) != kInvisible;
    // Skipped only when the strip was invisible and its front item is invisible too: there is
    // nothing on show to update, and if the strip now appears, the next step looks for another
    // item to bring forward.
    if (!(s & kInvisible) || front_shown)
        ONGLET_nAppliqueEtatChamps(tab, s, ONGLET_nGetEtatItem(tab, front), front);
    if (!(state & kInvisible) && !front_shown) ONGLET_nValideItemCourant(state, tab, argument);
    if (tab->main_window) {
        if (state & kInvisible)
            win::ShowWindow(tab->main_window, win::SW_HIDE);
        else if (s & kInvisible)
            win::ShowWindow(tab->main_window, win::SW_SHOW);
        // Only a change of the greyed bit repaints the band: going from active to greyed does,
        // from active to inactive does not.
        if (((s ^ state) & kGrise) && !(state & kInvisible)) ONGLET_RedessineBande(tab);
    }
    if (tab->handle) win::EnableWindow(tab->handle, state == 0 ? win::TRUE : win::FALSE);
    if (tab->window) FEN_bCalculeRecouvrements(tab->window);
    return reponse_prop::Servi;
}

// Follows the requested item, not the front one. A field marked HorsOrdre is taken only when no
// other field of that item can have the focus, and the strip itself is the last resort.
CHAMPOBJET* ONGLET_pGetChampFocus(CHAMPOBJET* tab) {
    if (!desc_of(tab)) return tab;
    const int requested = ONGLET_nGetItemCourant(tab);
    CHAMPOBJET* second = nullptr;
    for (CHAMPOBJET* m : members(tab)) {
        if (m->pane_item != requested || !CHAMP_bPeutAvoirFocus(m)) continue;
        if (!(m->state & etat_champ::HorsOrdre)) return m;
        if (!second) second = m;
    }
    return second ? second : tab;
}

void ONGLET_pDonneFocus(CHAMPOBJET* tab) {
    if (!tab || !tab->handle) return;
    if (tab->window)
        FOCUS_vRestaure(tab->window, tab->handle, win::FALSE);
    else
        win::SetFocus(tab->handle);
    ONGLET_RedessineBande(tab);
}

void ONGLET_RedessineBande(CHAMPOBJET* tab) {
    const std::uint8_t* d = desc_of(tab);
    if (!d || !tab->main_window || !win::IsWindow(tab->main_window)) return;
    win::RECT band{};
    ONGLET_vRectBande(tab, &band);
    // The extra pixel lies on the edge facing the page: a top band ending at 24 is invalidated
    // down to 25, while a bottom band starting at 200 is invalidated from 199.
    switch (ONGLET_nCote(d)) {
    case CoteOnglet::Haut: ++band.bottom; break;
    case CoteOnglet::Bas: --band.top; break;
    case CoteOnglet::Droite: --band.left; break;
    case CoteOnglet::Gauche: ++band.right; break;
    }
    if (win::IsWindowVisible(tab->main_window)) win::InvalidateRect(tab->main_window, &band, win::FALSE);
}

} // namespace qx
