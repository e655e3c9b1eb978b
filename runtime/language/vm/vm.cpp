#include "language/vm/vm.h"

#include "foundation/memory.h"
#include "foundation/messages.h"
#include "language/classes/class_layer.h"
#include "language/pending.h"
#include "language/registry/call_frame.h"
#include "language/vm/call_frames.h"
#include "language/values/conversions.h"
#include "language/values/dynamic_array.h"
#include "language/values/dynstring.h"
#include "language/vm/dispatch.h"
#include "language/vm/ops.h"
#include "language/vm/superinstructions.h"
#include "layer/arena.h"
#include "links/automation.h"
#include "links/debugger.h"
#include "win/profile.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

struct Interpreter {
    CMaillon* ring = nullptr;
    std::uint16_t value_cells = 320, call_units = 3446;
    bool shutting_down = false;
    bool abandon = false;
    bool first_run = false;
    CodeBlock* first_procedure = nullptr;
    VMCONTEXTE* running_builtin = nullptr;
};
Interpreter vm;

constexpr std::size_t kEntryHeader = VMCONTEXTE::kEntryHeader;
constexpr std::size_t entry_bytes(std::size_t size) { return VMCONTEXTE::entry_bytes(size); }
constexpr std::size_t per_unit(std::size_t size, std::size_t cost) { return (entry_bytes(size) + cost - 1) / cost; }
constexpr std::size_t kScratchSize = 500;
constexpr std::size_t kResultBufferSize = 50;
constexpr std::uint32_t kReserveSize = 5000;

// Saves the context's recovery point and installs a new one; puts the saved
// one back on every way out.
class RecoveryScope {
public:
    explicit RecoveryScope(VMCONTEXTE* ctx) : ctx_(ctx), saved_(ctx->recovery) {
        point_.previous = saved_;
        ctx->recovery = &point_;
    }
    ~RecoveryScope() { restore(); }
    void restore() { ctx_->recovery = saved_; }

private:
    VMCONTEXTE* ctx_;
    RecoveryPoint* saved_;
    RecoveryPoint point_;
};

// The loop under the debugger: a stop request is looked at before every
// opcode, and every opcode goes through the table.
[[noreturn]] void dispatch_debug(VMCONTEXTE* ctx) {
    for (;;) {
        if (DBG_bDemandeActive())
            DBG_TraiteArret(ctx);
        const std::uint8_t op = *ctx->ip++;
        g_opcodes[op](ctx);
    }
}

} // namespace

// ---- Context ---------------------------------------------------------------

namespace {
std::uint64_t call_keys = 0;
}

VMCONTEXTE::VMCONTEXTE() : FrameState{}, call_key(++call_keys) { result.clear(); }

void frames::renew_call_keys() {
    if (vm.ring)
        for (CMaillon* m = vm.ring->next(); m != vm.ring; m = m->next())
            static_cast<VMCONTEXTE*>(m)->call_key = ++call_keys;
}

VMCONTEXTE::~VMCONTEXTE() {
    // The Automation client whose call this context ran gets its result.
    if (automation_call)
        OLEX_bVariantVersTexte(this, *automation_call);
    release_frames();
    win::arena::free(scratch.block);
    win::arena::free(result_buffer);
    QRINTERF_vLibereCadre(spare_frame);
    frame_object_release(frame_id);
    MEM_pLibereReserve(reserve);
    win::arena::free(cs_base);
    win::arena::free(vs_base);
    VAL_vLibereCelluleTemporaire(result);
    if (error) {
        VMCONTEXTE* heir = parent ? parent : caller;
        if (!(error->flags & errflag::Reported) && !vm.shutting_down && heir) {
            delete heir->error;
            heir->error = error;
        } else {
            delete error;
        }
        error = nullptr;
    }
    if (!vm.shutting_down) {
        if (caller)
            VM_bRelacheContexte(caller);
        if (parent)
            VM_bRelacheContexte(parent);
    }
}

// A context released without returning from its frames (an abandon) still
// ends their activations: the strings their locals own and the temporaries
// left on the value stack are freed, private copies of locals are freed and
// the blocks' activation counts go back down. At shut-down blocks may be
// gone and the string heap goes as a whole: then only the copies are freed.
void VMCONTEXTE::release_frames() {
    auto end = [](CodeBlock* block, LocalsDesc& l) {
        if (vm.shutting_down) {
            delete[] l.records;
            l = {};
        } else {
            VM_vLibereChainesLocales(l);
            VM_vLibereLocales(block, l);
        }
    };
    if (vs_base && !vm.shutting_down)
        drop_to(vs_base);
    if (procedure)
        end(procedure, locals);
    while (cs_base && cs_used >= 2 * kEntryHeader) {
        const std::uint8_t* tail = cs_base + cs_used - kEntryHeader;
        const std::size_t size = bytes::get_u32(tail, 4);
        const std::size_t need = entry_bytes(size);
        if (need > cs_used)
            break;
        cs_used -= need;
        if (tail[0] == static_cast<std::uint8_t>(CallEntry::Frame) && size == sizeof(Frame)) {
            Frame f;
            std::memcpy(&f, cs_base + cs_used + kEntryHeader, sizeof f);
            if (f.procedure)
                end(f.procedure, f.locals);
        }
    }
    forget_procedure();
}

namespace {

// Every frame entry of the context's call stack, innermost first.
template <class F> void each_frame(const VMCONTEXTE* ctx, F&& f) {
    std::size_t used = ctx->cs_used;
    while (ctx->cs_base && used >= 2 * kEntryHeader) {
        const std::uint8_t* tail = ctx->cs_base + used - kEntryHeader;
        const std::size_t need = entry_bytes(bytes::get_u32(tail, 4));
        if (need > used)
            break;
        used -= need;
        if (tail[0] == static_cast<std::uint8_t>(CallEntry::Frame) && bytes::get_u32(tail, 4) == sizeof(Frame)) {
            Frame frame;
            std::memcpy(&frame, ctx->cs_base + used + kEntryHeader, sizeof frame);
            f(frame);
        }
    }
}

void forget_outside_bindings(const LocalsDesc& locals) {
    for (std::uint16_t i = 0; locals.records && i < locals.count; ++i)
        if (locals.records[i].flags & varflag::Outside)
            locals.records[i].value = nullptr;
}

} // namespace

std::vector<const CodeBlock*> VM_vProceduresPile(const VMCONTEXTE* ctx) {
    std::vector<const CodeBlock*> out;
    if (ctx->procedure)
        out.push_back(ctx->procedure);
    // Each frame entry keeps the procedure of its caller.
    each_frame(ctx, [&](const Frame& f) {
        if (f.procedure)
            out.push_back(f.procedure);
    });
    return out;
}

void VM_vOublieLiaisons(void*, void*) {
    if (!vm.running_builtin)
        return;
    vm.running_builtin = nullptr;
    if (vm.abandon || vm.shutting_down || !vm.ring)
        return;
    for (CMaillon* m = vm.ring->next(); m != vm.ring; m = m->next()) {
        const auto* ctx = static_cast<const VMCONTEXTE*>(m);
        if ((ctx->state & state::Failed) || !ctx->procedure || !ctx->locals.records)
            continue;
        forget_outside_bindings(ctx->locals);
        each_frame(ctx, [](const Frame& f) { forget_outside_bindings(f.locals); });
    }
}

bool VMCONTEXTE::allocate_stacks(std::uint16_t value_cells, std::uint16_t call_units) {
    const std::size_t cells = std::size_t(value_cells) + 30;
    vs_base = static_cast<CELLULEVM*>(win::arena::alloc(cells * sizeof(CELLULEVM)));
    // Native entries are larger than their format cost (pointers are 8 bytes):
    // room for the costliest kind per unit leaves room for any mix, so that
    // the format's limit is always the one met (2703 between two calls,
    // never a full stack between a result target and its frame).
    static_assert(kBytesPerUnit >= std::max({per_unit(sizeof(Frame), 48), per_unit(sizeof(SavedTarget), 4),
                                             per_unit(sizeof(std::uint16_t), 2)}));
    cs_capacity_ = (2 * std::size_t(call_units) + 108) * kBytesPerUnit;
    // A frame link (FrameState::frame_link) holds any use of the stack.
    static_assert((2 * std::size_t(UINT16_MAX) + 108) * kBytesPerUnit <= UINT32_MAX);
    cs_base = static_cast<std::uint8_t*>(win::arena::alloc(cs_capacity_));
    if (!vs_base || !cs_base)
        return false;
    sp = vs_base;
    floor_ = vs_base;
    vs_end_ = vs_base + cells;
    vs_guard_ = vs_base + value_cells;
    cs_guard_cost_ = 2 * std::size_t(call_units);
    return true;
}

void VMCONTEXTE::free_temporary(CELLULEVM& cell) { VAL_vLibereCelluleTemporaire(cell); }

void VMCONTEXTE::overflow() { ERR_vDeclenche(this, msg::TropDImbrications, 0, 0); VM_vAbandonne(this, abandon::Error); }

void VMCONTEXTE::underflow() {
    ERR_nSignale(this, msg::CodeInvalide, "pile de valeurs vide", nullptr);
    VM_vAbandonne(this, abandon::Error);
}

void VMCONTEXTE::call_stack_fault() {
    // No frame can be returned from through this stack (a handler search
    // would pop it again): the error is shown and the run abandoned.
    ERR_vRemplit(this, false, msg::CodeInvalide, "pile d'appels incoh\351rente", nullptr, nullptr);
    ERR_vAfficheErreur(this);
    VM_nTraiteErreur(this, 2);
    VM_vAbandonne(this, abandon::Error);
}

void VM_vAbandonne(VMCONTEXTE* ctx, int code) { throw VmAbandon{ctx, code}; }

// ---- Interpreter -----------------------------------------------------------

void VM_vTaillesPile(std::uint32_t setting, std::uint16_t& value_cells, std::uint16_t& call_units) {
    std::uint32_t s = setting & 0xFFFF;
    if (s < 7000)
        s = 7000;
    if (s > 65520)
        s = 65520;
    call_units = static_cast<std::uint16_t>(s / 2 - 54);
    value_cells = static_cast<std::uint16_t>(s / 20 - 30);
}

void VM_vLitTaillePile() { VM_vTaillesPile(win::GetPrivateProfileIntA("Quilex55", "StackSize", 7000, "Quilex.ini"), vm.value_cells, vm.call_units); }
std::uint16_t VM_nCellulesPile() { return vm.value_cells; }
std::uint16_t VM_nUnitesPileAppels() { return vm.call_units; }

win::BOOL VM_bInit(win::HINSTANCE instance) {
    vm.shutting_down = false;
    vm.abandon = false;
    vm.first_run = true;
    vm.first_procedure = nullptr;
    vm.running_builtin = nullptr;
    // The instance start set the edition language before the interpreter starts.
    MSG_Init(instance, MSG_bAnglais());
    VAL_vSetModeTest(EXE_bModeTest() != 0);
    install_refusing_opcodes();
    install_core_opcodes();
    install_value_opcodes();
    install_operator_opcodes();
    install_control_opcodes();
    install_object_opcodes();
    install_array_opcodes();
    install_automation_opcodes();
    install_fused_opcodes();
    VM_vLitTaillePile();
    if (!VAL_bCreeTasChaines() || !VAL_bInitTableaux() || !CLASSE_bInit())
        return win::FALSE;
    DBG_bRazEtat();
    if (!vm.ring)
        vm.ring = new CMaillon;
    return win::TRUE;
}

void VM_vTermine() {
    vm.shutting_down = true;
    if (vm.ring) {
        while (vm.ring->next() != vm.ring)
            delete static_cast<VMCONTEXTE*>(vm.ring->next());
        delete vm.ring;
        vm.ring = nullptr;
    }
    DBG_Termine();
    VAL_vFinTableaux(vm.abandon);
    CLASSE_vFin(vm.abandon);
    VAL_vDetruitTasChaines();
    vm.shutting_down = false;
}

win::BOOL VM_bSetTerminaison(win::BOOL flag) {
    const win::BOOL previous = vm.abandon ? win::TRUE : win::FALSE;
    vm.abandon = flag != 0;
    return previous;
}

bool VM_bAbandon() { return vm.abandon; }

VMCONTEXTE* VM_pContexteFonction() { return vm.running_builtin; }
VMCONTEXTE* VM_pSetContexteFonction(VMCONTEXTE* ctx) {
    VMCONTEXTE* previous = vm.running_builtin;
    vm.running_builtin = ctx;
    return previous;
}

std::size_t VM_nNbContextes() {
    std::size_t n = 0;
    if (vm.ring)
        for (CMaillon* m = vm.ring->next(); m != vm.ring; m = m->next())
            ++n;
    return n;
}

bool VM_bContexteValide(const VMCONTEXTE* ctx) {
    if (!ctx || !vm.ring)
        return false;
    for (CMaillon* m = vm.ring->next(); m != vm.ring; m = m->next())
        if (m == ctx)
            return true;
    return false;
}

bool VM_bRelacheContexte(VMCONTEXTE* ctx) {
    if (!ctx->bRelache())
        return false;
    delete ctx;
    return true;
}

VMCONTEXTE* VM_pNouveauContexte(VMCONTEXTE* caller, VMCONTEXTE* parent, CodeBlock* procedure) {
    if (!vm.ring)
        return nullptr;
    auto* ctx = new VMCONTEXTE;
    ctx->insert_after(vm.ring);
    ctx->procedure = procedure;
    ctx->caller = caller;
    ctx->parent = parent;
    if (caller)
        caller->AjouteRef();
    if (parent)
        parent->AjouteRef();
    ctx->handler_depth = parent ? parent->handler_depth : caller ? caller->handler_depth : 0;
    if (!ctx->allocate_stacks(vm.value_cells, vm.call_units)) {
        ERR_vDeclenche(ctx, msg::PasAssezDeMemoire, 0, 0);
        delete ctx;
        return nullptr;
    }
    ctx->reserve = MEM_pCreeReserve(nullptr, kReserveSize);
    ctx->scratch.block = static_cast<std::uint8_t*>(win::arena::alloc(kScratchSize));
    ctx->scratch.capacity = kScratchSize;
    // One byte more than the buffer's size, for the end of a text.
    ctx->result_buffer = static_cast<std::uint8_t*>(win::arena::alloc(kResultBufferSize + 1));
    if (!ctx->reserve || !ctx->scratch.block || !ctx->result_buffer) {
        delete ctx;
        return nullptr;
    }
    return ctx;
}

// ---- Run loop --------------------------------------------------------------

void VM_vBoucle(VMCONTEXTE* ctx, bool nested) {
    const std::uint16_t saved_state = ctx->state;
    if (nested)
        ctx->state = state::Nested;
    RecoveryScope scope(ctx);
    bool refuse_suspension = false;
    for (;;) {
        int code;
        try {
            if (refuse_suspension) {
                refuse_suspension = false;
                ERR_vDeclenche(ctx, msg::FonctionnaliteInterdite, 0, 0);
            }
            if (DBG_bDemandeActive())
                dispatch_debug(ctx);
            else
                VM_vDeroule(ctx);
        } catch (const VmAbandon& a) {
            if (a.ctx != ctx) {
                scope.restore();
                if (nested)
                    ctx->state = saved_state;
                throw;
            }
            code = a.code;
        }
        switch (code) {
        case abandon::Continue:
        case abandon::Handler:
        case abandon::StopPoint:
            continue;
        case abandon::Error:
            ctx->state = state::Failed;
            scope.restore();
            if (nested) {
                ctx->state = saved_state;
                if (ctx->recovery)
                    VM_vAbandonne(ctx, abandon::Error);
            }
            return;
        case abandon::Leave:
            if (nested) {
                refuse_suspension = true;
                continue;
            }
            return;
        default:
            scope.restore();
            if (nested)
                ctx->state = saved_state;
            return;
        }
    }
}

namespace {

// Step 6 of a run entry: what the state says once the loop is left.
VMCONTEXTE* after_run(VMCONTEXTE* ctx, bool nested) {
    if (nested && ctx->state == state::Running) {
        ctx->forget_procedure();
        return VM_bRelacheContexte(ctx) ? nullptr : ctx;
    }
    if (ctx->state == state::EndAtOnce)
        return VM_pTermineContexte(ctx);
    if (ctx->state == state::Finished) {
        ctx->forget_procedure();
        return VM_bRelacheContexte(ctx) ? nullptr : ctx;
    }
    return ctx;
}

} // namespace

VMCONTEXTE* VM_pExecuteContexte(VMCONTEXTE* ctx, std::uint32_t object) {
    const bool nested = ctx->automation_call != nullptr;
    {
        RecoveryScope scope(ctx);
        try {
            if (vm.first_run) {
                vm.first_run = false;
                vm.first_procedure = ctx->procedure;
                DBG_nDebutExecution();
                CLASSE_vChargeProjet(ctx);
            }
            // The caller's result target lies under every frame; a native
            // entry gives the context's own.
            ctx->push_result_target(ctx->result_target);
            // The frame under the procedure is the native entry's: no
            // procedure runs there, so that nothing returns twice.
            CodeBlock* block = ctx->procedure;
            ctx->forget_procedure();
            VM_vAppel(ctx, block, nullptr, ctx->frame_mode, ctx->argument_count, object);
            // A method runs only on a live object. Only a dynamic object can
            // be known alive here (the class layer's registry): the storage of
            // a local or member object may be gone, and is never read to
            // find out, so a native run on one is refused too.
            if (object && !class_object_live(object))
                ERR_nSignale(ctx, msg::ObjetLibere, ctx->procedure ? ctx->procedure->name.c_str() : "", nullptr);
            VM_vBoucle(ctx, nested);
        } catch (const VmAbandon& a) {
            if (a.ctx != ctx)
                throw;
            ctx->state = state::Failed;
            return ctx;
        }
    }
    return after_run(ctx, nested);
}

VMCONTEXTE* VM_pRepriseExecution(VMCONTEXTE* ctx) {
    ctx->state = state::Running;
    {
        RecoveryScope scope(ctx);
        try {
            VM_vBoucle(ctx, false);
        } catch (const VmAbandon& a) {
            if (a.ctx != ctx)
                throw;
            ctx->state = state::Failed;
            return ctx;
        }
    }
    return after_run(ctx, false);
}

VMCONTEXTE* VM_pTermineContexte(VMCONTEXTE* ctx) {
    if (ctx->state == state::NoHandler && ctx->error) {
        if (VM_bChercheGestionnaire(ctx)) {
            ctx->state = state::HandlerBelow;
            return ctx;
        }
    }
    if (vm.abandon || (ctx->state & state::Failed)) {
        // Nothing more runs; the destructor ends the activations left.
        return VM_bRelacheContexte(ctx) ? nullptr : ctx;
    }
    ctx->state = state::Running;
    const bool first = ctx->procedure && ctx->procedure == vm.first_procedure;
    {
        RecoveryScope scope(ctx);
        try {
            VM_vDepileAppels(ctx);
            if (ctx->procedure)
                VM_vRetour(ctx, false);
            // What the first run prepared of the classes ends with it.
            if (first)
                CLASSE_vTermineProjet(ctx);
        } catch (const VmAbandon& a) {
            if (a.ctx != ctx)
                throw;
            ctx->state = state::Failed;
            return ctx;
        }
    }
    if (first)
        vm.first_procedure = nullptr;
    ctx->forget_procedure();
    return VM_bRelacheContexte(ctx) ? nullptr : ctx;
}

void VM_vDepileAppels(VMCONTEXTE* ctx) {
    while (ctx->procedure && ctx->frame_mode == 0)
        VM_vRetour(ctx, false);
}

void VM_vExecutePas(VMCONTEXTE* ctx, int* done) {
    RecoveryScope scope(ctx);
    try {
        const std::uint8_t op = *ctx->ip++;
        g_opcodes[op](ctx);
    } catch (const VmAbandon& a) {
        scope.restore();
        if (a.ctx != ctx || ctx->recovery)
            throw;
    }
    if (done)
        *done = 1;
}

// ---- Unwinding -------------------------------------------------------------

bool VM_bChercheGestionnaire(VMCONTEXTE* ctx) {
    while (ctx->procedure && ctx->handler == 0 && ctx->frame_mode == 0) {
        // A frame whose exit block runs is returned from by the return that
        // runs it, once the exit block's loop has ended; the search goes on
        // from there.
        if (ctx->exit_running && ctx->exit_running == ctx->frame_link) {
            ctx->unwind_after_exit = true;
            ctx->plain = false;
            return false;
        }
        VM_vRetour(ctx, false);
    }
    if (ctx->procedure && ctx->handler != 0) {
        if (ctx->handler_depth)
            --ctx->handler_depth;
        ctx->ip = ctx->code_base + ctx->handler;
        if (ctx->error)
            ctx->error->flags |= errflag::Reported;
        ctx->handler = 0;
        return true;
    }
    return false;
}

int VM_nTraiteErreur(VMCONTEXTE* ctx, int mode) {
    if (!ctx || !ctx->recovery)
        return 0;
    if (mode == 0)
        return ctx->handler_depth != 0 ? 1 : 0;
    if (mode == 2 || ctx->handler_depth == 0) {
        vm.abandon = true;
        VM_vAbandonne(ctx, abandon::Error);
    }
    if (ctx->state & state::Failed)
        return 0;
    if (ctx->error && ctx->error->message_id == msg::TropDImbrications && ctx->handler) {
        ctx->handler = 0;
        if (ctx->handler_depth)
            --ctx->handler_depth;
    }
    if (VM_bChercheGestionnaire(ctx))
        VM_vAbandonne(ctx, abandon::Handler);
    if (ctx->unwind_after_exit)
        VM_vAbandonne(ctx, abandon::LoopDone); // ends the exit block's loop only
    ctx->state = state::NoHandler;
    VM_vAbandonne(ctx, abandon::NoHandler);
}

} // namespace qx
