// Drag and drop: the event block exchanged with the OLE layer, the area the
// language's drag-and-drop variables read, and the call-back that runs the
// procedure a field bound to an event kind.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct LIAISONDND;

// The 347-byte event block: source window, source and target field names,
// the text value, the action, the Ctrl key, the mouse position, the event's
// data object and the target's window handle.
namespace dndevt {
constexpr std::size_t FenetreSource = 0, ChampSource = 261, ChampCible = 292, Texte = 323, Action = 327,
                      Ctrl = 329, SourisH = 331, SourisV = 335, Donnees = 339, Cible = 343, Taille = 347;
}
// Event kinds: drag over, enter, leave, drop, begin and end of a drag.
constexpr int kNbEvenementsDnD = 6;

// The area the variables point into (the last event's block).
std::uint8_t* DND_pVariables();

// Binds a procedure to event kind `kind` (1 to 6) of a field; FALSE for
// another kind or no field.
win::BOOL QRBIB3_bAffecteProcDnD(CHAMPOBJET* field, int kind, const LIAISONDND& procedure);

// The call-back of the OLE layer: the block is copied into the variables,
// the procedure the target field bound to that kind runs to its end, the
// variables are copied back into the block (the procedure's answers reach
// the OLE layer) and the data object is forgotten. Answers the procedure's
// answer; 0 for an unknown target, a kind outside 1 to 6 or no procedure.
int DND_nExecuteEvenement(int kind, void* block);

// The address of the call-back, handed to the OLE layer's registrations.
void* CHAMP_pGetProcDnD();

} // namespace qx
