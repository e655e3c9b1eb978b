// Fuzz target over the number formats of VersChaine and NumeriqueVersChaine:
// any format text with an integer, a real or a currency value either gives
// a text or a format error, never a printf of the application's text.
#include "functions/number_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9)
        return 0;
    qx::ArgValue v;
    std::uint64_t bits;
    std::memcpy(&bits, data + 1, 8);
    switch (data[0] % 3) {
    case 0:
        v.kind = qx::ArgValue::Integer;
        v.integer = static_cast<std::int32_t>(bits);
        break;
    case 1:
        v.kind = qx::ArgValue::Real;
        std::memcpy(&v.real, &bits, 8);
        break;
    default:
        v.kind = qx::ArgValue::Currency;
        std::memcpy(v.currency.bytes, data + 1, 8);
        v.currency.bytes[8] = data[0];
        v.currency.bytes[9] = 0;
        break;
    }
    const std::string_view format(reinterpret_cast<const char*>(data + 9), size - 9);
    const qx::INTLSETTINGS intl;
    for (const qx::NumberText& r : {qx::numeric_to_text(v, format, intl), qx::printf_to_text(v, format, intl)}) {
        if (r.error != 0 && r.error != 100 && r.error != 101 && r.error != 104)
            std::abort();
        // Widths and precisions stop at 100: a number never runs to more than
        // its digits, 200 places of fill and decimals, and the text around.
        if (r.text.size() > format.size() + 700)
            std::abort();
    }
    return 0;
}
