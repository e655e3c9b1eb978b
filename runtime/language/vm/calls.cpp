// Procedure call and return: the frame push, the binding of locals and
// parameters, the return sequence.

#include "fields/object_references.h"
#include "foundation/memory.h"
#include "language/classes/class_layer.h"
#include "language/values/dynstring.h"
#include "language/vm/call_frames.h"
#include "language/vm/vm.h"
#include "links/debugger.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qx {

void frames::take_text_argument(VMCONTEXTE* ctx, VARIABLEVM& v, CELLULEVM& cell) {
    char* s = cell.string();
    if (VAL_bChaineTemporaire(s)) {
        VAL_vChaineSetTemporaire(s, false);
    } else if (s) {
        s = VAL_pChaineDuplique(ctx, s, false);
        VAL_vChaineVersSlot(cell.value(), s);
    }
    own_string(ctx, v);
}

VARIABLEVM* frames::new_copy(CodeBlock* block) {
    auto* copy = new VARIABLEVM[block->locals.size()];
    std::copy(block->locals.begin(), block->locals.end(), copy);
    ++block->copies;
    return copy;
}

using namespace frames;

namespace {

constexpr std::size_t kMaxPublics = 1337;

ProcedureFinder finder = nullptr;

bool is_member_of(const VARIABLEVM& member, const VARIABLEVM& structure) {
    const std::size_t n = std::strlen(structure.name);
    return std::strncmp(member.name, structure.name, n) == 0 && member.name[n] == '.';
}



// Storage from the reserve for the running activation. Its first piece sets
// the activation's mark, so that a procedure that takes none (most of them)
// neither sets nor frees one. A mark that finds no room is a lack of memory:
// without it the return would free the caller's storage too.
void* reserve_storage(VMCONTEXTE* ctx, std::uint32_t size, const char* name) {
    if (!ctx->locals.reserve_marked) {
        if (!MEM_pPoseMarque(ctx->reserve))
            VM_vErreurAppel(ctx, msg::PasAssezDeMemoire, name, nullptr);
        ctx->locals.reserve_marked = true;
    }
    void* storage = MEM_pAlloueReserve(&ctx->reserve, size);
    if (!storage)
        VM_vErreurAppel(ctx, msg::PasAssezDeMemoire, name, nullptr);
    return storage;
}

// Gives storage to a local that is neither a parameter nor resolved by name,
// and to the members of a structure. Answers the next record to bind.
std::size_t carve_storage(VMCONTEXTE* ctx, std::size_t i) {
    VARIABLEVM& v = ctx->local(i);
    const std::uint32_t size = VAL_nTaille(v.desc, false, nullptr);
    if (size >= 65520)
        VM_vErreurAppel(ctx, msg::TailleVariable, v.name, nullptr);
    void* storage = reserve_storage(ctx, size, v.name);
    v.value = storage;
    if (v.flags & varflag::Publish)
        VM_vPublieVariable(ctx, v);
    std::size_t next = i + 1;
    if (v.desc.base() == type::Struct && !v.desc.by_ref()) {
        std::uint32_t at = 0;
        for (; next < ctx->locals.count && is_member_of(ctx->local(next), v); ++next) {
            VARIABLEVM& m = ctx->local(next);
            const std::uint32_t ms = VAL_nTaille(m.desc, false, nullptr);
            // A member past the structure's own length would reach outside its block.
            if (at + ms > size)
                VM_vErreurAppel(ctx, msg::TailleVariable, m.name, nullptr);
            m.value = static_cast<std::uint8_t*>(storage) + at;
            at += ms;
        }
    }
    return next;
}

} // namespace

ProcedureFinder VM_vSetChercheurProcedure(ProcedureFinder f) {
    ProcedureFinder previous = finder;
    finder = f;
    VM_vProceduresChangees();
    return previous;
}

void VM_vProceduresChangees() { renew_call_keys(); }

namespace {



} // namespace

CodeBlock* VM_pProcedureAppelee(VMCONTEXTE* ctx, std::size_t local) {
    const char* name = ctx->local(local).name;
    ResolvedCall* kept = kept_call(ctx, local);
    if (!kept)
        return finder ? finder(ctx, name) : nullptr;
    if (still_current(*kept, ctx)) [[likely]]
        return kept->block;
    CodeBlock* found = finder ? finder(ctx, name) : nullptr;
    // The finder may have loaded or destroyed blocks: keep only what is current.
    if (found)
        *kept = {ctx->call_key, ctx->current_object, found};
    return found;
}

namespace {

// Makes a copy of this block's records that an ended activation left its
// records as compiled again.
void reset_records(VARIABLEVM* to, const std::vector<VARIABLEVM>& from) {
    for (const VARIABLEVM& v : from)
        rebind_as_compiled(*to++, v);
}










} // namespace

// The activation is counted by the copy it takes (CodeBlock::activations),
// whatever `copy` says.
bool VM_bInitLocales(CodeBlock* block, LocalsDesc& out, bool /*copy*/) {
    out = {};
    if (!block || !block->record_count)
        return true;
    if (!take_records(block, out))
        reset_records(out.records, block->locals);
    return true;
}

void VM_vLibereLocales(CodeBlock* block, LocalsDesc& locals) {
    give_back_records(block, locals);
    locals = {};
}

void VM_vLibereChainesLocales(LocalsDesc& locals) { free_local_strings(locals); }

void VM_vPublieVariable(VMCONTEXTE* ctx, const VARIABLEVM& record) {
    if (ctx->called_from_outside)
        ERR_nSignale(ctx, msg::GlobaleDepuisExterieur, record.name, nullptr);
    if (ctx->publics.size() >= kMaxPublics) {
        ERR_nSignale(ctx, msg::TropDePublics, record.name, nullptr);
        return;
    }
    ctx->publics.push_back(record);
    ++ctx->public_count;
}

VARIABLEVM* VM_pChercheVariablePublique(VMCONTEXTE* ctx, const char* name) {
    const char* point = std::strchr(name, '.');
    for (VMCONTEXTE* c = ctx; c; c = c->caller) {
        if (VARIABLEVM* v = VM_pChercheVariable(name, c->publics.data(), c->publics.size()))
            return v;
        if (point && c->procedure && c->procedure->name.size() == std::size_t(point - name) &&
            std::strncmp(c->procedure->name.c_str(), name, point - name) == 0)
            if (VARIABLEVM* v = VM_pChercheVariable(point + 1, c->publics.data(), c->publics.size()))
                return v;
    }
    return nullptr;
}

void VM_vResoutLocale(VMCONTEXTE* ctx, VARIABLEVM& record) {
    if (VARIABLEVM* p = VM_pChercheVariablePublique(ctx, record.name)) {
        record.desc = p->desc;
        record.value = p->value;
        return;
    }
    // Outside variables (data-file items) come with the data layer. A field
    // or window of that name gets its reference carved from the reserve.
    FieldCell reference;
    if (QLINTERF_bIsChamp(ctx, record.name, &reference)) {
        void* storage = reserve_storage(ctx, kTailleReferenceObjet, record.name);
        reference.store(storage);
        record.desc = TypeDescriptor{};
        record.desc.type = type::Field;
        record.desc.length = kTailleReferenceObjet;
        record.value = storage;
        return;
    }
    ERR_nSignale(ctx, msg::IdentificateurInconnu, record.name, nullptr);
}

void VM_vErreurAppel(VMCONTEXTE* ctx, std::uint32_t id, const char* name, const char* detail) {
    const std::string saved = name ? name : "";
    switch (id) {
    case msg::ProcedureInconnue:
    case msg::NonRecompile:
        ctx->result_target = ctx->pop_result_target();
        break;
    case msg::TropDeParametres:
    case msg::PasAssezDeParametres:
        ctx->exit_block = 0;
        VM_vRetour(ctx, false);
        break;
    default:
        // The strings the parameters took over go first: nothing frees them
        // once the records no longer show them.
        VM_vLibereChainesLocales(ctx->locals);
        for (std::size_t i = 0; i < ctx->locals.count; ++i) {
            VARIABLEVM& v = ctx->local(i);
            if (v.desc.base() != type::Object && v.desc.base() != type::ClassRef)
                v.value = nullptr;
        }
        // The frame whose call overflowed is the caller's: return from the
        // new frame so that the caller's own handler is the one dropped.
        if (id == msg::TropDImbrications) {
            ctx->exit_block = 0;
            VM_vRetour(ctx, false);
        }
    }
    ERR_nSignale(ctx, id, saved.c_str(), detail);
    // Without a recovery point the raise comes back: leave the call sequence.
    VM_vAbandonne(ctx, abandon::Error);
}

void VM_vAppel(VMCONTEXTE* ctx, CodeBlock* block, const char* name, int frame_mode, int argument_count,
               std::uint32_t object) {
    if (!block) {
        block = finder && name ? finder(ctx, name) : nullptr;
        if (!block)
            VM_vErreurAppel(ctx, msg::ProcedureInconnue, name ? name : "", nullptr);
    }
    if (DBG_bGardePointsArret())
        DBG_RetablitPointsArret(ctx, block);
    if (block->version < header::MinVersion)
        VM_vErreurAppel(ctx, msg::NonRecompile, block->full_name.c_str(), nullptr);
    CELLULEVM* args = ctx->cells(argument_count);
    enter_frame(ctx, block, frame_mode, argument_count, object, ctx->ip, ctx->sp);
    if (!VM_bInitLocales(block, ctx->locals, true))
        VM_vErreurAppel(ctx, msg::PasAssezDeMemoire, block->name.c_str(), nullptr);

    int p = 1;
    for (std::size_t i = 0; i < ctx->locals.count;) {
        VARIABLEVM& v = ctx->local(i);
        if (v.flags & varflag::Resolve) {
            const std::uint8_t t = v.desc.base();
            if (t == type::ClassRef) {
                // A class reference names a class of the class layer.
                v.value = CLASSE_pTrouve(v.name);
                if (!v.value && !block->not_function())
                    VM_vErreurAppel(ctx, msg::ClasseNonDefinie, v.name, nullptr);
            } else if (!keeps_compiled_value(t)) {
                v.value = nullptr;
            }
            ++i;
        } else if (v.flags & varflag::Param) {
            if (p <= argument_count) {
                bind_parameter(ctx, v, args[p - 1], frame_mode);
                ++p;
            } else if (v.flags & varflag::Optional) {
                v.value = nullptr;
                if (frame_mode == 2)
                    v.flags |= varflag::Publish;
            } else {
                VM_vErreurAppel(ctx, msg::PasAssezDeParametres, block->name.c_str(), nullptr);
            }
            ++i;
        } else {
            i = carve_storage(ctx, i);
        }
    }
    if (p <= argument_count)
        VM_vErreurAppel(ctx, msg::TropDeParametres, block->name.c_str(), nullptr);
    if (ctx->past_guard())
        VM_vErreurAppel(ctx, msg::TropDImbrications, block->name.c_str(), nullptr);
}

void VM_vRetour(VMCONTEXTE* ctx, bool check_result) {
    CodeBlock* block = ctx->procedure;
    if (DBG_bGardePointsArret())
        DBG_SupprimePointsArretDe(ctx, block);
    if (check_result && ctx->result_target && ctx->result_target->type_word() == 0 && ctx->frame_mode <= 0 &&
        block && !block->not_function())
        ERR_nSignale(ctx, msg::PasDeResultat, block->name.c_str(), nullptr);
    if (ctx->exit_block) {
        const std::size_t saved_running = ctx->exit_running;
        ctx->ip = ctx->code_base + ctx->exit_block;
        ctx->exit_block = 0;
        ctx->exit_running = ctx->frame_link;
        ctx->plain = false;
        VM_vBoucle(ctx, true);
        ctx->exit_running = saved_running;
    }
    leave_frame(ctx, block, ctx->sp);
}



} // namespace qx
