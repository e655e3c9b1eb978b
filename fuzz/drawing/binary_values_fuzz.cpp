// Fuzz target over binary values: the bytes as a moveable global block,
// resolved (there is no database engine, so a deferred block stays), copied,
// and its data locked and read whole.
#include "drawing/binary_values.h"
#include "win/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE, size ? size : 1);
    if (!block)
        return 0;
    if (size)
        std::memcpy(win::GlobalLock(block), data, size);
    win::GlobalUnlock(block);
    qx::BIN_nResoutGlobal(&block);
    win::HGLOBAL copy = 0;
    qx::BIN_hCopieGlobal(block, &copy);
    std::uint32_t n = 0;
    if (const std::uint8_t* bytes = qx::BIN_pVerrouilleDonnees(&block, &n)) {
        volatile std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < n; ++i)
            sum = sum + bytes[i];
        qx::BIN_nDeverrouille(block);
    }
    win::GlobalFree(copy);
    win::GlobalFree(block);
    return 0;
}
