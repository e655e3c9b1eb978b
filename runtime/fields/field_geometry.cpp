/*
 * Works out how a field's caption and control share its rectangle, and later changes its size,
 * place and text limit. At creation CHAMP_vTailleNaturelle has CHAMP_bLitGabarit read a template
 * from the descriptor and CHAMP_nChoisitGabarit turn it into a kind, then stores the result in the
 * field's layout. Width and height changes both pass through CHAMP_bSetTaille.
 * CHAMP_bDeplaceAvecLibelle needs the field's old position and size to shift the attached control,
 * so it stores the new ones only near its end.
 */
#include "fields/field_geometry.h"

#include "drawing/captions.h"
#include "drawing/field_descriptions.h"
#include "drawing/gdi_utils.h"
#include "drawing/image_fields.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/option_layout.h"
#include "fields/pending.h"
#include "layer/arena.h"
#include "foundation/memory.h"
#include "foundation/system_utils.h"
#include "layer/bytes.h"
#include "links/pending.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "win/paint.h"
#include "windows/field_overlaps.h"
#include "windows/window.h"
#include "win/edit.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"

#include <algorithm>

namespace qx {

namespace {

constexpr int kFaceBouton = 15, kTexteFenetre = 8; // COLOR_BTNFACE, COLOR_WINDOWTEXT
constexpr std::uint8_t kDernierGabarit = 10;

void put_rgb(COULEURCHAMP* r, std::uint32_t rgb) {
    // Lowest byte first: 0x00112233 gives 33 22 11 00 in b[0] to b[3].
    for (int i = 0; i < 4; ++i) r->b[i] = static_cast<std::uint8_t>(rgb >> (8 * i));
}

} // namespace

void CHAMP_vPrepareCouleur(COULEURCHAMP* out, win::BOOL background, std::int32_t value,
                           const COULEURCHAMP* default_record) {
    // Written first for the special values too: -2 leaves FE FF FF FF in the colour bytes, and
    // b[4] then carries the system colour.
    put_rgb(out, static_cast<std::uint32_t>(value));
    out->b[4] = 0;
    if (background) out->b[5] = value == couleur_langage::Aucune ? 0 : 1;
    if (value == couleur_langage::Systeme) {
        // One above the system colour index, because 0 in b[4] stands for a plain RGB value: 15
        // becomes 16 for a background, 8 becomes 9 for a text.
        out->b[4] = static_cast<std::uint8_t>((background ? kFaceBouton : kTexteFenetre) + 1);
    } else if (value == couleur_langage::Defaut && default_record) {
        for (int i = 0; i < 5; ++i) out->b[i] = default_record->b[i];
        // b[5] belongs to backgrounds alone; for a text record it keeps whatever the caller had
        // there.
        if (background) out->b[5] = default_record->b[5];
    }
}

// The tests run in order and the first match wins. Example: a field 200 by 20 with left margin 86,
// left inset -86 and an 80 by 18 caption has w = 114 and h = 20, so dx = 80 - 86 - 114 = -120 and
// dy = 18 - 20 = -2; the negative inset rules out kind 9, which leaves kind 3 with overflow -2.
std::uint8_t CHAMP_nChoisitGabarit(GABARITCHAMP* g, const CHOIXGABARIT& c) {
    const std::int16_t* in = g->insets;
    const bool negative_inset = std::any_of(in, in + 4, [](std::int16_t v) { return v < 0; });
    g->overflow = 0;
    if (!c.label) return g->kind = negative_inset ? 0 : 7;
    if (!c.caption) {
        g->kind = 8;
        if (c.second_layout && (c.caption_text || g->caption[1] > g->caption[3])) g->kind = 10;
        return g->kind;
    }
    const int w = g->width - g->margins[0] - g->margins[2];
    const int h = g->height - g->margins[1] - g->margins[3];
    const int cw = g->caption[2], ch = g->caption[3];
    const int dx = cw + in[0] - w;
    const int dy = in[1] + ch - h;
    // Too wide comes before any height test. With w = 100 and a left inset of 30, a caption 80
    // wide overflows by 10 and gives kind 2; one 120 wide gives kind 6.
    if (dx >= 0) {
        g->overflow = static_cast<std::int16_t>(dx);
        return g->kind = cw < w ? 2 : 6;
    }
    // From here the overflow is vertical, and it stays negative when the caption fits with room to
    // spare.
    g->overflow = static_cast<std::int16_t>(dy);
    if (dy < 0) {
        const bool within = !negative_inset && in[0] <= cw && in[2] <= cw && in[1] <= ch && in[3] <= ch;
        return g->kind = within ? 9 : 3;
    }
    // The caption reaches or passes the bottom edge here. With h = 20, top inset 5 and caption
    // height 18, dy is 3 and the kind is 5, or 3 if the caption's y is negative.
    if (in[1] < h) return g->kind = ch >= h ? 4 : (g->caption[1] >= 0 ? 5 : 3);
    // The top inset alone uses up the whole height, so no overflow is reported.
    g->overflow = 0;
    return g->kind = 1;
}

namespace {

// The four 16-bit caption values starting at 49 end at 57, so a descriptor of that size holds both
// the margins and the caption rectangle.
constexpr std::size_t kGabaritMarges = 0, kGabaritLibelle = 49, kTailleGabarit = 57;
// Room left between a caption on the left and its control.
constexpr int kEcartLibelle = 6;

// One non-zero value among the twelve is enough to count as a described layout, which keeps the
// default caption placement from overwriting it.
bool has_template(const GABARITCHAMP& g) {
    for (int k = 0; k < 4; ++k)
        if (g.margins[k] || g.insets[k] || g.caption[k]) return true;
    return false;
}

// The caption on the left at the width of its text, the control after it.
void caption_on_the_left(GABARITCHAMP* g, const void* font, const char* text, std::int16_t height) {
    const win::LOGFONTA fallback = GDI_PoliceDefaut(GDI_bAspect3D());
    const int width = GDI_nLargeurTexteEcran(font ? font : &fallback, text) + kEcartLibelle;
    g->margins[0] = static_cast<std::int16_t>(width);
    // The inset mirrors the margin: a text 80 wide gives margin 86, inset -86 and a caption 80
    // wide, the 6 left over being the gap before the control.
    g->insets[0] = static_cast<std::int16_t>(-width);
    g->caption[0] = 0;
    g->caption[1] = 1;
    g->caption[2] = static_cast<std::int16_t>(width - kEcartLibelle);
    g->caption[3] = static_cast<std::int16_t>(std::max(0, height - 2));
}

// The caption along the top edge, one text line high.
void caption_on_top(GABARITCHAMP* g, const void* font, const char* text, std::int16_t height) {
    const win::LOGFONTA fallback = GDI_PoliceDefaut(GDI_bAspect3D());
    const int line = GDI_nHauteurTexteEcran(font ? font : &fallback);
    // The bottom inset is what remains under the caption line: height 60 with a line of 16 gives
    // 44, and a group lower than its line gives 0.
    g->insets[3] = static_cast<std::int16_t>(std::max(0, height - line));
    g->caption[2] = static_cast<std::int16_t>(GDI_nLargeurTexteEcran(font ? font : &fallback, text));
    g->caption[3] = static_cast<std::int16_t>(line);
}

} // namespace

win::BOOL CHAMP_bLitGabarit(CHAMPOBJET* f, GABARITCHAMP* g, CHOIXGABARIT* c) {
    switch (f->type) {
    case genre_champ::Libelle:
    case genre_champ::Saisie:
    case genre_champ::Liste:
    case genre_champ::Combo:
    case genre_champ::Arbre:
    case genre_champ::GroupeOptions:
        break;
    default:
        return win::FALSE;
    }
    const std::uint8_t* d = CHAMP_pDescripteur(f, kTailleGabarit);
    // Both outputs are still untouched on either FALSE return, so a caller must not read them
    // then.
    if (!d) return win::FALSE;
    *g = GABARITCHAMP{};
    *c = CHOIXGABARIT{};
    const std::uint8_t* frame = CHAMP_pBloc(d, descaspect::Cadre);
    // An option group keeps its indicator sizes where other kinds have their
    // caption rectangle: its caption is always laid out by default.
    const bool group = f->type == genre_champ::GroupeOptions;
    for (int k = 0; k < 4 && !group; ++k) {
        g->margins[k] = bytes::get_i16(d, kGabaritMarges + 2 * static_cast<std::size_t>(k));
        g->caption[k] = bytes::get_i16(d, kGabaritLibelle + 2 * static_cast<std::size_t>(k));
        // Without a frame block the insets stay at zero.
        if (frame) g->insets[k] = bytes::get_i16(frame, 2 * static_cast<std::size_t>(k));
    }
    const char* text = win::arena::ptr_as<const char>(bytes::get_u32(d, descaspect::Texte));
    const void* font = CHAMP_pBloc(d, descaspect::Police);
    c->label = true;
    c->caption_text = text && *text;
    // A font alone counts as a caption, so a field with an empty text still goes through the full
    // layout choice.
    c->caption = c->caption_text || font;
    g->text_heights[0] = static_cast<std::int16_t>(GDI_nHauteurTexteEcran(font));
    if (c->caption_text && f->type != genre_champ::Libelle && !has_template(*g)) {
        if (f->type == genre_champ::GroupeOptions)
            caption_on_top(g, font, text, f->height);
        else
            caption_on_the_left(g, font, text, f->height);
    }
    return win::TRUE;
}

int CHAMP_vTailleNaturelle(CHAMPOBJET* f, const GABARITCHAMP* given) {
    if (given && given->kind) {
        // A kind above 10 is refused before the copy, so the field keeps the layout it had.
        if (given->kind > kDernierGabarit) return -1;
        f->layout = *given;
        return f->layout.kind;
    }
    GABARITCHAMP g{};
    CHOIXGABARIT choice{};
    if (!CHAMP_bLitGabarit(f, &g, &choice)) {
        f->layout = {};
        f->layout.width = f->width;
        f->layout.height = f->height;
        return 0;
    }
    // Set after the read, because CHAMP_bLitGabarit clears the whole template and would wipe them.
    g.width = f->width;
    g.height = f->height;
    CHAMP_nChoisitGabarit(&g, choice);
    f->layout = g;
    return g.kind;
}

} // namespace qx

namespace qx {

namespace {
constexpr std::int32_t kLongueurMax = 32767;
} // namespace

win::BOOL CHAMP_bSetTailleTexte(CHAMPOBJET* field, std::int32_t n) {
    if (!field) return win::TRUE;
    if (field->type == genre_champ::Saisie) {
        if (n <= 0 || n > kLongueurMax) n = kLongueurMax;
        // Recorded even when the edit control does not exist yet; n is at most 32767 here, so it
        // fits the 16-bit slot.
        if (field->descriptor)
            bytes::put_u16(static_cast<std::uint8_t*>(field->descriptor), descsaisie::LongueurMax, static_cast<std::uint16_t>(n));
        const win::HWND edit = field->handle;
        if (!edit) return win::TRUE;
        win::SendMessageA(edit, win::EM_LIMITTEXT, static_cast<win::WPARAM>(n), 0);
        // EM_LIMITTEXT restricts only later typing, so a longer text already in the control has to
        // be cut by hand.
        if (win::GetWindowTextLengthA(edit) > n) {
            auto* text = static_cast<char*>(MEM_pAlloue(static_cast<std::uint32_t>(n + 1), gmem::FixedZero));
            if (text) {
                // The count includes the terminator: with n = 5, a buffer of 6 takes ABCDE out of
                // ABCDEFG.
                win::GetWindowTextA(edit, text, n + 1);
                text[n] = 0;
                win::SetWindowTextA(edit, text);
                MEM_Libere(text);
            }
        }
    } else if (field->type == genre_champ::Ascenseur && field->handle) {
        GDI_vSetScrollPage(field->handle, win::SB_CTL, n, win::TRUE);
    }
    return win::TRUE;
}

} // namespace qx

namespace qx {

namespace {
constexpr std::uint8_t kPoigneeDroite = 0x04, kPoigneeBas = 0x10;

// A window's rectangle in its parent's client area.
win::RECT in_parent(win::HWND h) {
    win::RECT r{};
    win::GetWindowRect(h, &r);
    // A RECT is laid out as two points, so mapping 2 points from the screen converts both corners.
    win::MapWindowPoints(0, win::GetParent(h), reinterpret_cast<win::POINT*>(&r), 2);
    return r;
}

// When handle and main_window are the same window there is nothing separate to shift, and moving
// the main window is enough.
bool has_attached_control(const CHAMPOBJET* f) {
    switch (f->type) {
    case genre_champ::Saisie:
    case genre_champ::Ascenseur:
    case genre_champ::Liste:
    case genre_champ::Combo:
    case genre_champ::Arbre: return f->handle && f->handle != f->main_window;
    default: return false;
    }
}

bool docked_bar(const CHAMPOBJET* f) {
    // The descriptor may be null or of another kind, so its bar option is read only after the type
    // and null tests.
    const std::uint8_t* d = CHAMP_pDescripteur(f, desclibelle::Taille);
    return f->type == genre_champ::Libelle && d && (bytes::get_u16(d, desclibelle::OptionsBarre) & desclibelle::Barre);
}

// A field placed on a tab strip shows only with its tab item.
bool shows(const CHAMPOBJET* f) {
    if (!f->main_window || !win::IsWindowVisible(f->main_window)) return false;
    // A field owned by a tab strip must also pass the strip's own test; other fields need only a
    // visible window.
    return !(f->owner && f->owner->type == genre_champ::Onglet) || ONGLET_bItemSurvole(f);
}
} // namespace

win::BOOL CHAMP_bSetTaille(CHAMPOBJET* f, std::int32_t value, win::BOOL height) {
    if (!f) return win::FALSE;
    if (value < 0) value = 0;
    // A column has no geometry of its own to change: a width goes to the owning table, and a
    // height is accepted and ignored.
    if (f->column) {
        if (!height && f->owner) TABLE_bSetLargeurColonnes(f->owner, f->column_index, value);
        return win::TRUE;
    }
    int width = f->width, tall = f->height;
    // The window's real size takes precedence over the stored one, so the dimension not being set
    // keeps what is on screen.
    if (f->main_window) {
        const win::RECT r = in_parent(f->main_window);
        width = r.right - r.left;
        tall = r.bottom - r.top;
    }
    (height ? tall : width) = value;
    // The last argument is non-zero only if the field's first handle mask has the bit of the edge
    // being moved: 0x10 for a height, 0x04 for a width.
    EDI_bAppliqueDeplacement(f, width, tall, f->handle_masks[0] & (height ? kPoigneeBas : kPoigneeDroite));
    if ((f->type == genre_champ::Image || f->type == genre_champ::BoutonImage) && f->main_window) {
        // Uses the size held by the field after the move, not the requested values, so it has to
        // follow the call above.
        IMAGE_bRedimensionneSurface(f, f->width, f->height);
        UTIL_vInvalideDansParent(f->main_window);
    }
    if (f->window) FEN_bCalculeRecouvrements(f->window);
    return win::TRUE;
}

win::BOOL CHAMP_bSetLargeur(CHAMPOBJET* f, std::int32_t width) {
    return CHAMP_bSetTaille(f, width, win::FALSE);
}

win::BOOL CHAMP_bSetHauteur(CHAMPOBJET* f, std::int32_t height) {
    return CHAMP_bSetTaille(f, height, win::TRUE);
}

win::BOOL CHAMP_bDeplaceAvecLibelle(CHAMPOBJET* f, int x, int y, int width, int height) {
    if (!f) return win::FALSE;
    // A docked bar takes only the height; x, y and width are ignored, and the position, size and
    // overlap updates below are skipped.
    if (docked_bar(f)) {
        CHAMP_vAncreBas(f, height);
        if (f->main_window) win::InvalidateRect(f->main_window, nullptr, win::TRUE);
        return win::TRUE;
    }
    if (has_attached_control(f)) {
        // The control moves and grows by the field's own change. If the field goes from x 10,
        // width 200 to x 30, width 250, a control at 96 and 114 wide ends at 116 and 164 wide.
        const win::RECT c = in_parent(f->handle);
        // A field made smaller than its control's offset leaves it empty.
        win::MoveWindow(f->handle, c.left + x - f->x, c.top + y - f->y,
                        std::max(0, int(c.right - c.left) + width - f->width),
                        std::max(0, int(c.bottom - c.top) + height - f->height), win::TRUE);
    }
    if (f->main_window) win::MoveWindow(f->main_window, x, y, width, height, win::TRUE);
    if (f->type == genre_champ::GroupeOptions && CHAMP_pDescripteur(f, descoptions::Taille)) {
        // A copy, because the width is passed by address; the field still stores the width that
        // was asked for.
        int laid = width;
        CHAMP_DisposeOptions(static_cast<std::uint8_t*>(f->descriptor), x, y, &laid, height);
    }
    if (f->window && f->window->handle && shows(f)) {
        const win::RECT r{x, y, x + width, y + height};
        win::InvalidateRect(f->window->handle, &r, win::TRUE);
    }
    // Stored only now, since the control's shift above is measured from the old values; each is
    // narrowed to 16 bits.
    f->x = static_cast<std::int16_t>(x);
    f->y = static_cast<std::int16_t>(y);
    f->width = static_cast<std::int16_t>(width);
    f->height = static_cast<std::int16_t>(height);
    // What the field now lies over, or under, is another set of fields.
    if (f->window) FEN_bCalculeRecouvrements(f->window);
    return win::TRUE;
}

std::uint8_t* CHAMP_pTrouveElement(CHAMPOBJET* group, win::HWND button, int* index) {
    // A zero handle would match the first option whose stored button is 0.
    if (!button) return nullptr;
    for (int i = 0;; ++i) {
        const std::uint8_t* o = CHAMP_pOption(group, i);
        // Running out of options ends the search, and index is then left unwritten.
        if (!o) return nullptr;
        if (static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton)) == button) {
            if (index) *index = i;
            return const_cast<std::uint8_t*>(o);
        }
    }
}

} // namespace qx

namespace qx {

namespace {

// The font description of a field by its kind; null for a kind without one.
const win::LOGFONTA* font_of(const CHAMPOBJET* f) {
    std::size_t at = 0;
    switch (f->type) {
    case genre_champ::BarreMessage: at = descbarremessage::Police; break;
    case genre_champ::Bouton: at = descbouton::Police; break;
    case genre_champ::Libelle:
    case genre_champ::Saisie:
    case genre_champ::Liste:
    case genre_champ::Combo:
    case genre_champ::Arbre: at = descaspect::Police; break;
    default: return nullptr;
    }
    // Asks for four bytes beyond the offset so that the reference to the font lies inside the
    // descriptor.
    const std::uint8_t* d = CHAMP_pDescripteur(f, at + 4);
    return d ? reinterpret_cast<const win::LOGFONTA*>(CHAMP_pBloc(d, at)) : nullptr;
}

constexpr int kGras = 700;
constexpr std::uint8_t kStyleGras = 1, kStyleItalique = 2, kStyleSouligne = 4, kStyleBarre = 8;

} // namespace

std::int16_t CHAMP_nHauteurTexte(const CHAMPOBJET* f, std::uint8_t* style) {
    const win::LOGFONTA* font = f ? font_of(f) : nullptr;
    // Cleared before the early return, so a caller reads 0 when there is no font.
    if (style) *style = 0;
    if (!font) return 0;
    // The codes add up: a bold underlined font gives 1 + 4 = 5.
    if (style)
        *style = static_cast<std::uint8_t>((font->lfWeight >= kGras ? kStyleGras : 0) |
                                           (font->lfItalic ? kStyleItalique : 0) |
                                           (font->lfUnderline ? kStyleSouligne : 0) |
                                           (font->lfStrikeOut ? kStyleBarre : 0));
    // lfHeight is negative when it gives a character height, hence the absolute value: -13 and 13
    // both give 15.
    return static_cast<std::int16_t>(std::abs(static_cast<int>(font->lfHeight)) + 2);
}

std::int16_t CHAMP_nHauteurTexteType(const CHAMPOBJET* f, std::uint8_t* style) {
    // Called for the style alone, its height being dropped; an icon bar has no case in font_of, so
    // its style is 0.
    CHAMP_nHauteurTexte(f, style);
    if (!f) return 0;
    if (f->type == genre_champ::Libelle) return static_cast<std::int16_t>(f->height + f->bar_margins[1]);
    if (f->type == genre_champ::BarreIcones) {
        const std::uint8_t* d = CHAMP_pDescripteur(f, descbarreicones::Hauteur + 2);
        return d ? bytes::get_i16(d, descbarreicones::Hauteur) : 0;
    }
    return 0;
}

} // namespace qx
