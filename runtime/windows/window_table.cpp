// The table of open windows and the life of a window object: creation in the
// next free entry, binding an existing handle, closing and destruction.
#include "windows/window_table.h"

#include "drawing/image_info.h"
#include "drawing/images.h"
#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_release.h"
#include "fields/window_field_tables.h"
#include "fields/pending.h"
#include "fields/tooltips.h"
#include "lists/graphic_string.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "win/input.h"
#include "win/user.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/resource.h"
#include "win/window.h"
#include "windows/field_names.h"
#include "windows/event_hooks.h"
#include "windows/handle_registry.h"
#include "windows/current_windows.h"
#include "windows/menu_drawing.h"
#include "windows/pending.h"
#include "windows/timers.h"
#include "windows/process_runs.h"
#include "windows/pending_events.h"
#include "windows/resumable_calls.h"
#include "windows/window_loading.h"
#include "windows/window_tree.h"
#include "windows/field_overlaps.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Keeps the table of window objects and takes each one from creation to destruction. FEN_pCree
// enters an object in the table once its parts are allocated; FEN_bInitFenetreWindows binds one to
// an existing handle and puts FEN_lPreFiltre before its procedure. FEN_nFermeUne destroys the
// Windows window, whose procedure normally calls FEN_nFerme, and that ends in FEN_vDetruit, which
// frees the object. An object can therefore vanish during a call, so pointers are checked against
// the table with FEN_bEstValide. Entries are cleared in place, which keeps the other indices
// stable.
constexpr std::int16_t kCroissanceTable = 20;
// The window property that holds the object's address; binding sets it and FEN_vDetruit removes it
// under the same name.
constexpr char kProprieteFenetre[] = "ProcWin";

BIBCONTEXTE* messages() {
    return EXE_pGetBibContexte();
}

// A sentinel field heading a ring: marked, owned by the window, every link
// pair pointing at itself.
CHAMPOBJET* new_sentinel(FENCONTEXTE* w) {
    auto* s = static_cast<CHAMPOBJET*>(MEM_pAlloue(sizeof(CHAMPOBJET), gmem::MoveableZero));
    if (!s) return nullptr;
    s->state = etat_champ::Sentinelle;
    s->window = w;
    // The links are closed on the sentinel itself, so an empty ring reads as "next is the head"
    // and walks stop at once.
    s->next = s->previous = s->creation_next = s->creation_previous = s;
    s->group_next = s->group_previous = s->pane_next = s->pane_previous = s;
    s->same_next = s->same_previous = s;
    return s;
}

// A hook node: the hook code keeps its own data after the two links.
struct NOEUDHOOK {
    NOEUDHOOK* next;
    NOEUDHOOK* previous;
};

// Frees the nodes of a ring of pseudo-fields, then its head.
void free_ring(CHAMPOBJET* head) {
    if (!head) return;
    for (CHAMPOBJET *f = head->next, *next; f && f != head; f = next) {
        // Read before the node is freed, since the link lies inside the node.
        next = f->next;
        MEM_Libere(f);
    }
    MEM_Libere(head);
}

// Frees what FEN_pCree allocated for an object, in any state of completion.
void free_parts(FENCONTEXTE* w) {
    // The fields whose controls did not release them.
    CHAMP_vLibereChampsFenetre(w);
    FEN_vLibereControles(w);
    FEN_vLibereTablesChamps(w);
    // The sentinel goes after the fields, because it heads the ring they hang on.
    MEM_Libere(w->fields);
    w->fields = nullptr;
    MEM_Libere(w->block_a);
    // The ring is null when its allocation failed in FEN_pCree, which calls this on a half-built
    // object.
    if (auto* hooks = static_cast<NOEUDHOOK*>(w->hook_ring)) {
        for (NOEUDHOOK *n = hooks->next, *next; n && n != hooks; n = next) {
            next = n->next;
            MEM_Libere(n);
        }
        MEM_Libere(hooks);
    }
    IMAGE_vLibere(&w->aspect.picture);
    GST_vLibereCache(&w->caption.drawing);
    MENU_LibereDessin(w);
    MEM_Libere(w->block_b);
    IMAGE_vLibereImagesFenetre(w);
    free_ring(w->groups);
    free_ring(w->pane_fields);
    FEN_LibereNomsChamps(w);
    FEN_vPurgeAppels(&w->calls);
    MEM_Libere(w->overlaps.block);
    for (auto& p : w->panes) MEM_Libere(p.items);
    w->block_a = w->block_b = w->hook_ring = w->overlaps.block = nullptr;
    w->groups = w->pane_fields = nullptr;
}

void clear_entry(TABLEFENETRES* t, int index) {
    if (index < 0 || index >= t->capacity) return;
    t->entries[index] = ENTREEFENETRE{};
    // Keeps next_free at the lowest free entry: with entries 0 to 4 in use and next_free 5,
    // clearing 2 gives 2, and clearing 4 afterwards leaves it at 2. The count is not lowered, so
    // walks up to it have to skip empty entries.
    if (t->next_free > index) t->next_free = static_cast<std::int16_t>(index);
}

// Compares addresses and does not read through w, so it can be asked about a pointer whose object
// has been freed. Null answers -1, as does an object that is not in the table.
int index_of(const TABLEFENETRES* t, const FENCONTEXTE* w) {
    if (!t || !w) return -1;
    for (int i = 0; i < t->count; ++i)
        if (t->entries[i].window == w) return i;
    return -1;
}

} // namespace

TABLEFENETRES* FEN_pTable() {
    EXECONTEXTE* c = EXE_pGetContexte();
    return c ? c->window_table : nullptr;
}

win::BOOL FEN_bCreeTable(EXECONTEXTE* context, int capacity) {
    if (!context) return win::FALSE;
    auto* t = static_cast<TABLEFENETRES*>(MEM_pAlloue(sizeof(TABLEFENETRES), gmem::MoveableZero));
    if (!t) return win::FALSE;
    // Capacity and indices are kept in signed 16-bit fields, hence the upper limit of 32767; a
    // request for 0 gives one entry.
    capacity = std::clamp(capacity, 1, 0x7FFF);
    t->entries = static_cast<ENTREEFENETRE*>(MEM_pAlloue(
        static_cast<std::uint32_t>(capacity) * sizeof(ENTREEFENETRE), gmem::MoveableZero));
    if (!t->entries) {
        MEM_Libere(t);
        return win::FALSE;
    }
    t->capacity = static_cast<std::int16_t>(capacity);
    // No window is current yet; count and next_free start at 0 from the zeroed allocation.
    t->current = -1;
    t->grid_x = t->grid_y = 8;
    // The context receives the table once both allocations have succeeded, so a failure leaves it
    // unchanged.
    context->window_table = t;
    return win::TRUE;
}

void FEN_vDetruitTable(EXECONTEXTE* context) {
    if (!context || !context->window_table) return;
    TABLEFENETRES* t = context->window_table;
    // Goes straight to FEN_vDetruit, without the timer, hook and window-code steps of FEN_nFerme.
    // The count does not shrink during the loop, so no entry is passed over.
    for (int i = 0; i < t->count; ++i)
        if (FENCONTEXTE* w = t->entries[i].window) FEN_vDetruit(t, w);
    MEM_Libere(t->entries);
    MEM_Libere(t);
    context->window_table = nullptr;
}

FENCONTEXTE* FEN_pCree(TABLEFENETRES* t, win::BOOL keep_current) {
    if (!t) return nullptr;
    // next_free reaches the capacity when no entry below it is free. The table then grows by 20,
    // for instance from 30 to 50; past 32767, or without memory, error 270 is reported and the old
    // table stays in use.
    if (t->next_free >= t->capacity) {
        const int grown = t->capacity + kCroissanceTable;
        auto* entries =
            grown > 0x7FFF ? nullptr
                           : static_cast<ENTREEFENETRE*>(MEM_pRealloue(
                                 t->entries, static_cast<std::uint32_t>(grown) * sizeof(ENTREEFENETRE),
                                 gmem::MoveableZero));
        if (!entries) {
            MSG_bErreur(messages(), 270);
            return nullptr;
        }
        t->entries = entries;
        t->capacity = static_cast<std::int16_t>(grown);
    }
    auto* w = static_cast<FENCONTEXTE*>(MEM_pAlloue(sizeof(FENCONTEXTE), gmem::MoveableZero));
    if (!w) return nullptr;
    // The entry is chosen here but filled after the allocations succeed, so a failure leaves it
    // free for the next call.
    const int index = t->next_free;
    w->instance_context = EXE_pGetContexte();
    w->table = t;
    w->table_index = static_cast<std::int16_t>(index);
    w->registry_tag = kTagRegistre;
    // The same two halves that FEN_vSetParam writes; until it is called the parameter reads
    // 0xFFFFFFFF.
    w->parameter[0] = w->parameter[1] = 0xFFFF;
    w->panes[0].current = w->panes[1].current = -1;
    w->fields = new_sentinel(w);
    w->groups = new_sentinel(w);
    w->pane_fields = new_sentinel(w);
    auto* hooks = static_cast<NOEUDHOOK*>(MEM_pAlloue(sizeof(NOEUDHOOK), gmem::MoveableZero));
    if (hooks) hooks->next = hooks->previous = hooks;
    w->hook_ring = hooks;
    w->overlaps.block = MEM_pAlloue(kChevauchementsInitiaux * sizeof(CHEVAUCHEMENT), gmem::MoveableZero);
    w->overlaps.capacity = kChevauchementsInitiaux;
    // The tests stop at the first failure, so the field names and the call stack may not have been
    // created when free_parts runs.
    const bool ok = w->fields && w->groups && w->pane_fields && hooks && w->overlaps.block &&
                    FEN_bAlloueNomsChamps(w) && FEN_bCreePile(&w->calls);
    if (!ok) {
        // Nothing half-built stays in the table.
        free_parts(w);
        MEM_Libere(w);
        return nullptr;
    }
    // The focus fields start on the sentinel, so they hold a valid address even while no real
    // field has the focus.
    for (auto& f : w->focus_fields) f = w->fields;
    // The entry starts with key 0, which FEN_pTrouveCle refuses to look for; the window can be
    // found by key once one has been set.
    t->entries[index] = ENTREEFENETRE{0, w};
    if (!keep_current) t->current = static_cast<std::int16_t>(index);
    // Steps past the entry just filled, then past the occupied ones. With 0 to 4 in use except 2,
    // the new window takes 2, the count stays 5 and next_free runs from 3 to 5.
    ++t->next_free;
    t->count = std::max(t->count, t->next_free);
    while (t->next_free < t->capacity && t->entries[t->next_free].window) ++t->next_free;
    return w;
}

FENCONTEXTE* FEN_pTrouveCle(TABLEFENETRES* t, std::uint32_t key) {
    // Key 0 marks an entry without a key, so searching for it would match an arbitrary window.
    if (!t || key == 0) return nullptr;
    for (int i = 0; i < t->count; ++i)
        if (t->entries[i].window && t->entries[i].key == key) return t->entries[i].window;
    return nullptr;
}

// Asks by address alone; a null table or window gives FALSE. Callers use it before they read an
// object that may have been closed.
win::BOOL FEN_bEstValide(const TABLEFENETRES* t, const FENCONTEXTE* w) {
    return index_of(t, w) >= 0 ? win::TRUE : win::FALSE;
}

// Looks for the address on the rings of the windows in the current table without reading the field
// itself, so a released field can be tested. The cost grows with the number of fields in the open
// windows.
win::BOOL FEN_bChampVivant(const CHAMPOBJET* field) {
    const TABLEFENETRES* t = FEN_pTable();
    if (!t || !field) return win::FALSE;
    for (int i = 0; i < t->count; ++i) {
        const FENCONTEXTE* w = t->entries[i].window;
        if (!w) continue;
        // The fields, and the group and pane pseudo-fields.
        for (const CHAMPOBJET* head : {w->fields, w->groups, w->pane_fields}) {
            if (!head) continue;
            // The walk starts after the head, so a sentinel is not reported as a live field.
            for (const CHAMPOBJET* f = head->next; f && f != head; f = f->next)
                if (f == field) return win::TRUE;
        }
    }
    return win::FALSE;
}

FENCONTEXTE* FEN_pGetFenetreCourante(TABLEFENETRES* t) {
    // Reports error 48 when no window is current; FEN_pGetCouranteValide makes the same test
    // silently.
    if (!t || t->current < 0 || t->current >= t->count) {
        MSG_bErreur(messages(), 48, 4);
        return nullptr;
    }
    return t->entries[t->current].window;
}

FENCONTEXTE* FEN_pGetCouranteValide(TABLEFENETRES* t) {
    if (!t || t->current < 0 || t->current >= t->count) return nullptr;
    return t->entries[t->current].window;
}

int FEN_nGetIndexCourant(const TABLEFENETRES* t) {
    // Also refuses an index whose entry is empty, which the two functions above hand back as a
    // null window.
    if (!t || t->current < 0 || t->current >= t->count || !t->entries[t->current].window) return -1;
    return t->current;
}

int FEN_nSetIndexCourant(TABLEFENETRES* t, int n) {
    // Accepts -1, meaning no current window, up to count - 1. The answer -1 therefore stands for
    // an error and also for a valid change made while nothing was current.
    if (!t || n >= t->count || n < -1) {
        MSG_bErreur(messages(), 268, n);
        return -1;
    }
    const int previous = t->current;
    t->current = static_cast<std::int16_t>(n);
    return previous;
}

CHAMPOBJET* FEN_pTrouveChampControle(win::HWND control, FENCONTEXTE** window) {
    // Cleared first, so the caller reads null when no window owns the control.
    if (window) *window = nullptr;
    TABLEFENETRES* t = FEN_pTable();
    if (!t || !control) return nullptr;
    for (int i = 0; i < t->count; ++i) {
        FENCONTEXTE* w = t->entries[i].window;
        if (!w) continue;
        if (CHAMPOBJET* f = FEN_pTrouveIdent(control, w)) {
            if (window) *window = w;
            return f;
        }
    }
    return nullptr;
}

FENCONTEXTE* FEN_pGetParIndex(TABLEFENETRES* t, int n) {
    // An index out of range answers null silently, while an empty entry within range reports error
    // 48.
    if (!t || n < 0 || n >= t->count) return nullptr;
    if (!t->entries[n].window) {
        MSG_bErreur(messages(), 48, 9);
        return nullptr;
    }
    return t->entries[n].window;
}

win::BOOL FEN_bIndexValide(const TABLEFENETRES* t, int n) {
    // Tests the range alone: the entry may still be empty, which FEN_bRectangleParIndex checks for
    // itself.
    return t && n >= 0 && n < t->count ? win::TRUE : win::FALSE;
}

win::BOOL FEN_bRectangleParIndex(TABLEFENETRES* t, int n, win::RECT* out) {
    if (!FEN_bIndexValide(t, n) || !t->entries[n].window) return win::FALSE;
    const win::HWND h = t->entries[n].window->handle;
    return h && win::IsWindow(h) ? win::GetWindowRect(h, out) : win::FALSE;
}

void FEN_vSetEntree(TABLEFENETRES* t, int n, std::uint32_t key) {
    // Bounded by the capacity rather than the count, so an entry beyond the last window can take a
    // key too.
    if (t && n >= 0 && n < t->capacity) t->entries[n].key = key;
}

void FEN_vSetGrille(TABLEFENETRES* t, const GRILLE& grid) {
    if (!t) return;
    // Steps are held between 1 and 20: a request for 0 becomes 1 and one for 50 becomes 20.
    const std::int16_t x = static_cast<std::int16_t>(std::clamp<int>(grid.x, 1, 20));
    const std::int16_t y = static_cast<std::int16_t>(std::clamp<int>(grid.y, 1, 20));
    // Compared with the stored values before they are overwritten, and with the limited steps. The
    // shown mark is compared as yes or no, and a change of the option alone is stored without a
    // repaint.
    const bool changed = (t->grid_shown != 0) != (grid.shown != 0) || t->grid_x != x || t->grid_y != y;
    t->grid_shown = grid.shown;
    t->grid_option = grid.option;
    t->grid_x = x;
    t->grid_y = y;
    if (!changed) return;
    for (int i = 0; i < t->count; ++i)
        if (const FENCONTEXTE* w = t->entries[i].window; w && w->handle && win::IsWindow(w->handle))
            win::InvalidateRect(w->handle, nullptr, win::TRUE);
}

void FEN_vGetGrille(const TABLEFENETRES* t, GRILLE* out) {
    if (t && out) *out = GRILLE{t->grid_shown, t->grid_option, t->grid_x, t->grid_y};
}

// ---- Bound windows -----------------------------------------------------------------

int FEN_bInitFenetreWindows(TABLEFENETRES* t, win::HWND handle, std::uint16_t flags) {
    // Kept for two uses: to put the current index back if the binding fails, and as the answer on
    // success.
    const int before = t ? t->current : -1;
    // An editor window is created without becoming the current one.
    FENCONTEXTE* w = FEN_pCree(t, (flags & creation::Editeur) ? win::TRUE : win::FALSE);
    if (!w) {
        MSG_bErreur(messages(), 48, 12);
        return -1;
    }
    w->creation_flags = flags;
    win::RECT r{};
    win::GetClientRect(handle, &r);
    // Stored as left, top, width and height, not as the two corners of the rectangle.
    w->client[0] = static_cast<std::int16_t>(r.left);
    w->client[1] = static_cast<std::int16_t>(r.top);
    w->client[2] = static_cast<std::int16_t>(r.right - r.left);
    w->client[3] = static_cast<std::int16_t>(r.bottom - r.top);
    w->handle = handle;
    w->fields->handle = handle;
    // The handle serves as the entry's key, which lets FEN_vDetruit find the active window's
    // object with FEN_pTrouveCle.
    t->entries[w->table_index].key = handle;
    bool ok = FEN_bEnregistreHwnd(handle, w->registry_tag, w);
    if (ok) {
        w->instance = static_cast<win::HINSTANCE>(win::GetWindowLongA(handle, win::GWL_HINSTANCE));
        // Read before the replacement below: the pre-filter passes messages on to it, and
        // FEN_vDetruit puts it back.
        w->saved_procedure = win::GetWindowLongPtrA(handle, win::GWLP_WNDPROC);
        ok = w->saved_procedure != 0 &&
             win::SetPropA(handle, kProprieteFenetre, reinterpret_cast<win::UINT_PTR>(w));
        // The procedure is replaced last, when registration and property are in place, because the
        // pre-filter needs the registration to find the object. On failure the saved procedure is
        // zeroed, so FEN_vDetruit has nothing to restore.
        if (ok)
            win::SetWindowLongPtrA(handle, win::GWLP_WNDPROC,
                                   reinterpret_cast<win::LONG_PTR>(&FEN_lPreFiltre));
        else
            w->saved_procedure = 0;
    }
    if (!ok) {
        // Undo the binding: no registration, no entry, the current index back.
        FEN_vDetruit(t, w);
        // FEN_vDetruit may have picked another current window, so the earlier index is written
        // over its choice.
        t->current = static_cast<std::int16_t>(before);
        return -1;
    }
    // The answer is the index that was current before, or the new window's own when there was
    // none. A first window at index 0 answers 0, and a second one at index 1 created while 0 is
    // current also answers 0.
    return before >= 0 ? before : w->table_index;
}

win::LRESULT FEN_lPreFiltre(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    auto* w = static_cast<FENCONTEXTE*>(FEN_pGetObjetHwnd(hwnd));
    // Messages for a handle without a live object, or whose object names another handle, get the
    // default handling.
    if (!FEN_bEstValide(FEN_pTable(), w) || w->handle != hwnd)
        return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    // Copied to a local because WM_NCDESTROY frees the object before this procedure is called for
    // the last time.
    const auto saved = reinterpret_cast<win::WNDPROC>(w->saved_procedure);
    switch (msg) {
    case win::WM_PAINT:
        // Painting ends here when the window is flagged for it and the runtime reports it as done;
        // otherwise the saved procedure paints.
        if ((w->creation_flags & creation::PeinteParRuntime) && RUN_bPeint(w)) return 0;
        break;
    case win::WM_SIZE:
        // The runtime handles the new size first, and the saved procedure still receives the
        // message.
        RUN_vTaille(w, wparam, lparam);
        break;
    case win::WM_DRAWITEM:
        // An element drawn by the runtime is answered as handled, so the saved procedure does not
        // draw it again.
        if (CHAMP_bDessineElement(reinterpret_cast<void*>(lparam))) return 1;
        break;
    case win::WM_NCDESTROY:
        // The closing restores the saved procedure, which then sees the
        // message too and can free what it keeps for the window.
        FEN_nFerme(w);
        // The object may no longer exist at this point, so nothing is read through w after the
        // closing.
        return saved ? win::CallWindowProcA(saved, hwnd, msg, wparam, lparam) : 0;
    default:
        break;
    }
    return win::CallWindowProcA(saved, hwnd, msg, wparam, lparam);
}

// ---- Closing and destruction -------------------------------------------------------------

int FEN_nFerme(FENCONTEXTE* w) {
    TABLEFENETRES* t = w ? w->table : nullptr;
    if (!FEN_bEstValide(t, w)) return win::FALSE;
    // Timers and hooks end first, while the object is whole. The window's code ends before the
    // description is unloaded, and the object itself is freed last.
    TIMER_FinTimersFenetre(w);
    EVT_vLibereHooksFenetre(w);
    if (w->code_context) FEN_vTermineCodeFenetre(w);
    // The root window, windows without a description number and editor windows skip the unloading.
    if (w != ARBOR_pGetFenetreRacine() && w->description_number &&
        !(w->creation_flags & creation::Editeur))
        FEN_bDechargeDescription(w);
    // Lowered for a window opened with the counting option, and not once the count is already 0.
    if ((w->open_options & ouverture::CompteFenetres) && EXE_pGetContexteCommande()->windows_opened)
        --EXE_pGetContexteCommande()->windows_opened;
    return FEN_vDetruit(t, w);
}

win::BOOL FEN_nFermeUne(FENCONTEXTE* w) {
    if (!w) return win::TRUE;
    const win::HWND h = w->handle;
    if (h && win::IsWindow(h)) {
        // The object is normally freed while its window is destroyed: only
        // what was read before is used after.
        TABLEFENETRES* t = w->table;
        // An MDI child has to be destroyed through its MDI client, which keeps the list of
        // children and the active one; a plain DestroyWindow would bypass it.
        if (w->mdi_kind == 2 && win::GetParent(h))
            win::SendMessageA(win::GetParent(h), win::WM_MDIDESTROY, h, 0);
        else
            win::DestroyWindow(h);
        // A window whose procedure did not close the object (no pre-filter,
        // no run-time procedure) closes it now.
        if (FEN_bEstValide(t, w) && !win::IsWindow(h)) FEN_nFerme(w);
    } else {
        // There is no Windows window whose destruction could trigger the closing, so the object is
        // closed directly.
        FEN_nFerme(w);
    }
    return win::TRUE;
}

win::BOOL FEN_vFermeToutes(TABLEFENETRES* t) {
    if (!t) return win::TRUE;
    // The stop mark is turned off while the windows close and given back its earlier value at the
    // end.
    const win::BOOL was_stopping = EXE_bArretEnCours();
    EXE_SetArretEnCours(win::FALSE);
    for (int i = 0; i < t->count; ++i) {
        // The entry is read afresh for each test, since closing a window can free its object and
        // clear the entry.
        if (FENCONTEXTE* w = t->entries[i].window) FEN_nFermeUne(w);
        // A window whose closing was refused leaves with the table.
        if (FENCONTEXTE* left = t->entries[i].window) FEN_vDetruit(t, left);
        t->entries[i] = ENTREEFENETRE{};
    }
    // Reset after the loop, which needs the count to reach the last entry.
    t->count = 0;
    t->next_free = 0;
    t->current = -1;
    EXE_SetArretEnCours(was_stopping);
    return win::TRUE;
}

win::BOOL FEN_vDetruit(TABLEFENETRES* t, FENCONTEXTE* w) {
    // An object already gone from the table answers FALSE, so a second call for the same window
    // does nothing.
    const int index = index_of(t, w);
    if (index < 0) return win::FALSE;
    const win::HWND h = w->handle;
    const bool is_window = h && win::IsWindow(h);
    // The window's events go first, while its fields are still on its ring:
    // no event outlives the objects it names.
    EVT_vPurgeEvenementsFenetre(w, 0);
    // A saved procedure means that the pre-filter was installed. It is put back while the object
    // still exists, so later messages no longer pass through the pre-filter.
    if (is_window && w->saved_procedure) {
        BULLE_DetacheFenetre(h);
        win::RemovePropA(h, kProprieteFenetre);
        win::SetWindowLongPtrA(h, win::GWLP_WNDPROC, w->saved_procedure);
    }
    // Moved to the sentinel before the children are destroyed, as fields can be released along
    // with their controls.
    for (auto& f : w->focus_fields) f = w->fields;
    // Each turn takes the first remaining child. A refused destruction ends the loop, which would
    // otherwise meet the same child again without end.
    if (is_window)
        while (win::HWND child = win::GetWindow(h, win::GW_CHILD))
            if (!win::DestroyWindow(child)) break;
    if (h) FEN_bRetireHwnd(h);
    // What the window's modality disabled is enabled again, once.
    FEN_vReactiveAutres(w);
    ARBOR_RetireFenetre(w);
    FEN_vOublieCourants(w);
    free_parts(w);
    clear_entry(t, index);
    // Tested after the entry has been cleared, so the search by active window cannot return the
    // object being destroyed.
    if (t->current == index) {
        // The current window is gone: the active window's object, else the
        // root's entry, else none.
        FENCONTEXTE* active = FEN_pTrouveCle(t, win::GetActiveWindow());
        if (active)
            t->current = active->table_index;
        else
            t->current = static_cast<std::int16_t>(t->count > 0 && t->entries[0].window ? 0 : -1);
    }
    // A shared cursor belongs to someone else and is left alone. The object is still read here,
    // which is why it is freed after this step.
    if (w->cursor && !(w->state & etat::CurseurPartage)) win::DestroyCursor(w->cursor);
    MEM_Libere(w);
    return win::TRUE;
}

// ---- Flags ------------------------------------------------------------------------------

win::BOOL FEN_bModeEditeur(const FENCONTEXTE* w) {
    return w && (w->creation_flags & creation::Editeur) ? win::TRUE : win::FALSE;
}
win::BOOL FEN_bEstEdition(const FENCONTEXTE* w) {
    return w && (w->creation_flags & creation::Liee) ? win::TRUE : win::FALSE;
}
win::BOOL FEN_bEstAffichable(const FENCONTEXTE* w) {
    // Both conditions are needed: an editor window, and no mark against showing it.
    return w && (w->creation_flags & creation::Editeur) && !(w->creation_flags & creation::NonAffichable)
               ? win::TRUE
               : win::FALSE;
}
void FEN_vSetFinProgramme(FENCONTEXTE* w) {
    if (w) w->state |= etat::FinProgramme;
}
win::BOOL FEN_bFinProgramme(const FENCONTEXTE* w) {
    return w && (w->state & etat::FinProgramme) ? win::TRUE : win::FALSE;
}
win::BOOL FEN_bSetFermetureDemandee(FENCONTEXTE* w, win::BOOL on) {
    if (!w) return win::FALSE;
    // The earlier value is returned, so a caller can set the mark for a while and then restore it.
    const win::BOOL was = (w->state & etat::FermetureDemandee) ? win::TRUE : win::FALSE;
    if (on)
        w->state |= etat::FermetureDemandee;
    else
        w->state &= ~etat::FermetureDemandee;
    return was;
}
win::BOOL FEN_bFermetureDemandee(const FENCONTEXTE* w) {
    return w && (w->state & etat::FermetureDemandee) ? win::TRUE : win::FALSE;
}
win::HWND FEN_hSetFils(FENCONTEXTE* w, win::HWND child) {
    if (!w) return 0;
    const win::HWND previous = w->child_control;
    w->child_control = child;
    return previous;
}
win::HWND FEN_hGetFils(const FENCONTEXTE* w) {
    return w ? w->child_control : 0;
}
win::LRESULT FEN_lEnvoieMessageFils(FENCONTEXTE* w, win::UINT n, win::WPARAM wparam,
                                    win::LPARAM lparam) {
    // Without the editor flag nothing is sent and the answer is 0. The number counts from WM_USER,
    // so 5 sends WM_USER + 5.
    if (!w || !(w->creation_flags & creation::Editeur)) return 0;
    return win::SendMessageA(w->child_control, win::WM_USER + n, wparam, lparam);
}
void FEN_vSetParam(FENCONTEXTE* w, std::uint32_t value) {
    if (!w) return;
    // Low half first: 0x00050002 is stored as 2, then 5.
    w->parameter[0] = static_cast<std::uint16_t>(value);
    w->parameter[1] = static_cast<std::uint16_t>(value >> 16);
}
void FEN_hSetCurseur(FENCONTEXTE* w, win::HCURSOR cursor, win::BOOL shared) {
    if (!w) return;
    // The shared bit still describes the old cursor here, so this test has to come before the bit
    // is changed. Setting the same cursor again does not destroy it.
    if (w->cursor && w->cursor != cursor && !(w->state & etat::CurseurPartage))
        win::DestroyCursor(w->cursor);
    w->cursor = cursor;
    if (shared)
        w->state |= etat::CurseurPartage;
    else
        w->state &= ~etat::CurseurPartage;
}

win::HWND FEN_hGetHwnd(FENCONTEXTE* w) {
    // The object is read once the table confirms it, so a closed window answers 0.
    return FEN_bEstValide(FEN_pTable(), w) ? w->handle : 0;
}
const char* FEN_pszGetNomFenetre(FENCONTEXTE* w) {
    // The text lies inside the window object, so the pointer lasts no longer than the window does;
    // a window that is not in the table gives an empty text.
    return FEN_bEstValide(FEN_pTable(), w) ? w->registered_name : "";
}

} // namespace qx
