// What fields draw on their own windows: the caption, the frame and the
// background of static texts, edits, lists, combos, trees, scroll bars,
// option groups and images, by field kind, clipped against the fields that
// lie over them; and the window's own background with its picture.
#pragma once

#include "win/gdi_types.h"
#include "win/types.h"
#include "windows/overlap_header.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// The caption rectangle of the field's geometry block: its rectangle
// (0, 0, width, height) less the frame offsets, then less the caption
// offsets, within the field and no coordinate below 0.
void CHAMP_vRectLibelle(const CHAMPOBJET* field, win::RECT* out);
// The caption layout the painters exclude from the frame: for layout kind 3
// (the caption to the left of the control) the caption at the width of its
// text in the caption font, whose new right caption offset the geometry
// block keeps; empty for every other kind.
void CHAMP_vDisposeLibelle(CHAMPOBJET* field, const std::uint8_t* descriptor, win::RECT* out);
// Draws the field's caption in its caption font, as a graphic string when
// flag 0x0002 says so, greyed when CHAMP_bGrise. FALSE without caption text;
// TRUE (drawing nothing) for an edit without caption.
win::BOOL CHAMP_vDessineCadreLibelle(win::HDC dc, CHAMPOBJET* field, const std::uint8_t* descriptor);
// A caption that is a graphic string drawn in `rect` in the text colour of
// the style, on no background, in a mode of GST_nInterprete.
struct STYLETEXTE;
void CHAMP_vDessineTexteGraphique(win::HDC dc, FENCONTEXTE* window, const char* text, const STYLETEXTE* style,
                                  const win::RECT& rect, std::uint16_t mode);
// TRUE when the field is drawn greyed: its state bit 1, or the state its
// holder gives it (a tab strip's for the field's item, an invisible or
// greyed holder's).
win::BOOL CHAMP_bGrise(const CHAMPOBJET* field);

// Mode 1 clips the DC to the field window's client area less the parts of
// the visible fields lying over it that meet `rect`, and answers the clip
// region; mode 0 deletes `region`, removes the clip and invalidates what
// those fields have in `rect`. Nothing (0) in the window editor or without
// overlaps.
namespace clip_recouvrement {
constexpr int Retire = 0, Pose = 1;
}
win::HRGN CHAMP_vClipRecouvrement(FENCONTEXTE* window, win::HWND hwnd, win::HDC dc,
                                  const ENTETECHEVAUCHEMENTS* overlaps, int mode, const win::RECT* rect,
                                  win::HRGN region);

// Paints what the field draws on its window itself (caption, frame,
// background, image) by its kind into `rect`; with `clip`, clipped against
// the fields lying over it. Table columns are not painted here.
void CHAMP_vDessineStatique(win::HDC dc, CHAMPOBJET* field, const win::RECT* rect, win::BOOL clip);

// Paints the window's own background into `clip` (null: the client area):
// its background picture over the client area in its display mode and,
// with `background`, what the picture leaves uncovered in the window's
// background colour. FALSE without a window handle.
win::BOOL CHAMP_bRedessineImage(win::HDC dc, FENCONTEXTE* window, const win::RECT* clip, win::BOOL background);

} // namespace qx
