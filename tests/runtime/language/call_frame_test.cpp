// The call frame's byte layout, its result setters and argument helpers.
#include "language/registry/call_frame.h"

#include "language/values/value.h"
#include "layer/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx {
namespace {

struct Frame {
    explicit Frame(std::uint16_t n) : f(QRINTERF_pCreeCadre(n)) {}
    ~Frame() { QRINTERF_vLibereCadre(f); }
    CADREAPPEL* f;
};

TEST(CallFrame, LayoutIsByteExact) {
    Frame fr(3);
    CADREAPPEL* f = fr.f;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bytes::get_u16(f->b, 0), 95);
    EXPECT_EQ(bytes::get_u16(f->b, 4), 3);
    EXPECT_EQ(bytes::get_i32(f->b, 43), -1);
    // The arrays are reached through the 32-bit slots at 6, 10, 14 and 35.
    auto* values = win::arena::ptr_as<std::uint8_t>(bytes::get_u32(f->b, 6));
    auto* types = win::arena::ptr_as<std::uint8_t>(bytes::get_u32(f->b, 10));
    auto* lengths = win::arena::ptr_as<std::uint8_t>(bytes::get_u32(f->b, 14));
    auto* marks = win::arena::ptr_as<std::uint8_t>(bytes::get_u32(f->b, 35));
    auto* result = win::arena::ptr_as<std::uint8_t>(bytes::get_u32(f->b, 23));
    ASSERT_TRUE(values && types && lengths && marks && result);
    EXPECT_EQ(bytes::get_u32(values, 0), bytes::get_u32(f->b, 23)); // slot 0 is the result buffer
    EXPECT_EQ(bytes::get_u16(lengths, 0), 50);
    EXPECT_EQ(bytes::get_u32(f->b, 27), 50u);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(marks[i], 'N');
    std::uint8_t* arg = static_cast<std::uint8_t*>(win::arena::alloc(4));
    bytes::put_i32(arg, 0, -9);
    ASSERT_TRUE(QRINTERF_bSetParametre(f, 2, arg, type::I32, 4));
    EXPECT_EQ(bytes::get_u32(values, 8), win::arena::slot_of(arg));
    EXPECT_EQ(types[2], type::I32);
    EXPECT_EQ(bytes::get_u16(lengths, 4), 4);
    EXPECT_EQ(QRINTERF_pParametre(f, 2), arg);
    EXPECT_FALSE(QRINTERF_bSetParametre(f, 4, arg, type::I32, 4));
    win::arena::free(arg);
    // Status word, error code and the window handle field.
    EXPECT_TRUE(QRINTERF_bSetStatut(f, 0x100));
    EXPECT_EQ(QRINTERF_nGetStatut(f), 0x100);
    EXPECT_EQ(bytes::get_u16(win::arena::ptr_of(bytes::get_u32(f->b, 18)), 0), 0x100);
    EXPECT_FALSE(QRINTERF_bSetErreur(f, 4321));
    EXPECT_EQ(bytes::get_u32(f->b, 39), 4321u);
    EXPECT_EQ(QRINTERF_pCreeCadre(51), nullptr); // more than 50 arguments
}

TEST(CallFrame, SettersFollowTheExpectedKind) {
    Frame fr(1);
    CADREAPPEL* f = fr.f;
    auto* result = win::arena::ptr_as<std::uint8_t>(bytes::get_u32(f->b, 23));
    f->b[22] = kind::Short;
    EXPECT_FALSE(QRINTERF_bRenvoieLong(f, 5)); // refused: the frame stays
    EXPECT_EQ(bytes::get_u32(f->b, 31), 0u);
    EXPECT_TRUE(QRINTERF_bRenvoieEntier(f, 0xFFFE));
    EXPECT_EQ(bytes::get_u16(result, 0), 0xFFFE);
    EXPECT_EQ(bytes::get_u32(f->b, 31), 2u);
    f->b[22] = kind::AnyResult;
    EXPECT_TRUE(QRINTERF_bRenvoieBooleen(f, 7));
    EXPECT_EQ(f->b[22], kind::Boolean);
    EXPECT_EQ(bytes::get_u16(result, 0), 1);
    f->b[22] = kind::AnyOrNone;
    double d = 2.5;
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    EXPECT_TRUE(QRINTERF_bRenvoieReel(f, static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)));
    EXPECT_EQ(bytes::get_f64(result), 2.5);
    EXPECT_EQ(f->b[22], kind::Real);
    f->b[22] = kind::Value;
    EXPECT_TRUE(QRINTERF_bRenvoieType7(f, 77));
    EXPECT_EQ(f->b[22], kind::Value);
    f->b[22] = kind::Currency;
    const std::uint8_t cur[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    EXPECT_TRUE(QRINTERF_bRenvoieMonetaire(f, cur));
    EXPECT_EQ(0, std::memcmp(result, cur, 10));
    EXPECT_EQ(bytes::get_u32(f->b, 31), 10u);
    // A text longer than the capacity is cut and still ends with a zero byte.
    f->b[22] = kind::Text;
    const std::string longer(80, 'z');
    EXPECT_TRUE(QRINTERF_bRenvoieChaine(f, longer.c_str(), -1));
    EXPECT_EQ(bytes::get_u32(f->b, 31), 50u);
    EXPECT_EQ(result[50], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result)), std::string(50, 'z'));
    EXPECT_TRUE(QRINTERF_bRenvoieChaine(f, nullptr, 5));
    EXPECT_EQ(bytes::get_u32(f->b, 31), 0u);
    EXPECT_EQ(result[0], 0);
    EXPECT_TRUE(QRINTERF_bRenvoieChaine(f, "abcdef", 3));
    EXPECT_STREQ(reinterpret_cast<char*>(result), "abc");
    std::uint32_t capacity = 0;
    EXPECT_EQ(QRINTERF_pGetBufferResultat(f, &capacity), result);
    EXPECT_EQ(capacity, 50u);
    EXPECT_TRUE(QRINTERF_bSetLongueurChaine(f, 12));
    EXPECT_FALSE(QRINTERF_bSetTailleResultat(f, 51));
}

TEST(CallFrame, MarksOfArguments) {
    Frame fr(2);
    CADREAPPEL* f = fr.f;
    EXPECT_TRUE(QRINTERF_bMarqueParametre(f, 2));
    EXPECT_EQ(QRINTERF_cMarqueParametre(f, 2), 'O');
    EXPECT_FALSE(QRINTERF_bMarqueParametre(f, 3));
    EXPECT_FALSE(QRINTERF_bMarqueParametre(f, -1));
    ASSERT_TRUE(QRINTERF_bFermeParametre(f, 1));
    EXPECT_FALSE(QRINTERF_bMarqueParametre(f, 1));
    EXPECT_EQ(QRINTERF_cMarqueParametre(f, 1), 'C');
}

TEST(CallFrame, ConvertsArguments) {
    alignas(8) std::uint8_t v[32] = {};
    std::uint8_t t = type::ZText;
    std::uint16_t n = 5;
    std::memcpy(v, "12.5", 5);
    ASSERT_TRUE(QRINTERF_bConvertitParametre(type::R8, v, sizeof v, &t, &n));
    EXPECT_EQ(bytes::get_f64(v), 12.5);
    EXPECT_EQ(t, type::R8);
    EXPECT_EQ(n, 8);
    ASSERT_TRUE(QRINTERF_bConvertitParametre(type::I32, v, sizeof v, &t, &n));
    EXPECT_EQ(bytes::get_i32(v), 12);
    ASSERT_TRUE(QRINTERF_bConvertitParametre(type::ZText, v, sizeof v, &t, &n));
    EXPECT_STREQ(reinterpret_cast<char*>(v), "12");
    EXPECT_EQ(n, 3);
    bytes::put_f64(v, 0, 0.1);
    t = type::R8;
    ASSERT_TRUE(QRINTERF_bConvertitParametre(type::ZText, v, sizeof v, &t, &n));
    EXPECT_STREQ(reinterpret_cast<char*>(v), "0.1");
    bytes::put_i16(v, 0, -3);
    t = type::I16;
    ASSERT_TRUE(QRINTERF_bConvertitParametre(type::Currency, v, sizeof v, &t, &n));
    EXPECT_EQ(n, 10);
    ASSERT_TRUE(QRINTERF_bConvertitParametre(type::ZText, v, sizeof v, &t, &n));
    EXPECT_STREQ(reinterpret_cast<char*>(v), "-3");
    t = type::I16;
    EXPECT_FALSE(QRINTERF_bConvertitParametre(type::R4, v, sizeof v, &t, &n));
    bytes::put_f64(v, 0, 0.1);
    t = type::R8;
    EXPECT_FALSE(QRINTERF_bConvertitParametre(type::ZText, v, 3, &t, &n)); // the text does not fit
    EXPECT_EQ(t, type::R8);
}

TEST(CallFrame, BoundedCopy) {
    char d[4];
    EXPECT_EQ(UTIL_nCopieBornee(d, "abc", 4), 3);
    EXPECT_STREQ(d, "abc");
    EXPECT_EQ(UTIL_nCopieBornee(d, "abcdef", 4), 3);
    EXPECT_STREQ(d, "abc");
}

TEST(CallFrame, ObjectIds) {
    int a = 0, b = 0;
    const std::size_t before = frame_object_count();
    const std::uint32_t ia = frame_object_id(&a), ib = frame_object_id(&b);
    EXPECT_NE(ia, ib);
    EXPECT_EQ(frame_object_count(), before + 2);
    // The same object has the same id, with one more reference.
    EXPECT_EQ(frame_object_id(&a), ia);
    EXPECT_EQ(frame_object_count(), before + 2);
    EXPECT_EQ(frame_object(ib), &b);
    frame_object_release(ia);
    EXPECT_EQ(frame_object(ia), &a) << "one reference is left";
    frame_object_release(ia);
    EXPECT_EQ(frame_object(ia), nullptr);
    frame_object_release(ia); // nothing left to drop
    EXPECT_EQ(frame_object(ib), &b);
    EXPECT_EQ(frame_object_id(nullptr), 0u);
    // A released id is not handed out again at once: the stale id names
    // nothing, not the next object.
    const std::uint32_t again = frame_object_id(&a);
    EXPECT_NE(again, ia);
    EXPECT_EQ(frame_object(again), &a);
    EXPECT_EQ(frame_object(ia), nullptr);
    frame_object_release(again);
    frame_object_release(0);
    frame_object_release(ib);
    EXPECT_EQ(frame_object(ib), nullptr);
    EXPECT_EQ(frame_object(0), nullptr);
    EXPECT_EQ(frame_object_count(), before);
}

// Objects that get ids and lose them again and again (each call of a
// built-in function does so): every id names its own object until its last
// reference goes, and nothing after, however the table keeps its entries.
TEST(CallFrame, IdsOfObjectsThatComeAndGo) {
    int objects[40] = {};
    const std::size_t before = frame_object_count();
    std::vector<std::uint32_t> gone;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::uint32_t> ids;
        // More objects each round than the last, in another order.
        const int n = 10 + 15 * round;
        for (int i = 0; i < n; ++i)
            ids.push_back(frame_object_id(&objects[(i * 7 + round) % 40]));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(frame_object(ids[i]), &objects[(i * 7 + round) % 40]) << round << " " << i;
            for (std::uint32_t old : gone)
                ASSERT_NE(ids[i], old) << "a released id was handed out again";
        }
        EXPECT_EQ(frame_object_count(), before + n);
        for (std::uint32_t id : ids)
            frame_object_release(id);
        for (std::uint32_t id : ids)
            EXPECT_EQ(frame_object(id), nullptr);
        EXPECT_EQ(frame_object_count(), before);
        gone.insert(gone.end(), ids.begin(), ids.end());
    }
}

TEST(CallFrame, TheFrameHoldsTheIdsOfItsObjectFields) {
    int a = 0, b = 0;
    const std::size_t before = frame_object_count();
    std::uint32_t kept = 0;
    {
        Frame fr(0);
        cadre_set_object(fr.f, cadre::NameRecord, &a);
        cadre_set_object(fr.f, cadre::LibrarySlot, &a);
        EXPECT_EQ(cadre_u32(fr.f, cadre::LibrarySlot), cadre_u32(fr.f, cadre::NameRecord));
        // A field set again drops the reference to its former object.
        cadre_set_object(fr.f, cadre::LibrarySlot, &b);
        EXPECT_EQ(frame_object(cadre_u32(fr.f, cadre::LibrarySlot)), &b);
        EXPECT_EQ(frame_object(cadre_u32(fr.f, cadre::NameRecord)), &a);
        cadre_set_object(fr.f, cadre::NameRecord, nullptr);
        EXPECT_EQ(cadre_u32(fr.f, cadre::NameRecord), 0u);
        EXPECT_EQ(frame_object_count(), before + 1) << "a lost its last reference";
        cadre_set_object(fr.f, cadre::CallRecord, &a);
        cadre_set_object(fr.f, cadre::LibraryContext, &b);
        cadre_set_object(fr.f, cadre::ErrorTextsRecords, &b);
        kept = frame_object_id(&a); // a reference of another holder
        EXPECT_EQ(frame_object_count(), before + 2);
    }
    // The frame's references went with it; the other holder's stays.
    EXPECT_EQ(frame_object(kept), &a);
    EXPECT_EQ(frame_object_count(), before + 1);
    frame_object_release(kept);
    EXPECT_EQ(frame_object_count(), before);
}

// cadre_object names what frame_object names for every field: an object
// field the frame set, one holding an id put there by other means (another
// holder's, or one that names nothing), an empty one, and the calling
// context's field, which the frame does not hold.
TEST(CallFrame, TheObjectOfAFieldIsTheIdTablesOne) {
    int a = 0, b = 0, c = 0;
    Frame fr(1);
    CADREAPPEL* f = fr.f;
    cadre_set_object(f, cadre::CallRecord, &a);
    cadre_set_object(f, cadre::LibrarySlot, &b);
    const std::uint32_t other = frame_object_id(&c);
    cadre_set_u32(f, cadre::NameRecord, other);
    cadre_set_u32(f, cadre::LibraryContext, 0x7FFFFFF0u);
    cadre_set_u32(f, cadre::Context, other);
    for (std::size_t field : {cadre::CallRecord, cadre::LibrarySlot, cadre::NameRecord, cadre::LibraryContext,
                              cadre::ErrorTextsRecords, cadre::Context})
        EXPECT_EQ(cadre_object(f, field), frame_object(cadre_u32(f, field))) << field;
    EXPECT_EQ(cadre_object(f, cadre::CallRecord), &a);
    EXPECT_EQ(cadre_object(f, cadre::NameRecord), &c);
    EXPECT_EQ(cadre_object(f, cadre::LibraryContext), nullptr);
    // The call record's field set to another holder's id of b: b, not a.
    const std::uint32_t b_id = frame_object_id(&b);
    cadre_set_u32(f, cadre::CallRecord, b_id);
    EXPECT_EQ(cadre_object(f, cadre::CallRecord), &b);
    cadre_set_u32(f, cadre::CallRecord, 0);
    cadre_set_u32(f, cadre::NameRecord, 0);
    cadre_set_u32(f, cadre::LibraryContext, 0);
    cadre_set_u32(f, cadre::Context, 0);
    frame_object_release(b_id);
    frame_object_release(other);
}

// A frame made again for the next call (QRINTERF_pCadreDepuis) keeps the
// references its last calls held: a field set to one of those objects gets
// the same id, fields start empty all the same, and what is kept is bounded
// and goes with the frame.
TEST(CallFrame, AFrameMadeAgainKeepsTheIdsOfItsLastObjects) {
    int objects[14] = {};
    const std::size_t before = frame_object_count();
    CADREAPPEL* f = QRINTERF_pCreeCadre(1);
    ASSERT_NE(f, nullptr);
    const auto next_call = [&f] {
        cadre_release_objects(f);
        f = QRINTERF_pCadreDepuis(f, 1, 1);
        ASSERT_NE(f, nullptr);
    };
    cadre_set_object(f, cadre::CallRecord, &objects[0]);
    cadre_set_object(f, cadre::NameRecord, &objects[1]);
    cadre_set_object(f, cadre::ErrorTextsRecords, &objects[2]);
    const std::uint32_t record = cadre_u32(f, cadre::CallRecord), name = cadre_u32(f, cadre::NameRecord);
    const std::uint32_t texts = cadre_u32(f, cadre::ErrorTextsRecords);
    next_call();
    EXPECT_EQ(frame_object(record), &objects[0]) << "kept for the next call";
    EXPECT_EQ(frame_object(texts), nullptr) << "the list of error texts is not kept";
    for (std::size_t field : {cadre::CallRecord, cadre::LibraryContext, cadre::NameRecord, cadre::LibrarySlot,
                              cadre::ErrorTextsRecords})
        EXPECT_EQ(cadre_u32(f, field), 0u) << field;
    // The same call record, another function's record.
    cadre_set_object(f, cadre::CallRecord, &objects[0]);
    cadre_set_object(f, cadre::NameRecord, &objects[3]);
    EXPECT_EQ(cadre_u32(f, cadre::CallRecord), record);
    EXPECT_EQ(frame_object(cadre_u32(f, cadre::NameRecord)), &objects[3]);
    EXPECT_EQ(frame_object(name), &objects[1]) << "still kept";
    EXPECT_EQ(frame_object_count(), before + 3);
    // Set again in the same call: the object it named goes.
    const std::uint32_t third = cadre_u32(f, cadre::NameRecord);
    cadre_set_object(f, cadre::NameRecord, &objects[4]);
    EXPECT_EQ(frame_object(third), nullptr);
    EXPECT_EQ(frame_object(cadre_u32(f, cadre::NameRecord)), &objects[4]);
    // A later call finds the first function's record again, and the one
    // it replaces is kept in turn.
    next_call();
    cadre_set_object(f, cadre::NameRecord, &objects[1]);
    EXPECT_EQ(cadre_u32(f, cadre::NameRecord), name);
    next_call();
    cadre_set_object(f, cadre::NameRecord, &objects[4]);
    EXPECT_NE(frame_object(cadre_u32(f, cadre::NameRecord)), nullptr);
    EXPECT_EQ(frame_object(name), &objects[1]);
    // Calls that name a new object each: what is kept stays bounded, the
    // oldest going first.
    std::vector<std::size_t> counts;
    for (int i = 5; i < 14; ++i) {
        next_call();
        cadre_set_object(f, cadre::NameRecord, &objects[i]);
        counts.push_back(frame_object_count());
    }
    EXPECT_EQ(counts.back(), counts[counts.size() - 2]) << "no more kept";
    EXPECT_LE(counts.back(), before + 10);
    EXPECT_EQ(frame_object(name), nullptr) << "the oldest went";
    EXPECT_EQ(frame_object(cadre_u32(f, cadre::NameRecord)), &objects[13]);
    EXPECT_EQ(frame_object(record), &objects[0]) << "its field keeps it";
    QRINTERF_vLibereCadre(f);
    EXPECT_EQ(frame_object_count(), before);
}

// A frame made again (QRINTERF_pCadreDepuis) after a call that wrote over
// its header, arrays, status and result buffer is byte for byte a new
// frame, for the counts put back by copies of a fixed size and the others;
// the arrays its layout gives are those its fields name.
TEST(CallFrame, AFrameMadeAgainIsANewFrameWhereItsLayoutSays) {
    for (std::uint16_t n : {0, 1, 2, 3, 4, 7, 50}) {
        SCOPED_TRACE(n);
        Frame fresh(n);
        ASSERT_NE(fresh.f, nullptr);
        CADREAPPEL* f = QRINTERF_pCreeCadre(n);
        ASSERT_NE(f, nullptr);
        const FrameArrays found = cadre_arrays(f);
        // What a handler may leave: every argument, mark and length, the
        // status, the result buffer and the header's result fields.
        std::memset(found.values, 0x5A, found.status + 2 + cadre::kResultCapacity - found.values);
        f->b[cadre::ResultKind] = kind::Text;
        cadre_set_u32(f, cadre::ResultLength, 7);
        cadre_set_u32(f, cadre::Error, 193);
        cadre_release_objects(f);
        f = QRINTERF_pCadreDepuis(f, n, n);
        ASSERT_NE(f, nullptr);
        const FrameArrays a = cadre_arrays(f), by_layout = cadre_new_arrays(f, n);
        EXPECT_EQ(by_layout.values, a.values);
        EXPECT_EQ(by_layout.types, a.types);
        EXPECT_EQ(by_layout.lengths, a.lengths);
        EXPECT_EQ(by_layout.marks, a.marks);
        EXPECT_EQ(by_layout.status, a.status);
        EXPECT_EQ(by_layout.last, n);
        EXPECT_TRUE(by_layout.named_by(f));
        // The same bytes as a new frame, but for the slots of its own arrays.
        const auto* mine = reinterpret_cast<const std::uint8_t*>(f);
        const auto* other = reinterpret_cast<const std::uint8_t*>(fresh.f);
        const FrameArrays theirs = cadre_new_arrays(fresh.f, n);
        for (std::size_t at : {cadre::Values, cadre::Types, cadre::Lengths, cadre::Status, cadre::Marks,
                               cadre::ResultBuffer})
            EXPECT_EQ(cadre_u32(f, at) - static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mine)),
                      cadre_u32(fresh.f, at) - static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(other)))
                << at;
        for (std::size_t at = 0; at < cadre::kSize; ++at) {
            const bool own_slot = (at >= cadre::Values && at < cadre::Status + 4) ||
                                  (at >= cadre::ResultBuffer && at < cadre::ResultBuffer + 4) ||
                                  (at >= cadre::Marks && at < cadre::Marks + 4);
            if (!own_slot) {
                EXPECT_EQ(mine[at], other[at]) << "header byte " << at;
            }
        }
        EXPECT_EQ(std::memcmp(a.types, theirs.types, std::size_t(n) + 1), 0);
        EXPECT_EQ(std::memcmp(a.lengths, theirs.lengths, 2 * (std::size_t(n) + 1)), 0);
        EXPECT_EQ(std::memcmp(a.marks, theirs.marks, std::size_t(n) + 1), 0);
        EXPECT_EQ(a.status_word(), 0);
        EXPECT_EQ(std::memcmp(a.status + 2, theirs.status + 2, cadre::kResultCapacity + 1), 0);
        EXPECT_EQ(a.value(0), a.status + 2) << "slot 0 is the frame's result buffer";
        QRINTERF_vLibereCadre(f);
    }
}

} // namespace
} // namespace qx
