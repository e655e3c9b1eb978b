// Opcode handlers of the core (ops.h): end of procedure, calls and results, exit
// blocks, error handlers, optional parameters, and the plain stack, constant,
// local, jump and integer opcodes. Every opcode without a handler here raises
// 2791 "not available" when it is run.

#include "language/values/dynstring.h"
#include "language/vm/call_frames.h"
#include "language/vm/op_helpers.h"
#include "language/vm/opcodes.h"
#include "language/vm/ops.h"
#include "language/vm/vm.h"
#include "links/debugger.h"

#include <cstdio>
#include <cstring>

namespace qx {

using ops::i16_operand;
using ops::u16_operand;
using ops::u32_operand;
using ops::u8_operand;

namespace {

void raise_type(VMCONTEXTE* c) { ERR_vDeclenche(c, msg::TypeIncorrect, 0, 0); }

using ops::drop_cell;

// The storage of a local for a typed access of `size` bytes: bound, and at
// least that large (a compiled block cannot make an access reach past it).
[[gnu::noinline]] std::uint8_t* storage_slow(VMCONTEXTE* c, VARIABLEVM& v, std::size_t size) {
    // An unbound local is resolved first, then checked again, since resolving may leave it without
    // storage. The size test stops a 4-byte load from an I16 local, which has only 2 bytes.
    if (!v.value)
        VM_vResoutLocale(c, v);
    if (!v.value || v.desc.by_ref() || v.desc.dim_count() || VAL_nTaille(v.desc, false, v.value) < size)
        raise_type(c);
    return static_cast<std::uint8_t*>(v.value);
}

// The common case is settled inline by plain_storage; binding and errors are left to storage_slow,
// kept out of line so that the handlers stay small.
inline std::uint8_t* storage(VMCONTEXTE* c, std::size_t index, std::size_t size) {
    VARIABLEVM& v = c->local(index);
    if (std::uint8_t* p = ops::plain_storage(v, size)) [[likely]]
        return p;
    return storage_slow(c, v, size);
}

// The storage of a local that a raw store writes (ops::is_plain_number).
inline std::uint8_t* number_storage(VMCONTEXTE* c, std::size_t index, std::size_t size) {
    // Size alone is not enough: a dynamic-string slot also offers 4 bytes, and a raw store there
    // would overwrite its string without releasing it. The type is read after storage(), which may
    // have had to bind the local.
    std::uint8_t* p = storage(c, index, size);
    if (!ops::is_plain_number(c->local(index).desc))
        raise_type(c);
    return p;
}

// The slot of a dynamic-string local.
std::uint8_t* string_storage(VMCONTEXTE* c, std::size_t index) {
    // The exact type is required because the slot is then handed to string functions, which would
    // take a number's bytes for a string.
    std::uint8_t* p = storage(c, index, 4);
    if (c->local(index).desc.word() != type::DynString)
        raise_type(c);
    return p;
}

// ---- End, calls, results ---------------------------------------------------

void op_end(VMCONTEXTE* c) {
    if (DBG_bDemandeActive())
        DBG_ControleLigne(c);
    // When this frame's exit block is running, END finishes only that block: the loop running it
    // is left and the frame is not returned from here.
    if (c->exit_running && c->exit_running == c->frame_link)
        VM_vAbandonne(c, abandon::LoopDone);
    // Copied before VM_vRetour, which brings the caller's state back; read afterwards, the mode
    // could be the caller's.
    const int mode = c->frame_mode;
    VM_vRetour(c, true);
    // A positive mode ends the whole run and marks it finished; a negative one ends only the loop
    // started for this procedure.
    if (mode > 0) {
        c->state = state::Finished;
        VM_vAbandonne(c, abandon::RunFinished);
    }
    if (mode < 0)
        VM_vAbandonne(c, abandon::LoopDone);
    // Frame mode 0: the caller's instruction pointer is back; the loop goes on.
}

// Outside test mode the instruction does nothing and execution continues after it.
void op_stop(VMCONTEXTE* c) {
    if (EXE_bModeTest()) {
        DBG_DemandeArret();
        VM_vAbandonne(c, abandon::StopPoint);
    }
}

// Prepares a call whose result is wanted. The previous target is saved first, so calls nested in
// arguments each restore the one around them. The empty cell lies below the arguments still to be
// pushed, and the floor is raised above it so that they cannot be popped into it.
void op_res_reserve(VMCONTEXTE* c) {
    c->push_result_target(c->result_target);
    CELLULEVM* cell = c->push();
    cell->clear();
    c->result_target = cell;
    c->set_floor(c->sp);
}

// Same purpose as RES_RESERVE when a value that belongs above the result is already on the stack.
// That value moves up one cell and its old place becomes the target: [A] becomes [empty, A].
void op_res_under(VMCONTEXTE* c) {
    c->push_result_target(c->result_target);
    CELLULEVM* t = c->top();
    CELLULEVM* above = c->push();
    *above = *t;
    // Cleared without freeing, because the copy above now holds whatever the cell held.
    t->clear();
    c->result_target = t;
    c->set_floor(above);
}

// The old target is saved even though no result is wanted, so that each preparation has one entry
// to restore. The null target makes op_retval discard the value.
void op_res_none(VMCONTEXTE* c) {
    c->push_result_target(c->result_target);
    c->result_target = nullptr;
}

void op_calln(VMCONTEXTE* c) {
    const std::int16_t local = i16_operand(c);
    const std::uint8_t count = u8_operand(c);
    const auto index = static_cast<std::size_t>(local);
    // Both operands have been read by now, so ip is at the instruction where the caller resumes
    // once op_end has returned.
    VM_vAppel(c, VM_pProcedureAppelee(c, index), c->local(index).name, 0, count, 0);
}

void op_retval(VMCONTEXTE* c) {
    CELLULEVM* v = c->pop();
    if (v->desc().dim_count())
        ERR_vDeclenche(c, msg::IndiceManquant, 0, 0);
    // The caller wants no result: a temporary string would have no owner left, so it is freed
    // here.
    if (!c->result_target) {
        VAL_vLibereCelluleTemporaire(*v);
        return;
    }
    CELLULEVM cell = *v;
    // A result is a value: a reference would outlive the storage it shows
    // (the returning procedure's locals).
    if (cell.by_ref())
        ops::normalise(c, cell);
    // A string that is not temporary belongs to a variable, perhaps a local about to disappear, so
    // the result gets a temporary copy of its own. A null string needs none.
    if (cell.type_word() == type::DynString) {
        char* s = cell.string();
        if (s && !VAL_bChaineTemporaire(s))
            cell.set_string(VAL_pChaineDuplique(c, s, true));
    }
    CELLULEVM* t = c->result_target;
    // The target may hold the value of an earlier RETVAL in the same procedure, whose temporary
    // string would otherwise be lost.
    VAL_vLibereCelluleTemporaire(*t);
    t->clear();
    // Copies the ten value bytes and the four from the type byte at b[10] on; the rest of the
    // target stays as clear() left it.
    std::memcpy(t->b, cell.b, 10 + 4);
}

// ---- Exit blocks and handlers ----------------------------------------------

void op_setexit(VMCONTEXTE* c) {
    // The block is kept as an offset from code_base, and 0 stands for no exit block, as
    // op_endglobals sets it.
    c->exit_block = u16_operand(c);
    c->plain = false;
}

void op_endglobals(VMCONTEXTE* c) {
    // Mode 2 runs a procedure only as far as its globals: the loop is left without VM_vRetour, so
    // the frame stays in place. In other modes execution goes on, with the exit block cancelled.
    if (c->frame_mode == 2) {
        if (DBG_bDemandeActive())
            DBG_ControleLigne(c);
        c->state = state::Globals;
        VM_vAbandonne(c, abandon::Leave);
    }
    c->exit_block = 0;
}

void op_onerror(VMCONTEXTE* c) {
    const std::uint16_t skip = u16_operand(c);
    // The depth counts frames' handlers, not ONERROR instructions: replacing a handler already set
    // must not count again.
    if (c->handler == 0)
        ++c->handler_depth;
    // The handler's code follows the instruction and normal execution jumps over it. With ONERROR
    // at offset 100, one opcode byte and two operand bytes put the handler at 103.
    c->handler = static_cast<std::uint16_t>(c->ip - c->code_base);
    c->ip = c->code_base + skip;
}

void op_errno(VMCONTEXTE* c) {
    // Only the low 16 bits of the number survive: 2791 is kept, while 40000 would read as -25536.
    // ERRINFO with selector 0 gives the 32-bit number.
    c->push()->set_i16(c->error ? static_cast<std::int16_t>(c->error->message_id) : 0);
}

// Missing and empty texts both become a null string without an allocation; longer ones are cut at
// kMaxStringLength.
void push_text(VMCONTEXTE* c, const std::string* text) {
    char* s = nullptr;
    if (text && !text->empty()) {
        const std::size_t n = std::min<std::size_t>(text->size(), kMaxStringLength);
        s = VAL_pChaineAlloue(c, text->data(), static_cast<std::uint32_t>(n), true);
    }
    c->push()->set_string(s);
}

void op_errinfo(VMCONTEXTE* c) {
    const std::uint8_t selector = u8_operand(c);
    CErreurInfo* e = c->error;
    // Every path pushes exactly one cell, whatever the selector and even with no current error:
    // numbers are then 0 and texts empty. The code after the instruction can therefore count on
    // one value.
    switch (selector) {
    case 0:
        c->push()->set_i32(e ? static_cast<std::int32_t>(e->message_id) : 0);
        return;
    case 1:
        push_text(c, e ? &e->pszTexteComplet() : nullptr);
        return;
    case 2:
        push_text(c, e ? &e->pszMessage() : nullptr);
        return;
    case 3:
        push_text(c, e ? &e->detail : nullptr);
        return;
    case 4:
        push_text(c, e ? &e->during : nullptr);
        return;
    case 5:
        // The system's own message of the error: only errors with a code
        // position have one, and it is their message.
        push_text(c, e && e->code_block ? &e->pszMessage() : nullptr);
        return;
    case 6:
        push_text(c, e && e->code_block ? &e->procedure : nullptr);
        return;
    case 7:
        c->push()->set_i16(e ? static_cast<std::int16_t>(e->line) : 0);
        return;
    default:
        push_text(c, nullptr);
    }
}

void op_opt_begin(VMCONTEXTE* c) {
    const std::int16_t local = i16_operand(c);
    const std::uint16_t target = u16_operand(c);
    // A parameter that already has storage was passed by the caller, so the code computing its
    // default is skipped.
    if (c->local(static_cast<std::size_t>(local)).value) {
        c->ip = c->code_base + target;
        return;
    }
    std::uint16_t index = static_cast<std::uint16_t>(local);
    // The index waits on the call stack while the default is computed, since that expression uses
    // the evaluation stack. op_opt_end must pop it with the same kind, size and cost.
    c->cs_push(CallEntry::LocalIndex, &index, sizeof index, 2);
}

void op_opt_end(VMCONTEXTE* c) {
    std::uint16_t index;
    c->cs_pop(CallEntry::LocalIndex, &index, sizeof index, 2);
    VARIABLEVM& v = c->local(index);
    CELLULEVM* cell = c->top();
    // The variable points into the stack cell itself; nothing is copied. This is why the cell must
    // stay where it is.
    v.value = cell->value();
    if (cell->type_word() == type::DynString) {
        char* s = cell->string();
        // A variable's string must not be temporary, or the next release of temporaries could free
        // it. A temporary one just loses that mark; one owned by another variable is duplicated,
        // so that the two never share a string.
        if (VAL_bChaineTemporaire(s))
            VAL_vChaineSetTemporaire(s, false);
        else if (s)
            VAL_vChaineVersSlot(cell->value(), VAL_pChaineDuplique(c, s, false));
        frames::own_string(c, v);
    }
    TypeDescriptor d = cell->desc();
    // The parameter is described as a plain value; storage_slow refuses locals marked by
    // reference.
    d.type &= static_cast<std::uint8_t>(~type::ByRef);
    v.desc = d;
    // Publishing waits until both the value and the descriptor are in place.
    if (v.flags & varflag::Publish)
        VM_vPublieVariable(c, v);
    // The cell is the parameter's storage until the procedure returns.
    c->set_floor(c->sp);
}

// ---- Stack and constants -----------------------------------------------------

void op_drop(VMCONTEXTE* c) { drop_cell(c); }

// Unlike DROP, refuses an array left whole where an indexed element was expected.
void op_drop_na(VMCONTEXTE* c) {
    if (c->top()->desc().dim_count())
        ERR_vDeclenche(c, msg::IndiceManquant, 0, 0);
    drop_cell(c);
}

void op_dup(VMCONTEXTE* c) {
    // Copied before the push, so the source can be read whatever happens to the stack top.
    CELLULEVM t = *c->top();
    if (t.desc().dim_count())
        ERR_vDeclenche(c, msg::IndiceManquant, 0, 0);
    CELLULEVM* n = c->push();
    // A string is never in two cells: the copy holds nothing until its own
    // string exists.
    if (t.type_word() == type::DynString)
        n->set_string(VAL_pChaineDuplique(c, t.string(), true));
    else
        *n = t;
}

void op_empty(VMCONTEXTE* c) { c->push()->clear(); }
void op_pushi16(VMCONTEXTE* c) { c->push()->set_i16(i16_operand(c)); }
void op_pushi32(VMCONTEXTE* c) { c->push()->set_i32(static_cast<std::int32_t>(u32_operand(c))); }

void op_pushr4(VMCONTEXTE* c) {
    CELLULEVM* n = c->push();
    n->clear();
    // The constant's bits go in unchanged, without passing through a float; the type byte is then
    // set by hand.
    bytes::put_u32(n->b, 0, u32_operand(c));
    n->b[10] = type::R4;
}

void op_pushr8(VMCONTEXTE* c) {
    CELLULEVM* n = c->push();
    n->set_f64(bytes::get_f64(c->ip));
    c->ip += 8;
}

void op_pushstr(VMCONTEXTE* c) {
    // The operand is an offset to a 16-bit length followed by the characters, so a text of 3
    // characters takes 5 bytes there. The cell gets a temporary copy and the block itself is left
    // alone.
    const std::uint8_t* p = c->names() + u16_operand(c);
    const std::uint16_t n = bytes::get_u16(p);
    char* s = VAL_pChaineAlloue(c, reinterpret_cast<const char*>(p + 2), n, true);
    c->push()->set_string(s);
}

// ---- Locals ------------------------------------------------------------------

void op_ref(VMCONTEXTE* c) {
    VARIABLEVM& v = c->local(static_cast<std::size_t>(i16_operand(c)));
    // A local without storage is bound on first use, as the typed loads do in storage_slow.
    if (!v.value)
        VM_vResoutLocale(c, v);
    VAL_vEmpileReference(c, v.value, v.desc);
}

void op_val(VMCONTEXTE* c) {
    VARIABLEVM& v = c->local(static_cast<std::size_t>(i16_operand(c)));
    if (!v.value)
        VM_vResoutLocale(c, v);
    VAL_vEmpileValeur(c, v.value, v.desc);
}

// Bytes are widened without sign, so 200 loads as the 16-bit integer 200. The 16-bit store on the
// way back keeps the low byte.
void op_ld_u8(VMCONTEXTE* c) { c->push()->set_i16(*storage(c, i16_operand(c), 1)); }
void op_ld_i16(VMCONTEXTE* c) { c->push()->set_i16(bytes::get_i16(storage(c, i16_operand(c), 2))); }
void op_ld_i32(VMCONTEXTE* c) { c->push()->set_i32(bytes::get_i32(storage(c, i16_operand(c), 4))); }
void op_ld_r4(VMCONTEXTE* c) { c->push()->set_f32(bytes::get_f32(storage(c, i16_operand(c), 4))); }
void op_ld_r8(VMCONTEXTE* c) { c->push()->set_f64(bytes::get_f64(storage(c, i16_operand(c), 8))); }
// Pushes the variable's own string, not a copy. Code that keeps a string from the stack must
// therefore test VAL_bChaineTemporaire first, as op_retval and op_concat do.
void op_ld_str(VMCONTEXTE* c) { c->push()->set_string(VAL_pChaineDeSlot(string_storage(c, i16_operand(c)))); }

void op_st_i32(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 4);
    CELLULEVM* v = c->pop();
    // A 16-bit cell is widened with its sign, so -5 stays -5; reading it directly as 32 bits would
    // trust bytes that are not part of its value.
    bytes::put_i32(p, 0, v->base() == type::I16 ? v->i16() : v->i32());
}

// Stores of 1 and 2 bytes take 16-bit integers; other cells are converted.
std::int16_t pop_i16(VMCONTEXTE* c) {
    CELLULEVM v = *c->pop();
    // The guard releases what the cell holds on every way out, including an error raised by the
    // conversion.
    ops::FreedOnExit v_freed(v);
    if (v.type_word() != type::I16) {
        ops::normalise(c, v);
        ops::convert_cell(c, v, type::I16);
    }
    return v.i16();
}

void op_st_u8(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 1);
    // Only the low byte is kept: 300 is stored as 44 and -1 as 255.
    p[0] = static_cast<std::uint8_t>(pop_i16(c));
}
void op_st_i16(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 2);
    bytes::put_i16(p, 0, pop_i16(c));
}
void op_st_4(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 4);
    // The bytes are copied as they stand, with no conversion, so the cell must already hold the
    // variable's own representation.
    std::memcpy(p, c->pop()->value(), 4);
}
void op_st_8(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 8);
    std::memcpy(p, c->pop()->value(), 8);
}
void op_st_str(VMCONTEXTE* c) {
    std::uint8_t* p = string_storage(c, i16_operand(c));
    CELLULEVM v = *c->pop();
    // Until the assignment the popped string belongs to this guard, which frees it if a check or
    // conversion raises. Clearing v afterwards keeps it from freeing the variable's new string.
    ops::FreedOnExit v_freed(v);
    if (v.type_word() != type::DynString) {
        ops::normalise(c, v);
        ops::check_scalar(c, v);
        ops::convert_cell(c, v, type::DynString);
    }
    VAL_vChaineAffecte(c, p, v.string());
    v.clear(); // the variable's string now (or freed)
}

void op_incl_i16(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 2);
    // Unsigned arithmetic makes the overflow defined: 32767 becomes -32768. The other increments
    // and decrements wrap the same way.
    bytes::put_u16(p, 0, static_cast<std::uint16_t>(bytes::get_u16(p) + 1));
}
void op_incl_i32(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 4);
    bytes::put_u32(p, 0, bytes::get_u32(p) + 1u);
}
void op_decl_i16(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 2);
    bytes::put_u16(p, 0, static_cast<std::uint16_t>(bytes::get_u16(p) - 1));
}
void op_decl_i32(VMCONTEXTE* c) {
    std::uint8_t* p = number_storage(c, i16_operand(c), 4);
    bytes::put_u32(p, 0, bytes::get_u32(p) - 1u);
}

// ---- Jumps -------------------------------------------------------------------

void op_jmp(VMCONTEXTE* c) { c->ip = c->code_base + u16_operand(c); }

void op_jz_i16(VMCONTEXTE* c) {
    const std::uint16_t target = u16_operand(c);
    if (c->pop()->i16() == 0)
        c->ip = c->code_base + target;
}

void op_jz(VMCONTEXTE* c) {
    const std::uint16_t target = u16_operand(c);
    CELLULEVM* v = c->pop();
    if (v->desc().dim_count())
        ERR_vDeclenche(c, msg::IndiceManquant, 0, 0);
    bool zero;
    // The whole type word is tested, so references and strings are not accepted as conditions and
    // end in the default case.
    switch (v->type_word()) {
    case type::I16:
        zero = v->i16() == 0;
        break;
    case type::I32:
    case type::U32:
        zero = v->u32() == 0;
        break;
    case type::R4:
        // Masking the sign bit makes -0.0 count as zero, as +0.0 does; a NaN keeps other bits set
        // and does not jump. The R8 case works alike.
        zero = (v->u32() & 0x7FFFFFFFu) == 0;
        break;
    case type::R8:
        zero = (bytes::get_u64(v->b) & 0x7FFFFFFFFFFFFFFFull) == 0;
        break;
    case type::Currency: {
        zero = true;
        for (int i = 0; i < 10; ++i)
            zero = zero && v->b[i] == 0;
        break;
    }
    default:
        ERR_vDeclenche(c, msg::TypeIncorrect, msg::UneCondition, 0);
        return;
    }
    if (zero)
        c->ip = c->code_base + target;
}

// ---- Integer operators of the fast forms ---------------------------------------
// Operands of these forms are 32-bit integers; results wrap.

template <class F> void binary_i32(VMCONTEXTE* c, F f) {
    // The right operand is on top and the result overwrites the left one, so the stack shrinks by
    // one cell: 7, then 2, then SUB_I32 leaves 5.
    const std::int32_t b = c->pop()->i32();
    CELLULEVM* a = c->top();
    a->set_i32(f(a->i32(), b));
}
template <class F> void compare_i32(VMCONTEXTE* c, F f) {
    const std::int32_t b = c->pop()->i32();
    CELLULEVM* a = c->top();
    // The result is a 16-bit 1 or 0, the form that JZ_I16 tests.
    a->set_i16(f(a->i32(), b) ? 1 : 0);
}

// Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 1 gives
// -2147483648.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

void op_add_i32(VMCONTEXTE* c) { binary_i32(c, wrap_add); }
void op_sub_i32(VMCONTEXTE* c) { binary_i32(c, wrap_sub); }
void op_ne_i32(VMCONTEXTE* c) { compare_i32(c, [](auto a, auto b) { return a != b; }); }
void op_lt_i32(VMCONTEXTE* c) { compare_i32(c, [](auto a, auto b) { return a < b; }); }
void op_le_i32(VMCONTEXTE* c) { compare_i32(c, [](auto a, auto b) { return a <= b; }); }
void op_eq_i32(VMCONTEXTE* c) { compare_i32(c, [](auto a, auto b) { return a == b; }); }
void op_ge_i32(VMCONTEXTE* c) { compare_i32(c, [](auto a, auto b) { return a >= b; }); }
void op_gt_i32(VMCONTEXTE* c) { compare_i32(c, [](auto a, auto b) { return a > b; }); }

void op_concat(VMCONTEXTE* c) {
    CELLULEVM b = *c->pop();
    ops::FreedOnExit b_freed(b);
    CELLULEVM* a = c->top();
    // Both operands are checked before either is converted, so an unsuitable right operand raises
    // while the left cell is still unchanged.
    ops::check_scalar(c, *a);
    ops::check_scalar(c, b);
    ops::normalise(c, *a);
    ops::normalise(c, b);
    if (a->type_word() != type::DynString)
        ops::convert_cell(c, *a, type::DynString);
    if (b.type_word() != type::DynString)
        ops::convert_cell(c, b, type::DynString);
    char* sa = a->string();
    char* sb = b.string();
    // A string that belongs to a variable is copied, never handed on.
    char* r = VAL_pChaineJoint(c, sa, sb);
    b.clear(); // joined into r (or freed)
    // The join may return a string that is not temporary; the result cell needs one of its own, or
    // freeing the result would touch a variable's string.
    if (r && !VAL_bChaineTemporaire(r))
        r = VAL_pChaineDuplique(c, r, true);
    a->set_string(r);
}

void op_not_available(VMCONTEXTE* c) {
    // No operand has been read yet, so the byte before ip is still the opcode.
    const std::uint8_t op = c->ip[-1];
    const OpcodeInfo* info = opcode_info(op);
    char detail[64];
    std::snprintf(detail, sizeof detail, "instruction %s (%u)", info ? info->mnemonic : "?", op);
    ERR_nSignale(c, msg::NonDisponible, detail, nullptr);
}

void op_invalid(VMCONTEXTE* c) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "instruction inconnue (%u)", c->ip[-1]);
    ERR_nSignale(c, msg::CodeInvalide, detail, nullptr);
    // An unknown opcode has no known operand length, so there is no next instruction to go on to.
    VM_vAbandonne(c, abandon::Error);
}

} // namespace

// One entry for each value of the opcode byte, so dispatch needs no range check. Handlers may also
// call through it, as op_for_test does.
OpcodeHandler g_opcodes[256];

// Fills the whole table, so it must run before the other install functions, whose handlers it
// would overwrite. Opcodes below kOpcodeCount are refused as not available, the rest as invalid.
void install_refusing_opcodes() {
    for (int i = 0; i < 256; ++i)
        g_opcodes[i] = i < kOpcodeCount ? op_not_available : op_invalid;
}

bool opcode_installed(std::uint8_t op) {
    // Meaningful only once install_refusing_opcodes has run: a null entry differs from both
    // refusing handlers and would count as installed.
    return g_opcodes[op] != op_not_available && g_opcodes[op] != op_invalid;
}

void install_core_opcodes() {
    install_handler(Op::END, op_end);
    install_handler(Op::STOP, op_stop);
    install_handler(Op::DUP, op_dup);
    install_handler(Op::DROP, op_drop);
    install_handler(Op::PUSHI16, op_pushi16);
    install_handler(Op::PUSHI32, op_pushi32);
    install_handler(Op::PUSHR4, op_pushr4);
    install_handler(Op::PUSHR8, op_pushr8);
    install_handler(Op::PUSHSTR, op_pushstr);
    install_handler(Op::REF, op_ref);
    install_handler(Op::VAL, op_val);
    install_handler(Op::LD_U8, op_ld_u8);
    install_handler(Op::LD_I16, op_ld_i16);
    install_handler(Op::LD_I32, op_ld_i32);
    install_handler(Op::LD_R4, op_ld_r4);
    install_handler(Op::LD_R8, op_ld_r8);
    install_handler(Op::LD_STR, op_ld_str);
    install_handler(Op::ST_I32, op_st_i32);
    install_handler(Op::ST_U8, op_st_u8);
    install_handler(Op::ST_I16, op_st_i16);
    install_handler(Op::ST_4, op_st_4);
    // ST_4 and ST_4B share a handler, since a raw 4-byte copy does not depend on the type stored;
    // DROP and DROP2 share one too.
    install_handler(Op::ST_4B, op_st_4);
    install_handler(Op::ST_8, op_st_8);
    install_handler(Op::ST_STR, op_st_str);
    install_handler(Op::ADD_I32, op_add_i32);
    install_handler(Op::CONCAT, op_concat);
    install_handler(Op::SUB_I32, op_sub_i32);
    install_handler(Op::NE_I32, op_ne_i32);
    install_handler(Op::LT_I32, op_lt_i32);
    install_handler(Op::LE_I32, op_le_i32);
    install_handler(Op::EQ_I32, op_eq_i32);
    install_handler(Op::GE_I32, op_ge_i32);
    install_handler(Op::GT_I32, op_gt_i32);
    install_handler(Op::INCL_I16, op_incl_i16);
    install_handler(Op::INCL_I32, op_incl_i32);
    install_handler(Op::DECL_I16, op_decl_i16);
    install_handler(Op::DECL_I32, op_decl_i32);
    install_handler(Op::JMP, op_jmp);
    install_handler(Op::JZ, op_jz);
    install_handler(Op::JZ_I16, op_jz_i16);
    install_handler(Op::SETEXIT, op_setexit);
    install_handler(Op::ENDGLOBALS, op_endglobals);
    install_handler(Op::OPT_BEGIN, op_opt_begin);
    install_handler(Op::OPT_END, op_opt_end);
    install_handler(Op::ONERROR, op_onerror);
    install_handler(Op::ERRNO, op_errno);
    install_handler(Op::RES_RESERVE, op_res_reserve);
    install_handler(Op::RES_UNDER, op_res_under);
    install_handler(Op::RES_NONE, op_res_none);
    install_handler(Op::CALLN, op_calln);
    install_handler(Op::RETVAL, op_retval);
    install_handler(Op::DROP2, op_drop);
    install_handler(Op::DROP_NA, op_drop_na);
    install_handler(Op::EMPTY, op_empty);
    install_handler(Op::ERRINFO, op_errinfo);
}

} // namespace qx
