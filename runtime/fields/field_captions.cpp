// Static texts (description type 2), the STATIC of captions, and the
// docking of a static text used as a bar.
#include "drawing/frames.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/field_geometry.h"
#include "fields/window_field_tables.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/static.h"
#include "win/window.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

constexpr std::uint16_t kMsgStatique = 246;
// Centring is tested first, so a value with both bits, 0x28, is centred; with neither bit the text
// stays on the left, the default of a STATIC.
constexpr std::uint16_t kAlignCentre = 0x08, kAlignDroite = 0x20;
constexpr std::uint8_t kBarreSansMarge = 0x10;

} // namespace

// Stretches the bar over the client width and then stores its real place in the field. The margins
// used are 0 for left, 1 for top and 2 for right.
void CHAMP_vAncreBas(CHAMPOBJET* f, int height) {
    win::RECT client{};
    win::GetClientRect(f->window->handle, &client);
    // Negative margins widen the bar: a client width of 400 with margins of -1 gives 402, starting
    // at -1. A height of 20 likewise becomes 21, starting at -1.
    const int width = client.right - client.left - f->bar_margins[0] - f->bar_margins[2];
    win::MoveWindow(f->main_window, f->bar_margins[0], f->bar_margins[1], width, height - f->bar_margins[1],
                    win::TRUE);
    win::RECT r{};
    win::GetWindowRect(f->main_window, &r);
    win::POINT origin{r.left, r.top};
    // GetWindowRect answers in screen coordinates, while a field's position is relative to its
    // window's client area.
    win::ScreenToClient(f->window->handle, &origin);
    f->x = static_cast<std::int16_t>(origin.x);
    f->y = static_cast<std::int16_t>(origin.y);
    f->width = static_cast<std::int16_t>(r.right - r.left);
    f->height = static_cast<std::int16_t>(r.bottom - r.top);
}

win::HWND CHAMP_hCreeStatique(FENCONTEXTE* w, CHAMPOBJET* f, const std::uint8_t* d, const POSCHAMP& at) {
    win::DWORD style = CHAMP_dwStyle(f);
    const std::uint16_t align = bytes::get_u16(d, descaspect::Alignement);
    if (align & kAlignCentre)
        style |= win::SS_CENTER;
    else if (align & kAlignDroite)
        style |= win::SS_RIGHT;
    const CREECHAMP block{classe_champ::Static, FEN_nIdSuivant(w), at.x, at.y, at.width, at.height,
                          style, kMsgStatique, 0, nullptr};
    // For a field owned by a table no STATIC is created and the handle is that of the table's main
    // window, so it must not be taken for a window of this field alone.
    win::HWND hwnd = CHAMP_hCreeFenetre(f, block);
    if (hwnd) {
        f->text_rgb2 = bytes::get_u32(d, descaspect::CouleurTexte);
        f->text_system2 = d[descaspect::CouleurTexte + 4];
    }
    return hwnd;
}

CHAMPOBJET* CHAMP_pCreeLibelle(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    CHAMP_vDupliqueAspect(d);
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Libelle, w, *at, d, desclibelle::Copie, 0, descaspect::Texte,
                                  desclibelle::Taille, g);
    // The frame and font were duplicated just before; with no field to own them, both copies are
    // released.
    if (!f) {
        CHAMP_vRendAspect(d);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    const auto* frame = reinterpret_cast<const CADRE*>(CHAMP_pBloc(own, descaspect::Cadre));
    // A text without a frame has nothing to fill its background, so it counts as transparent too.
    if (!frame || GDI_bCadreTransparent(frame, nullptr)) f->flags |= drapeau_champ::Transparent;
    f->state = static_cast<std::uint8_t>(own[desclibelle::Etat] | etat_champ::HorsOrdre);
    const char* caption = win::arena::ptr_as<const char>(bytes::get_u32(own, descaspect::Texte));
    // The final zero is counted: "Name" gives 5 and a missing text gives 1.
    bytes::put_u16(own, desclibelle::LongueurTexte,
                   static_cast<std::uint16_t>((caption ? std::strlen(caption) : 0) + 1));
    f->colours = {};
    f->handle_masks[0] = own[desclibelle::Poignees];

    win::HWND hwnd = CHAMP_hCreeStatique(w, f, own, *at);
    if (!hwnd) return nullptr;
    f->handle = hwnd;

    // Docking comes after the window is created, because CHAMP_vAncreBas moves and measures
    // f->main_window.
    if (bytes::get_u16(own, desclibelle::OptionsBarre) & desclibelle::Barre) {
        if (!FEN_bAjouteBarre(w, f, f->type == genre_champ::BarreMessage)) return nullptr;
        f->bar_dock = own[desclibelle::Ancrage];
        // A margin of -1 on every side pushes the bar's edges one pixel outside the client area;
        // bit 0x10 of the docking byte keeps it flush.
        const std::int16_t margin = (f->bar_dock & kBarreSansMarge) ? 0 : -1;
        for (std::int16_t& m : f->bar_margins) m = margin;
        CHAMP_vAncreBas(f, CHAMP_nHauteurTexteType(f, nullptr));
    }
    return f;
}

} // namespace qx
