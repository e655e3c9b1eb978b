/*
 * Paints a window's status bar and shows, updates or ends the gauge that can take the place of its
 * current cell. The cells share one drawing record and one caption layout held by the bar:
 * FEN_vSelectionneCellule fills them for a cell, and the rectangle is then read back from the
 * layout, so a cell must be selected before it is measured or drawn. The gauge's state lives in
 * the window's record; showing it draws into the bar at once, and later paints draw it again from
 * that state. Ending it clears the state and lets the text setter repaint the bar.
 */
#include "fields/status_bar_painting.h"

#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "fields/field.h"
#include "fields/caption_setters.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "fields/gauge.h"
#include "fields/status_bar_texts.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/gdi_draw.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/syscolors.h"
#include "win/window.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

namespace M = descbarremessage;

std::uint8_t* descriptor_of(CHAMPOBJET* bar) {
    return const_cast<std::uint8_t*>(CHAMP_pDescripteur(bar, M::Taille));
}

int current_cell(CHAMPOBJET* bar) {
    return bytes::get_u16(descriptor_of(bar), M::Courante);
}

// The cell the drawing record was last filled for, without the 3-D changes.
win::RECT cell_rect(const CHAMPOBJET* bar) {
    // The margins are distances from the bar's edges: width 300, height 20 and margins 10, 3, 200,
    // 3 give {10, 3, 100, 17}.
    const GABARITCHAMP& g = bar->layout;
    return {g.margins[0], g.margins[1], g.width - g.margins[2], g.height - g.margins[3]};
}

// The sunken frame just outside a cell.
void cell_frame(win::HDC dc, const win::RECT& cell, const COULEURS3D& scheme) {
    // A cell {10, 3, 100, 17} gets the frame {9, 1, 101, 18}. The shadow colour is passed first
    // here and the highlight first for the whole bar, which makes one sunken and the other raised.
    const win::RECT around{cell.left - 1, cell.top - 2, cell.right + 1, cell.bottom + 1};
    JAUGE_Cadre3D(dc, &around, scheme.shadow, scheme.highlight);
}

// The window whose status bar shows what `w` asks for, with that bar.
FENCONTEXTE* window_with_bar(FENCONTEXTE* w, CHAMPOBJET** bar) {
    // Two steps at most: the window itself, then its MDI frame.
    for (int depth = 0; w && depth < 2; ++depth) {
        if ((*bar = FEN_pBarreCourante(w))) return w;
        w = FEN_pCadreMdiBarre(w);
    }
    *bar = nullptr;
    return nullptr;
}

} // namespace

void JAUGE_RectangleBarre(CHAMPOBJET* bar, win::RECT* out, win::BOOL look_3d) {
    FEN_vSelectionneCellule(bar, current_cell(bar));
    *out = cell_rect(bar);
    // A cell {10, 3, 100, 17} gives {8, 1, 102, 19} in 3-D and {10, 3, 99, 17} flat.
    if (look_3d)
        win::InflateRect(out, 2, 2);
    else
        out->right -= 1;
}

void JAUGE_DessineBarreFenetre(win::HDC dc, win::HWND, CHAMPOBJET* bar) {
    std::uint8_t* d = bar ? descriptor_of(bar) : nullptr;
    if (!dc || !d) return;
    win::RECT client{0, 0, bar->width, bar->height};
    if (bar->main_window && win::IsWindow(bar->main_window)) win::GetClientRect(bar->main_window, &client);
    COULEURS3D scheme{};
    GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
    win::FillRect(dc, &client, GDI_hGetBrosseUnie(scheme.face));
    JAUGE_Cadre3D(dc, &client, scheme.highlight, scheme.shadow);

    // Kept because the loop below selects each cell in turn; it is selected again at the end,
    // since the gauge's place depends on it.
    const int current = current_cell(bar);
    JAUGERECORD* gauge = bar->window ? bar->window->gauge : nullptr;
    // The face colour has just covered the whole bar, so while the gauge is shown the other cells
    // stay blank.
    if (gauge && (gauge->flags & jauge::Affichee)) {
        FEN_vSelectionneCellule(bar, current);
        cell_frame(dc, cell_rect(bar), scheme);
        JAUGE_RectangleBarre(bar, &gauge->rect, (gauge->flags & jauge::Relief3D) ? win::TRUE : win::FALSE);
        JAUGE_Dessine(dc, gauge);
        return;
    }
    const int count = bytes::get_i16(d, M::NbCellules);
    std::uint8_t* record = d + M::Dessin;
    // FEN_pCellule also ends the loop when the descriptor's block is too short for the count it
    // states.
    for (int i = 0; i < count && FEN_pCellule(bar, i); ++i) {
        FEN_vSelectionneCellule(bar, i);
        cell_frame(dc, cell_rect(bar), scheme);
        CHAMP_vMarqueLibelle(bar, reinterpret_cast<const char*>(FEN_pCellule(bar, i) + M::TexteCellule));
        CHAMP_vDessineCadreLibelle(dc, bar, record);
    }
    FEN_vSelectionneCellule(bar, current);
}

win::BOOL JAUGE_bAfficheDansBarre(FENCONTEXTE* w, int percentage, const char* text, win::COLORREF fill,
                                  win::COLORREF back) {
    CHAMPOBJET* bar = nullptr;
    // From here on the window is the one that has the bar, so an MDI child without a bar uses its
    // frame's gauge.
    w = window_with_bar(w, &bar);
    JAUGERECORD* g = w ? w->gauge : nullptr;
    if (!g) return win::FALSE;
    if (!text) text = "";
    const bool percentage_text = !*text;
    // Frequent calls with the same values cost no drawing. With an empty text the percentage flag
    // must already be set; otherwise it must be clear and the stored characters equal.
    if ((g->flags & jauge::Affichee) && g->percentage == percentage && g->fill == fill && g->back == back &&
        (percentage_text ? (g->flags & jauge::Pourcentage) != 0
                         : !(g->flags & jauge::Pourcentage) && std::strncmp(g->text, text, jauge::LongueurTexte) == 0))
        return win::TRUE;
    g->flags |= jauge::Affichee;
    if (percentage_text) {
        g->flags |= jauge::Pourcentage;
    } else {
        g->flags &= static_cast<std::uint16_t>(~jauge::Pourcentage);
        std::strncpy(g->text, text, jauge::LongueurTexte);
        // strncpy writes no terminator when the text fills the whole length.
        g->text[jauge::LongueurTexte] = 0;
    }
    g->percentage = static_cast<std::int16_t>(percentage);
    g->fill = fill;
    g->back = back;
    JAUGE_RectangleBarre(bar, &g->rect, (g->flags & jauge::Relief3D) ? win::TRUE : win::FALSE);
    // Before the bar has a window the state is stored all the same, and a later paint shows it.
    if (const win::HWND h = bar->main_window) {
        const win::HDC dc = win::GetDC(h);
        JAUGE_Dessine(dc, g);
        win::ReleaseDC(h, dc);
    }
    return win::TRUE;
}

win::BOOL JAUGE_bFinDansBarre(FENCONTEXTE* w) {
    CHAMPOBJET* bar = FEN_pBarreCourante(w);
    // A bar implies a window, since FEN_pBarreCourante answers null for a null one.
    JAUGERECORD* g = bar ? w->gauge : nullptr;
    if (!g) return win::FALSE;
    g->flags &= static_cast<std::uint16_t>(~(jauge::Affichee | jauge::Pourcentage));
    g->percentage = 0;
    g->text[0] = 0;
    const std::uint8_t* cell = FEN_pCellule(bar, current_cell(bar));
    // One blank stands in for a cell that does not exist, so that skipping the first character
    // below leaves an empty text.
    const char* shown = cell ? reinterpret_cast<const char*>(cell + M::TexteCellule) : " ";
    // The stored text keeps its leading blank; it is shown again as it was.
    return FEN_bSetTexteBarreMessage(w, 0, *shown ? shown + 1 : "");
}

} // namespace qx
