// Euro fields: an edit control whose value is an amount kept in one
// currency (the memory currency) and shown and typed in another (the
// display currency) of the currency table, through a CMasqueNumerique.
// The application reads and writes the value as a plain number in the
// memory currency through the control's text; the control takes its
// options through the option message (fields/euro_identity.h): 1 display
// currency, 2 memory currency, 3 linked field, 4 mask text, 5 tooltip,
// 6 status bar, 7 menu, 8 approximation mark, 9 cell-editor mode, 10 memory
// decimals (0 to 6), and answers them, and its identity (code 0), through
// the identification message.
//
// This version does the currencies, the value, typing and the display; the
// currency menu, the tooltip, the status-bar difference, linked fields and
// table cell editors are not built (their options are kept).
#pragma once

#include "win/types.h"

namespace qx {

// Makes the edit control a euro field with the mask (null or empty: none);
// null when the object cannot be made (the control stays a plain edit).
void* EURO_pCreeChampEuro(win::HWND edit, const char* mask);

} // namespace qx
