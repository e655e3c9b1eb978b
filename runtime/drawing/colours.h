// Colours of descriptions and fields: the 6-byte colour record, the colour
// block a field keeps for its background brush and text colour, the 32-bit
// colour value of the control classes, and the greyed-text colour.
#pragma once

#include "win/gdi_types.h"

#include <cstdint>

namespace qx {

// The colour record of descriptions, 6 packed bytes: {u32 RGB, u8 system
// colour index + 1 (0: use the RGB), u8 defined (0 no colour, 1 set; 2 and 3
// paint nothing)}. It may lie at any offset inside a description.
struct COULEURCHAMP {
    std::uint8_t b[6];
};
static_assert(sizeof(COULEURCHAMP) == 6 && alignof(COULEURCHAMP) == 1);

// Inside text-style and border records a colour is 5 bytes: the record
// without its defined byte. The readers below take either.
std::uint32_t COULEUR_dwRGB(const void* record);
std::uint8_t COULEUR_nIndexSysteme(const void* record);
std::uint8_t COULEUR_nDefinie(const COULEURCHAMP* record);
// A defined record of an RGB value, and one of a system colour index.
COULEURCHAMP COULEUR_Rgb(win::COLORREF rgb);
COULEURCHAMP COULEUR_Systeme(int index);
// Writes a record's 5 colour bytes (RGB and index byte) at `out`.
void COULEUR_vEcrit5(void* out, const COULEURCHAMP& record);

// The colour a record names: GetSysColor(index byte - 1) when the index byte
// is set, else the stored RGB. The defined byte is left to the callers.
win::COLORREF GDI_dwGetCouleur(const void* record);
win::COLORREF GDI_dwGetCouleurBis(const void* record);

// The colour for greyed text on `background`: the system grey-text colour,
// unless it equals the background (then 0x808080 on 0xC0C0C0, else 0xC0C0C0).
win::COLORREF GDI_dwCouleurGrisee(win::COLORREF background);

// The field colour block (kept by list, combo, edit, scroll-bar and table
// fields): the background record, its resolved colour and brush, and the text
// colour.
struct COULEURBLOC {
    std::uint8_t flags; // bit 0 background brush held, bit 1 text colour set
    COULEURCHAMP background;
    win::COLORREF background_value; // 0 when undefined
    win::HBRUSH brush;              // solid brush, or the stock NULL_BRUSH
    std::uint32_t text_rgb;
    std::uint8_t text_system;
    win::COLORREF text_value;
};
// With a background record: copies it, and when it is defined resolves its
// colour and creates a solid brush (else 0 and the stock NULL_BRUSH); sets
// flag bit 0. With a text record: copies its RGB and index and resolves it;
// sets flag bit 1.
void GDI_vInitCouleur(COULEURBLOC* block, const COULEURCHAMP* background, const void* text);
// Mask bit 0 deletes the brush of a defined background and clears flag bit 0;
// mask bit 1 clears flag bit 1.
void GDI_vLibereCouleur(COULEURBLOC* block, unsigned mask);

// A new solid brush of the record's colour when it is defined, else the stock
// NULL_BRUSH. Release it with GDI_bSupprimeObjet.
win::HBRUSH GDI_hCreeBrosse(const COULEURCHAMP* record);
// DeleteObject, except for the stock NULL_BRUSH (TRUE without deleting).
win::BOOL GDI_bSupprimeObjet(win::HGDIOBJ object);

// A 32-bit colour value: an RGB value or one of the special values below.
class CCouleur {
public:
    static constexpr std::uint32_t kSurbrillance = 0xF1000000; // button highlight
    static constexpr std::uint32_t kFace = 0xF2000000;         // button face
    static constexpr std::uint32_t kOmbre = 0xF3000000;        // button shadow
    static constexpr std::uint32_t kTexte = 0xF4000000;        // button text
    static constexpr std::uint32_t kAucune = 0xFF000000;       // none (transparent)
    static constexpr std::uint32_t kNonDefinie = 0xFBADC0DE;   // not set

    constexpr CCouleur() : value_(kNonDefinie) {}
    constexpr explicit CCouleur(std::uint32_t value) : value_(value) {}
    constexpr CCouleur(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : value_(std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16) {}

    std::uint32_t valeur() const { return value_; }
    win::BOOL bTransparente() const;
    // The button colours of the system for the special values, 0xFFFFFFFF for
    // none and not set, else the value itself.
    win::COLORREF dwGetRGB() const;
    // The stock NULL_PEN / NULL_BRUSH for none, else a new pen or brush of the
    // resolved colour; the caller deletes what was created.
    win::HPEN hCreeCrayon(int style, int width) const;
    win::HBRUSH hCreePinceau() const;

private:
    std::uint32_t value_;
};

// The eleven colour values the control classes share.
const CCouleur& COULEUR_Noir();
const CCouleur& COULEUR_Rouge();
const CCouleur& COULEUR_Vert();
const CCouleur& COULEUR_Bleu();
const CCouleur& COULEUR_Magenta();
const CCouleur& COULEUR_Blanc();
const CCouleur& COULEUR_Surbrillance();
const CCouleur& COULEUR_Face();
const CCouleur& COULEUR_Ombre();
const CCouleur& COULEUR_TexteBouton();
const CCouleur& COULEUR_Aucune();

// The instance's 3-D look (on when no instance runs).
win::BOOL GDI_bAspect3D();

} // namespace qx
