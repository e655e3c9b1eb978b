// Which records of a window's overlap array belong to a field or to the
// window itself: `count` contiguous records from index `first`.
#pragma once

#include <cstdint>

namespace qx {

struct ENTETECHEVAUCHEMENTS {
    std::uint16_t count;
    std::uint16_t first;
};

} // namespace qx
