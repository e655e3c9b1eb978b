// The shared block of the edit-field procedures (edit_state.h).
#include "fields/edit_state.h"

#include "foundation/memory.h"

namespace qx {

namespace {

constexpr std::uint16_t kCapaciteInitiale = 200;

TEXTEPARTAGE shared{};

} // namespace

win::BOOL SAISIE_bInitEtatEdition() {
    SAISIE_LibereEtatEdition();
    shared.block = static_cast<char*>(MEM_pAlloue(kCapaciteInitiale + 1, gmem::MoveableZero));
    if (!shared.block) return win::FALSE;
    shared.capacity = kCapaciteInitiale;
    return win::TRUE;
}

void SAISIE_LibereEtatEdition() {
    MEM_Libere(shared.block);
    shared = TEXTEPARTAGE{};
}

TEXTEPARTAGE& SAISIE_TextePartage() {
    return shared;
}

} // namespace qx
