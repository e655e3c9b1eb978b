// The window, list and table function library (library 3): its command entry.
#pragma once

#include <cstdint>

extern "C" std::uintptr_t QRBIB3_bCommande(std::int16_t command, std::uintptr_t value, void* block);
