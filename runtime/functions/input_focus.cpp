// Giving the input back to a field (input_focus.h).
#include "functions/input_focus.h"

#include "fields/field_object.h"
#include "windows/current_windows.h"
#include "windows/focus_machine.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

namespace {
// Set on the current window while another window takes the input back.
constexpr std::uint32_t kSaisieAilleurs = 1u << 19;
} // namespace

void FOCUS_RepriseSaisie(FENCONTEXTE* w, CHAMPOBJET* f) {
    if (!w) return;
    // Tables and their columns move their current cell first, once tables
    // exist.
    w->focus_fields[focus::Cible] = f;
    FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable());
    if (current == w) {
        w->state &= ~kSaisieAilleurs;
        if (f) EVT_bPosteEvenement(evt::Focus, f);
        return;
    }
    if (current) {
        current->state |= kSaisieAilleurs;
        if ((current->state & etat::Initialisation) && (current->open_options & ouverture::Modale))
            EVT_bPosteEvenementFenetre(evt::PriseSaisie, current);
        EVT_bPosteEvenementFenetre(evt::PerteSaisie, current);
    }
    EVT_bPosteEvenementFenetre(evt::PriseSaisie, w);
    if (f) EVT_bPosteEvenement(evt::Focus, f);
    FOCUS_vRestaure(w, f ? CHAMP_hGetHwnd(f) : w->handle, win::FALSE);
}

} // namespace qx
