// Loading a window from its description: the look-up, the load through the
// description library, the checks, the placement on the screen and the
// window object with its window, status bar and OLE context; the current
// description; the release of a description when its window closes.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// The loading request the opener builds.
struct CHARGEFENETRE {
    char alias[261];       // registration name; empty: the description's window name
    std::int16_t x, y;     // -1: the description's position
    std::uint16_t options; // open options
    FENCONTEXTE* parent;
    FENCONTEXTE* window;   // out
    std::uint16_t report;  // out: 1 for a report
    std::uint16_t deferred_planes;
    win::HWND attach;
    std::uint32_t focus_value;
    void* focus_callback;
};

// Answers of FEN_bChargeFenetre.
namespace charge {
constexpr std::uint16_t Chargee = 0, Absente = 1, Invalide = 2, MauvaiseVersion = 3, EchecObjet = 5;
}

// Loads the window `name` for the request (see charge); on success the
// request's window holds the new window object.
std::uint16_t FEN_bChargeFenetre(const char* name, CHARGEFENETRE* request);

// Makes a loaded description current; a null handle only beeps.
void FEN_vSelectionneDescription(std::uint32_t handle, std::uint16_t number);
// The current window record (null after a release) and its stores.
std::uint8_t* FEN_pGetEnregistrementCourant();
std::uint32_t FEN_dwStockTextes();
std::uint32_t FEN_dwStockMenus();
std::uint32_t FEN_dwStockChamps();
// The current description's field list {u16 0, u16 array number, i16 count};
// null when none is current.
const std::uint8_t* FEN_pListeChamps();
// The field record at position i (1-based) of the current field list, and
// the number of records; null and 0 when none is current.
std::uint8_t* FEN_pEnregistrementChamp(int i);
int FEN_nNbEnregistrementsChamps();
// An object of one of the description's stores; null when missing.
std::uint8_t* FEN_pObjetDescription(std::uint32_t store, std::uint16_t number);
// The description file (an absolute path) of a loaded description; null for
// a handle that names none.
const char* FEN_pszFichierDescription(std::uint32_t handle);
// The deferred-plane switch of the window being loaded: fields on planes and
// panes not shown are left for later.
std::uint16_t FEN_nPlansDifferes();
void FEN_vSetPlansDifferes(std::uint16_t on);
// TRUE when the record's menu store holds its menu with a non-zero length.
win::BOOL FEN_bMenuFenetre(const std::uint8_t* record);

// Releases what loading attached to the description, then the description;
// the current record is forgotten. Answers 1.
win::BOOL FEN_bLibereDescription(std::uint32_t handle, std::uint16_t number, win::BOOL with_menu);
// Makes the description current, then releases it with its menus.
win::BOOL FEN_bDechargeDescription(std::uint32_t handle, std::uint16_t number);
// The same for the description a window object keeps.
win::BOOL FEN_bDechargeDescription(FENCONTEXTE* window);

// The extra width and height of a window's frame, caption and menu bar.
struct EXTENSIONS {
    int width, height;
};
EXTENSIONS FEN_ExtensionsCadre(const std::uint8_t* record, win::BOOL has_menu);
// Places the window of `record` on the screen by its placement mode, relative
// to `parent` (may be null); writes the position back into the record and
// answers the position to create the window at.
win::POINT FEN_ptPlaceFenetre(std::uint8_t* record, FENCONTEXTE* parent);

} // namespace qx
