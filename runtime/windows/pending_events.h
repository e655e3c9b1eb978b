// The pending-event queue: window and field events that must run language
// code wait here, in posting order, until the modal loop takes them for a
// window that can accept them. The queue is a fixed pool of 200 nodes:
// posting never allocates.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

constexpr int kNbEvenements = 200;

// An event as posting copies it in and taking copies it out.
struct EVENEMENT {
    std::uint16_t code;
    void* object; // a field or a window object, by code
};

// Event codes the queue treats apart.
namespace evt {
constexpr std::uint16_t Focus = 6, Fenetre = 9, PriseSaisie = 23, Activation = 24, Redimension = 26,
                        Ouverture = 27, PerteSaisie = 29, FinProgramme = 30, Fermeture = 37,
                        TableAvis = 38, TableAvisRemplace = 39;
}

// True for the codes whose object is a field, and for those whose object is
// a window object.
bool EVT_bCodeChamp(std::uint16_t code);
bool EVT_bCodeFenetre(std::uint16_t code);

win::BOOL EVT_bInitFile(int nodes = kNbEvenements);
void EVT_vLibereFile();

// TRUE when posted or deliberately dropped, FALSE when the pool is exhausted.
win::BOOL EVT_bPosteEvenement(std::uint16_t code, void* object);
win::BOOL EVT_bPosteEvenementFenetre(std::uint16_t code, FENCONTEXTE* window);
win::BOOL EVT_bPosteActivationFenetre(FENCONTEXTE* window);
// Takes the first pending event that passes the filter and that its window
// accepts; TRUE when one was taken.
win::BOOL EVT_bPrendEvenementSuivant(FENCONTEXTE* window, EVENEMENT* out, win::BOOL filter);
// The window an event belongs to (the default for codes of no window); null
// when it is not a live window object.
FENCONTEXTE* EVT_pGetFenetreEvenement(FENCONTEXTE* default_window, const EVENEMENT* event);

int EVT_nNbEvenements();
win::BOOL EVT_bCodeEnAttente(std::uint16_t code);
// The pending events in order, for tests and diagnostics: at most n into out;
// answers how many there are.
int EVT_nListeEvenements(EVENEMENT* out, int n);

win::BOOL EVT_bRetireEvenement(std::uint16_t code, void* object);
void EVT_vPurgeCode(std::uint16_t code);
// Every event of the window, or only those of `code` when it is not 0.
void EVT_vPurgeEvenementsFenetre(FENCONTEXTE* window, std::uint16_t code);
void EVT_vOublieObjet(void* object);
void EVT_vVideFile();

} // namespace qx
