// The language timers: the handlers of `Timer`, `TimerSys`, `FinTimer` and
// `FinTimerSys`, which turn their arguments into timer requests.

#include "functions/frame_args.h"
#include "functions/window_library.h"
#include "language/pending.h"
#include "language/vm/procedures_by_name.h"
#include "windows/timers.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// Both starting handlers go through create and both ending ones through end, with a flag choosing
// the system variant. Given arguments, create resolves the procedure's name first, then fills one
// request and hands it to TIMER_nCree, whose result becomes the value of the call.
constexpr std::size_t kLongueurProcedure = 255;
// The language gives hundredths of a second.
constexpr std::uint32_t kMsParCentieme = 10;
constexpr std::int16_t kResultatIntrouvable = 3;
constexpr std::uint16_t kStatutArret = 32;

win::BOOL create(CADREAPPEL* f, bool system) {
    const int count = cadre_u16(f, cadre::LastArgument);
    if (count == 0) {
        // A call without arguments creates nothing: it answers the id of the active timer found
        // for this flag, or 0 when there is none.
        const TIMERLANGAGE* running = TIMER_pChercheActif(system ? win::TRUE : win::FALSE);
        return QRINTERF_bRenvoieEntier(f, running ? static_cast<std::uint16_t>(running->id) : 0);
    }
    char name[kLongueurProcedure + 1];
    const ArgText text = arg_text(f, 1);
    // The precision bounds the read by the text's length, so no ending zero is needed; a name over
    // 255 bytes is cut.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(text.length),
                  text.text ? text.text : "");
    FENCONTEXTE* window = nullptr;
    CHAMPOBJET* field = nullptr;
    std::uint32_t message = 0, object = 0;
    void* procedure =
        VM_pTrouveProcedure(frame_context(f), name, &window, &field, &message, &object);
    if (!procedure) {
        // The error is raised only when the lookup left a message number; an answer of 4 sets
        // status 32 in place of returning 3.
        if (message && ERR_nErreurMessage(frame_context(f), 1, message, name) == 4)
            return QRINTERF_bSetStatut(f, kStatutArret);
        return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(kResultatIntrouvable));
    }
    TIMERLANGAGE request{};
    request.id = count >= 3 ? static_cast<std::int16_t>(arg_int(f, 3)) : 0;
    // The fourth argument lands in option for a non-system timer but in option2 for a system one,
    // whose option stays 0xFFFF.
    request.option = system       ? 0xFFFF
                     : count >= 4 ? static_cast<std::uint16_t>(arg_int(f, 4))
                                  : 0xFFFF;
    request.option2 = system && count >= 4 ? static_cast<std::uint16_t>(arg_int(f, 4)) : 0;
    // Converted to unsigned before the product: 150 gives 1500 ms, and a product too large wraps
    // instead of overflowing a signed integer.
    request.interval = static_cast<std::uint32_t>(arg_int(f, 2)) * kMsParCentieme;
    request.procedure = procedure;
    request.window = window;
    request.timer_window = system ? TIMER_hGetFenetre() : 0;
    request.module = object;
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(TIMER_nCree(&request)));
}

win::BOOL end(CADREAPPEL* f, bool system) {
    // Without an argument the id passed on is 0; a given one is narrowed to 16 bits, as in create.
    const std::int16_t id = cadre_u16(f, cadre::LastArgument) >= 1
                                ? static_cast<std::int16_t>(arg_int(f, 1))
                                : std::int16_t{0};
    return QRINTERF_bRenvoieEntier(
        f, static_cast<std::uint16_t>(TIMER_bFin(id, system ? win::TRUE : win::FALSE)));
}

} // namespace

win::BOOL QRBIB3_bTimer(CADREAPPEL* f) {
    return create(f, false);
}
win::BOOL QRBIB3_bTimerSys(CADREAPPEL* f) {
    return create(f, true);
}
win::BOOL QRBIB3_bFinTimer(CADREAPPEL* f) {
    return end(f, false);
}
win::BOOL QRBIB3_bFinTimerSys(CADREAPPEL* f) {
    return end(f, true);
}

} // namespace qx
