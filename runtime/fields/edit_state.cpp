/*
 * Holds the single ETATEDITION and hands out its address; initialising first releases the buffer
 * already held, and `capacity`, set only once the allocation has succeeded, tells whether there is
 * a buffer to free.
 */
#include "fields/edit_state.h"

#include "foundation/memory.h"

namespace qx {

namespace {
ETATEDITION state;
}

ETATEDITION* SAISIE_pEtatEdition() {
    return &state;
}

win::BOOL SAISIE_bInitEtatEdition() {
    SAISIE_LibereEtatEdition();
    state = {};
    state.text = static_cast<char*>(MEM_pAlloue(kCapaciteTexteEdition + 1, gmem::MoveableZero));
    if (!state.text) return win::FALSE;
    state.capacity = kCapaciteTexteEdition;
    return win::TRUE;
}

void SAISIE_LibereEtatEdition() {
    if (state.capacity) MEM_Libere(state.text);
    state = {};
}

void SAISIE_vOublieChamp(const CHAMPOBJET* f) {
    if (f && state.pressed_field == f) state.pressed_field = nullptr;
}

} // namespace qx
