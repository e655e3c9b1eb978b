// The interpreter's side of built-in function calls: the argument scratch,
// text lengths by type, and the limits of opcode 148.
#include "kit.h"

#include "language/registry/builtin_call.h"
#include "language/vm/errors.h"

#include <cstring>

namespace qx::test {
namespace {

class BuiltinCall : public VmTest {};

TEST_F(BuiltinCall, ScratchTakesAtLeastFiftyBytesAndGrowsKeepingItsBytes) {
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(ctx);
    ScratchBlock& s = ctx->scratch;
    EXPECT_EQ(s.capacity, 500);
    std::uint8_t* a = VM_pAlloueScratch(ctx, s, 3);
    EXPECT_EQ(a, s.block);
    std::memcpy(a, "abc", 3);
    EXPECT_EQ(VM_pAlloueScratch(ctx, s, 10) - s.block, 50) << "a small request takes 50 bytes";
    EXPECT_EQ(VM_pAlloueScratch(ctx, s, 400) - s.block, 100);
    EXPECT_EQ(s.used, 500);
    EXPECT_EQ(s.capacity, 500) << "an exact fit does not grow";
    // Full: it grows to the bytes used plus 1024, and the bytes taken stay.
    EXPECT_EQ(VM_pAlloueScratch(ctx, s, 1) - s.block, 500);
    EXPECT_EQ(s.capacity, 1524);
    EXPECT_EQ(std::memcmp(s.block, "abc", 3), 0);
    // A request larger than the growth step grows by the request.
    EXPECT_EQ(VM_pAlloueScratch(ctx, s, 5000) - s.block, 550);
    EXPECT_EQ(s.capacity, 5550);
    // Never beyond 65535 bytes.
    EXPECT_EQ(VM_pAlloueScratch(ctx, s, 59985) - s.block, 5550);
    EXPECT_EQ(s.used, 65535);
    EXPECT_EQ(s.capacity, 65535);
    EXPECT_TRUE(boxes.empty());
    // Then the scratch is exhausted: 2604 for the call of a built-in function.
    EXPECT_THROW(VM_pAlloueScratch(ctx, s, 1), VmAbandon);
    ASSERT_TRUE(ctx->error);
    EXPECT_EQ(ctx->error->message_id, msg::PasAssezDeMemoire);
    EXPECT_NE(ctx->error->pszTexteComplet().find("l'appel d'une fonction standard"), std::string::npos);
    EXPECT_EQ(s.used, 65535);
    VM_bRelacheContexte(ctx);
}

TEST_F(BuiltinCall, TextLengthsByType) {
    struct Case {
        std::uint8_t type;
        std::uint16_t length;
        const char* bytes;
        std::uint16_t expected;
    } cases[] = {
        {type::Fixed, 5, "ab\0de", 5},  // the descriptor's length
        {type::LenLed, 10, "\x03xyzw", 3}, // the length byte
        {type::LenLed, 3, "\x09xyzw", 2},  // at most the capacity - 1
        {type::ZText, 10, "hello\0xx", 5},  // up to the end byte
        {type::ZText, 3, "hello", 3},       // within the capacity
    };
    for (const Case& c : cases) {
        TypeDescriptor d;
        d.type = c.type;
        d.length = c.length;
        EXPECT_EQ(VM_nTailleScratch(c.bytes, d), c.expected) << int(c.type) << " " << c.length;
    }
    TypeDescriptor dyn;
    dyn.type = type::DynString;
    std::uint8_t slot[4] = {};
    EXPECT_EQ(VM_nTailleScratch(slot, dyn), 0) << "a null string";
    char* s = VAL_pChaineAlloue(nullptr, "quatre", 6, false);
    VAL_vChaineVersSlot(slot, s);
    EXPECT_EQ(VM_nTailleScratch(slot, dyn), 6);
    VAL_vChaineLibere(s);
}

// A call of `count` arguments, then the function's result taken or dropped.
std::string call_listing(int count, const char* after) {
    std::string l = ".proc P\n";
    for (int i = 0; i < count; ++i)
        l += " PUSHI32 " + std::to_string(i) + "\n";
    l += " CALLF 1:1, " + std::to_string(count) + "\n " + after + "\n PUSHI32 7\n RETVAL\n END\n.end\n";
    return l;
}

TEST_F(BuiltinCall, AtMostFiftyArguments) {
    store.add(call_listing(50, "NORESULT"));
    RunResult r = run("P");
    EXPECT_EQ(r.error_id, 0u) << r.error_text;
    EXPECT_EQ(r.result.i32(), 7) << "the arguments were taken off the stack";
    store.clear();
    store.add(call_listing(51, "NORESULT"));
    r = run("P");
    EXPECT_EQ(r.error_id, msg::TropDeParametres);
    EXPECT_NE(r.error_text.find("Trop de param\350tres envoy\351s"), std::string::npos) << r.error_text;
    EXPECT_NE(r.error_text.find("l'appel d'une fonction standard"), std::string::npos) << r.error_text;
}

TEST_F(BuiltinCall, NoResultGivenIsRefusedByResult) {
    store.add(call_listing(2, "RESULT\n DROP"));
    RunResult r = run("P");
    EXPECT_EQ(r.error_id, msg::PasDeResultat);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

} // namespace
} // namespace qx::test
