// The moving parts that the runtime's own controls (sliders and spin
// buttons) draw: a rectangle with a 3-D frame, a resource bitmap whose grey,
// light-grey and white entries follow the button colours, a masked sprite
// that saves and restores the background under it, and the arrow button.
#pragma once

#include "drawing/colours.h"
#include "win/gdi_types.h"

#include <cstdint>

namespace qx {

class CZoneRect {
public:
    CZoneRect(int x = 0, int y = 0, int width = 0, int height = 0) : x(x), y(y), width(width), height(height) {}
    virtual ~CZoneRect() = default;
    virtual int nHauteur() const { return height; }
    virtual int nLargeur() const { return width; }
    void Set(int x_, int y_, int width_, int height_) { x = x_, y = y_, width = width_, height = height_; }
    void Decale(int dx, int dy) { x += dx, y += dy; }
    // TRUE inside, the right and bottom edges excluded.
    win::BOOL bContient(int px, int py) const;
    // The rectangle in the face colour with a one-pixel frame of the light
    // colour, and the shadow and black lines of a raised or sunken look.
    void Dessine3D(win::HDC dc, win::BOOL sunken, const CCouleur& face, const CCouleur& light,
                   const CCouleur& shadow) const;

    int x, y, width, height;
};

class CBitmapSys {
public:
    CBitmapSys(win::HMODULE module, const char* resource);
    ~CBitmapSys();
    CBitmapSys(const CBitmapSys&) = delete;
    CBitmapSys& operator=(const CBitmapSys&) = delete;
    // Loads the bitmap again (after the system colours changed).
    void Recharge();
    win::HBITMAP hBitmap() const { return bitmap_; }
    // The colours-used field, else 2, 16 or 256 for 1, 4 or 8 bits, else 0.
    static unsigned nNbCouleurs(const std::uint8_t* header);
    // The entries of grey 0x808080, white and light grey 0xC0C0C0 (the last of
    // each among the first 16), -1 when absent.
    int nEntreeOmbre() const { return shadow_; }
    int nEntreeSurbrillance() const { return highlight_; }
    int nEntreeFace() const { return face_; }

private:
    win::HBITMAP bCharge(win::HMODULE module, const char* resource);
    void AppliqueCouleursSys(std::uint8_t* table) const;

    win::HMODULE module_;
    const char* resource_;
    int shadow_ = -1, highlight_ = -1, face_ = -1;
    win::HBITMAP bitmap_ = 0;
};

class CSpriteMasque : public CZoneRect {
public:
    CSpriteMasque() = default;
    ~CSpriteMasque() override;
    CSpriteMasque(const CSpriteMasque&) = delete;
    CSpriteMasque& operator=(const CSpriteMasque&) = delete;
    // The system-coloured bitmap of a resource of the runtime's own module.
    void ChargeBitmap(int id);
    win::BOOL bChargeRessource(win::HMODULE module, int id);
    void SetBitmap(win::HBITMAP bitmap);
    void MajCouleurs();
    void LibereMasque();
    // The mask of the bitmap: white where a pixel is magenta (which becomes
    // black in the image), black elsewhere.
    win::BOOL ConstruitMasque(win::HDC dc);
    void SauveFond(win::HDC dc);
    void RestaureFond(win::HDC dc);
    // Draws the sprite (its second image when asked and double) at its
    // rectangle, first restoring the background where it was when asked; a
    // sprite without bitmap is a raised box in the button colours.
    win::BOOL Dessine(win::HDC dc, win::BOOL second, win::BOOL restore);

    win::BOOL has_bitmap = win::TRUE;
    win::BOOL double_image = win::TRUE;

private:
    void libere_fond();

    win::BOOL mask_built_ = win::FALSE;
    int resource_id_ = 0;
    win::HBITMAP bitmap_ = 0;
    win::HDC image_dc_ = 0;
    win::HGDIOBJ image_old_ = 0;
    win::HBITMAP mask_ = 0;
    win::HDC mask_dc_ = 0;
    win::HGDIOBJ mask_old_ = 0;
    win::HDC back_dc_ = 0;
    win::HBITMAP back_ = 0;
    win::HGDIOBJ back_old_ = 0;
    win::BOOL saved_ = win::FALSE;
    win::RECT saved_rect_{};
    CBitmapSys* system_ = nullptr;
};

class CBoutonFleche : public CZoneRect {
public:
    enum Direction { Haut = 0, Gauche = 1, Bas = 2, Droite = 3 };
    CBoutonFleche() = default;
    // The 3-D box (sunken when pressed) and its symbol, moved one pixel
    // right and down when pressed, embossed when disabled.
    void Dessine(win::HDC dc, int direction, win::BOOL pressed, win::BOOL disabled, int margin) const;
    // The symbol alone in a colour: a triangle of one-pixel lines (mode 0),
    // or a plus (up, right) or minus (down, left) in mode 1.
    void DessineSymbole(win::HDC dc, int direction, int margin, const CCouleur& colour) const;

    CCouleur face{CCouleur::kFace}, highlight{CCouleur::kSurbrillance}, shadow{CCouleur::kOmbre},
        arrow{CCouleur::kTexte};
    std::int32_t mode = 0; // 0 arrows, 1 plus and minus
};

} // namespace qx
