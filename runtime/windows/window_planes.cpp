/*
 * Switches a window to one of its numbered planes, creating that plane's fields on first use. When
 * the pane named after the number exists, the state is applied to it directly; otherwise a
 * resumable step creates the fields, finds the pane, runs its members' initialisation code and
 * then applies the state. The step keeps its position in the record's frame, so it can leave for a
 * member's code and carry on later. Both paths end in the same group routine, which hides the
 * other panes when the new state is the active one.
 */
#include "windows/window_planes.h"

#include "data/pending.h"
#include "fields/field.h"
#include "fields/field_factory.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "foundation/instance.h"
#include "foundation/message_pump.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/window.h"
#include "windows/field_links.h"
#include "windows/field_names.h"
#include "windows/field_overlaps.h"
#include "windows/focus_order.h"
#include "windows/pending.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_contents.h"
#include "windows/window_opening.h"
#include "windows/window_table.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// The loading step's frame; the window is the record's own.
namespace cadre_plan {
// Byte offsets in the frame: flags at 0, state at 1, a 16-bit plane number at 2, then two 32-bit
// arena slots at 4 and 8, 12 bytes in all.
constexpr int Drapeaux = 0, Etat = 1, Plan = 2, Membre = 4, Volet = 8, Taille = 12;
constexpr std::uint8_t Repondre7 = 0x01, ReponseAttendue = 0x02;
}
namespace etape {
// Fin has no case label of its own; the default branch of the step handles it.
constexpr std::uint16_t Creation = 0, Volet = 1, Membres = 2, Fin = 99;
}
constexpr std::uint16_t kMsgPlanVide = 189;

CHAMPOBJET* frame_field(const APPELDIFFERE* r, int at) {
    return win::arena::ptr_as<CHAMPOBJET>(bytes::get_u32(r->frame, static_cast<std::size_t>(at)));
}

// The state a pane member takes from the pane's new state and its own.
std::uint8_t member_state(std::uint8_t pane, std::uint8_t own) {
    const std::uint8_t t = own & kMasqueEtat;
    switch (pane) {
    case etat_vue::Cache: return etat_vue::Cache;
    // A hidden member stays hidden in a greyed pane; the others turn grey.
    case etat_vue::Grise: return t == etat_vue::Cache ? t : etat_vue::Grise;
    // Only a member whose own state is 0 becomes inactive; one already greyed or hidden keeps its
    // state.
    case etat_vue::Inactif: return t == 0 ? etat_vue::Inactif : t;
    default: return t;
    }
}

void apply(CHAMPOBJET* pane, std::uint8_t state, std::uint32_t argument) {
    win::HDWP batch = win::BeginDeferWindowPos(0);
    auto* reply = win::arena::ptr_as<CMDREPONSE>(argument);
    // Read before the loop because the members need the pane's old state, which the last line
    // overwrites.
    const std::uint8_t before = pane->state & kMasqueEtat;
    // Members form a ring through the pane, so coming back to it ends the walk; a null link ends
    // it too.
    for (CHAMPOBJET* m = pane->pane_next; m && m != pane; m = m->pane_next)
        PROP_nAppliqueAvecFocus(m, before, member_state(state, m->state), -1, drapeau_prop::Fenetres, &batch, reply);
    win::EndDeferWindowPos(batch);
    // Bits outside the state mask are kept.
    pane->state = static_cast<std::uint8_t>((pane->state & ~kMasqueEtat) | state);
}

} // namespace

// The whole rest of the name must be digits: "_PLAN12" gives 12, while "_PLAN" and "_PLAN1x" give
// -1.
int FEN_nNumeroPlan(const char* name) {
    if (!name) return -1;
    for (const char* prefix : {"_ONGLET", "_PLAN", "_LEVEL"}) {
        const std::size_t n = std::strlen(prefix);
        if (std::strncmp(name, prefix, n) != 0) continue;
        const char* digits = name + n;
        if (!*digits) return -1;
        int plane = 0;
        for (const char* c = digits; *c; ++c) {
            // The bound is tested before the multiplication, so the value cannot overflow: 100000
            // may still take a 9 and become 1000009, but a further digit is refused.
            if (*c < '0' || *c > '9' || plane > 100000) return -1;
            plane = plane * 10 + (*c - '0');
        }
        return plane;
    }
    return -1;
}

// The buffer must hold at least 16 bytes, the size given to snprintf.
void FEN_vNomPlan(char* buffer, int plane) { std::snprintf(buffer, 16, "_ONGLET%d", plane); }

std::int16_t FEN_nLanceChangePlan(FENCONTEXTE* w, int plane, std::uint8_t state, win::BOOL answer_7,
                                  std::uint32_t argument, APPELDIFFERE* new_record) {
    std::uint8_t frame[cadre_plan::Taille] = {};
    frame[cadre_plan::Drapeaux] = answer_7 ? cadre_plan::Repondre7 : 0;
    frame[cadre_plan::Etat] = state;
    bytes::put_u16(frame, cadre_plan::Plan, static_cast<std::uint16_t>(plane));
    return FEN_nPrepareAppel(new_record, w, &FEN_nEtapeChangePlan, etape::Creation, frame, sizeof frame, argument,
                             win::TRUE);
}

std::int16_t FEN_nEtatPlan(FENCONTEXTE* w, int plane, std::uint8_t state, win::BOOL answer_7,
                           std::uint32_t argument, APPELDIFFERE* new_record) {
    char name[16];
    FEN_vNomPlan(name, plane);
    int count = 0;
    // The type is checked as well as the name, so an ordinary field bearing the pane's name does
    // not count as a loaded plane.
    if (CHAMPOBJET* pane = FEN_pChercheChamp(w, name, &count); pane && pane->type == pseudo_champ::Volet) {
        FEN_bSetEtatGroupe(pane, state, argument);
        return pas::Fini;
    }
    return FEN_nLanceChangePlan(w, plane, state, answer_7, argument, new_record);
}

std::int16_t FEN_nEtapeChangePlan(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                  std::int16_t previous) {
    if (previous) return previous;
    // The window may have gone while a member's code ran, so it is looked up in the table before
    // its first use.
    if (!FEN_bEstValide(FEN_pTable(), w)) return pas::Echec;
    const int plane = bytes::get_u16(record->frame, cadre_plan::Plan);
    EXECONTEXTE* instance = EXE_pGetContexte();
    // States follow one another within a single call; the step returns early only when a member's
    // code has to run as a sub-step.
    for (;;) {
        switch (record->state) {
        case etape::Creation:
            // This bit must be cleared on the ways out below, whether the plane is empty, the pane
            // is not found or the step finishes.
            w->state |= etat::PlacementParNom;
            FEN_vNomPlan(w->plane_name, plane);
            if (!FEN_nCreeChampsDescription(w, static_cast<std::int16_t>(plane))) {
                // The window creates its later fields as usual again.
                w->state &= ~etat::PlacementParNom;
                MSG_bErreur(EXE_pGetBibContexte(), kMsgPlanVide, w->plane_name);
                return pas::Fini;
            }
            ALIAS_bLieChampsFichier(w);
            ONGLET_bCreeVolets(w->fields, 1);
            FEN_vSelectionEnDessous(w);
            ALIAS_vMarqueTransfert(w, 0);
            TABLE_vColonnesFichier(w);
            // The reply mark is noted before any member's code runs and set again at the end.
            if (instance && instance->reply_mark) record->frame[cadre_plan::Drapeaux] |= cadre_plan::ReponseAttendue;
            record->state = etape::Volet;
            break;
        case etape::Volet: {
            int count = 0;
            CHAMPOBJET* pane = FEN_pChercheChamp(w, w->plane_name, &count);
            if (!pane) {
                w->state &= ~etat::PlacementParNom;
                return pas::Echec;
            }
            bytes::put_u32(record->frame, cadre_plan::Volet, win::arena::slot_of(pane));
            // Starting the member slot at the pane itself makes the first pass move on to its
            // first member.
            bytes::put_u32(record->frame, cadre_plan::Membre, win::arena::slot_of(pane));
            record->state = etape::Membres;
            break;
        }
        case etape::Membres: {
            CHAMPOBJET* pane = frame_field(record, cadre_plan::Volet);
            CHAMPOBJET* member = frame_field(record, cadre_plan::Membre);
            // A member released meanwhile ends the walk.
            CHAMPOBJET* next = member && (member == pane || FEN_bChampVivant(member)) ? member->pane_next : pane;
            // The position is stored before the member's code runs, so a resumed step goes on with
            // the following member and does not run the same one twice.
            bytes::put_u32(record->frame, cadre_plan::Membre, win::arena::slot_of(next));
            if (!next || next == pane) {
                record->state = etape::Fin;
                break;
            }
            // This break leaves the switch, not the loop: the next pass takes the following
            // member.
            if (!next->processes[0]) break;
            if (next->type == genre_champ::Tableau && CHAMP_bLignesOccupees(next)) break;
            void* code = FEN_pCodeTraitement(w, next->processes[0]);
            if (!code) break;
            const std::int16_t r = FEN_nExecuteTraitement(w, nullptr, code, 0, init_code::ProcessusChamp, next,
                                                          record->argument, new_record);
            // Other results, failures included, do not stop the walk.
            if (r == pas::SousEtape) return r;
            break;
        }
        default: {
            CHAMPOBJET* pane = frame_field(record, cadre_plan::Volet);
            // The members' code may have released the pane, hence the test. The state comes last,
            // once that code has run.
            if (pane && FEN_bChampVivant(pane)) FEN_bSetEtatGroupe(pane, record->frame[cadre_plan::Etat], record->argument);
            w->state &= ~etat::PlacementParNom;
            if ((record->frame[cadre_plan::Drapeaux] & cadre_plan::ReponseAttendue) && instance) instance->reply_mark = 1;
            return (record->frame[cadre_plan::Drapeaux] & cadre_plan::Repondre7) ? pas::FiniCede : pas::Fini;
        }
        }
    }
}

win::BOOL FEN_bSetEtatGroupe(CHAMPOBJET* pane, std::uint8_t state, std::uint32_t argument) {
    if (!pane || !pane->window) return win::FALSE;
    FENCONTEXTE* w = pane->window;
    // The other panes are hidden before the chosen one takes its state. Those marked invisible are
    // left alone, and the ring walk starts after its head and stops on returning to it.
    if (state == etat_vue::Actif && w->pane_fields)
        for (CHAMPOBJET* other = w->pane_fields->next; other && other != w->pane_fields; other = other->next)
            if (other != pane && !(other->state & etat_champ::Invisible)) apply(other, etat_vue::Cache, argument);
    apply(pane, state, argument);
    FEN_vVerifieBoutonDefaut(w);
    FEN_bCalculeRecouvrements(w);
    UTIL_vVideMessages();
    return win::TRUE;
}

} // namespace qx
