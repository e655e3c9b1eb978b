// The registry of window handles: records sorted by ascending handle, found
// by bisection; full, it reports message 37 and grows by 2500 records.
#include "windows/handle_registry.h"

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"

#include <cstring>
#include <limits>

namespace qx {

namespace {

// Records are moved as raw bytes by memmove, so the type must stay trivially copyable.
struct RECORDHWND {
    std::uint32_t handle;
    std::uint16_t tag;
    void* object;
};

// Record 0 of the block is the header; records 1 to count follow it.
struct REGISTREHWND {
    std::uint16_t capacity;
    std::uint16_t zero;
    std::int16_t count;
    RECORDHWND* records; // capacity + 1 records, [0] unused
};

// Both pointers refer to the same allocation: block is the one that gets freed, current the one
// that lookups and changes go through.
struct ProcessRegistry {
    REGISTREHWND* block = nullptr;   // the process's
    REGISTREHWND* current = nullptr; // the instance's
};
ProcessRegistry R;

// The only candidate record for the handle (1..count); 0 when empty.
int search(const REGISTREHWND* r, std::uint32_t handle) {
    if (!r || r->count == 0) return 0;
    int low = 1, high = r->count;
    // Finds the first handle not below the wanted one, or the last record when all are below. With
    // 10, 20, 30, searching 25 gives 3, and searching 40 gives 3 as well, so callers must compare
    // the handle found.
    while (low != high) {
        const int mid = (low + high) / 2;
        if (r->records[mid].handle >= handle)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

win::BOOL failure(int code) {
    MSG_bErreur(EXE_pGetBibContexte(), 258, code);
    return win::FALSE;
}

} // namespace

win::BOOL FEN_bCreeRegistreHwnd() {
    auto* r = static_cast<REGISTREHWND*>(MEM_pAlloue(sizeof(REGISTREHWND), gmem::SharedZero));
    if (!r) return win::FALSE;
    // One record more than the capacity, because slot 0 is never used and indices run from 1 to
    // capacity.
    r->records = static_cast<RECORDHWND*>(
        MEM_pAlloue((kCroissanceRegistre + 1) * sizeof(RECORDHWND), gmem::SharedZero));
    if (!r->records) {
        MEM_Libere(r);
        return win::FALSE;
    }
    r->capacity = kCroissanceRegistre;
    R.block = R.current = r;
    return win::TRUE;
}

void FEN_vSetRegistreHwnd() {
    R.current = R.block;
}

win::BOOL FEN_vLibereRegistreHwnd() {
    REGISTREHWND* r = R.block;
    if (!r) return win::FALSE;
    // Read before the block is freed; the records go first because their pointer lives in the
    // header.
    const bool empty = r->count == 0;
    MEM_Libere(r->records);
    MEM_Libere(r);
    R.block = R.current = nullptr;
    return empty ? win::TRUE : win::FALSE;
}

win::BOOL FEN_bEnregistreHwnd(win::HWND handle, std::uint16_t tag, void* object) {
    REGISTREHWND* r = R.current;
    if (!r) return failure(1);
    int at = 1;
    if (r->count >= 1) {
        const int low = search(r, handle);
        RECORDHWND& rec = r->records[low];
        // A handle already present is updated in place, before the capacity test, so this works in
        // a full registry too.
        if (rec.handle == handle) {
            rec.tag = tag;
            rec.object = object;
            return win::TRUE;
        }
        // With 10, 20, 30, inserting 25 gives position 3, before 30, while 40 gives position 4,
        // after the last record.
        at = rec.handle < handle ? low + 1 : low;
    }
    if (r->count >= r->capacity) {
        MSG_bErreur(EXE_pGetBibContexte(), 37);
        // Computed in 32 bits so that a capacity beyond 65535 is caught before it is narrowed:
        // 65000 + 2500 = 67500 is refused.
        const std::uint32_t grown = std::uint32_t{r->capacity} + kCroissanceRegistre;
        if (grown > std::numeric_limits<std::uint16_t>::max()) return failure(2);
        auto* records = static_cast<RECORDHWND*>(
            MEM_pRealloue(r->records, (grown + 1) * sizeof(RECORDHWND), gmem::SharedZero));
        // The stored pointer and capacity are replaced only after this test, so a failure leaves
        // both fields as they were.
        if (!records) return failure(3);
        r->records = records;
        r->capacity = static_cast<std::uint16_t>(grown);
    }
    // Moves records at to count up by one place: with count 3 and at 3 one record moves, with at 4
    // none.
    std::memmove(&r->records[at + 1], &r->records[at],
                 static_cast<std::size_t>(r->count - at + 1) * sizeof(RECORDHWND));
    r->records[at] = RECORDHWND{handle, tag, object};
    ++r->count;
    return win::TRUE;
}

win::BOOL FEN_bRetireHwnd(win::HWND handle) {
    REGISTREHWND* r = R.current;
    const int low = search(r, handle);
    // A missing registry also gives 0 from search, so r is not dereferenced in that case.
    if (low == 0 || r->records[low].handle != handle) return win::FALSE;
    // Closes the gap: removing record 2 of 3 moves one record down, removing the last moves none.
    // The slot left over at the end is then cleared.
    std::memmove(&r->records[low], &r->records[low + 1],
                 static_cast<std::size_t>(r->count - low) * sizeof(RECORDHWND));
    r->records[r->count] = RECORDHWND{};
    --r->count;
    return win::TRUE;
}

void* FEN_pGetObjetHwnd(win::HWND handle) {
    const REGISTREHWND* r = R.current;
    const int low = search(r, handle);
    // A record registered with a null object gives the same answer as an absent handle.
    if (low == 0 || r->records[low].handle != handle) return nullptr;
    return r->records[low].object;
}

int FEN_nNbHwnd() {
    return R.current ? R.current->count : 0;
}
int FEN_nCapaciteRegistre() {
    return R.current ? R.current->capacity : 0;
}

} // namespace qx
