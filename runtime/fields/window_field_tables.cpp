/*
 * Keeps the tables through which a window finds its fields: rows that pair a key code with a
 * field, and two lists of bar fields. An append grows the block by one element, fills the new
 * place, and then stores the pointer and the count, so a refused allocation leaves the recorded
 * table as it was. Removal differs by table: an id row is blanked in place, while a bar list
 * closes the gap.
 */
#include "fields/window_field_tables.h"
#include "fields/gauge.h"

#include "fields/field_object.h"
#include "foundation/memory.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

// Cannot clash with a real index: FEN_bAjouteBarre refuses at a count of 0xFFFE, so the highest
// index is 0xFFFD.
constexpr std::uint16_t kSansDernier = 0xFFFF;

// `count` is the new total, not the increment; null rows mean a first allocation.
template <class T> T* grow(T* rows, std::uint32_t count) {
    const std::uint32_t size = count * static_cast<std::uint32_t>(sizeof(T));
    return static_cast<T*>(rows ? MEM_pRealloue(rows, size, gmem::MoveableZero) : MEM_pAlloue(size, gmem::MoveableZero));
}

} // namespace

win::BOOL FEN_bAjouteIdChamp(CHAMPOBJET* f, std::uint16_t code, std::uint16_t extra) {
    if (!f || !f->window) return win::FALSE;
    if (code == 0) return win::TRUE;
    auto& ids = f->window->ids;
    // The count has 16 bits: one more row would wrap it to 0 and hide the whole table.
    if (ids.count == 0xFFFF) return win::FALSE;
    IDCHAMP* rows = grow(ids.rows, ids.count + 1u);
    if (!rows) return win::FALSE;
    rows[ids.count] = IDCHAMP{code, extra, f};
    ids.rows = rows;
    ++ids.count;
    return win::TRUE;
}

win::BOOL FEN_bAjouteMnemonique(CHAMPOBJET* f, std::uint16_t extra, std::uint16_t code) {
    if (!f || !f->window) return win::FALSE;
    auto& ids = f->window->ids;
    for (std::uint16_t i = 0; i < ids.count; ++i)
        if (ids.rows[i].field == f && ids.rows[i].extra == extra) {
            ids.rows[i].code = code;
            if (extra == 0) f->shortcut = code;
            return win::TRUE;
        }
    if (!FEN_bAjouteIdChamp(f, code, extra)) return win::FALSE;
    if (extra == 0) f->shortcut = code;
    return win::TRUE;
}

void FEN_vRetireIdChamp(CHAMPOBJET* f) {
    if (!f || !f->window) return;
    auto& ids = f->window->ids;
    for (std::uint16_t i = 0; i < ids.count; ++i) {
        if (ids.rows[i].field == f) {
            ids.rows[i].code = 0;
            ids.rows[i].field = nullptr;
            return;
        }
    }
}

win::BOOL FEN_bAjouteBarre(FENCONTEXTE* w, CHAMPOBJET* f, win::BOOL message_bar) {
    if (!w || !f) return win::FALSE;
    LISTEBARRES& list = message_bar ? w->message_bars : w->bars;
    if (list.count == 0xFFFE) return win::FALSE;
    CHAMPOBJET** items = grow(list.items, list.count + 1u);
    if (!items) return win::FALSE;
    items[list.count] = f;
    list.items = items;
    list.last = list.count;
    ++list.count;
    return win::TRUE;
}

void FEN_vRetireBarre(FENCONTEXTE* w, CHAMPOBJET* f) {
    if (!w || !f) return;
    LISTEBARRES& list = f->type == genre_champ::BarreMessage ? w->message_bars : w->bars;
    for (std::uint16_t i = 0; i < list.count; ++i) {
        if (list.items[i] != f) continue;
        // With A, B, C and B removed, 3 - 1 - 1 = 1 pointer moves: C lands at index 1 and index 2
        // is nulled.
        std::memmove(list.items + i, list.items + i + 1, (list.count - i - 1u) * sizeof(CHAMPOBJET*));
        --list.count;
        list.items[list.count] = nullptr;
        if (list.count == 0)
            list.last = kSansDernier;
        else if (list.last >= list.count)
            list.last = static_cast<std::uint16_t>(list.count - 1);
        return;
    }
}

void FEN_vLibereTablesChamps(FENCONTEXTE* w) {
    if (!w) return;
    MEM_Libere(w->ids.rows);
    MEM_Libere(w->bars.items);
    MEM_Libere(w->message_bars.items);
    JAUGE_bLibere(w->gauge);
    w->gauge = nullptr;
    w->ids = {};
    w->bars = {};
    w->message_bars = {};
}

} // namespace qx
