// The open and save file dialogs: the filter text is pairs of lines
// separated by line feeds, a description line and a pattern line whose
// patterns are separated by ';' (such as "*.txt;*.doc").
#pragma once

#include <cstdint>

namespace qx {

// The 1-based index of the first pair whose pattern line holds a pattern
// whose part after the dot equals the extension without case; 1 when none
// matches, when the text is malformed (a description without its line feed)
// or when either argument is null; 0 for an empty filter.
int FIC_nIndexFiltre(const char* filter, const char* extension);
// A lower-case ASCII letter in upper case; any other character as it is.
char FIC_cMajuscule(char c);

} // namespace qx

#include "win/types.h"

namespace qx {

// Bits of the dialog options.
namespace option_dialogue {
constexpr unsigned Ouvrir = 0x01;    // the open dialog, else the save dialog
constexpr unsigned Existe = 0x02;    // with Ecraser: the file must exist
constexpr unsigned Ecraser = 0x04;   // without Existe: ask before replacing a file
constexpr unsigned Crochet = 0x08;   // the runtime's child dialog 101 and its hook
constexpr unsigned NomSeul = 0x10;   // the full path becomes the name alone
constexpr unsigned NomEtExtension = 0x20; // the full path becomes "NAME.EXT"
} // namespace option_dialogue

// The private messages of the hook: 1524 to itself once the dialog shows,
// 1624 to the dialog's owner (wParam the length, lParam the text) with the
// file path each time the selection changes.
constexpr unsigned kMessagePreselection = 1524;
constexpr unsigned kMessageSelection = 1624;

// Runs the open or save dialog. The directory, file name, extension and
// full path buffers hold 261 bytes; the filter's line feeds become NULs in
// place. TRUE when a file was chosen: the full path, the name without its
// extension, the directory (without the backslash before the name) and the
// extension, the full path then replaced as options 0x10 and 0x20 say. On
// cancel or error the four are emptied and the answer is FALSE.
win::BOOL FIC_bDialogueFichier(const char* module, char* directory, char* filter, char* file_name,
                               const char* title, char* extension, unsigned options, char* full_path);
// The hook of the dialog's child: preselects the list item whose name
// before its first '.' is the typed name, and tells the owner of each
// change of the selection.
win::UINT_PTR FIC_nCrochetDialogue(win::HWND hwnd, unsigned msg, win::WPARAM wparam, win::LPARAM lparam);

// Hands the request to the system's help and answers its answer.
win::BOOL UTIL_bAide(win::HWND window, const char* help_file, unsigned command, std::uintptr_t data);

} // namespace qx
