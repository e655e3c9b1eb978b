// The state the field procedures share within an instance: the caret hidden
// for an edit scrolled out of sight, the button or image field pressed with
// the left button, the pushed look to release, the option button pressed,
// and the text buffer in which the window engine reads a control's text.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;

struct ETATEDITION {
    std::uint32_t caret_hidden;
    CHAMPOBJET* pressed_field;
    std::uint32_t pressed;  // a button drawn pushed by the procedures
    win::HWND pressed_option;
    char* text;             // global memory, `capacity` + 1 bytes
    std::uint32_t capacity; // 0: no buffer
};

constexpr std::uint32_t kCapaciteTexteEdition = 200;

ETATEDITION* SAISIE_pEtatEdition();
// Start-up member: clears the state and allocates the text buffer; FALSE
// when memory runs out.
win::BOOL SAISIE_bInitEtatEdition();
// End member: frees the text buffer.
void SAISIE_LibereEtatEdition();
// Forgets a field that is being released.
void SAISIE_vOublieChamp(const CHAMPOBJET* field);

} // namespace qx
