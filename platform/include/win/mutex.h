// Mutexes, named or not, within the process. A handle closes with
// CloseHandle and is waited on with WaitForSingleObject (win/kernel_object.h);
// the object lives while a handle to it is open.
#pragma once

#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/types.h"

namespace win {


constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

// Security attributes are accepted and ignored. A second create of a name
// that exists answers a new handle to the same mutex with ERROR_ALREADY_EXISTS
// (its initial ownership is not taken); otherwise the last error is 0. Names
// are case-sensitive; a null or empty name makes an unnamed mutex.
HANDLE CreateMutexA(const void* security, BOOL initial_owner, LPCSTR name);
// A new handle to an existing named mutex; 0 with ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it. A
// thread may take a mutex it owns again; it releases it as many times. A
// mutex whose owner thread ended without releasing it goes to the next
// waiter with WAIT_ABANDONED.
BOOL ReleaseMutex(HANDLE mutex);

} // namespace win
