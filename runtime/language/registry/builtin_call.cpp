#include "language/registry/builtin_call.h"

#include "functions/direct_forms.h"
#include "language/registry/call_frame.h"
#include "language/registry/library_indexes.h"
#include "language/registry/library_registry.h"
#include "language/values/conversions.h"
#include "language/values/number_text.h"
#include "language/vm/assignment.h"
#include "language/vm/op_helpers.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"
#include "language/vm/property_engine.h"
#include "layer/arena.h"

#include <algorithm>
#include <cstring>

namespace qx {

using ops::raise;

std::uint8_t* VM_pAlloueScratch(VMCONTEXTE* ctx, ScratchBlock& s, std::uint32_t size) {
    const std::uint32_t room = VM_nRoomScratch(size);
    const std::uint32_t need = std::uint32_t(s.used) + room;
    if (need > scratch::kMaximum)
        raise(ctx, msg::PasAssezDeMemoire, msg::AppelFonctionStandard);
    if (need > s.capacity || !s.block) {
        const std::uint32_t grown =
            std::min(scratch::kMaximum, std::uint32_t(s.used) + std::max<std::uint32_t>(room, scratch::kGrowth));
        void* p = s.block ? win::arena::realloc(s.block, grown) : win::arena::alloc(grown);
        if (!p)
            raise(ctx, msg::PasAssezDeMemoire);
        s.block = static_cast<std::uint8_t*>(p);
        s.capacity = static_cast<std::uint16_t>(grown);
    }
    std::uint8_t* taken = s.block + s.used;
    s.used = static_cast<std::uint16_t>(need);
    return taken;
}

std::uint16_t VM_nTailleScratch(const void* storage, const TypeDescriptor& d) {
    const std::uint32_t n = text_of(storage, d.base(), d.length).length;
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(n, 65534));
}

namespace {

// Where each argument's value went in the scratch, and the cell it came from.
// No member has an initialiser: a call makes room for the most arguments and
// sets every member of those it takes (copy_value, copy_text).
struct Argument {
    CELLULEVM cell;         // the stack cell as pushed
    std::uint16_t offset;   // of the value in the scratch
    std::uint16_t room;     // bytes the value may take there
    std::uint8_t type;
    std::uint16_t length;
};

// The pointer-like values handed over as their 4 bytes: objects, Automation
// objects, the dynamic references and arrays.
bool passed_as_pointer(const TypeDescriptor& d) {
    if (d.dim_count())
        return true;
    const std::uint16_t w = d.word();
    return w == type::Object || w == type::Auto || w == type::DynObject || w == type::DynAuto ||
           w == type::DynArrayRef || w == type::DynArray;
}

// Room for `size` bytes in the scratch: at once when the block has it, else
// by VM_pAlloueScratch, which grows it.
std::uint8_t* take_scratch(VMCONTEXTE* ctx, ScratchBlock& s, std::uint32_t size) {
    const std::uint32_t need = std::uint32_t(s.used) + VM_nRoomScratch(size);
    if (s.block && need <= s.capacity) [[likely]] {
        std::uint8_t* taken = s.block + s.used;
        s.used = static_cast<std::uint16_t>(need);
        return taken;
    }
    return VM_pAlloueScratch(ctx, s, size);
}

// Copies one value into the scratch and notes where it went.
void copy_value(VMCONTEXTE* ctx, ScratchBlock& s, Argument& a, const void* bytes, std::uint32_t n,
                std::uint8_t t, std::uint32_t length) {
    std::uint8_t* p = take_scratch(ctx, s, n);
    if (n)
        std::memcpy(p, bytes, n);
    a.offset = static_cast<std::uint16_t>(p - s.block);
    a.room = static_cast<std::uint16_t>(VM_nRoomScratch(n));
    a.type = t;
    a.length = static_cast<std::uint16_t>(length);
}

void copy_text(VMCONTEXTE* ctx, ScratchBlock& s, Argument& a, const char* text, std::uint32_t n) {
    n = std::min<std::uint32_t>(n, 65534);
    std::uint8_t* p = take_scratch(ctx, s, n + 1);
    if (n)
        std::memcpy(p, text, n);
    p[n] = 0;
    a.offset = static_cast<std::uint16_t>(p - s.block);
    a.room = static_cast<std::uint16_t>(VM_nRoomScratch(n + 1));
    a.type = type::ZText;
    a.length = static_cast<std::uint16_t>(n + 1);
}

// Converts a value (its storage and descriptor, not a reference) into the
// scratch form of an argument.
void convert_value(VMCONTEXTE* ctx, ScratchBlock& s, Argument& a, const std::uint8_t* storage,
                   const TypeDescriptor& d, std::uint32_t cell_room) {
    if (passed_as_pointer(d)) {
        std::uint8_t four[4];
        std::memcpy(four, storage, 4);
        copy_value(ctx, s, a, four, 4, d.type, 4);
        return;
    }
    switch (d.base()) {
    case type::Char:
        copy_text(ctx, s, a, reinterpret_cast<const char*>(storage), 1);
        return;
    case type::NumText: {
        std::uint8_t real[8];
        bytes::put_f64(real, 0, VAL_dChaineVersDouble(reinterpret_cast<const char*>(storage), d.length));
        copy_value(ctx, s, a, real, 8, type::R8, 8);
        return;
    }
    case type::DynString: {
        // A text variable's string, the commonest argument by reference.
        const char* text = VAL_pChaineDeSlot(storage);
        copy_text(ctx, s, a, text ? text : "", VAL_nChaineLongueur(text));
        return;
    }
    case type::Fixed:
    case type::LenLed:
    case type::ZText: {
        TypeDescriptor bounded = d;
        bounded.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(d.length, cell_room));
        const TextView tv = text_of(storage, bounded.base(), bounded.length);
        copy_text(ctx, s, a, tv.text, tv.length);
        return;
    }
    default: {
        const std::uint32_t n = std::min<std::uint32_t>(kTypeSize[d.base()] ? kTypeSize[d.base()] : d.length, cell_room);
        copy_value(ctx, s, a, storage, n, d.type, n);
        return;
    }
    }
}

// A field's property read onto the stack and taken off it.
CELLULEVM read_property(VMCONTEXTE* ctx, const std::uint8_t* field10) {
    CELLULEVM f;
    f.clear();
    std::memcpy(f.b, field10, 10);
    VM_vLitPropriete(ctx, FieldCell::read(f));
    return *ctx->pop();
}

// Answers true when it read a field's property, which runs code.
bool convert_argument(VMCONTEXTE* ctx, ScratchBlock& s, Argument& a) {
    const CELLULEVM& c = a.cell;
    if (c.type_word() == type::DynString) {
        // A text value, the commonest argument.
        const char* text = c.string();
        copy_text(ctx, s, a, text ? text : "", VAL_nChaineLongueur(text));
        return false;
    }
    TypeDescriptor d = c.desc();
    const std::uint8_t* storage = c.value();
    std::uint32_t room = 10; // a value cell holds at most 10 bytes
    if (c.by_ref()) {
        d.type &= static_cast<std::uint8_t>(~type::ByRef);
        if (d.dim_count()) {
            // An array by reference: its address, dimensions kept.
            copy_value(ctx, s, a, c.b, 4, d.type, 4);
            return false;
        }
        storage = static_cast<const std::uint8_t*>(c.ptr());
        if (!storage)
            raise(ctx, msg::TypeIncorrect, msg::AppelFonctionStandard);
        room = 65535;
        if (d.word() == type::Object) {
            // The object itself is the variable's storage: its address goes.
            copy_value(ctx, s, a, c.b, 4, d.type, 4);
            return false;
        }
    }
    if (d.word() == type::Field) {
        CELLULEVM v = read_property(ctx, storage);
        convert_value(ctx, s, a, v.value(), v.desc(), 10);
        VAL_vLibereCelluleTemporaire(v);
        return true;
    }
    convert_value(ctx, s, a, storage, d, room);
    return false;
}

// Writes an output argument back into the variable or field its cell
// designates.
void write_back(VMCONTEXTE* ctx, const Argument& a, std::uint8_t* value, std::uint8_t t, std::uint16_t length) {
    const CELLULEVM& c = a.cell;
    const bool field = c.base() == type::Field && !c.by_ref();
    if (c.desc().dim_count() || !(field || c.by_ref()))
        return;
    const CELLULEVM& target = c;
    TypeDescriptor td = c.desc();
    td.type &= static_cast<std::uint8_t>(~type::ByRef);
    const std::uint16_t T = td.word();
    if (!field && (T == type::Object || T == type::DynArray))
        return; // the handler worked on the storage itself
    length = std::min(length, a.room);
    if (!field && (T == type::Memo || T == type::Auto || T == type::Struct || td.ext)) {
        // Handles and structures go back byte for byte, by the element size.
        const std::uint32_t n = std::min<std::uint32_t>(VAL_nTaille(td, true, nullptr), length);
        std::memcpy(ops::referenced(ctx, target), value, n);
        return;
    }
    // A value cell of the frame's value (a text up to its end byte), then the
    // general assignment, which converts it to the target's type.
    TypeDescriptor vd;
    vd.type = t;
    vd.length = t == type::ZText ? static_cast<std::uint16_t>(length ? length - 1 : 0) : length;
    if (vd.base() == type::None || vd.base() > type::ZText || vd.dim_count())
        return; // nothing the language can assign
    VAL_vEmpileValeur(ctx, value, vd);
    CELLULEVM v = *ctx->pop();
    VM_vAffecte(ctx, target, v);
}

// Puts everything a call took back in order on every way out. The call
// that uses the context's own scratch (not a call nested in another) takes
// the context's spare frame and leaves its frame as the spare.
class CallScope {
public:
    CallScope(VMCONTEXTE* ctx, ScratchBlock& s)
        : ctx_(ctx), s_(s), saved_(VM_pContexteFonction()), keeps_spare_(&s == &ctx->scratch) {
        s_.busy = true;
        s_.used = 0;
    }
    ~CallScope() {
        VM_pSetContexteFonction(saved_);
        if (frame && keeps_spare_ && !ctx_->spare_frame) {
            cadre_release_objects(frame);
            ctx_->spare_frame = frame;
            ctx_->spare_frame_count = count_;
        } else {
            QRINTERF_vLibereCadre(frame);
        }
        s_.busy = false;
        s_.used = 0;
    }
    // A new frame for `count` arguments (null when none can be had).
    CADREAPPEL* make_frame(std::uint16_t count) {
        count_ = count;
        if (!keeps_spare_)
            return frame = QRINTERF_pCreeCadre(count);
        CADREAPPEL* spare = ctx_->spare_frame;
        ctx_->spare_frame = nullptr;
        return frame = QRINTERF_pCadreDepuis(spare, ctx_->spare_frame_count, count);
    }
    CADREAPPEL* frame = nullptr;
    FrameArrays arrays{};

private:
    VMCONTEXTE* ctx_;
    ScratchBlock& s_;
    VMCONTEXTE* saved_;
    bool keeps_spare_;
    std::uint16_t count_ = 0;
};

// VM_pSiteFonction, inline in the call.
[[gnu::always_inline]] inline BuiltinSite* site_of(VMCONTEXTE* ctx, const std::uint8_t* instruction) {
    CodeBlock* b = ctx->procedure;
    if (!b || ctx->code_base != b->run_code())
        return nullptr;
    // Past the code (a null instruction too) the unsigned difference is
    // beyond any block's size.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(instruction) - reinterpret_cast<std::uintptr_t>(ctx->code_base);
    if (at >= b->code_size)
        return nullptr;
    const auto offset = static_cast<std::uint16_t>(at);
    std::vector<BuiltinSite>& sites = b->builtin_sites;
    // A block has few calls of built-in functions: a look along the first
    // ones, in order, before the search.
    constexpr std::size_t kScanned = 8;
    BuiltinSite* const first = sites.data();
    BuiltinSite* const last = first + sites.size();
    BuiltinSite* const stop = last - first > std::ptrdiff_t(kScanned) ? first + kScanned : last;
    for (BuiltinSite* site = first; site != stop; ++site)
        if (site->offset == offset)
            return site;
    auto found = std::lower_bound(sites.begin(), sites.end(), offset,
                                  [](const BuiltinSite& site, std::uint16_t o) { return site.offset < o; });
    if (found == sites.end() || found->offset != offset) {
        BuiltinSite site;
        site.offset = offset;
        // The code does not change once loaded; the instruction is followed
        // by another, since the code ends with END or JMP.
        site.takes_result = offset + 4u < b->code_size && ctx->code_base[offset + 4] == op_byte(Op::RESULT);
        found = sites.insert(found, site);
    }
    return &*found;
}

// Keeps in the site the registry's choice for the frame's arguments (nothing
// when it cannot be kept).
void keep_choice(BuiltinSite& site, std::uint16_t code, int count, const Argument* args, CADREAPPEL* f) {
    site.choice = KeptSyntax{};
    if (count > kKeptArguments)
        return;
    site.code = code;
    site.count = static_cast<std::uint8_t>(count);
    for (int i = 1; i <= count; ++i)
        site.types[i - 1] = args[i].type;
    if (QRINTERF_bChoixSyntaxe(code, f, &site.choice)) {
        const DirectChoice direct = standard_direct_form(site.choice.record, site.choice.syntax, site.types, count);
        site.choice.direct = direct.form;
        site.choice.direct_longer = direct.longer;
    }
}

// A call whose site kept a direct form, with arguments of the types it was
// kept for (text values or text variables by reference, 16-bit or 32-bit
// integers, 8-byte reals): the form's result, the arguments taken off the
// stack and their temporaries freed, as the call through a frame ends.
// Nothing in between reads a frame: the form reads the texts where they lie
// (a variable's own string) and never writes them, and no function with a
// form writes its arguments back. False, having changed nothing but the
// earlier result freed, for any other call (a reference to another type, a
// field, another type, a choice no longer current, a status that the end of
// a call would act on, arguments too long for the scratch, no memory for the
// result), which takes the frame.
// Made for each count, so that its loops are unrolled. The site it looked
// up is left in `site` for the call through a frame. Answers the bytes the
// instruction takes past its opcode (3), 0 when declined. `Takes`: a
// RESULT that follows the instruction in the block's code is run too, the
// result going onto the stack in place of the arguments (4: both
// instructions).
template <int count, bool Takes = false>
[[gnu::always_inline]] inline unsigned call_direct(VMCONTEXTE* ctx, std::uint16_t code,
                                                   const std::uint8_t* instruction, BuiltinSite*& site) {
    if (ctx->sp - ctx->floor() < count || (ctx->state & ~status::Nested))
        return 0;
    CELLULEVM* first = ctx->sp - count;
    // The cells first: a reference, a field or another type takes the frame
    // without the site's look-up (the frame looks it up itself).
    DirectArgument args[count];
    std::uint8_t types[count];
    // The arguments' temporary strings, freed when the call is made.
    bool temporary[count];
    // The room the arguments would take in the scratch: the frame raises
    // 2604 for arguments that pass its limit (long texts), and so the call
    // goes there.
    std::uint32_t room = 0;
    for (int i = 0; i < count; ++i) {
        const CELLULEVM& c = first[i];
        DirectArgument& a = args[i];
        const std::uint16_t w = c.type_word();
        // A text value, the commonest argument, before the others.
        if (w == type::DynString) [[likely]] {
            types[i] = type::ZText;
            a.text = c.string();
            a.length = VAL_nChaineLongueur(a.text);
            temporary[i] = VAL_bChaineTemporaire(a.text);
            room += VM_nRoomScratch(a.length + 1);
            continue;
        }
        switch (w) {
        case type::DynString | type::ByRef: {
            // A text variable: its string, which the frame would copy.
            const void* storage = c.ptr();
            if (!storage)
                return 0;
            types[i] = type::ZText;
            a.text = VAL_pChaineDeSlot(storage);
            a.length = VAL_nChaineLongueur(a.text);
            temporary[i] = false;
            break;
        }
        case type::I16:
            types[i] = type::I16;
            a = {nullptr, 0, c.i16(), double(c.i16())};
            temporary[i] = false;
            break;
        case type::I32:
            types[i] = type::I32;
            a = {nullptr, 0, c.i32(), double(c.i32())};
            temporary[i] = false;
            break;
        case type::R8:
            types[i] = type::R8;
            a = {nullptr, 0, 0, c.f64()};
            temporary[i] = false;
            break;
        default:
            return 0;
        }
        room += types[i] == type::ZText ? VM_nRoomScratch(a.length + 1) : scratch::kMinimum;
    }
    // One text is at most 65500 bytes: only more arguments can pass.
    static_assert(kMaxStringLength + 1 <= scratch::kMaximum);
    if (count > 1 && room > scratch::kMaximum)
        return 0;
    site = site_of(ctx, instruction);
    if (!site || !site->choice.direct || site->code != code || site->count != count ||
        !registry_kept_slot(code, site->choice))
        return 0;
    for (int i = 0; i < count; ++i)
        if (site->types[i] != types[i])
            return 0;
    // The result buffer: the work buffer when there is one, else the
    // frame's own. Only the forms whose result may be longer than their
    // first argument need to know which when that argument fits either.
    std::uint32_t capacity = cadre::kResultCapacity;
    if ((site->choice.direct_longer || args[0].length > capacity) && !registry_result_buffer(&capacity))
        capacity = cadre::kResultCapacity;
    // The result of an earlier call goes first, as in the call through a
    // frame (which would do it again, finding nothing).
    if (ctx->result.type_word() == type::DynString)
        VAL_vLibereCelluleTemporaire(ctx->result);
    ctx->result.clear();
    // With a RESULT after the instruction, the form's result goes straight
    // onto the stack where the first argument was (RESULT's handler would
    // find the result there and the stack room for it), the context's cell
    // staying clear as RESULT leaves it. The form writes the cell only when
    // it answers true, and reads the arguments' texts, not their cells.
    // A form that declines leaves the frame to look the site up again: the
    // site is not kept across the form's call.
    const bool takes = Takes && site->takes_result;
    const DirectForm direct = site->choice.direct;
    site = nullptr;
    if (!direct(takes ? *first : ctx->result, args, capacity))
        return 0;
    ctx->argument_count = static_cast<std::int16_t>(count);
    // The arguments off the stack, as drop_to takes them: a string freed
    // when it is a temporary.
    ctx->sp = takes ? first + 1 : first;
    for (int i = count - 1; i >= 0; --i)
        if (temporary[i])
            VAL_vChaineLibere(const_cast<char*>(args[i].text));
    if (takes)
        return 4;
    return 3;
}

// Copies the arguments into the scratch, builds the frame and calls the
// function through the library registry, with the choice its site kept when
// it holds. `known` is the instruction's site when the direct call looked
// it up already.
void call(VMCONTEXTE* ctx, std::uint16_t code, int count, ScratchBlock& s, CELLULEVM* first, Argument* args,
          CallScope& scope, const std::uint8_t* instruction, BuiltinSite* known) {
    bool ran_code = false;
    for (int i = 1; i <= count; ++i) {
        args[i].cell = first[i - 1];
        ran_code |= convert_argument(ctx, s, args[i]);
    }

    CADREAPPEL* f = scope.make_frame(static_cast<std::uint16_t>(count));
    if (!f)
        raise(ctx, msg::PasAssezDeMemoire, msg::AppelFonctionStandard);
    // The site is looked up now when reading the arguments ran code (a
    // field's property), which may have made other sites in the block or
    // freed it.
    BuiltinSite* site = known && !ran_code ? known : site_of(ctx, instruction);
    bool kept = site && site->choice.generation == registry_detail::state.generation && site->code == code &&
                site->count == count;
    // The frame is new, made for `count` arguments: its arrays are where its
    // layout puts them (kept for the end of the call too) and set directly.
    const FrameArrays a = scope.arrays = cadre_new_arrays(f, static_cast<std::uint16_t>(count));
    for (int i = 1; i <= count; ++i) {
        bytes::put_u32(a.values, 4 * std::size_t(i), win::arena::slot_of(s.block + args[i].offset));
        a.types[i] = args[i].type;
        bytes::put_u16(a.lengths, 2 * std::size_t(i), args[i].length);
        kept = kept && site->types[i - 1] == args[i].type;
    }
    bytes::put_u32(a.values, 0, win::arena::slot_of(ctx->result_buffer));
    a.types[0] = 0;
    bytes::put_u16(a.lengths, 0, cadre::kResultCapacity);
    if (a.status)
        bytes::put_u16(a.status, 0, ctx->state);
    cadre_set_u32(f, cadre::Context, ctx->own_frame_id());
    cadre_set_object(f, cadre::CallRecord, ctx->call_record);
    ctx->argument_count = static_cast<std::int16_t>(count);

    // What the site kept is copied, for the call may run code that changes
    // or destroys the block.
    if (kept) {
        const KeptSyntax choice = site->choice;
        VM_pSetContexteFonction(ctx);
        QRINTERF_vAppelleAvecChoix(code, f, choice);
    } else {
        if (site)
            keep_choice(*site, code, count, args, f);
        VM_pSetContexteFonction(ctx);
        QRINTERF_vAppelleFonction(code, f);
    }
    VM_pSetContexteFonction(nullptr);
}

// Takes the arguments of a call that raised an error off the stack and frees
// their temporary texts when they are still the top cells (the error was
// caught in the calling procedure, or no handler took it). When the
// unwinding returned from the calling procedure, the return freed them with
// its other cells; with cells pushed above them they stay.
void drop_arguments(VMCONTEXTE* ctx, CELLULEVM* first, int count) {
    if (ctx->sp == first + count)
        ctx->drop_to(first);
}

// After the call: suspension, or the outputs written back, the arguments
// taken off the stack, the result stored and the status acted on.
void finish(VMCONTEXTE* ctx, int count, CELLULEVM* first, Argument* args, CADREAPPEL* f, const FrameArrays& found) {
    const FrameArrays a = found.named_by(f) ? found : cadre_arrays(f);
    const std::uint16_t st = a.status_word();
    if (st & status::Suspend) {
        // The arguments stay on the stack for the run's owner; the first
        // one's temporary text is freed (and its slot cleared, so that
        // nothing frees it twice).
        if (count > 0 && first[0].type_word() == type::DynString && VAL_bChaineTemporaire(first[0].string())) {
            VAL_vChaineLibere(first[0].string());
            first[0].set_string(nullptr);
        }
        ctx->state = static_cast<std::uint16_t>(ctx->state | (st & ~status::Suspend));
        VM_vAbandonne(ctx, abandon::Leave);
    }

    for (int i = count; i >= 1; --i) {
        CELLULEVM cell = *ctx->pop();
        if (a.has(i) && a.marks[i] == cadre::Written) {
            try {
                write_back(ctx, args[i], static_cast<std::uint8_t*>(a.value(i)), a.types[i], a.length(i));
            } catch (...) {
                VAL_vLibereCelluleTemporaire(cell);
                throw;
            }
        }
        if (cell.type_word() == type::DynString) // only a text cell can hold a temporary
            VAL_vLibereCelluleTemporaire(cell);
    }
    if (a.has(0) && a.marks[0] == cadre::Written)
        VM_vSetResultat(ctx, a.types[0], a.length(0), a.value(0));
    if (st & ~status::Nested) {
        ctx->state = static_cast<std::uint16_t>(ctx->state | (st & ~status::Nested));
        VM_vAbandonne(ctx, abandon::Leave);
    }
}

// The call through a frame.
[[gnu::noinline]] void call_with_frame(VMCONTEXTE* ctx, std::uint16_t code, int count, const std::uint8_t* instruction,
                                      BuiltinSite* known) {
    if (count > cadre::kMaxArguments)
        raise(ctx, msg::TropDeParametres, msg::AppelFonctionStandard);
    if (ctx->result.type_word() == type::DynString) // only a text cell can hold a temporary
        VAL_vLibereCelluleTemporaire(ctx->result);
    ctx->result.clear();
    // A call made while another call of this context runs (a handler that
    // runs code on it) gets a scratch of its own, so that the outer call's
    // arguments stay where its frame points.
    ScratchBlock own;
    ScratchBlock& s = ctx->scratch.busy ? own : ctx->scratch;
    struct OwnScratch {
        ScratchBlock& b;
        ~OwnScratch() {
            if (b.block)
                win::arena::free(b.block);
        }
    } own_guard{own};
    CallScope scope(ctx, s);

    Argument args[cadre::kMaxArguments + 1];
    CELLULEVM* first = ctx->cells(count);
    try {
        call(ctx, code, count, s, first, args, scope, instruction, known);
    } catch (const VmAbandon& a) {
        // An error raised by the call: its arguments are done with.
        if (a.ctx == ctx && (a.code == abandon::Handler || a.code == abandon::Error || a.code == abandon::NoHandler))
            drop_arguments(ctx, first, count);
        throw;
    }
    finish(ctx, count, first, args, scope.frame, scope.arrays);
}

} // namespace

BuiltinSite* VM_pSiteFonction(VMCONTEXTE* ctx, const std::uint8_t* instruction) { return site_of(ctx, instruction); }

void VM_vAppelleFonction(VMCONTEXTE* ctx, std::uint16_t code, int count, const std::uint8_t* instruction) {
    static_assert(kDirectArguments == 3);
    BuiltinSite* known = nullptr;
    switch (count) {
    case 1:
        if (call_direct<1>(ctx, code, instruction, known))
            return;
        break;
    case 2:
        if (call_direct<2>(ctx, code, instruction, known))
            return;
        break;
    case 3:
        if (call_direct<3>(ctx, code, instruction, known))
            return;
        break;
    default:
        break;
    }
    call_with_frame(ctx, code, count, instruction, known);
}

unsigned VM_nAppelleFonctionEnLigne(VMCONTEXTE* ctx, const std::uint8_t* instruction) {
    const std::uint16_t code = bytes::get_u16(instruction + 1);
    const int count = instruction[3];
    BuiltinSite* known = nullptr;
    // One argument first: the commonest count.
    unsigned taken = 0;
    if (count == 1)
        taken = call_direct<1, true>(ctx, code, instruction, known);
    else if (count == 2)
        taken = call_direct<2, true>(ctx, code, instruction, known);
    else if (count == 3)
        taken = call_direct<3, true>(ctx, code, instruction, known);
    if (taken)
        return taken;
    // The frame's call may raise or run code: the context's ip is past the
    // instruction, as its handler leaves it. The code and count are read
    // again, so that they need not be kept across the direct form's call.
    ctx->ip = instruction + 4;
    call_with_frame(ctx, bytes::get_u16(instruction + 1), instruction[3], instruction, known);
    return 0;
}

} // namespace qx
