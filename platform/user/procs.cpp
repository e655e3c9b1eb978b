// Window procedures named by 32-bit ids.
//
// Function pointers do not fit the 32-bit values of GetWindowLongA and
// SetWindowLongA, so those calls hand out an id per procedure, in a range no
// code address below 4 GiB reaches, and CallWindowProcA resolves ids as well
// as real pointers.
#include "user/state.h"

#include <unordered_map>
#include <vector>

namespace win::user {

namespace {
constexpr std::uint32_t first_id = 0xFFFF0001u;
struct Procs {
    std::vector<WNDPROC> by_id;
    std::unordered_map<WNDPROC, std::uint32_t> ids;
};
Procs& procs() {
    static Procs p;
    return p;
}
} // namespace

LONG proc_id(WNDPROC proc) {
    if (!proc)
        return 0;
    auto& p = procs();
    auto it = p.ids.find(proc);
    if (it != p.ids.end())
        return static_cast<LONG>(it->second);
    if (p.by_id.size() >= 0xFFFE)
        return 0;
    std::uint32_t id = first_id + static_cast<std::uint32_t>(p.by_id.size());
    p.by_id.push_back(proc);
    p.ids.emplace(proc, id);
    return static_cast<LONG>(id);
}

WNDPROC proc_from_value(LONG_PTR value) {
    auto v = static_cast<std::uint32_t>(value);
    if (static_cast<std::uint64_t>(static_cast<std::uintptr_t>(value)) == v ||
        static_cast<std::int64_t>(value) == static_cast<std::int32_t>(v)) {
        auto& p = procs();
        if (v >= first_id && v - first_id < p.by_id.size())
            return p.by_id[v - first_id];
    }
    return reinterpret_cast<WNDPROC>(value);
}

} // namespace win::user
