// What other subsystems need of the window engine before it is built. Each
// entry answers as the engine's empty case would: no timer, no hook, no
// process running, no MDI frame, no analysis open.

#include "windows/pending.h"

#include "foundation/instance.h"
#include "fields/field.h"
#include "windows/resumable_calls.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace qx {

void EVT_nRegistreMsgRoulette() {}
void EVT_vRazMsgTest() {}
void RUN_vInitTaille() {}
void RUN_vFinTaille() {}
void FEN_vPurgeAppels() {}
void MDI_vRazEtat() {}
win::BOOL TIMER_bInit(win::HINSTANCE) {
    return win::TRUE;
}
void TIMER_Termine() {}
void EVT_vInit() {}
void EVT_vTermine() {}
win::BOOL MENU_bCreeMenuEdition() {
    return win::FALSE;
}
void MENU_vDetruitMenuEdition() {}
void MENU_vInitTable(BIBCONTEXTE*) {}
void FEN_vSetCourante(FENCONTEXTE*) {}

win::BOOL TIMER_bDebutFermetureAuto(win::BOOL) {
    return win::FALSE;
}
void TIMER_FinFermetureAuto() {}

void ALIAS_vFermeAnalyse(CMDCONTEXTE*) {}
win::BOOL ALIAS_bAnalyseOuverte() {
    return win::FALSE;
}

} // namespace qx

// ---- Opening from the host ---------------------------------------------------
// Until the window engine opens projects and windows: nothing can be opened.

namespace qx {
win::BOOL EXE_nOuvreFenetre(char*, void*, std::uint32_t, win::HWND, win::BOOL, const char*) {
    return win::FALSE;
}
} // namespace qx

// ---- Windows and fields for the host's look-ups --------------------------------
// Until window objects exist: no window or field is found.

namespace qx {
CHAMPOBJET* FEN_pTrouveChampControle(win::HWND, FENCONTEXTE** window) {
    if (window) *window = nullptr;
    return nullptr;
}
// No process call record exists before the window engine's.
win::HWND process_window_handle(const void*) {
    return 0;
}
} // namespace qx

// ---- Parts of the engine behind window objects and the modal loop ------------------
// No language timer, hook, process code or loaded description exists yet; no
// handler paints or sizes; no MDI frame; the event runner has no process to
// run for an event, and a window has nothing to initialise.

namespace qx {
void TIMER_FinTimersFenetre(FENCONTEXTE*) {}
void EVT_vLibereHooksFenetre(FENCONTEXTE*) {}
void FEN_vTermineCodeFenetre(FENCONTEXTE*) {}
win::BOOL FEN_bDechargeDescription(FENCONTEXTE*) {
    return win::FALSE;
}
win::BOOL RUN_bPeint(FENCONTEXTE*) {
    return win::FALSE;
}
void RUN_vTaille(FENCONTEXTE*, win::WPARAM, win::LPARAM) {}
std::uint16_t CHAMP_nElementCourant(CHAMPOBJET* field) {
    return field ? field->current_element : kIndiceAbsent;
}
FENCONTEXTE* FEN_pFenetreAppelTraitement(APPELTRAITEMENT*) {
    return nullptr;
}
CHAMPOBJET* FEN_nGetInfoAppel(APPELTRAITEMENT*) {
    return nullptr;
}
win::HWND MDI_hGetClient(FENCONTEXTE*) {
    return 0;
}
void MDI_vRendCouranteEnfantActive(FENCONTEXTE*) {}
win::BOOL TIMER_bExisteTick() {
    return win::FALSE;
}
win::BOOL TIMER_bMarqueEchus() {
    return win::FALSE;
}
std::int16_t TIMER_nAppelleProcedure(FENCONTEXTE*, APPELDIFFERE*) {
    return 0;
}
std::int16_t FEN_nAppelleEvenementFocus(FENCONTEXTE*, EVENEMENT*, win::BOOL, win::BOOL, std::uint32_t,
                                        APPELDIFFERE*) {
    return 0;
}
std::int16_t FEN_nInitDiffere(FENCONTEXTE*, APPELDIFFERE*, APPELDIFFERE*, std::int16_t) {
    return pas::Fini;
}
} // namespace qx

// ---- Windows opened, processes run and windows closed for the project -------------
// No window can be built yet: a window asked for opens and closes at once (its
// step ends at once), and its name is kept. A process's code runs to its end
// in an execution context of its own, without a parent context or suspension.
// No code context is kept to complete, and no window process has code.

namespace qx {
namespace {
std::string window_asked;

std::int16_t closed_at_once(FENCONTEXTE*, APPELDIFFERE*, APPELDIFFERE*, std::int16_t) {
    return pas::Fini;
}

// The bytes a compiled block spans: up to the end of its furthest area.
std::size_t block_extent(const std::uint8_t* b) {
    std::size_t end = header::MinSize;
    for (std::size_t at : {header::Locals, header::Code, header::Names}) {
        const std::size_t offset = bytes::get_u16(b, at);
        if (offset) end = std::max(end, offset + 2 + bytes::get_u16(b, offset));
    }
    for (std::size_t at : {header::Lines, header::ClassList}) {
        const std::size_t offset = bytes::get_u16(b, at);
        if (offset) end = std::max(end, offset + bytes::get_u16(b, offset));
    }
    return end;
}

std::int16_t run_to_end(FENCONTEXTE*, APPELDIFFERE* record, APPELDIFFERE*, std::int16_t) {
    std::uintptr_t address = 0;
    std::memcpy(&address, record->frame, sizeof address);
    const auto* code = reinterpret_cast<const std::uint8_t*>(address);
    std::unique_ptr<CodeBlock> block = VM_pChargeProcedure(code, block_extent(code), nullptr);
    if (!block) return pas::Echec;
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, block.get());
    if (!ctx) return pas::Echec;
    ctx->frame_mode = -1;
    ctx->result_target = &ctx->result;
    ctx->AjouteRef();
    const bool released = VM_pExecuteContexte(ctx, 0) == nullptr || ctx->references == 1;
    const bool ended = ctx->state == state::Running || ctx->state == state::Finished;
    if (!released) VM_pTermineContexte(ctx);
    VM_bRelacheContexte(ctx);
    return ended ? pas::Fini : pas::Echec;
}
} // namespace

std::int16_t FEN_nOuvre(FENCONTEXTE* parent, std::uint8_t* request, CMDCONTEXTE*, APPELDIFFERE* new_record,
                        std::uint32_t argument) {
    if (!request) return pas::Echec;
    const char* name = reinterpret_cast<const char*>(request + demande::Nom);
    window_asked.assign(name, strnlen(name, 260));
    return FEN_nPrepareAppel(new_record, parent, closed_at_once, 0, nullptr, 0, argument, win::FALSE);
}

const char* FEN_pszFenetreDemandee() {
    return window_asked.c_str();
}

void FEN_vRazFenetreDemandee() {
    window_asked.clear();
}

std::int16_t FEN_nExecuteTraitement(FENCONTEXTE* window, VMCONTEXTE*, void* code, std::uint32_t, std::uint16_t,
                                    void*, std::uint32_t argument, APPELDIFFERE* new_record) {
    if (!code) return 0;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(code);
    return FEN_nPrepareAppel(new_record, window, run_to_end, 0, &address, sizeof address, argument, win::FALSE);
}

std::int16_t FEN_nGetModeAppelant(void*, FENCONTEXTE*, APPELDIFFERE*) {
    return 0;
}

// No window has a code block loaded yet: its processes have no code.
void* FEN_pCodeTraitement(FENCONTEXTE*, std::uint16_t) {
    return nullptr;
}
} // namespace qx
