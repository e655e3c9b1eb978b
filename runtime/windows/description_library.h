// The window-description library (module 9, "QX553QXW.DLL"): loaded by name
// with its entry points, started with the module table and ended with the
// instance. The runtime parses no description itself.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// Entry points fetched by name, in table order.
extern const char* const kEntreesDescription[];
extern const std::size_t kNbEntreesDescription;

// The handles that the library's module start fills.
struct DescriptionHandles {
    std::uint32_t mode, language, classes, library, other;
};

// Loads the library and its entries, then starts its instance with the module
// table; FALSE when the file, an entry or the start is missing.
win::BOOL FEN_bChargeModuleDescription(const char* file);
// Loads the library and starts its module, code layer and run modes.
win::BOOL FEN_bDebutProjetDescription(win::HMODULE process_module, win::BOOL test_mode);
void FEN_vFinDescription();
// The entry of a name, or nullptr when the library is not loaded.
void* FEN_pEntreeDescription(const char* name);
const DescriptionHandles& FEN_HandlesDescription();

// Byte layout of the module start block.
namespace bloc_module {
constexpr std::size_t Taille = 548, Version = 0, Processus = 2, Texte1 = 6, Texte2 = 267,
                      Handles = 528;
constexpr std::uint16_t ValeurVersion = 14;
} // namespace bloc_module

} // namespace qx
