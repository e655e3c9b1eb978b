/*
 * Turns a key and its modifiers into a shortcut code, then looks for something that answers the
 * code, first in the given window and then up its chain of owners. In each window the field rows
 * come first, then the menu, then the help message for an unmodified key. Activating a field also
 * reorders the window's rows, so that fields sharing a code take turns. The key table and the set
 * of marked keys are built at compile time.
 */
#include "fields/shortcut_keys.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_events.h"
#include "fields/field_messages.h"
#include "fields/field_properties.h"
#include "fields/key_filter.h"
#include "fields/pending.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "foundation/instance.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/window.h"
#include "windows/focus_order.h"
#include "windows/menus.h"
#include "windows/pending.h"
#include "windows/window.h"

#include <array>

namespace qx {

namespace {

// The translation table, sorted by key; 0: no code.
struct TRADUCTION {
    std::uint16_t key;
    std::uint8_t plain, ctrl, alt;
};

// Rows must be appended in rising key order, since the look-up is a binary search, and the array
// size must match: 12 + 10 + 26 + 2 + 11 = 61.
constexpr auto kTraductions = [] {
    std::array<TRADUCTION, 61> t{};
    int n = 0;
    t[n++] = {win::VK_BACK, 119, 0, 0};
    t[n++] = {win::VK_TAB, 120, 0, 0};
    t[n++] = {win::VK_PRIOR, 75, 77, 0};
    t[n++] = {win::VK_NEXT, 76, 78, 0};
    t[n++] = {win::VK_END, 64, 70, 0};
    t[n++] = {win::VK_HOME, 63, 69, 0};
    t[n++] = {win::VK_LEFT, 68, 74, 0};
    t[n++] = {win::VK_UP, 65, 71, 0};
    t[n++] = {win::VK_RIGHT, 67, 73, 0};
    t[n++] = {win::VK_DOWN, 66, 72, 0};
    t[n++] = {win::VK_INSERT, 118, 0, 0};
    t[n++] = {win::VK_DELETE, 117, 0, 0};
    for (int d = 0; d < 10; ++d) t[n++] = {static_cast<std::uint16_t>('0' + d), 0, static_cast<std::uint8_t>(107 + d), 0};
    // Letters have a code with Ctrl alone: Ctrl+C gives 79 + 2 = 81, a bare C gives 0 and stays
    // ordinary typing.
    for (int l = 0; l < 26; ++l) t[n++] = {static_cast<std::uint16_t>('A' + l), 0, static_cast<std::uint8_t>(79 + l), 0};
    t[n++] = {win::VK_ADD, 105, 0, 0};
    t[n++] = {win::VK_SUBTRACT, 106, 0, 0};
    // F4 breaks the sequence with 62, hence a list instead of a sum.
    constexpr std::uint8_t alt_f[11] = {49, 50, 51, 62, 52, 53, 54, 55, 56, 57, 58};
    for (int f = 0; f < 11; ++f)
        t[n++] = {static_cast<std::uint16_t>(win::VK_F1 + f), static_cast<std::uint8_t>(37 + f), 0, alt_f[f]};
    return t;
}();
// Stops the build when a row is out of order, duplicated or left empty.
static_assert([] {
    for (std::size_t i = 1; i < kTraductions.size(); ++i)
        if (kTraductions[i - 1].key >= kTraductions[i].key) return false;
    return kTraductions.back().key != 0;
}());

// Indexed by key code, both ends of each range included; Backspace, Tab, Space, digits and letters
// stay unmarked.
constexpr auto kMarquees = [] {
    std::array<bool, 256> m{};
    auto mark = [&m](int from, int to) {
        for (int k = from; k <= to; ++k) m[static_cast<std::size_t>(k)] = true;
    };
    mark(1, 7);
    mark(10, 12);
    mark(16, 20);
    mark(26, 26);
    mark(33, 47);
    mark(58, 64);
    mark(91, 95);
    mark(107, 107);
    mark(109, 109);
    mark(112, 127);
    mark(144, 145);
    return m;
}();

constexpr std::uint32_t kRaccourciConsomme = 0x04000000;
// Open options that keep a window's shortcuts from its parent.
constexpr std::uint16_t kArretParent = 0x0001 | 0x0400;
// A second field type handled just like a tab strip here.
constexpr std::int16_t kOngletAncien = 22;

constexpr std::uint8_t kBloquant = 0x47; // invisible, greyed, inactive, reserved

bool item_selectable(const CHAMPOBJET* tab, int item) {
    return (ONGLET_nGetEtatItem(tab, item) & kBloquant) == 0;
}

const TRADUCTION* find_translation(std::uint16_t key) {
    // The key, if present, lies in [low, high); the range shrinks at each turn until it is empty.
    int low = 0, high = static_cast<int>(kTraductions.size());
    while (low < high) {
        const int mid = (low + high) / 2;
        if (kTraductions[static_cast<std::size_t>(mid)].key == key) return &kTraductions[static_cast<std::size_t>(mid)];
        if (kTraductions[static_cast<std::size_t>(mid)].key < key)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

} // namespace

// Direct wins over Alt, and Alt over Ctrl: Ctrl+Alt+F1 gives 49. There is no fallback to the plain
// code, so Ctrl+F1 gives 0, which callers take as no shortcut.
std::uint16_t FEN_nCodeRaccourci(std::uint16_t key, std::uint16_t modifiers) {
    if (modifiers & modif::Direct) return static_cast<std::uint16_t>(key + kCodeDirect);
    const TRADUCTION* t = find_translation(key);
    if (!t) return 0;
    if (modifiers & modif::Alt) return t->alt;
    if (modifiers & modif::Ctrl) return t->ctrl;
    return t->plain;
}

win::BOOL FEN_bToucheMarquee(std::uint16_t key) {
    return key < kMarquees.size() && kMarquees[key] ? win::TRUE : win::FALSE;
}

win::BOOL CHAMP_bRaccourciActif(const CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    if (f->type == genre_champ::Onglet || f->type == kOngletAncien) return item_selectable(f, 0) ? win::TRUE : win::FALSE;
    if (f->type == genre_champ::BoutonImage) {
        if (f->state & kBloquant) return win::FALSE;
        // A blocked container blocks its image buttons too, even when their own state is free.
        return f->owner && (f->owner->state & kBloquant) ? win::FALSE : win::TRUE;
    }
    return CHAMP_bPeutAvoirFocus(f);
}

win::BOOL FEN_bActiveRaccourci(FENCONTEXTE* w, std::uint16_t code, win::BOOL activate) {
    if (!w || code == 0) return win::FALSE;
    auto& ids = w->ids;
    int found = -1;
    for (int i = 0; i < ids.count; ++i) {
        if (ids.rows[i].code == code && ids.rows[i].field && CHAMP_bRaccourciActif(ids.rows[i].field)) {
            found = i;
            break;
        }
    }
    if (found < 0) return win::FALSE;
    // This copy outlives the reordering below, which overwrites the row at its old place.
    const IDCHAMP row = ids.rows[found];
    // A look-up without activation (the character that follows a key
    // already activated) leaves the rows as they are: moving them there too
    // would make two fields sharing a code answer the same one every time.
    if (!activate) return win::TRUE;
    // Behind the later rows of the same code.
    for (int i = found + 1; i < ids.count; ++i) {
        if (ids.rows[i].code != code) continue;
        ids.rows[found] = ids.rows[i];
        ids.rows[i] = row;
        found = i;
    }
    CHAMPOBJET* f = row.field;
    if (f->type == genre_champ::Bouton || f->type == genre_champ::BoutonImage) {
        CHAMP_vCliqueBouton(f);
    } else if (f->type == genre_champ::Onglet || f->type == kOngletAncien) {
        // A blocked item is not activated, yet the key still counts as handled.
        if (item_selectable(f, row.extra)) ONGLET_nActiveItem(f, row.extra, 0);
    } else {
        CHAMP_NotifieActif(f, win::TRUE);
    }
    return win::TRUE;
}

win::BOOL FEN_bTraiteRaccourci(EXECONTEXTE* context, FENCONTEXTE* w, std::uint16_t key, std::uint16_t modifiers,
                               win::BOOL activate) {
    if (!w) return win::FALSE;
    w->state &= ~kRaccourciConsomme;
    const std::uint16_t code = FEN_nCodeRaccourci(key, modifiers);
    if (code == 0) return win::FALSE;
    // Help is shown for the unmodified key alone.
    const bool plain = !(modifiers & (modif::Alt | modif::Ctrl | modif::Direct));
    // The depth limit ends the climb even if the owners form a loop.
    for (int depth = 0; w && w->handle && depth < 256; ++depth) {
        if (FEN_bActiveRaccourci(w, code, activate)) {
            if (context) context->system_key = code;
            return win::TRUE;
        }
        // Reached when no active field of this window has the code, so fields take precedence over
        // menu options.
        if (MENU_bTraiteCommande(w, 0, 0, 0, code, activate)) return win::TRUE;
        if (plain && code == kCodeAide) {
            CHAMP_AfficheMessageFocus(w);
            return win::TRUE;
        }
        // Tested after this window had its chance: these conditions only keep the key from the
        // owners.
        if ((modifiers & modif::Etendu) || (w->open_options & kArretParent)) break;
        w = w->owner;
    }
    return win::FALSE;
}

} // namespace qx
