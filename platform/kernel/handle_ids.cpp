#include "win/handle_table.h"

namespace win {

HANDLE next_handle_id() {
    // Ids step by 4 like the system's own handles; the low bits stay clear.
    static HANDLE next = 0x1000;
    HANDLE h = next;
    next += 4;
    if (next >= 0x80000000u)
        next = 0x1000;
    return h;
}

} // namespace win
