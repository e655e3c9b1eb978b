// Members of the window engine that the foundation calls before the engine is
// built. Their entries live in pending.cpp; each answers as the engine's own
// empty or absent case would, and leaves it when its module lands.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct EXECONTEXTE;
struct BIBCONTEXTE;
struct CMDCONTEXTE;
struct FENCONTEXTE;
struct TABLEFENETRES;

// Start-up member of the resumable calls: no project call is pending yet.
void FEN_vPurgeAppels();
// Menus.
// Opening and the current windows.
void FEN_vSetCourante(FENCONTEXTE* window);
// Closes the database engine's open analysis, when one is open.
void ALIAS_vFermeAnalyse(CMDCONTEXTE* command_context);
win::BOOL ALIAS_bAnalyseOuverte();
// The project end step pushed on the root window at the end of the instance.
void FEN_vFinProjetRacine(FENCONTEXTE* root);

} // namespace qx

// Opening from the host: the bodies of the project and window exports. Each
// answers TRUE unless the run it started failed.
namespace qx {
win::BOOL EXE_nLanceProjet(char* reply, void* focus_callback, std::uint32_t value, const char* project);
} // namespace qx


// Parts of the window engine that the window objects, the modal loop and the
// name resolution call before they are built.
namespace qx {
struct APPELDIFFERE;
struct APPELTRAITEMENT;
struct CHAMPOBJET;
struct EVENEMENT;
// Message handlers of run-time windows: painting (TRUE when painted) and size.
win::BOOL RUN_bPeint(FENCONTEXTE* window);
void RUN_vTaille(FENCONTEXTE* window, win::WPARAM wparam, win::LPARAM lparam);
// The display state of a window after its enabling changed.
// The current element of a list, combo or tree field, read from its control.
std::uint16_t CHAMP_nElementCourant(CHAMPOBJET* field);
} // namespace qx

namespace qx {
// The window engine's procedure of slider fields; until it is built the
// slider's own class procedure answers.
win::LRESULT RUN_lTraiteChampPotar(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam);
} // namespace qx

// Parts of the window engine that the project start and end call before they
// are built: opening a window from its open request and closing a window
// with its subtree.
namespace qx {
class VMCONTEXTE;
struct APPELDIFFERE;
struct CMDCONTEXTE;
// The open request (546 bytes) filled by the caller of FEN_nOuvre.
namespace demande {
constexpr std::size_t Nom = 0, NomArbre = 261, Mot1 = 522, Mot2 = 524, Options = 526, Handle = 528,
                      ValeurLiee = 532, Valeur = 534, Rappel = 538, Fenetre = 542, Taille = 546;
}
// The open options of a project's first window: no parent, parent tested
// (3), and modeless with loop option 8 when started from a command (0x60).
namespace ouverture_projet {
constexpr std::uint16_t Options = 0x03, DepuisCommande = 0x60;
}
} // namespace qx

// Parts of the window engine and its neighbours that opening a window calls
// before they are built.
namespace qx {
struct CHAMPOBJET;
// The window of the nearest running code; null when none runs.
FENCONTEXTE* pstGetProcheContexte();
// The fields linked to data files, the window's analysis opened for them.
win::BOOL ALIAS_bLieChampsFichier(FENCONTEXTE* window);
win::BOOL ALIAS_bOuvreAnalyseFenetre(FENCONTEXTE* window);
// A table field whose rows are being fetched.
win::BOOL CHAMP_bLignesOccupees(CHAMPOBJET* field);
} // namespace qx


// What the window procedure and its handlers call of the menus, the MDI
// layer, window titles and scrolling before they are built; and the
// handlers that need what field objects do not carry yet (colour blocks,
// type descriptors, item stores, table geometry).
namespace qx {
struct CHAMPOBJET;
}
namespace win {
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;
struct DELETEITEMSTRUCT;
struct COMPAREITEMSTRUCT;
} // namespace win
namespace qx {
// Handlers that read field colour blocks, descriptors and item stores.
void RUN_vRafraichitCouleurs(FENCONTEXTE* window);
void RUN_vNotifPotar(FENCONTEXTE* window, win::UINT msg, win::HWND control, std::int32_t value);
win::BOOL RUN_vSupprimeElement(win::DELETEITEMSTRUCT* item, FENCONTEXTE* window);
int RUN_nCompareElements(win::COMPAREITEMSTRUCT* item, FENCONTEXTE* window);
int RUN_nCaractereVersElement(CHAMPOBJET* field, FENCONTEXTE* window, std::uint16_t key, std::uint16_t caret);
// The mouse wheel over a table field; 0.
win::LRESULT RUN_bRouletteSouris(FENCONTEXTE* window, std::uint16_t delta, win::LPARAM point);
// A click on a table (TRUE when a field was hit); a right click over a
// table's header or rows (FALSE when a row menu took it, else TRUE with the
// column's field as target or null).
win::BOOL TABLE_bClic(FENCONTEXTE* window, CHAMPOBJET* field, int row, int column, win::BOOL right);
win::BOOL TABLE_bClicDroit(FENCONTEXTE* window, win::POINT point, CHAMPOBJET** target);
} // namespace qx

