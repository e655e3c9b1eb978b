// The window library's command entry and the storage of its predefined
// variables.

#include "functions/window_library.h"

#include "foundation/memory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {

namespace {

// hWnd, wMessage, wParam, lParam, Apres, Retour (21), Type (4), Nom (31),
// AccepteFinSession (21).
constexpr std::size_t kOffsets[9] = {0, 4, 8, 12, 16, 18, 39, 43, 74};
// The last variable starts at offset 74 and takes 21 bytes, so the block ends at 74 + 21 = 95.
constexpr std::size_t kStorageSize = 95;

// An argument made text: at most 300 characters.
constexpr std::size_t kTexteArgument = 301;

struct WindowLibraryState {
    std::uint8_t* variables = nullptr; // bound and cleared by command 11, freed by command 2
};
WindowLibraryState window_lib;

// The block is allocated once and reused: binding again zeroes the same memory, so the addresses
// already in the variable records stay good. When the allocation fails, the answer is 0 and the
// records are left untouched.
std::uintptr_t bind_variables() {
    if (!window_lib.variables)
        window_lib.variables = static_cast<std::uint8_t*>(MEM_pAlloue(kStorageSize, gmem::MoveableZero));
    if (!window_lib.variables)
        return 0;
    std::memset(window_lib.variables, 0, kStorageSize);
    // The table's order must follow kOffsets, and its count must not exceed the nine offsets.
    for (std::uint16_t i = 0; i < kQrbib3NbVariables; ++i)
        kQrbib3Variables[i].d.storage = window_lib.variables + kOffsets[i];
    return 1;
}

// The records lose their addresses along with the block, so none points into freed memory; a later
// bind allocates a new one.
void free_variables() {
    MEM_Libere(window_lib.variables);
    window_lib.variables = nullptr;
    for (std::uint16_t i = 0; i < kQrbib3NbVariables; ++i)
        kQrbib3Variables[i].d.storage = nullptr;
}

} // namespace

win::BOOL QRBIB3_bSansEffet(CADREAPPEL*) { return win::FALSE; }

char* QRBIB3_pszTexteArguments(CADREAPPEL* f, int first) {
    std::uint32_t capacity = 0;
    auto* out = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
    if (!out || capacity == 0)
        return nullptr;
    // Emptied before the checks below, so a null answer leaves an empty text in the result buffer.
    out[0] = 0;
    const int last = cadre_u16(f, cadre::LastArgument);
    if (last < first)
        return nullptr;
    std::string joined;
    for (int n = first; n <= last; ++n) {
        char value[kTexteArgument];
        if (!QRINTERF_bTexteParametre(f, n, value, sizeof value))
            return nullptr;
        joined.append(value, strnlen(value, sizeof value));
        joined += "\r\n";
    }
    // One byte is kept for the NUL; a capacity of 0, already refused above, would wrap here. With
    // capacity 10, "abc" and "defgh" join to 12 bytes: 9 are copied and the NUL goes to out[9].
    const std::size_t kept = std::min<std::size_t>(joined.size(), capacity - 1);
    std::memcpy(out, joined.data(), kept);
    out[kept] = 0;
    return out;
}

} // namespace qx

extern "C" std::uintptr_t QRBIB3_bCommande(std::int16_t command, std::uintptr_t value, void* block) {
    using namespace qx;
    switch (command) {
    case libcmd::Open:
        if (block)
            static_cast<LIBRAIRIE*>(block)->context = nullptr;
        return 1;
    case libcmd::Close:
        free_variables();
        return 1;
    case libcmd::Describe:
        return QRLIB_bDecrit(block, kQrbib3Tables, libnum::Window, "c:\\qlibib3.txt", 100, 102);
    case libcmd::BindVariables:
        return bind_variables();
    default:
        return QRLIB_bCommandeCommune(kQrbib3Tables, command, value, block);
    }
}
