// The window procedures that the field class table installs on the child
// windows of fields, by field kind.
#pragma once

#include "win/types.h"

namespace qx {

struct CHAMPOBJET;

// The language's hook of the field for the message, before or after the
// field's own handling: TRUE when a hooked procedure ran, its result in
// `result`.
bool CHAMP_bHookChamp(CHAMPOBJET* field, win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                      bool after, win::LRESULT* result);

win::LRESULT lRUN_TraiteEdit(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteStatic(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteBouton(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteAscenseur(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteSelecteur(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteListe(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteCombo(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteEditCombo(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteEditTableau(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT LISTE_lTraiteListeDeroulante(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT LISTE_lTraiteBoutonDeroulant(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT SPIN_lTraiteChamp(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT OMBRE_lTraiteChamp(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

} // namespace qx
