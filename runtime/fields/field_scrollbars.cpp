// Scroll bars (description type 9): a frame STATIC and the SCROLLBAR inside
// its frame.
#include "drawing/colours.h"
#include "drawing/field_descriptions.h"
#include "drawing/frames.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/paint.h"
#include "win/scrollbar.h"
#include "win/user.h"
#include "windows/window.h"

namespace qx {

namespace {

// Passed in the creation requests of the frame STATIC and of the bar, in that order.
constexpr std::uint16_t kMsgStatique = 246, kMsgAscenseur = 249;

// What the frame takes on both sides of the bar.
int frame_thickness(const CADRE* frame) {
    // No frame takes no room. Otherwise both borders count on each side: thicknesses of 1 and 2
    // give 2 * (1 + 2) = 6.
    if (!frame) return 0;
    return 2 * (GDI_nEpaisseurBordure(CADRE_pBordure(frame, 1), CADRE_bPresente(frame, 1)) +
                GDI_nEpaisseurBordure(CADRE_pBordure(frame, 2), CADRE_bPresente(frame, 2)));
}

} // namespace

CHAMPOBJET* CHAMP_pCreeAscenseur(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    // The field gets its own copy of the frame. Its slot is written into d before CHAMP_pAlloue,
    // which builds the field's descriptor from d.
    void* frame_block = GDI_pDupliqueCadre(CHAMP_pBloc(d, descascenseur::Cadre), nullptr);
    bytes::put_u32(d, descascenseur::Cadre, win::arena::slot_of(frame_block));
    const int h = frame_thickness(static_cast<const CADRE*>(frame_block));
    // -1 asks for an automatic size, settled here because the allocation and both windows use it.
    // With a system metric of 17 and a frame of 6, the result is 17 + 6 + 2 = 25.
    if (at->height == -1) at->height = static_cast<std::int16_t>(win::GetSystemMetrics(win::SM_CYHSCROLL) + h + 2);
    if (at->width == -1) at->width = static_cast<std::int16_t>(win::GetSystemMetrics(win::SM_CXVSCROLL) + h + 2);
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Ascenseur, w, *at, d, descascenseur::Copie, 0, -1,
                                  descascenseur::Taille, g);
    if (!f) {
        // No field took over the frame copy, so it is freed and d keeps no slot to it.
        MEM_Libere(frame_block);
        bytes::put_u32(d, descascenseur::Cadre, 0);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    f->handle_masks[0] = own[descascenseur::Poignees];
    f->state = static_cast<std::uint8_t>(own[descascenseur::Etat] | etat_champ::HorsOrdre);
    GDI_vInitCouleur(&f->colours, reinterpret_cast<const COULEURCHAMP*>(own + descascenseur::Fond), nullptr);

    const CREECHAMP frame{classe_champ::Static, FEN_nIdSuivant(w), at->x, at->y, at->width, at->height,
                          CHAMP_dwStyle(f), kMsgStatique, 0, nullptr};
    if (!CHAMP_hCreeFenetre(f, frame)) return nullptr;

    // The area starts at 0,0, so inner is relative to the field and at->x and at->y are added back
    // for the bar. With x = 10 and inner running from 3 to 97, the bar starts at 13 and is 94
    // wide.
    const POSTAILLE area{0, 0, at->width, at->height};
    win::RECT inner{};
    GDI_pRectInterieurChamp(&area, nullptr, static_cast<const CADRE*>(frame_block), &inner, nullptr);
    win::DWORD style = CHAMP_dwStyle(f);
    // Horizontal needs no bit of its own, since SBS_HORZ is zero.
    if (!(own[descascenseur::Options] & descascenseur::Horizontal)) style |= win::SBS_VERT;
    const CREECHAMP bar{classe_champ::Ascenseur,
                        FEN_nIdSuivant(w),
                        static_cast<std::int16_t>(at->x + inner.left),
                        static_cast<std::int16_t>(at->y + inner.top),
                        static_cast<std::int16_t>(inner.right - inner.left),
                        static_cast<std::int16_t>(inner.bottom - inner.top),
                        style,
                        kMsgAscenseur,
                        0,
                        nullptr};
    win::HWND hwnd = CHAMP_hCreeFenetre(f, bar);
    if (!hwnd) return nullptr;
    // The field's main handle is the bar, not the frame around it.
    f->handle = hwnd;
    bytes::put_u32(own, descascenseur::Hwnd, static_cast<std::uint32_t>(hwnd));
    // The range comes before the position, because SetScrollPos confines the position to the
    // current range.
    win::SetScrollRange(hwnd, win::SB_CTL, bytes::get_i16(own, descascenseur::Minimum),
                        bytes::get_i16(own, descascenseur::Maximum), win::FALSE);
    win::SetScrollPos(hwnd, win::SB_CTL, bytes::get_i16(own, descascenseur::Position), win::FALSE);
    return f;
}

} // namespace qx
