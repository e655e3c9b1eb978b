// Colour records, field colour blocks, CCouleur and the greyed-text colour.
#include "drawing/colours.h"

#include "layer/bytes.h"
#include "foundation/instance.h"
#include "win/gdi_objects.h"
#include "win/syscolors.h"

#include <cstring>

namespace qx {

// Reads and writes packed colour records at byte offsets and resolves them to GDI colours, brushes
// and pens. A nonzero index byte wins over the RGB, so such a record follows the system colours
// whenever it is resolved. A colour block instead keeps the value and brush from its
// initialisation until it is initialised again. Before a brush is deleted, the defined byte or a
// comparison of handles tells a created brush from the stock one.
std::uint32_t COULEUR_dwRGB(const void* record) {
    return bytes::get_u32(record, 0);
}
std::uint8_t COULEUR_nIndexSysteme(const void* record) {
    return bytes::get_u8(record, 4);
}
// Takes the 6-byte type because the 5-byte form has no defined byte; reading offset 5 there would
// return whatever follows.
std::uint8_t COULEUR_nDefinie(const COULEURCHAMP* record) {
    return record->b[5];
}

COULEURCHAMP COULEUR_Rgb(win::COLORREF rgb) {
    COULEURCHAMP c{};
    bytes::put_u32(c.b, 0, rgb);
    c.b[5] = 1;
    return c;
}

COULEURCHAMP COULEUR_Systeme(int index) {
    COULEURCHAMP c{};
    // System colour 0 exists, so the index is stored one higher: 0 becomes 1, and a stored 0
    // remains free to mean the RGB.
    c.b[4] = static_cast<std::uint8_t>(index + 1);
    c.b[5] = 1;
    return c;
}

void COULEUR_vEcrit5(void* out, const COULEURCHAMP& record) {
    std::memcpy(out, record.b, 5);
}

win::COLORREF GDI_dwGetCouleur(const void* record) {
    const std::uint8_t index = COULEUR_nIndexSysteme(record);
    return index ? win::GetSysColor(index - 1) : COULEUR_dwRGB(record);
}

win::COLORREF GDI_dwGetCouleurBis(const void* record) {
    return GDI_dwGetCouleur(record);
}

// Grey text in the background's own colour would vanish: 0x808080 on 0x808080 answers 0xC0C0C0.
win::COLORREF GDI_dwCouleurGrisee(win::COLORREF background) {
    const win::COLORREF grey = win::GetSysColor(win::COLOR_GRAYTEXT);
    if (grey != background) return grey;
    return background == 0xC0C0C0 ? 0x808080 : 0xC0C0C0;
}

// The brush is overwritten without being deleted, so a block that holds one goes through
// GDI_vLibereCouleur first. Flags are only added, so a new block must start with them at 0. A null
// argument leaves its half of the block untouched.
void GDI_vInitCouleur(COULEURBLOC* block, const COULEURCHAMP* background, const void* text) {
    if (background) {
        block->background = *background;
        if (COULEUR_nDefinie(background)) {
            block->background_value = GDI_dwGetCouleur(background);
            block->brush = win::CreateSolidBrush(block->background_value);
        } else {
            block->background_value = 0;
            block->brush = win::GetStockObject(win::NULL_BRUSH);
        }
        block->flags |= 1;
    }
    if (text) {
        block->text_rgb = COULEUR_dwRGB(text);
        block->text_system = COULEUR_nIndexSysteme(text);
        block->text_value = GDI_dwGetCouleur(text);
        block->flags |= 2;
    }
}

void GDI_vLibereCouleur(COULEURBLOC* block, unsigned mask) {
    if (mask & 1) {
        // Tests the block's own copy of the record, so the answer matches the choice made at
        // initialisation. The flag keeps a second release from deleting the brush again.
        if ((block->flags & 1) && COULEUR_nDefinie(&block->background)) {
            win::DeleteObject(block->brush);
            block->brush = 0;
        }
        block->flags &= static_cast<std::uint8_t>(~1u);
    }
    if (mask & 2) block->flags &= static_cast<std::uint8_t>(~2u);
}

win::HBRUSH GDI_hCreeBrosse(const COULEURCHAMP* record) {
    if (!record || !COULEUR_nDefinie(record)) return win::GetStockObject(win::NULL_BRUSH);
    const win::LOGBRUSH lb{win::BS_SOLID, GDI_dwGetCouleur(record), 0};
    return win::CreateBrushIndirect(&lb);
}

win::BOOL GDI_bSupprimeObjet(win::HGDIOBJ object) {
    if (object == win::GetStockObject(win::NULL_BRUSH)) return win::TRUE;
    return win::DeleteObject(object);
}

// ---- CCouleur -------------------------------------------------------------------

win::BOOL CCouleur::bTransparente() const {
    // A default-constructed colour is not transparent by this test, so it gets a created pen or
    // brush.
    return value_ == kAucune;
}

win::COLORREF CCouleur::dwGetRGB() const {
    // The three-byte constructor leaves the high byte 0, so no RGB made that way can equal a
    // special value.
    switch (value_) {
    case kSurbrillance: return win::GetSysColor(win::COLOR_BTNHIGHLIGHT);
    case kFace: return win::GetSysColor(win::COLOR_BTNFACE);
    case kOmbre: return win::GetSysColor(win::COLOR_BTNSHADOW);
    case kTexte: return win::GetSysColor(win::COLOR_BTNTEXT);
    case kAucune:
    case kNonDefinie: return 0xFFFFFFFF;
    default: return value_;
    }
}

win::HPEN CCouleur::hCreeCrayon(int style, int width) const {
    if (bTransparente()) return win::GetStockObject(win::NULL_PEN);
    return win::CreatePen(style, width, dwGetRGB());
}

win::HBRUSH CCouleur::hCreePinceau() const {
    if (bTransparente()) return win::GetStockObject(win::NULL_BRUSH);
    return win::CreateSolidBrush(dwGetRGB());
}

namespace {
// The button colours hold special values rather than resolved ones, so they follow a change of
// system colours without being rebuilt.
const CCouleur kNoir(0, 0, 0), kRouge(255, 0, 0), kVert(0, 255, 0), kBleu(0, 0, 255),
    kMagenta(255, 0, 255), kBlanc(255, 255, 255), kSurbrillance(CCouleur::kSurbrillance),
    kFaceBouton(CCouleur::kFace), kOmbreBouton(CCouleur::kOmbre), kTexteBouton(CCouleur::kTexte),
    kAucune(CCouleur::kAucune);
} // namespace

const CCouleur& COULEUR_Noir() { return kNoir; }
const CCouleur& COULEUR_Rouge() { return kRouge; }
const CCouleur& COULEUR_Vert() { return kVert; }
const CCouleur& COULEUR_Bleu() { return kBleu; }
const CCouleur& COULEUR_Magenta() { return kMagenta; }
const CCouleur& COULEUR_Blanc() { return kBlanc; }
const CCouleur& COULEUR_Surbrillance() { return kSurbrillance; }
const CCouleur& COULEUR_Face() { return kFaceBouton; }
const CCouleur& COULEUR_Ombre() { return kOmbreBouton; }
const CCouleur& COULEUR_TexteBouton() { return kTexteBouton; }
const CCouleur& COULEUR_Aucune() { return kAucune; }

win::BOOL GDI_bAspect3D() {
    const EXECONTEXTE* context = EXE_pGetContexte();
    return !context || context->look_3d ? win::TRUE : win::FALSE;
}

} // namespace qx
