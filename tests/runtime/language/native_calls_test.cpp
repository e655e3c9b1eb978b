// Native entries of the interpreter: the running procedure's name and the
// call stack's names as the debugger asks for them, and native arguments.
#include "kit.h"

#include "language/vm/vm.h"

#include <cstring>
#include <string>

namespace qx::test {
namespace {

class NativeCalls : public ContextTest {
protected:
    // P calls Q: the frames are set up as the calls make them, nothing runs.
    void enter(const char* name) {
        ctx->push_result_target(nullptr);
        VM_vAppel(ctx, store.find(name), nullptr, entered_++ ? 0 : -1, 0, 0);
    }
    void leave_all() {
        while (entered_--)
            VM_vRetour(ctx, false);
    }
    int entered_ = 0;
};

TEST_F(NativeCalls, ProcedureNameAndCallStack) {
    EXPECT_STREQ(VM_pszGetNomProcedure(ctx), "<NULL>");
    char empty[8] = "x";
    VM_vGetPileAppels(ctx, empty, sizeof empty);
    EXPECT_STREQ(empty, "");

    store.add(".proc PREMIER\n .notfunc\n END\n.end\n.proc SECOND\n .notfunc\n END\n.end\n");
    enter("PREMIER");
    enter("SECOND");
    EXPECT_STREQ(VM_pszGetNomProcedure(ctx), "SECOND");
    EXPECT_EQ(VM_nGetPosition(ctx), 0);
    struct Case {
        std::size_t size;
        const char* text;
    };
    // "SECOND\r\n" takes 8 bytes, "PREMIER\r\n" 9 more.
    const Case cases[] = {{100, "SECOND\r\nPREMIER"}, {17, "SECOND\r\nPREMIER"}, {16, "SECOND"},
                          {8, "SECOND"},           {7, ""},                  {1, ""}};
    for (const Case& c : cases) {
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
    EXPECT_EQ(VM_nSetNbParametres(ctx, 0), 2);
    CELLULEVM* cells = ctx->cells(2);
    EXPECT_EQ(cells[0].type_word(), type::I32);
    EXPECT_EQ(cells[0].i32(), -7);
    ASSERT_EQ(cells[1].type_word(), type::DynString);
    EXPECT_EQ(std::string(cells[1].string(), VAL_nChaineLongueur(cells[1].string())), "texte");
    ctx->drop_to(ctx->floor());
    EXPECT_EQ(VM_nTailleVariable(), 49);
}

} // namespace
} // namespace qx::test
