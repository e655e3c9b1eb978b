// Native entries of the interpreter: the running procedure's name and the
// call stack's names as the debugger asks for them, and native arguments.
#include "kit.h"

#include "language/vm/vm.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "links/automation.h"

#include <cstring>
#include <string>

namespace qx::test {
namespace {

// Works on the context and procedure store of ContextTest. Tests that look at the call stack build
// it with enter() and take it down with leave_all().
class NativeCalls : public ContextTest {
protected:
    // P calls Q: the frames are set up as the calls make them, nothing runs.
    void enter(const char* name) {
        ctx->push_result_target(nullptr);
        // entered_ is read before it is raised, so the outermost call passes -1 and the nested
        // ones pass 0.
        VM_vAppel(ctx, store.find(name), nullptr, entered_++ ? 0 : -1, 0, 0);
    }
    // One VM_vRetour for each enter(), innermost frame first.
    void leave_all() {
        while (entered_--)
            VM_vRetour(ctx, false);
    }
    int entered_ = 0;
};

TEST_F(NativeCalls, ProcedureNameAndCallStack) {
    EXPECT_STREQ(VM_pszGetNomProcedure(ctx), "<NULL>");
    // Starts with a character in it, so an empty call stack must write the terminator.
    char empty[8] = "x";
    VM_vGetPileAppels(ctx, empty, sizeof empty);
    EXPECT_STREQ(empty, "");

    store.add(".proc PREMIER\n .notfunc\n END\n.end\n.proc SECOND\n .notfunc\n END\n.end\n");
    enter("PREMIER");
    enter("SECOND");
    EXPECT_STREQ(VM_pszGetNomProcedure(ctx), "SECOND");
    EXPECT_EQ(VM_nGetPosition(ctx), 0);
    // Names are written innermost first and only whole. The line end after the last one is
    // dropped, which leaves room for the terminator: 17 bytes hold both lines (8 + 9), at 16
    // PREMIER no longer fits, and at 7 not even SECOND does.
    struct Case {
        std::size_t size;
        const char* text;
    };
    // "SECOND\r\n" takes 8 bytes, "PREMIER\r\n" 9 more.
    const Case cases[] = {{100, "SECOND\r\nPREMIER"}, {17, "SECOND\r\nPREMIER"}, {16, "SECOND"},
                          {8, "SECOND"},           {7, ""},                  {1, ""}};
    for (const Case& c : cases) {
        // Filled with # so that a size for which nothing fits still has to produce an empty
        // string.
        std::string buffer(c.size, '#');
        VM_vGetPileAppels(ctx, buffer.data(), c.size);
        EXPECT_STREQ(buffer.c_str(), c.text) << c.size;
    }
    std::string origin = "-";
    EXPECT_FALSE(VM_bGetInfoProcedure(ctx, &origin, nullptr));
    leave_all();
    EXPECT_STREQ(VM_pszGetNomProcedure(ctx), "<NULL>");
}

TEST_F(NativeCalls, NativeArgumentsArePushedAndCounted) {
    EXPECT_EQ(VM_nSetNbParametres(ctx, 0), 0);
    const std::int32_t n = -7;
    VM_vEmpileParametre(ctx, &n, type::I32);
    VM_vEmpileParametre(ctx, "texte", type::ZText);
    // The call returns the count from before and sets the new one. It leaves the pushed cells on
    // the stack, which is why they can be read below and have to be dropped by hand.
    EXPECT_EQ(VM_nSetNbParametres(ctx, 0), 2);
    // The cells are in the order of pushing: index 0 is the integer, index 1 the text.
    CELLULEVM* cells = ctx->cells(2);
    EXPECT_EQ(cells[0].type_word(), type::I32);
    EXPECT_EQ(cells[0].i32(), -7);
    // A zero-terminated text is turned into a dynamic string when pushed, so its length comes from
    // the string itself.
    ASSERT_EQ(cells[1].type_word(), type::DynString);
    EXPECT_EQ(std::string(cells[1].string(), VAL_nChaineLongueur(cells[1].string())), "texte");
    ctx->drop_to(ctx->floor());
    EXPECT_EQ(VM_nTailleVariable(), 49);
}

// Three pending arguments of a parent: an integer, a text and a reference to
// an integer variable. The child gets the last two, dereferenced or not.
TEST_F(NativeCalls, ArgumentsTakenOverFromTheParent) {
    // Taken from the arena because the reference cell holds an arena slot, not a plain pointer.
    auto* variable = static_cast<std::uint8_t*>(win::arena::alloc(4));
    ASSERT_TRUE(variable);
    bytes::put_i32(variable, 0, 33);
    struct Case {
        int flags;
        std::uint16_t second; // the type word of the child's second argument
    };
    // With CopieArguments alone the child receives the value behind the reference, 33. Adding
    // ResultatParent keeps the reference and makes the parent's own result cell the target in
    // place of `given`.
    const Case cases[] = {{appel_contexte::CopieArguments, type::I32},
                          {appel_contexte::CopieArguments | appel_contexte::ResultatParent, type::I32 | type::ByRef}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::int32_t one = 1;
        VM_vEmpileParametre(ctx, &one, type::I32);
        VM_vEmpileParametre(ctx, "deux", type::ZText);
        TypeDescriptor d;
        d.type = type::I32;
        ctx->push()->set_reference(win::arena::slot_of(variable), d);
        // The reference is pushed directly, so the count has to be raised here;
        // VM_vEmpileParametre did that for the other two.
        ++ctx->argument_count;
        CELLULEVM given;
        // Given a value beforehand so that the later check for type 0 shows the target being
        // cleared when the child is made.
        given.set_i32(5);
        VMCONTEXTE* child = VM_pCreeContexteAppel(nullptr, ctx, nullptr, 1, c.flags, nullptr, &given);
        ASSERT_TRUE(child);
        // The child gets two of the three arguments, yet the parent gives up all three: its count
        // is 0 and its stack is back at the floor.
        EXPECT_EQ(child->argument_count, 2);
        EXPECT_EQ(ctx->argument_count, 0);
        EXPECT_EQ(ctx->sp, ctx->floor());
        CELLULEVM* cells = child->cells(2);
        ASSERT_EQ(cells[0].type_word(), type::DynString);
        EXPECT_EQ(std::string(cells[0].string(), VAL_nChaineLongueur(cells[0].string())), "deux");
        EXPECT_EQ(cells[1].type_word(), c.second);
        if (c.second == type::I32) {
            EXPECT_EQ(cells[1].i32(), 33);
            EXPECT_EQ(child->result_target, &given);
        } else {
            EXPECT_EQ(child->result_target, &ctx->result);
        }
        EXPECT_EQ(child->result_target->type_word(), 0);
        VM_bRelacheContexte(child);
    }
    // Freed only after both children are released, since the second one holds a reference to it.
    win::arena::free(variable);
}

TEST_F(NativeCalls, ResultTargetByMode) {
    VMCONTEXTE* caller = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(caller);
    CELLULEVM callers, given;
    callers.set_i32(1);
    given.set_i32(2);
    // The caller's target is a different cell from `given`, so the check can tell the two apart:
    // modes 1 and 2 use the cell passed in, mode 3 takes over the caller's target.
    caller->result_target = &callers;
    for (std::int16_t mode : {1, 2, 3}) {
        VMCONTEXTE* child = VM_pCreeContexteAppel(caller, ctx, nullptr, mode, 0, &given, &given);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->frame_mode, mode);
        EXPECT_EQ(child->call_record, &given);
        EXPECT_EQ(child->result_target, mode == 3 ? &callers : &given) << mode;
        // Without CopieArguments the child starts with no arguments.
        EXPECT_EQ(child->argument_count, 0);
        VM_bRelacheContexte(child);
    }
    VM_bRelacheContexte(caller);
}

TEST_F(NativeCalls, DebuggerEvaluation) {
    // E computes 6 * 7 = 42, and F divides 1 by 0 to raise an error.
    store.add(".proc E\n PUSHI32 6\n PUSHI32 7\n MUL\n RETVAL\n END\n.end\n"
              ".proc F\n PUSHI32 1\n PUSHI32 0\n DIV\n RETVAL\n END\n.end\n");
    std::uint8_t value[10] = {};
    TypeDescriptor d;
    // Null means that no error occurred. The value is written as raw bytes into the buffer, and
    // the descriptor says how to read them.
    EXPECT_EQ(VM_bExecuteDebug(ctx, store.find("E"), value, &d), nullptr);
    EXPECT_EQ(d.type, type::I32);
    EXPECT_EQ(bytes::get_i32(value, 0), 42);

    // An error comes back as a copy; the context's own record, the abandon
    // flag and the context's frames are as they were.
    CErreurInfo* e = VM_bExecuteDebug(ctx, store.find("F"), value, &d);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message_id, 2706u);
    EXPECT_TRUE(e->flags & errflag::DebugCopy);
    // The copy belongs to whoever asked for the evaluation.
    delete e;
    EXPECT_EQ(ctx->error, nullptr);
    EXPECT_FALSE(VM_bAbandon());
    EXPECT_EQ(ctx->procedure, nullptr);
    // A second evaluation in the same context shows that the failed one left it usable.
    EXPECT_EQ(VM_bExecuteDebug(ctx, store.find("E"), value, &d), nullptr);
    EXPECT_EQ(bytes::get_i32(value, 0), 42);

    // Damaged guards: nothing runs, the value has no type.
    ctx->last_guard = 0;
    // Set to a real type so that the check for 0 shows it being reset. The null answer alone does
    // not prove that a value was produced: the type has to be looked at too.
    d.type = type::I32;
    EXPECT_EQ(VM_bExecuteDebug(ctx, store.find("E"), value, &d), nullptr);
    EXPECT_EQ(d.type, 0);
    // The guard gets its value back so that the fixture takes down an intact context.
    ctx->last_guard = 0xBB;
}

TEST_F(NativeCalls, AnAutomationClientsCallGetsItsResult) {
    store.add(".proc S\n .param A i32\n .param B r8\n VAL A\n VAL B\n ADD\n RETVAL\n END\n.end\n");
    // An integer and a real are added, so the result is a real: 2 + 0.5 = 2.5, delivered in the
    // call record as a VARIANT of type R8.
    win::VARIANT args[2];
    win::VariantInit(&args[0]);
    win::VariantInit(&args[1]);
    args[0].vt = win::vt::I4, args[0].lVal = 2;
    args[1].vt = win::vt::R8, args[1].dblVal = 0.5;
    APPELAUTOMATION call{args, 2, {}};
    VMCONTEXTE* run = VM_pNouveauContexte(nullptr, nullptr, store.find("S"));
    ASSERT_TRUE(run);
    run->frame_mode = -1;
    VM_vPrepareAppelChamp(run, &call);
    EXPECT_EQ(run->automation_call, &call);
    EXPECT_EQ(run->argument_count, 2);
    EXPECT_EQ(VM_pExecuteContexte(run, 0), nullptr);
    ASSERT_EQ(call.result.vt, win::vt::R8);
    EXPECT_EQ(call.result.dblVal, 2.5);

    // An argument the language has no value for: nothing is prepared.
    args[1].vt = win::vt::NULL_;
    run = VM_pNouveauContexte(nullptr, nullptr, store.find("S"));
    ASSERT_TRUE(run);
    // The first argument can still be converted. Comparing the stack pointer with this level shows
    // that a failure on the other leaves nothing behind.
    CELLULEVM* const level = run->sp;
    VM_vPrepareAppelChamp(run, &call);
    EXPECT_EQ(run->automation_call, nullptr);
    EXPECT_EQ(run->argument_count, 0);
    EXPECT_EQ(run->sp, level);
    // This context was never executed, so the test releases it itself.
    VM_bRelacheContexte(run);
}

TEST_F(NativeCalls, OutsideBindingsAreForgottenOncePerBuiltInCall) {
    store.add(".proc PREMIER\n .notfunc\n .local X i32\n .local Y i32\n END\n.end\n"
              ".proc SECOND\n .notfunc\n .local Z i32\n END\n.end\n");
    enter("PREMIER");
    // ctx->locals describes the running procedure, so the records of PREMIER must be taken before
    // SECOND is entered.
    VARIABLEVM* first = ctx->locals.records;
    first[0].flags |= varflag::Outside;
    enter("SECOND");
    VARIABLEVM* second = ctx->locals.records;
    second[0].flags |= varflag::Outside;
    // X and Z are marked as bound outside and Y is not. The addresses are saved because forgetting
    // a binding sets the variable's value to null.
    void* const x = first[0].value;
    void* const y = first[1].value;
    void* const z = second[0].value;
    ASSERT_TRUE(x && y && z);

    VM_vOublieLiaisons(nullptr, nullptr); // no built-in function runs
    EXPECT_EQ(first[0].value, x);
    // The bindings are forgotten only while a function context is set, and the call then clears
    // that context, so a second call would do nothing.
    VM_pSetContexteFonction(ctx);
    VM_vOublieLiaisons(nullptr, nullptr);
    EXPECT_EQ(VM_pContexteFonction(), nullptr);
    EXPECT_EQ(first[0].value, nullptr);
    EXPECT_EQ(first[1].value, y);
    // The marked variables of every active frame are reached, not only those of the innermost one.
    EXPECT_EQ(second[0].value, nullptr);
    // The storage the test gave them goes back before the frames end.
    first[0].value = x;
    second[0].value = z;
    // The mark goes as well, so that the frames end with their variables as they were before the
    // test.
    first[0].flags &= static_cast<std::uint8_t>(~varflag::Outside);
    second[0].flags &= static_cast<std::uint8_t>(~varflag::Outside);
    leave_all();
}

TEST_F(NativeCalls, TheDebuggersAssignmentOfATextToAVariable) {
    auto* storage = static_cast<std::uint8_t*>(win::arena::alloc(16));
    ASSERT_TRUE(storage);
    std::memset(storage, 0, 16);
    // Builds a variable of type t over the shared storage. A `dim` other than zero makes it an
    // array of one dimension with that many elements.
    const auto record = [&](std::uint8_t t, std::uint16_t dim) {
        VARIABLEVM v;
        v.desc.type = static_cast<std::uint8_t>(t | (dim ? 1 << type::DimShift : 0));
        v.desc.dims[0] = dim;
        v.desc.length = t == type::Struct ? 8 : 0;
        v.value = storage;
        return v;
    };
    // A subscript list ends with 65535. Subscripts count from 1, so 2 is inside the array of three
    // elements and 4 is outside.
    const std::uint16_t second[] = {2, 65535}, fourth[] = {4, 65535};
    struct Case {
        VARIABLEVM v;
        const std::uint16_t* subscripts;
        const char* text;
        win::BOOL ok;
        std::int32_t stored; // the first four bytes, or the 16-bit element
    };
    const Case cases[] = {
        {record(type::I32, 0), nullptr, "42", win::TRUE, 42},
        {record(type::I16, 3), second, "7", win::TRUE, 7},
        {record(type::I16, 3), fourth, "7", win::FALSE, 0},
        {record(type::Struct, 0), nullptr, "x", win::FALSE, 0},
        {record(type::NoStorage, 0), nullptr, "1", win::FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::memset(storage, 0, 16);
        EXPECT_EQ(VM_bAffecteElementTexte(ctx, c.v, c.subscripts, c.text), c.ok);
        // The second 16-bit element starts at byte 2, that is (2 - 1) * 2. The refused cases must
        // leave the cleared storage at 0.
        EXPECT_EQ(c.subscripts == second ? bytes::get_i16(storage, 2) : bytes::get_i32(storage, 0), c.stored);
        // A refusal is reported by the return value alone; the context gets no error and the
        // program is not abandoned.
        EXPECT_EQ(ctx->error, nullptr);
        EXPECT_FALSE(VM_bAbandon());
    }
    std::memset(storage, 0, 16);
    ASSERT_EQ(VM_bAffecteElementTexte(ctx, record(type::DynString, 0), nullptr, "salut"), win::TRUE);
    // A dynamic string variable holds a slot that leads to its text. The string is therefore
    // released separately, before the storage that holds the slot.
    char* text = VAL_pChaineDeSlot(storage);
    EXPECT_EQ(std::string(text, VAL_nChaineLongueur(text)), "salut");
    VAL_vChaineLibere(text);
    win::arena::free(storage);
}

} // namespace
} // namespace qx::test
