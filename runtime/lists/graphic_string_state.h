// The interpreter state of graphic strings, shared by the interpreter and
// the drawing operations (one set per instance; frames recurse and restore
// what they change).
#pragma once

#include "lists/graphic_string.h"

#include <cstdint>

namespace qx {

struct GSTMARQUE {
    bool set;
    std::int16_t x, y;
};

struct GSTETAT {
    std::uint16_t mode;
    GSTCONTEXTE* context;
    FENCONTEXTE* window;
    bool measure_only;            // a frame's measuring pass outside mode 2: no image references
    std::int16_t x, y;            // cursor: absolute x, y relative to the rectangle's top
    win::COLORREF text, back;     // current colours (back kGstTransparent: none)
    int baseline;                 // of the current frame, -1 none
    char halign, valign;          // alignment letters of the frame
    win::RECT frame;
    int line_height;
    int runs;                     // runs drawn in the frame
    int runs_measured;            // runs the frame's measurement counted
    int mnemonic;                 // position in the output of the mnemonic character, -1 none
    GSTMARQUE marks[10];
    int value_state;              // 0 no value mark yet, 1 shown, 2 hidden
    char* out;                    // kGstLongueurMax + 1 bytes
    int out_len;
    bool focus_wanted, focus_recorded;
    win::RECT focus;
    int min_x, min_y, max_x, max_y; // extent of this call
};

// The one state of the instance.
GSTETAT& GST_etat();

bool GST_bModeDessin(std::uint16_t mode);

// Drawing operations (they act in modes 1, 5 and 6; mode 2 measures).
void GST_vAligneCadre(GSTETAT& s, int text_width, int text_height);
void GST_vDessineTexte(GSTETAT& s);
void GST_vEtendZone(GSTETAT& s, int width, int height);
void GST_vDessineFigure(GSTETAT& s, char letter, int x1, int y1, int x2, int y2, bool depth0);
void GST_vChoisitPlume(win::HDC dc, win::COLORREF colour);
void GST_vChoisitBrosse(win::HDC dc, win::COLORREF colour);
win::BOOL GST_bDessineImage(IMAGEDESC* image, GSTETAT& s, int index, win::BOOL transparent);
void GST_vAjouteSortie(GSTETAT& s, char c);

// Image-file cache of a context.
IMAGEDESC* GST_pChercheFichierImage(GSTCONTEXTE* context, const char* name, int* place);
win::BOOL GST_bChargeFichierImage(GSTCONTEXTE* context, const char* name);
win::BOOL GST_bDessineFichierImage(GSTCONTEXTE* context, GSTETAT& s, const char* name);
win::BOOL GST_bLibereFichierImage(GSTCONTEXTE* context, const char* name);

} // namespace qx
