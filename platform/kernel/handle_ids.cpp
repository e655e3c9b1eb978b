#include "layer/handle_table.h"

#include <atomic>

namespace win {

HANDLE next_handle_id() {
    // Ids step by 4 like the system's own handles (the low bits stay clear)
    // and run from 0x1000 up to 2^31 before they wrap. Tables of several kinds
    // take ids under their own locks, so the counter itself is atomic.
    constexpr std::uint32_t first = 0x1000, span = (0x80000000u - first) / 4;
    static std::atomic<std::uint32_t> issued{0};
    std::uint32_t n = issued.fetch_add(1, std::memory_order_relaxed);
    return first + (n % span) * 4;
}

namespace {
std::atomic<std::ptrdiff_t> live{0};
}

std::size_t live_handle_count() {
    return static_cast<std::size_t>(live.load(std::memory_order_relaxed));
}

void note_live_handles(std::ptrdiff_t delta) {
    live.fetch_add(delta, std::memory_order_relaxed);
}

} // namespace win
