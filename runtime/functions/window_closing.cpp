// The window library's functions that end windows: Ferme and FinProgramme.
#include "functions/frame_args.h"
#include "functions/pending.h"
#include "functions/window_library.h"
#include "functions/window_state.h"
#include "foundation/instance_flags.h"
#include "language/pending.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/mdi.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window_close.h"

#include "language/vm/errors.h"
#include "links/command_status.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

namespace qx {

namespace {
// The running process ends at once; the closing goes on as a resumable
// call; the window of the running code is being closed.
constexpr std::uint16_t kStatutFinTraitement = 64, kStatutSuiteFenetre = 10, kStatutFermeture = 72;
constexpr std::uint16_t kSyntaxeTextes = 1;
constexpr std::uint32_t kMsgFenetreIntrouvable = 8;
constexpr std::size_t kNom = 261;

// TRUE when `window` is `calling` or one of its ancestors in the window
// tree.
bool ancestor_of(const FENCONTEXTE* window, const FENCONTEXTE* calling) {
    if (!calling) return false;
    if (calling == window) return true;
    const int target = ARBOR_nGetNoeud(window);
    int node = ARBOR_nGetNoeud(calling);
    // The tree is finite; the bound only stops a malformed cycle.
    for (int guard = 0; node > 0 && target > 0 && guard < 4096; ++guard) {
        node = ARBOR_nGetNoeudParent(node);
        if (node == target) return true;
    }
    return false;
}
} // namespace

std::uint16_t QRBIB3_nFermeFenetre(CADREAPPEL* f, FENCONTEXTE* w) {
    if (!w || !FEN_bEstValide(FEN_pTable(), w)) return 0;
    if (w->open_options & ouverture::CompteFenetres) EXE_bSetFenetreOuverte(win::TRUE);
    FENCONTEXTE* calling = FEN_pGetFenetreContexte(frame_context(f));
    const bool related = ancestor_of(w, calling);
    const bool modal_opening = (w->open_options & ouverture::Modale) && (w->state & etat::Initialisation);
    if (!related && !modal_opening) {
        if (calling && MDI_bEstMere(calling)) EVT_bPosteEvenementFenetre(evt::Fermeture, calling);
        auto* call = static_cast<APPELTRAITEMENT*>(cadre_object(f, cadre::CallRecord));
        APPELDIFFERE own{};
        APPELDIFFERE* record = call && call->new_record ? call->new_record : &own;
        const int node = ARBOR_nGetNoeud(w);
        const std::int16_t filled = ARBOR_nFermeFenetre(node, node, win::FALSE, win::FALSE, 0, record);
        if (filled != pas::SousEtape) return 0;
        // Without a running process to come back to, the closing runs to its end here.
        if (record == &own) {
            FEN_nAppelleSynchrone(w, filled, win::TRUE, &own);
            return 0;
        }
        return kStatutSuiteFenetre;
    }
    if (w->state & etat::FermetureEnCours) return 0;
    FEN_bSetFermetureDemandee(w, win::TRUE);
    if (calling && calling != w) FEN_bSetFermetureDemandee(calling, win::TRUE);
    if (w->handle && win::IsWindow(w->handle)) win::SendMessageA(w->handle, win::WM_CLOSE, 0, 0);
    return kStatutFermeture;
}

// Ferme () and (window): the calling window, or the one named.
win::BOOL QRBIB3_bFerme(CADREAPPEL* f) {
    char name[kNom];
    FENCONTEXTE* w = QRBIB3_pGetContexteArgument(f, name, sizeof name, 1);
    if (!w) {
        ERR_nErreurMessage(frame_context(f), 1, kMsgFenetreIntrouvable, name);
        return win::TRUE;
    }
    if (const std::uint16_t status = QRBIB3_nFermeFenetre(f, w)) QRINTERF_bSetStatut(f, status);
    return win::TRUE;
}

// FinProgramme () and (texts...): the texts go to an information box and the
// caller's answer becomes the error key; the current window and the first
// window's topmost owner are marked for the end of the program, the pending
// events give way to the end event of the first window, and the running
// process ends.
win::BOOL QRBIB3_FinProgramme(CADREAPPEL* f) {
    if (arg_syntax(f) == kSyntaxeTextes) {
        if (const char* text = QRBIB3_pszTexteArguments(f, 1)) QRBIB3_nBoiteInfo(text);
        CMD_SetStatutRetour(nullptr, "*E*", 0, statut_retour::Touche);
        if (VMCONTEXTE* ctx = frame_context(f))
            ERR_vNoteEmplacement(ctx, QRLIB_sNomFonction(QRLIB_pFonctionAppelee(f, kQrbib3Tables)).c_str());
    }
    FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable());
    FEN_vSetFinProgramme(current);
    if (FENCONTEXTE* first = ARBOR_pGetPremiereFenetre()) {
        FENCONTEXTE* top = first;
        while (top->owner && FEN_bEstValide(FEN_pTable(), top->owner)) top = top->owner;
        FEN_vSetFinProgramme(top);
        EVT_vVideFile();
        EVT_bPosteEvenementFenetre(evt::FinProgramme, first);
    }
    if (current) FEN_bSetFermetureDemandee(current, win::TRUE);
    QRINTERF_bSetStatut(f, kStatutFinTraitement);
    return win::TRUE;
}

} // namespace qx
