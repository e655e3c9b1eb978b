// Heaps over the low arena: each heap knows its blocks, so that a foreign
// pointer is refused and HeapDestroy frees them all.
#include "win/heap.h"

#include "kernel/memory_faults.h"
#include "layer/arena.h"
#include "layer/handle_table.h"
#include "win/last_error.h"

#include <mutex>
#include <unordered_set>

namespace win {

namespace {

// The set holds the start address of each block, and bytes is the running total that may_grow
// compares with the cap; it is kept up even when there is no cap.
struct Heap {
    std::unordered_set<void*> blocks;
    SIZE_T maximum = 0; // 0: no cap
    SIZE_T bytes = 0;
};

// The mutex guards the table, every heap in it and process, which stays 0 until the first
// GetProcessHeap call.
struct Heaps {
    std::mutex mutex;
    HandleTable<Heap> table;
    HANDLE process = 0;

    Heap* find(HANDLE h) {
        Heap* heap = table.get(h);
        if (!heap)
            SetLastError(ERROR_INVALID_HANDLE);
        return heap;
    }
    // The heap of h when mem is one of its blocks.
    Heap* find(HANDLE h, const void* mem) {
        Heap* heap = find(h);
        // A bad handle and a foreign pointer give different errors. The cast only matches the
        // set's key type; nothing is written through mem.
        if (heap && !heap->blocks.count(const_cast<void*>(mem))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return heap;
    }
};

Heaps& heaps() {
    static Heaps* h = new Heaps; // lives until the process ends
    return *h;
}

// False, with the last error set, when `grow` more bytes must not be had.
bool may_grow(const Heap& heap, SIZE_T grow) {
    // Compares with the room left instead of adding, so a huge request cannot wrap round. With a
    // maximum of 1000 and 900 in use, 100 more passes and 101 is refused. This relies on bytes not
    // exceeding maximum.
    if ((heap.maximum && grow > heap.maximum - heap.bytes) || detail::allocation_should_fail()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

} // namespace

// The flags and the initial size are ignored; only the cap is kept.
HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T maximum_size) {
    Heaps& hs = heaps();
    std::lock_guard lock(hs.mutex);
    auto [h, heap] = hs.table.emplace();
    heap->maximum = maximum_size;
    return h;
}

BOOL HeapDestroy(HANDLE h) {
    Heaps& hs = heaps();
    std::lock_guard lock(hs.mutex);
    Heap* heap = hs.find(h);
    if (!heap)
        return FALSE;
    // The process heap cannot be destroyed, or hs.process would go on naming an erased handle.
    if (h == hs.process) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The memory must go before the table entry, because erasing the entry destroys the list of
    // blocks.
    for (void* p : heap->blocks)
        arena::free(p);
    hs.table.erase(h);
    return TRUE;
}

LPVOID HeapAlloc(HANDLE h, DWORD, SIZE_T bytes) {
    Heaps& hs = heaps();
    std::lock_guard lock(hs.mutex);
    Heap* heap = hs.find(h);
    if (!heap || !may_grow(*heap, bytes))
        return nullptr;
    void* p = arena::alloc(bytes);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    heap->blocks.insert(p);
    heap->bytes += bytes;
    return p;
}

LPVOID HeapReAlloc(HANDLE h, DWORD flags, LPVOID mem, SIZE_T bytes) {
    Heaps& hs = heaps();
    std::lock_guard lock(hs.mutex);
    Heap* heap = hs.find(h, mem);
    if (!heap)
        return nullptr;
    // Read before the resize, after which mem may no longer be a valid block. Only growth is
    // checked against the cap, and only by the difference, so shrinking skips may_grow.
    SIZE_T old = arena::size_of(mem);
    if (bytes > old && !may_grow(*heap, bytes - old))
        return nullptr;
    void* p = mem;
    if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
        if (!arena::resize_in_place(mem, bytes))
            p = nullptr;
    } else {
        p = arena::realloc(mem, bytes);
    }
    // On failure the set and the total are left as they were.
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Erasing before inserting also suits a block that did not move. For the total, 900 in use
    // with a block going from 100 to 40 gives 840.
    heap->blocks.erase(mem);
    heap->blocks.insert(p);
    heap->bytes = heap->bytes - old + bytes;
    return p;
}

BOOL HeapFree(HANDLE h, DWORD, LPVOID mem) {
    // Null succeeds before the handle is even looked up.
    if (!mem)
        return TRUE;
    Heaps& hs = heaps();
    std::lock_guard lock(hs.mutex);
    Heap* heap = hs.find(h, mem);
    if (!heap)
        return FALSE;
    heap->bytes -= arena::size_of(mem);
    heap->blocks.erase(mem);
    arena::free(mem);
    return TRUE;
}

SIZE_T HeapSize(HANDLE h, DWORD, LPCVOID mem) {
    Heaps& hs = heaps();
    std::lock_guard lock(hs.mutex);
    // The largest SIZE_T value marks failure, which leaves 0 free to be a real size.
    if (!hs.find(h, mem))
        return static_cast<SIZE_T>(-1);
    return arena::size_of(mem);
}

HANDLE GetProcessHeap() {
    Heaps& hs = heaps();
    std::lock_guard lock(hs.mutex);
    // Created on first use under the lock, so two threads cannot make two process heaps. Its
    // maximum stays 0, meaning no cap.
    if (!hs.process)
        hs.process = hs.table.emplace().first;
    return hs.process;
}

std::size_t heap_blocks_live(HANDLE h) {
    Heaps& hs = heaps();
    std::lock_guard lock(hs.mutex);
    // Uses the table directly instead of find, so an unknown handle gives 0 and leaves the last
    // error alone.
    Heap* heap = hs.table.get(h);
    return heap ? heap->blocks.size() : 0;
}

} // namespace win
