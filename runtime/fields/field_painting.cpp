/*
 * Paints what lies around and behind the fields' controls: frames, captions, images and tab
 * backgrounds. CHAMP_vDessineStatique is the entry and picks the parts by field kind; for several
 * kinds it then invalidates the control so that it redraws over the fresh frame. Captioned kinds
 * first fix the caption layout stored in the field, then paint the frame around that rectangle,
 * then the text, and this order matters because the text reads the updated layout. With clipping
 * asked for, the painting is enclosed between a call that cuts overlapping fields out and one that
 * restores the context.
 */
#include "fields/field_painting.h"

#include "drawing/captions.h"
#include "drawing/colours.h"
#include "drawing/field_descriptions.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "fields/field.h"
#include "drawing/image_fields.h"
#include "fields/field_creators.h"
#include "fields/field_images.h"
#include "fields/field_object.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "lists/graphic_string.h"
#include "lists/tab_strip.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/field_overlaps.h"
#include "windows/window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr int kGabaritGauche = 3; // the caption to the left of the control
constexpr int kDroiteMinimale = 6, kDroiteRepli = 5;
constexpr std::uint8_t kModeCadreImage = 6; // an image shown with its frame transparent

const char* caption_of(const std::uint8_t* d) {
    return d ? win::arena::ptr_as<const char>(bytes::get_u32(d, descaspect::Texte)) : nullptr;
}

const CADRE* frame_of(const std::uint8_t* d, std::size_t at) {
    return d ? reinterpret_cast<const CADRE*>(CHAMP_pBloc(d, at)) : nullptr;
}

// The frame offsets of the geometry block as an inset record.
MARGES margins_of(const CHAMPOBJET* f) {
    MARGES m{};
    const std::int16_t* o = f->layout.margins;
    MARGES_vEcrit(&m, o[0], o[1], o[2], o[3]);
    return m;
}

// The frame of a field, with the caption rectangle left out; `transparent`
// leaves the background alone.
void paint_frame(win::HDC dc, const CHAMPOBJET* f, const CADRE* frame, IMAGEDESC* image, const MARGES* insets,
                 bool transparent, const win::RECT* exclusion) {
    // The rectangle starts at 0,0, so the device context is expected to have its origin at the
    // field's corner.
    const POSTAILLE position{0, 0, f->width, f->height};
    // Either the caller or the field's own flag is enough to leave the background unpainted.
    const bool see_through = transparent || (f->flags & drapeau_champ::Transparent);
    GDI_vCadreChamp(dc, f->main_window, frame, image, &position, insets, nullptr,
                    see_through ? win::TRUE : win::FALSE, exclusion);
}

// Caption layout, the frame without the caption, the caption.
void captioned(win::HDC dc, CHAMPOBJET* f, const std::uint8_t* d, bool transparent) {
    win::RECT caption{};
    // Comes before the drawing because it may change the right inset, from which
    // CHAMP_vRectLibelle computes the text rectangle. For other layouts the exclusion stays empty
    // and the frame is painted whole.
    CHAMP_vDisposeLibelle(f, d, &caption);
    const MARGES insets = margins_of(f);
    paint_frame(dc, f, frame_of(d, descaspect::Cadre), nullptr, &insets, transparent, &caption);
    CHAMP_vDessineCadreLibelle(dc, f, d);
}

void invalidate(win::HWND control) {
    if (control && win::IsWindowVisible(control)) win::InvalidateRect(control, nullptr, win::TRUE);
}

} // namespace

// Takes margins and insets off each side: a field 200 wide and 30 high with side margins 2 and
// insets 3, top and bottom margins 2 and insets 1, gives 5,3 to 195,27. Negative offsets cannot
// push an edge outside the field, since each is limited to the field on its outer side.
void CHAMP_vRectLibelle(const CHAMPOBJET* f, win::RECT* out) {
    const GABARITCHAMP& g = f->layout;
    win::RECT r{0, 0, f->width, f->height};
    r.left += g.margins[0] + g.insets[0];
    r.top += g.margins[1] + g.insets[1];
    r.right -= g.margins[2] + g.insets[2];
    r.bottom -= g.margins[3] + g.insets[3];
    r.left = std::max<int>(r.left, 0);
    r.top = std::max<int>(r.top, 0);
    r.right = std::max<int>(0, std::min<int>(r.right, f->width));
    r.bottom = std::max<int>(0, std::min<int>(r.bottom, f->height));
    *out = r;
}

// Fits a caption at the left of its control to the width of its text, by writing the remaining
// room into the layout's right inset. Other layouts get an empty rectangle and are not changed.
void CHAMP_vDisposeLibelle(CHAMPOBJET* f, const std::uint8_t* d, win::RECT* out) {
    *out = {};
    GABARITCHAMP& g = f->layout;
    if (g.kind != kGabaritGauche) return;
    const int room = f->width - g.margins[0] - g.margins[2];
    const char* text = caption_of(d);
    const int measured = text && *text ? GDI_nLargeurTexteEcran(CHAMP_pBloc(d, descaspect::Police), text) : 0;
    const int left = g.insets[0];
    // For width 100, margins 2 and 2, left inset 4 and a text of 30: room is 96, right becomes 62,
    // and the caption runs from 6 to 36, exactly the text's width.
    int right = room - measured - left;
    // A text that fills the room keeps a small gap: with room 96, left 4, a stored right inset of
    // 2 and a text of 90, right would be 2 and becomes 5, leaving 87 for the text. The test reads
    // the inset stored before this call.
    if (measured >= room - left - g.insets[2] && right < kDroiteMinimale) right = kDroiteRepli;
    g.insets[2] = static_cast<std::int16_t>(right);
    out->left = g.margins[0] + left;
    out->top = g.margins[1] + g.insets[1];
    out->right = out->left + room - left - right;
    out->bottom = out->top + f->height - g.margins[1] - g.margins[3] - g.insets[1] - g.insets[3];
}

void CHAMP_vDessineTexteGraphique(win::HDC dc, FENCONTEXTE* w, const char* text, const STYLETEXTE* style,
                                  const win::RECT& rect, std::uint16_t mode) {
    GSTCONTEXTE context{};
    context.text_colour = GDI_dwGetCouleur(style->b + styletexte::Texte);
    context.back_colour = kGstTransparent;
    context.dc = dc;
    context.rect = rect;
    // The interpreter is handed a writable buffer, so it works on a copy and the field's text
    // stays as it is.
    std::string work(text);
    GST_nInterprete(w, &context, work.data(), mode);
}

win::BOOL CHAMP_bGrise(const CHAMPOBJET* f) {
    // A field placed on a holder shows the holder's state: greyed on a tab
    // strip by its state there; on another holder, not greyed under an
    // invisible holder and greyed (unless invisible itself) under a greyed
    // one.
    if (const CHAMPOBJET* host = f->owner) {
        // On a tab strip the field's own state is not consulted here; the strip's answer for the
        // field is final.
        if (host->type == genre_champ::Onglet)
            return (ONGLET_nGetEtatChampPlace(f) & etat_champ::Grise) ? win::TRUE : win::FALSE;
        // The comparisons are exact: a holder with another bit of this mask set as well matches
        // neither, and the field's own state decides.
        const std::uint8_t state = host->state & 0x47;
        if (state == etat_champ::Invisible) return win::FALSE;
        if (state == etat_champ::Grise) return (f->state & etat_champ::Invisible) ? win::FALSE : win::TRUE;
    }
    return (f->state & etat_champ::Grise) ? win::TRUE : win::FALSE;
}

// A field marked as captionless counts as done and answers TRUE; an absent or empty text answers
// FALSE. Neither touches the device context.
win::BOOL CHAMP_vDessineCadreLibelle(win::HDC dc, CHAMPOBJET* f, const std::uint8_t* d) {
    if (f->flags & drapeau_champ::SansLibelle) return win::TRUE;
    const char* text = caption_of(d);
    if (!text || !*text) return win::FALSE;
    win::RECT r{};
    CHAMP_vRectLibelle(f, &r);
    const win::HGDIOBJ previous = win::SelectObject(dc, GDI_hGetPolice(CHAMP_pBloc(d, descaspect::Police)));
    const auto* style = reinterpret_cast<const STYLETEXTE*>(d + descaspect::CouleurTexte);
    // A graphic string goes to its interpreter with the field's text colour; alignment and the
    // greyed look are passed on for plain text alone.
    if (f->flags & drapeau_champ::ChaineGraphique) {
        CHAMP_vDessineTexteGraphique(dc, f->window, text, style, r, kGstDessine);
    } else {
        unsigned flags = bytes::get_u16(d, descaspect::Alignement);
        if (CHAMP_bGrise(f)) flags |= dessin::Grise;
        win::SetTextColor(dc, GDI_dwGetCouleur(style->b + styletexte::Texte));
        GDI_nDessineTexte(dc, text, style, &r, flags);
    }
    // Puts the caller's font back, so that the next drawing on this context does not inherit the
    // field's.
    if (previous) win::SelectObject(dc, previous);
    return win::TRUE;
}

// Called in pairs around a painting: the first call limits drawing to the client area minus the
// overlapping fields and returns the region, the second takes that region back, frees it and lifts
// the clipping. Without a window, overlaps or records, or while FEN_bEstCree holds, nothing is
// done and the answer is 0.
win::HRGN CHAMP_vClipRecouvrement(FENCONTEXTE* w, win::HWND hwnd, win::HDC dc, const ENTETECHEVAUCHEMENTS* list,
                                  int mode, const win::RECT* rect, win::HRGN region) {
    if (!w || FEN_bEstCree(w) || !list || list->count == 0) return 0;
    const CHEVAUCHEMENT* records = FEN_pChevauchements(w);
    if (!records) return 0;
    // The state flag and the real window are both checked, since a field not marked invisible can
    // still have a hidden control or a hidden parent.
    const auto visible = [](const CHEVAUCHEMENT& e) {
        return e.field && !(e.field->state & etat_champ::Invisible) && e.field->handle &&
               win::IsWindowVisible(e.field->handle);
    };
    if (mode == clip_recouvrement::Pose) {
        win::RECT client{};
        win::GetClientRect(hwnd, &client);
        // Clip regions are in device units, so the viewport origin is added: a client area of 100
        // by 50 with origin 10,20 gives 10,20 to 110,70. ExcludeClipRect below takes logical
        // coordinates, so its rectangles are not shifted.
        win::POINT origin{};
        win::GetViewportOrgEx(dc, &origin);
        const win::HRGN clip = win::CreateRectRgn(client.left + origin.x, client.top + origin.y,
                                                  client.right + origin.x, client.bottom + origin.y);
        // The context keeps its own copy of the region, so the handle remains the caller's to
        // delete through the second call.
        win::SelectClipRgn(dc, clip);
        for (int i = 0; i < list->count; ++i) {
            const CHEVAUCHEMENT& e = records[list->first + i];
            win::RECT common{};
            if (!visible(e) || !win::IntersectRect(&common, &e.owner_area, rect)) continue;
            win::ExcludeClipRect(dc, common.left, common.top, common.right, common.bottom);
            if (e.field->type == genre_champ::Tableau) win::InvalidateRect(e.field->handle, nullptr, win::FALSE);
        }
        return clip;
    }
    if (region && !win::DeleteObject(region)) win::MessageBeep(0);
    // A null region removes the clipping altogether, including the exclusions made by the first
    // call.
    win::SelectClipRgn(dc, 0);
    for (int i = 0; i < list->count; ++i) {
        const CHEVAUCHEMENT& e = records[list->first + i];
        win::RECT common{};
        if (!visible(e) || !win::IntersectRect(&common, &e.owner_area, rect)) continue;
        // The overlap is in the painted window's coordinates, while InvalidateRect expects those
        // of the overlapping control; the two points are the rectangle's corners.
        win::MapWindowPoints(hwnd, e.field->handle, reinterpret_cast<win::POINT*>(&common), 2);
        // The overlapping control repaints just the shared part, without erasing its background
        // first.
        win::InvalidateRect(e.field->handle, &common, win::FALSE);
    }
    return 0;
}

void CHAMP_vDessineStatique(win::HDC dc, CHAMPOBJET* f, const win::RECT* rect, win::BOOL clip) {
    // A field attached to a column is not painted from here.
    if (!f || f->column) return;
    // Without a given rectangle the whole field counts as painted, which decides the overlaps that
    // are cut out.
    win::RECT area{0, 0, f->width, f->height};
    if (rect) area = *rect;
    win::HRGN region = 0;
    if (clip)
        region = CHAMP_vClipRecouvrement(f->window, f->main_window, dc, &f->overlap_header, clip_recouvrement::Pose,
                                         &area, 0);
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    switch (f->type) {
    case genre_champ::Libelle:
        captioned(dc, f, d, false);
        break;
    case genre_champ::Saisie:
        captioned(dc, f, d, true);
        if (!FEN_bEstCree(f->window)) invalidate(f->handle);
        break;
    case genre_champ::Bouton:
        // The style is read from the live window, and any one bit of the mask is enough for the
        // button to be redrawn.
        if (f->handle && (win::GetWindowLongA(f->handle, win::GWL_STYLE) & 0x000B)) invalidate(f->handle);
        break;
    case genre_champ::Ascenseur: {
        const MARGES none{};
        paint_frame(dc, f, frame_of(d, descascenseur::Cadre), nullptr, &none, false, nullptr);
        break;
    }
    case genre_champ::Liste:
    case genre_champ::Arbre:
        captioned(dc, f, d, true);
        break;
    case genre_champ::Combo:
        captioned(dc, f, d, true);
        if (GDI_bAspect3D()) invalidate(f->handle);
        break;
    case genre_champ::BoutonImage:
    case genre_champ::Image: {
        // A field the language draws on shows its drawing surface inside
        // its frame.
        const std::uint8_t* record = CHAMP_pGetDescImage(f);
        // With a drawing surface the frame is painted without the image and see-through, and the
        // surface is copied afterwards, so the image is not drawn underneath.
        const bool surface = record && bytes::get_u32(record, surface_image::Bitmap);
        IMAGEDESC* image = CHAMP_pGetZoneImage(f);
        const bool see_through = image && bytes::get_u16(image->b, imagedesc::Mode) == kModeCadreImage;
        const MARGES none{};
        paint_frame(dc, f, reinterpret_cast<const CADRE*>(d), surface ? nullptr : image, &none,
                    surface || see_through, nullptr);
        if (surface) DESSIN_bCopieSurface(dc, f);
        break;
    }
    case genre_champ::Onglet:
        ONGLET_bDessineFond(dc, f);
        break;
    case genre_champ::GroupeOptions:
        // The group's frame, font and text are in the separate caption description made at
        // creation, so that is passed on in place of the group's descriptor.
        if (const std::uint8_t* caption = d ? CHAMP_pBloc(d, descoptions::Libelle) : nullptr) {
            win::RECT excluded{};
            CHAMP_vDisposeLibelle(f, caption, &excluded);
            const CADRE* frame = frame_of(caption, descaspect::Cadre);
            // A group without a frame or border leaves its background alone and shows what lies
            // behind it.
            const bool no_border = !frame || !CADRE_bPresente(frame, 1);
            const MARGES insets = margins_of(f);
            paint_frame(dc, f, frame, nullptr, &insets, no_border, &excluded);
            CHAMP_vDessineCadreLibelle(dc, f, caption);
        }
        break;
    default:
        break;
    }
    // Takes the same area as the first call, so the fields cut out there are the ones asked to
    // repaint here.
    if (clip)
        CHAMP_vClipRecouvrement(f->window, f->main_window, dc, &f->overlap_header, clip_recouvrement::Retire, &area,
                                region);
}

} // namespace qx
