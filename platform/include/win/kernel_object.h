// Kernel objects that CloseHandle closes and WaitForSingleObject waits on.
//
// Each kind of object (files, mutexes, processes...) keeps its objects in its
// own table and registers, for every handle it gives out, how to close it and,
// when it can be waited on, how to wait. CloseHandle and WaitForSingleObject
// dispatch through these registrations, so that one CloseHandle serves every
// kind.
#pragma once

#include "win/types.h"

#include <functional>

namespace win {

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Closes the object of one handle; answers what CloseHandle answers.
using CloseFunction = std::function<BOOL()>;
// Waits up to `timeout_ms` (INFINITE for no limit) for the object; answers a
// WAIT_* code.
using WaitFunction = std::function<DWORD(DWORD timeout_ms)>;

// Registers how to close handle h (replacing an earlier registration).
void register_closable(HANDLE h, CloseFunction close);
// Registers how to wait on handle h. The registration ends with CloseHandle.
void register_waitable(HANDLE h, WaitFunction wait);
// Forgets h without closing it (for handles closed by some other call);
// answers whether h was registered.
bool unregister_closable(HANDLE h);
// True when h is a registered, open kernel object.
bool is_kernel_object(HANDLE h);

// Forgets h, then runs its close function. An unknown handle answers FALSE
// with ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE h);
// Waits through h's wait function; a handle that cannot be waited on answers
// WAIT_FAILED with ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE h, DWORD timeout_ms);

} // namespace win
