/*
 * Maps each handle to the functions that close it and wait on it. The two register functions fill
 * in an entry in either order; CloseHandle takes the entry out and runs its close function, while
 * WaitForSingleObject runs a copy of its wait function. One mutex guards the map, but the stored
 * functions run after it is released.
 */
#include "win/kernel_object.h"

#include "win/last_error.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace win {

namespace {

struct Entry {
    CloseFunction close;
    WaitFunction wait;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<HANDLE, Entry> entries;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void register_closable(HANDLE h, CloseFunction close) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    // Indexing creates the entry if needed and leaves a wait function registered earlier in place.
    r.entries[h].close = std::move(close);
}

void register_waitable(HANDLE h, WaitFunction wait) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    r.entries[h].wait = std::move(wait);
}

// Drops the entry without running its close function.
bool unregister_closable(HANDLE h) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    return r.entries.erase(h) != 0;
}

bool is_kernel_object(HANDLE h) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    return r.entries.count(h) != 0;
}

BOOL CloseHandle(HANDLE h) {
    Entry e;
    {
        auto& r = registry();
        std::lock_guard g(r.lock);
        auto it = r.entries.find(h);
        if (it == r.entries.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Taken and erased under one lock, so if two threads close the same handle, only one runs
        // the close function.
        e = std::move(it->second);
        r.entries.erase(it);
    }
    // Run outside the lock: a close function may itself register or close.
    return e.close ? e.close() : TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD timeout_ms) {
    WaitFunction wait;
    {
        auto& r = registry();
        std::lock_guard g(r.lock);
        auto it = r.entries.find(h);
        // Copied so that a CloseHandle on another thread can erase the entry while this wait is
        // still running.
        if (it != r.entries.end()) wait = it->second.wait;
    }
    // A handle registered only as closable ends here too, just like an unknown one.
    if (!wait) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return wait(timeout_ms);
}

} // namespace win
