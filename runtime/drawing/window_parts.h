// The parts of a window drawn by hand when it is rendered into a bitmap: the
// frame and caption by the window's style (the caption font from the
// registry, the icon, the title and the caption boxes with their glyphs),
// the menu bar through the owner-drawn menu painter, and the frames of the
// controls that cannot paint themselves into another DC: edits, lists,
// scroll bars and combo boxes. Colours and sizes are the system's.
#pragma once

#include "drawing/frames.h"
#include "win/gdi_types.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// A glyph: points (x, y) drawn as one polyline offset to a box's top-left.
struct GLYPHE {
    const std::uint8_t (*points)[2];
    int count;
};
namespace glyphe {
extern const GLYPHE Haut, Bas, Gauche, Droite, Fermer, Agrandir, Reduire;
}

// The size of the caption-font value: a 16-bit LOGFONT (five i16 at 0 to 8,
// eight bytes at 10 to 17, the face name from 18).
constexpr std::size_t kTaillePoliceLegende = 50;
// The value's LOGFONT: the height in points turned into pixels at 96 dots
// an inch (negative: a character height), the rest widened or copied.
void IMAGE_vPoliceLegende(const std::uint8_t* record, win::LOGFONTA* font);

// Reads the value of that name (without case; the first value when `name` is
// null) under root\subkey by enumerating the key's values; FALSE when the key
// cannot be opened or the enumeration ends, fails, or meets a name or data
// that does not fit. `size` holds the data room and receives the value's size.
win::BOOL IMAGE_bLitValeurRegistre(win::HKEY root, const char* subkey, const char* name,
                                   win::DWORD* type, std::uint8_t* data, win::DWORD* size);

// Fills the box with the face colour and draws the glyph at its top-left:
// in the frame colour, or embossed (highlight one pixel down-right, then
// shadow) when disabled.
void IMAGE_vDessinePolyligne(win::HDC dc, const COULEURS3D* scheme, const win::RECT* box,
                             const GLYPHE& glyph, win::BOOL disabled);
// The frame and caption of the window by its style over (0, 0, width,
// height) of its window rectangle; with `fill` a thick or dialog frame fills
// the window with the face colour. `menu_at` receives where the menu bar
// starts (under the caption, inside the frame).
void IMAGE_vDessineCadreFenetre(win::HDC dc, FENCONTEXTE* window, win::BOOL fill,
                                win::POINT* menu_at);
// The window's menu bar from (x, y): its band in the menu colour and each
// visible top-level option measured and drawn by the menu painter, wrapped
// to the client width. Nothing without a menu bar or menu record.
void IMAGE_vDessineMenu(win::HDC dc, FENCONTEXTE* window, int x, int y);

// The background colour record of edits, lists, trees and combos in their
// descriptors.
constexpr std::size_t kFondChamp = 66;
// The colour a field's colour record defines, else the system colour its
// control shows without one.
win::COLORREF IMAGE_dwCouleurChamp(const std::uint8_t* record, int system);

// The rectangle of the field's control window in its field window, less
// (dx, dy), filled with `colour` and outlined when the control has a border.
void IMAGE_vDessineCadreControle(win::HDC dc, CHAMPOBJET* field, win::COLORREF colour, int dx,
                                 int dy);
// An edit's box in its background colour (one pixel in for a single line).
void IMAGE_vDessineSaisie(win::HDC dc, CHAMPOBJET* field);
// A scroll bar by its window's size and direction, moved by (ox, oy): two
// arrow boxes, the thumb when it fits, the track in `colour`.
void IMAGE_vDessineAscenseur(win::HDC dc, win::HWND bar, win::COLORREF colour, int ox, int oy);
// A drop-down combo box: its sunken 3-D edge, the drop button with its
// arrow, the edit area in the field's background colour.
void IMAGE_vDessineCombo(win::HDC dc, CHAMPOBJET* field);

} // namespace qx
