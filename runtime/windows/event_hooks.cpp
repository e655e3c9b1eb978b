// Event hooks and id registries.

#include "windows/event_hooks.h"

#include "fields/field.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "functions/window_library.h"
#include "links/debugger.h"
#include "win/messages.h"
#include "win/window.h"
#include "windows/pending.h"
#include "windows/pending_events.h"
#include "windows/process_runs.h"
#include "windows/window_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

constexpr std::uint16_t kEvenementFocus = 6;
// State bit of a window: when it is set after a hook has run, EVT_bExecuteEvenement posts the
// focus event above to that window.
constexpr std::uint32_t kDrapeauFocusApresHook = 0x400000;
// Characters without the terminator: 30 fits the 31 bytes of Nom below, 20 the 21 bytes of Retour
// and AccepteFinSession.
constexpr std::size_t kLongueurNom = 30, kLongueurRetour = 20;

// Sizes of the hooked procedures' variables, in the window library's order.
constexpr std::size_t kTaillesEve[eve::Nombre] = {4, 4, 4, 4, 2, 21, 4, 31, 21};

// The shared state of the hook functions. The two pairs hold the global hooks, and `events` maps
// an event number to its owner and flags, so that removing a number leads back to the table
// holding the hook. EVT_bTesteTable leaves what it found in the look-up members, and
// EVT_bExecuteEvenement takes it from there; a second look-up between the two replaces it.
struct EtatHooks {
    EVTPAIREHOOKS windows{};
    EVTPAIREHOOKS fields{};
    IDREGISTRE events{};
    IDREGISTRE ids{};
    // The hook the last look-up found, and the occurrence of the field.
    const void* procedure = nullptr;
    void* module = nullptr;
    FENCONTEXTE* window = nullptr;
    void* object = nullptr;
    std::uint16_t occurrence_count = 1, occurrence_index = 0;
    // The variables' own storage while the window library has not bound them.
    std::uint8_t storage[eve::Nombre][32]{};
};
EtatHooks hooks;

BIBCONTEXTE* messages() {
    return EXE_pGetBibContexte();
}

// Element 0 of a pair is the "before" table, element 1 the "after" table. An owner without hooks
// has a null pair, which comes out as a null table.
EVTTABLEHOOKS* table_of(EVTTABLEHOOKS* pair, win::BOOL after) {
    return pair ? &pair[after ? 1 : 0] : nullptr;
}

// The first record whose message is not below the message (count when none).
int lower_bound(const EVTHOOK* records, int count, std::uint32_t message) {
    // With equal messages the first of them is found: for 2, 5, 5, 9 and message 5, `high` falls
    // to 2, then 1, `low` rises to 1, and the result is 1. EVT_bAjouteHook and the look-ups depend
    // on this.
    int low = 0, high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (records[mid].message < message) low = mid + 1;
        else high = mid;
    }
    return low;
}

// Back to the inline slots once a table holds two records or fewer.
void back_inline(EVTTABLEHOOKS* table) {
    // EVT_pGetHooks chooses the storage by the count alone, so once the count has dropped to 2 the
    // records must be copied to the inline slots before anyone reads the table again.
    if (!table->records || table->count > 2) return;
    std::memcpy(table->inline_records, table->records, sizeof(EVTHOOK) * std::size_t(table->count));
    MEM_Libere(table->records);
    table->records = nullptr;
}

void set_i32(int n, std::int32_t value) {
    std::memcpy(EVT_pVariable(n), &value, 4);
}

void set_text(int n, const char* text, std::size_t most) {
    char* out = static_cast<char*>(EVT_pVariable(n));
    // Cut to the smallest of the text's length, the caller's limit and the variable's size less
    // its terminator.
    const std::size_t length = std::min(std::strlen(text), std::min(most, kTaillesEve[n] - 1));
    std::memcpy(out, text, length);
    out[length] = 0;
}

// Removes the record at the index through its event number, so that the
// number goes with it; directly when the registry did not take it away.
void drop_record(EVTTABLEHOOKS* table, int index) {
    // Removing the number normally calls EVT_bLibereEvenement, which takes the record out itself
    // and lets the next one slide into this index. The event number is therefore compared again
    // before a direct removal; the index alone could hit a neighbour.
    int count = 0;
    const std::uint32_t event = EVT_pGetHooks(table, &count)[index].event;
    EVT_bSupprimeId(&hooks.events, event);
    EVTHOOK* records = EVT_pGetHooks(table, &count);
    if (index < count && records[index].event == event) EVT_bSupprimeHookIndice(table, index);
}

} // namespace

// ---- Id registries -------------------------------------------------------------------

win::BOOL EVT_bInitRegistre(IDREGISTRE* r, std::int16_t capacity, std::uint32_t start, std::int16_t kind,
                            LIBEREID release) {
    *r = IDREGISTRE{};
    // A block already held by the registry is not released here, so EVT_vLibereRegistre has to
    // come first. After a failed allocation the null pointer makes EVT_nAjouteId and
    // EVT_bSupprimeId refuse.
    r->records = static_cast<IDENTREE*>(MEM_pAlloue(std::uint32_t(capacity) * sizeof(IDENTREE), gmem::MoveableZero));
    if (!r->records) return win::FALSE;
    r->kind = kind;
    r->capacity = capacity;
    r->start = start;
    r->release = release;
    return win::TRUE;
}

// The release call-back is not run for the remaining records. The registry accepts no id again
// until EVT_bInitRegistre has given it a new block.
void EVT_vLibereRegistre(IDREGISTRE* r) {
    MEM_Libere(r->records);
    r->records = nullptr;
    r->count = 0;
}

// Returns the lowest gap above the start value: with start 0 and ids 1, 2, 4 it gives 3; with
// start 500 and ids 3, 501 it gives 502. The number is merely proposed and stays free until
// EVT_nAjouteId records it.
std::uint32_t EVT_nPremierIdLibre(const IDREGISTRE* r) {
    // Ids at or below the start value (menu separators, numbers from a
    // description) are not handed out here and do not close the range.
    std::uint32_t previous = r->start;
    for (int i = 0; i < r->count; ++i) {
        const std::uint32_t id = r->records[i].id;
        if (id <= r->start) continue;
        if (id - previous > 1) return previous + 1;
        previous = id;
    }
    return previous + 1;
}

int EVT_nAjouteId(IDREGISTRE* r, std::uint32_t id, std::uint32_t owner, std::uint16_t extra) {
    if (!r->records) return 0;
    // A registry of ids only keeps no owner, so whatever the caller passed is dropped.
    if (r->kind != 1) owner = 0, extra = 0;
    // Grows by ten while one slot is still free: a capacity of 10 becomes 20 when the tenth id
    // arrives.
    if (r->count >= r->capacity - 1) {
        // With 12-byte records and a first capacity of 10, a capacity of 5450 leaves 120 bytes and
        // may still grow to 5460, which fills the 65520 bytes exactly; the next growth is refused
        // with a message.
        if (kTailleMaxRegistre - std::uint32_t(r->capacity) * sizeof(IDENTREE) < 100) {
            MSG_bErreur(messages(), 264);
            return 0;
        }
        auto* grown = static_cast<IDENTREE*>(
            MEM_pRealloue(r->records, std::uint32_t(r->capacity + 10) * sizeof(IDENTREE), gmem::MoveableZero));
        if (!grown) return 0;
        r->records = grown;
        r->capacity = std::int16_t(r->capacity + 10);
    }
    // Looks for the first record not below the id. Duplicates are not refused: a new one goes in
    // front of its equals.
    int low = 0, high = r->count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (r->records[mid].id < id) low = mid + 1;
        else high = mid;
    }
    std::memmove(r->records + low + 1, r->records + low, sizeof(IDENTREE) * std::size_t(r->count - low));
    r->records[low] = IDENTREE{id, extra, owner};
    ++r->count;
    return 1;
}

win::BOOL EVT_bSupprimeId(IDREGISTRE* r, std::uint32_t id) {
    if (!r->records) return win::FALSE;
    win::BOOL removed = win::FALSE;
    // Goes on after a match, so duplicates of the id go too. The index stays put after a removal
    // because the next record has moved into it, and the count is read again since the call-back
    // may change the registry.
    for (int i = 0; i < r->count;) {
        if (r->records[i].id != id) {
            ++i;
            continue;
        }
        // Copied because the shift below overwrites the slot before the call-back gets its values.
        const IDENTREE record = r->records[i];
        // Out first: the call-back may look at the registry again.
        std::memmove(r->records + i, r->records + i + 1, sizeof(IDENTREE) * std::size_t(r->count - i - 1));
        --r->count;
        removed = win::TRUE;
        if (r->kind == 1 && r->release) r->release(record.id, record.owner, record.extra);
    }
    return removed;
}

IDREGISTRE* EVT_pGetRegistreEvenements() {
    return &hooks.events;
}

IDREGISTRE* EVT_pGetRegistreIds() {
    return &hooks.ids;
}

// ---- Hook tables ---------------------------------------------------------------------

EVTHOOK* EVT_pGetHooks(EVTTABLEHOOKS* t, int* count) {
    *count = t->count;
    // Up to two records live in the table itself, three or more in the heap block. The pointer
    // holds until the next insertion or removal, which may move the records from one place to the
    // other.
    return t->count < 3 ? t->inline_records : t->records;
}

// Takes out the record alone; its event number stays registered. Code that wants both gone uses
// drop_record or EVT_bSupprimeEvenement.
win::BOOL EVT_bSupprimeHookIndice(EVTTABLEHOOKS* t, int index) {
    if (t->count <= 0 || index < 0 || index >= t->count) return win::FALSE;
    // The storage is chosen with the old count: with three records the shift runs in the heap
    // block, and back_inline then brings the remaining two home.
    EVTHOOK* records = t->count < 3 ? t->inline_records : t->records;
    std::memmove(records + index, records + index + 1, sizeof(EVTHOOK) * std::size_t(t->count - index - 1));
    --t->count;
    back_inline(t);
    return win::TRUE;
}

EVTTABLEHOOKS* EVT_pGetPaireGlobale(win::BOOL windows) {
    return windows ? hooks.windows : hooks.fields;
}

// Turns a registered owner and flags back into a table. The global flags win and ignore the owner;
// next comes the window flag, and without either the owner is a field's control handle. The result
// is null when the owner is not found or has no pair, and without the Avant flag it is the "after"
// table.
EVTTABLEHOOKS* EVT_pGetTablesHooks(std::uint32_t owner, std::uint16_t flags) {
    EVTTABLEHOOKS* pair = nullptr;
    if (flags & (cible::GlobalFenetres | cible::GlobalChamps)) {
        pair = EVT_pGetPaireGlobale((flags & cible::GlobalFenetres) ? win::TRUE : win::FALSE);
    } else if (flags & cible::Fenetre) {
        FENCONTEXTE* w = FEN_pTable() ? FEN_pTrouveCle(FEN_pTable(), owner) : nullptr;
        if (!w) return nullptr;
        pair = (flags & cible::ChampsFenetre) ? w->field_hooks : w->hooks;
    } else {
        CHAMPOBJET* f = FEN_pTrouveChampControle(win::HWND(std::uintptr_t(owner)), nullptr);
        if (!f) return nullptr;
        pair = f->hooks;
    }
    return table_of(pair, (flags & cible::Avant) ? win::FALSE : win::TRUE);
}

// The table is chosen by `after`, but the release of the event finds it again through the owner
// and flags. The request's two descriptions must agree, Avant being set exactly when `after` is 0,
// or the release searches another table.
win::BOOL EVT_bAjouteHook(const DEMANDEHOOK* q) {
    EVTTABLEHOOKS* t = table_of(q->pair, q->after ? win::TRUE : win::FALSE);
    if (!t) return win::FALSE;
    int position = 0;
    if (t->count == 0) {
        t->inline_records[0] = q->hook;
        t->count = 1;
    } else {
        int count = 0;
        const EVTHOOK* current = EVT_pGetHooks(t, &count);
        // The position is the first of the equal messages, so a new hook goes ahead of older ones
        // on the same message and is the one EVT_bTesteTable finds.
        position = lower_bound(current, count, q->hook.message);
        // The third hook moves the table to the heap: both inline records are copied there, since
        // a count of 3 makes readers use the block.
        if (t->count == 2) {
            auto* heap = static_cast<EVTHOOK*>(MEM_pAlloue(3 * sizeof(EVTHOOK), gmem::MoveableZero));
            if (!heap) return win::FALSE;
            std::memcpy(heap, t->inline_records, 2 * sizeof(EVTHOOK));
            t->records = heap;
        } else if (t->count >= 3) {
            if (t->count >= kMaxHooksTable) return win::FALSE;
            auto* grown = static_cast<EVTHOOK*>(
                MEM_pRealloue(t->records, std::uint32_t(t->count + 1) * sizeof(EVTHOOK), gmem::MoveableZero));
            if (!grown) return win::FALSE;
            t->records = grown;
        }
        // The count is still the old one, so the storage is chosen for one more: a table of one
        // record stays inline, a table of two already uses the new block.
        EVTHOOK* records = t->count + 1 < 3 ? t->inline_records : t->records;
        std::memmove(records + position + 1, records + position, sizeof(EVTHOOK) * std::size_t(t->count - position));
        records[position] = q->hook;
        ++t->count;
    }
    if (EVT_nAjouteId(&hooks.events, q->hook.event, q->owner, q->flags)) return win::TRUE;
    // A hook whose number is not registered could never be ended: it goes.
    EVT_bSupprimeHookIndice(t, position);
    return win::FALSE;
}

win::BOOL EVT_bAjouteHookGlobal(win::BOOL windows, DEMANDEHOOK* q) {
    q->pair = EVT_pGetPaireGlobale(windows);
    return EVT_bAjouteHook(q);
}

// Hooks a procedure on the message for every window, in the "before" table. The request's zero
// `after` matches the Avant flag, and the owner may stay 0 because global flags do not use it. The
// number in `*event` is what EVT_bSupprimeEvenement takes to end the hook.
win::BOOL EVT_bAccrocheGlobal(FENCONTEXTE* window, std::uint32_t message, const void* procedure,
                              std::uint32_t* event) {
    if (!procedure) return win::FALSE;
    DEMANDEHOOK q{};
    q.window = window;
    q.flags = cible::GlobalFenetres | cible::Avant;
    q.hook = EVTHOOK{message, EVT_nPremierIdLibre(&hooks.events), procedure, nullptr, window, nullptr};
    if (!EVT_bAjouteHookGlobal(win::TRUE, &q)) return win::FALSE;
    if (event) *event = q.hook.event;
    return win::TRUE;
}

win::BOOL EVT_bSupprimeEvenement(std::uint32_t event) {
    return EVT_bSupprimeId(&hooks.events, event);
}

// The release call-back of the event registry, called by EVT_bSupprimeId once the number is out.
// Called directly, it would remove the hook and leave its number registered.
win::BOOL EVT_bLibereEvenement(std::uint32_t event, std::uint32_t owner, std::uint16_t flags) {
    EVTTABLEHOOKS* t = EVT_pGetTablesHooks(owner, flags);
    // Nothing to do when the owner or the hook has already gone: a hook
    // dropped by a look-up, or the table of a destroyed owner.
    if (!t) return win::FALSE;
    win::BOOL removed = win::FALSE;
    int count = 0;
    EVTHOOK* records = EVT_pGetHooks(t, &count);
    for (int i = 0; i < count;) {
        if (records[i].event == event) {
            EVT_bSupprimeHookIndice(t, i);
            removed = win::TRUE;
            // Fetched again because going from three records to two moves them from the heap block
            // to the inline slots.
            records = EVT_pGetHooks(t, &count);
        } else {
            ++i;
        }
    }
    return removed;
}

// Empties both tables and gives their numbers back. The pair's own memory is zeroed, not released,
// and can take hooks again.
void EVT_vLibereHooks(EVTTABLEHOOKS* pair) {
    if (!pair) return;
    for (int n = 0; n < 2; ++n) {
        EVTTABLEHOOKS* t = &pair[n];
        // Every record's number is released; a record the call-back does not
        // reach (its owner is not found any more) is taken out here.
        while (t->count > 0) drop_record(t, 0);
        MEM_Libere(t->records);
        t->records = nullptr;
    }
    std::memset(pair, 0, sizeof(EVTPAIREHOOKS));
}

// Clears the global tables of hooks tied to a closing window or object; the owner's own pairs are
// left to EVT_vLibereHooks.
void EVT_vSupprimeHooksProprietaire(FENCONTEXTE* window, void* object) {
    if (!window && !object) return;
    EVTTABLEHOOKS* tables[4] = {&hooks.windows[0], &hooks.windows[1], &hooks.fields[0], &hooks.fields[1]};
    for (EVTTABLEHOOKS* t : tables) {
        for (int i = 0;;) {
            int count = 0;
            EVTHOOK* records = EVT_pGetHooks(t, &count);
            if (i >= count) break;
            // A null argument is left out of the comparison; otherwise it would match every hook
            // recorded without a window or an object.
            const bool owned = (window && records[i].window == window) || (object && records[i].object == object);
            if (owned) drop_record(t, i);
            else ++i;
        }
    }
}

void EVT_vLibereHooksFenetre(FENCONTEXTE* window) {
    if (!window) return;
    EVT_vLibereHooks(window->hooks);
    EVT_vLibereHooks(window->field_hooks);
    EVT_vSupprimeHooksProprietaire(window, nullptr);
}

// ---- Running hooks -------------------------------------------------------------------

win::BOOL EVT_bSupprimeHookMessage(EVTTABLEHOOKS* pair, win::UINT message, win::BOOL after) {
    EVTTABLEHOOKS* t = table_of(pair, after);
    if (!t) return win::FALSE;
    int count = 0;
    EVTHOOK* records = EVT_pGetHooks(t, &count);
    // One call removes one hook, the first on this exact message; others on the same message stay.
    const int i = lower_bound(records, count, message);
    if (i >= count || records[i].message != message) return win::FALSE;
    drop_record(t, i);
    return win::TRUE;
}

// Finds the hook for a message and keeps it for EVT_bExecuteEvenement. The procedure is cleared
// first, so that after a failed look-up there is nothing to run.
win::BOOL EVT_bTesteTable(EVTTABLEHOOKS* pair, win::UINT message, win::BOOL after) {
    hooks.procedure = nullptr;
    EVTTABLEHOOKS* t = table_of(pair, after);
    if (!t || t->count == 0) return win::FALSE;
    int count = 0;
    EVTHOOK* records = EVT_pGetHooks(t, &count);
    int i = lower_bound(records, count, message);
    if (i >= count || records[i].message != message) {
        // A hook on message 0 answers any message without a hook of its own, and the sort order
        // puts it at index 0. With hooks on 0 and 15, message 15 takes index 1 and message 16
        // falls back to index 0.
        if (records[0].message != 0) return win::FALSE;
        i = 0;
    }
    if (!FEN_bEstValide(FEN_pTable(), records[i].window)) {
        // The hook's window has closed: the hook goes with its number (the
        // record matched, a message-0 hook included).
        drop_record(t, i);
        return win::FALSE;
    }
    set_i32(eve::Message, std::int32_t(message));
    const std::int16_t after_value = after ? 1 : 0;
    std::memcpy(EVT_pVariable(eve::Apres), &after_value, 2);
    hooks.procedure = records[i].procedure;
    hooks.module = records[i].module;
    hooks.window = records[i].window;
    hooks.object = records[i].object;
    return win::TRUE;
}

// Asks the tables from the nearest to the widest and stops at the first hit: for a window its own
// pair, then the global one; for a field its own pair, its window's pair for fields, then the
// global one.
win::BOOL EVT_bTesteEvenement(void* object, win::BOOL is_window, win::UINT message, win::BOOL after) {
    hooks.procedure = nullptr;
    if (!object || message == win::WM_NCDESTROY) return win::FALSE;
    hooks.occurrence_count = 1;
    hooks.occurrence_index = 0;
    if (is_window) {
        auto* w = static_cast<FENCONTEXTE*>(object);
        // The window is checked before its pair is read. The global pair does not depend on it and
        // is still asked when the check fails.
        if (FEN_bEstValide(FEN_pTable(), w) && win::IsWindow(w->handle) && EVT_bTesteTable(w->hooks, message, after))
            return win::TRUE;
        return EVT_bTesteTable(hooks.windows, message, after);
    }
    auto* f = static_cast<CHAMPOBJET*>(object);
    if (f->flags & drapeau_champ::Detruit) return win::FALSE;
    // Marked during the first look-up for WM_DESTROY, which itself goes on. Later look-ups on the
    // field, the "after" one of the same message included, find nothing.
    if (message == win::WM_DESTROY) f->flags |= drapeau_champ::Detruit;
    if (EVT_bTesteTable(f->hooks, message, after)) {
        hooks.occurrence_count = f->occurrence_count;
        hooks.occurrence_index = f->occurrence;
        return win::TRUE;
    }
    if (f->window && FEN_bEstValide(FEN_pTable(), f->window) &&
        EVT_bTesteTable(f->window->field_hooks, message, after))
        return win::TRUE;
    return EVT_bTesteTable(hooks.fields, message, after);
}

// Returns FALSE when there was no procedure, or when it ran and left the result alone; TRUE when
// it set a result, failed, or lost its window.
win::BOOL EVT_bExecuteEvenement(const char* name, win::HWND handle, win::WPARAM wparam, win::LPARAM lparam) {
    // The language's integers are 32-bit: handles and pointer-carrying
    // parameters are cut to them.
    set_i32(eve::HWnd, std::int32_t(std::uintptr_t(handle)));
    set_i32(eve::WParam, std::int32_t(wparam));
    set_i32(eve::LParam, std::int32_t(lparam));
    // The result starts as a marker text, so the comparison after the run can tell whether the
    // procedure set it.
    EVT_vSetRetour(kRetourNonModifie);
    char shown[kLongueurNom + 12] = "";
    if (name) {
        // Occurrences count from 0 inside and from 1 in the name: index 0 of a field with three
        // occurrences gives "NAME,1".
        if (hooks.occurrence_index > 0 || hooks.occurrence_count >= 2)
            std::snprintf(shown, sizeof shown, "%.30s,%d", name, hooks.occurrence_index + 1);
        else
            std::snprintf(shown, sizeof shown, "%.30s", name);
    }
    set_text(eve::Nom, shown, kLongueurNom);
    if (!hooks.procedure) return win::FALSE;
    // The look-up state belongs to the innermost look-up: take the hook now.
    const void* procedure = hooks.procedure;
    void* module = hooks.module;
    FENCONTEXTE* window = hooks.window;
    void* object = hooks.object;
    const int debugger = DBG_nSetActif(0);
    const win::BOOL ran = VM_bExecuteCode(window, object, procedure, module);
    DBG_nSetActif(debugger);
    const bool changed = std::strcmp(EVT_pszRetour(), kRetourNonModifie) != 0;
    // The procedure may have closed its own window, so the window is looked up again before its
    // state is read.
    if (ran && FEN_bEstValide(FEN_pTable(), window)) {
        if (window->state & kDrapeauFocusApresHook) EVT_bPosteEvenementFenetre(kEvenementFocus, window);
        return changed ? win::TRUE : win::FALSE;
    }
    // After a failed run, a result the procedure had set is replaced by 0. The untouched marker
    // also reads as 0 in EVT_lGetResultat, having no leading digits.
    if (changed) EVT_vSetRetour("0");
    return win::TRUE;
}

std::int32_t EVT_lGetResultat() {
    return std::int32_t(std::strtol(EVT_pszRetour(), nullptr, 10));
}

// Asked at each access rather than kept, because the library may bind the variable later.
void* EVT_pVariable(int n) {
    if (void* bound = kQrbib3Variables[n].d.storage) return bound;
    return hooks.storage[n];
}

void EVT_vSetRetour(const char* text) {
    set_text(eve::Retour, text, kLongueurRetour);
    set_text(eve::AccepteFinSession, text, kLongueurRetour);
}

// When the procedure set both names, Retour wins.
const char* EVT_pszRetour() {
    const char* retour = static_cast<const char*>(EVT_pVariable(eve::Retour));
    const char* session = static_cast<const char*>(EVT_pVariable(eve::AccepteFinSession));
    // Either name of the result may have been set by the procedure.
    if (std::strcmp(retour, kRetourNonModifie) == 0) return session;
    return retour;
}

win::BOOL VM_bExecuteCode(FENCONTEXTE* window, void* object, const void* procedure, void* module) {
    (void)module; // the loaded code carries its module
    // The call record lives on this stack frame, which is why the call prepared in it must be run
    // to its end before returning.
    APPELDIFFERE record{};
    const std::int16_t filled = FEN_nExecuteTraitement(window, nullptr, const_cast<void*>(procedure), 0, 0,
                                                       object, 0, &record);
    if (filled != pas::SousEtape) return win::FALSE;
    // An error that no handler took ends the run with the stop request set.
    return FEN_nAppelleSynchrone(window, filled, win::TRUE, &record) && !EXE_bArretEnCours() ? win::TRUE
                                                                                            : win::FALSE;
}

// ---- Start and end -------------------------------------------------------------------

void EVT_vInit() {
    // The global pairs are zeroed without releasing hooks, whereas the registries are released
    // below because EVT_bInitRegistre overwrites their block pointers.
    std::memset(hooks.windows, 0, sizeof hooks.windows);
    std::memset(hooks.fields, 0, sizeof hooks.fields);
    hooks.procedure = nullptr;
    hooks.module = nullptr;
    hooks.window = nullptr;
    hooks.object = nullptr;
    hooks.occurrence_count = 1;
    hooks.occurrence_index = 0;
    EVT_vLibereRegistre(&hooks.events);
    EVT_vLibereRegistre(&hooks.ids);
    // Event numbers start at 1, so 0 is not handed out; command ids start at 501.
    EVT_bInitRegistre(&hooks.events, 10, 0, 1, EVT_bLibereEvenement);
    EVT_bInitRegistre(&hooks.ids, 10, kPremierIdCommande, 0, nullptr);
}

// The hooks go first, while the event registry still exists to give their numbers back through its
// call-back.
void EVT_vTermine() {
    EVT_vLibereHooks(hooks.windows);
    EVT_vLibereHooks(hooks.fields);
    EVT_vLibereRegistre(&hooks.events);
    EVT_vLibereRegistre(&hooks.ids);
}

} // namespace qx
