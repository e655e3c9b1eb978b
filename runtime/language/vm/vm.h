// The interpreter: execution contexts (VMCONTEXTE), their value and call
// stacks, the fetch-dispatch loop with its recovery points, the entries that
// start, resume and end a run, the unwinding of errors to a handler, and the
// procedure call and return.
//
// A recovery point is a run entry's catch of the C++ exception VmAbandon,
// which carries an abandon code 1 to 8; every layer between a raise and the
// entry lets it pass.
#pragma once

#include "language/values/value.h"
#include "language/vm/errors.h"
#include "language/vm/procedure.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace qx {

struct MEMRESERVE;
std::uint32_t frame_object_id(void* object); // registry/call_frame.h
struct APPELAUTOMATION;
struct CADREAPPEL;

// Abandon codes.
namespace abandon {
constexpr int Continue = 1, LoopDone = 2, RunFinished = 3, Handler = 4, Error = 5, Leave = 6,
              StopPoint = 7, NoHandler = 8;
}

// Run states: how the last run ended. Request and Stop leave the run for the
// window engine to act on, EndAtOnce ends the context (its frames return),
// Unwind has the window engine return from the frames.
namespace state {
constexpr std::uint16_t Running = 0, Request = 2, Stop = 4, EndAtOnce = 16, Failed = 32, Unwind = 64,
                        Finished = 128, Globals = 256, NoHandler = 512, HandlerBelow = 1024,
                        Nested = 2048;
}

struct VmAbandon {
    VMCONTEXTE* ctx;
    int code;
};
// Abandons to the innermost recovery point of the context with a code.
[[noreturn]] void VM_vAbandonne(VMCONTEXTE* ctx, int code);

struct RecoveryPoint {
    RecoveryPoint* previous = nullptr;
};

// The argument scratch of built-in function calls: a low-arena block that
// grows on demand (builtin_call.h).
struct ScratchBlock {
    std::uint8_t* block = nullptr;
    std::uint16_t capacity = 0;
    std::uint16_t used = 0;
    bool busy = false; // a built-in call of this context is using it
};

// The link of a circular doubly linked ring.
class CMaillon {
public:
    CMaillon() = default;
    CMaillon(const CMaillon&) = delete;
    CMaillon& operator=(const CMaillon&) = delete;
    virtual ~CMaillon() { unlink(); }
    void insert_after(CMaillon* at) {
        next_ = at->next_;
        prev_ = at;
        at->next_->prev_ = this;
        at->next_ = this;
    }
    // Before `at`: at the end of the ring whose head is `at`.
    void insert_before(CMaillon* at) { insert_after(at->prev_); }
    void unlink() {
        prev_->next_ = next_;
        next_->prev_ = prev_;
        next_ = prev_ = this;
    }
    CMaillon* next() const { return next_; }

private:
    CMaillon* next_ = this;
    CMaillon* prev_ = this;
};

// The locals of an activation: its own copy of its block's records (count
// records from new[], owned; none for a block without records).
struct LocalsDesc {
    VARIABLEVM* records = nullptr;
    std::uint16_t count = 0;
    // The activation's end looks for strings to free in its records: its
    // block has locals of its own (frames::take_records), or a parameter
    // took a string of its own (frames::own_string). A block called
    // directly has neither otherwise.
    bool frees_strings = false;
    // The activation has a mark in the reserve: it is set when the
    // activation first takes storage there, and its return frees back to it.
    // Beside frees_strings, so that the return tests both at once.
    bool reserve_marked = false;
    // Whether the activation's end has strings to free or a mark to free
    // to: both bytes read as one.
    bool owns_more() const {
        std::uint16_t both;
        std::memcpy(&both, reinterpret_cast<const std::uint8_t*>(this) + offsetof(LocalsDesc, frees_strings), 2);
        return both != 0;
    }
};
static_assert(offsetof(LocalsDesc, reserve_marked) == offsetof(LocalsDesc, frees_strings) + 1);

// Entries of the call stack; each push carries its kind so that a pop of the
// wrong kind is refused instead of misreading the stack.
enum class CallEntry : std::uint8_t { ResultTarget = 1, Frame = 2, LocalIndex = 3, Method = 4, AutomationName = 5 };

// The state of the running frame that a call saves and its return puts
// back as it was: one block of members, so that both are a few wide moves.
struct FrameState {
    // No member initialisers: a frame entry is written whole in place, and
    // the context value-initialises its own (all zero).
    const std::uint8_t* ip;
    const std::uint8_t* code_base;
    LocalsDesc locals;
    // The running procedure; its name area (CodeBlock::names) is the one
    // the running code's operands name.
    CodeBlock* procedure;
    // Bytes of the call stack in use at the running frame's end (the stack
    // holds far fewer than 2^32: VMCONTEXTE::allocate_stacks).
    std::uint32_t frame_link;
    std::uint32_t exit_running; // frame link of the frame whose exit block runs, 0 when none
    std::uint32_t current_object;
    std::uint16_t handler;
    std::uint16_t exit_block;
    std::int16_t frame_mode;
    // The frame returns by the direct return (frames::direct_return): it was
    // entered with mode 0 and since then no exit block was set, its exit
    // block has not started and no unwinding waits for its return. Set where
    // the frame is entered, cleared by whatever makes one of those untrue,
    // so that the return tests one byte. False in a context's own state and
    // whenever no procedure runs (VMCONTEXTE::forget_procedure).
    bool plain;
    // The members from exit_running to here are those a call gives the
    // callee afresh: 16 bytes side by side, written by one wide move.
    std::uint8_t unused;
    // How many publics the context holds (VMCONTEXTE::publics): saved with
    // the caller's state, so that the return compares two counts to know
    // whether the callee published any.
    std::uint16_t public_count;
    // Fills the block to a multiple of 16 bytes, so that no member of a
    // derived class lies in its tail and a copy is whole wide moves.
    std::uint8_t tail[2];
};

// A frame entry of the call stack: the caller's state, and what the return
// needs to drop the callee's cells.
struct Frame : FrameState {
    CELLULEVM* level; // the caller's stack top at the call less the arguments: the return drops to it
    // The caller's stack floor at the call: before its call reserved the
    // result's cell, when the call kept its result target here.
    CELLULEVM* floor;
    // The caller's result target before the call reserved the result's
    // cell, when the call kept it here (target_kept) instead of in an entry
    // of its own under the frame.
    CELLULEVM* saved_target;
    bool target_kept;
};
static_assert(std::is_trivially_copyable_v<FrameState> && sizeof(FrameState) == 64);

// Copies a frame state as 16-byte moves (a plain copy of the block may
// become a string move, slower than the moves for so few bytes).
inline void copy_frame_state(FrameState& to, const FrameState& from) {
    auto* t = reinterpret_cast<unsigned char*>(&to);
    const auto* f = reinterpret_cast<const unsigned char*>(&from);
#if defined(__GNUC__)
    using Chunk = unsigned char __attribute__((vector_size(16)));
#pragma GCC unroll 8
    for (std::size_t at = 0; at < sizeof(FrameState); at += 16) {
        Chunk c;
        std::memcpy(&c, f + at, 16);
        std::memcpy(t + at, &c, 16);
    }
#else
    std::memcpy(t, f, sizeof(FrameState));
#endif
}

class VMCONTEXTE : public CMaillon, public FrameState {
public:
    VMCONTEXTE();
    ~VMCONTEXTE() override;

    std::uint32_t references = 1;
    // The key under which the context's call sites keep the procedures they
    // found (ResolvedCall): unique among the contexts of the process and
    // over time, and renewed in every context whenever the procedures a
    // name finds may change (frames::renew_call_keys).
    std::uint64_t call_key;
    std::uint8_t first_guard = 0xAA;
    CELLULEVM* sp = nullptr;
    bool unwind_after_exit = false;  // an error left an exit block: unwind once its frame returned
    CELLULEVM* result_target = nullptr;
    void* call_record = nullptr;     // the process record of the window engine
    std::uint16_t state = 0;
    std::int16_t argument_count = 0;
    std::uint16_t handler_depth = 0;
    MEMRESERVE* reserve = nullptr;
    std::vector<VARIABLEVM> publics; // as many as public_count: VM_vPublieVariable adds one
    bool called_from_outside = false;
    std::uint8_t* cs_base = nullptr; // call stack
    std::size_t cs_used = 0;         // native bytes in use
    std::size_t cs_cost = 0;         // the same measured in the format's units
    CELLULEVM* vs_base = nullptr;    // value stack
    CELLULEVM result;
    std::uint8_t property_flag = 0;
    ScratchBlock scratch;
    std::uint8_t* result_buffer = nullptr;
    std::uint32_t frame_id = 0;      // the context's id in call frames, 0 until it calls a built-in
    // The call frame of its last built-in call (objects released), made
    // again for the next call with as many arguments instead of a new one.
    CADREAPPEL* spare_frame = nullptr;
    std::uint16_t spare_frame_count = 0;
    APPELAUTOMATION* automation_call = nullptr; // the Automation client's call this run answers
    RecoveryPoint* recovery = nullptr;
    CErreurInfo* error = nullptr;
    VMCONTEXTE* caller = nullptr;
    VMCONTEXTE* parent = nullptr;
    std::uint8_t last_guard = 0xBB;

    void AjouteRef() { ++references; }
    // The context's id in call frames: taken the first time, then held by
    // the context until it goes (a frame's context field holds no reference).
    std::uint32_t own_frame_id() {
        if (!frame_id)
            frame_id = frame_object_id(this);
        return frame_id;
    }
    bool bRelache() { return --references == 0; }
    // No procedure runs any more: nor does a plain frame (FrameState::plain
    // holds only while a procedure runs, so that the direct return need not
    // look at the procedure).
    void forget_procedure() {
        procedure = nullptr;
        plain = false;
    }

    // Value stack. push() and pop() are checked: a push beyond the stack's
    // room raises 2703, a pop of an empty stack 2790. A pushed cell holds no
    // type until its writer fills it, so that an error raised in between
    // leaves nothing for the unwinding to free.
    //
    // The running code reaches only the cells above its floor: cells that
    // variables use as storage (the arguments of the running procedure, the
    // defaults of its optional parameters) and a reserved result cell lie
    // below it, so that no pop and push can put a number where a variable
    // keeps its string, nor change the cell a result goes to.
    CELLULEVM* push() {
        if (sp >= vs_end_)
            overflow();
        sp->b[10] = 0;
        sp->b[11] = 0;
        return sp++;
    }
    CELLULEVM* pop() {
        if (sp <= floor_)
            underflow();
        return --sp;
    }
    CELLULEVM* top() {
        if (sp <= floor_)
            underflow();
        return sp - 1;
    }
    // The n top cells must exist above the floor (n >= 0); the deepest of
    // them is answered.
    CELLULEVM* cells(int n) {
        if (n < 0 || sp - floor_ < n)
            underflow();
        return sp - n;
    }
    CELLULEVM* floor() const { return floor_; }
    // Raises the floor to the stack's top (what is on the stack stays there)
    // or puts back a floor saved before.
    void set_floor(CELLULEVM* level) { floor_ = level; }
    // Lowers the stack to `level`, freeing what each dropped cell owns as a
    // pop does (its temporary string).
    void drop_to(CELLULEVM* level) {
        free_cells(sp, level);
        sp = level;
        if (floor_ > sp)
            floor_ = sp;
    }
    // Frees what the cells below `from` (the stack's top, where sp may be
    // behind it) down to `level` own, as their pops would; the caller then
    // lowers the stack.
    void free_cells(CELLULEVM* from, CELLULEVM* level) {
        // Only a text cell can hold a temporary; the top is written back
        // before one is freed (what frees it sees the stack as it is).
        for (CELLULEVM* top = from; top > level;)
            if ((--top)->type_word() == type::DynString) {
                sp = top;
                free_temporary(*top);
            }
    }
    bool past_guard() const { return sp > vs_guard_ || cs_cost > cs_guard_cost_; }
    // An entry of `size` bytes and `cost` units finds room on the call stack
    // within its guard, and the value stack (its top at `top`) is within
    // its own guard: what past_guard() would answer after the push.
    bool fits_below_guards(std::size_t size, std::size_t cost, const CELLULEVM* top) const {
        return cs_fits(size, cost) && within_value_guard(top);
    }
    // The value stack's top at `top` is within its guard, which lies below
    // the stack's end.
    bool within_value_guard(const CELLULEVM* top) const { return top <= vs_guard_; }
    // One past the last cell of the value stack.
    CELLULEVM* vs_end() const { return vs_end_; }

    // Call stack. An entry holds its data, padded to 8, between two headers
    // (the kind, then the native size as a u32), so that a pop reads the
    // kind and size first and refuses an entry of another kind. Both are
    // inline: callers give fixed sizes, and the copies become plain moves.
    static constexpr std::size_t kEntryHeader = 8;
    static constexpr std::size_t entry_bytes(std::size_t size) {
        return kEntryHeader + ((size + 7) & ~std::size_t(7)) + kEntryHeader;
    }
    // No entry takes more native bytes per unit of its cost than this (a
    // local's index: 24 bytes for 2 units). The stack holds the guard's
    // units and 108 more of it, so that an entry whose cost stays within
    // the guard always finds its bytes: cs_fits checks the cost alone.
    static constexpr std::size_t kBytesPerUnit = 12;
    void cs_push(CallEntry kind, const void* data, std::size_t size, std::size_t cost) {
        std::memcpy(cs_push_in_place(kind, size, cost), data, size);
    }
    void cs_pop(CallEntry kind, void* data, std::size_t size, std::size_t cost) {
        std::memcpy(data, cs_pop_in_place(kind, size, cost), size);
    }
    // The same without the copy: the push answers where its `size` bytes go
    // (a typed entry is written there in place), the pop where the entry's
    // data lies, valid until the next push.
    void* cs_push_in_place(CallEntry kind, std::size_t size, std::size_t cost) {
        if (cs_used + entry_bytes(size) > cs_capacity_ || cs_cost + cost > cs_guard_cost_ + 108) [[unlikely]]
            overflow();
        return cs_push_fitted(kind, size, cost);
    }
    // The same once cs_fits(size, cost) answered true: nothing checked again.
    void* cs_push_fitted(CallEntry kind, std::size_t size, std::size_t cost) {
        const std::size_t need = entry_bytes(size);
        assert(need <= cost * kBytesPerUnit);
        std::uint8_t* p = cs_base + cs_used;
        std::uint8_t* tail = p + need - kEntryHeader;
        tail[0] = static_cast<std::uint8_t>(kind);
        bytes::put_u32(tail, 4, static_cast<std::uint32_t>(size));
        cs_used += need;
        cs_cost += cost;
        return p + kEntryHeader;
    }
    const void* cs_pop_in_place(CallEntry kind, std::size_t size, std::size_t cost) {
        const std::size_t need = entry_bytes(size);
        const std::uint8_t* tail = cs_base + cs_used - kEntryHeader;
        if (cs_used < need || tail[0] != static_cast<std::uint8_t>(kind) || bytes::get_u32(tail, 4) != size)
            [[unlikely]] call_stack_fault();
        cs_used -= need;
        cs_cost -= cost;
        return cs_base + cs_used + kEntryHeader;
    }
    // The same for an entry the caller knows to be on top (the running
    // frame's, when the call stack is back at its frame link): its kind and
    // size are not read.
    const void* cs_pop_known_in_place(std::size_t size, std::size_t cost) {
        cs_used -= entry_bytes(size);
        cs_cost -= cost;
        return cs_base + cs_used + kEntryHeader;
    }
    // The data of the entry on top, known to be one of `size` bytes.
    const void* cs_top_in_place(std::size_t size) const { return cs_base + cs_used - entry_bytes(size) + kEntryHeader; }
    // A push of `size` bytes and `cost` units finds room on the call stack
    // and stays within its guard.
    bool cs_fits(std::size_t size, std::size_t cost) const {
        static_cast<void>(size); // its bytes fit whenever its cost does (kBytesPerUnit)
        return cs_cost + cost <= cs_guard_cost_;
    }
    // What a result target's entry costs in the format's units.
    static constexpr std::size_t kTargetCost = 4;
    bool result_target_fits() const { return cs_fits(sizeof(SavedTarget), kTargetCost); }
    // The result target is saved with the floor of its time: a call
    // sequence raises the floor over the cell it reserves, and the pop of
    // the target puts the floor back.
    void push_result_target(CELLULEVM* target) {
        new (cs_push_in_place(CallEntry::ResultTarget, sizeof(SavedTarget), kTargetCost)) SavedTarget{target, floor_};
    }
    // The same once result_target_fits() answered true.
    void push_fitted_result_target(CELLULEVM* target) {
        new (cs_push_fitted(CallEntry::ResultTarget, sizeof(SavedTarget), kTargetCost)) SavedTarget{target, floor_};
    }
    CELLULEVM* pop_result_target() {
        SavedTarget t;
        cs_pop(CallEntry::ResultTarget, &t, sizeof t, kTargetCost);
        floor_ = t.floor;
        return t.target;
    }

    bool allocate_stacks(std::uint16_t value_cells, std::uint16_t call_units);
    // The record of a local of the running procedure (indexes are validated at load).
    VARIABLEVM& local(std::size_t index) { return locals.records[index]; }
    // The running code's name area, where its operands name texts.
    const std::uint8_t* names() const { return procedure->names; }

private:
    struct SavedTarget {
        CELLULEVM* target;
        CELLULEVM* floor;
    };
    void release_frames();
    static void free_temporary(CELLULEVM& cell);
    [[noreturn]] void overflow();
    [[noreturn]] void underflow();
    [[noreturn]] void call_stack_fault();
    CELLULEVM* vs_end_ = nullptr;
    CELLULEVM* vs_guard_ = nullptr;
    CELLULEVM* floor_ = nullptr;
    std::size_t cs_capacity_ = 0;
    std::size_t cs_guard_cost_ = 0;
};

// Interpreter start-up and shut-down.
win::BOOL VM_bInit(win::HINSTANCE instance);
void VM_vTermine();
win::BOOL VM_bSetTerminaison(win::BOOL flag);
bool VM_bAbandon();
// Stack sizes from the "StackSize" setting: value cells and call-stack units.
void VM_vTaillesPile(std::uint32_t setting, std::uint16_t& value_cells, std::uint16_t& call_units);
void VM_vLitTaillePile();
std::uint16_t VM_nCellulesPile();
std::uint16_t VM_nUnitesPileAppels();
// The context running a built-in function (null outside such a call); the
// setter answers the previous one.
VMCONTEXTE* VM_pContexteFonction();
VMCONTEXTE* VM_pSetContexteFonction(VMCONTEXTE* ctx);
// Live contexts of the ring.
std::size_t VM_nNbContextes();
bool VM_bContexteValide(const VMCONTEXTE* ctx);

// Contexts and runs.
VMCONTEXTE* VM_pNouveauContexte(VMCONTEXTE* caller, VMCONTEXTE* parent, CodeBlock* procedure);
VMCONTEXTE* VM_pExecuteContexte(VMCONTEXTE* ctx, std::uint32_t object);
VMCONTEXTE* VM_pRepriseExecution(VMCONTEXTE* ctx);
VMCONTEXTE* VM_pTermineContexte(VMCONTEXTE* ctx);
void VM_vDepileAppels(VMCONTEXTE* ctx);
void VM_vExecutePas(VMCONTEXTE* ctx, int* done);
void VM_vBoucle(VMCONTEXTE* ctx, bool nested);
int VM_nTraiteErreur(VMCONTEXTE* ctx, int mode);
bool VM_bChercheGestionnaire(VMCONTEXTE* ctx);
// Drops one reference; deletes the context at 0 and answers true then.
bool VM_bRelacheContexte(VMCONTEXTE* ctx);

// Procedure call and return.
void VM_vAppel(VMCONTEXTE* ctx, CodeBlock* block, const char* name, int frame_mode, int argument_count,
               std::uint32_t object);
void VM_vRetour(VMCONTEXTE* ctx, bool check_result);
bool VM_bInitLocales(CodeBlock* block, LocalsDesc& out, bool copy);
// Native entries. A procedure called on a context, waited for: no
// argument, frame mode -1, `object` as the current object, the result
// target kept aside for the run.
void VM_vAppelMethode(VMCONTEXTE* ctx, CodeBlock* block, std::uint32_t object);
// The context the window engine runs a process in: a new context for the
// procedure with its frame mode and call record. Flag 1 takes the parent's
// pending arguments over (dereferenced unless flag 2 is set); flag 2 makes
// the parent's result cell the result target, otherwise mode 3 takes the
// caller's and any other mode `result_target`. The target is emptied.
namespace appel_contexte {
constexpr int CopieArguments = 1, ResultatParent = 2;
}
VMCONTEXTE* VM_pCreeContexteAppel(VMCONTEXTE* caller, VMCONTEXTE* parent, CodeBlock* procedure, std::int16_t mode,
                                  int flags, void* call_record, CELLULEVM* result_target);
// Moves the parent's pending arguments to the new context, all but the
// deepest (which is dropped): references stay references, other cells move as
// they are; with `dereference` each reference or field cell becomes its value
// and a string of a variable is copied, so that the new context owns what it
// holds. The parent is left without pending arguments.
void VM_vCopieParametres(VMCONTEXTE* ctx, VMCONTEXTE* parent, bool dereference);
// Replaces the top cell by the value it designates (a field: its value
// property).
void VM_vDereferenceSommet(VMCONTEXTE* ctx);
// An Automation client's call: its arguments pushed as argument cells, the
// result cell emptied and made the result target, the call kept so that the
// result is handed back when the context ends. An error is caught here.
void VM_vPrepareAppelChamp(VMCONTEXTE* ctx, APPELAUTOMATION* call);
// Runs compiled code for the debugger on a context, the debugger switched
// off: the property flag, result target, error record and abandon flag are
// kept aside and put back. With intact guards the code runs with frame mode
// -1 on the current object. An error raised is answered (the caller owns
// it); otherwise the value's 10 bytes and its descriptor are copied out
// (either may be null) and null is answered. Damaged guards run nothing and
// give a value of type 0.
CErreurInfo* VM_bExecuteDebug(VMCONTEXTE* ctx, CodeBlock* code, std::uint8_t* value, TypeDescriptor* descriptor);
// The debugger's assignment of a text to a variable or one of its elements
// (subscripts as VM_pGetAdresseElement takes them), converted as the
// language's assignment converts it; FALSE for a structure, a type without
// storage of its own, a refused address or a failed conversion (the error is
// kept aside as VM_bExecuteDebug keeps it).
win::BOOL VM_bAffecteElementTexte(VMCONTEXTE* ctx, const VARIABLEVM& record, const std::uint16_t* subscripts,
                                  const char* text);
// While a built-in function runs (once per call) and the run is neither
// abandoned nor ending: every local bound to outside memory (flag 32) of
// every live context that is not in error is unbound, so that it is looked up
// again. The data-access layer calls it when record buffers move.
void VM_vOublieLiaisons(void* unused1, void* unused2);
// Sets the argument count; answers the previous one.
std::int16_t VM_nSetNbParametres(VMCONTEXTE* ctx, std::int16_t count);
// Pushes one native value of a type code as an argument and counts it (a
// zero-terminated text is given by its address with type 15); an error is
// caught here.
void VM_vEmpileParametre(VMCONTEXTE* ctx, const void* value, std::uint16_t type_code);
// The running procedure's name, "<NULL>" when none.
const char* VM_pszGetNomProcedure(const VMCONTEXTE* ctx);
// The current code offset.
std::uint16_t VM_nGetPosition(const VMCONTEXTE* ctx);
// The procedures of the context's call stack, innermost first.
std::vector<const CodeBlock*> VM_vProceduresPile(const VMCONTEXTE* ctx);
// Their names, each followed by CR LF, as many as fit in `size` bytes; the
// last CR LF becomes the end of the text.
void VM_vGetPileAppels(const VMCONTEXTE* ctx, char* buffer, std::size_t size);
// For a running method: the origin name and number of the object's class;
// false when no object is current.
bool VM_bGetInfoProcedure(const VMCONTEXTE* ctx, std::string* origin, std::uint16_t* number);
// Size of a variable record of compiled code.
std::uint16_t VM_nTailleVariable();
void VM_vLibereLocales(CodeBlock* block, LocalsDesc& locals);
// Frees the strings that an activation's locals own: their own dynamic
// strings and the copies their parameters took; strings of the variables
// they designate stay.
void VM_vLibereChainesLocales(LocalsDesc& locals);
void VM_vErreurAppel(VMCONTEXTE* ctx, std::uint32_t id, const char* name, const char* detail);
void VM_vPublieVariable(VMCONTEXTE* ctx, const VARIABLEVM& record);
VARIABLEVM* VM_pChercheVariablePublique(VMCONTEXTE* ctx, const char* name);
void VM_vResoutLocale(VMCONTEXTE* ctx, VARIABLEVM& record);

// Where a procedure called by name is found (the window's description). The
// window engine installs its look-up; without one no procedure is found.
using ProcedureFinder = CodeBlock* (*)(VMCONTEXTE* ctx, const char* name);
ProcedureFinder VM_vSetChercheurProcedure(ProcedureFinder finder);
// The procedure a CALLN of the running block names by its record `local`:
// the finder's answer, kept in the block per record for the same calling
// context and current object until the set of procedures may have changed;
// nullptr when none is found (nothing kept then). A finder's answer may depend
// only on the name, the calling context and its current object.
CodeBlock* VM_pProcedureAppelee(VMCONTEXTE* ctx, std::size_t local);
// Forgets every procedure kept by VM_pProcedureAppelee. Called when a finder
// is installed and when a block is loaded or destroyed; a host whose finder
// answers differently from now on (procedures added, removed or hidden) calls
// it too.
void VM_vProceduresChangees();

// Opcode handlers: one per opcode, called after the opcode byte was fetched.
using OpcodeHandler = void (*)(VMCONTEXTE* ctx);
extern OpcodeHandler g_opcodes[256];
// The current code offset of the context (instruction pointer minus code base).
inline std::uint16_t VM_nOffsetCourant(const VMCONTEXTE* ctx) {
    return ctx->code_base ? static_cast<std::uint16_t>(ctx->ip - ctx->code_base) : 0;
}

} // namespace qx
