// The window engine's exported entries that a host calls by name.
#pragma once

#include <cstdint>

namespace qx {
struct FENCONTEXTE;
}

extern "C" {
// Stores the idle call-back of the modal loop (null removes it).
void SetonIDLECallBack(void (*callback)());
// The relation of node b to node a in the window tree.
int ARBOR_nRelationFenetre(int a, int b);
// The window object of a name.
qx::FENCONTEXTE* ARBOR_pstGetContexteFromName(qx::FENCONTEXTE* window, const char* name);
}
