// The gauge: a progress bar drawn in one go into a memory bitmap and copied
// to a DC, either a bar whose filled part shows its text in inverted colours
// or a row of lit blocks beside the text. Other programs draw it through the
// three exports; a window's status bar owns one and shows it in place of its
// cells (fields/status_bar_painting.h).
#pragma once

#include "win/gdi_types.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

namespace jauge {
// Style in the two low bits (1 blocks, 2 blocks with Relief3D, else a bar);
// shown in its status bar; the text is the percentage, made at each
// drawing; set at creation when flag Demande3D is given.
constexpr std::uint16_t Style = 0x0003, Demande3D = 0x0002, Affichee = 0x0008, Pourcentage = 0x0010,
                        Relief3D = 0x0020;
constexpr int LongueurTexte = 150;
constexpr std::int16_t Masquee = -1; // a status-bar message hides the gauge
} // namespace jauge

struct JAUGERECORD {
    std::uint16_t flags;
    std::int16_t percentage; // 0..100, or jauge::Masquee
    win::COLORREF fill;      // the bar and the blocks
    win::COLORREF back;      // the empty part, and the text over the filled part
    char text[jauge::LongueurTexte + 1];
    win::HFONT font; // made with the record, deleted with it
    win::RECT rect;  // where the gauge is drawn
    std::int16_t block_width, block_height, block_gap;
    std::int16_t block_area; // percentage of the width given to the blocks
};

// A zeroed record with the font of the stored font description (null: the
// default "MS Sans Serif" 8 / 300) and the flags; blocks of 6 x 10 pixels 2
// apart over 32 % of the width. Null when it cannot be allocated.
JAUGERECORD* JAUGE_pCree(const void* font_description, std::uint16_t flags);
// Deletes the font and frees the record; FALSE for no record.
win::BOOL JAUGE_bLibere(JAUGERECORD* gauge);
// Draws the gauge into the DC at its rectangle; nothing for no record.
void JAUGE_Dessine(win::HDC dc, JAUGERECORD* gauge);
// TRUE for the blocks style (style 1, or style 2 with Relief3D).
win::BOOL JAUGE_bEnRelief(const JAUGERECORD* gauge);
// A frame of one-pixel lines: colour 1 along the left and top edges, colour
// 2 along the right and bottom edges.
void JAUGE_Cadre3D(win::HDC dc, const win::RECT* rect, win::COLORREF colour1, win::COLORREF colour2);

} // namespace qx

extern "C" {
// A gauge with the default font at `rect`: white behind, navy when flag
// 0x0002 asks for the 3-D look, else red. Null when it cannot be allocated.
qx::JAUGERECORD* JAUGE_pInitJauge(std::uint16_t flags, const win::RECT* rect);
// Draws current out of total (at most 100 %; a total of 0 is 100 %) with
// the text (at most 150 characters), or the percentage without one.
void JAUGE_Dessin(win::HDC dc, qx::JAUGERECORD* gauge, std::uint32_t total, std::uint32_t current,
                  const char* text);
// Frees a gauge; TRUE when one was given.
win::BOOL JAUGE_bTermineJauge(qx::JAUGERECORD* gauge);
}
