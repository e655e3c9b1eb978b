// The window classes the runtime registers for its own bar and icon
// windows ("GROUPICON", "BARICON", "BARMESS"), once per instance, with their
// procedures; and those procedures.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Class kinds; the kinds between have no class. Kind 0, the class of
// run-time windows and of the full-screen backdrop, is the window engine's
// (FEN_pszClasseFenetre), registered where its windows are made.
namespace classe_runtime {
constexpr std::int16_t Fenetre = 0, GroupeIcones = 4, BarreIcones = 5, BarreMessage = 7, NbGenres = 8;
}

// Clears the registry flags of the instance and keeps its module.
void FEN_vInitClasses(win::HINSTANCE instance);
// Registers the class of a kind once; TRUE when registered now or before,
// FALSE for a kind without a class.
win::BOOL FEN_bEnregistreClasse(win::HINSTANCE instance, std::int16_t kind);
// Unregisters every class registered in the instance.
void FEN_vLibereClasses(win::HINSTANCE instance);
// Copies the class name of a kind ("" for none) into `buffer` (16 bytes)
// and answers it.
char* FEN_pszNomClasse(std::int16_t kind, char* buffer);

// The class procedures: the icon group's icons, the icon bar's background,
// the message bar's cells and gauge.
win::LRESULT lRUN_TraiteGroupIcon(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteBaricon(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT lRUN_TraiteBarmess(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

} // namespace qx
