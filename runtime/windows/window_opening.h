// Opening a window: the open request read, the parent and owner chosen, the
// description loaded and the window built, then its initialisation step
// pushed: the window shown, its own and its fields' initialisation code run
// in ring order, the activation and focus events posted, and for a modal
// window its message loop until it closes.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct CMDCONTEXTE;
struct FENCONTEXTE;

// Open options of a request (the window's open-option word).
namespace option_ouverture {
constexpr std::uint16_t SansParent = 0x01, TesteParent = 0x02, Soeur = 0x04, Affichage2000 = 0x08,
                        Affichage1000 = 0x10, NonModale = 0x20, Boucle8 = 0x40, Remplace = 0x80,
                        Compte = 0x100, DemandeCompte = 0x200, Attache = 0x400, ProcheContexte = 0x800,
                        ParentDesactive = 0x1000, SansInit = 0x2000;
}

// Activation flags of an opened window.
namespace activation {
constexpr std::uint16_t PerteParent = 0x01, PriseFenetre = 0x02, FocusChamp = 0x04, ActiveParentFenetre = 0x08,
                        ActiveParent = 0x10, FermetureParent = 0x20;
}

// Processes and flags of the initialisation code runs.
namespace init_code {
constexpr std::uint16_t ProcessusChamp = 204, ProcessusFenetre = 210;
constexpr std::uint32_t ReinitChamp = 3, BaseFenetre = 52;
}

// The code object of process `number` in the window's description; null
// for 0 or when there is none.
void* FEN_pCodeTraitement(FENCONTEXTE* window, std::uint16_t number);
// The host's opening of a window by name: options 2 with a parent window
// handle, else 3; the project root made when there is none; the opening run
// on the current window under a stop mark unless `no_stop_mark`. TRUE unless
// the opening or its run failed.
win::BOOL EXE_nOuvreFenetre(char* reply, void* focus_callback, std::uint32_t value, win::HWND parent,
                            win::BOOL no_stop_mark, const char* window);
// Ends one hourglass level and reports message `message` naming the window
// as a language error of mode 1; answers the error's code.
std::int16_t FEN_nRapporteErreurOuverture(APPELDIFFERE* new_record, std::uint32_t message, const char* name);

// Opens one window (see the header comment): 2 with its initialisation step
// in the new record, 3 opened with nothing to run, 4 failed.
std::int16_t FEN_nOuvre(FENCONTEXTE* parent, std::uint8_t* request, CMDCONTEXTE* command, APPELDIFFERE* new_record,
                        std::uint32_t argument);
// Shows a new window as its description's style word asks (maximised,
// minimised without activation, else shown), painted again and activated;
// the painted mark cleared. 0.
std::int16_t FEN_nAfficheFenetre(FENCONTEXTE* window);
// Fills the new record with the initialisation step of the window: first
// state 0 for an opening, 3 to run the fields' initialisation again.
std::int16_t FEN_nInitDiffere(std::uint16_t first_state, FENCONTEXTE* parent, FENCONTEXTE* window,
                              APPELDIFFERE* new_record, std::uint32_t argument, std::uint32_t reinit,
                              FENCONTEXTE* active_mdi_child);
std::int16_t FEN_nEtapeInitDiffere(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                   std::int16_t previous);
// A replacing opening, once the language has let the top-level windows go:
// fills the new record, on the project root, with the step that shows the
// full-screen backdrop and closes the first top-level window with its
// children (state 0), then opens the request with no parent and frees its
// block, a global-memory block given to the step (state 1): its
// initialisation step replaces this one. 4 without a root or a request
// (the block is freed all the same).
std::int16_t FEN_nOuvreDiffere(std::uint8_t* request, CMDCONTEXTE* command, APPELDIFFERE* new_record);
std::int16_t FEN_nEtapeOuvreDiffere(FENCONTEXTE* root, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                    std::int16_t previous);
// The activation flags of an opened window whose focus bit is `focus` and
// whose parent's handle is `parent` (0 when none).
std::uint16_t FEN_nFlagsActivation(const FENCONTEXTE* window, win::BOOL focus, win::HWND parent);
// The full-screen backdrop shown while a window is built, created once; and
// its destruction (also at the end of the instance).
win::HWND FEN_hFondEcran();
void FEN_vDetruitFondEcran();
// Destroys the splash screen of the instance, then dispatches the pending
// messages until the queue is empty or a timer message comes.
void FEN_vDetruitSplash();

} // namespace qx
