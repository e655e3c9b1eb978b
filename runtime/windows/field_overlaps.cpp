/*
 * Records which controls overlap the window's area and each field's control, for the whole window
 * in one array. An owner's header holds the index of its first record and their number, so its
 * records must be contiguous: one owner is finished before the next begins. Rectangles are
 * compared in screen coordinates, then stored in the client coordinates of both the owner and the
 * overlapping field. The full computation resets the count and headers, handles the window, then
 * walks its fields.
 */
#include "windows/field_overlaps.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "foundation/memory.h"
#include "win/rect.h"
#include "win/window.h"
#include "windows/mdi.h"
#include "windows/pending.h"
#include "windows/window.h"

namespace qx {

namespace {

constexpr std::uint8_t kEtatsIndisponibles = 0x47;

// `r` (screen coordinates) in the client coordinates of `hwnd`; an empty
// rectangle stays empty.
win::RECT to_client(win::HWND hwnd, const win::RECT& r) {
    win::RECT out{};
    // Mapping would shift an empty rectangle to nonzero coordinates, so it is returned as all
    // zeros instead.
    if (win::IsRectEmpty(&r)) return out;
    out = r;
    // A RECT is mapped as its two corner points.
    win::MapWindowPoints(0, hwnd, reinterpret_cast<win::POINT*>(&out), 2);
    return out;
}

// The field's inner area in screen coordinates: its control below its
// caption; empty when it has no caption height.
win::RECT inner_area(const CHAMPOBJET* f, const win::RECT& control) {
    win::RECT inner{};
    const std::int16_t caption = f->layout.caption[3];
    if (f->type != genre_champ::Onglet && caption >= 1) {
        inner = control;
        // With a control from 100 to 140, a caption of 20 leaves 120 to 140, and a caption of 40
        // or more leaves an empty area.
        inner.top += caption;
        if (inner.top >= inner.bottom) win::SetRectEmpty(&inner);
    }
    return inner;
}

win::BOOL append(FENCONTEXTE* w, ENTETECHEVAUCHEMENTS* header, CHAMPOBJET* f, const win::RECT& area,
                 win::HWND owner, const win::RECT& control, const win::RECT& inner) {
    win::RECT overlap{}, inner_overlap{};
    win::IntersectRect(&overlap, &area, &control);
    win::IntersectRect(&inner_overlap, &area, &inner);
    // Taken before the record is added, so it is the index that record will get. It has no meaning
    // while the header's count is 0.
    if (header->count == 0) header->first = static_cast<std::uint16_t>(w->overlaps.count);
    if (!FEN_bAjouteRecouvrement(w, f, to_client(owner, overlap), to_client(f->handle, overlap),
                                 to_client(owner, inner_overlap), to_client(f->handle, inner_overlap)))
        return win::FALSE;
    ++header->count;
    return win::TRUE;
}

} // namespace

win::BOOL FEN_bChampRecouvrant(const CHAMPOBJET* f) {
    if (!f || f->name[0] == '\0' || f->name[0] == '#') return win::FALSE;
    // A field without a descriptor counts whatever its state; one with a descriptor must have none
    // of these state bits set.
    return !f->descriptor || (f->state & kEtatsIndisponibles) == 0;
}

win::BOOL FEN_bAjouteRecouvrement(FENCONTEXTE* w, CHAMPOBJET* field, const win::RECT& owner_area,
                                  const win::RECT& field_area, const win::RECT& owner_inner,
                                  const win::RECT& field_inner) {
    auto& o = w->overlaps;
    if (o.count < 0 || o.count > o.capacity) return win::FALSE;
    // The block is allocated at the first record and enlarged only when full.
    if (!o.block || o.count == o.capacity) {
        const int capacity = o.block ? o.capacity + kCroissanceChevauchements : kChevauchementsInitiaux;
        if (capacity > kMaxChevauchements) return win::FALSE;
        const auto size = static_cast<std::uint32_t>(capacity * sizeof(CHEVAUCHEMENT));
        void* grown = o.block ? MEM_pRealloue(o.block, size, gmem::MoveableZero)
                              : MEM_pAlloue(size, gmem::MoveableZero);
        if (!grown) return win::FALSE;
        // The block may move when it grows, which is why the headers keep indexes and not
        // pointers.
        o.block = grown;
        o.capacity = static_cast<std::int16_t>(capacity);
    }
    static_cast<CHEVAUCHEMENT*>(o.block)[o.count] = {field, owner_area, field_area, owner_inner, field_inner};
    ++o.count;
    return win::TRUE;
}

win::BOOL FEN_bRecouvrements(FENCONTEXTE* w, ENTETECHEVAUCHEMENTS* header, CHAMPOBJET* head, CHAMPOBJET* start,
                             const win::RECT& area, win::HWND owner) {
    // Only fields after `start` are examined, so a pair is recorded once, with the earlier field.
    // If A, B and C all overlap, A gets B and C, B gets C, and C gets none. Starting at the head
    // covers the whole ring.
    for (CHAMPOBJET* f = start->next; f && f != head; f = f->next) {
        win::RECT control{}, met{};
        if (!FEN_bChampRecouvrant(f) || !f->handle || !win::GetWindowRect(f->handle, &control) ||
            !win::IntersectRect(&met, &area, &control))
            continue;
        if (!append(w, header, f, area, owner, control, inner_area(f, control))) return win::FALSE;
    }
    // The editing field is tested for every owner, whatever its place in the ring, and recorded
    // with an empty inner area.
    CHAMPOBJET* editor = w->editing_field;
    win::RECT control{}, met{};
    if (editor && editor->handle && win::GetWindowRect(editor->handle, &control) &&
        win::IntersectRect(&met, &area, &control))
        return append(w, header, editor, area, owner, control, win::RECT{});
    return win::TRUE;
}

win::BOOL FEN_bCalculeRecouvrements(FENCONTEXTE* w) {
    if (!w || !w->fields) return win::FALSE;
    CHAMPOBJET* head = w->fields;
    // The block is kept for reuse; only its contents are forgotten.
    w->overlaps.count = 0;
    w->overlaps.header = {};
    // All headers are cleared before any is filled, so a failure midway leaves none pointing at
    // records of an earlier computation.
    for (CHAMPOBJET* f = head->next; f && f != head; f = f->next) f->overlap_header = {};
    // The owner area: an MDI frame's client window, otherwise the window's
    // client area, in screen coordinates.
    win::HWND owner = w->mdi_kind == 1 ? MDI_hGetClient(w) : win::HWND{};
    if (!owner) owner = w->handle;
    win::RECT area{};
    win::GetClientRect(owner, &area);
    win::MapWindowPoints(owner, 0, reinterpret_cast<win::POINT*>(&area), 2);
    if (!FEN_bRecouvrements(w, &w->overlaps.header, head, head, area, owner)) return win::FALSE;
    for (CHAMPOBJET* g = head->next; g && g != head; g = g->next) {
        win::RECT control{};
        // A field whose name starts with # or that has no control owns no records.
        if (g->name[0] == '#' || !g->handle || !win::GetWindowRect(g->handle, &control)) continue;
        if (!FEN_bRecouvrements(w, &g->overlap_header, head, g, control, g->handle)) return win::FALSE;
    }
    return win::TRUE;
}

const CHEVAUCHEMENT* FEN_pChevauchements(const FENCONTEXTE* w) {
    // The pointer holds only until records are added again, since growth may move the block.
    return w && w->overlaps.count > 0 ? static_cast<const CHEVAUCHEMENT*>(w->overlaps.block) : nullptr;
}

} // namespace qx
