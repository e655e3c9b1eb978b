// Whole buttons and focus changes (button_faces.h): the window's default
// button shows its frame only while the focus is on a field that is no
// button.
#include "fields/button_faces.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "layer/bytes.h"
#include "win/gdi_dc.h"
#include "win/gdi_region.h"
#include "win/owner_draw.h"
#include "win/paint.h"
#include "win/user.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

namespace {

constexpr std::uint8_t kIndisponible = 0x47;

// The window's default button, when it is still one of its live fields and
// usable.
CHAMPOBJET* default_button(FENCONTEXTE* w) {
    CHAMPOBJET* d = w ? w->default_button : nullptr;
    if (!d || !FEN_bChampVivant(d) || !d->handle) return nullptr;
    if (d->type != genre_champ::Bouton || !d->descriptor || (d->state & kIndisponible)) return nullptr;
    return d;
}

bool focus_on_button(FENCONTEXTE* w) {
    const win::HWND focus = win::GetFocus();
    const CHAMPOBJET* f = focus ? FEN_pTrouveIdent(focus, w) : nullptr;
    return f && f->type == genre_champ::Bouton;
}

// The default button drawn again on its own DC with or without its frame,
// once: the look flags remember which it shows.
void redraw_default(CHAMPOBJET* d, bool frame) {
    auto* desc = static_cast<std::uint8_t*>(d->descriptor);
    const std::uint16_t look = bytes::get_u16(desc, descbouton::Aspect);
    const std::uint16_t shown = frame ? aspect_bouton::AvecCadre : aspect_bouton::SansCadre;
    if ((look & aspect_bouton::Dessine) == shown) return;
    bytes::put_u16(desc, descbouton::Aspect, static_cast<std::uint16_t>((look & ~aspect_bouton::Dessine) | shown));
    const win::HDC dc = win::GetDC(d->handle);
    if (!dc) return;
    CHAMP_vFondSousBouton(dc, d);
    CHAMP_DessineBouton(dc, d, frame ? win::TRUE : win::FALSE, win::GetFocus() == d->handle ? win::TRUE : win::FALSE);
    win::ReleaseDC(d->handle, dc);
}

// The normal face of `f` by the focus: framed when it has the focus, or
// when it is the default button and no button has the focus.
void normal_face(FENCONTEXTE* w, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* f, const CHAMPOBJET* d) {
    const bool keyboard = win::GetFocus() == f->handle;
    const bool frame = (f == d && !focus_on_button(w)) || (item->itemState & win::ODS_FOCUS) || keyboard;
    CHAMP_DessineBouton(item->hDC, f, frame ? win::TRUE : win::FALSE, keyboard ? win::TRUE : win::FALSE);
}

} // namespace

void CHAMP_vFondSousBouton(win::HDC dc, CHAMPOBJET* f) {
    if (!dc || !f || !f->window || !(f->flags & drapeau_champ::Transparent)) return;
    const int saved = win::SaveDC(dc);
    win::IntersectClipRect(dc, 0, 0, f->width, f->height);
    win::OffsetViewportOrgEx(dc, -f->x, -f->y, nullptr);
    const win::RECT under{f->x, f->y, f->x + f->width, f->y + f->height};
    CHAMP_bRedessineImage(dc, f->window, &under, win::TRUE);
    win::RestoreDC(dc, saved);
}

void CHAMP_DessineBoutonEntier(FENCONTEXTE* w, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* f) {
    if (!item || !item->hDC || !f || f->type != genre_champ::Bouton || !f->descriptor) return;
    CHAMPOBJET* d = default_button(w);
    if (d && d != f) {
        if (item->itemState & win::ODS_FOCUS)
            redraw_default(d, false);
        else if (!focus_on_button(w))
            redraw_default(d, true);
    }
    normal_face(w, item, f, d);
}

void CHAMP_DessineBoutonFocus(FENCONTEXTE* w, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* f) {
    if (!item || !item->hDC || !f || f->type != genre_champ::Bouton || !f->descriptor) return;
    CHAMPOBJET* d = default_button(w);
    const bool gaining = (item->itemState & win::ODS_FOCUS) != 0;
    if (d && d != f) {
        if (!gaining)
            redraw_default(d, true);
        else if (f->type == genre_champ::Bouton)
            redraw_default(d, false);
    }
    if ((item->itemState & (win::ODS_SELECTED | win::ODS_FOCUS | win::ODS_CHECKED)) == win::ODS_FOCUS)
        CHAMP_DessineBoutonEtat(w, item, f, win::TRUE);
    else if (!gaining)
        normal_face(w, item, f, d); // the focus rectangle goes with the focus
}

int CHAMP_nDessineEtatFocus(FENCONTEXTE* w, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* f) {
    if (!item || !item->hDC || !f || f->type != genre_champ::Bouton || !f->descriptor) return 0;
    const bool focus = (item->itemState & win::ODS_FOCUS) || (f->handle && win::GetFocus() == f->handle);
    CHAMP_DessineBoutonEtat(w, item, f, focus ? win::TRUE : win::FALSE);
    return 1;
}

} // namespace qx
