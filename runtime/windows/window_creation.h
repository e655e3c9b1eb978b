// Creating a window's Windows window from its description: the window
// object, its style and outer size, its owner, its Windows window of the
// runtime's class bound at WM_NCCREATE, and the helpers the window procedure
// calls for the size limits.
#pragma once

#include "win/types.h"
#include "win/window.h"

#include <cstdint>

namespace qx {

struct ASPECTFENETRE;
struct CHARGEFENETRE;
struct FENCONTEXTE;
struct PARAMFENETRE;

// The window rectangle of the window for a client rectangle, in place, by
// its style and its description's frame and menu bar.
win::BOOL FEN_bAjusteRectangle(const FENCONTEXTE* window, win::RECT* rect);
// A window object with its Windows window, from the position block (x, y,
// width, height), the aspect block, the creation parameters and the loading
// request (may be null). Null on failure, with nothing of it left.
FENCONTEXTE* FEN_hCreeFenetre(const std::int16_t position[4], const ASPECTFENETRE* aspect,
                              const PARAMFENETRE* parameters, const CHARGEFENETRE* request);
// The Windows style of the window and its outer position and size; the
// aspect flags are completed in the window's aspect block.
win::DWORD FEN_nStyleFenetre(FENCONTEXTE* window, const std::int16_t position[4], int* x, int* y, int* width,
                             int* height);
// Creates the window's menu object, the hidden field that holds the focus
// when no field can take it; FALSE when the field engine makes none.
win::BOOL FEN_bCreeMenuObjet(FENCONTEXTE* window);
// The owner (or parent) of the window to create.
win::HWND FEN_hGetProprietaire(std::uint16_t open_options, const ASPECTFENETRE* aspect);
// WM_GETMINMAXINFO: fixed at (width, height) unless the window is resizable
// or state bit 0x04 (cleared here) was set.
void FEN_vMinMaxInfo(std::uint32_t* state, win::HWND handle, win::MINMAXINFO* info, int width, int height);

// The runtime's window class name, registered on first use for the
// instance with the window procedure of run-time windows.
const char* FEN_pszClasseFenetre();

} // namespace qx
