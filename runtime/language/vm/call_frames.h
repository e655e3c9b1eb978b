// The frames of procedure calls: what VM_vAppel and VM_vRetour (calls.cpp)
// do to enter and leave a frame, shared with the direct call and return that
// the run loop makes for the common CALLN and END (dispatch.cpp), which sees
// them inline.
#pragma once

#include "foundation/memory.h"
#include "language/values/dynstring.h"
#include "language/vm/vm.h"
#include "links/debugger.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace qx::frames {

constexpr std::size_t kFrameCost = 48;

// Gives every live context a new call key (VMCONTEXTE::call_key): the set
// of procedures a name can find may have changed, and what
// VM_pProcedureAppelee kept under the old keys is forgotten.
void renew_call_keys();

// A text argument by value becomes its parameter's own string: a
// temporary is taken over, any other copied.
[[gnu::noinline]] void take_text_argument(VMCONTEXTE* ctx, VARIABLEVM& v, CELLULEVM& cell);

// Marks the running activation's record `v` as owning the string it holds.
inline void own_string(VMCONTEXTE* ctx, VARIABLEVM& v) {
    v.flags |= varflag::OwnsString;
    ctx->locals.frees_strings = true;
}

// The members an activation binds (descriptor, value, slot, flags) lie in
// the last 32 bytes of a record, behind all but the end of the name. Every
// set of records made from a block holds that block's names, so copying
// those bytes from the compiled record makes a record as compiled again.
constexpr std::size_t kBindingAt = 32;
static_assert(std::is_standard_layout_v<VARIABLEVM> && std::is_trivially_copyable_v<VARIABLEVM>);
static_assert(sizeof(VARIABLEVM) == kBindingAt + 32 && offsetof(VARIABLEVM, desc) >= kBindingAt);
inline void rebind_as_compiled(VARIABLEVM& to, const VARIABLEVM& compiled) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(&to) + kBindingAt,
                reinterpret_cast<const std::uint8_t*>(&compiled) + kBindingAt, sizeof(VARIABLEVM) - kBindingAt);
}

// Binds the record of a parameter to its argument cell: to the value the
// cell refers to (a reference or an object), otherwise to the cell itself.
inline void bind_argument(VARIABLEVM& v, CELLULEVM& cell) {
    v.value = cell.by_ref() || cell.base() == type::Object ? cell.ptr() : cell.value();
    // The cell's descriptor as it is, less the reference bit (and the
    // dimensions of a value that has none).
    v.desc = cell.desc();
    v.desc.type &= static_cast<std::uint8_t>(~type::ByRef);
    if (!v.desc.dim_count())
        v.desc.dims[0] = v.desc.dims[1] = v.desc.dims[2] = 0;
}

// Binds parameter p to its argument cell: a text by value becomes the
// parameter's own string, and frame mode 2 publishes the parameter.
inline void bind_parameter(VMCONTEXTE* ctx, VARIABLEVM& v, CELLULEVM& cell, int frame_mode) {
    bind_argument(v, cell);
    if (cell.type_word() == type::DynString)
        take_text_argument(ctx, v, cell);
    if (frame_mode == 2)
        VM_vPublieVariable(ctx, v);
}

// Where the procedure found for the running block's record `local` is kept:
// only in the block whose code runs (its records are the ones named).
inline ResolvedCall* kept_call(VMCONTEXTE* ctx, std::size_t local) {
    CodeBlock* running = ctx->procedure;
    // The block's calls are sized to its records at load (record_count).
    // A block with records was loaded: its code runs from its run copy,
    // whose record indexes were checked at load.
    if (!running || ctx->code_base != running->run.data())
        return nullptr;
    return &running->resolved_calls[local];
}

// The procedures a name finds depend on the context and its current
// object: the context's key changes with the set of procedures too.
inline bool still_current(const ResolvedCall& kept, const VMCONTEXTE* ctx) {
    return kept.key == ctx->call_key && kept.object == ctx->current_object;
}

// A new copy of a block's records, as compiled, counted among its copies.
[[gnu::noinline]] VARIABLEVM* new_copy(CodeBlock* block);

// The records of a new activation of a block that has some (`out` empty):
// a copy the block keeps from an ended activation, or a new one. Answers
// whether they are the compiled records already (just made); a reused
// copy still holds what its last activation bound. The activation's end
// looks for strings to free unless its block has no local of its own.
inline bool take_records(CodeBlock* block, LocalsDesc& out) {
    out.count = block->record_count;
    out.frees_strings = !block->direct_call();
    if (block->spare_count) [[likely]] {
        out.records = block->spare_copies[--block->spare_count];
        return false;
    }
    out.records = new_copy(block);
    return true;
}

// The end of an activation: its copy goes back to its block while the
// block has room and the copy the block's record count, and is freed
// otherwise (the activation count follows: CodeBlock::activations).
// `locals` shows nothing the caller may use afterwards.
inline void give_back_records(CodeBlock* block, const LocalsDesc& locals) {
    if (!locals.records)
        return;
    if (block) {
        if (block->spare_count < CodeBlock::kSpareCopies && locals.count == block->record_count) [[likely]] {
            block->spare_copies[block->spare_count++] = locals.records;
            return;
        }
        --block->copies;
    }
    delete[] locals.records;
}

// Frees the strings that an activation's locals own: those of its texts and
// of every element of its arrays of texts (a reference or a dynamic
// reference holds none of its own).
inline void free_local_strings(LocalsDesc& locals) {
    constexpr std::uint16_t kDimensions = 3u << type::DimShift;
    for (std::size_t i = 0; i < locals.count; ++i) {
        VARIABLEVM& v = locals.records[i];
        if ((v.desc.word() & ~kDimensions) != type::DynString || !v.value) [[likely]]
            continue;
        const bool owned = (v.flags & varflag::OwnsString) != 0;
        if (owned || !(v.flags & (varflag::Param | varflag::Resolve))) {
            if (v.desc.dim_count()) {
                VM_vLibereChaines(v.value, v.desc);
            } else {
                VAL_vChaineLibere(VAL_pChaineDeSlot(v.value));
                VAL_vChaineVersSlot(v.value, nullptr);
            }
            v.flags &= static_cast<std::uint8_t>(~varflag::OwnsString);
        }
    }
}

// A name resolved on use starts unbound, but for the types whose record
// holds no storage (its compiled value stays).
inline bool keeps_compiled_value(std::uint8_t t) { return t == type::NoStorage || t == type::TempAuto; }

// The caller's state goes on the call stack and the callee's frame becomes
// the running one, its locals not made yet: the arguments (the cells below
// `sp`, the stack's top) become the storage of the parameters; the caller
// resumes at `return_ip`. `fitted`: the caller found room for the frame
// already (VMCONTEXTE::cs_fits); `locals`: the callee's records, when the
// caller bound them already; `reserves`: the call reserved the cell of
// its result itself, just below the arguments: the frame keeps the
// caller's result target and floor as a result target's entry would, and
// costs what both entries would; its one argument is then an integer.
[[gnu::always_inline]] inline void enter_frame(VMCONTEXTE* ctx, CodeBlock* block, int frame_mode, int argument_count,
                                               std::uint32_t object, const std::uint8_t* return_ip, CELLULEVM* sp,
                                               bool fitted = false, const LocalsDesc& locals = {},
                                               bool reserves = false) {
    assert(!reserves || argument_count == 1);
    const std::size_t cost = reserves ? kFrameCost + VMCONTEXTE::kTargetCost : kFrameCost;
    void* at = fitted ? ctx->cs_push_fitted(CallEntry::Frame, sizeof(Frame), cost)
                      : ctx->cs_push_in_place(CallEntry::Frame, sizeof(Frame), cost);
    // Written in place: the caller's state as one block, nothing cleared
    // first (the copy makes the frame there: a constructor would first
    // clear its locals).
    auto* f = static_cast<Frame*>(at);
    copy_frame_state(*f, *ctx);
    f->ip = return_ip;
    CELLULEVM* const arguments = sp - argument_count;
    f->level = arguments;
    f->floor = ctx->floor();
    f->target_kept = reserves;
    if (reserves) {
        f->saved_target = ctx->result_target;
        ctx->result_target = arguments - 1;
    }
    ctx->set_floor(sp);
    ctx->ip = block->run_code();
    ctx->code_base = ctx->ip;
    ctx->locals = locals;
    ctx->procedure = block;
    ctx->frame_link = static_cast<std::uint32_t>(ctx->cs_used);
    // The callee's own members, from exit_running to plain, made in one
    // block and written by one 16-byte move (for a direct call, a constant).
    FrameState fresh{};
    fresh.current_object = object;
    fresh.frame_mode = static_cast<std::int16_t>(frame_mode);
    fresh.plain = frame_mode == 0;
    constexpr std::size_t kFreshAt = offsetof(FrameState, exit_running);
    static_assert(offsetof(FrameState, unused) + sizeof fresh.unused - kFreshAt == 16);
    std::memcpy(reinterpret_cast<std::uint8_t*>(static_cast<FrameState*>(ctx)) + kFreshAt,
                reinterpret_cast<const std::uint8_t*>(&fresh) + kFreshAt, 16);
}

// The frame's end after its exit block: the caller's state back, what the
// activation held freed, `top` the stack's top. `direct`: the running
// frame is plain (FrameState::plain), so that no unwinding waits for its
// return (the unwinding that sets unwind_after_exit clears the plain byte
// of the frame it waits for), and the call stack is back at its link, so
// that its entry is the one on top.
// `kept`: whether the frame kept the caller's result target
// (Frame::target_kept) when the caller knows it, so that each of the
// caller's copies of the return is made for one kind of frame.
enum class TargetKept { Unknown, No, Yes };
[[gnu::always_inline]] inline void leave_frame(VMCONTEXTE* ctx, CodeBlock* block, CELLULEVM* top,
                                               bool direct = false, TargetKept kept = TargetKept::Unknown) {
    const bool unwind = !direct && ctx->unwind_after_exit;
    if (!direct)
        ctx->unwind_after_exit = false;
    // Read in place: nothing pushes until the frame's members are back.
    const Frame& f = *static_cast<const Frame*>(direct ? ctx->cs_pop_known_in_place(sizeof(Frame), 0)
                                                       : ctx->cs_pop_in_place(CallEntry::Frame, sizeof(Frame), 0));
    const bool target_kept = kept == TargetKept::Unknown ? f.target_kept : kept == TargetKept::Yes;
    ctx->cs_cost -= kFrameCost + (target_kept ? VMCONTEXTE::kTargetCost : 0);
    // The frame's cells and its arguments go first, while the locals' strings
    // that cells may show are still there: what an error left on the stack
    // (temporaries of an expression it interrupted) is freed with them. A
    // frame that kept the caller's result target puts the caller's floor
    // back with it.
    CELLULEVM* const level = f.level;
    if (target_kept) {
        // Its one argument is the integer that the call made: only the
        // cells above it may hold a temporary.
        ctx->free_cells(top, level + 1);
        ctx->sp = level;
    } else {
        ctx->set_floor(f.floor);
        ctx->sp = top;
        ctx->drop_to(level);
    }
    // A block called directly has no local of its own: only a parameter
    // that took its string owns one.
    if (ctx->locals.owns_more()) [[unlikely]] {
        if (ctx->locals.frees_strings)
            free_local_strings(ctx->locals);
        if (ctx->locals.reserve_marked)
            MEM_pLibereJusquMarque(ctx->reserve);
    }
    give_back_records(block, ctx->locals);
    if (ctx->handler && ctx->handler_depth)
        --ctx->handler_depth;

    if (ctx->public_count > f.public_count)
        ctx->publics.resize(f.public_count);
    copy_frame_state(*ctx, f);
    // Read again rather than kept in a register across the calls above.
    if (kept == TargetKept::Unknown ? f.target_kept : kept == TargetKept::Yes) {
        ctx->set_floor(f.floor);
        ctx->result_target = f.saved_target;
    } else {
        ctx->result_target = ctx->pop_result_target();
    }
    if (unwind)
        VM_nTraiteErreur(ctx, 1);
}

// The call of the procedure `kept` holds, found before for the running
// block's record (VM_pProcedureAppelee), with frame mode 0 and the
// `argument_count` cells below `sp` (the stack's top) when it is still
// current and its activations need nothing but their arguments
// (CodeBlock::direct_arguments), none of them is a text by value, the stacks
// have room and the debugger link does not watch; the caller resumes at
// `return_ip`. Does what VM_vAppel would (ctx->sp left as it was: the caller
// keeps the top) and answers true, or answers false having changed nothing
// but the block's spare records. `reserves`: the call stands for RES.RESERVE
// too, the result's cell just below the arguments (the frame keeps what its
// entry would: enter_frame), its one argument then a 32-bit integer the
// caller has just made.
inline bool call_kept(VMCONTEXTE* ctx, const ResolvedCall& kept, int argument_count, const std::uint8_t* return_ip,
                      CELLULEVM* sp, bool reserves) {
    if (!still_current(kept, ctx))
        return false;
    CodeBlock* block = kept.block;
    // The cells above the floor counted in bytes: no division by the cell's
    // size (a call that reserves its cell pushed its argument itself).
    const auto depth = reinterpret_cast<std::uintptr_t>(sp) - reinterpret_cast<std::uintptr_t>(ctx->floor());
    const std::size_t cost = reserves ? kFrameCost + VMCONTEXTE::kTargetCost : kFrameCost;
    if (block->direct_arguments != argument_count ||
        (!reserves && depth < std::size_t(argument_count) * sizeof(CELLULEVM)) ||
        !(reserves ? ctx->cs_fits(sizeof(Frame), cost) : ctx->fits_below_guards(sizeof(Frame), cost, sp)) ||
        DBG_bSurveille())
        return false;
    // Every record of a block called directly is a parameter or a name
    // resolved on use: with an argument it has records.
    LocalsDesc locals;
    if (argument_count > 0 || block->record_count) {
        const std::uint16_t count = block->record_count;
        // The block's spare copy (a new one when none is left), made as
        // compiled again (a name unbound), then each parameter bound to its
        // argument. A text by value would become the parameter's own copy:
        // the general path, the copy given back to the block.
        VARIABLEVM* const records =
            block->spare_count ? block->spare_copies[--block->spare_count] : new_copy(block);
        // The combined call's records are made with its parameter bound to
        // a 32-bit integer already, but for the value.
        const VARIABLEVM* const from = reserves ? block->reserved_records.data() : block->locals.data();
        // Most blocks called directly have one or two records (a parameter
        // and the procedure they name): no loop.
        rebind_as_compiled(records[0], from[0]);
        if (count > 1) [[likely]]
            rebind_as_compiled(records[1], from[1]);
        if (count > 2) [[unlikely]]
            for (std::uint16_t i = 2; i < count; ++i)
                rebind_as_compiled(records[i], from[i]);
        CELLULEVM* const args = sp - argument_count;
        const std::uint16_t* const parameter = block->direct_parameters.data();
        int a = 0;
        if (reserves) {
            // The integer's cell bound as bind_argument would bind it.
            void* const value = args[0].value();
            std::memcpy(reinterpret_cast<std::uint8_t*>(records) + block->reserved_value_at, &value, sizeof value);
            a = 1;
        }
        for (; a < argument_count; ++a) {
            if (args[a].type_word() == type::DynString) [[unlikely]] {
                block->spare_copies[block->spare_count++] = records;
                return false;
            }
            bind_argument(records[parameter[a]], args[a]);
        }
        locals = {records, count, false};
    }
    enter_frame(ctx, block, 0, argument_count, 0, return_ip, sp, true, locals, reserves);
    return true;
}

// The common CALLN: the call of what the running block's record `local`
// found before, when call_kept takes it.
inline bool direct_call(VMCONTEXTE* ctx, std::size_t local, int argument_count, const std::uint8_t* return_ip,
                        CELLULEVM* sp) {
    const ResolvedCall* kept = kept_call(ctx, local);
    return kept && call_kept(ctx, *kept, argument_count, return_ip, sp, false);
}

// RES.RESERVE, the push of one 32-bit integer and CALLN of the running
// block's record `local` with that one argument, fused in the block's run
// copy (superinstructions.h): the result's cell and the argument are the two
// cells below `sp`, within the value stack's guard (the caller checked it
// before it wrote them). A fused byte lies only in the run copy of the running
// procedure (a frame's entry sets both, its return puts both back), whose
// record indexes were checked at load: the record's kept call needs no check
// of the running code.
inline bool reserved_call(VMCONTEXTE* ctx, std::size_t local, const std::uint8_t* return_ip, CELLULEVM* sp) {
    return call_kept(ctx, ctx->procedure->resolved_calls[local], 1, return_ip, sp, true);
}

// The missing result of a function's frame, reported by END's handler.
inline bool result_missing(const VMCONTEXTE* ctx) {
    const CELLULEVM* target = ctx->result_target;
    return target && target->type_word() == 0 && ctx->procedure && !ctx->procedure->not_function();
}

// The common END once its result was checked (result_missing): the return
// from a plain frame (FrameState::plain) with no debugger to tell and
// nothing left on the call stack above its frame, `sp` the stack's top.
// Does what END would and answers the frame it left (popped, its bytes
// untouched: the caller's state as the context now holds it, the caller's
// stack top at `level`), or answers null having changed nothing.
inline const Frame* direct_return(VMCONTEXTE* ctx, CELLULEVM* sp) {
    CodeBlock* block = ctx->procedure;
    // An entry left above the frame is refused by its pop.
    if (!ctx->plain || static_cast<std::uint32_t>(ctx->cs_used) != ctx->frame_link || DBG_bSurveille())
        return nullptr;
    // A plain frame runs a procedure (VMCONTEXTE::forget_procedure).
    assert(block);
    if (!block)
        __builtin_unreachable();
    // The frame's entry is the one on top: one copy of the return for each
    // kind of frame.
    const Frame* f = static_cast<const Frame*>(ctx->cs_top_in_place(sizeof(Frame)));
    if (f->target_kept)
        leave_frame(ctx, block, sp, true, TargetKept::Yes);
    else
        leave_frame(ctx, block, sp, true, TargetKept::No);
    return f;
}

} // namespace qx::frames
