/*
 * Fails each help request with ERROR_FILE_NOT_FOUND, whatever the arguments.
 */
#include "win/last_error.h"
#include "win/user.h"

namespace win {

BOOL WinHelpA(HWND, LPCSTR, UINT, ULONG_PTR) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

} // namespace win
