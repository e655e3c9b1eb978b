/*
 * Loads the runtime module, starts one instance through its named exports and ends it at most
 * once.
 */
#include "runtime_instance.h"

namespace qxhost {

namespace {
using Start = std::uint32_t (*)(std::uint32_t, const void*);
using End = std::uint32_t (*)(std::uint32_t);
} // namespace

RuntimeModule::RuntimeModule() : module_(win::LoadLibraryA("QX553EXE.DLL")) {}

RuntimeModule::~RuntimeModule() {
    if (module_)
        win::FreeLibrary(module_);
}

RuntimeInstance::RuntimeInstance(const void* start_block) {
    if (auto start = runtime_.entry<Start>("QX4InitInstance"))
        start_answer_ = start(0, start_block);
    started_ = start_answer_ == 1;
}

// The body runs before runtime_ is destroyed, so FinInstance is called while the module is still
// loaded.
RuntimeInstance::~RuntimeInstance() { end(); }

std::uint32_t RuntimeInstance::end() {
    if (!started_)
        return 0;
    // Cleared before the call, so that a later end() answers 0.
    started_ = false;
    auto finish = runtime_.entry<End>("FinInstance");
    return finish ? finish(0) : 0;
}

} // namespace qxhost
