// Table of live objects named by 32-bit handles.
//
// Every table of the platform layer draws its ids from one counter, so that a
// handle of one kind is never a valid handle of another kind, and a closed
// handle is not handed out again soon (the counter runs through half a
// billion values before it wraps).
#pragma once

#include "win/types.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

namespace win {

// Next handle value from the layer-wide counter; never 0 nor INVALID_HANDLE_VALUE.
HANDLE next_handle_id();

// Handles live in all the layer's tables together (what a run leaves behind
// shows here), and the tables' count keeping.
std::size_t live_handle_count();
void note_live_handles(std::ptrdiff_t delta);

template <class T> class HandleTable {
public:
    // Takes ownership of obj and answers its new handle.
    HANDLE add(std::unique_ptr<T> obj) {
        HANDLE h = next_handle_id();
        while (items_.count(h))
            h = next_handle_id();
        items_.emplace(h, std::move(obj));
        note_live_handles(1);
        return h;
    }
    template <class... A> std::pair<HANDLE, T*> emplace(A&&... args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = p.get();
        return {add(std::move(p)), raw};
    }
    // The live object of h, or nullptr.
    T* get(HANDLE h) const {
        auto it = items_.find(h);
        return it == items_.end() ? nullptr : it->second.get();
    }
    bool contains(HANDLE h) const { return items_.count(h) != 0; }
    // Removes h and answers its object (empty when h was not live).
    std::unique_ptr<T> take(HANDLE h) {
        auto it = items_.find(h);
        if (it == items_.end())
            return nullptr;
        auto p = std::move(it->second);
        items_.erase(it);
        note_live_handles(-1);
        return p;
    }
    bool erase(HANDLE h) {
        if (items_.erase(h) == 0) return false;
        note_live_handles(-1);
        return true;
    }
    std::size_t size() const { return items_.size(); }
    void clear() {
        note_live_handles(-static_cast<std::ptrdiff_t>(items_.size()));
        items_.clear();
    }
    ~HandleTable() { note_live_handles(-static_cast<std::ptrdiff_t>(items_.size())); }
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    template <class F> void for_each(F&& f) const {
        for (auto& [h, p] : items_)
            f(h, *p);
    }

private:
    std::unordered_map<HANDLE, std::unique_ptr<T>> items_;
};

} // namespace win
