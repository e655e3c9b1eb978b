/*
 * Passes the whole call frame on to DLL_nAppelle, with the three language functions differing only
 * in the mode they give.
 */
#include "functions/frame_args.h"
#include "functions/standard_library.h"
#include "language/dll_calls.h"

namespace qx {

namespace {
win::BOOL call_in_mode(CADREAPPEL* f, int mode) {
    // Syntax 0 is the one served; for another, FALSE is answered and no DLL call is made.
    if (arg_syntax(f) != 0)
        return win::FALSE;
    DLL_nAppelle(mode, f);
    return win::TRUE;
}
} // namespace

win::BOOL QRSTD_bAppelDll(CADREAPPEL* f) { return call_in_mode(f, appeldll::Mode16); }
win::BOOL QRSTD_bAppelDllLong(CADREAPPEL* f) { return call_in_mode(f, appeldll::ModeLong); }
win::BOOL QRSTD_bAppelDll32(CADREAPPEL* f) { return call_in_mode(f, appeldll::Mode32); }

} // namespace qx
