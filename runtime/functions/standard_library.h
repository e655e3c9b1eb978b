// The standard function library (library 1): its command entry and its
// information box.
#pragma once

#include <cstdint>

extern "C" std::uintptr_t QRSTD_bCommande(std::int16_t command, std::uintptr_t value, void* block);

namespace qx {
// Shows message `id` formatted with two arguments in a box titled
// "Information" without owner; answers the box's answer.
int QRSTD_nBoiteInformation(std::uint32_t id, std::uintptr_t a, std::uintptr_t b);
} // namespace qx
