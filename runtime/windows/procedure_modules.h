// Compiled code the application loads while a project runs: procedure
// modules, whose procedures join the project's (a table of 100 slots), and
// compiled components, whose classes join the language's.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Answers of EXE_nChargeModule and EXE_nDechargeModule.
namespace charge_module {
constexpr std::int16_t Fait = 0, SansProjet = 1, TablePleine = 2, Introuvable = 3, EchecChargement = 4,
                       Vide = 5;
}
namespace decharge_module {
constexpr std::int16_t Fait = 0, SansProjet = 1, AucunModule = 2, Introuvable = 3;
}
constexpr int kNbModulesMax = 100;

// Loads the procedure module `name`: the name itself when it has an
// extension, else "NAME.QXW", found in the libraries or on disk and checked
// to be a window description. The same module loaded twice takes two slots.
std::int16_t EXE_nChargeModule(const char* name);
// Frees the first slot whose name is the name's base name (without case).
std::int16_t EXE_nDechargeModule(const char* name);
// The language's wrappers: TRUE on success; otherwise, with `report`, the
// answer's message (165 to 169, 170 to 172) naming the module, save for an
// empty module in test mode, which fails silently.
win::BOOL VM_bChargeProcedure(const char* name, win::BOOL report);
win::BOOL VM_bDechargeProcedure(const char* name, win::BOOL report);
// The modules loaded, and the base name and full path of a slot (0 to 99;
// null for a free slot).
int EXE_nNbModules();
const char* EXE_pszNomModule(int slot);
const char* EXE_pszCheminModule(int slot);
// Frees every module (the project ends).
void EXE_vLibereModules();

struct VMCONTEXTE;

// Opens a compiled component file as an application library and in the
// description library, and loads its components: (description number << 16)
// | library number, or -1. The classes of the components loaded are handed
// to the language's class loader in the owner's context (the running code
// that asked; without one the class layer's first run takes them).
std::int32_t EXE_lChargeQXL(const char* file, VMCONTEXTE* owner);
// Closes both libraries of a handle; FALSE for a handle whose low word is
// 65535, else the application library's closing answer.
win::BOOL EXE_bDechargeQXL(std::uint32_t handle);
// Loads each ".QXC" member of the library that the description library
// does not know yet (no class goes by the member's base name), and hands
// its classes to the class loader of the owner's context; the number of
// components loaded.
int EXE_nChargeComposantes(int library, VMCONTEXTE* owner);

} // namespace qx
