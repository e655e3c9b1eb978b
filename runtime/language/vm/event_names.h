// Event names of window and field processes: the reduction of a name to its
// 3-letter code, the splitting of a text such as "window.field.event", and
// the place of a code in a window's or a field's process-number table.
#pragma once

#include "win/types.h"

namespace qx {

// Size of a reduced event code with its terminator.
constexpr int kTailleCodeEvenement = 4;
// Longest window part of a split name (its buffer holds one byte more).
constexpr int kLongueurPartieFenetre = 260;
// Kind of a table field, whose "ACC" code has its own place.
constexpr int kTypeChampTable = 20;

// Upper-cases the name in place and cuts it to the 3-letter code of the
// event it names, in full or by a prefix of at least 3 letters; FALSE (the
// name left upper-cased, uncut) when it names no event.
win::BOOL VM_bCodeEvenement(char* name);

// Splits a procedure or process name. A leading "@" sets *silent and is
// skipped. Forms: "name", "name..event", "name.event" (an event name),
// "window.field.event" and "window.field..event" (an event name, else
// FALSE), "window.name". `window` holds kLongueurPartieFenetre + 1 bytes (a
// longer window part gives FALSE), `field` is cut to field_size - 1
// characters, `event` (kTailleCodeEvenement bytes) gets the code or "".
// TRUE when the field part is not empty.
win::BOOL VM_bAnalyseNomEvenement(const char* text, char* window, char* field, int field_size, char* event,
                                  win::BOOL* silent);

// The place of an event code in a window's process table (field null) or a
// field's (of the field kind); -1 when the code is not one of that table.
int VM_nPositionEvenement(const char* code, bool field, int field_kind);

} // namespace qx
