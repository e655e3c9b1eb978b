/*
 * Appends fields to arrays kept in the window: the id rows and the two bar lists. An append grows
 * the block by one element, stores the new pointer, then writes the element and raises the count,
 * so a failed allocation leaves the window's pointer and count as they were. The release routine
 * empties the records, so a later append starts again from a null block.
 */
#include "fields/field_tables.h"

#include "fields/field_object.h"
#include "foundation/memory.h"
#include "windows/window.h"

namespace qx {

namespace {

// A `last` of this value means that no bar is remembered.
constexpr std::uint16_t kAucune = 0xFFFF;

// Grows a block by one element of `size` bytes (a first block when null).
void* grow(void* block, std::uint32_t count, std::uint32_t size) {
    const std::uint32_t bytes = (count + 1) * size;
    return block ? MEM_pRealloue(block, bytes, gmem::MoveableZero) : MEM_pAlloue(bytes, gmem::MoveableZero);
}

} // namespace

win::BOOL FEN_bAjouteIdChamp(CHAMPOBJET* f, std::uint16_t code, std::uint16_t extra) {
    if (!code) return win::TRUE;
    FENCONTEXTE* w = f->window;
    // The count stops at 0xFFFF; a full table answers FALSE before anything is allocated.
    if (w->ids.count == 0xFFFF) return win::FALSE;
    void* rows = grow(w->ids.rows, w->ids.count, sizeof(IDCHAMP));
    if (!rows) return win::FALSE;
    w->ids.rows = rows;
    static_cast<IDCHAMP*>(rows)[w->ids.count++] = IDCHAMP{code, extra, f};
    return win::TRUE;
}

win::BOOL FEN_bAjouteBarre(FENCONTEXTE* w, CHAMPOBJET* f) {
    FENCONTEXTE::LISTEBARRES* list = nullptr;
    if (f->type == genre_champ::BarreMessage)
        list = &w->message_bars;
    else if (f->type == genre_champ::Libelle || f->type == genre_champ::BarreIcones)
        list = &w->bars;
    if (!list || list->count == 0xFFFF) return win::FALSE;
    void* items = grow(list->items, list->count, sizeof(CHAMPOBJET*));
    if (!items) return win::FALSE;
    list->items = static_cast<CHAMPOBJET**>(items);
    // Taken before the count rises, so it is the new element's index: with two bars stored, last
    // becomes 2 and count 3.
    list->last = list->count;
    list->items[list->count++] = f;
    return win::TRUE;
}

CHAMPOBJET* FEN_pDerniereBarreMessage(const FENCONTEXTE* w) {
    const auto& list = w->message_bars;
    if (!list.count || list.last == kAucune || list.last >= list.count) return nullptr;
    return list.items[list.last];
}

void FEN_vLibereTablesChamps(FENCONTEXTE* w) {
    MEM_Libere(w->ids.rows);
    w->ids = {};
    MEM_Libere(w->message_bars.items);
    MEM_Libere(w->bars.items);
    w->message_bars = {};
    w->bars = {};
}

} // namespace qx
