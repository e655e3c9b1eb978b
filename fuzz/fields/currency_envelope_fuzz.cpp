// Fuzz target over the currency table's envelope, as the library's resource
// or a saved file gives it: a key length, then the envelope. The envelope is
// copied into a buffer of exactly its size, so any read past it is caught.
#include "fields/currency_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* const keys[] = {"", "k", "fourteen-chars"};
    const char* key = keys[data[0] % 3];
    std::vector<std::uint8_t> envelope(data + 1, data + size);
    qx::EURO_nChargeEnveloppe(envelope.data(), envelope.size(), key);
    for (std::uint16_t i = 0; i < qx::EURO_nNbMonnaies(); ++i) {
        const char* name = qx::EURO_pszGetNom(i, 0);
        if (!name) __builtin_trap();
        qx::EURO_lGetTaux(i, 0);
        volatile std::size_t n = strnlen(name, qx::kLongueurNomMonnaie);
        (void)n;
    }
    qx::EURO_vVideTable();
    return 0;
}
