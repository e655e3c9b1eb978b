// Members of the field engine that the instance start and end call before the
// engine is built (entries in pending.cpp).
#pragma once

// The images fields show, the runtime's own classes and the tooltips,
// which callers used to find here.
#include "fields/editor_overlays.h"
#include "fields/field_images.h"
#include "fields/runtime_classes.h"
#include "fields/tooltips.h"
#include "win/gdi_types.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

win::BOOL OMBRE_bEnregistreClasse(win::HINSTANCE instance);
void OMBRE_bDesenregistreClasse(win::HINSTANCE instance);

struct CSpin {
    static win::BOOL bEnregistre(win::HINSTANCE instance);
    static void Desenregistre(win::HINSTANCE instance);
};
struct CPotar {
    static win::BOOL bEnregistre(win::HINSTANCE instance);
    static void Desenregistre(win::HINSTANCE instance);
};
struct CPotarRotatif {
    static win::BOOL bEnregistreClasse(win::HINSTANCE instance);
    static void bDesenregistreClasse(win::HINSTANCE instance);
};

} // namespace qx

namespace qx {
struct CHAMPOBJET;
struct FENCONTEXTE;
} // namespace qx

// The owner-draw handler the window engine calls, which callers used to
// find here.
#include "fields/owner_drawn.h"

// Property handlers of the field kinds (answers of fields/field_properties.h).
// QX_GENERIC_PROPERTIES defines the stand-in of a kind handler not built yet,
// in the pending.cpp of its subsystem: every request goes to the generic
// handler, which is what a kind does for the codes it does not serve.
#define QX_GENERIC_PROPERTIES(name)                                                                          \
    std::int16_t name(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame) {                        \
        return PROP_nTraiteGenerique(field, request, no_frame);                                              \
    }
namespace qx {
struct REQPROPRIETE;
std::int16_t OLEX_nProprieteOCX(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t SPIN_nTraitePropriete(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t POTAR_nTraitePropriete(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t OMBRE_nPropriete(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
} // namespace qx


namespace qx {
struct IMAGEDESC;
struct GABARITCHAMP;
struct CHOIXGABARIT;
} // namespace qx

// Creators of the field kinds built with their own controls (spins,
// sliders, soft shadows).
namespace qx {
struct POSCHAMP;
CHAMPOBJET* CHAMP_pCreeChamp29(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                               const GABARITCHAMP* geometry);
CHAMPOBJET* POTAR_pCreeChamp(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                             const GABARITCHAMP* geometry);
CHAMPOBJET* CHAMP_pCreeOmbreFloue(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                                  const GABARITCHAMP* geometry);
} // namespace qx

// What the window procedure of run-time windows asks of the field engine.
namespace win {
struct MEASUREITEMSTRUCT;
}
namespace qx {
// The up (1724) and down (1725) notifications of a spin field.
void SPIN_TraiteNotification(FENCONTEXTE* window, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam);
} // namespace qx
