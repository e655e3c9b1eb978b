// Resumable calls: the records of a window's call stack, the runner and the
// synchronous run to completion.
#include "windows/resumable_calls.h"

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "win/input.h"
#include "win/window.h"
#include "windows/focus_machine.h"
#include "windows/process_runs.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstring>

namespace qx {

namespace {

BIBCONTEXTE* messages() {
    return EXE_pGetBibContexte();
}

FENCONTEXTE* live_or_null(FENCONTEXTE* w) {
    // Turns a pointer that may have outlived its window into null, so that callers test one thing
    // only.
    return FEN_bEstValide(FEN_pTable(), w) ? w : nullptr;
}

// The window a record popped from a closed window runs on: the object of the
// focus window, the tree's current window, the window to activate in place
// of the root.
FENCONTEXTE* replacement_window() {
    TABLEFENETRES* t = FEN_pTable();
    const win::HWND focus = win::GetFocus();
    if (FENCONTEXTE* w = FEN_pTrouveCle(t, focus)) return w;
    // The focus can be on a child control whose handle is no key of the table; climbing to its
    // top-level ancestor gives the lookup a second chance.
    if (FENCONTEXTE* w = FEN_pTrouveCle(t, win::GetAncestor(focus, win::GA_ROOT))) return w;
    if (FENCONTEXTE* w = ARBOR_pGetFenetreEnCours()) return w;
    return live_or_null(ARBOR_pGetFenetreAActiver(ARBOR_pGetFenetreRacine()));
}

// Pushes the mark or the switch that a record's chaining mode asks for.
bool push_chaining(FENCONTEXTE* on, const APPELDIFFERE& filled) {
    // `kind` is read here as a chaining mode, so this must run before the runner overwrites it
    // with Etape. What is pushed lies under the sub-step's record and is therefore met only once
    // the sub-step has finished.
    if (filled.kind == appel::AvecMarque) return FEN_bEmpileMarque(on);
    if (filled.kind == appel::AvecRetour) return FEN_bEmpileRetour(on, filled.chained);
    return true;
}

} // namespace

win::BOOL FEN_bCreePile(PILEAPPELS* stack) {
    stack->count = 0;
    stack->records = static_cast<APPELDIFFERE*>(
        MEM_pAlloue(kCroissancePile * sizeof(APPELDIFFERE), gmem::MoveableZero));
    // A failed allocation leaves capacity 0, which sends the first push through the growing branch
    // instead of writing through a null pointer.
    stack->capacity = stack->records ? kCroissancePile : 0;
    return stack->records ? win::TRUE : win::FALSE;
}

void FEN_vPurgeAppels(PILEAPPELS* stack) {
    if (!stack) return;
    // Process runs left on the stack end with it, their call records freed.
    for (int i = stack->count - 1; i >= 0 && stack->records; --i) {
        FOCUS_vLibereHistorique(&stack->records[i]);
        if (APPELTRAITEMENT* call = FEN_pAppelDeRecord(&stack->records[i])) {
            // Only calls owned by their step are released here, by one of two routes depending on
            // whether the call has a context. Calls with another ownership are left alone.
            if (call->ownership == propriete::Etape) {
                if (call->context) FEN_nGetModeAppelant(call->context, nullptr, nullptr);
                else FEN_vLibereAppel(nullptr, call);
            }
        }
    }
    MEM_Libere(stack->records);
    stack->records = nullptr;
    // With a null pointer and zero counts, a second purge walks no record and a pop answers FALSE.
    stack->count = stack->capacity = 0;
}

std::int16_t FEN_nPrepareAppel(APPELDIFFERE* record, FENCONTEXTE* target, ETAPE step,
                               std::uint16_t state, const void* frame, int frame_length,
                               std::uint32_t argument, win::BOOL chain) {
    record->target = target;
    record->step = step;
    record->state = state;
    record->argument = argument;
    if (chain) {
        FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable());
        // With `chain`, a sub-call aimed at another window records the current one, so that the
        // runner comes back to it afterwards. When the current window is the target itself, or
        // none is valid, the record's chaining mode stays as the caller left it.
        if (current && current != target) FEN_vSetModeAppel(record, appel::AvecRetour, current);
    }
    // The frame has a fixed size inside the record, so a longer one is refused before any byte is
    // copied: 26 bytes pass, 27 answer 4. The fields above are already filled by then.
    if (frame_length > kTailleCadreAppel) {
        MSG_bErreur(messages(), 224, frame_length);
        return pas::Echec;
    }
    // Clearing first gives a short frame a known tail: after a 10-byte frame, the other 16 bytes
    // are zero.
    std::memset(record->frame, 0, sizeof record->frame);
    if (frame && frame_length > 0) std::memcpy(record->frame, frame, static_cast<std::size_t>(frame_length));
    return pas::SousEtape;
}

int FEN_vSetModeAppel(APPELDIFFERE* record, std::uint16_t mode, FENCONTEXTE* window) {
    record->kind = mode;
    // `chained` is written for mode 2 only; in any other mode it keeps its former value and is not
    // read by the runner.
    if (mode == appel::AvecRetour) record->chained = window;
    return mode <= appel::AvecRetour ? 1 : 0;
}

win::BOOL FEN_bEmpileAppel(FENCONTEXTE* window, const APPELDIFFERE* record) {
    if (!window) return win::FALSE;
    PILEAPPELS& s = window->calls;
    if (s.count >= s.capacity) {
        // The stack grows by 20 records at a time. The limit counts 46 bytes per record whatever
        // the real structure size, so going from 20 to 40 is tested as 1840 bytes, while the
        // allocation itself uses sizeof.
        const int grown = s.capacity + kCroissancePile;
        auto* records =
            grown * kTailleAppel > static_cast<int>(kTailleMaxTable)
                ? nullptr
                : static_cast<APPELDIFFERE*>(MEM_pRealloue(
                      s.records, static_cast<std::uint32_t>(grown) * sizeof(APPELDIFFERE), gmem::MoveableZero));
        // The new address stays in a local until it is known to be good, so the stack's own
        // pointer and capacity are unchanged on failure. A successful growth may move the records:
        // keep no pointer into them across a push.
        if (!records) {
            MSG_bErreur(messages(), 231);
            return win::FALSE;
        }
        s.records = records;
        s.capacity = static_cast<std::int16_t>(grown);
    }
    s.records[s.count++] = *record;
    return win::TRUE;
}

win::BOOL FEN_bEmpileMarque(FENCONTEXTE* window) {
    APPELDIFFERE mark{};
    // The mark has no step; the runner recognises it by its kind before it looks at the step.
    mark.kind = appel::Marque;
    return FEN_bEmpileAppel(window, &mark);
}

win::BOOL FEN_bEmpileRetour(FENCONTEXTE* window, FENCONTEXTE* back) {
    APPELDIFFERE sw{};
    sw.kind = appel::Retour;
    sw.target = back;
    return FEN_bEmpileAppel(window, &sw);
}

win::BOOL FEN_pFenetreAppel(FENCONTEXTE** window, APPELDIFFERE* out) {
    FENCONTEXTE* w = live_or_null(*window);
    // `*window` is also an output: the caller must go on with the window stored there, even when
    // the answer is FALSE because its stack is empty.
    if (!w) w = replacement_window();
    *window = w;
    if (!w || w->calls.count <= 0) return win::FALSE;
    *out = w->calls.records[--w->calls.count];
    // The window whose record is about to run becomes the current one, which is what
    // FEN_nPrepareAppel and the suspending branches of the runner later ask for.
    FEN_nSetIndexCourant(FEN_pTable(), w->table_index);
    return win::TRUE;
}

// The step works on a local copy of its popped record. What it changes there survives only if the
// copy is pushed back, which happens for codes 1 and 2.
std::int16_t FEN_nDerouleAppels(FENCONTEXTE* window, win::BOOL synchronous) {
    std::int16_t previous = 0;
    APPELDIFFERE record;
    if (!FEN_pFenetreAppel(&window, &record)) return 0;
    for (;;) {
        // The mark is consumed and the answer is 3, whatever the last step returned. Records below
        // it belong to an earlier run and stay in place.
        if (record.kind == appel::Marque) return pas::Fini;
        if (record.kind == appel::Retour) {
            // Nothing runs for a switch: the pop at the end of the loop takes the next record from
            // the other window, and `previous` passes through unchanged.
            window = record.target;
        } else if (record.kind == appel::Etape && record.step) {
            APPELDIFFERE filled{};
            const std::int16_t code = record.step(window, &record, &filled, previous);
            switch (code) {
            case pas::Rappel:
                // A synchronous run calls the waiting step again at once, with `previous` at 1;
                // any waiting must take place inside the step.
                if (synchronous) {
                    if (!FEN_bEmpileAppel(window, &record)) return pas::Echec;
                    previous = pas::Rappel;
                    break;
                } else {
                    FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable());
                    // The record waits on the window that is current after the step, which the
                    // step may have changed. With no current window the push fails, so the next
                    // line never sees a null pointer.
                    if (!FEN_bEmpileAppel(current, &record)) return pas::Echec;
                    current->state |= etat::AppelsSuspendus;
                    return pas::Rappel;
                }
            case pas::SousEtape:
            case pas::Remplace: {
                // Pushing order is the reverse of running order. Suppose A on W1 calls B on W2
                // with a return to W1: A goes back on W1, the switch then B go on W2. B runs, the
                // switch moves to W1, and A resumes with `previous` at 0. Code 8 leaves A out, so
                // it is not resumed.
                if (code == pas::SousEtape && !FEN_bEmpileAppel(window, &record)) return pas::Echec;
                FENCONTEXTE* on = filled.target ? filled.target : window;
                if (!push_chaining(on, filled)) return pas::Echec;
                filled.kind = appel::Etape;
                window = on;
                if (!FEN_bEmpileAppel(window, &filled)) return pas::Echec;
                previous = 0;
                break;
            }
            case pas::Fini:
                // A finished step may still ask for chaining: with mode 2 the next record popped
                // is the switch, and the run continues on the `chained` window.
                if (!push_chaining(window, filled)) return pas::Echec;
                previous = 0;
                break;
            case pas::Echec:
                // A null window makes the next pop look for a replacement, since the failed step's
                // window may be gone. The step found there receives 4 as its previous result; with
                // none, the run answers 4.
                window = nullptr;
                previous = pas::Echec;
                break;
            case pas::FiniFin:
                // Unlike code 3, which gives the caller 0, this one reaches the record below as 6.
                previous = pas::FiniFin;
                break;
            case pas::FiniCede:
                if (synchronous) {
                    previous = 0;
                    break;
                } else {
                    // The records still on the stack are kept for a later run; the flag shows that
                    // some may be waiting.
                    if (FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable()))
                        current->state |= etat::AppelsSuspendus;
                    return pas::FiniCede;
                }
            default: // 5, abort, and any unknown code
                return pas::Echec;
            }
        } else {
            return pas::Echec;
        }
        // A synchronous run ends at its mark: when the code it ran closed the
        // window it runs on, the mark went with the window's stack and the
        // run is over (another window's waiting calls are not its to take).
        if (synchronous && window && !live_or_null(window)) break;
        if (!FEN_pFenetreAppel(&window, &record)) break;
    }
    return previous;
}

win::BOOL FEN_nAppelleSynchrone(FENCONTEXTE* window, std::int16_t fill_result, win::BOOL mark,
                                APPELDIFFERE* record) {
    std::int16_t last = fill_result;
    win::BOOL answer = win::TRUE;
    // Only code 2 means there is a step to run. Any other fill result skips the run and is judged
    // directly: 4 answers FALSE, the rest TRUE.
    if (fill_result == pas::SousEtape) {
        TABLEFENETRES* t = FEN_pTable();
        FENCONTEXTE* remembered = FEN_pGetCouranteValide(t);
        if (mark) window->state |= etat::AppelSynchrone;
        APPELDIFFERE run = *record;
        // In a filled record `kind` is a chaining mode; the copy must carry Etape or the runner
        // would take it for a mark or a switch.
        run.kind = appel::Etape;
        // The mark goes under the step, so the nested run stops there and leaves the window's
        // older records alone.
        if (!FEN_bEmpileMarque(window) || !FEN_bEmpileAppel(window, &run))
            last = pas::Echec;
        else
            last = FEN_nDerouleAppels(window, win::TRUE);
        // The run may have closed the window, so its state is touched only after a new validity
        // test.
        if (mark && FEN_bEstValide(t, window)) window->state &= ~etat::AppelSynchrone;
        // Popping changed the current window; the one remembered before the run comes back if it
        // still lives, otherwise the window called.
        if (FEN_bEstValide(t, remembered))
            FEN_nSetIndexCourant(t, remembered->table_index);
        else if (FEN_bEstValide(t, window))
            FEN_nSetIndexCourant(t, window->table_index);
        else
            answer = win::FALSE;
    }
    record->kind = appel::Simple;
    return answer && last != pas::Echec ? win::TRUE : win::FALSE;
}

void FEN_vSetIndicateurAppel(std::uint32_t* flags, win::BOOL on) {
    if (!flags) return;
    if (on)
        *flags |= etat::AppelsSuspendus;
    else
        *flags &= ~etat::AppelsSuspendus;
}

win::BOOL FEN_bGetIndicateurAppel(const FENCONTEXTE* window) {
    return window && (window->state & etat::AppelsSuspendus) ? win::TRUE : win::FALSE;
}

} // namespace qx
