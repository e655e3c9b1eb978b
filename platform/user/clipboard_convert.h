// The formats the clipboard makes from one another when only one of a family
// was put there: CF_TEXT, CF_OEMTEXT and CF_UNICODETEXT; CF_BITMAP and
// CF_DIB.
#pragma once

#include "win/types.h"

namespace win::user {

// The formats of the family of `format`, or nullptr when it has none; the
// list ends with 0.
const UINT* clipboard_family(UINT format);
// A new handle of data in `to` made from `data` in `from` (same family), or
// 0 when the data cannot be read as that format.
HANDLE convert_clipboard_data(UINT to, UINT from, HANDLE data);

} // namespace win::user
