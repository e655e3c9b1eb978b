// What other code needs of the language engine before it is built: the
// command-error reporter reports the message straight through the message
// layer; no field or window name is found by the argument conversion until
// the window engine is there.

#include "language/pending.h"

#include "foundation/instance.h"
#include "foundation/messages.h"

#include <cstdarg>

namespace qx {

int ERR_nErreurMessage(VMCONTEXTE*, int, std::uint32_t id, ...) {
    va_list args;
    va_start(args, id);
    MSG_vErreurV(EXE_pGetBibContexte(), id, args);
    va_end(args);
    return -1;
}

win::BOOL QRINTERF_bParametreVersHandle(CADREAPPEL*, int, int) {
    return win::FALSE;
}

// No external command is answered with an error's text yet: the run failed.
std::int16_t ERR_nRepondMessage(VMCONTEXTE*) {
    return 4;
}

} // namespace qx
