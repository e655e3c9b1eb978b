#include "functions/conversion_functions.h"
#include "functions/direct_forms.h"
#include "functions/frame_args.h"

#include "layer/bytes.h"
#include "language/values/conversions.h"
#include "language/values/value.h"
#include "layer/codepage.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qx {

namespace {

// The bytes of a text argument. A C text counts its end byte in the frame's
// length, so bytes 0 inside it (a text made by ConvertT) are kept.
std::string_view text_argument(const CADREAPPEL* f, int n) {
    const auto* p = static_cast<const char*>(QRINTERF_pParametre(f, n));
    if (!p)
        return {};
    const std::uint8_t t = QRINTERF_nTypeParametre(f, n);
    const std::uint16_t length = QRINTERF_nLongueurParametre(f, n);
    if (t == type::ZText)
        return length ? std::string_view(p, length - 1u) : std::string_view(p);
    const TextView v = text_of(p, t, length);
    return {v.text, v.length};
}

// Storage bytes of a scalar argument, at most 10.
std::size_t scalar_size(std::uint8_t t) { return t < 32 ? std::min<std::size_t>(kTypeSize[t], 10) : 0; }

// Argument n converted to an 8-byte real without touching the argument.
bool argument_real(const CADREAPPEL* f, int n, double* out) {
    const void* p = QRINTERF_pParametre(f, n);
    std::uint8_t t = QRINTERF_nTypeParametre(f, n);
    if (!p)
        return false;
    std::string buffer(16, '\0');
    if (t == type::ZText) {
        const std::string_view s = text_argument(f, n);
        buffer.assign(s.data(), s.size());
        buffer.resize(std::max<std::size_t>(s.size() + 1, 16), '\0');
    } else {
        std::memcpy(buffer.data(), p, scalar_size(t));
    }
    std::uint16_t length = 0;
    if (!QRINTERF_bConvertitParametre(type::R8, buffer.data(), buffer.size(), &t, &length))
        return false;
    *out = bytes::get_f64(buffer.data());
    return true;
}

// Argument n converted to a C text without touching the argument.
bool argument_text(const CADREAPPEL* f, int n, std::string* out) {
    const void* p = QRINTERF_pParametre(f, n);
    std::uint8_t t = QRINTERF_nTypeParametre(f, n);
    if (!p)
        return false;
    if (t >= type::NumText && t <= type::ZText) {
        const std::string_view s = text_argument(f, n);
        out->assign(s.data(), s.size());
        return true;
    }
    char buffer[80] = {};
    std::memcpy(buffer, p, scalar_size(t));
    std::uint16_t length = 0;
    if (!QRINTERF_bConvertitParametre(type::ZText, buffer, sizeof buffer, &t, &length))
        return false;
    out->assign(buffer);
    return true;
}

// Texts by unsigned bytes, then by length. An empty text may have no bytes
// at all (a null string read where it lies).
int compare_bytes(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Max (sign 1) and Min (sign -1): a value takes the current one's place
// only when strictly greater or less, so that the first of equal values
// remains.
bool replaces(int sign, double v, double best) { return sign > 0 ? v > best : v < best; }
bool replaces(int sign, std::string_view v, std::string_view best) {
    const int c = compare_bytes(v, best);
    return sign > 0 ? c > 0 : c < 0;
}

win::BOOL return_real(CADREAPPEL* f, double v) {
    std::uint8_t b[8];
    bytes::put_f64(b, 0, v);
    return QRINTERF_bRenvoieReel(f, bytes::get_u32(b, 0), bytes::get_u32(b, 4));
}

// Max (sign 1) and Min (sign -1) of numbers, as reals, or of texts.
win::BOOL extreme(CADREAPPEL* f, int sign) {
    const int last = cadre_u16(f, cadre::LastArgument);
    switch (arg_syntax(f)) {
    case 0: {
        double best = 0;
        if (!argument_real(f, 1, &best))
            return win::FALSE;
        for (int i = 2; i <= last; ++i) {
            double v = 0;
            if (!argument_real(f, i, &v))
                return win::FALSE;
            if (replaces(sign, v, best))
                best = v;
        }
        return return_real(f, best);
    }
    case 1: {
        std::string best;
        if (!argument_text(f, 1, &best))
            return win::FALSE;
        for (int i = 2; i <= last; ++i) {
            std::string v;
            if (!argument_text(f, i, &v))
                return win::FALSE;
            if (replaces(sign, v, best))
                best.swap(v);
        }
        return QRINTERF_bRenvoieChaine(f, best.data(), static_cast<int>(best.size()));
    }
    default:
        return win::FALSE;
    }
}

// OEM and Windows code pages, at most the result capacity.
win::BOOL code_page(CADREAPPEL* f, bool to_ansi) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const std::string_view s = text_argument(f, 1);
    const ResultBuffer out = result_buffer(f);
    if (!out.data)
        return win::FALSE;
    const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(s.size()), out.capacity);
    const std::string source(s.substr(0, n)); // the result buffer may be the argument's own storage
    if (to_ansi)
        win::OemToCharBuffA(source.data(), out.data, n);
    else
        win::CharToOemBuffA(source.data(), out.data, n);
    return close_text(f, n);
}

// Big-endian copy of the n bytes of a little-endian value.
std::string high_first(const std::uint8_t* b, int n) {
    std::string k;
    for (int i = n - 1; i >= 0; --i)
        k.push_back(static_cast<char>(b[i]));
    return k;
}
// Reals: positive keys get the sign bit, negative ones are inverted.
void sign_rule(std::string& k) {
    if (static_cast<unsigned char>(k[0]) & 0x80)
        for (char& c : k)
            c = static_cast<char>(~c);
    else
        k[0] = static_cast<char>(k[0] | 0x80);
}

} // namespace

std::uint16_t QRSTD_nNumeroType(std::uint8_t t) {
    static constexpr std::uint8_t kNumbers[20] = {0, 5, 17, 1, 2, 3, 4, 6, 7, 8, 18, 16, 9, 10, 11, 12, 13, 15, 0, 20};
    return t < 20 ? kNumbers[t] : 0;
}

std::string QRSTD_sCle(const void* value, std::uint8_t t, std::uint16_t length) {
    const auto* b = static_cast<const std::uint8_t*>(value);
    std::string k;
    switch (t) {
    case type::U8:
        return std::string(1, static_cast<char>(b[0]));
    case type::I16:
        k = high_first(b, 2);
        k[0] = static_cast<char>(k[0] ^ 0x80);
        return k;
    case type::U16:
        return high_first(b, 2);
    case type::I32:
    case type::U32: // keys of index files keep the signed rule for both
        k = high_first(b, 4);
        k[0] = static_cast<char>(k[0] ^ 0x80);
        return k;
    case type::R4:
        k = high_first(b, 4);
        sign_rule(k);
        return k;
    case type::R8:
    case type::NumText: // an 8-byte value here
        k = high_first(b, 8);
        sign_rule(k);
        return k;
    case type::R6: {
        if (b[0] == 0)
            return std::string("\x80\0\0\0\0\0", 6);
        // sign, exponent, the 7 high mantissa bits, then the mantissa bytes downwards
        const std::uint8_t sign = b[5] & 0x80;
        const char r[6] = {static_cast<char>(sign | (b[0] >> 1)), static_cast<char>((b[0] << 7) | (b[5] & 0x7F)),
                           static_cast<char>(b[4]), static_cast<char>(b[3]), static_cast<char>(b[2]),
                           static_cast<char>(b[1])};
        k.assign(r, 6);
        sign_rule(k);
        return k;
    }
    case type::Currency:
        k = high_first(b, 10);
        k[0] = static_cast<char>(k[0] ^ 0x80);
        return k;
    case type::Char:
        return std::string(1, static_cast<char>(b[0]));
    case type::DynString:
    case type::Fixed:
    case type::LenLed:
    case type::ZText: {
        const TextView v = text_of(value, t, length);
        return std::string(v.text, v.length);
    }
    default:
        return {}; // not a value with bytes of its own
    }
}

win::BOOL QRSTD_TypeVariable(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    return QRINTERF_bRenvoieEntier(f, QRSTD_nNumeroType(QRINTERF_nTypeParametre(f, 1)));
}

win::BOOL QRSTD_Convert(CADREAPPEL* f) {
    const void* p = QRINTERF_pParametre(f, 1);
    if (arg_syntax(f) != 0 || !p)
        return win::FALSE;
    const std::uint8_t t = QRINTERF_nTypeParametre(f, 1);
    const std::string k = t == type::ZText ? std::string(text_argument(f, 1))
                                            : QRSTD_sCle(p, t, QRINTERF_nLongueurParametre(f, 1));
    return QRINTERF_bRenvoieChaine(f, k.data(), static_cast<int>(k.size()));
}

win::BOOL QRSTD_ConvertT(CADREAPPEL* f) {
    const void* p = QRINTERF_pParametre(f, 1);
    if (arg_syntax(f) != 0 || !p)
        return win::FALSE;
    const std::uint8_t t = QRINTERF_nTypeParametre(f, 1);
    if (t == type::ZText) {
        const std::string_view s = text_argument(f, 1);
        return QRINTERF_bRenvoieChaine(f, s.data(), static_cast<int>(s.size()));
    }
    int n = 0;
    switch (t) {
    case type::U8: n = 1; break;
    case type::I16: case type::U16: n = 2; break;
    case type::I32: case type::U32: case type::R4: n = 4; break;
    case type::R6: n = 6; break;
    case type::R8: case type::NumText: n = 8; break;
    default: break;
    }
    return QRINTERF_bRenvoieChaine(f, static_cast<const char*>(p), n);
}

win::BOOL QRSTD_ConvertL(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const std::string_view s = text_argument(f, 1);
    std::uint8_t b[4] = {}; // a shorter text reads as zeros past its end
    std::memcpy(b, s.data(), std::min<std::size_t>(s.size(), 4));
    return QRINTERF_bRenvoieLong(f, bytes::get_u32(b, 0));
}

win::BOOL QRSTD_ConvertN(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const std::string_view s = text_argument(f, 1);
    std::uint8_t b[8] = {};
    std::memcpy(b, s.data(), std::min<std::size_t>(s.size(), 8));
    return QRINTERF_bRenvoieReel(f, bytes::get_u32(b, 0), bytes::get_u32(b, 4));
}

win::BOOL QRSTD_OemVersAnsi(CADREAPPEL* f) { return code_page(f, true); }
win::BOOL QRSTD_AnsiVersOem(CADREAPPEL* f) { return code_page(f, false); }
win::BOOL QRSTD_Max(CADREAPPEL* f) { return extreme(f, 1); }
win::BOOL QRSTD_Min(CADREAPPEL* f) { return extreme(f, -1); }

// ---- Direct forms -------------------------------------------------------------------------

namespace {

// Max and Min of Count numbers (each an integer or a real, read as a real)
// or of Count texts.
template <int Sign, int Count> bool direct_extreme(CELLULEVM& result, const DirectArgument* a, std::uint32_t) {
    double best = a[0].real;
    for (int i = 1; i < Count; ++i)
        if (replaces(Sign, a[i].real, best))
            best = a[i].real;
    result.set_f64(best);
    return true;
}
template <int Sign, int Count>
bool direct_extreme_text(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    int best = 0;
    for (int i = 1; i < Count; ++i)
        if (replaces(Sign, view_of(a[i]), view_of(a[best])))
            best = i;
    return direct_text(result, view_of(a[best]), capacity);
}

// The text result is one of the arguments, maybe longer than the first.
constexpr DirectEntry kDirectForms[] = {
    {QRSTD_Max, 0, kind::Real, direct_extreme<1, 1>, false, 0, 1},
    {QRSTD_Max, 0, kind::Real, direct_extreme<1, 2>, false, 0, 2},
    {QRSTD_Max, 0, kind::Real, direct_extreme<1, 3>, false, 0, 3},
    {QRSTD_Max, 1, kind::Text, direct_extreme_text<1, 1>, true, 0, 1},
    {QRSTD_Max, 1, kind::Text, direct_extreme_text<1, 2>, true, 0, 2},
    {QRSTD_Max, 1, kind::Text, direct_extreme_text<1, 3>, true, 0, 3},
    {QRSTD_Min, 0, kind::Real, direct_extreme<-1, 1>, false, 0, 1},
    {QRSTD_Min, 0, kind::Real, direct_extreme<-1, 2>, false, 0, 2},
    {QRSTD_Min, 0, kind::Real, direct_extreme<-1, 3>, false, 0, 3},
    {QRSTD_Min, 1, kind::Text, direct_extreme_text<-1, 1>, true, 0, 1},
    {QRSTD_Min, 1, kind::Text, direct_extreme_text<-1, 2>, true, 0, 2},
    {QRSTD_Min, 1, kind::Text, direct_extreme_text<-1, 3>, true, 0, 3},
};

} // namespace

std::span<const DirectEntry> conversion_direct_forms() { return kDirectForms; }

void QRSTD_vInitConvert() {}
void QRSTD_vFinConvert() {}

} // namespace qx
