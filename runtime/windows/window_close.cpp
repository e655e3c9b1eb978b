// The closing step of a window and its subtree, and the display states.
#include "windows/window_close.h"

#include "fields/field.h"
#include "foundation/message_pump.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/focus_order.h"
#include "windows/pending.h"
#include "windows/window_opening.h"
#include "windows/pending_events.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

namespace qx {

namespace {

// The close frame, and after it the child last asked to close and the
// window object of the node (a node may be reused once its window is gone).
namespace cadre_fermeture {
// All slots are two-byte words except Fenetre, a four-byte arena slot at 12, so 12 + 4 gives the
// size of 16. ARBOR_nFermeFenetre fills the frame once; only Fils is written later, by state 0 of
// the closing step.
constexpr int Noeud = 0, SansFEF = 2, Repond6 = 4, AActiver = 6, Demande = 8, Fils = 10, Fenetre = 12,
              Taille = 16;
}
constexpr std::uint16_t kTraitementFermeture = 201;
// No case matches this state, so a finished record that is run again falls to the default branch
// and cannot close the window twice.
constexpr std::uint16_t kEtatFin = 99;
// The mask is 0xFE03: a recompute in FEN_vMajEtat keeps bits 0, 1 and 9 to 15 and rebuilds bits 2
// to 8 from the Windows window.
constexpr std::uint16_t kMasqueConserve = 0x03 | 0xFE00;

bool live(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w);
}

// Both tests are needed: the object may be gone, or alive under another node. Either way the
// result is null, and the closing step takes the window as already closed.
FENCONTEXTE* frame_window(const APPELDIFFERE* r) {
    auto* w = win::arena::ptr_as<FENCONTEXTE>(bytes::get_u32(r->frame, cadre_fermeture::Fenetre));
    return live(w) && w->tree_node == bytes::get_u16(r->frame, cadre_fermeture::Noeud) ? w : nullptr;
}

bool hidden_alone_or_with(const FENCONTEXTE* w) {
    return w->display_state & (affichage::CacheeSeule | affichage::CacheeAvec);
}

// The last MDI child of a frame: it has no other MDI child in the tree.
bool last_mdi_child(const FENCONTEXTE* frame, const FENCONTEXTE* w) {
    // Children are numbered from 0 and node 0 ends the list. A node without a window object is
    // passed over and does not count as a remaining child.
    for (int i = 0;; ++i) {
        const int node = ARBOR_nGetNoeudFils(frame->tree_node, i);
        if (!node) return true;
        const FENCONTEXTE* c = ARBOR_pGetFenetreNoeud(node);
        if (c && c != w && c->mdi_kind == 2) return false;
    }
}

void give_input(FENCONTEXTE* to) {
    if (!live(to)) return;
    FOCUS_vRestaure(to, to->handle, win::TRUE);
    EVT_bPosteEvenementFenetre(evt::PriseSaisie, to);
}

// Hands the activation over from W, which goes, to A.
void hand_over(FENCONTEXTE* w, FENCONTEXTE* a) {
    if (!live(a)) return;
    // When W is an MDI child, or A has no Windows window, input moves only if A is the frame, W is
    // its active child and no other MDI child is left. In the other cases nothing is posted here.
    if (!a->handle || w->mdi_kind == 2) {
        if (a->mdi_kind == 1 && MDI_pEnfantActif(a) == w && last_mdi_child(a, w)) give_input(a);
        return;
    }
    // A frame passes the input on to its active child. If that child is W itself, which is about
    // to go, the frame takes it.
    FENCONTEXTE* child = a->mdi_kind == 1 ? MDI_pEnfantActif(a) : nullptr;
    give_input(!child || child == w ? a : child);
}

// Closes W, whose subtree is closed and whose closing was not refused.
void close_window(FENCONTEXTE* w, FENCONTEXTE* a) {
    // The order matters: everything that needs W's handle, its tree node or its display state runs
    // before ARBOR_RetireFenetre and FEN_nFermeUne. After those two calls W must not be read
    // again.
    FEN_vReactiveAutres(w);
    if (hidden_alone_or_with(w)) ARBOR_vMasqueFilles(w, win::FALSE);
    hand_over(w, a);
    // The current window is moved to the owner while W still exists, so it is not left pointing at
    // a freed object. An owner that is already gone gives null.
    ARBOR_SetFenetreEnCours(live(w->owner) ? w->owner : nullptr);
    EVT_vPurgeEvenementsFenetre(w, 0);
    // The node goes once, before the object: the object is freed when its
    // Windows window is destroyed. Removing the node lowers the open count.
    ARBOR_RetireFenetre(w);
    FEN_nFermeUne(w);
    FENCONTEXTE* first = ARBOR_pGetPremiereFenetre();
    // A negative answer from ARBOR_nChercheModale means no modal window. So an MDI frame left
    // without children gets the input event, unless a modal window is still open.
    if (first && first->mdi_kind == 1 && ARBOR_nCompteFilles(first) == 0 && ARBOR_nChercheModale(0, 0) < 0)
        EVT_bPosteEvenementFenetre(evt::PriseSaisie, first);
    UTIL_vVideMessages();
}

// Visits the subtree depth first, children before their parent. The window H is skipped, since the
// caller treats it last, but its children are still visited; the same goes for nodes without a
// Windows window.
void walk(int node, win::HWND h, win::BOOL hide) {
    for (int i = 0;; ++i) {
        const int c = ARBOR_nGetNoeudFils(node, i);
        if (!c) return;
        FENCONTEXTE* cw = ARBOR_pGetFenetreNoeud(c);
        if (!cw || cw->handle == h || !win::IsWindow(cw->handle)) {
            // A window hidden on its own request keeps its flag and its subtree is not entered:
            // showing brings it back only as an icon, and the windows hidden with it stay hidden.
            // Other windows are hidden or shown along with H.
            walk(c, h, hide);
        } else if (cw->display_state & affichage::CacheeSeule) {
            FEN_vAfficheEtat(cw, hide ? win::SW_HIDE : win::SW_SHOWMINNOACTIVE, win::TRUE);
        } else {
            walk(c, h, hide);
            FEN_vAfficheEtat(cw, hide ? win::SW_HIDE : win::SW_SHOWNOACTIVATE, win::FALSE);
        }
    }
}

} // namespace

// The choice goes in order: the current window when its relation to n is 2 or more, then the first
// sibling that is not hidden, then the parent. With parent 3 and children 5, 6 and 7, closing 5
// while 6 is hidden gives 7; if 5 is modal the siblings are passed over and the answer is 3.
int ARBOR_nNoeudAActiver(int n) {
    FENCONTEXTE* c = FEN_pGetCouranteValide(FEN_pTable());
    const int cn = c ? c->tree_node : 0;
    const int relation = ARBOR_nRelationFenetre(n, cn);
    if (relation >= 2 && cn) return cn;
    if (n == 0) return 0;
    const int parent = ARBOR_nGetNoeudParent(n);
    const FENCONTEXTE* w = ARBOR_pGetFenetreNoeud(n);
    if (w && !(w->open_options & ouverture::Modale))
        for (int i = 0;; ++i) {
            const int s = ARBOR_nGetNoeudFils(parent, i);
            if (!s) break;
            const FENCONTEXTE* sw = ARBOR_pGetFenetreNoeud(s);
            if (s != n && sw && !hidden_alone_or_with(sw)) return s;
        }
    return parent;
}

// Closes nothing itself: it packs the arguments into a frame and prepares
// ARBOR_nFermeFenetreTravail as the next step. A node of 0 means the root window.
std::int16_t ARBOR_nFermeFenetre(int node, int asked, win::BOOL skip_closing, win::BOOL answer_6,
                                 std::uint32_t argument, APPELDIFFERE* new_record) {
    if (ARBOR_nGetNbFenetre() == 0) return 0;
    FENCONTEXTE* w = node ? ARBOR_pGetFenetreNoeud(node) : ARBOR_pGetFenetreRacine();
    // Chosen now, while the closing node is still in the tree: its parent and siblings could not
    // be found from it later.
    const int activate = ARBOR_nNoeudAActiver(node);
    FENCONTEXTE* a = activate ? ARBOR_pGetFenetreNoeud(activate) : nullptr;
    if (a) FEN_bSetFenetreCourante(a, 5);
    std::uint8_t frame[cadre_fermeture::Taille] = {};
    bytes::put_u16(frame, cadre_fermeture::Noeud, static_cast<std::uint16_t>(node));
    bytes::put_u16(frame, cadre_fermeture::SansFEF, skip_closing ? 1 : 0);
    bytes::put_u16(frame, cadre_fermeture::Repond6, answer_6 ? 1 : 0);
    bytes::put_u16(frame, cadre_fermeture::AActiver, static_cast<std::uint16_t>(activate));
    bytes::put_u16(frame, cadre_fermeture::Demande, static_cast<std::uint16_t>(asked));
    // The object's slot is kept beside the node number so that the step can tell when the node has
    // been given to another window.
    bytes::put_u32(frame, cadre_fermeture::Fenetre, w ? win::arena::slot_of(w) : 0);
    return FEN_nPrepareAppel(new_record, a, ARBOR_nFermeFenetreTravail, 0, frame, sizeof frame, argument,
                             win::TRUE);
}

// A resumable state machine: 0 picks a child, 1 checks that it went, 2 starts the closing process,
// 3 reads its outcome, 6 closes the window. With children 2 and 3, state 0 asks 2 to close, state
// 1 finds 3 in first place and returns to 0, and once 3 is gone state 0 moves to 2. A break leaves
// only the switch, so the loop goes straight on to the new state.
std::int16_t ARBOR_nFermeFenetreTravail(FENCONTEXTE*, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                        std::int16_t previous) {
    // A non-zero result from the sub-call is passed up before any state runs, which stops this
    // close too.
    if (previous) return previous;
    const int node = bytes::get_u16(record->frame, cadre_fermeture::Noeud);
    FENCONTEXTE* w = node ? frame_window(record) : ARBOR_pGetFenetreRacine();
    if (!live(w)) return pas::Fini;
    const bool skip = bytes::get_u16(record->frame, cadre_fermeture::SansFEF);
    for (;;) switch (record->state) {
        case 0: {
            // Index 0 is enough: each closed child leaves the tree, so the next one moves into
            // first place.
            const int child = ARBOR_nGetNoeudFils(node, 0);
            if (!child) {
                record->state = 2;
                break;
            }
            // The child's close is a sub-call; state 1 looks at what came of it.
            bytes::put_u16(record->frame, cadre_fermeture::Fils, static_cast<std::uint16_t>(child));
            record->state = 1;
            // Children are closed with answer_6 FALSE, so only the record that was asked for it
            // can return FiniFin. The window first asked to close is handed down unchanged.
            return ARBOR_nFermeFenetre(child, bytes::get_u16(record->frame, cadre_fermeture::Demande), skip, win::FALSE,
                                       record->argument, new_record);
        }
        case 1: {
            // A child still there refused its close: the whole close stops.
            const int child = bytes::get_u16(record->frame, cadre_fermeture::Fils);
            if (child && child == ARBOR_nGetNoeudFils(node, 0)) return pas::Fini;
            record->state = 0;
            break;
        }
        case 2: {
            if (skip || !w->params.processes[traitement::FEF] || node == 0) {
                record->state = 6;
                break;
            }
            w->state |= etat::FermetureEnCours;
            // The state is set before the process starts: if the call suspends, the step resumes
            // in state 3, and if it returns 0 the loop enters state 3 at once.
            record->state = 3;
            const std::int16_t r =
                FEN_nExecuteTraitement(w, nullptr, FEN_pCodeTraitement(w, w->params.processes[traitement::FEF]), 0,
                                       kTraitementFermeture, w, record->argument, new_record);
            if (r) return r;
            break;
        }
        case 3: {
            w->state &= ~etat::FermetureEnCours;
            // The close goes on only if the process left neither the 400000 bit set nor an opening
            // event waiting. Otherwise it is refused: the close request is cleared on this window
            // and on the one first asked, and the focus returns here.
            if (!FEN_bBit400000(w) && !EVT_bCodeEnAttente(evt::Ouverture)) {
                record->state = 6;
                break;
            }
            FEN_bSetFermetureDemandee(w, win::FALSE);
            FEN_bSetFermetureDemandee(ARBOR_pGetFenetreNoeud(bytes::get_u16(record->frame, cadre_fermeture::Demande)),
                                      win::FALSE);
            ARBOR_SetFenetreEnCours(w);
            CHAMPOBJET* target = w->focus_fields[2];
            // The remembered field may have been destroyed during the process, so it is used only
            // while alive; otherwise the window itself takes the focus.
            FOCUS_vRestaure(w, target && FEN_bChampVivant(target) ? target->handle : w->handle, win::FALSE);
            FEN_vSetModeAppel(new_record, appel::AvecRetour, w);
            // The window's node is still in the tree, which is how the parent's state 1 learns of
            // the refusal and stops in its turn.
            return pas::Fini;
        }
        case 6: {
            const bool answer_6 = bytes::get_u16(record->frame, cadre_fermeture::Repond6);
            // The root's object belongs to the project: its end frees it.
            if (node != 0)
                close_window(w, ARBOR_pGetFenetreNoeud(bytes::get_u16(record->frame, cadre_fermeture::AActiver)));
            record->state = kEtatFin;
            return answer_6 ? pas::FiniFin : pas::Fini;
        }
        default:
            return pas::Fini;
        }
}

void FEN_vMajEtat(FENCONTEXTE* w) {
    if (!w || !w->handle || !win::IsWindow(w->handle)) return;
    const win::HWND h = w->handle;
    std::uint16_t s = w->display_state & kMasqueConserve;
    // Exactly one of the three size states is set here, then exactly one of hidden, visible,
    // off-screen or greyed.
    s |= win::IsZoomed(h) ? affichage::Agrandie : win::IsIconic(h) ? affichage::Iconisee : affichage::Normale;
    if (!win::IsWindowVisible(h)) {
        s |= affichage::Cachee;
    } else if (win::IsWindowEnabled(h)) {
        win::RECT r{};
        win::GetWindowRect(h, &r);
        // With a screen 1024 wide, a left edge at 1023 counts as on screen and 1024 does not; a
        // right edge at 0 is off screen too.
        const bool on_screen = r.right > 0 && r.left < win::GetSystemMetrics(win::SM_CXSCREEN) &&
                               r.top < win::GetSystemMetrics(win::SM_CYSCREEN) && r.bottom >= 0;
        s |= on_screen ? affichage::Visible : affichage::HorsEcran;
    } else {
        s |= affichage::Grisee;
    }
    w->display_state = s;
}

void FEN_vAfficheEtat(FENCONTEXTE* w, int command, win::BOOL own_request) {
    if (!w) return;
    // The permission covers only the ShowWindow call below.
    w->state |= etat::AfficheAutorise;
    // Showing clears both hidden flags, then turns the plain command into the maximised or
    // minimised one if the display state still records it, so the window returns as it was.
    if (command == win::SW_SHOWNOACTIVATE) {
        w->display_state &= ~(affichage::CacheeSeule | affichage::CacheeAvec);
        if (w->display_state & affichage::Agrandie)
            command = win::SW_SHOWMAXIMIZED;
        else if (w->display_state & affichage::Iconisee)
            command = win::SW_SHOWMINIMIZED;
    } else if (command == win::SW_HIDE || command == win::SW_SHOWMINNOACTIVE) {
        // The flag tells who asked: CacheeSeule for the window itself, CacheeAvec when it follows
        // another. ARBOR_vMasqueFilles relies on it when it shows windows again.
        w->display_state |= own_request ? affichage::CacheeSeule : affichage::CacheeAvec;
    }
    win::ShowWindow(w->handle, command);
    // ShowWindow sends messages to the window procedure before it returns, and the window may be
    // gone by then.
    if (live(w)) w->state &= ~etat::AfficheAutorise;
}

void ARBOR_vMasqueFilles(FENCONTEXTE* w, win::BOOL hide) {
    if (!live(w)) return;
    const int command = hide ? win::SW_SHOWMINNOACTIVE : win::SW_SHOWNOACTIVATE;
    // A modal window takes along every window from the root down and is marked as hidden with the
    // others. Any other window takes only its own subtree and is marked as hidden alone. In both
    // cases it is minimised, while the others are hidden.
    if (w->open_options & ouverture::Modale) {
        walk(0, w->handle, hide);
        FEN_vAfficheEtat(w, command, win::FALSE);
    } else {
        walk(w->tree_node, w->handle, hide);
        FEN_vAfficheEtat(w, command, win::TRUE);
    }
}

} // namespace qx
