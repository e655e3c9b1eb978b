// Fuzz target over start parameter blocks: the reader never goes past the
// block, and a block it accepts names modules of at most 12 characters.
#include "foundation/start_block.h"
#include "language/pending.h"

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
        for (int i = 0; i < qx::QRINTERF_nNbEnregistrements(); ++i)
            if (qx::QRINTERF_Enregistrement(i).number >= 20) std::abort();
    }
    return 0;
}
