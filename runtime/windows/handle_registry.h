// The registry of window handles: every handle of a runtime window or field
// control mapped to its object, in one table sorted by handle and searched by
// bisection. One registry serves the process; each instance takes it at
// start-up.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// The tag written into every record (one constant of the build).
constexpr std::uint16_t kTagRegistre = 0x5158;
// The object of a handle registered without one (the hidden timer window).
void* const kObjetSansObjet = reinterpret_cast<void*>(std::uintptr_t{0xFFFF0000u});
constexpr std::uint16_t kCroissanceRegistre = 2500;

// Creates the process's registry (capacity 2500) and makes it current; FALSE
// when memory fails.
win::BOOL FEN_bCreeRegistreHwnd();
// Makes the process's registry current (instance start-up).
void FEN_vSetRegistreHwnd();
// Frees the registry; TRUE when it was empty.
win::BOOL FEN_vLibereRegistreHwnd();
// Inserts a record, or updates the tag and object of the handle's record.
win::BOOL FEN_bEnregistreHwnd(win::HWND handle, std::uint16_t tag, void* object);
// Removes the handle's record; FALSE when it is absent or the registry empty.
win::BOOL FEN_bRetireHwnd(win::HWND handle);
// The object registered for the handle; null when absent.
void* FEN_pGetObjetHwnd(win::HWND handle);

// For tests: records held and capacity.
int FEN_nNbHwnd();
int FEN_nCapaciteRegistre();

} // namespace qx
