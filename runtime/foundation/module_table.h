// The module table: the file names (8.3 form) and version texts of the
// sibling modules, indexed 0 to 19. The runtime hands its address to every
// sibling module it starts, which reads the header and the entries.
#pragma once

#include <cstdint>

namespace qx {

// One 22-byte entry.
struct ModuleEntree {
    char name[13];   // zero-terminated
    char version[8]; // not necessarily terminated
    char end;        // always 0: ends the version text
};
static_assert(sizeof(ModuleEntree) == 22, "a module entry is 22 bytes");

struct MODULEENTREE {
    ModuleEntree* entries;
    std::uint16_t count;
    std::uint32_t value_a; // kept for the sibling modules
    std::uint32_t value_b;
};

constexpr int kNbModules = 20;

// Indexes of the modules the runtime names.
namespace module {
constexpr int Runtime = 0, Database = 1, Sql = 3, Compiler = 4, Images = 5, LongNames = 6,
              RuntimeAgain = 7, Ole = 8, Descriptions = 9;
}

} // namespace qx
