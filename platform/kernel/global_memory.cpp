// Global memory over the low arena: a table of blocks by handle and a
// registry from each block's address back to its handle.
#include "win/memory.h"

#include "kernel/memory_faults.h"
#include "layer/arena.h"
#include "layer/handle_table.h"
#include "win/last_error.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace win {

namespace {

// GlobalAlloc and GlobalReAlloc set discardable only on a moveable block, and a fixed block keeps
// locks at 0 because GlobalLock counts only moveable ones.
struct GlobalBlock {
    void* data = nullptr; // nullptr while discarded
    SIZE_T size = 0;
    bool moveable = false;
    bool discardable = false;
    bool shared = false;
    UINT locks = 0;
};

// One mutex guards both the table and the address map. find and set_data expect it to be held
// already, and since std::mutex is not recursive, code holding it must not call the public
// functions below.
struct Globals {
    std::mutex mutex;
    HandleTable<GlobalBlock> blocks;
    std::unordered_map<const void*, HGLOBAL> by_data;

    GlobalBlock* find(HGLOBAL h) {
        GlobalBlock* b = blocks.get(h);
        if (!b)
            SetLastError(ERROR_INVALID_HANDLE);
        return b;
    }

    // Changes the record and the map together but never touches arena memory, which stays the
    // caller's job. The old key goes first, while b.data still names it. Passing the same address
    // again also works: its entry is erased and then put back.
    void set_data(HGLOBAL h, GlobalBlock& b, void* data) {
        if (b.data)
            by_data.erase(b.data);
        b.data = data;
        if (data)
            by_data[data] = h;
    }
};

Globals& globals() {
    static Globals* g = new Globals; // lives until the process ends
    return *g;
}

HGLOBAL out_of_memory() {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    // Checked before anything is built, so a failure here leaves the table unchanged.
    if (detail::allocation_should_fail())
        return out_of_memory();
    auto block = std::make_unique<GlobalBlock>();
    block->moveable = flags & GMEM_MOVEABLE;
    block->discardable = block->moveable && (flags & GMEM_DISCARDABLE);
    block->shared = flags & GMEM_SHARE;
    void* data = nullptr;
    // A moveable block of no bytes starts discarded.
    if (!block->moveable || bytes != 0) {
        // A fixed block asks the arena for an address even when bytes is 0, whereas GMEM_MOVEABLE
        // with 0 bytes skips this and keeps data null.
        data = (flags & GMEM_NOZEROFILL) ? arena::alloc_for_overwrite(bytes) : arena::alloc(bytes);
        if (!data)
            return out_of_memory();
    }
    block->size = bytes;
    // Taken before the move empties the unique_ptr. The block itself stays where it is, and
    // set_data can only run once add has produced the handle.
    GlobalBlock* b = block.get();
    HGLOBAL h = g.blocks.add(std::move(block));
    g.set_data(h, *b, data);
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    GlobalBlock* b = g.find(h);
    if (!b)
        return 0;
    // GMEM_MODIFY changes attributes only: bytes is ignored and the memory stays put. A fixed
    // block can become moveable but not the reverse, and leaving out GMEM_DISCARDABLE clears that
    // attribute on a moveable block.
    if (flags & GMEM_MODIFY) {
        if ((flags & GMEM_MOVEABLE) && !b->moveable) {
            b->moveable = true;
            b->locks = 0;
        }
        if (b->moveable)
            b->discardable = flags & GMEM_DISCARDABLE;
        return h;
    }
    if (bytes == 0 && b->moveable && (flags & GMEM_MOVEABLE)) {
        // Discarding: the handle stays, the memory goes.
        if (b->locks) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Saved first because set_data clears b->data, and the address must leave the map before
        // the arena can hand it out again.
        void* old = b->data;
        g.set_data(h, *b, nullptr);
        arena::free(old);
        b->size = 0;
        return h;
    }
    if (detail::allocation_should_fail())
        return out_of_memory();
    if (!b->data) {
        void* data = arena::alloc(bytes);
        if (!data)
            return out_of_memory();
        g.set_data(h, *b, data);
    } else if ((b->moveable && b->locks == 0) || (flags & GMEM_MOVEABLE)) {
        // Reached by an unlocked moveable block, or by any block with memory when the caller
        // passes GMEM_MOVEABLE, even if it is locked or fixed. The handle stays the same though
        // the address may change.
        void* data = arena::realloc(b->data, bytes);
        if (!data)
            return out_of_memory();
        g.set_data(h, *b, data); // the old address, freed when moved, is only a key
    } else if (!arena::resize_in_place(b->data, bytes)) {
        // The block is fixed or locked and the caller did not allow a move, so its address must
        // hold: either it is resized where it lies or the call fails with the recorded size
        // unchanged.
        return out_of_memory();
    }
    b->size = bytes;
    return h;
}

LPVOID GlobalLock(HGLOBAL h) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    GlobalBlock* b = g.find(h);
    if (!b || !b->data)
        return nullptr;
    if (b->moveable)
        ++b->locks;
    return b->data;
}

// FALSE does not by itself mean failure; the last error tells which. After two locks, the first
// unlock leaves 1 and returns TRUE, the second reaches 0 and returns FALSE with ERROR_SUCCESS, and
// a third returns FALSE with ERROR_NOT_LOCKED.
BOOL GlobalUnlock(HGLOBAL h) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    GlobalBlock* b = g.find(h);
    if (!b)
        return FALSE;
    if (!b->moveable) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks)
        return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL h) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    GlobalBlock* b = g.find(h);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL h) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    GlobalBlock* b = g.find(h);
    if (!b)
        return GMEM_INVALID_HANDLE;
    // Capped so that a large lock count cannot spill into the flag bits added below.
    UINT f = std::min<UINT>(b->locks, GMEM_LOCKCOUNT);
    if (b->discardable)
        f |= GMEM_DISCARDABLE;
    if (b->moveable && !b->data)
        f |= GMEM_DISCARDED;
    if (b->shared)
        f |= GMEM_SHARE;
    return f;
}

// Returns 0 on success and the handle itself on failure. The lock count is not consulted.
HGLOBAL GlobalFree(HGLOBAL h) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    GlobalBlock* b = g.find(h);
    if (!b)
        return h;
    // Read before the erase, which destroys the block that b points to.
    void* data = b->data;
    g.set_data(h, *b, nullptr);
    g.blocks.erase(h);
    arena::free(data);
    return 0;
}

HGLOBAL GlobalHandle(LPCVOID p) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    auto it = p ? g.by_data.find(p) : g.by_data.end();
    if (it != g.by_data.end()) {
        GlobalBlock* b = g.blocks.get(it->second);
        // Only the exact start address of a block is found. An unlocked moveable block is refused
        // because its address may change at the next GlobalReAlloc.
        if (b && (!b->moveable || b->locks))
            return it->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

// Discarded blocks count too, since their handles are still in the table.
std::size_t global_blocks_live() {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    return g.blocks.size();
}

} // namespace win
