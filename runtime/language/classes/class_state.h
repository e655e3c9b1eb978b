// The class layer's own state and the helpers its sources share.
#pragma once

#include "language/classes/class_layer.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace qx {

struct ClassState {
    std::vector<CLASSE*> table;
    MEMPOOL* class_pool = nullptr;
    MEMPOOL* node_pool = nullptr;
    // Live class blocks and nodes with their pool blocks (each sits at the
    // first aligned address of its block).
    std::unordered_map<const CLASSE*, void*> classes;
    std::unordered_map<const NoeudClasse*, void*> nodes;
    // Live dynamically created objects and their class.
    std::unordered_map<const std::uint8_t*, CLASSE*> objects;
    // The compiled blocks of the classes loaded from the description
    // library (class codes, ending codes and methods), kept until the end.
    std::vector<std::unique_ptr<CodeBlock>> blocks;
};
ClassState& class_state();

// The pointer of a slot for a registry look-up: nullptr for 0 and for a
// value outside the arena (which no registry holds).
void* class_slot_ptr(std::uint32_t slot);

// Destroys a class: its records, nodes, object pool (emptied first when
// asked; objects left are reported in test mode) and global block.
void CLASSE_vDetruit(CLASSE* c, bool empty);
// Shows "objects not freed" of a class in test mode.
void class_report_leak(const char* name, unsigned long count);
// An instance method reachable with a mode, searched in the class then its
// ancestors; `offset` gets the offset of the part that holds it.
const MethodeClasse* class_find_method(const CLASSE* c, const char* folded, std::uint8_t mode,
                                       std::uint16_t* offset);

} // namespace qx
