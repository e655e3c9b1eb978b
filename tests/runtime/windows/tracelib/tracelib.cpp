// A library of language functions for the project tests: library 13 with
// "QxNoteAppel"/"QxNoteCall" (code 13 x 256 + 1) that notes its text
// argument and the first open top-level window, "TEXT:WINDOW;", in its log;
// "QxRepond"/"QxAnswer" (13 x 256 + 2) that sets a hooked procedure's result
// to its text; "QxDetruit"/"QxDestroy" (13 x 256 + 3) that destroys the
// window whose handle the hooked procedure received.
#include "language/registry/call_frame.h"
#include "language/registry/library_protocol.h"
#include "win/window.h"
#include "windows/event_hooks.h"
#include "windows/window.h"
#include "windows/window_tree.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string log_text;

// The registered name of the first top-level window ("" when none is open).
std::string first_window() {
    const qx::FENCONTEXTE* w = qx::ARBOR_pGetPremiereFenetre();
    return w ? w->registered_name : "";
}

win::BOOL note_call(qx::CADREAPPEL* f) {
    const char* text = static_cast<const char*>(qx::QRINTERF_pParametre(f, 1));
    log_text += std::string(text ? text : "") + ":" + first_window() + ";";
    return win::TRUE;
}

win::BOOL answer(qx::CADREAPPEL* f) {
    const char* text = static_cast<const char*>(qx::QRINTERF_pParametre(f, 1));
    qx::EVT_vSetRetour(text ? text : "");
    return win::TRUE;
}

win::BOOL destroy(qx::CADREAPPEL*) {
    std::int32_t handle = 0;
    std::memcpy(&handle, qx::EVT_pVariable(qx::eve::HWnd), sizeof handle);
    log_text += "destroy;";
    win::DestroyWindow(static_cast<win::HWND>(handle));
    return win::TRUE;
}

const qx::SYNTAXE kSyntaxes[] = {{1, 0, {{qx::ptype::AnyText, nullptr}}}};
const qx::SYNTAXE kNoArguments[] = {{0, 0, {}}};
const qx::ENTREENOMS kFunctions[] = {{1, kSyntaxes, "QxNoteAppel", "QxNoteCall", note_call, 0},
                                     {1, kSyntaxes, "QxRepond", "QxAnswer", answer, 0},
                                     {1, kNoArguments, "QxDetruit", "QxDestroy", destroy, 0}};
int context_word = 0;

} // namespace

extern "C" std::uintptr_t DLL_bCommande(std::int16_t command, std::uintptr_t, void* block) {
    switch (command) {
    case qx::libcmd::Version:
        *static_cast<std::uint32_t*>(block) = 5;
        return 1;
    case qx::libcmd::Describe: {
        auto* slot = static_cast<qx::LIBRAIRIE*>(block);
        slot->number = 13;
        slot->functions.count = 3;
        slot->functions.records = kFunctions;
        return 1;
    }
    case qx::libcmd::Open:
        static_cast<qx::LIBRAIRIE*>(block)->context = &context_word;
        return 1;
    default:
        return 1;
    }
}

extern "C" const char* qxtrace_log() {
    return log_text.c_str();
}
extern "C" void qxtrace_clear() {
    log_text.clear();
}
