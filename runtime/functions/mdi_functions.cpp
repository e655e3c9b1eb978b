// The window library's MDI functions: the window-menu actions of the first
// window, its active child, and its name when it is an MDI frame.
#include "functions/frame_args.h"
#include "functions/window_library.h"

#include "language/pending.h"
#include "win/mdi.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/mdi.h"
#include "windows/process_runs.h"
#include "windows/window.h"
#include "windows/window_tree.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr std::uint32_t kMsgFenetreInvalide = 10;
constexpr std::uint16_t kStatutEchec = 32;

FENCONTEXTE* first_frame() {
    FENCONTEXTE* first = ARBOR_pGetPremiereFenetre();
    return MDI_bEstMere(first) ? first : nullptr;
}

win::BOOL answer_name(CADREAPPEL* f, const FENCONTEXTE* w) {
    return put_text(f, w ? std::string_view(w->registered_name) : std::string_view());
}

} // namespace

// MDIMenuFenêtre (code): the action of the first window's window menu.
win::BOOL QRBIB3_bMDIMenuFenetre(CADREAPPEL* f) {
    const ArgValue code = arg_value(f, 1);
    if (FENCONTEXTE* frame = first_frame(); frame && code.kind == ArgValue::Text)
        MDI_ExecuteOption(frame, std::string(code.text.view()).c_str());
    return win::TRUE;
}

// MDIActive (): the active child of the first window. MDIActive (window):
// that MDI child activated.
win::BOOL QRBIB3_bMDIActive(CADREAPPEL* f) {
    if (arg_syntax(f) == 0) return answer_name(f, MDI_pEnfantActif(first_frame()));
    const std::string name(arg_text(f, 1).view());
    FENCONTEXTE* w = ARBOR_pstGetContexteFromName(FEN_pGetFenetreContexte(frame_context(f)), name.c_str());
    if (!w) {
        ERR_nErreurMessage(frame_context(f), 1, kMsgFenetreInvalide, name.c_str());
        return QRINTERF_bSetStatut(f, kStatutEchec);
    }
    if (!MDI_bEstFille(w)) return answer_name(f, nullptr);
    if (const win::HWND client = MDI_hGetClient(MDI_pGetMere(w)))
        win::SendMessageA(client, win::WM_MDIACTIVATE, static_cast<win::WPARAM>(w->handle), 0);
    return answer_name(f, w);
}

// MDIMère (): the first window's name when it is an MDI frame.
win::BOOL QRBIB3_bMDIMere(CADREAPPEL* f) {
    return answer_name(f, first_frame());
}

} // namespace qx
