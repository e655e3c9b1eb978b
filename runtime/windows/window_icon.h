// The icon of a run-time window: made from the icon file its description
// names, else the runtime's own icon for a window with a system menu and a
// minimise or maximise box.
#pragma once

#include "win/types.h"

namespace qx {

struct FENCONTEXTE;

// The window owns its icon (made from its icon file) and destroys it with
// its Windows window.
namespace etat_icone {
constexpr std::uint32_t IconePropre = 0x40000000;
}

// Builds and sets the window's icon (WM_SETICON, ICON_BIG) when its Windows
// window is created.
void FEN_vIconeFenetre(FENCONTEXTE* window);
// An icon resource of a module by name; 0 when there is none.
win::HICON FEN_hChargeIcone(win::HINSTANCE instance, const char* name);

} // namespace qx
