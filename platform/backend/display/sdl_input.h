// What the display backend makes of SDL's keys and the platform's cursors.
#pragma once

#include "win/types.h"

#include <SDL.h>

namespace win::display {

// The virtual-key code of a key, 0 for keys the platform has none for.
// *gives_text is set for keys whose character comes as text input instead
// (letters, digits, punctuation, space) unless CTRL or left ALT is held.
int vk_of_key(const SDL_Keysym& key, bool* gives_text);

// The system cursor that shows a platform cursor (an application's own
// cursor shows as the arrow).
SDL_SystemCursor system_cursor_of(HCURSOR cursor);

} // namespace win::display
