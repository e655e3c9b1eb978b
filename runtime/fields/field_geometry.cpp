#include "fields/field_geometry.h"

#include "drawing/captions.h"
#include "drawing/field_descriptions.h"
#include "drawing/gdi_utils.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/pending.h"
#include "layer/arena.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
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
    for (int i = 0; i < 4; ++i) r->b[i] = static_cast<std::uint8_t>(rgb >> (8 * i));
}

} // namespace

void CHAMP_vPrepareCouleur(COULEURCHAMP* out, win::BOOL background, std::int32_t value,
                           const COULEURCHAMP* default_record) {
    put_rgb(out, static_cast<std::uint32_t>(value));
    out->b[4] = 0;
    if (background) out->b[5] = value == couleur_langage::Aucune ? 0 : 1;
    if (value == couleur_langage::Systeme) {
        out->b[4] = static_cast<std::uint8_t>((background ? kFaceBouton : kTexteFenetre) + 1);
    } else if (value == couleur_langage::Defaut && default_record) {
        for (int i = 0; i < 5; ++i) out->b[i] = default_record->b[i];
        if (background) out->b[5] = default_record->b[5];
    }
}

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
    if (dx >= 0) {
        g->overflow = static_cast<std::int16_t>(dx);
        return g->kind = cw < w ? 2 : 6;
    }
    g->overflow = static_cast<std::int16_t>(dy);
    if (dy < 0) {
        const bool within = !negative_inset && in[0] <= cw && in[2] <= cw && in[1] <= ch && in[3] <= ch;
        return g->kind = within ? 9 : 3;
    }
    if (in[1] < h) return g->kind = ch >= h ? 4 : (g->caption[1] >= 0 ? 5 : 3);
    g->overflow = 0;
    return g->kind = 1;
}

namespace {

constexpr std::size_t kGabaritMarges = 0, kGabaritLibelle = 49, kTailleGabarit = 57;
// Room left between a caption on the left and its control.
constexpr int kEcartLibelle = 6;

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
    g->insets[0] = static_cast<std::int16_t>(-width);
    g->caption[0] = 0;
    g->caption[1] = 1;
    g->caption[2] = static_cast<std::int16_t>(width - kEcartLibelle);
    g->caption[3] = static_cast<std::int16_t>(std::max(0, height - 2));
}

} // namespace

win::BOOL CHAMP_bLitGabarit(CHAMPOBJET* f, GABARITCHAMP* g, CHOIXGABARIT* c) {
    switch (f->type) {
    case genre_champ::Libelle:
    case genre_champ::Saisie:
    case genre_champ::Liste:
    case genre_champ::Combo:
    case genre_champ::Arbre:
        break;
    default:
        return win::FALSE;
    }
    const std::uint8_t* d = CHAMP_pDescripteur(f, kTailleGabarit);
    if (!d) return win::FALSE;
    *g = GABARITCHAMP{};
    *c = CHOIXGABARIT{};
    const std::uint8_t* frame = CHAMP_pBloc(d, descaspect::Cadre);
    for (int k = 0; k < 4; ++k) {
        g->margins[k] = bytes::get_i16(d, kGabaritMarges + 2 * static_cast<std::size_t>(k));
        g->caption[k] = bytes::get_i16(d, kGabaritLibelle + 2 * static_cast<std::size_t>(k));
        if (frame) g->insets[k] = bytes::get_i16(frame, 2 * static_cast<std::size_t>(k));
    }
    const char* text = win::arena::ptr_as<const char>(bytes::get_u32(d, descaspect::Texte));
    const void* font = CHAMP_pBloc(d, descaspect::Police);
    c->label = true;
    c->caption_text = text && *text;
    c->caption = c->caption_text || font;
    g->text_heights[0] = static_cast<std::int16_t>(GDI_nHauteurTexteEcran(font));
    if (c->caption_text && f->type != genre_champ::Libelle && !has_template(*g))
        caption_on_the_left(g, font, text, f->height);
    return win::TRUE;
}

int CHAMP_vTailleNaturelle(CHAMPOBJET* f, const GABARITCHAMP* given) {
    if (given && given->kind) {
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
    g.width = f->width;
    g.height = f->height;
    CHAMP_nChoisitGabarit(&g, choice);
    f->layout = g;
    return g.kind;
}

} // namespace qx

namespace qx {

namespace {
constexpr std::int16_t kTypeSaisie = 3, kTypeAscenseur = 9;
constexpr std::size_t kLongueurMaxSaisie = 86; // u16 of the edit descriptor
constexpr std::int32_t kLongueurMax = 32767;
} // namespace

win::BOOL CHAMP_bSetTailleTexte(CHAMPOBJET* field, std::int32_t n) {
    if (!field) return win::TRUE;
    if (field->type == kTypeSaisie) {
        if (n <= 0 || n > kLongueurMax) n = kLongueurMax;
        if (field->descriptor)
            bytes::put_u16(static_cast<std::uint8_t*>(field->descriptor), kLongueurMaxSaisie, static_cast<std::uint16_t>(n));
        const win::HWND edit = field->handle;
        if (!edit) return win::TRUE;
        win::SendMessageA(edit, win::EM_LIMITTEXT, static_cast<win::WPARAM>(n), 0);
        if (win::GetWindowTextLengthA(edit) > n) {
            auto* text = static_cast<char*>(MEM_pAlloue(static_cast<std::uint32_t>(n + 1), gmem::FixedZero));
            if (text) {
                win::GetWindowTextA(edit, text, n + 1);
                text[n] = 0;
                win::SetWindowTextA(edit, text);
                MEM_Libere(text);
            }
        }
    } else if (field->type == kTypeAscenseur && field->handle) {
        GDI_vSetScrollPage(field->handle, win::SB_CTL, n, win::TRUE);
    }
    return win::TRUE;
}

} // namespace qx
