// The SQL function library (library 4): its command entry.
#pragma once

#include <cstdint>

extern "C" std::uintptr_t SQL_bCommande(std::int16_t command, std::uintptr_t value, void* block);
