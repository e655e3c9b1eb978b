// The extent of a compiled block from its header, for those that hand out
// or receive blocks whose length they must check (the window-description
// library and the window engine).
#pragma once

#include "language/vm/procedure.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qx {

// The bytes a compiled block spans: up to the end of its furthest area; 0
// when an area lies beyond the `size` bytes the block has (a damaged block).
inline std::size_t VM_nEtendueBloc(const std::uint8_t* b, std::size_t size) {
    if (size < header::MinSize)
        return 0;
    std::size_t end = header::MinSize;
    const auto area = [&](std::size_t at, std::size_t extra) {
        const std::size_t offset = bytes::get_u16(b, at);
        if (!offset)
            return true;
        if (offset + 2 > size)
            return false;
        end = std::max(end, offset + extra + bytes::get_u16(b, offset));
        return end <= size;
    };
    for (std::size_t at : {header::Locals, header::Code, header::Names})
        if (!area(at, 2))
            return 0;
    for (std::size_t at : {header::Lines, header::ClassList})
        if (!area(at, 0))
            return 0;
    return end;
}

} // namespace qx
