// Options of radio-button and check-box groups (option_drawing.h).
#include "fields/option_drawing.h"

#include "drawing/captions.h"
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_geometry.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "lists/graphic_string.h"
#include "win/gdi.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/owner_draw.h"
#include "win/user.h"
#include "windows/window.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace qx {

namespace {

namespace D = descoptions_dessin;
namespace S = stylecoche;

// A glyph part: a count byte, then one byte a point (x high nibble, y low).
struct Glyphe {
    // The 26 bytes hold the count and at most 25 points; the longest parts here, the three fills,
    // use 18.
    std::uint8_t b[26];
};
// Packs the points at compile time: {10, 2} becomes 0xA2. Each coordinate must lie in 0 to 15 to
// fit its nibble, and a list of more than 25 points would write past the array, which is a build
// error in a constexpr constant.
constexpr Glyphe g(std::initializer_list<std::pair<int, int>> points) {
    Glyphe out{};
    out.b[0] = static_cast<std::uint8_t>(points.size());
    int i = 1;
    for (const auto& [x, y] : points) out.b[i++] = static_cast<std::uint8_t>(x << 4 | y);
    return out;
}

// The six parts of a shape: two bottom-right edges, two top-left edges, the
// shape's own mark, the fill drawn as scan lines.
struct Jeu {
    // CHAMP_bDessineCoche picks parts by index: 0 and 1 bottom-right, 2 and 3 top-left, 4 the
    // mark, 5 the fill. Parts 1 and 3 form a second ring, left out on a flat glyph that isn't
    // pressed.
    Glyphe part[6];
};

// The round shape, 13 pixels across.
constexpr Glyphe kRondBasDroite = g({{10, 2}, {11, 3}, {11, 4}, {12, 5}, {12, 7}, {11, 8}, {11, 9},
                                     {9, 11}, {8, 11}, {7, 12}, {5, 12}, {4, 11}, {2, 11}});
constexpr Glyphe kRondHautGauche = g({{2, 10}, {1, 9}, {1, 8}, {0, 7}, {0, 5}, {1, 4}, {1, 3},
                                      {3, 1}, {4, 1}, {5, 0}, {7, 0}, {8, 1}, {10, 1}});
constexpr Glyphe kRondBasDroiteInterieur =
    g({{10, 3}, {10, 4}, {11, 5}, {11, 7}, {10, 8}, {10, 9}, {9, 10}, {8, 10}, {7, 11}, {5, 11}, {4, 10}, {3, 10}});
constexpr Glyphe kRondHautGaucheInterieur =
    g({{2, 9}, {2, 8}, {1, 7}, {1, 5}, {2, 4}, {2, 3}, {3, 2}, {4, 2}, {5, 1}, {7, 1}, {8, 2}, {9, 2}});
constexpr Glyphe kRondMarque = g({{5, 4}, {8, 4}, {8, 5}, {4, 5}, {4, 6}, {9, 6}, {9, 7}, {4, 7}, {5, 8}, {8, 8}});
// Rows run in alternate directions so that one unbroken polyline covers the inside: row 2 from x 5
// to 8, row 3 back from 10 to 2, row 4 from 2 to 10, and so on down to row 10.
constexpr Glyphe kRondFond = g({{5, 2}, {8, 2}, {10, 3}, {2, 3}, {2, 4}, {10, 4}, {11, 5}, {1, 5}, {1, 6},
                                {11, 6}, {11, 7}, {1, 7}, {2, 8}, {10, 8}, {10, 9}, {2, 9}, {4, 10}, {8, 10}});

// The square shape, 13 pixels.
constexpr Glyphe kCarreBasDroite = g({{12, 0}, {12, 12}, {0, 12}});
constexpr Glyphe kCarreHautGauche = g({{0, 12}, {0, 0}, {12, 0}});
constexpr Glyphe kCarreBasDroiteInterieur = g({{11, 1}, {11, 11}, {1, 11}});
constexpr Glyphe kCarreHautGaucheInterieur = g({{1, 11}, {1, 1}, {11, 1}});
// One tick traced three times, a pixel lower each time, to make it thick: (3, 6), (5, 8), (10, 3),
// then back along (10, 4), (5, 9), (3, 7), then forward again from (3, 8).
constexpr Glyphe kCarreMarque = g({{3, 6}, {5, 8}, {10, 3}, {10, 4}, {5, 9}, {3, 7}, {3, 8}, {5, 10}, {10, 5}});
constexpr Glyphe kCarreFond = g({{2, 2}, {11, 2}, {11, 3}, {2, 3}, {2, 4}, {11, 4}, {11, 5}, {2, 5}, {2, 6},
                                 {11, 6}, {11, 7}, {2, 7}, {2, 8}, {11, 8}, {11, 9}, {2, 9}, {2, 10}, {11, 10}});

// The diamond, 13 pixels.
constexpr Glyphe kLosangeBasDroite = g({{6, 12}, {12, 6}, {6, 0}});
constexpr Glyphe kLosangeHautGauche = g({{6, 0}, {0, 6}, {6, 12}});
constexpr Glyphe kLosangeBasDroiteInterieur = g({{6, 11}, {11, 6}, {6, 1}});
constexpr Glyphe kLosangeHautGaucheInterieur = g({{6, 1}, {1, 6}, {6, 11}});
// The outline closes on its first point (6, 4); the strokes down to (6, 8) and from (5, 6) to (7,
// 6) then fill the inside.
constexpr Glyphe kLosangeMarque = g({{6, 4}, {8, 6}, {6, 8}, {4, 6}, {6, 4}, {6, 8}, {5, 6}, {7, 6}});
constexpr Glyphe kLosangeFond = g({{5, 2}, {7, 2}, {8, 3}, {4, 3}, {3, 4}, {9, 4}, {10, 5}, {2, 5}, {1, 6},
                                   {11, 6}, {10, 7}, {2, 7}, {3, 8}, {9, 8}, {8, 9}, {4, 9}, {5, 10}, {7, 10}});

// The flat sets give the outer edge first, the 3-D sets the inner one.
constexpr Jeu kRondPlat{{kRondBasDroite, kRondBasDroiteInterieur, kRondHautGauche, kRondHautGaucheInterieur,
                         kRondMarque, kRondFond}};
constexpr Jeu kRond3D{{kRondBasDroiteInterieur, kRondBasDroite, kRondHautGaucheInterieur, kRondHautGauche,
                       kRondMarque, kRondFond}};
constexpr Jeu kCarrePlat{{kCarreBasDroite, kCarreBasDroiteInterieur, kCarreHautGauche, kCarreHautGaucheInterieur,
                          kCarreMarque, kCarreFond}};
constexpr Jeu kCarre3D{{kCarreBasDroiteInterieur, kCarreBasDroite, kCarreHautGaucheInterieur, kCarreHautGauche,
                        kCarreMarque, kCarreFond}};
// The diamond has this one set for both looks, outer edge first.
constexpr Jeu kLosange{{kLosangeBasDroite, kLosangeBasDroiteInterieur, kLosangeHautGauche,
                        kLosangeHautGaucheInterieur, kLosangeMarque, kLosangeFond}};

// The other marks.
constexpr Glyphe kCroix = g({{0, 12}, {6, 6}, {0, 0}, {6, 6}, {12, 0}, {6, 6}, {13, 13}});
constexpr Glyphe kPetitCarre = g({{4, 4}, {9, 4}, {9, 5}, {4, 5}, {4, 6}, {9, 6}, {9, 7}, {4, 7}, {4, 8}, {9, 8}});
constexpr Glyphe kCoche = g({{10, 3}, {3, 10}, {2, 10}, {2, 6}, {3, 5}, {3, 9}, {10, 2}});
// Each arm goes back to the centre (6, 6) before the next one starts, because the whole mark is a
// single polyline.
constexpr Glyphe kCroiseePlate = g({{2, 2}, {6, 6}, {10, 2}, {6, 6}, {10, 10}, {6, 6}, {2, 10}, {6, 6}, {2, 2}});
constexpr Glyphe kCroisee3D = g({{3, 3}, {6, 6}, {9, 3}, {6, 6}, {9, 9}, {6, 6}, {3, 9}, {6, 6}, {3, 3}});

// System colour indexes (plus one) of the fill.
constexpr std::uint8_t kIndexFace = 16, kIndexFenetre = 6;

// Draws one part with the glyph's corner at (x, y). The pen from GDI_hGetCrayon isn't deleted
// here, and the DC gets its former pen back.
void draw(win::HDC dc, const Glyphe& part, win::COLORREF colour, int x, int y) {
    const win::HGDIOBJ old = win::SelectObject(dc, GDI_hGetCrayon(win::PS_SOLID, 1, colour));
    GDI_bPolyligne(dc, part.b, x, y);
    win::SelectObject(dc, old);
}

// `at` is one of the stylecoche offsets at which a 5-byte colour starts.
win::COLORREF colour_at(const STYLECOCHE* s, std::size_t at) {
    return GDI_dwGetCouleur(s->b + at);
}

// Kinds 0 and 1 have a special mark for the square only, a cross when flat and a small square in
// 3-D; the other combinations fall back on the set's own mark. Kinds 2 and 3 ignore the shape
// except for the set's mark. Null means that a checked option shows no mark.
const Glyphe* mark_of(std::int16_t shape, std::int16_t kind, bool look_3d, const Jeu& set) {
    switch (kind) {
    case 0: return shape == S::Carre && !look_3d ? &kCroix : &set.part[4];
    case 1: return shape == S::Carre && look_3d ? &kPetitCarre : &set.part[4];
    case 2: return look_3d ? &set.part[4] : &kCoche;
    case 3: return look_3d ? &kCroisee3D : &kCroiseePlate;
    default: return nullptr;
    }
}

// The group's option frame painted over the option, on the window's own
// background where the frame leaves it undefined.
void background(win::HDC dc, CHAMPOBJET* f, const std::uint8_t* d, int width, int height) {
    const win::RECT box{0, 0, width, height};
    // Without a window there is no background to take, and only the frame is painted.
    if (f->window) {
        const win::HBRUSH brush = GDI_hCreeBrosse(&f->window->aspect.background);
        win::FillRect(dc, &box, brush);
        // The brush is created for this one fill, so it has to be deleted here, unlike the pens
        // and fonts obtained through the GDI_hGet functions.
        GDI_bSupprimeObjet(brush);
    }
    const POSTAILLE at{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
    const auto* frame = reinterpret_cast<const CADRE*>(CHAMP_pBloc(d, descaspect::Cadre));
    GDI_vCadreChamp(dc, f->handle, frame, nullptr, &at, nullptr, nullptr, win::FALSE, nullptr);
}

// The focus mark round a plain text: as high as the text + 2, 6 pixels
// wider than it, placed by the text's alignment.
void focus_mark(win::HDC dc, const std::uint8_t* d, const std::uint8_t* o, const win::RECT& text, unsigned format) {
    const int height = bytes::get_i16(o, descoption::Hauteur), width = bytes::get_i16(o, descoption::LargeurTexte);
    // Centres the mark on the text's rectangle: for a top of 0, a bottom of 20 and a text 13 high,
    // top is 10 - 6 - 1 = 3 and the mark ends at 3 + 13 + 2 = 18.
    const int top = (text.top + text.bottom) / 2 - height / 2 - 1;
    // Whatever the alignment, the mark goes 3 pixels beyond the text on both sides; right-aligned
    // text therefore puts the mark's right edge at text.right + 3.
    int left = text.left - 3;
    if (format & dessin::Centre)
        left = (text.left + text.right) / 2 - width / 2 - 3;
    else if (format & dessin::Droite)
        left = text.right + 3 - width - 6;
    const win::RECT mark{left, top, left + width + 6, top + height + 2};
    win::SetTextColor(dc, 0);
    win::SetBkColor(dc, d[D::DrapeauFondFocus] ? GDI_dwGetCouleur(d + D::FondFocus) : win::RGB(255, 255, 255));
    // DrawFocusRect works by XOR, so a second call on the same pixels would erase the mark. It
    // shows here because CHAMP_bDessineOption repaints the option before calling this.
    win::DrawFocusRect(dc, &mark);
}

} // namespace

// Paints in layers, each over the last: fill, bottom-right edges, top-left edges, then the mark.
// The shape picks a set of parts, and the look, the state and `disabled` pick the colours. FALSE
// only when the DC, the rectangle or the style is null; null margins count as 0.
win::BOOL CHAMP_bDessineCoche(win::HDC dc, unsigned flags, const win::RECT* rect, const std::int16_t margins[4],
                              const STYLECOCHE* style, int state, win::BOOL disabled) {
    if (!dc || !rect || !style) return win::FALSE;
    // Bit 0 forces the 3-D glyph, while bit 1 alone gives it only when GDI_bAspect3D says so:
    // flags of 2 draw a flat glyph under the flat look, flags of 1 never do.
    const bool look_3d = (flags & 1) || ((flags & 3) && GDI_bAspect3D());
    COULEURS3D scheme;
    GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
    const win::COLORREF c1 = scheme.frame, c2 = scheme.shadow, c3 = scheme.highlight, c4 = scheme.light;
    // Only the left and top margins count. The glyph keeps its 13 pixels whatever the size of the
    // rectangle, and nothing here clips it.
    const int x = rect->left + (margins ? margins[0] : 0), y = rect->top + (margins ? margins[1] : 0);
    const std::int16_t shape = bytes::get_i16(style->b, S::Forme);
    const Jeu& set = shape == S::Rond ? (look_3d ? kRond3D : kRondPlat)
                     : shape == S::Losange ? kLosange
                                           : (look_3d ? kCarre3D : kCarrePlat);
    const bool pressed = state == etat_option::EnfonceeVide || state == etat_option::EnfonceeCochee;

    // The style is const, so the fill colour is changed in a copy. Its last byte is the system
    // colour index: a disabled glyph takes the face colour, and an enabled one whose style asks
    // for the face colour takes the window colour instead.
    std::uint8_t fill[5];
    std::memcpy(fill, style->b + S::Remplissage, sizeof fill);
    if (disabled)
        fill[4] = kIndexFace;
    else if (fill[4] == kIndexFace)
        fill[4] = kIndexFenetre;
    draw(dc, set.part[5], GDI_dwGetCouleur(fill), x, y);

    // `a` colours the top-left edges and `b` the bottom-right ones. Disabled comes first in the
    // choice, then the 3-D look, so the style's own edge colours serve only an enabled flat glyph,
    // where a press swaps them.
    win::COLORREF a = colour_at(style, S::Bord1), b = colour_at(style, S::Bord2);
    if (disabled) {
        a = c3, b = c2;
    } else if (look_3d) {
        a = c1, b = c4;
    } else if (pressed) {
        std::swap(a, b);
    }
    draw(dc, set.part[0], b, x, y);
    // The second ring gives the 3-D glyph its other two tones. On a flat glyph it appears only
    // during a press, in the colour of the first ring, and so doubles the edge.
    if (look_3d)
        draw(dc, set.part[1], c3, x, y);
    else if (pressed)
        draw(dc, set.part[1], b, x, y);
    draw(dc, set.part[2], a, x, y);
    if (look_3d)
        draw(dc, set.part[3], c2, x, y);
    else if (pressed)
        draw(dc, set.part[3], a, x, y);

    // The two unchecked states, pressed or not, end here without a mark.
    if (state != etat_option::Cochee && state != etat_option::EnfonceeCochee) return win::TRUE;
    const Glyphe* mark = mark_of(shape, bytes::get_i16(style->b, S::Marque), look_3d, set);
    if (!mark) return win::TRUE;
    if (disabled) {
        // The highlight copy, one pixel down and right, must come first so that the shadow copy
        // covers it and leaves only a rim: that gives the embossed look.
        draw(dc, *mark, c3, x + 1, y + 1);
        draw(dc, *mark, c2, x, y);
    } else if (state == etat_option::Cochee) {
        draw(dc, *mark, colour_at(style, S::CouleurMarque), x, y);
    } else {
        // The optional mark shadow exists only in the pressed look, and goes under the mark for
        // the same reason.
        if (style->b[S::Ombre]) draw(dc, *mark, colour_at(style, S::CouleurOmbre), x + 1, y + 1);
        draw(dc, *mark, colour_at(style, S::MarqueEnfoncee), x, y);
    }
    return win::TRUE;
}

// Paints the whole option each time, background first, so nothing of an earlier state or focus
// mark has to be erased. The width is the option's own, while the height is common to the group.
win::BOOL CHAMP_bDessineOption(win::HDC dc, CHAMPOBJET* f, const std::uint8_t* d, const std::uint8_t* o, int state,
                               win::BOOL focus) {
    if (!dc || !f || !d || !o) return win::FALSE;
    unsigned format = bytes::get_u16(d, descaspect::Alignement);
    // Either the whole group or this option alone can be greyed. The flag set here greys the text
    // through `format` and also decides the disabled look of the glyph.
    if (CHAMP_bGrise(f) || (o[descoption::Etat] & 2)) format |= dessin::Grise;
    const int width = bytes::get_i16(o, descoption::Largeur), height = bytes::get_i16(d, descoptions::HauteurOption);
    background(dc, f, d, width, height);

    const win::RECT glyph{0, 0, d[descoptions::Indicateur1], height};
    // The margins are read through bytes::get_i16 because they sit in a packed record, the text
    // margins at the odd offset 59.
    std::int16_t margins[4], text_margins[4];
    for (int i = 0; i < 4; ++i) {
        margins[i] = bytes::get_i16(d, D::MargesCoche + 2 * static_cast<std::size_t>(i));
        text_margins[i] = bytes::get_i16(d, D::MargesTexte + 2 * static_cast<std::size_t>(i));
    }
    CHAMP_bDessineCoche(dc, bytes::get_u16(d, D::DrapeauxCoche), &glyph, margins,
                        reinterpret_cast<const STYLECOCHE*>(d + D::Coche), state,
                        (format & dessin::Grise) ? win::TRUE : win::FALSE);

    const char* text = win::arena::ptr_as<const char>(bytes::get_u32(o, descoption::Texte));
    // An option without text is complete with its glyph: it gets neither focus frame nor focus
    // mark.
    if (!text || !*text) return win::TRUE;
    win::RECT r{glyph.left + text_margins[0], glyph.top + text_margins[1], 0, glyph.bottom - text_margins[3]};
    r.right = r.left + width - d[D::MargeDroite];

    // The descriptor's coloured frame replaces the usual focus signs: when it is drawn, the text
    // below gets neither the selected look nor the dotted mark.
    const bool frame = focus && bytes::get_u16(d, D::CadreFocus);
    if (frame) {
        // A one-pixel bevel round the text in the focus frame's colours,
        // swapped while the option is pressed and checked.
        win::RECT box{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
        win::COLORREF light = GDI_dwGetCouleur(d + D::CouleursFocus), dark = GDI_dwGetCouleur(d + D::CouleursFocus + 5);
        if (state == etat_option::EnfonceeCochee) std::swap(light, dark);
        GDI_vCadreDeflate(dc, 1, &box, GDI_hGetCrayon(win::PS_SOLID, 1, light), GDI_hGetCrayon(win::PS_SOLID, 1, dark));
    }
    const auto* style = reinterpret_cast<const STYLETEXTE*>(d + descaspect::CouleurTexte);
    const win::HGDIOBJ old_font = win::SelectObject(dc, GDI_hGetPolice(CHAMP_pBloc(d, descaspect::Police)));
    // Graphic texts show the focus through their own selected drawing mode, not through
    // focus_mark.
    if (f->flags & drapeau_champ::TextesGraphiques) {
        CHAMP_vDessineTexteGraphique(dc, f->window, text, style, r, focus && !frame ? kGstDessineSel : kGstDessine);
    } else {
        // GDI_nDessineTexte takes `r` by address, so the focus mark is placed from a copy made
        // beforehand.
        const win::RECT place = r;
        GDI_nDessineTexte(dc, text, style, &r, format);
        if (focus && !frame) focus_mark(dc, d, o, place, format);
    }
    win::SelectObject(dc, old_font);
    return win::TRUE;
}

// Knows only the two unpressed states; any nonzero `check` draws the option checked.
win::BOOL LISTE_bDessineLigne(win::HDC dc, CHAMPOBJET* f, const std::uint8_t* d, const std::uint8_t* o, int check,
                              int focus) {
    return CHAMP_bDessineOption(dc, f, d, o, check ? etat_option::Cochee : etat_option::Vide,
                                focus ? win::TRUE : win::FALSE);
}

// Finds the option by the button's window, then draws from the value stored in its record; of the
// button's own state only the selected, focus and checked bits are looked at. TRUE means that the
// button is one of the group's, even when the action led to no drawing.
win::BOOL CHAMP_bDessineElementOption(FENCONTEXTE*, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* f) {
    if (!item || !item->hDC || !f || f->type != genre_champ::GroupeOptions || !f->descriptor) return win::FALSE;
    int index = 0;
    const std::uint8_t* o = CHAMP_pTrouveElement(f, item->hwndItem, &index);
    if (!o) return win::FALSE;
    const auto* d = static_cast<const std::uint8_t*>(f->descriptor);
    // Only a stored value of exactly 1 counts as checked.
    const int shown = o[descoption::Valeur] == 1 ? etat_option::Cochee : etat_option::Vide;
    const win::UINT state = item->itemState & (win::ODS_SELECTED | win::ODS_FOCUS | win::ODS_CHECKED);
    switch (item->itemAction) {
    case win::ODA_DRAWENTIRE:
        // The tests are on the exact combination of bits: a button that is checked and nothing
        // else isn't drawn, and the focus is shown only when it is the sole bit set.
        if (state != win::ODS_CHECKED) CHAMP_bDessineOption(item->hDC, f, d, o, shown, state == win::ODS_FOCUS);
        break;
    case win::ODA_SELECT:
        // A press shows the option pressed in its check; the click path
        // changes the choice.
        if (!(state & win::ODS_FOCUS)) break;
        // Selected means held down, so the stored value is shown in its pressed form; once the
        // button is let up, the plain form comes back, with the focus in both cases.
        if (state & win::ODS_SELECTED)
            CHAMP_bDessineOption(item->hDC, f, d, o,
                                 shown == etat_option::Cochee ? etat_option::EnfonceeCochee : etat_option::EnfonceeVide,
                                 win::TRUE);
        else
            CHAMP_bDessineOption(item->hDC, f, d, o, shown, win::TRUE);
        break;
    case win::ODA_FOCUS: CHAMP_bDessineOption(item->hDC, f, d, o, shown, state == win::ODS_FOCUS); break;
    default: break;
    }
    return win::TRUE;
}

} // namespace qx
