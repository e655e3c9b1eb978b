// Instance-wide flags and values.
#include "foundation/instance_flags.h"

#include "foundation/instance.h"

namespace qx {

namespace {

// These values sit outside the command context, so they change only through the setters below and
// start at zero with the process.
struct InstanceFlags {
    std::uint16_t error_shown = 0;
    std::uint16_t creation_width = 0;
    std::uint16_t creation_height = 0;
};
InstanceFlags flags;

// Fetches the context on each call instead of keeping a pointer, and dereferences it unchecked, so
// the context must exist before any accessor built on this runs.
CMDCONTEXTE& command() { return *EXE_pGetContexteCommande(); }

} // namespace

std::uint16_t EXE_nNiveauOuverture() { return command().windows_opened; }

// The flag records that a window has been opened at some point: closing lowers the count but
// leaves the flag set until EXE_bSetFenetreOuverte clears it.
void EXE_IncNiveauOuverture() {
    ++command().windows_opened;
    command().window_opened = 1;
}

void EXE_DecNiveauOuverture() {
    // Stops at zero, since an unmatched close would otherwise wrap the 16-bit count to 65535.
    if (command().windows_opened > 0)
        --command().windows_opened;
}

win::BOOL EXE_bFenetreOuverte() { return command().window_opened; }

win::BOOL EXE_bSetFenetreOuverte(win::BOOL on) {
    win::BOOL previous = command().window_opened;
    command().window_opened = on ? 1 : 0;
    return previous;
}

std::uint32_t EXE_dwGetOptionAppel() { return command().call_option; }
void EXE_SetOptionAppel(std::uint32_t value) { command().call_option = value; }

std::uint32_t CMD_dwGetValeurStatut() { return command().status_value; }
std::uint16_t CMD_wGetTypeStatut() { return command().status_kind; }
// Keeps the pointer without copying the text, so the buffer must outlive later reads such as
// CMD_GetToucheRetour.
void CMD_SetBufferRetour(char* buffer) { command().reply = buffer; }

void CMD_GetToucheRetour(char* out) {
    if (!out)
        return;
    const char* reply = command().reply;
    // A reply of "1,ABC" gives "ABC". The reply's length is not checked, so its buffer must hold
    // at least 5 bytes; a null reply gives an empty key.
    for (int k = 0; k < 3; ++k)
        out[k] = reply ? reply[2 + k] : 0;
    out[3] = 0;
}

win::BOOL EXE_bErreurSignalee() { return flags.error_shown; }

win::BOOL EXE_bSetErreurSignalee(win::BOOL on) {
    win::BOOL previous = flags.error_shown;
    flags.error_shown = on ? 1 : 0;
    return previous;
}

void FEN_SetTailleCreation(std::uint16_t width, std::uint16_t height) {
    flags.creation_width = width;
    flags.creation_height = height;
}

std::uint32_t FEN_dwGetTailleCreation() {
    // For a width of 640 and a height of 480 this is 480 x 65536 + 640 = 31457920, with the width
    // in the low word.
    return std::uint32_t(flags.creation_height) * 65536u + flags.creation_width;
}

std::uint8_t* EXE_pGetBufferTravail(std::uint32_t* size) {
    // The size is stored even when no instance runs, so callers must test the returned pointer,
    // not the size.
    if (size)
        *size = kTailleBufferTravail - 1;
    EXECONTEXTE* context = EXE_pGetContexte();
    return context ? context->work_buffer : nullptr;
}

win::HMODULE EXE_pGetContexte3() {
    EXECONTEXTE* context = EXE_pGetContexte();
    return context ? context->runtime_module : 0;
}

win::HMODULE EXE_pGetContexte3Bis() { return EXE_pGetContexte3(); }

// The argument is ignored, so the refusal branches that test this result are not taken.
win::BOOL EXE_bInstanceValide(std::uint32_t) { return win::TRUE; }

} // namespace qx
