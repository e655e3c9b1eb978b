// The window library's functions that end windows: FinProgramme.
#include "functions/frame_args.h"
#include "functions/pending.h"
#include "functions/window_library.h"

#include "language/vm/errors.h"
#include "links/command_status.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

namespace qx {

namespace {
// The running process ends at once.
constexpr std::uint16_t kStatutFinTraitement = 64;
constexpr std::uint16_t kSyntaxeTextes = 1;
} // namespace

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
