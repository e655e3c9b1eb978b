// Variables: publication and look-up by name, by-reference parameters, and the
// growable record array.
#include "kit.h"

namespace qx::test {
namespace {

// Follows variables through their lifetime: published by a frame and found by name, passed by
// reference to a callee, and released with the strings they hold. The fixture-based tests run
// whole procedures, while the others call the runtime directly on contexts, record arrays and
// string slots built by hand. The string tests compare the count of live strings before and after,
// so a missed or repeated release shows up as a difference.
class Variables : public VmTest {};

// Q runs after P on purpose: if G outlived P's frame, Q would find it and not fail with the
// unknown identifier error.
TEST_F(Variables, PublishedVariableIsFoundByName) {
    store.add(read_fixture("publics.qxa"));
    RunResult r = run("P");
    EXPECT_EQ(r.state, 0) << r.error_text;
    EXPECT_EQ(r.result.i32(), 5);
    RunResult alone = run("Q");
    EXPECT_EQ(alone.error_id, 2710u) << "the public variable left with P's frame";
    EXPECT_NE(alone.error_text.find("Identificateur inconnu (G)"), std::string::npos) << alone.error_text;
}

TEST_F(Variables, TextByReferenceIsTheCallersVariable) {
    store.add(read_fixture("byref.qxa"));
    RunResult r = run("CALLER");
    EXPECT_EQ(r.state, 0) << r.error_text;
    EXPECT_EQ(r.text, "after") << "by reference the callee wrote the caller's variable";
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "the copy passed by value was freed";
}

TEST_F(Variables, CopyVariableSearchesLocalsThenPublics) {
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(ctx);
    std::int32_t storage = 9;
    VARIABLEVM pub;
    std::strcpy(pub.name, "TOTAL");
    pub.desc.type = type::I32;
    pub.value = &storage;
    VM_vPublieVariable(ctx, pub);
    VMCONTEXTE* child = VM_pNouveauContexte(ctx, nullptr, nullptr);
    VARIABLEVM out;
    EXPECT_TRUE(VM_bCopieVariable(child, "TOTAL", &out)) << "found up the caller chain";
    // The record is copied but its value pointer is not redirected: the copy designates the same
    // storage as the published variable.
    EXPECT_EQ(out.value, &storage);
    EXPECT_FALSE(VM_bCopieVariable(child, "OTHER", &out));
    // The child goes first, since it was created with ctx as its caller.
    VM_bRelacheContexte(child);
    VM_bRelacheContexte(ctx);
}

// Capacity grows in steps of 3, so seven additions take it through 3 and 6 to 9. Record numbers
// start at 1, and adding makes the new record current. Deleting record 2 moves the later ones down
// but leaves the current position at 7 with only six records, so a deletion at 0 fails until
// another record is added.
TEST(RecordArray, GrowsDeletesAndStopsBelow65520) {
    TABLEAUENREG a;
    VAL_vInitTableauEnreg(&a, 8, 3);
    for (std::uint8_t i = 1; i <= 7; ++i) {
        std::uint8_t rec[8] = {i};
        ASSERT_TRUE(VAL_bAjouteCopieEnreg(&a, rec));
    }
    EXPECT_EQ(a.count, 7);
    EXPECT_EQ(a.capacity, 9);
    EXPECT_EQ(a.current, 7);
    EXPECT_TRUE(VAL_bSupprimeEnreg(&a, 2));
    EXPECT_EQ(*static_cast<std::uint8_t*>(VAL_pEnreg(&a, 2)), 3);
    EXPECT_FALSE(VAL_bSupprimeEnreg(&a, 0)) << "the current position (7) is past the count";
    std::uint8_t last[8] = {42};
    ASSERT_TRUE(VAL_bAjouteCopieEnreg(&a, last));
    EXPECT_TRUE(VAL_bSupprimeEnreg(&a, 0)) << "0 is the current position, the record just added";
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(*static_cast<std::uint8_t*>(VAL_pEnreg(&a, 6)), 7);
    EXPECT_FALSE(VAL_bSupprimeEnreg(&a, 7));
    // Trims the spare capacity to the record count, from 9 to 6; with no records left it frees the
    // block, as checked further down.
    VAL_vAjusteTableauEnreg(&a);
    EXPECT_EQ(a.capacity, 6);
    TABLEAUENREG big;
    VAL_vInitTableauEnreg(&big, 1000, 1);
    for (int i = 0; i < 65; ++i)
        ASSERT_TRUE(VAL_bAgranditTableauEnreg(&big)) << "65000 bytes are allowed, at " << i;
    EXPECT_FALSE(VAL_bAgranditTableauEnreg(&big)) << "66000 bytes reach the limit";
    // The refused growth leaves the capacity as it was.
    EXPECT_EQ(big.capacity, 65);
    while (a.count)
        VAL_bSupprimeEnreg(&a, 1);
    VAL_vAjusteTableauEnreg(&a);
    EXPECT_EQ(a.block, nullptr);
    // Growing big raised its capacity but added no record, so adjusting it releases the block.
    VAL_vAjusteTableauEnreg(&big);
    EXPECT_EQ(big.block, nullptr);
}

// The release covers all three elements of the array and also clears their slots, so a second
// release would find no string to free again.
TEST(Value, FreeStringsOfAnArray) {
    std::uint8_t slots[12] = {};
    for (int i = 0; i < 3; ++i)
        VAL_vChaineVersSlot(slots + 4 * i, VAL_pChaineAlloue(nullptr, "abc", 3, false));
    // Counted once the three strings exist, so the expected drop is exactly 3.
    const std::size_t live = VAL_nNbChainesVivantes();
    TypeDescriptor d;
    d.type = type::DynString | 0x40;
    d.dims[0] = 3;
    VM_vLibereChaines(slots, d);
    EXPECT_EQ(VAL_nNbChainesVivantes(), live - 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(VAL_pChaineDeSlot(slots + 4 * i), nullptr);
}

} // namespace
} // namespace qx::test
