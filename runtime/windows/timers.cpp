// Timers of the language (system and tick) and the automatic closing of
// message boxes.

#include "windows/timers.h"

#include "links/debugger.h"
#include "win/input.h"
#include "win/time.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/event_hooks.h"
#include "windows/handle_registry.h"
#include "windows/pending_events.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window_table.h"

#include <cstring>

namespace qx {

namespace {

constexpr char kTitreFenetreTimer[] = "QX Timer";
constexpr std::uint16_t kEvenementFocus = 6;
// The closing timer: its id and period, and its state bits.
constexpr win::UINT_PTR kIdFermeture = 10;
constexpr win::UINT kPeriodeFermeture = 100;
constexpr std::uint16_t kFermetureActive = 0x01, kFermetureSuspendue = 0x02;
constexpr std::size_t kLongueurClasse = 100;

// States of the tick-timer runner's step.
namespace etape {
constexpr std::uint16_t AuTimer = 0, Suivant = 1, FinProcedure = 2, Fin = 99;
}
// Its frame: the serial number of the record being run (0: the sentinel),
// the debugger flag saved meanwhile.
namespace cadre_timer {
constexpr std::size_t Timer = 0, Debogueur = 4, Taille = 6;
}

struct TimerState {
    TIMERLANGAGE* head = nullptr;
    win::HWND window = 0;
    std::uint32_t last_serial = 0;
    // Automatic closing: state bits, delay, start tick, the window owning
    // the Windows timer, and the box it closes (the first dialog-class
    // window found active once it runs).
    std::uint16_t closing = 0;
    std::uint32_t delay = 0;
    std::uint32_t closing_start = 0;
    win::HWND closing_window = 0;
    win::HWND box = 0;
};
TimerState timers;

bool live_window(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w);
}

// An ended record's Windows timer was stopped when it was ended: a new timer
// of the same id may own it now.
void unlink_free(TIMERLANGAGE* t) {
    if (t->timer_window && !t->ending)
        win::KillTimer(t->timer_window, static_cast<win::UINT_PTR>(t->id));
    t->previous->next = t->next;
    t->next->previous = t->previous;
    delete t;
}

// A record is removed at once unless it is a system timer whose procedure
// runs: then it is only marked ending, its Windows timer stopped, and its
// call-back frees it after the run.
void remove(TIMERLANGAGE* t) {
    if (t->state == etat_timer::EnCours && t->timer_window) {
        if (t->timer_window) win::KillTimer(t->timer_window, static_cast<win::UINT_PTR>(t->id));
        t->ending = 1;
        return;
    }
    unlink_free(t);
}

// Removes the ended records, but for the running system timers.
void remove_ended() {
    if (!timers.head) return;
    for (TIMERLANGAGE* t = timers.head->next; t != timers.head;) {
        TIMERLANGAGE* next = t->next;
        if (t->ending) remove(t);
        t = next;
    }
}

std::int16_t first_free_id() {
    for (std::int16_t candidate = 1; candidate > 0; ++candidate)
        if (!TIMER_pChercheId(candidate)) return candidate;
    return 0;
}

// The record of the frame's serial number: the sentinel for 0, null when it
// was removed meanwhile.
TIMERLANGAGE* timer_of_frame(const APPELDIFFERE* record) {
    std::uint32_t serial = 0;
    std::memcpy(&serial, record->frame + cadre_timer::Timer, sizeof serial);
    if (!serial) return timers.head;
    for (TIMERLANGAGE* t = timers.head->next; t != timers.head; t = t->next)
        if (t->serial == serial) return t;
    return nullptr;
}

void set_timer_of_frame(APPELDIFFERE* record, const TIMERLANGAGE* t) {
    std::memcpy(record->frame + cadre_timer::Timer, &t->serial, sizeof t->serial);
}

// The tick-timer runner: walks the list and runs each due tick timer's
// procedure as a process of its window, one after the other.
std::int16_t step_ticks(FENCONTEXTE*, APPELDIFFERE* record, APPELDIFFERE* new_record,
                        std::int16_t) {
    if (!timers.head) return pas::Fini;
    for (;;) {
        TIMERLANGAGE* t = timer_of_frame(record);
        if (!t) record->state = etape::Fin;
        switch (record->state) {
        case etape::AuTimer: {
            if (t == timers.head) {
                record->state = etape::Fin;
                break;
            }
            record->state = etape::Suivant;
            if (t->state != etat_timer::Echu || t->timer_window || t->ending) break;
            if (!live_window(t->window)) {
                t->state = etat_timer::Attente;
                break;
            }
            t->state = etat_timer::EnCours;
            const std::int16_t debugger = static_cast<std::int16_t>(DBG_nSetActif(0));
            std::memcpy(record->frame + cadre_timer::Debogueur, &debugger, sizeof debugger);
            record->state = etape::FinProcedure;
            const std::int16_t r =
                FEN_nExecuteTraitement(t->window, nullptr, const_cast<void*>(t->procedure), 0,
                                       traitement::Minuterie, nullptr, t->module, new_record);
            if (r == pas::SousEtape) return r;
            // Nothing could run.
            DBG_nSetActif(debugger);
            t->state = etat_timer::Attente;
            record->state = etape::Suivant;
            break;
        }
        case etape::Suivant:
            set_timer_of_frame(record, t->next);
            record->state = t->next == timers.head ? etape::Fin : etape::AuTimer;
            break;
        case etape::FinProcedure: {
            std::int16_t debugger = 0;
            std::memcpy(&debugger, record->frame + cadre_timer::Debogueur, sizeof debugger);
            DBG_nSetActif(debugger);
            if (live_window(t->window) && (t->window->state & etat::Refus))
                EVT_bPosteEvenementFenetre(kEvenementFocus, t->window);
            t->state = etat_timer::Attente;
            record->state = t->ending ? etape::Fin : etape::Suivant;
            break;
        }
        default:
            remove_ended();
            return pas::Fini;
        }
    }
}

// The closing timer: closes the box it was armed for once the delay has
// passed, only while closing is on and not suspended.
void close_box(win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    if (timers.closing != kFermetureActive) return;
    const win::HWND active = win::GetActiveWindow();
    if (!timers.box) {
        char name[kLongueurClasse + 1] = "";
        if (active) win::GetClassNameA(active, name, static_cast<int>(kLongueurClasse));
        if (name[0] != '#') return;
        timers.box = active;
    }
    const std::uint32_t now = win::GetTickCount();
    const std::uint32_t elapsed =
        now >= timers.closing_start ? now - timers.closing_start : timers.closing_start - now;
    if (elapsed < timers.delay) return;
    if (active == timers.box && win::IsWindow(timers.box))
        win::SendMessageA(timers.box, win::WM_CLOSE, 0, 0);
}

} // namespace

// ---- Start and end -------------------------------------------------------------------

win::BOOL TIMER_bInit(win::HINSTANCE instance) {
    TIMER_Termine();
    timers = TimerState{};
    timers.head = new TIMERLANGAGE{};
    timers.head->next = timers.head->previous = timers.head;
    // A static window whose procedure becomes the default one: it only owns
    // the Windows timers of system timers.
    timers.window = win::CreateWindowExA(0, "STATIC", kTitreFenetreTimer, win::WS_POPUP, -1000, -1000, 1, 1, 0, 0,
                                         instance, nullptr);
    if (!timers.window) return win::FALSE;
    win::SetWindowLongPtrA(timers.window, win::GWLP_WNDPROC,
                           reinterpret_cast<win::LONG_PTR>(&win::DefWindowProcA));
    return FEN_bEnregistreHwnd(timers.window, kTagRegistre, kObjetSansObjet);
}

void TIMER_Termine() {
    if (timers.head) {
        for (TIMERLANGAGE* t = timers.head->next; t != timers.head;) {
            TIMERLANGAGE* next = t->next;
            if (t->timer_window) win::KillTimer(t->timer_window, static_cast<win::UINT_PTR>(t->id));
            delete t;
            t = next;
        }
        delete timers.head;
        timers.head = nullptr;
    }
    if (timers.window) {
        FEN_bRetireHwnd(timers.window);
        if (win::IsWindow(timers.window)) win::DestroyWindow(timers.window);
        timers.window = 0;
    }
    TIMER_FinFermetureAuto();
}

TIMERLANGAGE* TIMER_pTete() {
    return timers.head;
}

win::HWND TIMER_hGetFenetre() {
    return timers.window;
}

// ---- Creating and ending ----------------------------------------------------------------

TIMERLANGAGE* TIMER_pChercheId(std::int16_t id) {
    if (!timers.head) return nullptr;
    for (TIMERLANGAGE* t = timers.head->next; t != timers.head; t = t->next)
        if (t->id == id && !t->ending) return t;
    return nullptr;
}

std::int16_t TIMER_nCree(TIMERLANGAGE* request) {
    if (!timers.head || !request) return 0;
    if (request->id > 0) {
        if (TIMERLANGAGE* old = TIMER_pChercheId(request->id)) remove(old);
    } else {
        request->id = first_free_id();
        if (!request->id) return 0;
    }
    auto* t = new TIMERLANGAGE(*request);
    t->state = etat_timer::Attente;
    t->ending = 0;
    t->start = win::GetTickCount();
    if (++timers.last_serial == 0) ++timers.last_serial;
    t->serial = timers.last_serial;
    t->previous = timers.head->previous;
    t->next = timers.head;
    timers.head->previous->next = t;
    timers.head->previous = t;
    if (!t->timer_window) return t->id;
    if (!win::SetTimer(t->timer_window, static_cast<win::UINT_PTR>(t->id), t->interval,
                       &TIMER_bProcTimer)) {
        t->timer_window = 0;
        unlink_free(t);
        return 0;
    }
    return t->id;
}

TIMERLANGAGE* TIMER_pChercheActif(win::BOOL system) {
    if (!timers.head) return nullptr;
    for (TIMERLANGAGE* t = timers.head->next; t != timers.head; t = t->next)
        if (t->state == etat_timer::EnCours && !t->ending &&
            (t->timer_window != 0) == (system != 0))
            return t;
    return nullptr;
}

std::int16_t TIMER_bFin(std::int16_t id, win::BOOL system) {
    TIMERLANGAGE* t = id ? TIMER_pChercheId(id) : TIMER_pChercheActif(system);
    if (!t && !id) t = TIMER_pChercheId(1);
    if (!t) return 0;
    const std::int16_t ended = t->id;
    if (t->timer_window) win::KillTimer(t->timer_window, static_cast<win::UINT_PTR>(t->id));
    t->ending = 1;
    return ended;
}

void TIMER_FinTimersFenetre(FENCONTEXTE* window) {
    if (!timers.head || !window) return;
    for (TIMERLANGAGE* t = timers.head->next; t != timers.head;) {
        TIMERLANGAGE* next = t->next;
        if (t->window == window) remove(t);
        t = next;
    }
}

// ---- Running ----------------------------------------------------------------------------

void TIMER_bProcTimer(win::HWND hwnd, win::UINT, win::UINT_PTR id, win::DWORD) {
    if (!timers.head || !FEN_pGetObjetHwnd(hwnd)) return;
    TIMERLANGAGE* t = nullptr;
    for (TIMERLANGAGE* r = timers.head->next; r != timers.head; r = r->next)
        if (r->timer_window == hwnd && r->id == static_cast<std::int16_t>(id) && !r->ending) t = r;
    // A nested message loop may dispatch the timer again while it runs.
    if (!t || t->state == etat_timer::EnCours) return;
    t->state = etat_timer::EnCours;
    if (live_window(t->window)) VM_bExecuteCode(t->window, nullptr, t->procedure, nullptr);
    t->state = etat_timer::Attente;
    if (t->ending) unlink_free(t);
}

win::BOOL TIMER_bExisteTick() {
    if (!timers.head) return win::FALSE;
    for (TIMERLANGAGE* t = timers.head->next; t != timers.head; t = t->next)
        if (!t->timer_window && !t->ending) return win::TRUE;
    return win::FALSE;
}

win::BOOL TIMER_bMarqueEchus() {
    if (!timers.head) return win::FALSE;
    const std::uint32_t now = win::GetTickCount();
    win::BOOL marked = win::FALSE;
    for (TIMERLANGAGE* t = timers.head->next; t != timers.head; t = t->next)
        if (!t->timer_window && !t->ending && t->state == etat_timer::Attente &&
            now - t->start >= t->interval) {
            t->state = etat_timer::Echu;
            t->start = now;
            marked = win::TRUE;
        }
    return marked;
}

std::int16_t TIMER_nAppelleProcedure(FENCONTEXTE* window, APPELDIFFERE* new_record) {
    std::uint8_t frame[cadre_timer::Taille] = {};
    if (timers.head)
        std::memcpy(frame + cadre_timer::Timer, &timers.head->next->serial, sizeof(std::uint32_t));
    return FEN_nPrepareAppel(new_record, window, &step_ticks, etape::AuTimer, frame, sizeof frame,
                             0, win::TRUE);
}

// ---- Automatic closing of message boxes -------------------------------------------------

void TIMER_SetFermetureAuto(win::BOOL on, std::uint32_t delay) {
    timers.closing = static_cast<std::uint16_t>((timers.closing & ~kFermetureActive) |
                                                (on ? kFermetureActive : 0));
    timers.delay = delay;
}

win::BOOL TIMER_bDebutFermetureAuto(win::BOOL keep) {
    if (timers.closing_window) return win::TRUE;
    FENCONTEXTE* current = FEN_pTable() ? FEN_pGetFenetreCourante(FEN_pTable()) : nullptr;
    if (!current || !current->handle || !win::IsWindow(current->handle)) return win::FALSE;
    timers.closing_start = win::GetTickCount();
    timers.box = 0;
    if (!keep) timers.closing |= kFermetureSuspendue;
    if (!win::SetTimer(current->handle, kIdFermeture, kPeriodeFermeture, &close_box))
        return win::FALSE;
    timers.closing_window = current->handle;
    return win::TRUE;
}

void TIMER_FinFermetureAuto() {
    timers.closing &= kFermetureActive;
    if (timers.closing_window && win::IsWindow(timers.closing_window))
        win::KillTimer(timers.closing_window, kIdFermeture);
    timers.closing_window = 0;
    timers.box = 0;
}

} // namespace qx
