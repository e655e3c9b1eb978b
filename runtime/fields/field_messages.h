// A field's own mouse cursor (loaded from a number or a file), and its messages: the message-bar text and
// the F1 help of the focused field.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// A cursor from a cursor number (a non-zero number without a '.': 32640
// and 32641 the program's own "CURSIZE" and "CURICON", any other the
// system cursor of that id; shared) or from a .cur or .ani file (the
// caller's own); 0 when none loads.
win::HCURSOR CHAMP_hChargeCurseur(const char* text, win::HINSTANCE module, win::BOOL* shared);
// Gives the field a cursor: the previous one is destroyed unless it was
// shared; `shared` marks the new one as not the field's own. A null cursor
// drops the field's cursor.
void CHAMP_vSetCurseurSouris(CHAMPOBJET* field, win::HCURSOR cursor, win::BOOL shared);

// The window's text store, the field's message text and number, and into
// `title` (`size` bytes) the text of its title number ("" without title or
// store); answers 1.
win::BOOL CHAMP_bGetMessage(CHAMPOBJET* field, std::uint32_t* store, const char** text, std::uint16_t* id,
                            char* title, std::size_t size);
// Shows the field's message in the first pane of its window's message bar.
void CHAMP_AfficheMessage(CHAMPOBJET* field);
// A help button's click: the message of its window's current field in an
// information box, else the button's own message.
void CHAMP_vAfficheAideBouton(CHAMPOBJET* button);
// F1: the focused field's message in an information box, else that of the
// first help button after it in the tab order; the focus goes back to the
// field.
void CHAMP_AfficheMessageFocus(FENCONTEXTE* window);

} // namespace qx
