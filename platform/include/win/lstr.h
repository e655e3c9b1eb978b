// The kernel's text routines over Windows-1252 texts.
//
// Collation of lstrcmpA and lstrcmpiA (our choice, close to the system's
// default sort for Western languages, without its locale tables):
//   1. Texts are first compared by the base of each character: letters by
//      their letter without accent ("é", "É", "è", "e" and "E" are all E;
//      "æ" counts as A, "œ" as O, "ß" as S, "ø" as O, "ð" as D, "þ" after Z),
//      and every letter sorts after every digit, every digit after every other
//      character; other characters keep their code order. A text that is the
//      start of another sorts first.
//   2. Texts equal so far are then compared by accents: the unaccented letter
//      first, then the accented forms in code order.
//   3. lstrcmpA then compares case: lower case first ("a" < "A");
//      lstrcmpiA ignores case (the case folding of layer/codepage.h).
// The answer is -1, 0 or 1. A null text sorts before every other text.
#pragma once

#include "win/types.h"

namespace win {

int lstrlenA(LPCSTR text);              // 0 for null
LPSTR lstrcpyA(LPSTR out, LPCSTR text); // null if either is
// Copies at most size - 1 characters and a terminator; size 0 writes nothing.
LPSTR lstrcpynA(LPSTR out, LPCSTR text, int size);
LPSTR lstrcatA(LPSTR out, LPCSTR text);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);

} // namespace win
