// Radio-button groups (description type 4) and check-box groups (5): a
// caption STATIC and one owner-drawn BUTTON per option, the options split
// from one text at its line feeds and laid out in columns.
#include "drawing/captions.h"
#include "fields/caption_setters.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/field_release.h"
#include "fields/window_field_tables.h"
#include "fields/option_layout.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/button.h"
#include "win/user.h"
#include "windows/handle_registry.h"
#include "windows/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

constexpr std::uint16_t kMsgOption = 247;
constexpr std::uint32_t kMsgSansOption = 233;
constexpr std::size_t kTailleLibelle = 64, kCopieLibelle = 62;
constexpr int kCaseACocher = 1;

// An index equal to the option count is valid as an address: it is the byte behind the last
// record, where the option texts begin.
std::uint8_t* option_at(std::uint8_t* d, int i) {
    return d + descoptions::Taille + i * descoptions::TailleOption;
}

// The caption of the group as a static text's description: the first 62
// bytes of the group's, its own frame and font blocks, its text at 64.
std::uint8_t* caption_description(const std::uint8_t* d) {
    const char* text = win::arena::ptr_as<const char>(bytes::get_u32(d, descaspect::Texte));
    // A caption "Size" takes 64 + 4 + 1 = 69 bytes: text at 64 to 67 and, from the zeroed block,
    // its terminator at 68. A null caption becomes an empty one.
    const std::size_t length = text ? std::strlen(text) : 0;
    auto* c = static_cast<std::uint8_t*>(MEM_pAlloue(static_cast<std::uint32_t>(kTailleLibelle + length + 1),
                                                     gmem::MoveableZero));
    if (!c) return nullptr;
    std::memcpy(c, d, kCopieLibelle);
    CHAMP_vDupliqueAspect(c);
    if (text) std::memcpy(c + kTailleLibelle, text, length);
    // The copied slot still names the group's text; it is redirected to the copy so that the
    // caption does not depend on the source description.
    bytes::put_u32(c, descaspect::Texte, win::arena::slot_of(c + kTailleLibelle));
    return c;
}

// Splits the option texts copied behind the records and places the
// options; FALSE when a text is missing.
bool init_options(FENCONTEXTE* w, CHAMPOBJET* f, std::uint8_t* d, int count, char* texts) {
    // With 3 per column and 7 options, options 0 to 2 share the first column, 3 to 5 the second,
    // and 6 stands in the third. A value of 0 or less keeps them all in one column.
    // CHAMP_RangeOptions and CHAMP_DisposeOptions then work on these first positions.
    const int per_column = bytes::get_i16(d, descoptions::ParColonne);
    const int first_x = bytes::get_i16(d, descoptions::PremierX), first_y = bytes::get_i16(d, descoptions::PremierY);
    const void* font = CHAMP_pBloc(d, descaspect::Police);
    int x = first_x, y = first_y, in_column = 0;
    char* p = texts;
    for (int i = 0; i < count; ++i) {
        // Reaching the terminator here means fewer texts than `count`: "A\nB" with a count of 3
        // fails at the third option.
        if (!*p) return false;
        char* end = std::strchr(p, '\n');
        // The line feed is replaced before measuring, so that the width and the stored text cover
        // this option alone. The texts are therefore modified in place and must be the group's own
        // copy.
        if (end) *end = 0;
        std::uint8_t* o = option_at(d, i);
        bytes::put_u32(o, descoption::Texte, win::arena::slot_of(p));
        bytes::put_u32(o, descoption::X, static_cast<std::uint32_t>(x));
        bytes::put_u32(o, descoption::Y, static_cast<std::uint32_t>(y));
        bytes::put_u32(o, descoption::Id, FEN_nIdSuivant(w));
        bytes::put_u16(o, descoption::Hauteur, GDI_nHauteurTexteEcran(font));
        bytes::put_u16(o, descoption::LargeurTexte, GDI_nLargeurTexteEcran(font, p));
        if (per_column > 0 && ++in_column >= per_column) {
            in_column = 0;
            x += bytes::get_i16(d, descoptions::PasColonne);
            y = first_y;
        } else {
            y += bytes::get_i16(d, descoptions::PasLigne);
        }
        // After the last text `p` rests on the terminator, which the test at the top of the loop
        // catches if another option is expected.
        p = end ? end + 1 : p + std::strlen(p);
    }
    CHAMP_RangeOptions(d);
    int width = bytes::get_i16(d, descoptions::Largeur);
    // The minimum wins over a smaller width: 80 with a minimum of 100 lays the options out in 100.
    if (width < bytes::get_i16(d, descoptions::LargeurMin)) width = bytes::get_i16(d, descoptions::LargeurMin);
    CHAMP_DisposeOptions(d, f->x, f->y, &width, 0);
    return true;
}

// Relies on init_options having filled each record's text, position and width. Positions in the
// records are relative to the field, so the field's own corner is added for the window.
bool create_buttons(FENCONTEXTE* w, CHAMPOBJET* f, std::uint8_t* d, int count) {
    const win::DWORD style = bytes::get_u32(d, descoptions::StyleBouton);
    for (int i = 0; i < count; ++i) {
        std::uint8_t* o = option_at(d, i);
        const CREECHAMP block{classe_champ::Selecteur,
                              FEN_nIdSuivant(w),
                              static_cast<std::int16_t>(f->x + static_cast<std::int32_t>(bytes::get_u32(o, descoption::X))),
                              static_cast<std::int16_t>(f->y + static_cast<std::int32_t>(bytes::get_u32(o, descoption::Y))),
                              bytes::get_i16(o, descoption::Largeur),
                              bytes::get_i16(d, descoptions::HauteurOption),
                              style,
                              kMsgOption,
                              0,
                              win::arena::ptr_as<const char>(bytes::get_u32(o, descoption::Texte))};
        win::HWND button = CHAMP_hCreeFenetre(f, block);
        if (!button) return false;
        // The button is kept in its record, from where CHAMP_hGetHwnd fetches the current option's
        // window and CHAMP_bReconstruitOptions the ones to destroy.
        bytes::put_u32(o, descoption::Bouton, static_cast<std::uint32_t>(button));
        // The first button stands for the whole group as its handle; a handle that is already set
        // is left alone.
        if (!f->handle) f->handle = button;
    }
    return true;
}

} // namespace

// Builds one descriptor holding the fixed part, one record per option and then the texts. The
// caption has a separate description and its own static control. The order is: allocate, take over
// state and shortcut, create the caption, copy the texts, lay the options out, then create their
// buttons. A count of zero or less gives null without a message.
CHAMPOBJET* CHAMP_pCreeOptions(int mode, FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    const int count = bytes::get_i16(d, descoptions::Nombre);
    if (count <= 0) return nullptr;
    const char* texts = win::arena::ptr_as<const char>(bytes::get_u32(d, descoptions::Textes));
    // The terminator is counted, so a group without texts still has one byte, an empty string, on
    // which init_options then fails.
    const std::size_t texts_length = texts ? std::strlen(texts) + 1 : 1;
    const std::uint32_t size = static_cast<std::uint32_t>(descoptions::Taille +
                                                          static_cast<std::size_t>(count) * descoptions::TailleOption +
                                                          texts_length);
    // The descriptor's size is a 16-bit count: a larger group is refused.
    if (size > 0xFFFF) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgSansOption);
        return nullptr;
    }
    std::uint8_t* caption = caption_description(d);
    if (!caption) return nullptr;

    // Works on a local copy, so that setting the mode and duplicating the frame and font blocks
    // leaves the caller's description unchanged.
    std::uint8_t fixed[descoptions::Copie];
    std::memcpy(fixed, d, sizeof fixed);
    fixed[descoptions::Mode] = static_cast<std::uint8_t>(mode);
    CHAMP_vDupliqueAspect(fixed);
    // The text offset is -1 because the texts belong behind the option records, not directly
    // behind the fixed part; `size` already includes both.
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::GroupeOptions, w, *at, fixed, sizeof fixed, 0, -1, size, g);
    if (!f) {
        // The duplicated blocks and the caption are not yet owned by a field, so this exit gives
        // them back itself.
        CHAMP_vRendAspect(fixed);
        CHAMP_vLibereLibelleOptions(caption);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    // Painting reads the group's frame and caption through this slot, not from the group's own
    // descriptor.
    bytes::put_u32(own, descoptions::Libelle, win::arena::slot_of(caption));
    // A geometry with a kind and a positive width overrides the position: width 150 there and 120
    // in the position lays out in 150.
    bytes::put_u16(own, descoptions::Largeur,
                   static_cast<std::uint16_t>(g && g->kind && g->width > 0 ? g->width : at->width));
    bytes::put_u16(own, descoptions::LongueurTextes, static_cast<std::uint16_t>(texts_length));
    // Must precede the call to CHAMP_dwStyle below, which derives the buttons' visible and
    // disabled styles from it.
    f->state = own[descoptions::Etat];
    f->shortcut = bytes::get_u16(own, descoptions::Raccourci);
    // The group's shortcut is registered under element 0; a rebuild registers the options' own
    // mnemonics under 1 and up.
    if (!FEN_bAjouteIdChamp(f, f->shortcut, 0)) return nullptr;
    f->handle_masks[0] = own[descoptions::Poignees];

    if (!CHAMP_hCreeStatique(w, f, caption, *at)) return nullptr;
    const char* caption_text = win::arena::ptr_as<const char>(bytes::get_u32(caption, descaspect::Texte));
    if (CHAMP_nChaineGraphique(w, caption_text)) f->flags |= drapeau_champ::ChaineGraphique;

    auto* copy = reinterpret_cast<char*>(option_at(own, count));
    if (texts) std::memcpy(copy, texts, texts_length);
    bytes::put_u32(own, descoptions::Options, win::arena::slot_of(option_at(own, 0)));
    bytes::put_u32(own, descoptions::StyleBouton, CHAMP_dwStyle(f) | win::BS_OWNERDRAW);
    // Tested on the whole text, before init_options cuts it up; afterwards the search would stop
    // at the end of the first option.
    if (CHAMP_nChaineGraphique(w, copy)) f->flags |= drapeau_champ::TextesGraphiques;

    if (!init_options(w, f, own, count, copy) || !create_buttons(w, f, own, count)) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgSansOption);
        return nullptr;
    }
    // Outside check-box mode one option has to be chosen from the start, and it is the first.
    if (mode != kCaseACocher) option_at(own, 0)[descoption::Valeur] = 1;
    bytes::put_u16(own, descoptions::TailleX, bytes::get_u16(own, descoptions::Colonnes));
    bytes::put_u16(own, descoptions::TailleY, bytes::get_u16(own, descoptions::ParColonne));
    return f;
}

// Replaces the options of an existing group while the field and its caption stay. The checks and
// the reallocation come first, so a refusal up to that point leaves the old options working; from
// the destruction of the old buttons onward the group is rebuilt in place.
win::BOOL CHAMP_bReconstruitOptions(CHAMPOBJET* f, const char* list) {
    if (!f || f->type != genre_champ::GroupeOptions || !f->window || !list) return win::FALSE;
    const std::uint8_t* old = CHAMP_pDescripteur(f, descoptions::Taille);
    if (!old) return win::FALSE;
    // The texts, one an option, separated by TAB or line feed.
    std::string texts(list);
    for (char& c : texts)
        if (c == '\t') c = '\n';
    if (texts.empty()) return win::FALSE;
    // Separators plus one: "A\tB\tC" has two and gives 3 options.
    const int count = 1 + static_cast<int>(std::count(texts.begin(), texts.end(), '\n'));
    const std::uint32_t size = static_cast<std::uint32_t>(descoptions::Taille +
                                                          static_cast<std::size_t>(count) * descoptions::TailleOption +
                                                          texts.size() + 1);
    if (size > 0xFFFF) return win::FALSE;
    // The handles are collected before the descriptor is resized, since a shorter list can cut off
    // the old records that hold them.
    std::vector<win::HWND> buttons;
    for (int i = 0; const std::uint8_t* o = CHAMP_pOption(f, i); ++i)
        buttons.push_back(static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton)));
    // `old` may be stale after this call; the work below goes through `own`.
    auto* own = static_cast<std::uint8_t*>(CHAMP_pRealloueDesc(f, size));
    if (!own) return win::FALSE;
    // The old option windows leave the handle registry first, so that
    // destroying them does not release the group.
    for (win::HWND b : buttons) {
        if (!b) continue;
        FEN_bRetireHwnd(b);
        win::DestroyWindow(b);
    }
    FENCONTEXTE* w = f->window;
    // The record area can still hold old records and old text, and a leftover value would show as
    // a chosen option.
    std::memset(own + descoptions::Taille, 0, static_cast<std::size_t>(count) * descoptions::TailleOption);
    bytes::put_u16(own, descoptions::Nombre, static_cast<std::uint16_t>(count));
    const int columns = std::max<int>(1, bytes::get_i16(own, descoptions::Colonnes));
    // Rounds up so that all options fit in the kept number of columns: 7 options in 3 columns give
    // (7 + 2) / 3 = 3 per column.
    bytes::put_u16(own, descoptions::ParColonne, static_cast<std::uint16_t>((count + columns - 1) / columns));
    // The old current option may lie beyond the new count, so the group restarts at the first one.
    bytes::put_u16(own, descoptions::Courante, 0);
    bytes::put_u16(own, descoptions::LongueurTextes, static_cast<std::uint16_t>(texts.size() + 1));
    auto* copy = reinterpret_cast<char*>(option_at(own, count));
    std::memcpy(copy, texts.c_str(), texts.size() + 1);
    bytes::put_u32(own, descoptions::Options, win::arena::slot_of(option_at(own, 0)));
    // Cleared first, because the next line can only set the flag and the previous texts may have
    // needed it.
    f->flags &= static_cast<std::uint16_t>(~drapeau_champ::TextesGraphiques);
    if (CHAMP_nChaineGraphique(w, copy)) f->flags |= drapeau_champ::TextesGraphiques;
    // The old handle names a destroyed button; with zero here create_buttons stores the first new
    // one.
    f->handle = 0;
    f->current_element = 0;
    if (!init_options(w, f, own, count, copy) || !create_buttons(w, f, own, count)) return win::FALSE;
    // The mode saved in the descriptor at creation tells a radio group from a check-box group
    // here.
    if (own[descoptions::Mode] != kCaseACocher) option_at(own, 0)[descoption::Valeur] = 1;
    bytes::put_u16(own, descoptions::TailleX, bytes::get_u16(own, descoptions::Colonnes));
    bytes::put_u16(own, descoptions::TailleY, bytes::get_u16(own, descoptions::ParColonne));
    // Runs after init_options, which has stored each option's separate text. Element numbers start
    // at 1, so option 0 registers as 1.
    for (int i = 0; i < count; ++i) {
        const char* text = win::arena::ptr_as<const char>(bytes::get_u32(option_at(own, i), descoption::Texte));
        if (const std::uint16_t code = CHAMP_nMnemoniqueTexte(text))
            FEN_bAjouteMnemonique(f, static_cast<std::uint16_t>(i + 1), code);
    }
    if (f->main_window) win::InvalidateRect(f->main_window, nullptr, win::TRUE);
    return win::TRUE;
}

// Mode 0 makes the first option start chosen.
CHAMPOBJET* CHAMP_pCreeSelecteur(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    return CHAMP_pCreeOptions(0, w, at, d, g);
}

// The check-box mode leaves the first option's value as it is.
CHAMPOBJET* CHAMP_pCreeInterrupteur(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    return CHAMP_pCreeOptions(kCaseACocher, w, at, d, g);
}

} // namespace qx
