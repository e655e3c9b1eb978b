// Timers of the language and the automatic closing of message boxes.
//
// A language timer runs a procedure of the application every n milliseconds.
// A system timer is a Windows timer of the hidden timer window whose
// call-back runs the procedure at once; a tick timer is polled by the modal
// loop, which runs the due procedures as resumable calls when it is idle.
// Both are records of one circular list with a sentinel. A system timer
// whose procedure is running is never freed under it: it is marked ending
// and freed once its run has returned. The tick-timer runner holds a
// record's serial number rather than its address, so that a tick timer may
// go at any time.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;
struct APPELDIFFERE;

// States of a timer record.
namespace etat_timer {
constexpr std::uint8_t Attente = 0, Echu = 1, EnCours = 2;
}

struct TIMERLANGAGE {
    std::int16_t id; // from 1
    std::uint16_t option;
    std::uint32_t interval; // milliseconds
    const void* procedure;
    FENCONTEXTE* window; // the window the procedure runs on
    std::uint8_t state;
    std::uint8_t ending; // ended: removed at the next safe point
    std::uint32_t start; // tick at creation, and when it last became due
    std::uint16_t option2;
    win::HWND timer_window; // the hidden timer window for a system timer; 0 for a tick timer
    TIMERLANGAGE *next, *previous;
    std::uint32_t module;
    std::uint32_t serial; // unique while the instance runs; 0 for the sentinel
};

// Start-up member: the list head and the hidden "QX Timer" window, entered
// in the handle registry without an object; FALSE on failure.
win::BOOL TIMER_bInit(win::HINSTANCE instance);
// Shut-down member: every record freed, the hidden window destroyed.
void TIMER_Termine();
// The list head (sentinel); null before start-up.
TIMERLANGAGE* TIMER_pTete();
// The hidden window, timer window of system timers.
win::HWND TIMER_hGetFenetre();

// Creates a timer from the request (id 0: the first free id, written back
// into the request); a timer of the same id is replaced. Answers the id, 0
// on failure.
std::int16_t TIMER_nCree(TIMERLANGAGE* request);
// Ends the timer of the id, or without one the running timer of the kind,
// else timer 1; answers the id ended, 0 when nothing was.
std::int16_t TIMER_bFin(std::int16_t id, win::BOOL system);
// The first running timer of the kind, null when none.
TIMERLANGAGE* TIMER_pChercheActif(win::BOOL system);
// The live (not ending) record of an id; null when none.
TIMERLANGAGE* TIMER_pChercheId(std::int16_t id);
// TRUE when the list holds a tick timer.
win::BOOL TIMER_bExisteTick();
// Marks the due tick timers; TRUE when any was marked.
win::BOOL TIMER_bMarqueEchus();
// Fills the new record with the tick-timer runner as a sub-call; 2.
std::int16_t TIMER_nAppelleProcedure(FENCONTEXTE* window, APPELDIFFERE* new_record);
// Removes every timer of a closing window.
void TIMER_FinTimersFenetre(FENCONTEXTE* window);
// The call-back of system timers.
void TIMER_bProcTimer(win::HWND hwnd, win::UINT msg, win::UINT_PTR id, win::DWORD time);

// Automatic closing of message boxes: on or off with its delay in
// milliseconds; started before a box (`keep` for boxes with only an OK
// button, the only ones that close by themselves), stopped after it; TRUE
// when a closing timer runs.
void TIMER_SetFermetureAuto(win::BOOL on, std::uint32_t delay);
win::BOOL TIMER_bDebutFermetureAuto(win::BOOL keep);
void TIMER_FinFermetureAuto();

} // namespace qx
