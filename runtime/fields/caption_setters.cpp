// Captions of fields (caption_setters.h): the colour and style texts, the
// caption buffer at the end of a field's descriptor, mnemonics, and the
// repaint each kind needs once its caption changed.
#include "fields/caption_setters.h"

#include "drawing/image_fields.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_images.h"
#include "fields/field_object.h"
#include "fields/pending.h"
#include "fields/window_field_tables.h"
#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/system_utils.h"
#include "foundation/text_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "lists/graphic_string.h"
#include "lists/pending.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include "win/window.h"

#include "drawing/captions.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

constexpr char kControle = 31, kEsc = 27;
constexpr std::uint32_t kTailleMaxDescripteur = 0xFFFF;
constexpr std::size_t kAucun = 0xFFFF;

// The style bits a style text may change, by kind.
constexpr std::uint16_t kStyleSaisie = 6272, kStyleCombo = 10112, kStyleTableau = 37804;

// Where a kind keeps its caption: the descriptor's fixed part (the caption
// text follows it), the caption's slot, the capacity word (kAucun: none),
// its colour records (text, 5 bytes; background, 6 bytes), the style word,
// and a slot of the fixed part that points inside the descriptor.
struct TAMPONLIBELLE {
    std::size_t fixed, slot, capacity, text_colour, background, style, inner;
};

TAMPONLIBELLE buffer_of(std::int16_t kind) {
    switch (kind) {
    case genre_champ::Libelle:
        return {desclibelle::Taille, descaspect::Texte, desclibelle::LongueurTexte, descaspect::CouleurTexte, kAucun,
                kAucun, kAucun};
    case genre_champ::Saisie:
        return {descsaisie::Taille, descaspect::Texte, descsaisie::LongueurLibelle, descsaisie::CouleurTexte,
                descsaisie::Fond, descsaisie::Style, descsaisie::Masque};
    case genre_champ::Bouton:
        return {descbouton::Taille, descbouton::Texte, descbouton::LongueurLibelle, descbouton::CouleurTexte, kAucun,
                kAucun, kAucun};
    case genre_champ::Liste:
        return {descliste::Taille, descaspect::Texte, kAucun, descliste::CouleurTexte, descliste::Fond, kAucun,
                kAucun};
    case genre_champ::Combo:
        return {desccombo::Taille, descaspect::Texte, kAucun, desccombo::CouleurTexte, desccombo::Fond,
                desccombo::Style, kAucun};
    case genre_champ::BoutonImage:
        return {descimage::TailleBouton, descimage::Texte, kAucun, kAucun, descimage::Fond, kAucun, kAucun};
    case genre_champ::Image:
        return {descimage::TailleImage, descimage::Texte, kAucun, kAucun, descimage::Fond, kAucun, kAucun};
    default: return {0, kAucun, kAucun, kAucun, kAucun, kAucun, kAucun};
    }
}

std::uint8_t* descriptor_of(CHAMPOBJET* f, std::size_t at, std::size_t length) {
    if (at == kAucun || !f->descriptor || win::arena::size_of(f->descriptor) < at + length) return nullptr;
    return static_cast<std::uint8_t*>(f->descriptor) + at;
}

// A slot that pointed inside the descriptor before it moved points at the
// same place of the new one.
void rebase(std::uint8_t* d, std::size_t at, std::uint32_t old_base, std::size_t old_size) {
    if (at == kAucun) return;
    const std::uint32_t slot = bytes::get_u32(d, at);
    if (slot >= old_base && slot < old_base + old_size)
        bytes::put_u32(d, at, win::arena::slot_of(d) + (slot - old_base));
}

// Puts the caption behind the descriptor's fixed part, growing the
// descriptor when it does not fit. A caption that lay anywhere else (a
// descriptor made without one) is never written over. FALSE, the old
// caption kept, when the descriptor cannot grow.
const char* store_caption(CHAMPOBJET* f, const TAMPONLIBELLE& t, const std::string& text) {
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    if (!d || t.slot == kAucun) return nullptr;
    const std::size_t size = win::arena::size_of(d);
    if (size < t.fixed) return nullptr;
    const std::size_t need = text.size() + 1;
    const auto* current = win::arena::ptr_as<const std::uint8_t>(bytes::get_u32(d, t.slot));
    const std::size_t room = current == d + t.fixed ? size - t.fixed : 0;
    if (need > room) {
        if (t.fixed + need > kTailleMaxDescripteur) return nullptr;
        const std::uint32_t old_base = win::arena::slot_of(d);
        auto* grown = static_cast<std::uint8_t*>(CHAMP_pRealloueDesc(f, static_cast<std::uint32_t>(t.fixed + need)));
        if (!grown) return nullptr;
        d = grown;
        rebase(d, t.inner, old_base, size);
        if (t.capacity != kAucun) bytes::put_u16(d, t.capacity, static_cast<std::uint16_t>(need));
    }
    char* caption = reinterpret_cast<char*>(d + t.fixed);
    std::memcpy(caption, text.c_str(), need);
    bytes::put_u32(d, t.slot, win::arena::slot_of(caption));
    return caption;
}

// The colour block's colours written back into the kind's own records, so
// that what paints from the descriptor shows them too.
void keep_colours(CHAMPOBJET* f, const TAMPONLIBELLE& t, std::uint32_t counts) {
    if ((counts >> 16) && (f->colours.flags & 2))
        if (std::uint8_t* text = descriptor_of(f, t.text_colour, 5)) {
            bytes::put_u32(text, 0, f->colours.text_rgb);
            text[4] = f->colours.text_system;
        }
    if ((counts & 0xFFFF) && (f->colours.flags & 1))
        if (std::uint8_t* back = descriptor_of(f, t.background, sizeof(COULEURCHAMP)))
            std::memcpy(back, f->colours.background.b, sizeof(COULEURCHAMP));
}

// A colour text on the field's colour block: the colours it names change,
// the others stay. TRUE when the text was one.
bool colour_text(CHAMPOBJET* f, const char* text, const TAMPONLIBELLE& t) {
    if (text[0] != kControle || text[1] != 'C') return false;
    keep_colours(f, t, CHAMP_nAppliqueCouleurs(text, &f->colours, 1));
    CHAMP_bRedessineLibelle(f);
    return true;
}

bool style_text(CHAMPOBJET* f, const char* text, const TAMPONLIBELLE& t) {
    std::uint8_t* word = descriptor_of(f, t.style, 2);
    if (!word) return false;
    std::uint16_t style = bytes::get_u16(word, 0);
    if (!CHAMP_bAppliqueStyle(f->type, text, &style)) return false;
    bytes::put_u16(word, 0, style);
    CHAMP_bRedessineLibelle(f);
    return true;
}

void invalidate(win::HWND hwnd) {
    if (hwnd) win::InvalidateRect(hwnd, nullptr, win::TRUE);
}

// A graphic caption of an image field is drawn on its drawing surface,
// over its frame and image (made again first, so that it shows the last
// caption only): measured, which loads the pictures it names, then drawn.
void draw_on_surface(CHAMPOBJET* f, const char* caption) {
    const std::uint8_t* record = CHAMP_pGetDescImage(f);
    const bool existed = record && bytes::get_u32(record, surface_image::Bitmap);
    const win::HDC memory = DESSIN_bPrepareBitmap(f);
    if (!memory) return;
    if (existed)
        if (const win::HDC dc = win::GetDC(f->handle)) {
            IMAGE_vComposeFond(dc, f);
            win::ReleaseDC(f->handle, dc);
        }
    if (!(f->flags & drapeau_champ::ChaineGraphique)) return;
    GSTCONTEXTE context{};
    context.dc = memory;
    context.rect = {0, 0, bytes::get_i16(record, surface_image::Largeur), bytes::get_i16(record, surface_image::Hauteur)};
    context.text_colour = (f->colours.flags & 2) ? f->colours.text_value : win::GetSysColor(win::COLOR_WINDOWTEXT);
    context.back_colour = kGstTransparent;
    char text[kGstLongueurMax + 1];
    UTIL_vCopieTexteBorne(text, sizeof text, caption, kGstLongueurMax);
    if (GST_nInterprete(f->window, &context, text, kGstAnalyse) != -1) {
        UTIL_vCopieTexteBorne(text, sizeof text, caption, kGstLongueurMax);
        GST_nInterprete(f->window, &context, text, kGstDessine);
    }
    GST_vLibereCache(&context);
}

// Static texts are drawn by their STATIC, over what lies under them.
void repaint_caption(CHAMPOBJET* f, const char* caption) {
    switch (f->type) {
    case genre_champ::BoutonImage:
    case genre_champ::Image: {
        // A surface shows the caption; a plain caption after a graphic one
        // leaves the surface with the frame and image alone.
        const std::uint8_t* record = CHAMP_pGetDescImage(f);
        if ((f->flags & drapeau_champ::ChaineGraphique) || (record && bytes::get_u32(record, surface_image::Bitmap)))
            draw_on_surface(f, caption);
        invalidate(f->handle);
        break;
    }
    case genre_champ::Libelle:
        UTIL_vInvalideDansParent(f->main_window);
        invalidate(f->main_window);
        break;
    case genre_champ::Bouton:
        if (f->handle) win::SetWindowTextA(f->handle, caption);
        invalidate(f->handle);
        break;
    default: invalidate(f->main_window); break;
    }
}

// The setters of the kinds whose caption lies behind their descriptor.
win::BOOL set_caption(CHAMPOBJET* f, const char* text, std::int16_t kind) {
    if (!f || f->type != kind) return win::FALSE;
    if (!text) text = "";
    const TAMPONLIBELLE t = buffer_of(kind);
    if (colour_text(f, text, t)) return win::TRUE;
    if (style_text(f, text, t)) return win::TRUE;
    const std::string copy = text; // the text may be the stored caption itself
    const char* caption = store_caption(f, t, copy);
    if (!caption) return win::FALSE;
    CHAMP_nMnemonique(f, 0, caption);
    CHAMP_vMarqueLibelle(f, caption);
    repaint_caption(f, caption);
    return win::TRUE;
}

// A colour of a colour text into one block: a background as a record (the
// default and the system colour: the window colour; transparent: none), a
// text colour as the system window text when it is not an RGB value.
void set_colour(COULEURBLOC* block, bool background, win::COLORREF colour) {
    const bool special = colour == kGstDefaut || colour == kGstSysteme || colour == kGstTransparent;
    if (background) {
        COULEURCHAMP record = COULEUR_Rgb(colour);
        if (colour == kGstTransparent)
            record = COULEURCHAMP{};
        else if (special)
            record = COULEUR_Systeme(win::COLOR_WINDOW);
        GDI_vInitCouleur(block, &record, nullptr);
        return;
    }
    const COULEURCHAMP record = special ? COULEUR_Systeme(win::COLOR_WINDOWTEXT) : COULEUR_Rgb(colour);
    GDI_vInitCouleur(block, nullptr, record.b);
}

} // namespace

std::uint32_t CHAMP_nAppliqueCouleurs(const char* text, COULEURBLOC* blocks, int maximum) {
    if (!text || text[0] != kControle || text[1] != 'C') return 0;
    const char* p = text + 2;
    if (!*p) {
        // The default colours.
        if (maximum > 0 && blocks) {
            GDI_vLibereCouleur(&blocks[0], 1);
            set_colour(&blocks[0], true, kGstDefaut);
            set_colour(&blocks[0], false, kGstDefaut);
        }
        return 1u << 16 | 1u;
    }
    int backgrounds = 0, texts = 0;
    while (p[0] == kEsc && (p[1] == 'F' || p[1] == 'T')) {
        const bool background = p[1] == 'F';
        win::COLORREF colour = 0;
        int read = 0;
        if (GST_nLitCouleur(p + 2, &colour, &read) != 1) break;
        p += 2 + read;
        int& n = background ? backgrounds : texts;
        // The first colour of each sort lets go of the brushes of every block.
        if (n == 0 && background && blocks)
            for (int i = 0; i < maximum; ++i) GDI_vLibereCouleur(&blocks[i], 1);
        if (n < maximum && blocks) set_colour(&blocks[n], background, colour);
        ++n;
    }
    const auto kept = [maximum](int n) { return static_cast<std::uint32_t>(n < maximum ? n : maximum); };
    return kept(texts) << 16 | kept(backgrounds);
}

win::BOOL CHAMP_bAppliqueStyle(std::int16_t kind, const char* text, std::uint16_t* style) {
    if (!text || !style || text[0] != kControle) return win::FALSE;
    std::uint16_t mask = 0;
    switch (kind) {
    case genre_champ::Saisie: mask = kStyleSaisie; break;
    case genre_champ::Combo: mask = kStyleCombo; break;
    case genre_champ::Tableau: mask = kStyleTableau; break;
    default: return win::FALSE;
    }
    const char* p = text + 1;
    char operation = 'R';
    if (std::isalpha(static_cast<unsigned char>(*p))) {
        operation = *p++;
        if (operation != 'A' && operation != 'O' && operation != 'R' && operation != 'X') return win::FALSE;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return win::FALSE;
    std::uint32_t number = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) number = (number * 10 + static_cast<std::uint32_t>(*p++ - '0')) & 0xFFFFu;
    const auto bits = static_cast<std::uint16_t>(number & mask);
    switch (operation) {
    case 'A': *style = static_cast<std::uint16_t>(*style & (bits | ~mask)); break;
    case 'O': *style = static_cast<std::uint16_t>(*style | bits); break;
    case 'R': *style = static_cast<std::uint16_t>((*style & ~mask) | bits); break;
    default: *style = static_cast<std::uint16_t>(*style ^ bits); break;
    }
    return win::TRUE;
}

std::uint16_t CHAMP_nMnemoniqueTexte(const char* text) {
    if (!text) return 0;
    for (const char* p = std::strchr(text, '&'); p; p = std::strchr(p, '&')) {
        if (p[1] == '&') {
            p += 2;
            continue;
        }
        auto c = static_cast<unsigned char>(p[1]);
        if (!c) return 0;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        return static_cast<std::uint16_t>(0x2000 | c);
    }
    return 0;
}

void CHAMP_nMnemonique(CHAMPOBJET* f, std::uint16_t extra, const char* text) {
    const std::uint16_t code = CHAMP_nMnemoniqueTexte(text);
    if (f && code) FEN_bAjouteMnemonique(f, extra, code);
}

void CHAMP_vMarqueLibelle(CHAMPOBJET* f, const char* text) {
    if (!f) return;
    f->flags &= static_cast<std::uint16_t>(~drapeau_champ::ChaineGraphique);
    if (CHAMP_nChaineGraphique(f->window, text)) f->flags |= drapeau_champ::ChaineGraphique;
}

win::BOOL CHAMP_bRedessineLibelle(CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    // A column is drawn by its table.
    if (f->column && f->owner) {
        invalidate(f->owner->handle);
        return win::TRUE;
    }
    invalidate(f->handle);
    if (f->main_window != f->handle) invalidate(f->main_window);
    if (f->type == genre_champ::GroupeOptions)
        for (int i = 0; const std::uint8_t* o = CHAMP_pOption(f, i); ++i)
            invalidate(static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton)));
    return win::TRUE;
}

win::BOOL CHAMP_bSetLibelleSaisie(CHAMPOBJET* f, const char* text) {
    return set_caption(f, text, genre_champ::Libelle);
}
win::BOOL CHAMP_bSetLibelleSaisie3(CHAMPOBJET* f, const char* text) {
    return set_caption(f, text, genre_champ::Saisie);
}
win::BOOL CHAMP_bSetLibelleListe(CHAMPOBJET* f, const char* text) {
    return set_caption(f, text, genre_champ::Bouton);
}
win::BOOL CHAMP_bSetLibelleListeBox(CHAMPOBJET* f, const char* text) {
    return set_caption(f, text, genre_champ::Liste);
}
win::BOOL CHAMP_bSetLibelleCombo(CHAMPOBJET* f, const char* text) {
    return set_caption(f, text, genre_champ::Combo);
}
win::BOOL CHAMP_bSetLibelleImage(CHAMPOBJET* f, const char* text) {
    if (f && f->type == genre_champ::BoutonImage) return set_caption(f, text, genre_champ::BoutonImage);
    return set_caption(f, text, genre_champ::Image);
}

namespace {

constexpr char kCodeGroupe = 4; // a group's own caption (first) or a new list of options (last)
constexpr std::size_t kTexteBlocLibelle = 64; // the text of a group's caption block

// A group's own caption, in its caption block (grown when it does not fit).
win::BOOL set_group_caption(CHAMPOBJET* f, const std::string& text) {
    auto* d = descriptor_of(f, descoptions::Libelle, 4);
    auto* block = d ? CHAMP_pBloc(d, 0) : nullptr;
    if (!block || win::arena::size_of(block) < kTexteBlocLibelle) return win::FALSE;
    const std::size_t need = kTexteBlocLibelle + text.size() + 1;
    if (need > win::arena::size_of(block)) {
        if (need > kTailleMaxDescripteur) return win::FALSE;
        auto* grown = static_cast<std::uint8_t*>(MEM_pRealloue(block, static_cast<std::uint32_t>(need), gmem::MoveableZero));
        if (!grown) return win::FALSE;
        block = grown;
        bytes::put_u32(d, 0, win::arena::slot_of(block));
    }
    char* caption = reinterpret_cast<char*>(block + kTexteBlocLibelle);
    std::memcpy(caption, text.c_str(), text.size() + 1);
    bytes::put_u32(block, descaspect::Texte, win::arena::slot_of(caption));
    CHAMP_nMnemonique(f, 0, caption);
    CHAMP_vMarqueLibelle(f, caption);
    invalidate(f->main_window);
    return win::TRUE;
}

// The captions of the existing options, separated by TAB: an empty or
// missing piece keeps its option's caption, pieces past the options are
// ignored. The texts lie behind the option records.
win::BOOL set_option_texts(CHAMPOBJET* f, const char* text) {
    const std::uint8_t* d = CHAMP_pDescripteur(f, descoptions::Taille);
    if (!d) return win::FALSE;
    const int count = bytes::get_i16(d, descoptions::Nombre);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* o = CHAMP_pOption(f, i);
        if (!o) return win::FALSE;
        const char* old = win::arena::ptr_as<const char>(bytes::get_u32(o, descoption::Texte));
        texts.emplace_back(old ? old : "");
    }
    const char* p = text;
    for (int i = 0; i < count && *p; ++i) {
        const char* end = std::strchr(p, '\t');
        const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (n) texts[static_cast<std::size_t>(i)].assign(p, n);
        p = end ? end + 1 : p + n;
    }
    std::size_t need = 0;
    for (const std::string& t : texts) need += t.size() + 1;
    const std::size_t fixed = descoptions::Taille + static_cast<std::size_t>(count) * descoptions::TailleOption;
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    if (fixed + need > win::arena::size_of(own)) {
        if (fixed + need > kTailleMaxDescripteur) return win::FALSE;
        own = static_cast<std::uint8_t*>(CHAMP_pRealloueDesc(f, static_cast<std::uint32_t>(fixed + need)));
        if (!own) return win::FALSE;
        bytes::put_u32(own, descoptions::Options, win::arena::slot_of(own + descoptions::Taille));
    }
    const void* font = CHAMP_pBloc(own, descaspect::Police);
    char* at = reinterpret_cast<char*>(own + fixed);
    f->flags &= static_cast<std::uint16_t>(~drapeau_champ::TextesGraphiques);
    for (int i = 0; i < count; ++i) {
        const std::string& t = texts[static_cast<std::size_t>(i)];
        std::memcpy(at, t.c_str(), t.size() + 1);
        std::uint8_t* o = own + descoptions::Taille + static_cast<std::size_t>(i) * descoptions::TailleOption;
        bytes::put_u32(o, descoption::Texte, win::arena::slot_of(at));
        bytes::put_u16(o, descoption::LargeurTexte, GDI_nLargeurTexteEcran(font, at));
        if (CHAMP_nChaineGraphique(f->window, at)) f->flags |= drapeau_champ::TextesGraphiques;
        CHAMP_nMnemonique(f, static_cast<std::uint16_t>(i + 1), at);
        if (const auto button = static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton))) {
            win::SetWindowTextA(button, at);
            invalidate(button);
        }
        at += t.size() + 1;
    }
    bytes::put_u16(own, descoptions::LongueurTextes, static_cast<std::uint16_t>(need));
    return win::TRUE;
}

} // namespace

win::BOOL CHAMP_bSetLibelleOptions(CHAMPOBJET* f, const char* text) {
    if (!f || f->type != genre_champ::GroupeOptions) return win::FALSE;
    if (!text) text = "";
    const TAMPONLIBELLE t{0, kAucun, kAucun, descaspect::CouleurTexte, kAucun, kAucun, kAucun};
    if (colour_text(f, text, t)) return win::TRUE;
    const std::size_t n = std::strlen(text);
    if (text[0] == kCodeGroupe) return set_group_caption(f, text + 1);
    if (n && text[n - 1] == kCodeGroupe) {
        const std::string list(text, n - 1);
        return CHAMP_bReconstruitOptions(f, list.c_str());
    }
    return set_option_texts(f, text);
}

win::BOOL CHAMP_bSetLibelle(CHAMPOBJET* f, const char* text) {
    if (!f) return win::FALSE;
    if (!text) text = "";
    switch (f->type) {
    case genre_champ::Libelle: return CHAMP_bSetLibelleSaisie(f, text);
    case genre_champ::Saisie: return CHAMP_bSetLibelleSaisie3(f, text);
    case genre_champ::Bouton: return CHAMP_bSetLibelleListe(f, text);
    case genre_champ::Liste: return CHAMP_bSetLibelleListeBox(f, text);
    case genre_champ::Combo: return CHAMP_bSetLibelleCombo(f, text);
    case genre_champ::BoutonImage:
    case genre_champ::Image:
        if (*text && BIB_bExiste(EXE_pGetBibContexte(), text)) return IMAGE_bAffecteChamp(f, text, -1, -1);
        return CHAMP_bSetLibelleImage(f, text);
    case genre_champ::GroupeOptions: return CHAMP_bSetLibelleOptions(f, text);
    case genre_champ::Tableau: return CHAMP_bSetLibelleTable(f, text);
    default: return win::FALSE;
    }
}

} // namespace qx
