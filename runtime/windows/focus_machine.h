// The focus machine: a move of the input focus from a window's current field
// to its target field, run as a resumable step that leaves fields through
// their exit processes, enters them through their entry processes, clicks the
// buttons it reaches, and stops fields that hand the focus back and forth.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct CHAMPOBJET;
struct FENCONTEXTE;

// The window's four focus positions (indexes of its focus fields).
namespace focus {
constexpr int Precedent = 0, Courant = 1, Cible = 2, Suivant = 3;
// First states of a move: leave the current field for the target; go to
// the next field, clicking it when it is a button.
constexpr std::uint16_t Quitte = 0, Saute = 8;
}

// Bits of the window state flags the machine uses.
namespace etat_focus {
constexpr std::uint32_t Avance = 0x02, Bit200 = 0x200, Bit400 = 0x400, CibleExterne = 0x20000,
                        Bit80000 = 0x80000, Bit4000000 = 0x4000000;
}

// Starts a move in the new record: 2 (the fill's answer).
std::int16_t FOCUS_nLance(FENCONTEXTE* window, std::uint16_t first_state, std::uint32_t argument,
                          APPELDIFFERE* new_record);
// The same for a table's row request.
std::int16_t FOCUS_nDemandeChangement(FENCONTEXTE* window, std::uint16_t first_state, std::int16_t rows,
                                      std::uint16_t row, std::uint32_t argument, APPELDIFFERE* new_record);
std::int16_t FOCUS_nEtape(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                          std::int16_t previous);
// Frees the snapshot history of a move's record (a purged call stack).
void FOCUS_vLibereHistorique(APPELDIFFERE* record);

// Gives a field the focus without a move: FALSE while the focus is being
// restored; a button or an image button only becomes the remembered focus
// field and the target.
win::BOOL FOCUS_bSetChamp(FENCONTEXTE* window, CHAMPOBJET* field);

void FEN_SetBit80000(FENCONTEXTE* window, win::BOOL on);
win::BOOL FEN_bBit80000(const FENCONTEXTE* window);
void FEN_SetBit20000(FENCONTEXTE* window);
void FEN_SetBit400(FENCONTEXTE* window, win::BOOL on);
void FEN_SetBit200(FENCONTEXTE* window, win::BOOL on);
win::BOOL FEN_bBit200(const FENCONTEXTE* window);

} // namespace qx
