// Typing into edit fields: characters, pastes and deletions passed through
// the field's input mask, and the edit control's change notifications.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// A typed character for the field: edit fields go through their mask;
// TRUE when it was consumed.
win::BOOL CHAMP_bCaractere(FENCONTEXTE* window, CHAMPOBJET* field, win::HWND control, unsigned char c);
// Applies the character through the edit field's mask (6 cut, 7 delete and 8
// backspace included): the text set without change notice, the caret placed,
// a refusal beeping once; a completed mask moves on when the field skips
// automatically. TRUE when the mask handled the character; FALSE leaves it
// to the control (no mask, or another control character).
win::BOOL SAISIE_bFiltreCaractere(FENCONTEXTE* window, CHAMPOBJET* field, win::HWND control, unsigned char c,
                                  win::BOOL pasted);
// Pastes the clipboard's text into a masked edit field character by
// character, at most the field's length, stopping at the first refusal.
win::BOOL SAISIE_bColler(FENCONTEXTE* window, CHAMPOBJET* field, win::HWND control);
// Delete (7), or cut (6) with Shift, through the mask.
win::BOOL SAISIE_bSupprime(CHAMPOBJET* field, win::HWND control, std::uint16_t modifiers);

// The edit control's WM_COMMAND notifications: EN_MAXTEXT beeps; EN_CHANGE
// marks a modifiable field modified and posts event 20 for an edit field
// that asks for it and for a combo.
win::LRESULT SAISIE_lNotification(CHAMPOBJET* field, std::uint16_t code);
// Posts event 20 for an edit field whose style asks to be told of changes.
win::BOOL SAISIE_bPosteModification(CHAMPOBJET* field);

} // namespace qx
