// Process runs as resumable calls, and the propagation of an error that no
// handler of its own context took.

#include "windows/process_runs.h"

#include "foundation/instance.h"
#include "language/pending.h"
#include "language/values/dynstring.h"
#include "language/vm/errors.h"
#include "language/vm/block_extent.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "layer/bytes.h"
#include "win/input.h"
#include "windows/focus_order.h"
#include "windows/pending.h"
#include "windows/window_close.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/description_texts.h"
#include "windows/window_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

namespace qx {
namespace {

// The window state bit the table engine sets while a row-filling process runs.
constexpr std::uint32_t kRemplissageTable = 0x200;
constexpr std::uint16_t kAbandonne = 98;
constexpr std::uint16_t kEvenementActivation = 37;

// Procedures whose context outlived the record that loaded them: freed once
// their context is gone.
struct Orphan {
    VMCONTEXTE* context;
    std::unique_ptr<CodeBlock> block;
};
std::vector<Orphan> orphans;

// The process call records alive. A context's call record can come from
// elsewhere (a native caller, a host), so it is read as a process record only
// when this module made it and has not freed it yet.
std::unordered_set<const APPELTRAITEMENT*> live_calls;

APPELTRAITEMENT* new_call() {
    auto* a = new APPELTRAITEMENT{};
    live_calls.insert(a);
    return a;
}

void delete_call(APPELTRAITEMENT* a) {
    live_calls.erase(a);
    delete a;
}

const APPELTRAITEMENT* live_call(const void* record) {
    const auto* call = static_cast<const APPELTRAITEMENT*>(record);
    return call && live_calls.count(call) ? call : nullptr;
}

void sweep_orphans() {
    std::erase_if(orphans, [](const Orphan& o) { return !VM_bContexteValide(o.context); });
}

APPELTRAITEMENT* call_of(const APPELDIFFERE* record) {
    APPELTRAITEMENT* call = nullptr;
    std::memcpy(&call, record->frame, sizeof call);
    return call;
}


bool live_context(VMCONTEXTE* ctx) {
    return ctx && VM_bContexteValide(ctx);
}

// Ends the run's context for the step, which keeps and frees the record itself.
void end_run(APPELTRAITEMENT* a, FENCONTEXTE* window) {
    VMCONTEXTE* ctx = a->context;
    a->context = nullptr;
    if (!live_context(ctx)) return;
    ctx->call_record = nullptr;
    FEN_nGetModeAppelant(ctx, window, nullptr);
    if (live_context(ctx) && ctx->procedure) orphans.push_back({ctx, std::move(a->block)});
}

// The call record's status and ownership after a run of its context.
void update_status(APPELTRAITEMENT* a) {
    if (live_context(a->context)) {
        a->status = a->context->state;
        if (a->ownership != propriete::Etape) a->ownership = propriete::Vivant;
    } else {
        a->context = nullptr;
        a->status = state::Finished;
        if (a->ownership != propriete::Etape) a->ownership = propriete::Termine;
    }
}

// After a run that gave up the input: the window of the active Windows
// window becomes current again, and a pending chain-back to the window that
// ran is dropped.
void FEN_vReactiveFenetreActive(FENCONTEXTE* window, std::uint16_t kind) {
    if (kind == 0 || kind == traitement::Minuterie) return;
    const win::HWND active = win::GetActiveWindow();
    FENCONTEXTE* w = active ? FEN_pTrouveCle(FEN_pTable(), active) : nullptr;
    if (!w || w == window) return;
    FEN_vSetCourante(w);
    EVT_bRetireEvenement(kEvenementActivation, window);
}

// Frame of the error propagation.
struct Arret {
    FENCONTEXTE* scanned;
    FENCONTEXTE* closing;
    std::int16_t index;
    CErreurInfo* error;
};
static_assert(sizeof(FENCONTEXTE*) * 2 + sizeof(std::int16_t) + sizeof(CErreurInfo*) <= kTailleCadreAppel);
constexpr std::size_t kScanned = 0, kClosing = 8, kIndex = 16, kError = 18;

Arret read_arret(const APPELDIFFERE* r) {
    Arret a{};
    std::memcpy(&a.scanned, r->frame + kScanned, sizeof a.scanned);
    std::memcpy(&a.closing, r->frame + kClosing, sizeof a.closing);
    std::memcpy(&a.index, r->frame + kIndex, sizeof a.index);
    std::memcpy(&a.error, r->frame + kError, sizeof a.error);
    return a;
}

void write_arret(APPELDIFFERE* r, const Arret& a) {
    std::memcpy(r->frame + kScanned, &a.scanned, sizeof a.scanned);
    std::memcpy(r->frame + kClosing, &a.closing, sizeof a.closing);
    std::memcpy(r->frame + kIndex, &a.index, sizeof a.index);
    std::memcpy(r->frame + kError, &a.error, sizeof a.error);
}

// Offers the error to a suspended context: it takes it when a handler of
// its frames runs for it. Taken, the run resumes in its handler from the
// new record.
bool offer_error(VMCONTEXTE* ctx, Arret& a, APPELDIFFERE* new_record) {
    auto* call = const_cast<APPELTRAITEMENT*>(live_call(ctx->call_record));
    if (!call) return false;
    if (a.error && !ctx->error) {
        ctx->error = a.error;
        a.error = nullptr;
    }
    ctx->state = state::NoHandler;
    if (FEN_nGetModeAppelant(ctx, a.scanned, nullptr) != state::HandlerBelow) return false;
    call->ownership = propriete::Gestionnaire;
    call->context = ctx;
    FEN_nPrepareAppel(new_record, a.scanned, FEN_nEtapeTraitement, 1, &call, sizeof call, call->argument,
                      win::FALSE);
    return true;
}

// A call record that ran its handler from the propagation: back to its step
// when its context lives on; freed with its window's program context when
// the handler ended it.
void after_handler(APPELDIFFERE* record, APPELTRAITEMENT* call) {
    if (call->ownership == propriete::Vivant) {
        call->ownership = propriete::Etape;
    } else if (call->ownership == propriete::Termine) {
        if (record) record->state = kAbandonne;
        call->ownership = propriete::Etape;
        FEN_vLibereAppel(record, call);
    }
}

std::int16_t FEN_nEtapeArretTraitements(FENCONTEXTE*, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                        std::int16_t) {
    Arret a = read_arret(record);
    TABLEFENETRES* table = FEN_pTable();
    auto finish = [&](std::int16_t r) {
        delete a.error;
        a.error = nullptr;
        write_arret(record, a);
        return r;
    };
    if (!FEN_bEstValide(table, a.scanned)) return finish(pas::Fini);
    for (;;) {
        switch (record->state) {
        case 10: {
            record->state = 0;
            write_arret(record, a);
            if (FEN_bEstValide(table, a.closing)) {
                const std::int16_t r = ARBOR_nFermeFenetre(a.closing->tree_node, a.closing->tree_node, win::TRUE,
                                                           win::FALSE, record->argument, new_record);
                if (r == pas::SousEtape) return r;
            }
            break;
        }
        case 0:
            a.index = static_cast<std::int16_t>(a.scanned->calls.count - 1);
            record->state = 2;
            break;
        case 2:
            while (a.index >= 0 && a.index < a.scanned->calls.count) {
                APPELDIFFERE* r = &a.scanned->calls.records[a.index];
                APPELTRAITEMENT* call = FEN_pAppelDeRecord(r);
                if (call && live_context(call->context)) {
                    if (offer_error(call->context, a, new_record)) {
                        record->state = 4;
                        write_arret(record, a);
                        return pas::SousEtape;
                    }
                    r->state = kAbandonne;
                }
                --a.index;
            }
            record->state = 3;
            break;
        case 3: {
            auto* program = static_cast<VMCONTEXTE*>(a.scanned->code_context);
            if (live_context(program)) {
                // The window to close was closed in state 10: its slot keeps
                // the program's call record for state 5.
                a.closing = reinterpret_cast<FENCONTEXTE*>(program->call_record);
                if (offer_error(program, a, new_record)) {
                    record->state = 5;
                    write_arret(record, a);
                    return pas::SousEtape;
                }
                a.scanned->code_context = nullptr;
            } else if (FEN_bEstValide(table, a.scanned->owner)) {
                FEN_vSetCourante(a.scanned->owner);
                record->state = 99;
                const std::int16_t r = FEN_nLanceArretTraitements(a.scanned, new_record, win::TRUE, a.error);
                a.error = nullptr; // handed to the owner's propagation
                write_arret(record, a);
                return r;
            }
            record->state = 99;
            break;
        }
        case 4: {
            if (a.index >= 0 && a.index < a.scanned->calls.count) {
                APPELDIFFERE* r = &a.scanned->calls.records[a.index];
                if (APPELTRAITEMENT* call = FEN_pAppelDeRecord(r)) after_handler(r, call);
            }
            record->state = 99;
            break;
        }
        case 5:
            // The program context ran its handler: it has no step of its own.
            if (auto* call = reinterpret_cast<APPELTRAITEMENT*>(a.closing)) after_handler(nullptr, call);
            a.closing = nullptr;
            record->state = 99;
            break;
        default:
            return finish(pas::Fini);
        }
    }
}

} // namespace

// ---- Call records ----------------------------------------------------------------

APPELTRAITEMENT* FEN_pAppelDeRecord(const APPELDIFFERE* record) {
    if (!record || record->kind != appel::Etape || record->step != FEN_nEtapeTraitement) return nullptr;
    return call_of(record);
}

CHAMPOBJET* FEN_nGetInfoAppel(APPELTRAITEMENT* call, std::uint16_t* kind) {
    if (kind) *kind = call ? call->kind : 0;
    return call ? static_cast<CHAMPOBJET*>(call->object) : nullptr;
}

std::uint16_t FEN_nGetTypeAppel(const APPELTRAITEMENT* call) {
    return call ? call->kind : 0;
}

FENCONTEXTE* FEN_pFenetreAppelTraitement(APPELTRAITEMENT* call) {
    return call ? call->window : nullptr;
}

win::HWND process_window_handle(const void* call_record) {
    const APPELTRAITEMENT* call = live_call(call_record);
    if (!call || !FEN_bEstValide(FEN_pTable(), call->window)) return 0;
    return call->window->handle;
}

APPELDIFFERE* FEN_pNouvelAppel(const void* call_record) {
    const APPELTRAITEMENT* call = live_call(call_record);
    return call ? call->new_record : nullptr;
}

FENCONTEXTE* FEN_pGetFenetreContexte(VMCONTEXTE* context) {
    if (!live_context(context)) return nullptr;
    const APPELTRAITEMENT* call = live_call(context->call_record);
    if (!call) return nullptr;
    FENCONTEXTE* w = call->window;
    return FEN_bEstValide(FEN_pTable(), w) ? w : nullptr;
}

VMCONTEXTE* FEN_pGetContexteProprietaire(FENCONTEXTE* window) {
    TABLEFENETRES* table = FEN_pTable();
    // The owner chain is bounded by the table: a loop in it ends the search.
    for (int guard = 0; window && FEN_bEstValide(table, window) && guard <= table->count; ++guard) {
        auto* ctx = static_cast<VMCONTEXTE*>(window->code_context);
        if (live_context(ctx)) return ctx;
        window = window->owner;
    }
    return nullptr;
}

void FEN_vLibereAppel(APPELDIFFERE* record, APPELTRAITEMENT* call) {
    if (!call) return;
    if (call->ownership != propriete::Etape) {
        call->context = nullptr;
        return;
    }
    if (call->kind == traitement::Programme && FEN_bEstValide(FEN_pTable(), call->window) &&
        (call->window->code_context == call->context ||
         !live_context(static_cast<VMCONTEXTE*>(call->window->code_context))))
        call->window->code_context = nullptr;
    // A context still running its frames keeps its procedure until it goes.
    VMCONTEXTE* ctx = call->context;
    if (live_context(ctx)) {
        ctx->call_record = nullptr;
        if (ctx->procedure) orphans.push_back({ctx, std::move(call->block)});
    }
    VAL_vLibereCelluleTemporaire(call->own_result);
    delete_call(call);
    sweep_orphans();
    if (record) std::memset(record->frame, 0, sizeof record->frame);
}

std::int16_t FEN_nGetModeAppelant(void* context, FENCONTEXTE*, APPELDIFFERE* record) {
    if (EXE_bArretEnCours()) return state::Failed;
    auto* ctx = static_cast<VMCONTEXTE*>(context);
    if (!live_context(ctx)) return 0;
    auto* call = const_cast<APPELTRAITEMENT*>(live_call(ctx->call_record));
    // The record's own reference keeps the context readable while it ends.
    ctx->AjouteRef();
    VM_pTermineContexte(ctx);
    if (ctx->references > 1 && ctx->state == state::Failed) VM_pTermineContexte(ctx);
    const bool survives = ctx->references > 1;
    const std::int16_t s = survives ? static_cast<std::int16_t>(ctx->state) : 0;
    VM_bRelacheContexte(ctx);
    if (!survives && call) {
        call->context = nullptr;
        FEN_vLibereAppel(record, call);
    }
    return s;
}

void FEN_vTermineCodeFenetre(FENCONTEXTE* window) {
    if (!window) return;
    void* ctx = window->code_context;
    window->code_context = nullptr;
    if (live_context(static_cast<VMCONTEXTE*>(ctx))) FEN_nGetModeAppelant(ctx, window, nullptr);
}

// ---- Starting a run --------------------------------------------------------------

std::int16_t FEN_nExecuteTraitement(FENCONTEXTE* window, VMCONTEXTE* caller, void* code, std::uint32_t flags,
                                    std::uint16_t kind, void* object, std::uint32_t argument,
                                    APPELDIFFERE* new_record, CELLULEVM* result, std::uint32_t method_object) {
    if (!code) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(code);
    // Code whose length the library handed over is read within it; other
    // code (found by name, built by the language) is trusted to its header.
    const std::uint32_t known = FEN_nTailleCode(code);
    const std::size_t extent = VM_nEtendueBloc(bytes, known ? known : std::numeric_limits<std::size_t>::max());
    if (!extent) return pas::Echec;
    std::unique_ptr<CodeBlock> block = VM_pChargeProcedure(bytes, extent, nullptr);
    if (!block) return pas::Echec;

    APPELTRAITEMENT* a = new_call();
    a->code = code;
    a->flags = static_cast<std::uint16_t>(flags);
    a->kind = kind;
    a->object = object;
    a->window = window;
    a->argument = argument;
    a->method_object = method_object;
    a->ownership = propriete::Etape;
    a->own_result.clear();
    a->block = std::move(block);

    const std::int16_t mode = kind == traitement::Fermeture ? 3 : kind == traitement::Programme ? 2 : 1;
    FENCONTEXTE* owner = window ? window->owner : nullptr;
    VMCONTEXTE* parent = nullptr;
    if (!caller) {
        parent = FEN_pGetContexteProprietaire(kind == traitement::Programme ? owner : window);
    } else if (!(flags & appel_flags::Globaux)) {
        parent = FEN_pGetContexteProprietaire(owner);
    } else if (kind != 0) {
        parent = caller;
        if (kind == 204) {
            a->flags &= ~(appel_flags::CopieArguments | appel_flags::Globaux);
            caller = nullptr;
        }
    } else {
        parent = (flags & appel_flags::ProgrammeFenetre) ? FEN_pGetContexteProprietaire(window) : caller;
    }
    CELLULEVM* cell = result ? result : &a->own_result;

    // Call flags 1 and 2: the parent's pending arguments, the parent's result.
    const int context_flags = a->flags & (appel_flags::CopieArguments | appel_flags::Globaux);
    VMCONTEXTE* ctx = VM_pCreeContexteAppel(caller, parent, a->block.get(), mode, context_flags, a,
                                            (flags & appel_flags::Resultat) ? cell : nullptr);
    if (!ctx) {
        delete_call(a);
        return pas::Echec;
    }
    a->context = ctx;
    if (kind == traitement::Programme && window) window->code_context = ctx;
    return FEN_nPrepareAppel(new_record, window, FEN_nEtapeTraitement, 0, &a, sizeof a, argument, win::TRUE);
}

// ---- The process step ------------------------------------------------------------

std::int16_t FEN_nEtapeTraitement(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                  std::int16_t previous) {
    APPELTRAITEMENT* a = call_of(record);
    EXECONTEXTE* instance = EXE_pGetContexte();
    std::int16_t r = previous;
    if (EXE_bArretEnCours()) r = pas::Echec;
    if (r == pas::FiniFin && a && a->status == state::Stop) r = pas::Rappel;
    bool free_record = false;
    const bool entered_with_result = r != 0;

    if (r == 0) {
        if (!a || record->state == kAbandonne) return pas::Fini;
        if (record->state == 0) {
            if (!FEN_bFinProgramme(window)) {
                // Only what this process's code does decides a refusal: a bit
                // left by an earlier process must not refuse for it.
                FEN_bSetBit400000(window, win::FALSE);
                if (instance) instance->reply_mark = 0;
                a->new_record = new_record;
                a->context = VM_pExecuteContexte(a->context, a->method_object);
                update_status(a);
            }
            record->state = 1;
        } else if (record->state == 1) {
            if (window && FEN_bFermetureDemandee(window) && a->kind != traitement::Fermeture) {
                a->status = state::Unwind;
            } else if (live_context(a->context)) {
                a->new_record = new_record;
                a->context = VM_pRepriseExecution(a->context);
                update_status(a);
            } else {
                update_status(a);
            }
        } else {
            a->status = state::Finished;
        }
        // The code may have closed its own window: nothing of it is used
        // any more.
        if (window && !FEN_bEstValide(FEN_pTable(), window)) {
            window = nullptr;
            a->window = nullptr;
        }

        const bool reply = instance && instance->reply_mark;
        switch (a->status) {
        case state::Request:
            r = pas::SousEtape;
            break;
        case state::Stop:
            r = pas::Rappel;
            break;
        case state::EndAtOnce:
        case state::Finished:
        case state::Globals:
            if (a->status != state::EndAtOnce) FEN_vReactiveFenetreActive(window, a->kind);
            free_record = a->status != state::Globals;
            if (reply) {
                instance->reply_mark = 0;
                // No focus-state record is made for the host here: the
                // pending reply is left to the message loop.
                r = pas::FiniCede;
            } else {
                r = pas::Fini;
            }
            break;
        case state::Unwind:
            if (a->kind == traitement::Programme) {
                if (live_context(a->context)) VM_vDepileAppels(a->context);
            } else {
                end_run(a, window);
                free_record = true;
            }
            if (reply) {
                instance->reply_mark = 0;
                r = pas::FiniCede;
            } else {
                r = FEN_bFinProgramme(window) ? pas::FiniFin : pas::Fini;
            }
            break;
        case state::Failed:
            r = ERR_nRepondMessage(a->context);
            // The failed context goes with its record: nothing of it runs again.
            end_run(a, window);
            EXE_SetArretEnCours(win::TRUE);
            free_record = true;
            break;
        case state::NoHandler: {
            VMCONTEXTE* ctx = a->context;
            CErreurInfo* error = nullptr;
            if (live_context(ctx)) {
                ctx->state = 0;
                // The error goes up with the propagation, not to the parent.
                error = ctx->error;
                ctx->error = nullptr;
            }
            if (a->kind != traitement::Programme) {
                a->context = nullptr;
                if (live_context(ctx)) {
                    ctx->call_record = nullptr;
                    VM_pTermineContexte(ctx);
                }
                r = FEN_nLanceArretTraitements(window, new_record, win::FALSE, error);
                FEN_vLibereAppel(record, a);
                a = nullptr;
                record->state = kAbandonne;
            } else {
                r = FEN_nLanceArretTraitements(window, new_record, win::TRUE, error);
            }
            break;
        }
        default:
            EXE_SetArretEnCours(win::TRUE);
            r = pas::Echec;
            free_record = true;
            break;
        }
    }

    if (entered_with_result && r == pas::Echec && a && !(a->flags & appel_flags::GardeContexte)) {
        end_run(a, window);
        free_record = true;
    }
    if (a && a->status == state::Finished && window) window->state &= ~kRemplissageTable;
    if (free_record && a) FEN_vLibereAppel(record, a);
    return r;
}

// ---- Error propagation ----------------------------------------------------------

std::int16_t FEN_nLanceArretTraitements(FENCONTEXTE* window, APPELDIFFERE* new_record, win::BOOL owner,
                                        CErreurInfo* error) {
    Arret a{};
    a.error = error;
    std::uint16_t first = 0;
    if (owner) {
        a.scanned = window ? window->owner : nullptr;
        a.closing = window;
        first = 10;
    } else {
        a.scanned = window;
    }
    if (!FEN_bEstValide(FEN_pTable(), a.scanned)) {
        delete error;
        return pas::Fini;
    }
    FEN_vSetCourante(a.scanned);
    std::uint8_t frame[kTailleCadreAppel] = {};
    std::memcpy(frame + kScanned, &a.scanned, sizeof a.scanned);
    std::memcpy(frame + kClosing, &a.closing, sizeof a.closing);
    std::memcpy(frame + kError, &a.error, sizeof a.error);
    return FEN_nPrepareAppel(new_record, a.scanned, FEN_nEtapeArretTraitements, first, frame, sizeof frame, 0,
                             win::FALSE);
}

} // namespace qx
