// Objects of the language by name: the object reference that property
// accesses work on (a field cell, type 17) and the resolution of a name into
// one.
#pragma once

#include "language/vm/property_engine.h"

#include <cstdint>

namespace qx {

class VMCONTEXTE;

// Kinds of object references; a window's pane n (1..20) is Volet + n, its
// object the window.
namespace genre_objet {
constexpr std::uint8_t Clavier = 1, Ouverture = 3, Champ = 4, Fenetre = 5, Groupe = 6, Conteneur = 7, Volet = 100;
}
// The keyboard object's pointer, and the property byte of a reference that
// names no property.
constexpr std::uint32_t kObjetClavier = 0xFFFFFFFFu;
constexpr std::uint8_t kSansPropriete = 255;

// Resolves a name for the code that `context` runs (null: no running code):
// "QXTOUCHE"/"QXKEY" the keyboard, "OUVERTURE"/"OPENING" the window of the
// running code, a field of the calling window (a window name and "." or
// "->" in front, indexes after a comma), a pane of a window ("_ONGLET<n>",
// "_PLAN<n>" or "_LEVEL<n>" after the window part; one of no window shows
// message 189 and names the tab field "#ONGLET" instead), else a window by
// its name. Fills
// `out` (no property, the field's indexes 1-based, -1 when absent) and
// answers 1; 0 when the name designates nothing.
int QLINTERF_bIsChamp(VMCONTEXTE* context, const char* name, FieldCell* out);

} // namespace qx
