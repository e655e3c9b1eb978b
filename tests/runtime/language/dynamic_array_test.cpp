// Dynamic arrays: layout and element addresses, refused sizes, resizing that
// keeps elements in place, strings given back, liveness by registry and the
// shut-down report of arrays never freed.
#include "kit.h"

#include "language/values/conversions.h"
#include "language/values/dynamic_array.h"
#include "language/vm/errors.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstring>

namespace qx::test {
namespace {

// Takes dynamic arrays through their whole life: created with a number of dimensions, sized,
// addressed by index, resized and released. make_i32 creates and sizes in one go, at turns indexes
// into an element pointer, and free_array ends the life in two steps. The tests on refusals and
// strings call the VAL_ functions directly, as they need other element types or the state between
// two steps. Elements lie row after row in one block, and a registry looked up by handle decides
// whether an array is still valid.
class DynArray : public ContextTest {
protected:
    // The number of sizes sets the number of dimensions. The checks in here record a failure
    // without stopping the test, so a failed creation comes back as null and tests that use the
    // pointer assert it first.
    CTableauDynamique* make_i32(std::vector<std::int32_t> sizes) {
        CTableauDynamique* a = VAL_pCreeTableau(type::I32, 0, static_cast<std::uint32_t>(sizes.size()), true);
        EXPECT_TRUE(a);
        if (a) {
            EXPECT_EQ(VAL_bAlloueElements(a, ctx, sizes.data()), DimTableau::Ok);
        }
        return a;
    }
    // On a refused look-up p stays null and the test still goes on, so pass only indexes in range:
    // callers dereference the result at once.
    std::int32_t* at(CTableauDynamique* a, std::vector<std::uint32_t> idx) {
        void* p = nullptr;
        EXPECT_EQ(VAL_nAdresseElement(a, idx.data(), static_cast<std::uint32_t>(idx.size()), &p), 0);
        return static_cast<std::int32_t*>(p);
    }
    // The elements go first, because releasing them works through the array that the second call
    // deletes.
    void free_array(CTableauDynamique* a) {
        VAL_vLibereElements(a, ctx);
        VAL_vDetruitTableau(a);
    }
};

TEST_F(DynArray, AddressesOfA3x4Array) {
    CTableauDynamique* a = make_i32({3, 4});
    ASSERT_TRUE(a);
    // Strides count elements, not bytes. The last index moves by 1 and the first by a whole row of
    // 4, so {2, 3} is element 2 * 4 + 3 = 11, at byte 44.
    EXPECT_EQ(a->strides[0], 4u);
    EXPECT_EQ(a->strides[1], 1u);
    EXPECT_EQ(VAL_nNbElements(a), 12u);
    struct Case {
        std::vector<std::uint32_t> idx;
        int answer;
        std::ptrdiff_t offset; // elements from the first, when answer is 0
    };
    // Answer 1 is an index out of range, 2 too many indexes, 3 too few. {0, 4} shows why each
    // index is checked against its own dimension: its offset would be 4, inside the block, but
    // that element is {1, 0}.
    const Case cases[] = {
        {{0, 0}, 0, 0},
        {{2, 3}, 0, 11},
        {{1, 2}, 0, 6},
        {{0, 4}, 1, 0},
        {{3, 0}, 1, 0},
        {{0, static_cast<std::uint32_t>(-1)}, 1, 0}, // a negative index is a huge unsigned one
        {{0, 0, 0}, 2, 0},
        {{0}, 3, 0},
    };
    for (const Case& c : cases) {
        // Neither null nor a real address, so that any write by a refused look-up shows.
        void* p = reinterpret_cast<void*>(1);
        const int answer = VAL_nAdresseElement(a, c.idx.data(), static_cast<std::uint32_t>(c.idx.size()), &p);
        EXPECT_EQ(answer, c.answer) << "case with " << c.idx.size() << " indexes, offset " << c.offset;
        if (answer == 0)
            EXPECT_EQ(static_cast<std::uint8_t*>(p) - a->elements, c.offset * 4);
        else
            EXPECT_EQ(p, reinterpret_cast<void*>(1)) << "a refused look-up changes nothing";
    }
    free_array(a);
}

TEST_F(DynArray, RefusedShapesAndSizes) {
    EXPECT_EQ(VAL_pCreeTableau(type::I32, 0, 0, true), nullptr) << "no dimension";
    EXPECT_EQ(VAL_pCreeTableau(type::I32, 0, 11, true), nullptr) << "more than ten dimensions";
    EXPECT_EQ(VAL_pCreeTableau(type::Struct, 0, 1, true), nullptr) << "element without storage size";
    EXPECT_EQ(VAL_pCreeTableau(type::Object, 0, 1, true), nullptr) << "objects wait for the class layer";

    struct Case {
        std::vector<std::int32_t> sizes;
        DimTableau result;
        std::uint32_t error;
    };
    // Every case gives the same BadSize, so VAL_nErreurDimension has to look at the sizes again to
    // tell a negative one from a product that is too large. 65536 * 65536 would wrap to 0 in 32
    // bits and pass for an empty array. The last case is 16385 * 16384 = 268451840 elements, 16384
    // more than 2^28.
    const Case cases[] = {
        {{-1, 4}, DimTableau::BadSize, msg::IndiceHorsBornes},
        {{3, INT32_MIN}, DimTableau::BadSize, msg::IndiceHorsBornes},
        {{65536, 65536}, DimTableau::BadSize, msg::PasAssezDeMemoire},     // 2^32 elements overflow 32 bits
        {{INT32_MAX, INT32_MAX}, DimTableau::BadSize, msg::PasAssezDeMemoire},
        {{(1 << 14) + 1, 1 << 14}, DimTableau::BadSize, msg::PasAssezDeMemoire}, // just above the cap
    };
    for (const Case& c : cases) {
        CTableauDynamique* a = VAL_pCreeTableau(type::I32, 0, 2, true);
        ASSERT_TRUE(a);
        EXPECT_EQ(VAL_bAlloueElements(a, ctx, c.sizes.data()), c.result) << c.sizes[0] << " x " << c.sizes[1];
        EXPECT_EQ(VAL_nErreurDimension(c.result, c.sizes.data(), 2), c.error) << c.sizes[0] << " x " << c.sizes[1];
        EXPECT_EQ(a->elements, nullptr);
        EXPECT_EQ(a->sizes[0], 0u) << "a refused sizing leaves the array empty";

        // The same sizes refused by a resize leave the elements as they were.
        const std::int32_t two[] = {2, 2};
        ASSERT_EQ(VAL_bAlloueElements(a, ctx, two), DimTableau::Ok);
        void* p = nullptr;
        const std::uint32_t last[] = {1, 1};
        ASSERT_EQ(VAL_nAdresseElement(a, last, 2, &p), 0);
        bytes::put_i32(p, 0, 77);
        EXPECT_EQ(VAL_bRedimensionneTableau(a, ctx, c.sizes.data()), c.result);
        EXPECT_EQ(a->sizes[0], 2u);
        EXPECT_EQ(a->sizes[1], 2u);
        // The address is looked up again instead of reusing p, so the check holds for the array's
        // present block. {1, 1} is element 1 * 2 + 1 = 3, the last of the four.
        ASSERT_EQ(VAL_nAdresseElement(a, last, 2, &p), 0);
        EXPECT_EQ(bytes::get_i32(p, 0), 77);
        free_array(a);
    }
}

TEST_F(DynArray, ResizeKeepsElementsInPlace) {
    CTableauDynamique* a = make_i32({3, 4});
    ASSERT_TRUE(a);
    // Each element gets its own nonzero value, 1 to 4, 11 to 14 and 21 to 24, so a misplaced
    // element cannot pass for the right one, nor for a zeroed one.
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < 4; ++j)
            *at(a, {i, j}) = static_cast<std::int32_t>(10 * i + j + 1);
    // 2 x 6 has 12 elements just as 3 x 4 has, so equal totals must not be taken for an unchanged
    // layout: {1, 0} has to move from offset 4 to offset 6.
    const std::int32_t sizes[] = {2, 6};
    ASSERT_EQ(VAL_bRedimensionneTableau(a, ctx, sizes), DimTableau::Ok);
    EXPECT_EQ(a->strides[0], 6u);
    EXPECT_EQ(VAL_nNbElements(a), 12u);
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t j = 0; j < 6; ++j)
            EXPECT_EQ(*at(a, {i, j}), j < 4 ? static_cast<std::int32_t>(10 * i + j + 1) : 0) << i << "," << j;
    void* p = nullptr;
    const std::uint32_t gone[] = {2, 0};
    EXPECT_EQ(VAL_nAdresseElement(a, gone, 2, &p), 1) << "row 2 is gone";

    // Growing back: the kept elements stay, row 2 comes back zero.
    const std::int32_t back[] = {3, 4};
    ASSERT_EQ(VAL_bRedimensionneTableau(a, ctx, back), DimTableau::Ok);
    // This element moved twice: offset 7 in 3 x 4, 9 in 2 x 6, then 7 again. {2, 3} held 24 before
    // row 2 was dropped, so the zero below proves that the old value does not return.
    EXPECT_EQ(*at(a, {1, 3}), 14);
    EXPECT_EQ(*at(a, {2, 3}), 0);
    free_array(a);
}

TEST_F(DynArray, StringsAreGivenBackOnShrinkAndRelease) {
    CTableauDynamique* a = VAL_pCreeTableau(type::DynString, 0, 1, false);
    ASSERT_TRUE(a);
    const std::int32_t four[] = {4};
    ASSERT_EQ(VAL_bAlloueElements(a, ctx, four), DimTableau::Ok);
    EXPECT_EQ(a->element_size, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (i == 1)
            continue; // a null string
        void* p = nullptr;
        ASSERT_EQ(VAL_nAdresseElement(a, &i, 1, &p), 0);
        // The slot now owns the string. The test frees none of them itself; the resize and the
        // release must do it.
        VAL_vChaineVersSlot(p, VAL_pChaineAlloue(ctx, "abc", 3, false));
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start + 3);
    const std::int32_t two[] = {2};
    ASSERT_EQ(VAL_bRedimensionneTableau(a, ctx, two), DimTableau::Ok);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start + 1) << "elements 2 and 3 gave their strings back";
    void* p = nullptr;
    const std::uint32_t first = 0;
    ASSERT_EQ(VAL_nAdresseElement(a, &first, 1, &p), 0);
    EXPECT_EQ(std::string(VAL_pChaineDeSlot(p), 3), "abc") << "the kept string moved with its element";
    free_array(a);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DynArray, LivenessComesFromTheRegistry) {
    // A size of 0 is accepted, unlike a negative one, but gives no block. A null elements pointer
    // is therefore no sign of a dead array.
    CTableauDynamique* empty = make_i32({0, 5});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->elements, nullptr);
    EXPECT_EQ(VAL_nNbElements(empty), 0u);
    const std::uint32_t handle = win::arena::slot_of(empty);
    EXPECT_EQ(VAL_pTableauVivant(handle), empty) << "an array of zero elements is valid";

    CTableauDynamique* a = make_i32({2});
    ASSERT_TRUE(a);
    // Taken while the array exists, so that the handle can still be tried after the deletion
    // without touching the pointer.
    const std::uint32_t a_handle = win::arena::slot_of(a);
    EXPECT_EQ(VAL_pTableauVivant(a_handle), a);
    VAL_vLibereElements(a, ctx);
    EXPECT_EQ(a->marker, kTableauLibere);
    EXPECT_EQ(VAL_pTableauVivant(a_handle), nullptr) << "released elements: no longer valid";
    VAL_vDetruitTableau(a);
    EXPECT_EQ(VAL_pTableauVivant(a_handle), nullptr) << "a deleted array is refused without reading it";
    EXPECT_EQ(VAL_pTableauVivant(a_handle), nullptr) << "a second free finds nothing";
    EXPECT_EQ(VAL_pTableauVivant(0), nullptr);
    EXPECT_EQ(VAL_pTableauVivant(handle + 4), nullptr) << "an address inside an array is no array";
    EXPECT_EQ(VAL_nNbTableauxVivants(), 1u);
    free_array(empty);
    EXPECT_EQ(VAL_nNbTableauxVivants(), 0u);
}

TEST_F(DynArray, ArraysLeftAtTheEndAreReportedInTestMode) {
    // The pointers are dropped on purpose: the shut-down below must find both arrays through the
    // registry.
    make_i32({3});
    make_i32({1, 1});
    VAL_vSetModeTest(true);
    VAL_vFinTableaux(false);
    VAL_vSetModeTest(false);
    ASSERT_EQ(boxes.size(), 1u);
    // The expected text is in single bytes, where octal 351 is an accented e in Latin-1.
    EXPECT_EQ(boxes[0].text, "2 tableau(x) dynamique(s) non lib\351r\351(s)");
    EXPECT_EQ(boxes[0].caption, "Q-Langage");
    EXPECT_EQ(VAL_nNbTableauxVivants(), 0u);

    // Outside test mode and when abandoning, nothing is shown.
    ASSERT_TRUE(VAL_bInitTableaux());
    // Shut-down closes the registry, so it is opened again before each further array is made.
    make_i32({1});
    VAL_vFinTableaux(false);
    ASSERT_TRUE(VAL_bInitTableaux());
    make_i32({1});
    VAL_vSetModeTest(true);
    VAL_vFinTableaux(true);
    VAL_vSetModeTest(false);
    // Still the one box from the first shut-down; the two later ones added none.
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(VAL_bInitTableaux());
}

} // namespace
} // namespace qx::test
