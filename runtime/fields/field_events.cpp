/*
 * Each function first updates the field's own state, where it has any to change, then hands the
 * event to EVT_bPosteEvenement; a null field posts nothing.
 */
#include "fields/field_events.h"

#include "fields/field.h"
#include "fields/field_properties.h"
#include "windows/pending_events.h"

namespace qx {

namespace {
constexpr std::uint16_t kEvtModifie = 20, kEvtActivation = 22, kEvtClicDroit = 1;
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
    // The window only gates the post; the event carries the field alone.
    if (w && f) EVT_bPosteEvenement(kEvtClicDroit, f);
}

} // namespace qx
