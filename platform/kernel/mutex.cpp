/*
 * Provides recursive mutexes with Windows handles and optional names, built on a standard mutex
 * and condition variable. The registry maps handles to shared objects and names to weak
 * references, so a name alone does not keep its mutex alive. Threads list the mutexes they take,
 * and when a thread ends, those it still owns become free and abandoned. The registry lock guards
 * the two maps, while the lock in each object guards its owner, depth and abandoned mark.
 */
#include "win/mutex.h"

#include "layer/handle_table.h"
#include "win/last_error.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace win {

namespace {

struct MutexObject;
void note_owned(const std::shared_ptr<MutexObject>& m);

struct MutexObject : std::enable_shared_from_this<MutexObject> {
    std::mutex lock;
    std::condition_variable freed;
    std::thread::id owner;
    unsigned depth = 0;
    bool abandoned = false; // its owner thread ended without releasing it
    std::string name;

    DWORD wait(DWORD timeout_ms) {
        std::unique_lock g(lock);
        auto me = std::this_thread::get_id();
        // The owner passes at once: its second wait raises depth to 2, and two releases are then
        // needed before another thread can enter.
        auto free_or_mine = [&] { return depth == 0 || owner == me; };
        if (timeout_ms == INFINITE)
            freed.wait(g, free_or_mine);
        else if (!freed.wait_for(g, std::chrono::milliseconds(timeout_ms), free_or_mine))
            return WAIT_TIMEOUT;
        owner = me;
        // Only the step from free to owned is noted; deeper waits by the same thread are already
        // covered.
        if (++depth == 1) note_owned(shared_from_this());
        // The mutex is taken in this case too. The mark is cleared, so only one waiter is told.
        if (abandoned) {
            abandoned = false;
            return WAIT_ABANDONED;
        }
        return WAIT_OBJECT_0;
    }

    bool release() {
        std::lock_guard g(lock);
        if (depth == 0 || owner != std::this_thread::get_id()) return false;
        if (--depth == 0) {
            owner = {};
            freed.notify_one();
        }
        return true;
    }

    // Called when thread `who` ends: a mutex it still owns becomes free and
    // abandoned, and its next owner is told so.
    void abandon(std::thread::id who) {
        std::lock_guard g(lock);
        // The thread's list may still name mutexes it released or that another thread now owns;
        // those are left alone.
        if (depth == 0 || owner != who) return;
        depth = 0;
        owner = {};
        abandoned = true;
        freed.notify_one();
    }
};

// The mutexes a thread has taken, abandoned when it ends.
struct OwnedByThread {
    std::vector<std::weak_ptr<MutexObject>> mutexes;
    ~OwnedByThread() {
        auto me = std::this_thread::get_id();
        for (auto& w : mutexes)
            if (auto m = w.lock()) m->abandon(me);
    }
};

void note_owned(const std::shared_ptr<MutexObject>& m) {
    // Its destructor runs when the thread ends and does the abandoning. Weak references keep the
    // list from holding closed mutexes alive, and expired ones are dropped on each new entry.
    thread_local OwnedByThread owned;
    std::erase_if(owned.mutexes, [](const std::weak_ptr<MutexObject>& w) { return w.expired(); });
    for (auto& w : owned.mutexes)
        if (w.lock() == m) return;
    owned.mutexes.push_back(m);
}

struct Registry {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<MutexObject>> by_name;
    std::map<HANDLE, std::shared_ptr<MutexObject>> handles;
};

Registry& registry() {
    static Registry r;
    return r;
}

// A new handle to the object, closable and waitable.
HANDLE open_handle(Registry& r, const std::shared_ptr<MutexObject>& m) {
    HANDLE h = next_handle_id();
    r.handles[h] = m;
    register_waitable(h, [m](DWORD timeout) { return m->wait(timeout); });
    register_closable(h, [h] {
        auto& reg = registry();
        std::lock_guard g(reg.lock);
        auto it = reg.handles.find(h);
        if (it == reg.handles.end()) return FALSE;
        // Copied first, because erasing the handle may destroy the object.
        std::string name = it->second->name;
        reg.handles.erase(it);
        auto n = reg.by_name.find(name);
        // The name goes only when the object is gone; another handle to it, for instance, keeps
        // both.
        if (n != reg.by_name.end() && n->second.expired()) reg.by_name.erase(n);
        return TRUE;
    });
    return h;
}

} // namespace

HANDLE CreateMutexA(const void*, BOOL initial_owner, LPCSTR name) {
    auto& r = registry();
    std::shared_ptr<MutexObject> m;
    bool existed = false;
    {
        std::lock_guard g(r.lock);
        std::string key = name ? name : "";
        if (!key.empty()) {
            auto it = r.by_name.find(key);
            // lock() gives null for a mutex that no longer exists, and a new one then takes over
            // the name.
            if (it != r.by_name.end()) m = it->second.lock();
        }
        existed = m != nullptr;
        if (!m) {
            m = std::make_shared<MutexObject>();
            m->name = key;
            if (!key.empty()) r.by_name[key] = m;
        }
    }
    // An existing mutex is not taken even when ownership was asked for; the caller sees
    // ERROR_ALREADY_EXISTS and has to wait for it.
    if (initial_owner && !existed) m->wait(0);
    HANDLE h;
    {
        std::lock_guard g(r.lock);
        h = open_handle(r, m);
    }
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    std::shared_ptr<MutexObject> m;
    if (name && *name) {
        auto it = r.by_name.find(name);
        if (it != r.by_name.end()) m = it->second.lock();
    }
    if (!m) {
        SetLastError(name && *name ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return 0;
    }
    return open_handle(r, m);
}

BOOL ReleaseMutex(HANDLE h) {
    // This copy keeps the object alive if another thread closes the handle before the release is
    // done.
    std::shared_ptr<MutexObject> m;
    {
        auto& r = registry();
        std::lock_guard g(r.lock);
        auto it = r.handles.find(h);
        if (it != r.handles.end()) m = it->second;
    }
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!m->release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

} // namespace win
