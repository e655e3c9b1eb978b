// Tooltips: one engine per instance with its own borderless pop-up window,
// shown after the mouse rests on a tool (a child window that answers the
// registered tooltip message), following the mouse from tool to tool and
// hidden after a few seconds, on a click or when the mouse leaves. Windows
// are attached to the engine, which subclasses them and their tools; fields
// answer the registered message with their rectangle and text.
#pragma once

#include "win/gdi_types.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct ETATBULLE;

// Sub-requests of the registered message (WPARAM): is this window a tool;
// its rectangle (LPARAM: a RECT holding the cursor's screen position on
// entry, filled in screen coordinates); its text at a point (LPARAM: x and
// y in screen coordinates; the answer is the text's address or 0).
namespace bulle {
constexpr win::WPARAM EstOutil = 1, Rectangle = 2, Texte = 3;
// Options of BULLE_dwSetOption.
constexpr int Fond = 1, CouleurTexte = 2, DelaiAttente = 4, DelaiSuivi = 8, Ombre = 16, Active = 32;
constexpr int LongueurTexte = 80;
} // namespace bulle

// The instance's engine, made at start-up with the registered message;
// TRUE on success. BULLE_Termine destroys it.
win::BOOL BULLE_bInit(win::HINSTANCE instance);
void BULLE_Termine();
// The instance's engine and its pop-up window; null / 0 when none.
ETATBULLE* BULLE_pGetEtat();
win::HWND BULLE_hGetFenetre();
// The registered tooltip message of the instance (0 without an engine).
win::UINT BULLE_nMessage();

// An engine of the module: its state, or null on failure; the message id
// goes to `message` when given.
ETATBULLE* BULLE_hCree(win::HINSTANCE instance, win::UINT* message);
// Frees the window list, stops the timers, destroys the pop-up and its
// class, frees the state; FALSE for no state.
win::BOOL BULLE_bDetruit(ETATBULLE* state);
// Subclasses the window as the engine's top window and each of its child
// windows that is a tool; FALSE for no state or when an entry can't be
// added (what was added is then removed).
win::BOOL BULLE_bAttacheFenetre(ETATBULLE* state, win::HWND window);
// For a window attached as a top window: its procedure put back and its
// entry deleted.
void BULLE_DetacheFenetre(win::HWND window);
// Sets one option and answers its previous value (0 for an unknown one).
std::uint32_t BULLE_dwSetOption(ETATBULLE* state, int option, std::uint32_t value);
// Where the pop-up goes for a text extent of width x height at the cursor,
// below the current tool or, at the bottom of the screen, above it.
win::RECT BULLE_CalculeRect(const ETATBULLE* state, int width, int height, win::POINT cursor);

// The field side: a field's text (a tab strip's per item, none here), its
// text set (80 characters at most), and the answer of a field-kind
// procedure to the registered message: FALSE for any other message, else
// TRUE with the result at `result`.
const char* BULLE_pszGetTexte(CHAMPOBJET* field);
void BULLE_SetTexte(CHAMPOBJET* field, const char* text);
win::BOOL BULLE_bTraiteMessage(CHAMPOBJET* field, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                               win::LRESULT* result);

// For tests: the tool whose tip is shown or awaited, the pop-up's text, and
// the windows and tools attached to the engine.
win::HWND BULLE_hOutilCourant(const ETATBULLE* state);
const char* BULLE_pszTexteCourant(const ETATBULLE* state);
int BULLE_nEntrees(const ETATBULLE* state);

} // namespace qx
