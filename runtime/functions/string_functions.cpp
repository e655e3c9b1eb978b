// The standard library's text functions (handlers declared in
// string_functions.h). Until a handler is written it answers FALSE, which the
// engine reports as an unhandled syntax.

#include "functions/string_functions.h"

namespace qx {

#define QX_UNWRITTEN(name) \
    win::BOOL name(CADREAPPEL*) { return win::FALSE; }
QX_UNWRITTEN(QRSTD_Majuscule)
QX_UNWRITTEN(QRSTD_Minuscule)
QX_UNWRITTEN(QRSTD_SansEspace)
QX_UNWRITTEN(QRSTD_Complete)
QX_UNWRITTEN(QRSTD_Taille)
QX_UNWRITTEN(QRSTD_Asc)
QX_UNWRITTEN(QRSTD_Val)
QX_UNWRITTEN(QRSTD_Caract)
QX_UNWRITTEN(QRSTD_Droite)
QX_UNWRITTEN(QRSTD_Gauche)
QX_UNWRITTEN(QRSTD_Milieu)
QX_UNWRITTEN(QRSTD_Position)
QX_UNWRITTEN(QRSTD_Repete)
QX_UNWRITTEN(QRSTD_Transfert)
QX_UNWRITTEN(QRSTD_VersChaine)
QX_UNWRITTEN(QRSTD_Inverse)
QX_UNWRITTEN(QRSTD_ExtraitChaine)
QX_UNWRITTEN(QRSTD_NumeriqueVersChaine)
QX_UNWRITTEN(QRSTD_Remplace)
#undef QX_UNWRITTEN

} // namespace qx
