// Conversions between value types: the general conversion in place between
// the scalar types 1 to 12 (VAL_nConvertit) and the copy between the text
// forms 11 to 15 (VAL_nConvertitTexte).
//
// Narrowing conversions check their range only in test mode (the run's debug
// flag); outside it the value is cut. A failure is answered by its message id
// and, with a context, also raised (which leaves the running code when the
// context has a recovery point).
#pragma once

#include <cstdint>

namespace qx {

class VMCONTEXTE;

// The run's debug flag (test mode), which decides the range checks. The
// interpreter's start-up takes it from the host's test mode.
bool VAL_bModeTest();
void VAL_vSetModeTest(bool on);

// Converts the value at `value` (storage of at least 10 bytes) to the type
// code `target` and writes the code into `*type_byte`. Answers 0, 4221, 2582,
// 2713 or 2707.
int VAL_nConvertit(VMCONTEXTE* ctx, void* value, std::uint8_t* type_byte, std::uint8_t target);

// Copies a text value between text forms (types 11 to 15). Answers 0, 2713
// or 2722.
int VAL_nConvertitTexte(VMCONTEXTE* ctx, void* target, std::uint8_t target_type, std::uint16_t target_word,
                        const void* source, std::uint8_t source_type, std::uint16_t source_word);

// A double truncated toward zero into 64 bits; values outside (and NaNs)
// give the 64-bit minimum, as the processor's own conversion does.
std::int64_t truncate64(double d);
// The largest 4-byte real, as a double.
inline constexpr double kFloatMax = 3.4028234663852886e38;
// A double narrowed to 4 bytes: beyond the range of a 4-byte real it becomes
// an infinity.
inline float narrow_to_float(double d) {
    if (d > kFloatMax)
        return __builtin_huge_valf();
    if (d < -kFloatMax)
        return -__builtin_huge_valf();
    return static_cast<float>(d);
}

// The length of a text value of forms 11 to 15 and its first byte.
struct TextView {
    const char* text;
    std::uint32_t length;
};
TextView text_of(const void* value, std::uint8_t type, std::uint16_t word);

} // namespace qx
