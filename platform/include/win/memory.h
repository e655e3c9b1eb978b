// Global memory: blocks named by 32-bit handles, locked to get their
// address. Every block lives in the low arena, so its address fits a slot.
//
// How this layer answers:
// - GlobalAlloc answers a handle for fixed and moveable blocks alike (handles
//   are 32-bit ids, never addresses); GlobalLock of it answers the address.
//   A fixed block never moves and keeps a lock count of 0; a moveable block
//   counts its locks (the low byte of GlobalFlags, capped at 255).
// - A moveable block of size 0 is born discarded: GlobalLock answers NULL
//   until GlobalReAlloc gives it memory.
// - GlobalHandle(p) answers the handle only when p is the address of a live
//   fixed block or of a locked moveable block; any other pointer (inside a
//   block, freed, on the stack, anywhere) answers NULL, without touching p.
// - GlobalReAlloc moves an unlocked moveable block when it must; a locked
//   block, or a fixed one, moves only with GMEM_MOVEABLE among the flags
//   (the caller locks again to get the new address). On failure the block,
//   its address and its contents stay as they were. Growth is zero-filled.
// - GlobalFree frees a block even when it is locked; an invalid handle
//   answers the handle back with ERROR_INVALID_HANDLE.
// - GMEM_SHARE (GMEM_DDESHARE) is accepted and ignored: one process.
// - Blocks are zero-filled with or without GMEM_ZEROINIT, except with
//   GMEM_NOZEROFILL, a flag of this layer for a caller that writes the whole
//   block before it reads any.
#pragma once

#include "win/last_error.h"
#include "win/types.h"

namespace win {

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GMEM_NOZEROFILL = 0x0008; // this layer's own
constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
constexpr UINT GMEM_VALID_FLAGS = 0x7F72;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// Answers of GlobalFlags.
constexpr UINT GMEM_DISCARDED = 0x4000;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

// GlobalUnlock of a block that holds no lock answers ERROR_NOT_LOCKED
// (win/last_error.h).

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL mem);
// Nonzero while locks remain after this one is taken off.
BOOL GlobalUnlock(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
// NULL on success, the handle when it is not a live block's.
HGLOBAL GlobalFree(HGLOBAL mem);
HGLOBAL GlobalHandle(LPCVOID p);

// Live global blocks, for leak counts in tests.
std::size_t global_blocks_live();

// For tests of failure paths: after `count` more successful allocations of
// global memory or heaps (GlobalAlloc, GlobalReAlloc, HeapAlloc,
// HeapReAlloc), the next one fails, once. A negative count turns it off.
void fail_allocation_after(long count);

} // namespace win
