// Type codes and sizes, element addresses, variable records, the line table
// and the stack sizes.
#include "kit.h"

#include <cstring>

namespace qx::test {
namespace {

// Checks the storage arithmetic of the runtime on hand-made records: type sizes, element counts
// and addresses, the 49-byte variable record, stack sizes and the line table. The value tests need
// no running procedure, since they build descriptors and records in memory and compare results
// with figures worked out by hand. The line table tests assemble a small listing and load it
// first, because the look-ups take a loaded block. In a descriptor, the bits 0x40, 0x80 and 0xC0
// added to a type mean one, two and three dimensions, and unused dimensions stay 0.
TypeDescriptor desc(std::uint8_t t, std::uint16_t len = 0, std::uint16_t d1 = 0, std::uint16_t d2 = 0,
                    std::uint16_t d3 = 0, std::uint8_t ext = 0) {
    TypeDescriptor d;
    d.type = t;
    d.ext = ext;
    d.length = len;
    d.dims[0] = d1;
    d.dims[1] = d2;
    d.dims[2] = d3;
    return d;
}

// An array's size is the element size times its dimensions: R8 of 3 by 4 gives 8 * 12 = 96. With
// the element flag set, the same ten-item I32 array gives 4 in place of 40. A by-reference I16
// takes 4 bytes, the size of the reference and not of the value. The capped case would need 100 *
// 27000 = 2700000 bytes.
TEST(Value, Sizes) {
    struct Case {
        TypeDescriptor d;
        bool element;
        std::uint16_t size;
    } cases[] = {
        {desc(type::I16), false, 2},
        {desc(type::Currency), false, 10},
        {desc(type::Field), false, 10},
        {desc(type::Fixed, 13), false, 13},
        {desc(type::Struct, 300), false, 300},
        {desc(type::I16 | type::ByRef), false, 4},
        {desc(type::I32 | 0x40, 0, 10), false, 40},
        {desc(type::I32 | 0x40, 0, 10), true, 4},
        {desc(type::R8 | 0x80, 0, 3, 4), false, 96},
        {desc(type::Fixed | 0xC0, 100, 30, 30, 30), false, 65535}, // capped
        {desc(type::Object, 0, 0, 0, 0, 1), false, 4},             // a dynamic reference
        {desc(type::DynArray), false, 4},
        {desc(type::NoStorage), false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VAL_nTaille(c.d, c.element, nullptr), c.size) << int(c.d.type) << "/" << c.d.length;
    EXPECT_EQ(VAL_nNbElements(desc(type::I16)), 1);
    EXPECT_EQ(VAL_nNbElements(desc(type::I16 | 0xC0, 0, 2, 3, 4)), 24);
    // Unlike the size, the count is not capped but wraps to 16 bits: 300 * 300 = 90000 becomes
    // 24464.
    EXPECT_EQ(VAL_nNbElements(desc(type::I16 | 0x80, 0, 300, 300)), static_cast<std::uint16_t>(90000));
}

// Subscripts start at 1 and the last one varies fastest. For (2,3) in a 3 by 4 array, one full row
// of 4 plus 2 gives element 6, at byte 12. A subscript outside its range, or a number of
// subscripts other than the number of dimensions, gives null.
TEST(Value, ElementAddresses) {
    std::uint8_t storage[3 * 4 * 2] = {};
    VARIABLEVM v;
    v.desc = desc(type::I16 | 0x80, 0, 3, 4);
    v.value = storage;
    auto at = [&](std::initializer_list<std::uint16_t> s) {
        // 65535 ends the list. The array starts filled with it, so up to three subscripts can be
        // written and a terminator still follows them.
        std::uint16_t sub[4] = {65535, 65535, 65535, 65535};
        std::size_t i = 0;
        for (auto x : s)
            sub[i++] = x;
        return VM_pGetAdresseElement(v, sub);
    };
    EXPECT_EQ(at({1, 1}), storage);
    EXPECT_EQ(at({2, 3}), storage + ((1 * 4) + 2) * 2);
    EXPECT_EQ(at({3, 4}), storage + 11 * 2);
    EXPECT_EQ(at({0, 1}), nullptr);
    EXPECT_EQ(at({4, 1}), nullptr);
    EXPECT_EQ(at({1}), nullptr) << "a missing subscript";
    EXPECT_EQ(at({1, 1, 1}), nullptr) << "one subscript too many";
    // Without a subscript list the result is the start of the whole array.
    EXPECT_EQ(VM_pGetAdresseElement(v, nullptr), storage);
    VARIABLEVM scalar;
    scalar.desc = desc(type::I32);
    scalar.value = storage;
    std::uint16_t one[2] = {1, 65535};
    // A scalar accepts no subscript, not even 1.
    EXPECT_EQ(VM_pGetAdresseElement(scalar, one), nullptr);
}

// The record is filled with letters, so no zero byte ends the 34-byte name field. Reading must
// supply the terminator itself, which leaves 33 characters.
TEST(Value, VariableRecordBytes) {
    std::uint8_t rec[49];
    for (int i = 0; i < 49; ++i)
        rec[i] = static_cast<std::uint8_t>(0x41 + i % 26);
    VARIABLEVM v = VARIABLEVM::read(rec);
    EXPECT_EQ(std::strlen(v.name), 33u) << "the name is always terminated";
    EXPECT_EQ(v.desc.type, rec[34]);
    EXPECT_EQ(v.desc.dims[2], rec[42] | rec[43] << 8);
    EXPECT_EQ(v.file_slot, bytes::get_u32(rec, 44));
    EXPECT_EQ(v.flags, rec[48]);
    std::uint8_t out[49];
    v.write(out);
    // Compares only the 15 bytes from the type onwards, because the last byte of the name was
    // replaced by the terminator on reading.
    EXPECT_EQ(std::memcmp(out + 34, rec + 34, 15), 0);
}

// The array holds X twice, and the later record must hide the earlier one.
TEST(Value, LookupFindsTheLastDeclaration) {
    VARIABLEVM recs[3];
    std::strcpy(recs[0].name, "X");
    std::strcpy(recs[1].name, "Y");
    std::strcpy(recs[2].name, "X");
    EXPECT_EQ(VM_pChercheVariable("X", recs, 3), &recs[2]);
    EXPECT_EQ(VM_pChercheVariable("Y", recs, 3), &recs[1]);
    EXPECT_EQ(VM_pChercheVariable("Z", recs, 3), nullptr);
}

// The expected pairs fit setting / 20 - 30 and setting / 2 - 54: 20000 gives 970 and 9946.
// Settings of 100 and 70000 are not brought to the nearest limit; they give the same sizes as
// 7000.
TEST(Value, StackSizesFromTheSetting) {
    struct Case {
        std::uint32_t setting;
        std::uint16_t n1, n2;
    } cases[] = {{7000, 320, 3446}, {100, 320, 3446}, {70000, 320, 3446}, {65520, 3246, 32706}, {20000, 970, 9946}};
    for (const auto& c : cases) {
        std::uint16_t n1, n2;
        VM_vTaillesPile(c.setting, n1, n2);
        EXPECT_EQ(n1, c.n1) << c.setting;
        EXPECT_EQ(n2, c.n2) << c.setting;
    }
}

TEST(LineTable, Lookups) {
    auto bytes = assemble_one(".proc P\n .notfunc\n .line 10\n PUSHI32 1\n .line 20\n DROP\n"
                              " .line 30\n PUSHI32 2\n DROP\n END\n.end\n");
    auto block = VM_pChargeProcedure(bytes.data(), bytes.size());
    ASSERT_TRUE(block);
    std::uint16_t first = 0, last = 0;
    EXPECT_EQ(VM_nLigneDeOffset(block.get(), 0, &first, &last), 10);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(VM_nLigneDeOffset(block.get(), 5, &first, &last), 20);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(VM_nLigneDeOffset(block.get(), 9, &first, &last), 30);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 65535);
    EXPECT_EQ(VM_nLigneEnregistrement(block.get(), 2), 5);
    // A record number past the table gives the offset of the last record.
    EXPECT_EQ(VM_nLigneEnregistrement(block.get(), 99), 6);
    auto none = assemble_one(".proc Q\n .notfunc\n END\n.end\n");
    auto plain = VM_pChargeProcedure(none.data(), none.size());
    // With no line table the line is 0 and the range covers all offsets, so both outputs are
    // written here too.
    EXPECT_EQ(VM_nLigneDeOffset(plain.get(), 0, &first, &last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 65535);
    EXPECT_EQ(VM_nLigneEnregistrement(plain.get(), 1), 0);
}

TEST(LineTable, OffsetBeforeTheFirstRecordTakesTheFirst) {
    auto bytes = assemble_one(".proc P\n .notfunc\n PUSHI32 1\n .line 7\n DROP\n .line 8\n END\n.end\n");
    auto block = VM_pChargeProcedure(bytes.data(), bytes.size());
    ASSERT_TRUE(block);
    EXPECT_EQ(VM_nLigneDeOffset(block.get(), 2, nullptr, nullptr), 7);
}

} // namespace
} // namespace qx::test
