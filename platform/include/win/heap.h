// Heaps: private heaps and the process heap, their blocks in the low arena
// so that the language can hold their addresses.
//
// How this layer answers:
// - Blocks are always zero-filled, growth by HeapReAlloc too; HEAP_ZERO_MEMORY
//   is accepted for the record.
// - HEAP_GENERATE_EXCEPTIONS is accepted, but a failure answers NULL (or
//   FALSE) with the last error set, as callers expect; nothing is raised.
// - A nonzero maximum of HeapCreate caps the bytes the heap holds at once.
// - HeapFree, HeapReAlloc and HeapSize of a pointer that is not a live block
//   of that heap answer FALSE, NULL and (SIZE_T)-1 with ERROR_INVALID_PARAMETER,
//   without touching the pointer.
// - HeapDestroy frees every block of the heap; the process heap cannot be
//   destroyed.
// - Every heap is serialised; HEAP_NO_SERIALIZE changes nothing.
#pragma once

#include "win/types.h"

namespace win {

constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
constexpr DWORD HEAP_GROWABLE = 0x00000002;
constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x00000004;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;
constexpr DWORD HEAP_REALLOC_IN_PLACE_ONLY = 0x00000010;
constexpr DWORD HEAP_CREATE_ENABLE_EXECUTE = 0x00040000;

HANDLE HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T maximum_size);
BOOL HeapDestroy(HANDLE heap);
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem);
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID mem);
HANDLE GetProcessHeap();

// Live blocks of a heap (0 for a handle that is not a heap), for tests.
std::size_t heap_blocks_live(HANDLE heap);

} // namespace win
