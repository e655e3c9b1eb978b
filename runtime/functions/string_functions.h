// Handlers of the standard library's text functions. Each receives the call
// frame with its arguments converted as its syntax says and answers non-zero
// on success; a syntax number it does not know answers FALSE.
#pragma once

#include "language/registry/call_frame.h"
#include "language/registry/library_protocol.h"
#include "win/types.h"

namespace qx {

win::BOOL QRSTD_Majuscule(CADREAPPEL* frame);
win::BOOL QRSTD_Minuscule(CADREAPPEL* frame);
win::BOOL QRSTD_SansEspace(CADREAPPEL* frame);
win::BOOL QRSTD_Complete(CADREAPPEL* frame);
win::BOOL QRSTD_Taille(CADREAPPEL* frame);
win::BOOL QRSTD_Asc(CADREAPPEL* frame);
win::BOOL QRSTD_Val(CADREAPPEL* frame);
win::BOOL QRSTD_Caract(CADREAPPEL* frame);
win::BOOL QRSTD_Droite(CADREAPPEL* frame);
win::BOOL QRSTD_Gauche(CADREAPPEL* frame);
win::BOOL QRSTD_Milieu(CADREAPPEL* frame);
win::BOOL QRSTD_Position(CADREAPPEL* frame);
win::BOOL QRSTD_Repete(CADREAPPEL* frame);
win::BOOL QRSTD_Transfert(CADREAPPEL* frame);
win::BOOL QRSTD_VersChaine(CADREAPPEL* frame);
win::BOOL QRSTD_Inverse(CADREAPPEL* frame);
win::BOOL QRSTD_ExtraitChaine(CADREAPPEL* frame);
win::BOOL QRSTD_NumeriqueVersChaine(CADREAPPEL* frame);
win::BOOL QRSTD_Remplace(CADREAPPEL* frame);

} // namespace qx
