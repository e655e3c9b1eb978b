// What the mouse and the keyboard do to the options of a radio-button or
// check-box group: a press noted on an option's button, its release inside
// the button toggling a check box, the click of a radio button selecting
// its option, the arrow keys, Tab and space moving through the options.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <optional>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// TRUE for a check-box group (FALSE for a radio group or any other field).
win::BOOL CHAMP_bCasesACocher(const CHAMPOBJET* field);
// The option count of a group (0 for any other field).
int CHAMP_nNbOptions(const CHAMPOBJET* field);

// The button window of an option record (0 for none).
win::HWND CHAMP_hBoutonOption(const std::uint8_t* option);
// The index of the option whose button window is `button`; -1 when none.
int CHAMP_nOptionBouton(const CHAMPOBJET* group, win::HWND button);

// The option button procedure's own handling of the mouse: a press notes
// the group as the window's last clicked field, the button as the pressed
// option and the option concerned with its value before the click; a
// double click also shows the button pushed and gives it the focus; the
// release inside the pressed button toggles a check box (the group marked
// modified, event 20). An answer when the message is consumed.
std::optional<win::LRESULT> CHAMP_lSourisOption(FENCONTEXTE* window, CHAMPOBJET* group, win::HWND button,
                                                win::UINT msg, win::LPARAM lparam);

// WM_SETFOCUS on an option button, the focus coming from `from`: FALSE when
// it comes from another button of the same radio group (the group already
// has the focus); otherwise TRUE, a check-box group's current option
// becoming this button's.
win::BOOL CHAMP_bFocusOption(CHAMPOBJET* group, win::HWND button, win::HWND from);

// The window's command from an option button: a radio button clicked
// selects its option; the group is marked modified (event 20) when the
// option changed. TRUE when the command was an option group's.
win::BOOL CHAMP_bCommandeOption(CHAMPOBJET* group, win::HWND button, std::uint16_t code);

// The focus moved to the next (`step` 1) or previous (-1) usable option of
// the group from its focused one; a radio group selects the option reached.
// FALSE when no option lies that way.
win::BOOL CHAMP_bOptionVoisine(CHAMPOBJET* group, int step);

// Space on a check-box group: the focused option is toggled and the group
// marked modified. FALSE for a radio group or without a focused option.
win::BOOL CHAMP_bBasculeOption(CHAMPOBJET* group);

} // namespace qx
