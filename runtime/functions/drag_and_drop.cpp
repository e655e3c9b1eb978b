/*
 * Runs the procedure a field has bound to a drag-and-drop event, passing the data through one
 * static block. Binding fills a slot of the field; later the call-back finds the field from the
 * target handle, copies the event into the shared block, runs the procedure and copies the block
 * back.
 */
#include "functions/drag_and_drop.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "layer/bytes.h"
#include "windows/event_hooks.h"
#include "windows/handle_registry.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <cstring>

namespace qx {

namespace {
std::uint8_t variables[dndevt::Taille];

// The field a target window belongs to, when it is a live field's control.
CHAMPOBJET* target_field(win::HWND h) {
    void* o = h ? FEN_pGetObjetHwnd(h) : nullptr;
    if (!o || o == kObjetSansObjet) return nullptr;
    auto* as_window = static_cast<FENCONTEXTE*>(o);
    // The handle's object may be a window or a field. A valid window is ruled out first, and a
    // field counts only if a lookup in its own window finds that same object.
    if (FEN_bEstValide(FEN_pTable(), as_window)) return nullptr;
    auto* f = static_cast<CHAMPOBJET*>(o);
    return f->window && FEN_bEstValide(FEN_pTable(), f->window) && FEN_pTrouveIdent(h, f->window) == f ? f
                                                                                                      : nullptr;
}
} // namespace

std::uint8_t* DND_pVariables() {
    return variables;
}

win::BOOL QRBIB3_bAffecteProcDnD(CHAMPOBJET* f, int kind, const LIAISONDND& procedure) {
    if (!f || kind < 1 || kind > kNbEvenementsDnD) return win::FALSE;
    // Kind 1 goes to slot 0 and kind 6 to slot 5.
    f->dnd_procedures[kind - 1] = procedure;
    return win::TRUE;
}

int DND_nExecuteEvenement(int kind, void* block) {
    if (!block) return 0;
    auto* b = static_cast<std::uint8_t*>(block);
    CHAMPOBJET* f = target_field(static_cast<win::HWND>(bytes::get_u32(b, dndevt::Cible)));
    if (!f) return 0;
    std::memcpy(variables, b, sizeof variables);
    int answer = 0;
    if (kind >= 1 && kind <= kNbEvenementsDnD) {
        const LIAISONDND& p = f->dnd_procedures[kind - 1];
        if (p.code) answer = VM_bExecuteCode(p.window ? p.window : f->window, p.object, p.code, p.argument);
        std::memcpy(b, variables, sizeof variables);
    }
    // Cleared after the copy back, so the caller's block keeps its data object field while the
    // variables drop theirs.
    bytes::put_u32(variables, dndevt::Donnees, 0);
    return answer;
}

void* CHAMP_pGetProcDnD() {
    return reinterpret_cast<void*>(&DND_nExecuteEvenement);
}

} // namespace qx
