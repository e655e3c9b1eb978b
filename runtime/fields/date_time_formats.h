// Dates and times between the form the application stores (the field's
// returned format) and the form the field shows (the layout of its input
// mask, "_" in the empty places), missing parts of a typed date completed
// from today's date.
//
// Returned formats of dates: 0 the shown text, 1 DDMMYY, 2 DDMMYYYY,
// 3 MMDDYY, 4 MMDDYYYY, 5 YYMMDD, 6 YYYYMMDD, 7 YYYY-MM-DD, 8 the layout of
// the current SQL source, 100 DD/MM/YYYY. Of times: 0 the shown text,
// 1 HHMM, 2 HHMMSS, 3 HHMMSSCC, 4 HH:MM:SS.
// Mask layouts of dates: 1 and 2 day, month, year; 3 and 4 month, day,
// year; 5 and 6 year, month, day (1, 3 and 5 with a two-digit year); 7
// year-month-day; 100 day/month/year. Of times: 1 HH:MM, 2 HH:MM:SS (also
// 4), 3 HH:MM:SS:CC. A format or layout outside these leaves the text as it
// is.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// The layout that date code 8 stands for, by the current SQL source; any
// other code unchanged.
std::uint16_t MASQUE_nFormatDateSQL(std::uint16_t code);

// A stored date (type 10) or time (11) as the field shows it; with `blank`
// a value without any part shows as an empty text. The stored text is read
// up to its first 30 characters.
void MASQUE_vValeurVersDateHeure(const char* stored, char* out, std::uint32_t size, std::uint16_t returned,
                                 std::uint16_t layout, std::uint16_t type, win::BOOL blank);
// A shown date or time in its stored form.
void MASQUE_vDateHeureVersValeur(const char* shown, char* out, std::uint32_t size, std::uint16_t type,
                                 std::uint16_t returned, std::uint16_t layout);

} // namespace qx
