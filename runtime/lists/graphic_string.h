// Graphic strings: item, caption and cell texts in which ESC (27) commands
// choose colours, move the drawing cursor, draw figures and images, align a
// piece of text in a frame and mark the item's value. One interpreter reads
// them in seven modes (see GST_nInterprete).
#pragma once

#include "drawing/image_desc.h"
#include "win/gdi_types.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// One entry of a context's image-file cache (kept sorted by name).
struct GSTFICHIERIMAGE {
    std::uint16_t references;
    char name[261]; // upper-cased
    IMAGEDESC* image;
};

// The drawing context a field or window hands to the interpreter.
struct GSTCONTEXTE {
    std::uint16_t flags;          // bit 0 items held in the item store, bit 2 magenta transparency
    win::COLORREF text_colour;    // default text colour
    win::COLORREF back_colour;    // default background, 0xFFFFFFFF none
    win::HDC dc;
    win::RECT rect;               // drawing rectangle
    std::int16_t cache_capacity;  // image-file cache
    std::int16_t cache_count;
    std::int16_t depth;           // frame nesting, 0 outside frames
    std::int16_t shift;           // added to every x coordinate
    GSTFICHIERIMAGE* cache;
};

constexpr std::uint16_t kGstItemsStockes = 0x0001;
constexpr std::uint16_t kGstTransparenceMagenta = 0x0004;

// Modes of GST_nInterprete.
enum : std::uint16_t {
    kGstDessine = 1,         // draw a normal item
    kGstAnalyse = 2,         // check and measure; loads the image files named
    kGstValeur = 3,          // extract the value text (ESC K sections)
    kGstLibere = 4,          // drop one reference of each image file named
    kGstDessineSel = 5,      // draw selected, with a focus rectangle
    kGstDessineSelSans = 6,  // draw selected, without focus rectangle
    kGstTexte = 7,           // extract the plain text
};

constexpr int kGstLongueurMax = 600;
constexpr int kGstCurseurMax = 3275;

// Control characters of the format.
constexpr char kGstEsc = 27;
constexpr char kGstRs = 30;    // delimits a frame's text
constexpr char kGstQuote = 31; // the next character is ordinary text

// Interprets `text` in `mode`. Answers the extent reached (height in the high
// 16 bits, width in the low 16 bits), -1 after an error (already reported),
// -2 when the text loaded an image into a window slot, -3 when it changed the
// horizontal shift. Modes 3 and 7 write the extracted text over `text`
// (never longer than the text was).
std::int32_t GST_nInterprete(FENCONTEXTE* window, GSTCONTEXTE* context, char* text,
                             std::uint16_t mode);

// Reads a colour at `text`: 1 read, 2 empty (a comma), 0 error. `read` gets
// the number of characters used.
int GST_nLitCouleur(const char* text, win::COLORREF* colour, int* read);

// Special colour values of the colour syntax.
constexpr win::COLORREF kGstTransparent = 0xFFFFFFFF; // T
constexpr win::COLORREF kGstSysteme = 0xFFFFFFFE;     // S
constexpr win::COLORREF kGstDefaut = 0xFFFFFFFD;      // D

// The output buffer, at the start and end of the instance.
win::BOOL GST_bInitTampon();
void GST_LibereTampon();

// Releases every entry of a context's image-file cache (when its field goes).
void GST_vLibereCache(GSTCONTEXTE* context);

// TRUE when `text` parses as a graphic string (measured on a screen DC).
win::BOOL GST_bAnalyseEcran(const char* text);

} // namespace qx
