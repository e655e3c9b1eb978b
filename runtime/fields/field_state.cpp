#include "fields/field_state.h"

#include "fields/field.h"
#include "windows/pending_events.h"

namespace qx {

namespace {

constexpr std::uint16_t kNonModifiable = 0x01;
constexpr std::uint16_t kEvtModifie = 20, kEvtActivation = 22, kEvtClicDroit = 1;

// A table column answers through its table.
CHAMPOBJET* modifiable_holder(CHAMPOBJET* f) {
    return f->column && f->owner ? f->owner : f;
}

} // namespace

void CHAMP_SetModifie(CHAMPOBJET* f, win::BOOL on) {
    if (!f) return;
    if (!on) {
        f->state &= static_cast<std::uint8_t>(~etat_champ::Modifie);
        return;
    }
    for (CHAMPOBJET* c = f; c && !(c->state & etat_champ::Sentinelle); c = c->owner) c->state |= etat_champ::Modifie;
}

win::BOOL CHAMP_bModifie(const CHAMPOBJET* f) {
    return f && (f->state & etat_champ::Modifie) ? win::TRUE : win::FALSE;
}

win::BOOL CHAMP_bModifiable(const CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    const CHAMPOBJET* h = modifiable_holder(const_cast<CHAMPOBJET*>(f));
    return (h->edit_flags & kNonModifiable) ? win::FALSE : win::TRUE;
}

win::BOOL CHAMP_bSetModifiable(CHAMPOBJET* f, win::BOOL on) {
    if (!f) return win::FALSE;
    CHAMPOBJET* h = modifiable_holder(f);
    const win::BOOL previous = (h->edit_flags & kNonModifiable) ? win::FALSE : win::TRUE;
    if (on)
        h->edit_flags &= static_cast<std::uint16_t>(~kNonModifiable);
    else
        h->edit_flags |= kNonModifiable;
    return previous;
}

win::BOOL CHAMP_NotifieActif(CHAMPOBJET* f, win::BOOL clear) {
    if (!f) return win::FALSE;
    if (clear)
        f->flags &= static_cast<std::uint16_t>(~drapeau_champ::Actif);
    else
        f->flags |= drapeau_champ::Actif;
    return EVT_bPosteEvenement(kEvtActivation, f);
}

win::BOOL CHAMP_bSignaleModif(CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    CHAMP_SetModifie(f, win::TRUE);
    return EVT_bPosteEvenement(kEvtModifie, f);
}

void CHAMP_NotifieClicDroit(FENCONTEXTE* w, CHAMPOBJET* f) {
    if (w && f) EVT_bPosteEvenement(kEvtClicDroit, f);
}

} // namespace qx
