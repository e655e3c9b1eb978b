// wsprintfA and wvsprintfA: the system's own small formatter.
//
// It knows integers, characters and texts only (no floating point) and writes
// at most 1024 characters including the terminator, whatever the buffer:
//
//   %[-][#][0][width][.precision][size]type
//   size:  l (32-bit, as without), h (16-bit integer; narrow text or char),
//          w or l with s/c (wide), I64 (64-bit integer)
//   type:  d i (signed), u (unsigned), x X (hex; # adds 0x / 0X, even for 0),
//          c (char), C (wide char), s (text), S (wide text), %% (percent)
//
// Integer arguments are read as 32-bit ints (a 64-bit long passed for %ld
// gives its low half), except with I64. A null text prints "(null)". Width
// pads with blanks (or zeros after the sign with 0), "-" aligns left; the
// precision is the minimum number of digits of an integer and the maximum
// length of a text. An unknown type prints its letter and takes no argument.
// Wide texts and characters are converted to Windows-1252.
#pragma once

#include "win/types.h"

#include <cstdarg>

namespace win {

// Longest output of wsprintfA, terminator included.
constexpr int WSPRINTF_LIMIT = 1024;

// Answer the number of characters written, terminator excluded.
int wsprintfA(LPSTR out, LPCSTR format, ...);
int wvsprintfA(LPSTR out, LPCSTR format, va_list args);

// The same formatting into a buffer of `size` characters (terminator
// included; the 1024 cap still applies). Answers the length written; an output
// that did not fit is cut and terminated, and the answer is -1.
int wnsprintfA(LPSTR out, int size, LPCSTR format, ...);
int wvnsprintfA(LPSTR out, int size, LPCSTR format, va_list args);

} // namespace win
