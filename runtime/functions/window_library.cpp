// The window library's command entry and the storage of its predefined
// variables.

#include "functions/window_library.h"

#include "foundation/memory.h"

#include <cstring>

namespace qx {

namespace {

// hWnd, wMessage, wParam, lParam, Apres, Retour (21), Type (4), Nom (31),
// AccepteFinSession (21).
constexpr std::size_t kOffsets[9] = {0, 4, 8, 12, 16, 18, 39, 43, 74};
constexpr std::size_t kStorageSize = 95;

struct WindowLibraryState {
    std::uint8_t* variables = nullptr; // bound and cleared by command 11, freed by command 2
};
WindowLibraryState window_lib;

std::uintptr_t bind_variables() {
    if (!window_lib.variables)
        window_lib.variables = static_cast<std::uint8_t*>(MEM_pAlloue(kStorageSize, gmem::MoveableZero));
    if (!window_lib.variables)
        return 0;
    std::memset(window_lib.variables, 0, kStorageSize);
    for (std::uint16_t i = 0; i < kQrbib3NbVariables; ++i)
        kQrbib3Variables[i].d.storage = window_lib.variables + kOffsets[i];
    return 1;
}

void free_variables() {
    MEM_Libere(window_lib.variables);
    window_lib.variables = nullptr;
    for (std::uint16_t i = 0; i < kQrbib3NbVariables; ++i)
        kQrbib3Variables[i].d.storage = nullptr;
}

} // namespace

win::BOOL QRBIB3_bSansEffet(CADREAPPEL*) { return win::FALSE; }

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
