// Procedures and event processes found by name: the compiled block of a
// window's or a field's event process, a window's procedure by name, and the
// resolution of texts such as "field", "field.event", "window.field.event"
// or "window.procedure" to the block to run with its window and field.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;
class VMCONTEXTE;

// Message ids handed back by the resolution (the caller reports them with
// the text as argument).
namespace msg_procedure {
constexpr std::uint32_t Syntaxe = 7, FenetreAbsente = 8, FonctionAbsente = 11, ProcedureAbsente = 23;
}

// Size of the field part of a split name.
constexpr int kTailleNomProcedure = 360;

// The compiled block of the event process of the code (a 3-letter code) of
// the window (field null) or of the field; its place in the process table
// into *position (-1 for a code the table does not have); null when the
// process has no code.
void* VM_pCodeEvenement(FENCONTEXTE* window, CHAMPOBJET* field, const char* code, int* position);

// The procedure of the name in the window's description; null when none.
void* VM_pTrouveProcedureFenetre(FENCONTEXTE* window, const char* name);

// Resolves the text (upper-cased, and rewritten in place to the procedure
// name looked up, which is never longer) to its block, with
// the window and field it belongs to; with a calling context a method name
// (":M", "::M", "CLASS::M", ":MEMBER::M") gives the method's code, the
// object it is to run on (*object, 0 for a global method) and the caller's
// window. Null with *message_id set (0 when
// silent or already reported) when nothing is found. The calling context
// (may be null) gives the window of the calling process.
void* VM_pTrouveProcedure(VMCONTEXTE* caller, char* text, FENCONTEXTE** window, CHAMPOBJET** field,
                          std::uint32_t* message_id, std::uint32_t* object);

// The block only, for the window-call opcode.
void* VM_pTrouveProcedureSimple(VMCONTEXTE* caller, char* text);

} // namespace qx
