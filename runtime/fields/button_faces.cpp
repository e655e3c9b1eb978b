// Button faces (button_faces.h): the normal, released and pressed looks.
#include "fields/button_faces.h"

#include "drawing/captions.h"
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "drawing/image_desc.h"
#include "drawing/image_draw.h"
#include "drawing/images.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "layer/bytes.h"
#include "lists/graphic_string.h"
#include "win/gdi.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/owner_draw.h"
#include "win/rect.h"
#include "win/user.h"

#include <algorithm>
#include <string>

namespace qx {

namespace {

namespace L = descbouton_libelle;

// The frame kind whose image keeps its own rectangle beside the caption.
constexpr std::uint8_t kCadreImageAPart = 10;
// Small buttons with a 2-pixel bevel get a line of the face's colour inside
// their light edge.
constexpr int kPetitBouton = 25;

// The field may be const but its descriptor comes back writable: painting stores frame widths, the
// image's grey option and, for a moment, the cell index in it.
std::uint8_t* desc(const CHAMPOBJET* f) {
    return static_cast<std::uint8_t*>(f->descriptor);
}
// The border record lies at the very start of the descriptor, which is why the `bordure` offsets
// are applied directly to `d` in the helpers below.
const BORDURE* border_of(const std::uint8_t* d) {
    return reinterpret_cast<const BORDURE*>(d);
}
IMAGEDESC* image_of(std::uint8_t* d) {
    return reinterpret_cast<IMAGEDESC*>(d + descbouton::Image);
}
const COULEURCHAMP* face_of(const std::uint8_t* d) {
    return reinterpret_cast<const COULEURCHAMP*>(d + bordure::Fond);
}
std::uint16_t kind_of(const std::uint8_t* d) {
    return bytes::get_u16(d, descbouton::Dessin);
}
// The width is signed, so callers clamp it, test it for being positive or use it as a loop limit
// that a negative value never enters.
int bevel_width(const std::uint8_t* d) {
    return bytes::get_i16(d, bordure::Largeur);
}
win::COLORREF outline_of(const std::uint8_t* d) {
    return GDI_dwGetCouleur(d + bordure::Contour);
}
// A null caption and an empty one count alike as no caption, which changes the image's place as
// well as the text.
bool has_caption(const CHAMPOBJET* f) {
    const char* caption = CHAMP_pszTexteDescripteur(f, descbouton::Texte);
    return caption && *caption;
}
// Rows times columns, never below 1: a 1 by 4 grid gives 4, and a grid with a zero in it still
// counts as one cell.
int cells(const IMAGEDESC* image) {
    return std::max(1, bytes::get_u16(image->b, imagedesc::Lignes) * bytes::get_u16(image->b, imagedesc::Colonnes));
}

// Writes two neighbouring 16-bit widths into the descriptor itself, so they outlast the painting
// that set them.
void set_frames(std::uint8_t* d, int width) {
    bytes::put_i16(d, descbouton::Cadres, static_cast<std::int16_t>(width));
    bytes::put_i16(d, descbouton::Cadres + 2, static_cast<std::int16_t>(width));
}

void fill_face(win::HDC dc, const std::uint8_t* d, const win::RECT& r) {
    // Insets larger than the button turn the rectangle inside out; such a rectangle is skipped
    // before a brush is made.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const win::HBRUSH brush = GDI_hCreeBrosse(face_of(d));
    win::FillRect(dc, &r, brush);
    GDI_bSupprimeObjet(brush);
}

// The face inside the bevel filled when the description asks for it.
void CHAMP_RemplitFondBouton(win::HDC dc, const std::uint8_t* d, const win::RECT& rect) {
    // Exactly 1 asks for the fill; other non-zero values do not. With a 2-pixel bevel an 80 by 24
    // button is filled over (2, 2, 78, 22).
    if (d[descbouton::Remplit] != 1) return;
    const int width = std::max(0, bevel_width(d));
    fill_face(dc, d, {rect.left + width, rect.top + width, rect.right - width, rect.bottom - width});
}

// An n-pixel bevel of the 3-D scheme, raised or sunken; the rectangle
// shrinks by it.
void bevel_3d(win::HDC dc, win::RECT* r, int n, bool raised) {
    COULEURS3D scheme;
    GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
    const win::HPEN light = GDI_hGetCrayon(win::PS_SOLID, 1, scheme.highlight);
    const win::HPEN dark = GDI_hGetCrayon(win::PS_SOLID, 1, scheme.shadow);
    // Sunken is the same drawing as raised with the two pens exchanged. The pens are not deleted
    // here, unlike the brush of fill_face.
    GDI_vCadreDeflate(dc, n, r, raised ? light : dark, raised ? dark : light);
}

// The image in `r`, showing cell `cell` for the time of the drawing.
void show(win::HDC dc, const CHAMPOBJET* f, IMAGEDESC* image, const win::RECT& r, int cell,
          const COULEURCHAMP* background) {
    // The cell to show is part of the image description, not an argument of the drawing call, so
    // it is swapped in and the stored index put back afterwards. A return added between the two
    // writes would leave the wrong cell in the descriptor.
    const std::int16_t kept = bytes::get_i16(image->b, imagedesc::Indice);
    bytes::put_i16(image->b, imagedesc::Indice, static_cast<std::int16_t>(cell));
    IMAGE_bAffiche(dc, f->handle, image, &r, &r, background, 0, 0);
    bytes::put_i16(image->b, imagedesc::Indice, kept);
}

// Polyline leaves out the pixel of its last point, so callers can end a line on the rectangle's
// right edge, which is itself outside the rectangle.
void polyline(win::HDC dc, win::COLORREF colour, std::initializer_list<win::POINT> points) {
    const win::HGDIOBJ old = win::SelectObject(dc, GDI_hGetCrayon(win::PS_SOLID, 1, colour));
    win::Polyline(dc, points.begin(), static_cast<int>(points.size()));
    win::SelectObject(dc, old);
}

// How a face is drawn: normal or released (the released face is the normal
// one with the default frame, 2-pixel frame widths and the extras below).
struct Allure {
    bool default_frame;
    // Set only by CHAMP_DessineBoutonEtat, and there always together with `default_frame`; a
    // normal face may have either value of `default_frame`.
    bool released;
};

// Kinds 0 and 1: the bevelled border with the image inside it or beside the
// caption.
void text_face(win::HDC dc, CHAMPOBJET* f, const win::RECT& rect, const Allure& look) {
    std::uint8_t* d = desc(f);
    const std::uint16_t kind = kind_of(d);
    IMAGEDESC* image = image_of(d);
    IMAGE_bSetOption100(image, CHAMP_bGrise(f));
    unsigned mode = biseau_plein::Image | (look.default_frame ? biseau_plein::Contour : 0u) |
                    (CHAMP_bBoutonPlat(f) ? biseau_plein::Standard : 0u);
    // A copy, because the width may be reduced for this painting alone; the descriptor keeps its
    // own value.
    BORDURE border = *border_of(d);
    const int width = bevel_width(d);
    // Kind 1 gives up one bevel pixel when released, or when it has the default frame and its
    // image lies apart: 2 becomes 1. A width of 0 stays as it is, and kind 0 is never thinned.
    const bool thinner = kind == face_bouton::TexteImage && width > 0 &&
                         (look.released || (look.default_frame && f->layout.kind == kCadreImageAPart));
    if (thinner) bytes::put_i16(border.b, bordure::Largeur, static_cast<std::int16_t>(width - 1));
    win::RECT r = rect;
    if (f->layout.kind == kCadreImageAPart) {
        // The border is drawn with the image bit cleared, as the image follows in its own
        // rectangle. That rectangle is measured from the copied border, so it follows the thinner
        // bevel.
        GDI_vBiseauPlein(dc, f->handle, &border, image, &r, mode & ~biseau_plein::Image, win::FALSE);
        const win::RECT own = CHAMP_RectImageBouton(f, GDI_nEpaisseurBordure(&border, win::TRUE), image);
        IMAGE_bAffiche(dc, f->handle, image, &own, &own, nullptr, 0, 0);
        return;
    }
    GDI_vBiseauPlein(dc, f->handle, &border, image, &r, mode, win::FALSE);
    // Without the default frame the border was not thinned, so `width` is still what was drawn. On
    // a 20 by 20 button the line runs from (1, 18) up to (1, 1) and right to x = 18; style bit 0
    // moves it one pixel further in.
    if (width == 2 && !look.default_frame && f->width < kPetitBouton && f->height < kPetitBouton) {
        win::RECT s = rect;
        if (BORDURE_nStyle(&border) & 1) s = {s.left + 1, s.top + 1, s.right - 1, s.bottom - 1};
        polyline(dc, GDI_dwGetCouleur(face_of(d)),
                 {{s.left + 1, s.bottom - 2}, {s.left + 1, s.top + 1}, {s.right - 1, s.top + 1}});
    }
}

// Kinds 2 and 4: the image's cell over the whole button.
void image_face(win::HDC dc, CHAMPOBJET* f, const win::RECT& rect, const Allure& look, int extra_cell) {
    std::uint8_t* d = desc(f);
    IMAGEDESC* image = image_of(d);
    set_frames(d, GDI_nStylePolice(BORDURE_nStyle(border_of(d))));
    const int count = cells(image);
    // The stored index is the base and the state is added to it: 2 when greyed with at least 3
    // cells, 3 for a released kind 4 with at least 4. From index 0, a released, usable kind 4
    // button with 4 cells shows cell 3. The pressed face adds 1 instead.
    int cell = bytes::get_u16(d, descbouton::IndexImage) + extra_cell;
    if (CHAMP_bGrise(f) && count >= 3) cell += 2;
    if (look.released && kind_of(d) == face_bouton::ImageEnfoncee && count > 3) cell += 3;
    show(dc, f, image, rect, cell, nullptr);
    // A kind 4 image with fewer than 4 cells has no cell for the default look, so an outline one
    // pixel inside the edge stands for it. A released kind 4 face thus gets either the added 3 or
    // this outline, never both.
    if (look.default_frame && kind_of(d) == face_bouton::ImageEnfoncee && count < 4) {
        win::RECT outline{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        GDI_vContourCouleur(dc, &outline, outline_of(d));
    }
}

// Kind 8: the image over the client area (beside the caption when there is
// one), moved by `shift`.
void filled_face(win::HDC dc, CHAMPOBJET* f, int shift) {
    std::uint8_t* d = desc(f);
    IMAGEDESC* image = image_of(d);
    win::RECT client{};
    win::GetClientRect(f->handle, &client);
    win::RECT r = client;
    // With a caption the image covers only part of the client area, so the face colour is laid
    // down first. The fill uses the unshifted rectangle: `shift` moves the image alone.
    if (has_caption(f)) {
        fill_face(dc, d, client);
        r = CHAMP_RectImageBouton(f, GDI_nEpaisseurBordure(border_of(d), win::TRUE), image);
    }
    win::OffsetRect(&r, shift, shift);
    IMAGE_bSetOption100(image, CHAMP_bGrise(f));
    IMAGE_bAffiche(dc, f->handle, image, &r, &r, nullptr, 0, 0);
}

void face(win::HDC dc, CHAMPOBJET* f, const Allure& look, win::BOOL focus) {
    std::uint8_t* d = desc(f);
    const win::RECT rect{0, 0, f->width, f->height};
    const std::uint16_t kind = kind_of(d);
    switch (kind) {
    case face_bouton::Texte:
    case face_bouton::TexteImage:
        // The frame widths are stored before anything is drawn: 2 for the released face, 1 for the
        // normal one.
        set_frames(d, look.released ? 2 : 1);
        if (kind == face_bouton::TexteImage) CHAMP_RemplitFondBouton(dc, d, rect);
        text_face(dc, f, rect, look);
        break;
    case face_bouton::Image:
    case face_bouton::ImageEnfoncee:
        // Without a loaded image nothing is painted, not even the caption, since this returns
        // instead of leaving the switch.
        if (!IMAGE_pChargee(image_of(d))) return;
        image_face(dc, f, rect, look, 0);
        break;
    case face_bouton::ImagePleine: {
        filled_face(dc, f, 0);
        // The raised bevel also appears on a normal face while this button holds the mouse
        // capture. It comes after the image, which would otherwise cover it.
        if (look.released || win::GetCapture() == f->handle) {
            win::RECT client{};
            win::GetClientRect(f->handle, &client);
            bevel_3d(dc, &client, 3, true);
        }
        break;
    }
    default: return;
    }
    if (!has_caption(f)) return;
    // A graphic caption on a released face is drawn one pixel up and left; plain captions stay in
    // place.
    const int back = look.released && (f->flags & drapeau_champ::ChaineGraphique) ? -1 : 0;
    CHAMP_DessineLibelleBouton(dc, f, focus, CHAMP_bGrise(f) ? dessin::Grise : 0u, back, back);
}

// The pressed face: the shading inside the outline, the image and the
// caption one pixel right and down.
void pressed(win::HDC dc, CHAMPOBJET* f, win::BOOL focus) {
    std::uint8_t* d = desc(f);
    const std::uint16_t kind = kind_of(d);
    IMAGEDESC* image = image_of(d);
    win::RECT r{0, 0, f->width, f->height};
    switch (kind) {
    case face_bouton::Texte:
    case face_bouton::TexteImage: {
        const std::uint8_t flags = BORDURE_nStyle(border_of(d));
        GDI_vContourCouleur(dc, &r, outline_of(d));
        if (!CHAMP_bBoutonPlat(f)) {
            if (d[bordure::Points] && r.right > r.left && r.bottom > r.top) {
                const win::HGDIOBJ pen = win::SelectObject(
                    dc, GDI_hGetCrayon(win::PS_DOT, 1, GDI_dwGetCouleur(d + bordure::CouleurPoints)));
                // The null brush keeps Rectangle from filling the inside, leaving just the dotted
                // edge. Both earlier objects are selected back before the rectangle moves in by
                // that one pixel.
                const win::HGDIOBJ brush = win::SelectObject(dc, win::GetStockObject(win::NULL_BRUSH));
                win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
                win::SelectObject(dc, brush);
                win::SelectObject(dc, pen);
                r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
                if (flags & 1) GDI_vContourCouleur(dc, &r, outline_of(d));
            }
            // Kind 1 shades the full bevel width, kind 0 one line less: a width of 2 gives two
            // lines or one.
            const int lines = kind == face_bouton::TexteImage ? bevel_width(d) : bevel_width(d) - 1;
            const win::COLORREF shading = GDI_dwGetCouleur(d + bordure::Foncee);
            // Each turn draws the left and top edges and moves only those in, so the remaining
            // area slides right and down: two turns take (0, 0, 80, 24) to (2, 2, 80, 24). The
            // loop stops early if the area runs out.
            for (int i = 0; i < lines && r.right > r.left && r.bottom > r.top; ++i) {
                polyline(dc, shading, {{r.left, r.bottom - 1}, {r.left, r.top}, {r.right, r.top}});
                ++r.left;
                ++r.top;
            }
            if (flags & 2) GDI_vContourCouleur(dc, &r, outline_of(d));
            if (kind == face_bouton::TexteImage) fill_face(dc, d, r);
        } else {
            // The flat look has no shading lines to displace its content, so after a one-pixel
            // sunken bevel the rectangle is moved by hand.
            fill_face(dc, d, r);
            bevel_3d(dc, &r, 1, false);
            win::OffsetRect(&r, 1, 1);
        }
        if (f->layout.kind == kCadreImageAPart) {
            win::RECT own = CHAMP_RectImageBouton(f, GDI_nEpaisseurBordure(border_of(d), win::TRUE), image);
            win::OffsetRect(&own, 1, 1);
            IMAGE_bAffiche(dc, f->handle, image, &own, &own, nullptr, 0, 0);
        } else if (r.right > r.left && r.bottom > r.top) {
            IMAGE_bAffiche(dc, f->handle, image, &r, &r, face_of(d), 0, 0);
        }
        break;
    }
    case face_bouton::Image:
    case face_bouton::ImageEnfoncee:
        if (!IMAGE_pChargee(image)) return;
        // The pressed cell follows the base index directly, whatever the number of cells or the
        // grey state.
        show(dc, f, image, r, bytes::get_u16(d, descbouton::IndexImage) + 1, nullptr);
        break;
    case face_bouton::ImagePleine: {
        filled_face(dc, f, 1);
        win::RECT client{};
        win::GetClientRect(f->handle, &client);
        bevel_3d(dc, &client, 4, false);
        break;
    }
    default: return;
    }
    if (has_caption(f)) CHAMP_DessineLibelleBouton(dc, f, focus, 0, 1, 1);
}

} // namespace

win::BOOL CHAMP_bBoutonPlat(const CHAMPOBJET* f) {
    if (!f || !f->descriptor) return win::FALSE;
    const std::uint16_t look = bytes::get_u16(desc(f), descbouton::Aspect);
    // The scheme is asked for at each call, so a button with only the `Plat3D` bit changes look
    // along with it.
    const std::uint16_t mask = GDI_bAspect3D() ? (aspect_bouton::Plat | aspect_bouton::Plat3D) : aspect_bouton::Plat;
    return (look & mask) ? win::TRUE : win::FALSE;
}

// The larger inset tells which side the caption leaves free, and the image goes there. Right and
// bottom insets are distances from the far edges, hence the subtractions from `W` and `H`.
win::RECT CHAMP_RectImageBouton(const CHAMPOBJET* f, int border, const IMAGEDESC* image) {
    const std::uint8_t* d = desc(f);
    const int l = bytes::get_i16(d, L::Gauche), t = bytes::get_i16(d, L::Haut);
    const int r = bytes::get_i16(d, L::Droite), b = bytes::get_i16(d, L::Bas);
    const int W = f->width, H = f->height;
    if (!has_caption(f)) return {border, border, W - border, t};
    // Insets equal on both axes leave no free side, so image and caption share one rectangle: 5
    // and 4 on an 80 by 24 button give (5, 4, 75, 20).
    if (l == r && t == b) return {l, t, W - r, H - b};
    const int image_width = image ? bytes::get_i32(image->b, imagedesc::Largeur) : 0;
    if (t == b) {
        // The image takes its own width but stops at the caption. With a border of 2 and a
        // 16-pixel image, it spans x = 2 to 18 if the left inset is at least 18. The next line
        // mirrors this on the right: 62 to 78 for a width of 80.
        if (l >= r) return {border, border, std::min(border + image_width, l), H - border};
        return {W - std::min(border + image_width, r), border, W - border, H - border};
    }
    // Equal vertical insets were dealt with above, so this is a larger bottom inset: image below
    // the caption. Otherwise it goes above and reaches 5 pixels past the caption's top.
    if (t <= b) return {border, H - b, W - border, H - border};
    return {border, border, W - border, t + 5};
}

win::BOOL CHAMP_bRectFocus(const CHAMPOBJET* f, win::BOOL focus) {
    if (!focus || !f || !f->descriptor) return win::FALSE;
    std::uint8_t* d = desc(f);
    return kind_of(d) != face_bouton::ImagePleine && cells(image_of(d)) == 1 ? win::TRUE : win::FALSE;
}

void CHAMP_DessineLibelleBouton(win::HDC dc, CHAMPOBJET* f, win::BOOL focus, unsigned format, int dx, int dy) {
    const char* caption = CHAMP_pszTexteDescripteur(f, descbouton::Texte);
    if (!caption || !*caption) return;
    std::uint8_t* d = desc(f);
    win::RECT text{bytes::get_i16(d, L::Gauche), bytes::get_i16(d, L::Haut), f->width - bytes::get_i16(d, L::Droite),
                   f->height - bytes::get_i16(d, L::Bas)};
    win::OffsetRect(&text, dx, dy);
    // A focused kind 0 button narrows its text by a pixel on every side, after the shift has been
    // applied.
    if (kind_of(d) == face_bouton::Texte && focus) text = {text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
    const bool mark = CHAMP_bRectFocus(f, focus) != win::FALSE;
    const auto* style = reinterpret_cast<const STYLETEXTE*>(d + descbouton::CouleurTexte);
    const win::HGDIOBJ old_font = win::SelectObject(dc, GDI_hGetPolice(CHAMP_pBloc(d, descbouton::Police)));
    // A graphic caption shows the focus through its drawing mode, so it leaves before the focus
    // rectangle. `format`, and with it the grey flag, is not passed on this path; the font must be
    // put back here too.
    if (f->flags & drapeau_champ::ChaineGraphique) {
        CHAMP_vDessineTexteGraphique(dc, f->window, caption, style, text, mark ? kGstDessineSel : kGstDessine);
        win::SelectObject(dc, old_font);
        return;
    }
    GDI_nDessineTexte(dc, caption, style, &text, bytes::get_u16(d, L::Format) | format);
    if (mark) {
        win::RECT box{};
        if (CHAMP_bBoutonPlat(f)) {
            box = {4, 4, f->width - 4, f->height - 4};
        } else {
            // 6 pixels wider than the caption and as high as it, centred in
            // the caption's rectangle and kept inside it.
            win::SIZE extent{};
            win::GetTextExtentPoint32A(dc, caption, static_cast<int>(std::char_traits<char>::length(caption)),
                                       &extent);
            // For a 40 by 13 caption in a 70 by 20 rectangle the box is 46 by 13, starting 12
            // pixels from the left and 3 from the top.
            const int width = std::min<int>(extent.cx + 6, text.right - text.left);
            const int height = std::min<int>(extent.cy, text.bottom - text.top);
            const int left = text.left + (text.right - text.left - width) / 2;
            const int top = text.top + (text.bottom - text.top - height) / 2;
            box = {left, top, left + width, top + height};
        }
        // DrawFocusRect combines its dots with the screen using the DC's text and background
        // colours, so both are set first. They stay set on the DC afterwards; only the font is
        // restored.
        win::SetTextColor(dc, 0);
        win::SetBkColor(dc, GDI_dwGetCouleur(face_of(d)));
        win::DrawFocusRect(dc, &box);
    }
    win::SelectObject(dc, old_font);
}

void CHAMP_DessineBouton(win::HDC dc, CHAMPOBJET* f, win::BOOL default_frame, win::BOOL focus) {
    if (!dc || !f || f->type != genre_champ::Bouton || !f->descriptor) return;
    face(dc, f, {default_frame != win::FALSE, false}, focus);
}

void CHAMP_DessineBoutonEtat(FENCONTEXTE*, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* f, win::BOOL focus) {
    if (!item || !item->hDC || !f || f->type != genre_champ::Bouton || !f->descriptor) return;
    // Other state bits, such as the disabled one, are dropped: greying comes from the field
    // through CHAMP_bGrise.
    const win::UINT state = item->itemState & (win::ODS_SELECTED | win::ODS_FOCUS | win::ODS_CHECKED);
    if (state == win::ODS_CHECKED) return;
    // Selection or focus alone is not enough for the pressed face; either one by itself, or no bit
    // at all, gives the released face.
    if ((state & (win::ODS_SELECTED | win::ODS_FOCUS)) == (win::ODS_SELECTED | win::ODS_FOCUS))
        pressed(item->hDC, f, focus);
    else
        face(item->hDC, f, {true, true}, focus);
}

} // namespace qx
