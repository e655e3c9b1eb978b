/*
 * Converts between 6-byte and 8-byte reals by moving bit fields, with no floating-point
 * arithmetic. Two functions work on values; the other two wrap them to convert an area in place,
 * going through a local copy because source and result overlap.
 */
#include "language/values/real6.h"

#include "layer/bytes.h"

#include <cstring>

namespace qx {

namespace {
constexpr int kBiasDifference = 1023 - 129; // 894
}

double real6_to_double(const std::uint8_t* six) {
    if (six[0] == 0)
        return 0.0;
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 5; ++i)
        mantissa |= std::uint64_t(six[1 + i]) << (8 * i);
    const std::uint64_t sign = (mantissa >> 39) & 1;
    mantissa &= (std::uint64_t(1) << 39) - 1;
    // Stored exponents 1 to 255 become 895 to 1149, so the result is a normal double; 1.0 is
    // stored as 129 and gives 1023.
    const std::uint64_t bits = (sign << 63) | (std::uint64_t(six[0] + kBiasDifference) << 52) | (mantissa << 13);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

int double_to_real6(double value, std::uint8_t* six) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const int e = static_cast<int>((bits >> 52) & 0x7FF);
    std::memset(six, 0, 6);
    // Catches zeros and subnormals too; the sign is lost, so -0.0 is stored as six zero bytes.
    if (e <= kBiasDifference)
        return 0;
    if (e - kBiasDifference >= 256) {
        six[0] = 255;
        return 1;
    }
    const std::uint64_t mantissa = (bits >> 13) & ((std::uint64_t(1) << 39) - 1);
    six[0] = static_cast<std::uint8_t>(e - kBiasDifference);
    for (int i = 0; i < 5; ++i)
        six[1 + i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    if (bits >> 63)
        six[5] |= 0x80;
    return 0;
}

void VAL_vReel6VersDouble(void* area) {
    std::uint8_t six[6];
    std::memcpy(six, area, 6);
    bytes::put_f64(area, 0, real6_to_double(six));
}

int VAL_nDoubleVersReel6(void* area) {
    const double d = bytes::get_f64(area);
    std::uint8_t six[6];
    const int r = double_to_real6(d, six);
    // Bytes 6 and 7 of the area keep their old content.
    std::memcpy(area, six, 6);
    return r;
}

} // namespace qx
