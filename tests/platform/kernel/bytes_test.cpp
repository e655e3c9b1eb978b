// The one set of little-endian readers and writers: byte order on the
// buffer whatever the host, unaligned offsets, and the growing-buffer forms.
#include "layer/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Buffer = std::vector<std::uint8_t>;

TEST(Bytes, ValuesLieLeastSignificantByteFirstAtAnyOffset) {
    Buffer b(16, 0xEE);
    bytes::put_u16(b.data(), 1, 0x1234);
    bytes::put_u32(b.data(), 3, 0x89ABCDEFu);
    bytes::put_u64(b.data(), 7, 0x0102030405060708ull);
    EXPECT_EQ(b, (Buffer{0xEE, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x08, 0x07, 0x06, 0x05, 0x04,
                         0x03, 0x02, 0x01, 0xEE}));
    EXPECT_EQ(bytes::get_u16(b.data(), 1), 0x1234);
    EXPECT_EQ(bytes::get_u32(b.data(), 3), 0x89ABCDEFu);
    EXPECT_EQ(bytes::get_u64(b.data(), 7), 0x0102030405060708ull);
    EXPECT_EQ(bytes::get_i16(b.data(), 0), std::int16_t(0x34EE));
    EXPECT_EQ(bytes::get_i32(b.data(), 3), std::int32_t(0x89ABCDEFu));
}

TEST(Bytes, RealsRoundTripThroughTheirBits) {
    Buffer b(13, 0);
    bytes::put_f64(b.data(), 1, -2.5);
    bytes::put_f32(b.data(), 9, 0.125f);
    EXPECT_EQ(b[8], 0xC0); // sign and top exponent bits in the last byte
    EXPECT_EQ(bytes::get_f64(b.data(), 1), -2.5);
    EXPECT_EQ(bytes::get_f32(b.data(), 9), 0.125f);
}

TEST(Bytes, GrowingBuffersTakeValuesAtTheEndOrInPlace) {
    Buffer b{0xAA};
    bytes::append_u16(b, 0x0102);
    bytes::append_u32(b, 0); // a size filled in below
    bytes::append_u32(b, 0x0A0B0C0Du);
    bytes::put_u32(b, 3, static_cast<std::uint32_t>(b.size()));
    EXPECT_EQ(b, (Buffer{0xAA, 0x02, 0x01, 11, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
}

} // namespace
