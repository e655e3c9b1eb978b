/*
 * Keeps the texts of the status bar cells inside the bar's descriptor and prepares the record from
 * which a cell is drawn. A message goes to a bar by its index: that bar becomes the current one,
 * the gauge is put out of the way, and the text is written into the cell, or the whole request
 * passes to the MDI frame. Selecting a cell records its number and fills the drawing record and
 * caption layout, which hold one cell at a time. A changed text needs no new selection, because
 * the record refers to the text in its place.
 */
#include "fields/status_bar_texts.h"

#include "drawing/frames.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/gauge.h"
#include "foundation/system_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/window.h"
#include "windows/window.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

namespace M = descbarremessage;

// The value of the list's last index when no bar is current.
constexpr std::uint16_t kAucune = 0xFFFF;
constexpr std::uint16_t kFilleMdi = 2;

// The const is cast away because the selection and the drawing record are written into the
// descriptor itself.
std::uint8_t* descriptor_of(CHAMPOBJET* bar) {
    return const_cast<std::uint8_t*>(CHAMP_pDescripteur(bar, M::Taille));
}

char* text_of(std::uint8_t* cell) {
    return reinterpret_cast<char*>(cell + M::TexteCellule);
}

// The bar's width and height inside its window (the field's size before
// the window exists).
win::RECT client_of(const CHAMPOBJET* bar) {
    win::RECT r{0, 0, bar->width, bar->height};
    if (bar->main_window && win::IsWindow(bar->main_window)) win::GetClientRect(bar->main_window, &r);
    return r;
}

} // namespace

CHAMPOBJET* FEN_pBarreCourante(const FENCONTEXTE* w) {
    if (!w) return nullptr;
    // The index is checked against the count as well, so a stale one gives no bar instead of a
    // read past the list.
    const LISTEBARRES& bars = w->message_bars;
    if (!bars.items || bars.last == kAucune || bars.last >= bars.count) return nullptr;
    return bars.items[bars.last];
}

FENCONTEXTE* FEN_pCadreMdiBarre(const FENCONTEXTE* w) {
    // An owner equal to the window itself is refused; otherwise FEN_bAfficheMessageBarre would
    // call itself without end.
    return w && w->mdi_kind == kFilleMdi && w->owner && w->owner != w ? w->owner : nullptr;
}

std::uint8_t* FEN_pCellule(CHAMPOBJET* bar, int n) {
    std::uint8_t* d = bar ? descriptor_of(bar) : nullptr;
    if (!d || n < 0 || n >= bytes::get_i16(d, M::NbCellules)) return nullptr;
    const std::size_t at = M::Cellules + static_cast<std::size_t>(n) * M::TailleCellule;
    // The text takes its leading blank, up to LongueurTexte characters and a terminator, hence the
    // 2. The cell must fit into the allocated block whatever count the descriptor states.
    if (at + M::TexteCellule + M::LongueurTexte + 2 > win::arena::size_of(d)) return nullptr;
    return d + at;
}

void FEN_vSelectionneCellule(CHAMPOBJET* bar, int n) {
    std::uint8_t* cell = FEN_pCellule(bar, n);
    if (!cell) return;
    std::uint8_t* d = descriptor_of(bar);
    bytes::put_u16(d, M::Courante, static_cast<std::uint16_t>(n));
    std::uint8_t* record = d + M::Dessin;
    // Cleared first, so nothing of the cell drawn before remains in the fields not set below.
    std::memset(record, 0, M::TailleDessin);
    bytes::put_u32(record, 0, win::arena::slot_of(d));
    // The record holds 32-bit slots instead of pointers, for the descriptor as for the text.
    bytes::put_u32(record, descaspect::Texte, win::arena::slot_of(text_of(cell)));
    bytes::put_u16(record, descaspect::Alignement, bytes::get_u16(cell, M::AlignementCellule));
    bytes::put_u32(record, descaspect::Police, bytes::get_u32(d, M::Police));
    // Copied as one block from Style up to Hauteur, so these fields must keep the same order and
    // sizes in the descriptor and in the record.
    std::memcpy(record + descaspect::CouleurTexte, d + M::Style, M::Hauteur - M::Style);
    // The caption rectangle: the cell within the bar's raised border and the
    // cell's sunken one, its text inset from the cell's edges.
    const win::RECT client = client_of(bar);
    const auto* frame = reinterpret_cast<const CADRE*>(d + M::Cadre);
    // Two borders add up: with thicknesses 1 and 2 the text starts 3 pixels inside the frame's own
    // margin.
    const int border = GDI_nEpaisseurBordure(CADRE_pBordure(frame, 1), CADRE_bPresente(frame, 1)) +
                       GDI_nEpaisseurBordure(CADRE_pBordure(frame, 2), CADRE_bPresente(frame, 2));
    const auto* insets_of_frame = reinterpret_cast<const MARGES*>(d + M::Cadre + cadre::Marges);
    const int top = MARGES_n(insets_of_frame, 1) + border;
    const int bottom = MARGES_n(insets_of_frame, 3) + border;
    const int left = bytes::get_i16(cell, M::GaucheCellule);
    // A cell may be laid out wider than the bar: in a client 300 wide, a right edge of 400 becomes
    // 297.
    const int right = std::min<int>(bytes::get_i16(cell, M::DroiteCellule), client.right - 3);
    const int inset = bytes::get_i16(d, M::MargeTexte);
    GABARITCHAMP& g = bar->layout;
    g.width = static_cast<std::int16_t>(client.right);
    g.height = static_cast<std::int16_t>(client.bottom);
    // Left, top, right, bottom, the right one measured from the bar's right edge: an edge at 100
    // in a width of 300 is stored as 200. The insets use the same order.
    const std::int16_t margins[4] = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                     static_cast<std::int16_t>(std::max(0, static_cast<int>(client.right) - right)),
                                     static_cast<std::int16_t>(bottom)};
    std::copy(std::begin(margins), std::end(margins), g.margins);
    const std::int16_t insets[4] = {static_cast<std::int16_t>(inset), 0, static_cast<std::int16_t>(inset), 0};
    std::copy(std::begin(insets), std::end(insets), g.insets);
}

win::BOOL FEN_bSetTexteBarreMessage(FENCONTEXTE* w, int n, const char* text) {
    CHAMPOBJET* bar = FEN_pBarreCourante(w);
    // A missing bar needs no test of its own, as FEN_pCellule gives null for it.
    std::uint8_t* cell = FEN_pCellule(bar, n);
    if (!cell) return win::FALSE;
    if (bytes::get_u16(descriptor_of(bar), M::Courante) != n) FEN_vSelectionneCellule(bar, n);
    char* stored = text_of(cell);
    if (!text) text = "";
    std::size_t length = std::strlen(text);
    if (length > M::LongueurTexte) length = M::LongueurTexte;
    // The terminator is compared too: over a stored "abc", the text "ab" matches in its two
    // characters but finds 'c' where the end should be, and is written.
    if (std::strncmp(stored + 1, text, length) != 0 || stored[1 + length] != 0) {
        stored[0] = ' ';
        std::memcpy(stored + 1, text, length);
        stored[1 + length] = 0;
    }
    // Repainted even when the text is unchanged, which is how ending a gauge brings the cell back.
    if (bar->main_window) UTIL_vRafraichitSiVisible(bar->main_window, nullptr, win::TRUE);
    return win::TRUE;
}

win::BOOL FEN_bAfficheMessageBarre(FENCONTEXTE* w, int bar, int cell, const char* text) {
    if (!w) return win::FALSE;
    LISTEBARRES& bars = w->message_bars;
    // The whole request goes to the frame with the same bar and cell numbers, and the window's own
    // state is left as it is.
    if (bar < 0 || bar >= bars.count || !bars.items) {
        if (FENCONTEXTE* frame = FEN_pCadreMdiBarre(w)) return FEN_bAfficheMessageBarre(frame, bar, cell, text);
        return win::FALSE;
    }
    // The bar must be current before the text is set, because FEN_bSetTexteBarreMessage works on
    // the current bar.
    if (bars.last != bar) {
        bars.last = static_cast<std::uint16_t>(bar);
        if (const win::HWND h = bars.items[bar]->main_window) UTIL_vRafraichitSiVisible(h, nullptr, win::TRUE);
    }
    if (JAUGERECORD* g = w->gauge) {
        g->flags &= static_cast<std::uint16_t>(~jauge::Affichee);
        g->percentage = jauge::Masquee;
    }
    return FEN_bSetTexteBarreMessage(w, cell, text);
}

} // namespace qx
