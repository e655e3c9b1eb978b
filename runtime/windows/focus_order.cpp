// Tab order over the field ring of a window.
#include "windows/focus_order.h"

#include "fields/field.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

namespace {

// Hidden, greyed or otherwise unavailable.
constexpr std::uint8_t kIndisponible = 0x47;
// Skipped by the first pass of tab-order walks.
constexpr std::uint8_t kSautee = 0x20;
constexpr std::int16_t kBouton = 8, kOnglet = 23;

// One set bit of the mask is enough: 0x47 covers 0x01, 0x02, 0x04 and 0x40, so a state of 0x20
// alone still counts as available.
bool unavailable(const CHAMPOBJET* f) {
    return f->state & kIndisponible;
}

} // namespace

win::BOOL CHAMP_bPeutAvoirFocus(const CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    // A field placed on a tab field only on its front pane.
    if (f->owner && f->owner->type == kOnglet && !ONGLET_bItemSurvole(f)) return win::FALSE;
    switch (f->type) {
    case 3: case 8: case 10: case 11: case 16: case 24: case 25: case 28: case 29: case 30:
        return unavailable(f) ? win::FALSE : win::TRUE;
    // Tables are tested against 0x03 instead of the full mask, so a table in state 0x04 or 0x40
    // can take the focus where the types above could not.
    case type_champ::Tableau:
        // Hidden or greyed tables never; the rows of a table are idle until
        // the table engine says otherwise.
        return f->state & 0x03 ? win::FALSE : win::TRUE;
    default:
        return win::FALSE;
    }
}

std::uint16_t CHAMP_nGenreBouton(const CHAMPOBJET* f) {
    // The type is tested before the descriptor is read, because the byte at offset 83 holds a kind
    // in a button's descriptor. The 0 returned here equals none of the named kinds, so callers may
    // compare the result without testing the type first.
    if (!f || f->type != kBouton || !f->descriptor) return 0;
    return static_cast<const std::uint8_t*>(f->descriptor)[genre_bouton::Octet];
}

void FEN_vVerifieBoutonDefaut(FENCONTEXTE* w) {
    if (!w) return;
    const CHAMPOBJET* kept = w->default_button;
    // Liveness is tested before the state is read, since the remembered pointer may outlive its
    // field.
    if (kept && FEN_bChampVivant(kept) && !unavailable(kept)) return;
    // Cleared before the search, so a window without fields or without a match ends with no
    // default button.
    w->default_button = nullptr;
    if (!w->fields) return;
    CHAMPOBJET* skipped = nullptr;
    for (CHAMPOBJET* f = w->fields->next; f && f != w->fields; f = f->next) {
        if (f->type != kBouton || unavailable(f) || CHAMP_nGenreBouton(f) != genre_bouton::Validation) continue;
        if (!(f->state & kSautee)) {
            w->default_button = f;
            return;
        }
        // The first skipped candidate is remembered while the walk goes on looking for one that is
        // not skipped.
        if (!skipped) skipped = f;
    }
    w->default_button = skipped;
}

CHAMPOBJET* FOCUS_pGetChampSuivant(FENCONTEXTE* w, CHAMPOBJET* field, win::BOOL forward) {
    if (!w || !w->fields) return nullptr;
    CHAMPOBJET* ring = w->fields;
    // Without a field the walk starts at the sentinel: forward it meets the first field, backward
    // the last.
    CHAMPOBJET* start = field ? field : ring;
    auto step = [&](CHAMPOBJET* f) { return forward ? f->next : f->previous; };
    // Pass 0 leaves out fields with 0x20, pass 1 takes them too. With a ring of A, B (0x20) and C
    // (cannot take the focus), going forward from A, pass 0 finds nothing and pass 1 returns B.
    for (int pass = 0; pass < 2; ++pass)
        for (CHAMPOBJET* f = step(start); f && f != start; f = step(f)) {
            // The sentinel is stepped over, which lets the walk wrap from the last field to the
            // first.
            if (f == ring) continue;
            if (pass == 0 && (f->state & kSautee)) continue;
            if (CHAMP_bPeutAvoirFocus(f)) return f;
        }
    // The start field itself is the only one left when it qualifies.
    if (start != ring && CHAMP_bPeutAvoirFocus(start)) return start;
    return ring;
}

CHAMPOBJET* FOCUS_pGetPremierChamp(FENCONTEXTE* w) {
    if (!w || !w->fields) return nullptr;
    CHAMPOBJET* ring = w->fields;
    // Each search below covers the whole ring with a looser or different test, so a later one
    // matters only when those before it found nothing.
    auto first = [&](auto accept) -> CHAMPOBJET* {
        for (CHAMPOBJET* f = ring->next; f && f != ring; f = f->next)
            if (accept(f)) return f;
        return nullptr;
    };
    if (CHAMPOBJET* f = first([](CHAMPOBJET* f) { return !(f->state & kSautee) && CHAMP_bPeutAvoirFocus(f); }))
        return f;
    if (CHAMPOBJET* f = first([](CHAMPOBJET* f) { return f->type != kBouton && CHAMP_bPeutAvoirFocus(f); }))
        return f;
    // Adds tables that carry 0x04 although they cannot take the focus: state 0x05 fails
    // CHAMP_bPeutAvoirFocus because of 0x01, yet is accepted here.
    if (CHAMPOBJET* f = first([](CHAMPOBJET* f) {
            return f->type == type_champ::Tableau && (CHAMP_bPeutAvoirFocus(f) || (f->state & 0x04));
        }))
        return f;
    if (CHAMPOBJET* f = first([](CHAMPOBJET* f) {
            return !unavailable(f) && CHAMP_nGenreBouton(f) == genre_bouton::Validation;
        }))
        return f;
    return ring;
}

win::BOOL FEN_bSetBit400000(FENCONTEXTE* w, win::BOOL on) {
    if (!w) return win::FALSE;
    // Read before the change, so that a caller can restore the earlier value afterwards.
    const win::BOOL was = FEN_bBit400000(w);
    if (on)
        w->state |= etat::Refus;
    else
        w->state &= ~etat::Refus;
    return was;
}

win::BOOL FEN_bBit400000(const FENCONTEXTE* w) {
    return w && (w->state & etat::Refus) ? win::TRUE : win::FALSE;
}

} // namespace qx
