// The modal-loop step and the `Multitache` step.
#include "windows/event_runner.h"
#include "windows/modal_loop.h"

#include "layer/bytes.h"
#include "foundation/hourglass.h"
#include "links/pending.h"
#include "layer/arena.h"
#include "win/mdi.h"
#include "win/messages.h"
#include "win/time.h"
#include "win/window.h"
#include "windows/mdi.h"
#include "windows/pending.h"
#include "windows/timers.h"
#include "windows/pending_events.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

namespace qx {

namespace {

// One day in hundredths of a second: 24 × 3600 × 100. FEN_nEtapeMultitache uses it as the modulus
// of its elapsed time.
constexpr std::uint32_t kCentiemesParJour = 8640000;

struct LoopState {
    RAPPELINACTIF idle = nullptr;
};
LoopState L;

bool live(const FENCONTEXTE* w) {
    return FEN_bEstValide(FEN_pTable(), w) != win::FALSE;
}

// The peek leaves the message in the queue, so the loop's own read still finds it.
bool queue_empty() {
    win::MSG m;
    return !win::PeekMessageA(&m, 0, 0, 0, win::PM_NOREMOVE);
}

void dispatch(win::MSG& m) {
    const win::HWND client = MDI_hGetClient(ARBOR_pGetPremiereFenetre());
    // A message taken as an MDI accelerator stops here; translating and dispatching it as well
    // would handle the same key twice.
    if (client && win::TranslateMDISysAccel(client, &m)) return;
    win::TranslateMessage(&m);
    win::DispatchMessageA(&m);
}

// A quit message taken by the loop of window w: its own ends the loop; the
// application's quit (no window) ends it too and is posted again for the
// loops outside; another window's is dispatched. Answers the new result.
std::int16_t on_quit(const FENCONTEXTE* w, win::MSG& m, std::int16_t result) {
    // The second test matters when the window has no handle: a quit without a window would then
    // compare equal and be taken as this window's own, and so not be posted again for the outer
    // loops.
    if (m.hwnd == w->handle && m.hwnd) return pas::Fini;
    if (!m.hwnd) {
        win::PostQuitMessage(static_cast<int>(m.wParam));
        return pas::Fini;
    }
    dispatch(m);
    return result;
}

// Frame of the `Multitache` step.
namespace cadre_mt {
// Byte offsets in the frame: two 32-bit times, two 16-bit flags and two 32-bit window slots, 20
// bytes in all. The preparing function and the step must agree on them.
constexpr int Duree = 0, Debut = 4, A = 8, B = 10, Fenetre = 12, Cible = 16, Taille = 20;
}

} // namespace

void RUN_vSetRappelInactif(RAPPELINACTIF callback) {
    L.idle = callback;
}
RAPPELINACTIF RUN_pGetRappelInactif() {
    return L.idle;
}

std::int16_t FEN_nBoucleModale(FENCONTEXTE* window, std::uint16_t options, std::uint16_t non_blocking,
                               APPELDIFFERE* new_record) {
    // Nothing is pumped here: the two words only travel in the record, and RUN_nEtapeBoucleModale
    // reads them back at the same offsets when the step runs.
    std::uint8_t frame[4];
    bytes::put_u16(frame, 0, options);
    bytes::put_u16(frame, 2, non_blocking);
    return FEN_nPrepareAppel(new_record, window, &RUN_nEtapeBoucleModale, 0, frame, sizeof frame, 0,
                             win::TRUE);
}

std::int16_t RUN_nEtapeBoucleModale(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                    std::int16_t previous) {
    // The window can have gone between the preparing of the step and its run, so it is looked up
    // in the table before its members are read.
    if (!live(w)) return pas::Fini;
    const std::uint16_t options = bytes::get_u16(record->frame, 0);
    const bool non_blocking = bytes::get_u16(record->frame, 2) != 0;
    if (!(w->state & etat::Multitache)) UTIL_vFinSablierForce();
    if (options & boucle::UnTour) {
        if ((w->state & 0x02) && !(w->state & etat::Multitache)) CMD_vSetStatutRepos();
        w->state |= etat::BoucleModale;
    } else {
        w->state &= ~etat::BoucleModale;
    }
    DBG_EnvoieEtatRepos();
    std::int16_t result = previous;
    // A result of 0 means another pass; any other value leaves at the bottom. The result of a
    // finished sub-step comes in through previous, so a nonzero one is settled before any event or
    // message is taken.
    for (;;) {
        if (result == 0) {
            const bool attached = (w->open_options & ouverture::Attachee) != 0;
            // An attached window gets at most one event per run and does not reach the message
            // pump: if the event leaves nothing to run, the continue meets this Fini and the loop
            // returns it.
            if (attached) result = pas::Fini;
            if (w->mdi_kind) MDI_vRendCouranteEnfantActive(w);
            if (options & boucle::Evenements) {
                EVENEMENT event{};
                if (EVT_bPrendEvenementSuivant(w, &event, (options & boucle::FiltreEvenements) ? 1 : 0)) {
                    FENCONTEXTE* owner = EVT_pGetFenetreEvenement(w, &event);
                    const std::uint16_t opened = owner ? owner->open_options : 0;
                    // 0: the event left nothing to run; the pass goes on.
                    const std::int16_t r = FEN_nAppelleEvenementFocus(
                        owner, &event, (opened & 0x20) != 0, (opened & 0x40) != 0, record->argument, new_record);
                    // An event of another window runs on that window's stack
                    // and comes back to this loop: without the way back, the
                    // records waiting below on that stack (a process whose
                    // opening is still running) ran next, and this loop's
                    // own record was left behind.
                    if (r == pas::SousEtape && new_record->target && new_record->target != w)
                        FEN_vSetModeAppel(new_record, appel::AvecRetour, w);
                    if (r != 0) return r;
                    // Going back to the top drains the pending events before the next Windows
                    // message is read.
                    continue;
                }
            }
            if (attached) return pas::Fini;
            bool idle = false;
            // The call-back runs only with nothing waiting, and since it is foreign code that may
            // close the window, the window is checked again after it.
            if (L.idle && queue_empty()) {
                idle = true;
                L.idle();
                if (!live(w)) return pas::Fini;
            }
            // Option 1 pumps what is there and returns: it never waits.
            const bool poll = TIMER_bExisteTick() || idle || non_blocking || (options & boucle::UnTour);
            win::MSG m{};
            // The answer of GetMessageA is dropped on purpose of the flow: it is 0 for WM_QUIT,
            // and that message must still reach on_quit, so the blocking branch counts as having
            // got one.
            const bool got = poll ? win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE) != win::FALSE
                                  : (win::GetMessageA(&m, 0, 0, 0), true);
            if (got) {
                if (m.message == win::WM_QUIT)
                    result = on_quit(w, m, result);
                else
                    dispatch(m);
                // The window may have been destroyed by what was dispatched.
                if (!live(w)) return pas::Fini;
            } else {
                // An empty queue ends a single turn or a pass that ran the idle call-back. Other
                // polling passes go round again, and the short sleep keeps them from taking the
                // whole processor.
                if (idle || (options & boucle::UnTour)) result = pas::Fini;
                win::Sleep(1);
            }
            if (poll) {
                // Checked after the message, and only in polling passes. With a timer due, its
                // result replaces the Fini just set for an empty queue, so the timer procedure is
                // not lost to the end of the turn.
                if (!(options & boucle::SansTimers) && TIMER_bMarqueEchus())
                    result = TIMER_nAppelleProcedure(w, new_record);
            }
        } else if (result == pas::FiniFin) {
            // The end of a sub-step's program does not by itself end this loop: without CedeSurFin
            // the result returns to 0 and the passes go on, with it the caller receives Rappel.
            result = (options & boucle::CedeSurFin) ? pas::Rappel : 0;
        }
        if (result != 0) return result;
    }
}

std::uint32_t RUN_nCentiemesDuJour() {
    win::SYSTEMTIME t{};
    win::GetLocalTime(&t);
    // 01:02:03.450 gives (62 × 60 + 3) × 100 + 45 = 372345. Milliseconds are cut, not rounded, so
    // the value stays below 8640000.
    return ((t.wHour * 60u + t.wMinute) * 60u + t.wSecond) * 100u + t.wMilliseconds / 10u;
}

std::int16_t FEN_nMultitache(FENCONTEXTE* window, FENCONTEXTE* target, std::uint32_t duration,
                             std::uint16_t a, std::uint16_t b, std::uint32_t argument,
                             APPELDIFFERE* new_record) {
    EVT_bPosteActivationFenetre(window);
    std::uint8_t frame[cadre_mt::Taille] = {};
    bytes::put_u32(frame, cadre_mt::Duree, duration);
    bytes::put_u16(frame, cadre_mt::A, a);
    bytes::put_u16(frame, cadre_mt::B, b);
    bytes::put_u32(frame, cadre_mt::Fenetre, win::arena::slot_of(window));
    bytes::put_u32(frame, cadre_mt::Cible, win::arena::slot_of(target));
    return FEN_nPrepareAppel(new_record, window, &FEN_nEtapeMultitache, 0, frame, sizeof frame, argument,
                             win::TRUE);
}

// A small state machine kept in the record: 0 notes the start, 1 prepares one turn of the modal
// loop, and 2 measures the time once that turn has come back.
std::int16_t FEN_nEtapeMultitache(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                  std::int16_t previous) {
    if (!live(w)) return pas::Fini;
    const std::uint16_t a = bytes::get_u16(record->frame, cadre_mt::A);
    const std::uint16_t b = bytes::get_u16(record->frame, cadre_mt::B);
    // Both ends of the wait pass through here so that the state bits do not outlive it; the
    // returns between turns leave them set.
    auto done = [&](std::int16_t code) {
        w->state &= ~(etat::Multitache | etat::MultitacheSansEvenements);
        return code;
    };
    switch (record->state) {
    case 0:
        w->state |= etat::Multitache;
        if (a) w->state |= etat::MultitacheSansEvenements;
        // The start goes into the frame because this function returns between turns and its locals
        // are lost.
        bytes::put_u32(record->frame, cadre_mt::Debut, RUN_nCentiemesDuJour());
        [[fallthrough]];
    case 1: {
        // Set before the loop is prepared, so that the next call of this step lands in the time
        // check.
        record->state = 2;
        // UnTour keeps the loop from blocking in GetMessageA; otherwise a quiet queue could hold
        // the wait past its duration.
        std::uint16_t options = boucle::UnTour | boucle::FiltreEvenements;
        if (b) options |= boucle::CedeSurFin;
        if (!a) options |= boucle::Evenements;
        return FEN_nBoucleModale(w, options, w->non_blocking, new_record);
    }
    default: {
        if (previous == pas::Echec) return done(pas::Echec);
        const std::uint32_t start = bytes::get_u32(record->frame, cadre_mt::Debut);
        // With start 8639900 and now 100, the sum below is 200 after the modulus. Adding the day
        // before subtracting keeps the unsigned difference from wrapping.
        const std::uint32_t now = RUN_nCentiemesDuJour();
        // Hundredths since midnight: a wait across midnight goes on counting.
        const std::uint32_t elapsed = (now + kCentiemesParJour - start) % kCentiemesParJour;
        if (elapsed <= bytes::get_u32(record->frame, cadre_mt::Duree)) {
            record->state = 1;
            // State 1 skips the time stamp, so the original start is kept, and it returns straight
            // after preparing a turn: the recursion is one level deep.
            return FEN_nEtapeMultitache(w, record, new_record, 0);
        }
        return done(pas::Fini);
    }
    }
}

} // namespace qx
