// Duplicated font and frame descriptions and the default button and
// message-bar descriptions.
#include "drawing/field_descriptions.h"

#include "drawing/captions.h"
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "layer/bytes.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "win/syscolors.h"

#include <cstring>
#include <initializer_list>

namespace qx {

namespace {

// Builds the default fonts, frames, button and message-bar descriptions, and copies stored fonts
// and frames into new blocks. The button and message-bar records are packed bytes written at fixed
// offsets and then read back through the frame helpers, so borders and insets must be in place
// before a thickness or a height is worked out. The message bar relies on one font shared through
// D, made at the first request and kept until it is released.
void set_face(win::LOGFONTA* lf, const char* face) {
    std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
    std::strncpy(lf->lfFaceName, face, sizeof lf->lfFaceName - 1);
}

// Writes a border record: colours as system indices.
void ecrit_bordure(std::uint8_t* b, int light, int dark, int width, std::uint8_t style,
                   int outline, std::uint8_t dots, int dot_colour, int background) {
    // The first four colours go into 5-byte slots, while the background is a longer record that
    // also has a byte 5, so it is copied whole instead of going through COULEUR_vEcrit5.
    COULEUR_vEcrit5(b + bordure::Claire, COULEUR_Systeme(light));
    COULEUR_vEcrit5(b + bordure::Foncee, COULEUR_Systeme(dark));
    bytes::put_u16(b, bordure::Largeur, static_cast<std::uint16_t>(width));
    b[bordure::Style] = style;
    COULEUR_vEcrit5(b + bordure::Contour, COULEUR_Systeme(outline));
    b[bordure::Points] = dots;
    COULEUR_vEcrit5(b + bordure::CouleurPoints, COULEUR_Systeme(dot_colour));
    const COULEURCHAMP fond = COULEUR_Systeme(background);
    std::memcpy(b + bordure::Fond, fond.b, sizeof fond.b);
}

struct DescriptionsState {
    // Owned here: null until the font is first asked for, and null again after its release.
    win::LOGFONTA* message_bar_font = nullptr;
};
DescriptionsState D;

} // namespace

win::LOGFONTA GDI_PoliceDefaut(win::BOOL look_3d) {
    win::LOGFONTA lf{};
    // The width stays 0, which lets the font mapper pick one that suits the height.
    lf.lfHeight = look_3d ? 8 : 10;
    lf.lfWeight = look_3d ? 300 : 700;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 0x20;
    set_face(&lf, "MS Sans Serif");
    return lf;
}

void* GDI_pDupliqueLogFont(const void* description) {
    void* block = MEM_pAlloue(sizeof(win::LOGFONTA), gmem::MoveableZero);
    if (!block) return nullptr;
    // The copy is raw, so a given description must have at least 60 readable bytes. The caller
    // owns the new block in both cases.
    if (description) {
        std::memcpy(block, description, sizeof(win::LOGFONTA));
    } else {
        const win::LOGFONTA lf = GDI_PoliceDefaut(GDI_bAspect3D());
        std::memcpy(block, &lf, sizeof lf);
    }
    return block;
}

void* GDI_pDupliqueCadre(const void* frame, const COULEURCHAMP* background) {
    auto* block = static_cast<std::uint8_t*>(MEM_pAlloue(sizeof(CADRE), gmem::MoveableZero));
    if (!block) return nullptr;
    // A given frame wins over `background`, which is then ignored.
    if (frame) {
        std::memcpy(block, frame, sizeof(CADRE));
    } else if (background) {
        std::memcpy(block + cadre::Fond, background->b, sizeof background->b);
    } else {
        // Byte 5 of the background record is its "defined" mark. This record is the one in border
        // 2, which GDI_vCadreChamp paints when neither border is present, as in this zeroed frame.
        block[cadre::Fond + 5] = 1;
    }
    return block;
}

win::BOOL GDI_bPolicesBarreMessage(win::LOGFONTA* first, win::LOGFONTA* second) {
    *first = win::LOGFONTA{};
    first->lfHeight = 18;
    first->lfWidth = 7;
    first->lfWeight = 700;
    first->lfOutPrecision = 1;
    first->lfClipPrecision = 2;
    first->lfQuality = 1;
    first->lfPitchAndFamily = 0x22;
    set_face(first, "MS Sans Serif");
    *second = *first;
    // The second font keeps the weight, precisions, quality and pitch copied from the first; just
    // its size and face differ.
    second->lfHeight = 14;
    second->lfWidth = 6;
    set_face(second, "Helv");
    return win::TRUE;
}

const win::LOGFONTA* GDI_pPoliceBarreMessage() {
    if (!D.message_bar_font) {
        D.message_bar_font = static_cast<win::LOGFONTA*>(
            MEM_pAlloue(sizeof(win::LOGFONTA), gmem::MoveableZero));
        // A failed allocation leaves the field null, so the next call tries again.
        if (!D.message_bar_font) return nullptr;
        // Only the second font is kept; the first is scratch space the filling function needs.
        win::LOGFONTA first;
        GDI_bPolicesBarreMessage(&first, D.message_bar_font);
    }
    return D.message_bar_font;
}

void GDI_vLiberePoliceBarreMessage() {
    MEM_Libere(D.message_bar_font);
    // Without this reset the next request would hand out the freed block. Pointers given out
    // earlier are no longer valid.
    D.message_bar_font = nullptr;
}

int CHAMP_vInitDescBouton(std::uint8_t* d) {
    std::memset(d, 0, kTailleDescBouton);
    // The default border: raised, outlined in the window frame, its corners
    // dotted in the window colour, on the button face; then 8 zero bytes.
    ecrit_bordure(d, win::COLOR_BTNHIGHLIGHT, win::COLOR_BTNSHADOW, 2, 1, win::COLOR_WINDOWFRAME,
                  1, win::COLOR_WINDOW, win::COLOR_BTNFACE);
    bytes::put_u16(d, 81, 8);
    d[87] = 0;
    d[95] = 0xFF;
    // Reads back the border just written at offset 0, so it must follow ecrit_bordure. One outside
    // outline plus a bevel of 2 gives 3.
    const int thickness = GDI_nEpaisseurBordure(reinterpret_cast<const BORDURE*>(d), win::TRUE);
    for (std::size_t at : {69u, 71u, 73u, 75u})
        bytes::put_u16(d, at, static_cast<std::uint16_t>(thickness));
    return thickness;
}

void CHAMP_vInitDescBarreMessage(std::uint8_t* d) {
    std::memset(d, 0, kTailleDescBarreMessage);
    // The default message-bar frame: insets (0, 1, 0, 1), a raised one-pixel
    // border around a sunken one, both on the button face.
    MARGES_vEcrit(reinterpret_cast<MARGES*>(d + cadre::Marges), 0, 1, 0, 1);
    d[cadre::Presente1] = 1;
    ecrit_bordure(d + cadre::Bordure1, win::COLOR_BTNHIGHLIGHT, win::COLOR_BTNSHADOW, 1, 0,
                  win::COLOR_WINDOWFRAME, 0, win::COLOR_WINDOW, win::COLOR_BTNFACE);
    d[cadre::Presente2] = 1;
    ecrit_bordure(d + cadre::Bordure2, win::COLOR_BTNSHADOW, win::COLOR_BTNHIGHLIGHT, 1, 0,
                  win::COLOR_WINDOWFRAME, 0, win::COLOR_WINDOW, win::COLOR_BTNFACE);

    const win::LOGFONTA* font = GDI_pPoliceBarreMessage();
    // The description refers to the shared font by its arena slot and holds no copy of it, so it
    // does not own the font. The slot comes right after the 93-byte frame.
    bytes::put_u32(d, 93, win::arena::slot_of(font));

    const CADRE* frame = reinterpret_cast<const CADRE*>(d);
    // With the defaults above, the first term is 0, border 2 adds 2 x 1, and the top and bottom
    // insets add 1 each, so the bar is 4 pixels higher than its text.
    const int height = 2 * GDI_nStylePolice(BORDURE_nStyle(CADRE_pBordure(frame, 1))) +
                       2 * GDI_nEpaisseurBordure(CADRE_pBordure(frame, 2), win::TRUE) +
                       GDI_nHauteurTexteEcran(font) + bytes::get_i16(d, 2) + bytes::get_i16(d, 6);
    bytes::put_u16(d, 124, static_cast<std::uint16_t>(height));

    bytes::put_u16(d, 126, 3);
    bytes::put_u16(d, 128, GDI_bAspect3D() ? 2 : 5);
    d[132] = 0;
    bytes::put_u16(d, 135, 2);
    bytes::put_u16(d, 137, 480);
    bytes::put_u16(d, 133, 0);
    bytes::put_u16(d, 130, 1);
    d[101] = 19;
    std::memcpy(d + 112, d + cadre::Fond, sizeof(COULEURCHAMP));
    // Marks the copied colour as defined, whatever mark came with the copy.
    d[112 + 5] = 1;
    d[123] = 0;
}

} // namespace qx
