// Entries by which native code runs procedures of the interpreter and waits
// for their end, pushes native arguments, and asks where the code stands.

#include "language/classes/class_layer.h"
#include "language/values/dynstring.h"
#include "language/vm/assignment.h"
#include "language/vm/op_helpers.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "links/automation.h"
#include "links/debugger.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace qx {

namespace {

// Runs `f` under a recovery point of the context: true when it ended without
// an error of this context.
template <class F> bool recovered(VMCONTEXTE* ctx, F&& f) {
    // The point lives on this call's stack and links to the previous one, so nested runs on the
    // same context unwind one level at a time. ctx->recovery is put back on the normal end and on
    // an abandon alike, since the point dies with this call.
    RecoveryPoint point;
    point.previous = ctx->recovery;
    ctx->recovery = &point;
    try {
        f();
    } catch (const VmAbandon& a) {
        ctx->recovery = point.previous;
        // An abandon raised for another context travels on to an outer recovery; this context's
        // link is already restored by then.
        if (a.ctx != ctx)
            throw;
        return false;
    }
    ctx->recovery = point.previous;
    return true;
}

// For the debugger's runs on a context: the error record and the abandon
// flag are kept aside and put back; a copy of the record, marked as the
// debugger's, stands in meanwhile.
class DebuggerRun {
public:
    // The initialisers run in the order the members are declared: the caller's record is read
    // before ctx->error is switched to the copy, and clearing the abandon flag yields the value
    // the destructor puts back.
    explicit DebuggerRun(VMCONTEXTE* ctx)
        : ctx_(ctx), error_(ctx->error), abandon_(VM_bSetTerminaison(win::FALSE)),
          copy_(new CErreurInfo(error_ ? *error_ : CErreurInfo{})) {
        copy_->flags |= errflag::DebugCopy;
        ctx->error = copy_;
    }
    ~DebuggerRun() {
        ctx_->error = error_;
        VM_bSetTerminaison(abandon_);
        delete copy_;
    }
    DebuggerRun(const DebuggerRun&) = delete;
    // Leaves copy_ null, so the destructor deletes nothing. The context still points at the record
    // until the destructor restores the old one.
    DebuggerRun& operator=(const DebuggerRun&) = delete;
    // The record of the run's error, the caller's from now on.
    CErreurInfo* take() { return std::exchange(copy_, nullptr); }

private:
    VMCONTEXTE* ctx_;
    CErreurInfo* error_;
    win::BOOL abandon_;
    CErreurInfo* copy_;
};

// Runs code on the current object in a nested loop, its result into `into`
// (nullptr: none); false when it raised, the context then back where it stood.
bool evaluate(VMCONTEXTE* ctx, CodeBlock* code, CELLULEVM* into) {
    CELLULEVM* const level = ctx->sp;
    const std::size_t frames = ctx->frame_link;
    CodeBlock* const procedure = ctx->procedure;
    if (recovered(ctx, [&] {
            // The previous target is saved on the stack before it is replaced.
            ctx->push_result_target(ctx->result_target);
            ctx->result_target = into;
            VM_vAppel(ctx, code, nullptr, -1, 0, ctx->current_object);
            VM_vBoucle(ctx, true);
        }))
        return true;
    // The evaluation's frames go.
    recovered(ctx, [&] {
        // The procedure alone does not tell where to stop: a recursive call runs the same block,
        // so frames deeper than the recorded link are returned from too. A recovery point of its
        // own keeps an error raised while unwinding from escaping.
        while (ctx->procedure && (ctx->procedure != procedure || ctx->frame_link > frames))
            VM_vRetour(ctx, false);
    });
    // The unwinding may already have brought the stack to the recorded level; only cells above it
    // are dropped.
    if (ctx->sp > level)
        ctx->drop_to(level);
    return false;
}

} // namespace

VMCONTEXTE* VM_pCreeContexteAppel(VMCONTEXTE* caller, VMCONTEXTE* parent, CodeBlock* procedure, std::int16_t mode,
                                  int flags, void* call_record, CELLULEVM* result_target) {
    VMCONTEXTE* ctx = VM_pNouveauContexte(caller, parent, procedure);
    if (!ctx)
        return nullptr;
    ctx->frame_mode = mode;
    ctx->call_record = call_record;
    if ((flags & appel_contexte::CopieArguments) && parent)
        VM_vCopieParametres(ctx, parent, !(flags & appel_contexte::ResultatParent));
    CELLULEVM* target = result_target;
    // The parent's result comes first, then in mode 3 the target of the caller (none without a
    // caller), and the given target only when neither applies. In mode 3 the result_target
    // argument is therefore ignored.
    if ((flags & appel_contexte::ResultatParent) && parent)
        target = &parent->result;
    else if (mode == 3)
        target = caller ? caller->result_target : nullptr;
    // What the target held is released and its type word zeroed before the new context can write
    // there.
    if (target) {
        VAL_vLibereCelluleTemporaire(*target);
        target->set_type_word(0);
    }
    // VM_pExecuteContexte puts the target under the first frame.
    ctx->result_target = target;
    return ctx;
}

// Moves the parent's arguments to the new context's stack. Cell 0 is not passed on: with a count
// of 3, cells 1 and 2 move and ctx->argument_count grows by 2. The parent's count is zeroed and
// its cells are dropped even when an error stops the copying midway.
void VM_vCopieParametres(VMCONTEXTE* ctx, VMCONTEXTE* parent, bool dereference) {
    const int n = parent->argument_count > 0 ? parent->argument_count : 0;
    parent->argument_count = 0;
    if (n == 0)
        return;
    CELLULEVM* cells = parent->cells(n);
    recovered(ctx, [&] {
        for (int i = 1; i < n; ++i) {
            *ctx->push() = cells[i];
            // The cell and what it holds are the new context's now.
            cells[i].clear();
            // Counted before the dereference, so that an error there leaves the count matching the
            // cells pushed.
            ++ctx->argument_count;
            if (!dereference)
                continue;
            VM_vDereferenceSommet(ctx);
            CELLULEVM* top = ctx->top();
            if (top->type_word() == type::DynString) {
                // A text that is not temporary still belongs to where it was read from; the
                // argument gets its own duplicate.
                char* s = top->string();
                if (s && !VAL_bChaineTemporaire(s))
                    top->set_string(VAL_pChaineDuplique(ctx, s, true));
            }
        }
    });
    parent->drop_to(cells);
}

void VM_vDereferenceSommet(VMCONTEXTE* ctx) {
    CELLULEVM* top = ctx->top();
    CELLULEVM value = *top;
    if (!value.by_ref() && value.base() != type::Field)
        return;
    // The stack cell is emptied while the value is worked on in a local, so an error in normalise
    // does not leave the same content held twice.
    top->clear();
    ops::normalise(ctx, value);
    *top = value;
}

void VM_vPrepareAppelChamp(VMCONTEXTE* ctx, APPELAUTOMATION* call) {
    CELLULEVM* const level = ctx->sp;
    const bool done = recovered(ctx, [&] {
        // The conversion comes before the context is changed: a refused argument raises here, with
        // the result, the target and the argument count still as they were.
        if (!OLEX_bVariantVersEntier(ctx, *call))
            ops::raise(ctx, msg::TypeIncorrect);
        VAL_vLibereCelluleTemporaire(ctx->result);
        ctx->result.clear();
        ctx->automation_call = call;
        ctx->result_target = &ctx->result;
        ctx->argument_count = static_cast<std::int16_t>(call->count);
    });
    if (!done)
        ctx->drop_to(level);
}

// Runs code for the debugger and returns null, or the error record, which the caller then owns.
// The debugger's active state, the argument count, the result target and the property flag are
// restored on both paths. When value is given it must have room for ten bytes.
CErreurInfo* VM_bExecuteDebug(VMCONTEXTE* ctx, CodeBlock* code, std::uint8_t* value, TypeDescriptor* descriptor) {
    CELLULEVM local;
    local.clear();
    const int debugger = DBG_nSetActif(0);
    const std::uint8_t property_flag = ctx->property_flag;
    CELLULEVM* const target = ctx->result_target;
    const std::int16_t arguments = ctx->argument_count;
    CErreurInfo* failure = nullptr;
    // Without code, or with either guard byte different, nothing runs and the results below come
    // from the cleared cell.
    if (code && ctx->first_guard == 0xAA && ctx->last_guard == 0xBB) {
        DebuggerRun aside(ctx);
        if (!evaluate(ctx, code, value || descriptor ? &local : nullptr))
            failure = aside.take();
    }
    ctx->argument_count = arguments;
    ctx->result_target = target;
    ctx->property_flag = property_flag;
    DBG_nSetActif(debugger);
    if (failure)
        return failure;
    const TypeDescriptor d = local.desc();
    if (value)
        std::memcpy(value, local.b, 10);
    if (descriptor) {
        *descriptor = TypeDescriptor{};
        descriptor->type = d.type;
        descriptor->ext = d.ext;
        descriptor->length = d.length;
        if (d.dim_count())
            std::memcpy(descriptor->dims, d.dims, sizeof d.dims);
    }
    // The copied value is the caller's: a temporary text stays allocated.
    return nullptr;
}

win::BOOL VM_bAffecteElementTexte(VMCONTEXTE* ctx, const VARIABLEVM& record, const std::uint16_t* subscripts,
                                  const char* text) {
    const std::uint8_t base = record.desc.base();
    if (base >= type::NoStorage || base == type::Struct)
        return win::FALSE;
    // The target is a reference cell that holds an arena slot, so an element outside the arena
    // cannot be expressed and is refused.
    auto* at = static_cast<std::uint8_t*>(VM_pGetAdresseElement(record, subscripts));
    if (!at || !win::arena::contains(at))
        return win::FALSE;
    TypeDescriptor d = record.desc;
    // The descriptor is reduced to one element: the bare base type without dimensions, so the
    // assignment does not see the whole array.
    d.type = base;
    d.dims[0] = d.dims[1] = d.dims[2] = 0;
    DebuggerRun aside(ctx);
    return recovered(ctx, [&] {
        CELLULEVM target, value;
        target.set_reference(win::arena::slot_of(at), d);
        // A null or empty text becomes a null string; a longer one is cut at kMaxStringLength.
        const std::size_t n = text ? std::strlen(text) : 0;
        value.set_string(n ? VAL_pChaineAlloue(ctx, text, static_cast<std::uint32_t>(std::min<std::size_t>(n, kMaxStringLength)), true)
                           : nullptr);
        VM_vAffecte(ctx, target, value);
    }) ? win::TRUE : win::FALSE;
}

// Runs the block on the object in a nested loop with no result target. No recovery point is set
// here, so an error goes to the one the caller has in place.
void VM_vAppelMethode(VMCONTEXTE* ctx, CodeBlock* block, std::uint32_t object) {
    const std::int16_t arguments = ctx->argument_count;
    ctx->push_result_target(ctx->result_target);
    ctx->result_target = nullptr;
    VM_vAppel(ctx, block, nullptr, -1, 0, object);
    VM_vBoucle(ctx, true);
    ctx->argument_count = arguments;
}

std::int16_t VM_nSetNbParametres(VMCONTEXTE* ctx, std::int16_t count) {
    const std::int16_t previous = ctx->argument_count;
    ctx->argument_count = count;
    return previous;
}

// The low byte of type_code is the type and the high byte its extension: 0x0213 gives type 0x13
// and ext 0x02. An error while pushing ends here, and the argument is then not counted.
void VM_vEmpileParametre(VMCONTEXTE* ctx, const void* value, std::uint16_t type_code) {
    recovered(ctx, [&] {
        TypeDescriptor d;
        d.type = static_cast<std::uint8_t>(type_code);
        d.ext = static_cast<std::uint8_t>(type_code >> 8);
        if (d.word() == type::ZText) {
            // A text given by its address, up to its end.
            const auto* text = static_cast<const char*>(value);
            // The length includes the terminator: "abc" gives 4. The address must not be null for
            // this type.
            d.length = static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(text), kMaxStringLength) + 1);
        }
        VAL_vEmpileValeur(ctx, value, d);
        ++ctx->argument_count;
    });
}

// The pointer refers to the block's own string, so it must not outlive the block or a change of
// its name.
const char* VM_pszGetNomProcedure(const VMCONTEXTE* ctx) {
    return ctx->procedure ? ctx->procedure->name.c_str() : "<NULL>";
}

std::uint16_t VM_nGetPosition(const VMCONTEXTE* ctx) { return VM_nOffsetCourant(ctx); }

void VM_vGetPileAppels(const VMCONTEXTE* ctx, char* buffer, std::size_t size) {
    if (size == 0)
        return;
    std::size_t used = 0;
    for (const CodeBlock* block : VM_vProceduresPile(ctx)) {
        const std::string& name = block->display_name();
        // A name is written whole with its two separator bytes or not at all, and the list stops
        // at the first that does not fit.
        if (used + name.size() + 2 > size)
            break;
        std::memcpy(buffer + used, name.data(), name.size());
        used += name.size();
        buffer[used++] = '\r';
        buffer[used++] = '\n';
    }
    // The terminator overwrites the last separator: "Main" alone uses 6 bytes and ends at index 4.
    // With no name written, the buffer holds an empty text.
    buffer[used ? used - 2 : 0] = '\0';
}

// On false, for want of a current object or of its class, origin and number are left untouched.
bool VM_bGetInfoProcedure(const VMCONTEXTE* ctx, std::string* origin, std::uint16_t* number) {
    if (!ctx->current_object)
        return false;
    const CLASSE* cls = CLASSE_pClasseObjet(static_cast<const std::uint8_t*>(win::arena::ptr_of(ctx->current_object)));
    if (!cls)
        return false;
    CLASSE_vGetOrigine(cls, origin, number);
    return true;
}

std::uint16_t VM_nTailleVariable() { return static_cast<std::uint16_t>(kVariableRecordSize); }

} // namespace qx
