// The property table of the language: 36 properties of fields and windows,
// each with a write and a read handler called as language functions, and
// the write and read paths that build their call frames.
#pragma once

#include "fields/object_references.h"
#include "language/registry/library_protocol.h"

#include <cstdint>

namespace qx {

class VMCONTEXTE;

constexpr int kNbProprietes = 36;

// The two runs of the table: writes (object, kind, index 1, value) and
// reads (object, kind, index 1); the same index names the same property.
extern const ENTREENOMS kProprietesEcriture[kNbProprietes];
extern const ENTREENOMS kProprietesLecture[kNbProprietes];

// The index of a property by its French or English name (case ignored);
// -1 when none.
int PROP_nCherche(const char* name);

// Writes the reference's property (0: the value) from a value cell (a text,
// a number); the status the handler left comes back in `status` (32: the
// property cannot be written that way, 2: the run is to stop). Answers the
// language-call machinery's answer (0 done).
int PROP_bEcrit(VMCONTEXTE* context, const FieldCell& reference, const CELLULEVM& value, std::uint16_t* status);
// Reads the reference's property into `result` (a value cell, a text as a
// temporary dynamic string); the same answer.
int PROP_bLit(VMCONTEXTE* context, const FieldCell& reference, CELLULEVM* result, std::uint16_t* status);

// The field engine's property engine of the interpreter: installed by the
// field classes' start, removed by their end.
void PROP_vInstalleMoteur(bool on);

} // namespace qx
