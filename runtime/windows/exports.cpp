// The window engine's exported entries.
#include "windows/exports.h"

#include "windows/modal_loop.h"
#include "windows/window_tree.h"

extern "C" {

void SetonIDLECallBack(void (*callback)()) {
    qx::RUN_vSetRappelInactif(callback);
}

// The qualifier picks the function of the namespace: inside this body the bare name means the
// exported entry, which would call itself without end.
int ARBOR_nRelationFenetre(int a, int b) {
    return qx::ARBOR_nRelationFenetre(a, b);
}

qx::FENCONTEXTE* ARBOR_pstGetContexteFromName(qx::FENCONTEXTE* window, const char* name) {
    return qx::ARBOR_pstGetContexteFromName(window, name);
}

} // extern "C"
