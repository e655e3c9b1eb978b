// Checks shared by the memory tests.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns true for n = 0 without reading p.
inline bool all_zero(const void* p, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

// The end is exclusive, so a block finishing exactly at 4 GiB passes.
inline bool below_4gib(const void* p, std::size_t n = 0) {
    return reinterpret_cast<std::uintptr_t>(p) + n <= (std::uintptr_t(1) << 32);
}
