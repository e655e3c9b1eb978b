// Life cycle of the library: the instance, the module start and end with
// the handles it gives out, the code layer and the run modes.
#include "export.h"
#include "state.h"

#include "layer/bytes.h"

#include <cstring>

namespace qxw {
void copy_text(char* out, std::size_t size, std::string_view text) {
    if (!out || !size) return;
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}
} // namespace qxw

using namespace qxw;

namespace {
constexpr std::size_t kBlocTaille = 548, kBlocHandles = 528;
}

QXW_EXPORT BOOL QX5InitInstance(u32, const void* modules) {
    state().modules = modules;
    ++state().instances;
    return 1;
}

QXW_EXPORT void QX5ExitInstance() {
    State& s = state();
    if (s.instances > 0) --s.instances;
    s.modules = nullptr;
    if (s.instances == 0) reset();
}

// The block: u16 14, the process module, two texts of 261 bytes, then five
// handle slots (mode, language, classes, library, one more) that are filled.
QXW_EXPORT BOOL QXQXW_bInitModule(std::uint8_t* block) {
    if (!block || bytes::get_u16(block, 0) != 14) return 0;
    State& s = state();
    const u32 handles[] = {s.mode, s.language_handle, s.classes_handle, s.library_handle, s.other_handle};
    for (std::size_t i = 0; i < 5; ++i)
        bytes::put_u32(block, kBlocHandles + 4 * i, handles[i]);
    static_assert(kBlocHandles + 20 == kBlocTaille, "five slots end the block");
    s.module_started = true;
    return 1;
}

QXW_EXPORT BOOL QXQXW_bFinModule(const void*) {
    const bool was = state().module_started;
    state().module_started = false;
    return was ? 1 : 0;
}

QXW_EXPORT void QXQXW_WMO_WmoInit() { state().sessions = 0; }
QXW_EXPORT void QXQXW_WMO_WmoTerminer() { state().sessions = 0; }
QXW_EXPORT BOOL QXQXW_FEN_bSetModeRuntime(u32, BOOL on) {
    state().runtime_mode = on != 0;
    return 1;
}
QXW_EXPORT BOOL QXQXW_FEN_bSetModeAltF4(u32, BOOL on) {
    state().alt_f4 = on != 0;
    return 1;
}

// ---- For tests ---------------------------------------------------------------

// Instances started and not ended, and whether the module is started.
QXW_EXPORT int QXQXW_nInstancesActives() { return state().instances; }
QXW_EXPORT int QXQXW_bModuleDemarre() { return state().module_started ? 1 : 0; }
// Stores alive (every load makes seven).
QXW_EXPORT int QXQXW_nMagasins() { return static_cast<int>(state().stores.size()); }
