// The records of event hooks: one hook, and the hook table that holds them
// (two inline slots, a heap array from the third hook on). Window objects and
// field objects carry pairs of tables: "before" then "after".
#pragma once

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// One hooked procedure for one message (0: every message without a hook of
// its own in the same table).
struct EVTHOOK {
    std::uint32_t message;
    std::uint32_t event; // the number from the event-number registry
    const void* procedure;
    void* module;
    FENCONTEXTE* window; // the window the procedure runs on
    void* object;        // the field whose code the procedure is, null for a window's code
};

struct EVTTABLEHOOKS {
    std::int16_t count;
    EVTHOOK inline_records[2];
    EVTHOOK* records; // global memory, used from the third record on
};

// "before" (index 0) and "after" (index 1).
using EVTPAIREHOOKS = EVTTABLEHOOKS[2];

} // namespace qx
