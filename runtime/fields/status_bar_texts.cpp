#include "fields/status_bar_texts.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "foundation/system_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

constexpr std::uint16_t kAucune = 0xFFFF;
constexpr std::uint16_t kFilleMdi = 2;

CHAMPOBJET* current_bar(const FENCONTEXTE* w) {
    const LISTEBARRES& bars = w->message_bars;
    if (!bars.items || bars.last == kAucune || bars.last >= bars.count) return nullptr;
    return bars.items[bars.last];
}

// The text of cell n of a bar; null for a cell the bar does not have.
char* cell_text(CHAMPOBJET* bar, int n) {
    namespace M = descbarremessage;
    auto* d = const_cast<std::uint8_t*>(CHAMP_pDescripteur(bar, M::Taille));
    if (!d || n < 0 || n >= bytes::get_i16(d, M::NbCellules)) return nullptr;
    const std::size_t at = M::Cellules + static_cast<std::size_t>(n) * M::TailleCellule + M::TexteCellule;
    if (at + M::LongueurTexte + 2 > win::arena::size_of(d)) return nullptr;
    return reinterpret_cast<char*>(d + at);
}

} // namespace

win::BOOL FEN_bSetTexteBarreMessage(FENCONTEXTE* w, int cell, const char* text) {
    CHAMPOBJET* bar = w ? current_bar(w) : nullptr;
    char* stored = bar ? cell_text(bar, cell) : nullptr;
    if (!stored) return win::FALSE;
    if (!text) text = "";
    std::size_t n = std::strlen(text);
    if (n > descbarremessage::LongueurTexte) n = descbarremessage::LongueurTexte;
    if (std::strncmp(stored + 1, text, n) != 0 || stored[1 + n] != 0) {
        stored[0] = ' ';
        std::memcpy(stored + 1, text, n);
        stored[1 + n] = 0;
    }
    if (bar->main_window) UTIL_vRafraichitSiVisible(bar->main_window, nullptr, win::TRUE);
    return win::TRUE;
}

win::BOOL FEN_bAfficheMessageBarre(FENCONTEXTE* w, int bar, int cell, const char* text) {
    if (!w) return win::FALSE;
    LISTEBARRES& bars = w->message_bars;
    if (bar < 0 || bar >= bars.count || !bars.items) {
        if (w->mdi_kind == kFilleMdi && w->owner && w->owner != w)
            return FEN_bAfficheMessageBarre(w->owner, bar, cell, text);
        return win::FALSE;
    }
    if (bars.last != bar) {
        bars.last = static_cast<std::uint16_t>(bar);
        if (const win::HWND h = bars.items[bar]->main_window) UTIL_vRafraichitSiVisible(h, nullptr, win::TRUE);
    }
    return FEN_bSetTexteBarreMessage(w, cell, text);
}

} // namespace qx
