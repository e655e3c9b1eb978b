// Handlers of the standard library's text functions. Each receives the call
// frame with its arguments converted as its syntax says and answers non-zero
// on success; a syntax number it does not know answers FALSE.
#pragma once

#include "language/registry/call_frame.h"
#include "language/registry/kept_call.h"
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

// The direct form of a function record's syntax for arguments of the frame
// types `types` (count of them) when its handler is one of the text
// functions above and its parameters take them as they are (a text, or a
// number given as a 16-bit or 32-bit integer; either for a parameter of any
// type) with no value rule and the result kind the syntax names:
// Majuscule, Minuscule, Inverse, SansEspace, Droite and Gauche of (s) and
// (s, n), Milieu, Position, Taille, Asc, Val, Caract, ExtraitChaîne,
// Répète, Remplace and VersChaîne of one text or integer. None for any other. Only the results
// of Répète and Remplace may be longer than their first argument.
DirectChoice standard_direct_form(const ENTREENOMS* record, std::uint8_t syntax, const std::uint8_t* types, int count);
// VersChaîne's direct form for a 16-bit or 32-bit integer: its text by the
// language's conversion (number_to_string.cpp).
template <std::uint8_t Type> bool direct_number_text(CELLULEVM& result, const DirectArgument* args, std::uint32_t capacity);

} // namespace qx
