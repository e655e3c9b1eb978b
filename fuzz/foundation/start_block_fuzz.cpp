// Fuzz target over start parameter blocks: the reader never goes past the
// block, and a block it accepts names modules of at most 12 characters and
// registers each library in the slot of its number.
#include "foundation/start_block.h"
#include "language/registry/library_registry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qx::ModuleEntree entries[qx::kNbModules] = {};
    qx::MODULEENTREE table{};
    table.entries = entries;
    qx::QRINTERF_bInitTable(0);
    const int answer = qx::EXE_nLitBlocDemarrage(data, size, &table);
    if (answer == qx::bloc::Lu) {
        if (table.count != qx::kNbModules || qx::EXE_nTailleBlocDemarrage(data, size) == 0)
            std::abort();
        for (const auto& e : entries)
            if (std::memchr(e.name, 0, sizeof e.name) == nullptr) std::abort();
        // Every library the block registers sits in the slot of its number.
        const qx::TABLELIB* libraries = qx::QRINTERF_pGetTable();
        if (!libraries || libraries->slot_count > qx::libnum::kHighest + 1)
            std::abort();
        for (std::uint16_t n = 0; n < libraries->slot_count; ++n) {
            const qx::LIBRAIRIE& slot = libraries->slots[n];
            if (slot.file[0] && slot.number != n) std::abort();
        }
    }
    return 0;
}
