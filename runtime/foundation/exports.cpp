// The exported entries of the runtime that the host calls by name.
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "foundation/start_block.h"
#include "language/registry/library_registry.h"
#include "win/module.h"

namespace {
// The library context a host names must be the instance's own.
qx::BIBCONTEXTE* own_context(void* context) {
    return context == qx::EXE_pGetBibContexte() ? qx::EXE_pGetBibContexte() : nullptr;
}
} // namespace

extern "C" {

win::BOOL DllMain(win::HINSTANCE, win::DWORD reason, void*) {
    // A null name gives the handle of the process's executable, not of this library. It is stored
    // whatever the reason of the call, and before the process set-up runs.
    qx::EXE_vSetInstance(win::GetModuleHandleA(nullptr));
    if (reason == win::DLL_PROCESS_ATTACH)
        qx::EXE_bInitProcessus();
    else if (reason == win::DLL_PROCESS_DETACH)
        qx::EXE_FinProcessus();
    return win::TRUE;
}

// Answers 1 on success and 0 on failure. The table and the start libraries are set up before the
// instance itself, and a failed instance start runs EXE_FinInstance before answering.
std::uint32_t QX4InitInstance(std::uint32_t value, const void* block) {
    qx::QRINTERF_bInitTable(qx::EXE_hGetInstance());
    qx::EXE_bInitLibrairiesDemarrage(block);
    qx::EXE_pszSetVersionModule(0, "5.53J");
    if (qx::EXE_bInitInstance(value, qx::EXE_hGetInstance())) return 1;
    qx::EXE_FinInstance(0, 0);
    return 0;
}

std::uint32_t QXInitInstance(std::uint32_t value) {
    return QX4InitInstance(value, nullptr);
}

std::uint32_t FinInstance(std::uint32_t) {
    return qx::EXE_FinInstance(0, 0);
}

std::uint32_t bTermineInstance(std::uint32_t id) {
    return qx::EXE_bLibereLigneInstance(id);
}

const char* QXRecupDirect(void* library_context, std::uint32_t id) {
    // The first character of the stored text is skipped, so the host gets a pointer one past its
    // start. A context other than the instance's own is passed on as null.
    return qx::MSG_pszGetTexte(own_context(library_context), id) + 1;
}

const char* QXRecupDirect2(void* library_context, std::uint32_t, std::uint32_t id) {
    return QXRecupDirect(library_context, id);
}

std::uint32_t EXE_SetMessage(const char* text, std::uint32_t id) {
    return qx::MSG_nSetDernier(text, id);
}

char* pszEXE_GetMessage(char* buffer, int n) {
    return qx::MSG_pszGetDernier(buffer, n);
}

} // extern "C"
