// Handled-object pools on private heaps.
#include "foundation/object_pools.h"

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "win/heap.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Entry 0 heads the free chain, entry 1 the used chain; both are circular
// and close on their head. Handles are the indexes from 2 on.
struct Entry {
    void* object; // null when free
    std::uint32_t size;
    std::uint16_t next;
    std::uint16_t previous;
    std::uint8_t user;
};

struct Row {
    Entry* entries;
    // A tag of four characters fills the array without a terminator, so it must be read with a
    // length limit.
    char tag[4];
    std::uint16_t live;
    std::uint16_t count; // entries, heads included; 0 for a free row
    win::HANDLE heap;
};

constexpr int kRowStep = 20;
constexpr int kEntryStep = 20;
// With the two heads this makes 65534 entries, which still fits the 16-bit count.
constexpr int kMostObjects = 65532;
constexpr int kFreeHead = 0;
constexpr int kUsedHead = 1;

// Row 0 is not given to a pool, so that 0 can mean "no pool"; the hint therefore starts at 1.
struct PoolTable {
    Row* rows = nullptr;
    int row_count = 0;
    int hint = 1; // the lowest row that may be free
};
PoolTable table;

// The pointer goes stale when MEM_nCreePool enlarges the table, which may move the rows.
Row* row_of(int pool) { return MEM_bPoolValide(pool) ? &table.rows[pool] : nullptr; }

void clear_rows(int from, int to) {
    for (int r = from; r < to; ++r) {
        table.rows[r].live = 0;
        table.rows[r].count = 0;
    }
}

// The text of a message in the current language, without its type digit.
std::string text_of(std::uint32_t id) {
    // The formatted text lies in a shared buffer that the next message overwrites; copying it lets
    // callers combine several texts in one expression.
    const char* t = MSG_pszFormate(EXE_pGetBibContexte(), id);
    return t ? t : "";
}

// Puts an entry first in a chain. The head's next link is still needed for the old first entry, so
// it changes last.
void link_after(Entry* e, int head, int k) {
    e[k].next = e[head].next;
    e[k].previous = static_cast<std::uint16_t>(head);
    e[e[head].next].previous = static_cast<std::uint16_t>(k);
    e[head].next = static_cast<std::uint16_t>(k);
}

// Puts an entry last in a chain: the used chain thus keeps its objects in order of allocation.
void link_before(Entry* e, int head, int k) {
    e[k].previous = e[head].previous;
    e[k].next = static_cast<std::uint16_t>(head);
    e[e[head].previous].next = static_cast<std::uint16_t>(k);
    e[head].previous = static_cast<std::uint16_t>(k);
}

void invalid_handle(int pool) { MEM_vErreurPool(67, text_of(67).c_str(), pool); }

} // namespace

void MEM_vErreurPool(int code, const char* detail, int pool) {
    std::string text = text_of(81) + "\n";
    text += "\n\n-->  ";
    // The code is shown only when no detail is given; otherwise the detail stands alone.
    text += detail ? std::string(detail) : text_of(77) + "  " + std::to_string(code);
    if (pool) {
        text += "\n\n" + text_of(76) + "  ";
        if (MEM_bPoolValide(pool)) {
            text.append(table.rows[pool].tag, strnlen(table.rows[pool].tag, 4));
        } else {
            char number[40];
            std::snprintf(number, sizeof number, "num\351ro >%ld<", static_cast<long>(pool));
            text += number;
        }
    }
    text += "\n\n";
    // The assembled text is passed as an argument of message 549, not as its format, so a percent
    // sign in a detail or tag is not taken as a conversion.
    MSG_bErreur(EXE_pGetBibContexte(), 549, text.c_str());
}

void MEM_vInitTablePools() {
    if (table.rows)
        return;
    table.rows = static_cast<Row*>(MEM_pAlloue(kRowStep * sizeof(Row), gmem::MoveableZero));
    // After a failure the rows stay null, and MEM_nCreePool then answers 0.
    if (!table.rows) {
        MEM_vErreurPool(72, text_of(72).c_str(), 0);
        return;
    }
    table.row_count = kRowStep;
    table.hint = 1;
    clear_rows(0, kRowStep);
}

void MEM_vTermineTablePools() {
    // A count other than 0 marks a pool that was not destroyed. It is reported while the table
    // still exists, because the message reads the pool's tag there.
    for (int r = 1; r < table.row_count; ++r)
        if (table.rows[r].count != 0)
            MEM_vErreurPool(80, text_of(80).c_str(), r);
    MEM_Libere(table.rows);
    table = PoolTable{};
}

win::BOOL MEM_bPoolValide(int pool) {
    return pool > 0 && pool < table.row_count && table.rows[pool].count != 0;
}

// Handles 0 and 1 are the chain heads and are refused, as are free entries, whose object is null.
win::BOOL MEM_bObjetValide(int pool, std::uint16_t handle) {
    Row* r = row_of(pool);
    return r && handle >= 2 && handle < r->count && r->entries[handle].object != nullptr;
}

void MEM_vChaineLibre(int pool, std::uint16_t entry) {
    if (Row* r = row_of(pool))
        link_after(r->entries, kFreeHead, entry);
}

void MEM_vChaineUtilise(int pool, std::uint16_t entry) {
    if (Row* r = row_of(pool))
        link_before(r->entries, kUsedHead, entry);
}

// The entry keeps its old links, so it must be put into one of the chains right after.
void MEM_vDechaine(int pool, std::uint16_t entry) {
    if (Row* r = row_of(pool)) {
        Entry* e = r->entries;
        e[e[entry].previous].next = e[entry].next;
        e[e[entry].next].previous = e[entry].previous;
    }
}

// Answers the new pool's number, or 0 on failure. Requests are brought into range first: 70000
// objects become 65532, and 0 or less becomes 20.
int MEM_nCreePool(int n) {
    if (!table.rows)
        return 0;
    if (n > kMostObjects)
        n = kMostObjects;
    if (n <= 0)
        n = 20;
    // A hint at the end of the table means that no row is free, so 20 more are added.
    if (table.hint >= table.row_count) {
        auto* grown = static_cast<Row*>(
            MEM_pRealloue(table.rows, (table.row_count + kRowStep) * sizeof(Row), gmem::FixedZero));
        if (!grown) {
            MEM_vErreurPool(0, text_of(0).c_str(), 0);
            return 0;
        }
        // The old table is replaced only after the reallocation succeeded; the new rows are
        // cleared before the row count makes them reachable.
        table.rows = grown;
        clear_rows(table.row_count, table.row_count + kRowStep);
        table.row_count += kRowStep;
    }
    int pool = table.hint;
    auto* entries = static_cast<Entry*>(MEM_pAlloue((n + 2) * sizeof(Entry), gmem::MoveableZero));
    if (!entries) {
        MEM_vErreurPool(72, text_of(72).c_str(), 0);
        return 0;
    }
    // The hint moves on only now that the entries exist, so a failed allocation leaves the row
    // free. It stops at the next free row, or at the row count, which makes the next creation
    // enlarge the table.
    do
        ++table.hint;
    while (table.hint < table.row_count && table.rows[table.hint].count != 0);
    Row& r = table.rows[pool];
    r.entries = entries;
    r.tag[0] = 0;
    r.count = static_cast<std::uint16_t>(n + 2);
    r.live = 0;
    entries[kFreeHead].next = entries[kFreeHead].previous = kFreeHead;
    entries[kUsedHead].next = entries[kUsedHead].previous = kUsedHead;
    // Each entry goes in front of the previous one, so handles come out from the top: a pool of 20
    // objects gives 21 first and 2 last.
    for (int k = 2; k < n + 2; ++k) {
        entries[k].object = nullptr;
        link_after(entries, kFreeHead, k);
    }
    r.heap = win::HeapCreate(win::HEAP_GENERATE_EXCEPTIONS, 8192, 0);
    return pool;
}

void MEM_vSetInfoPool(int pool, const char* tag) {
    Row* r = row_of(pool);
    if (!r) {
        MEM_vErreurPool(0, text_of(0).c_str(), pool);
        return;
    }
    std::memset(r->tag, 0, sizeof r->tag);
    if (tag)
        std::memcpy(r->tag, tag, strnlen(tag, sizeof r->tag));
}

// Gives back the row alone; entries and heap must already be released, as MEM_vDetruitPool does.
// Lowering the hint keeps it on the lowest free row: releasing row 3 with the hint at 7 sets it to
// 3.
void MEM_vLibereLignePool(int pool) {
    if (pool <= 0 || pool >= table.row_count)
        return;
    Row& r = table.rows[pool];
    r.live = 0;
    r.count = 0;
    if (table.hint > pool)
        table.hint = pool;
}

void MEM_vDetruitPool(int pool) {
    Row* r = row_of(pool);
    if (!r) {
        MEM_vErreurPool(0, text_of(0).c_str(), pool);
        return;
    }
    // The objects are found through the entries, so the entries may be released only after this
    // loop, and the heap last.
    for (int k = r->entries[kUsedHead].next; k != kUsedHead; k = r->entries[k].next)
        win::HeapFree(r->heap, 0, r->entries[k].object);
    MEM_Libere(r->entries);
    r->entries = nullptr;
    win::HeapDestroy(r->heap);
    r->heap = 0;
    MEM_vLibereLignePool(pool);
}

// The count is a number of entries with the two heads included, unlike the object count of
// MEM_nCreePool. A count outside 0-65535 becomes 65535, and a pool is not made smaller.
win::BOOL MEM_bAgranditPool(int pool, int count) {
    Row* r = row_of(pool);
    if (!r || r->count > 65534)
        return win::FALSE;
    if (count < 0 || count > 65535)
        count = 65535;
    int old = r->count;
    if (count <= old)
        return win::TRUE;
    auto* grown = static_cast<Entry*>(MEM_pRealloue(r->entries, count * sizeof(Entry), gmem::FixedZero));
    if (!grown)
        return win::FALSE;
    // The chains survive a move of the array because their links are indexes.
    r->entries = grown;
    for (int k = old; k < count; ++k) {
        grown[k].object = nullptr;
        link_after(grown, kFreeHead, k);
    }
    r->count = static_cast<std::uint16_t>(count);
    return win::TRUE;
}

std::uint16_t MEM_wAlloueObjet(int pool, std::uint32_t size) {
    Row* r = row_of(pool);
    if (!r)
        return 0;
    // An empty free chain adds 20 entries: a pool with 22 goes to 42, and handle 41 comes out
    // first. The row pointer stays valid, as only the entries are reallocated.
    if (r->entries[kFreeHead].next == kFreeHead && !MEM_bAgranditPool(pool, r->count + kEntryStep))
        return 0;
    int handle = r->entries[kFreeHead].next;
    if (handle < 2) {
        MEM_vErreurPool(0, "Objet invalide", pool);
        return 0;
    }
    if (r->entries[handle].object) {
        MEM_vErreurPool(0, "Objet d\351j\340 allou\351", pool);
        return 0;
    }
    // The object is made before its entry moves, so that a failure leaves
    // the entry free.
    void* object = win::HeapAlloc(r->heap, win::HEAP_ZERO_MEMORY | win::HEAP_GENERATE_EXCEPTIONS, size + 1);
    if (!object)
        return 0;
    MEM_vDechaine(pool, static_cast<std::uint16_t>(handle));
    MEM_vChaineUtilise(pool, static_cast<std::uint16_t>(handle));
    Entry& e = r->entries[handle];
    e.object = object;
    // Records the size asked for, without the extra byte allocated above. That byte gives even an
    // object of size 0 a non-null address, which the validity test needs.
    e.size = size;
    e.user = 0;
    ++r->live;
    return static_cast<std::uint16_t>(handle);
}

void MEM_vLibereObjet(int pool, std::uint16_t handle) {
    if (handle == 0)
        return;
    if (!MEM_bObjetValide(pool, handle))
        return invalid_handle(pool);
    Row* r = &table.rows[pool];
    Entry& e = r->entries[handle];
    if (!win::HeapFree(r->heap, 0, e.object))
        return invalid_handle(pool);
    // The object must be null before the entry is free again, since MEM_wAlloueObjet refuses a
    // free entry that still holds one.
    e.object = nullptr;
    MEM_vDechaine(pool, handle);
    MEM_vChaineLibre(pool, handle);
    if (r->live == 0)
        return invalid_handle(pool);
    --r->live;
}

void MEM_vRealloueObjet(int pool, std::uint16_t handle, std::uint32_t size) {
    if (!MEM_bObjetValide(pool, handle))
        return invalid_handle(pool);
    Row* r = &table.rows[pool];
    Entry& e = r->entries[handle];
    void* grown = win::HeapReAlloc(r->heap, win::HEAP_ZERO_MEMORY | win::HEAP_GENERATE_EXCEPTIONS, e.object, size);
    if (!grown)
        return invalid_handle(pool);
    // The object may have moved, so pointers obtained earlier from MEM_pGetObjet must be fetched
    // again; the handle stays the same.
    e.object = grown;
    e.size = size;
}

// Gives the destination handle the size and contents of the source, then frees the source handle.
// The answer is the destination, even after an error.
std::uint16_t MEM_vDeplaceObjet(int pool, std::uint16_t destination, std::uint16_t source) {
    if (destination == source)
        return destination;
    if (!MEM_bObjetValide(pool, source)) {
        invalid_handle(pool);
        return destination;
    }
    std::uint32_t size = table.rows[pool].entries[source].size;
    MEM_vRealloueObjet(pool, destination, size);
    // A wrong destination was already reported by the resize; stopping here leaves the source
    // untouched.
    if (!MEM_bObjetValide(pool, destination))
        return destination;
    // Both addresses are read after the resize, which may have moved the destination object.
    Entry* e = table.rows[pool].entries;
    std::memcpy(e[destination].object, e[source].object, size);
    MEM_vLibereObjet(pool, source);
    return destination;
}

std::uint32_t MEM_nTailleObjet(int pool, std::uint16_t handle) {
    if (handle == 0)
        return 0;
    if (!MEM_bObjetValide(pool, handle)) {
        invalid_handle(pool);
        return 0;
    }
    return table.rows[pool].entries[handle].size;
}

// Answers null without a message for a wrong pool or handle. Handles 0 and 1 pass the range test
// but also give null, since the heads hold no object.
void* MEM_pGetObjet(int pool, std::uint16_t handle) {
    Row* r = row_of(pool);
    return r && handle < r->count ? r->entries[handle].object : nullptr;
}

} // namespace qx
