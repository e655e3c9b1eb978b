/*
 * Converts a value in place from one type to another, and copies text between the storage forms of
 * text. VAL_nConvertit picks a from_ helper by source type; the helper reads the old value out of
 * the slot, then the put_ functions write the new one over the same bytes. A helper answers 0, a
 * message id it has already raised through fail, or -1 for a pair of types with no conversion,
 * which VAL_nConvertit turns into an error. VAL_nConvertitTexte works on separate source and
 * target storage and reads its source through text_of. The test mode flag is shared by all calls
 * and turns on range checks for some narrowings.
 */
#include "language/values/conversions.h"

#include "language/values/currency.h"
#include "language/values/dynstring.h"
#include "language/values/number_text.h"
#include "language/values/real6.h"
#include "language/values/value.h"
#include "language/vm/errors.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace qx {

namespace {

// While false, an integer too large for its target is stored by its low bits with no error.
bool g_test_mode = false;

// With a null ctx nothing is raised, and the id returned is the only sign of the failure.
int fail(VMCONTEXTE* ctx, std::uint32_t id, std::uint32_t detail) {
    if (ctx)
        ERR_vDeclenche(ctx, id, detail, 0);
    return static_cast<int>(id);
}

// NaN fails both comparisons and so counts as out of range.
bool within(double d, double lo, double hi) { return d >= lo && d <= hi; }

// Relies on the integer types being numbered in one unbroken run from U8 to U32.
bool is_integer_target(std::uint8_t t) { return t >= type::U8 && t <= type::U32; }

// Stores an integer value into a number target (2 to 7, 9, 10); false for
// any other target.
bool put_integer(std::uint8_t* p, std::uint8_t target, std::int64_t v) {
    // Integer targets keep only the low bits of v: 70000 stored as U16 becomes 4464, and -1 stored
    // as U8 becomes 255.
    switch (target) {
    case type::U8:
        p[0] = static_cast<std::uint8_t>(v);
        return true;
    case type::I16:
    case type::U16:
        bytes::put_u16(p, 0, static_cast<std::uint16_t>(v));
        return true;
    case type::I32:
    case type::U32:
        bytes::put_u32(p, 0, static_cast<std::uint32_t>(v));
        return true;
    case type::R4:
        bytes::put_f32(p, 0, static_cast<float>(v));
        return true;
    case type::R8:
        bytes::put_f64(p, 0, static_cast<double>(v));
        return true;
    case type::Currency: {
        // Widened before the multiplication, so that the scaling is done in 128 bits rather than
        // in 64.
        MONETAIRE10 m = monetaire_from_raw(Int128(v) * kMonetaireOne);
        std::memcpy(p, m.bytes, 10);
        return true;
    }
    default:
        return false;
    }
}

// Stores a real into a number target (2 to 7, 9, 10): integers truncated,
// currency rounded at the sixth decimal. Answers 0, 2722 or -1 (not a number target).
int put_real(VMCONTEXTE* ctx, std::uint8_t* p, std::uint8_t target, double d) {
    switch (target) {
    case type::R4:
        bytes::put_f32(p, 0, narrow_to_float(d));
        return 0;
    case type::R8:
        bytes::put_f64(p, 0, d);
        return 0;
    case type::Currency: {
        MONETAIRE10 m;
        // The result is built in m, so a refused value leaves the slot as it was.
        if (!VAL_pMonetaireDepuisReel(&m, d))
            return fail(ctx, msg::NombreTropGrand, msg::UneTransformation);
        std::memcpy(p, m.bytes, 10);
        return 0;
    }
    default:
        // Truncation goes through 64 bits, then the low bits are kept: 70000.9 to U16 gives 70000,
        // then 4464. A real beyond 64 bits comes back from truncate64 as INT64_MIN, whose low 32
        // bits are zero, so 1e20 to I32 stores 0.
        return put_integer(p, target, truncate64(d)) ? 0 : -1;
    }
}

int put_currency_text(VMCONTEXTE* ctx, std::uint8_t* p, std::string_view text) {
    MONETAIRE10 m;
    if (!VAL_pMonetaireDepuisTexte(&m, text))
        return fail(ctx, msg::NombreTropGrand, msg::UneTransformation);
    std::memcpy(p, m.bytes, 10);
    return 0;
}

// Text beyond kMaxStringLength is cut, and an empty text is stored as a null pointer with no
// allocation.
void put_string(VMCONTEXTE* ctx, std::uint8_t* p, std::string_view text) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxStringLength));
    VAL_vChaineVersSlot(p, n ? VAL_pChaineAlloue(ctx, text.data(), n, true) : nullptr);
}

template <class T> void put_formatted(VMCONTEXTE* ctx, std::uint8_t* p, const char* format, T v) {
    // The longest integer text, 20 characters for 64 bits, fits with its terminator, so n is the
    // length really written.
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, format, v);
    put_string(ctx, p, std::string_view(buffer, static_cast<std::size_t>(n)));
}

// The range checks of test mode on a narrowing to 16 or 32 bits from a real.
bool real_fits(std::uint8_t source, std::uint8_t target, double d) {
    // The test applies to the real before truncation, so 32767.5 is refused for I16. Targets
    // without a case, such as U8 and U16, pass even in test mode.
    if (!g_test_mode)
        return true;
    switch (target) {
    case type::I16:
        return within(d, -32768.0, 32767.0);
    case type::I32:
        // A float cannot hold 2147483647; the nearest one is 2147483648, so the limit for an R4
        // source is raised to it. The U32 limit follows the same rule.
        return within(d, -2147483648.0, source == type::R4 ? 2147483648.0 : 2147483647.0);
    case type::U32:
        return within(d, 0.0, source == type::R4 ? 4294967296.0 : 4294967295.0);
    case type::R4:
        return within(d, -kFloatMax, kFloatMax);
    default:
        return true;
    }
}

int from_integer(VMCONTEXTE* ctx, std::uint8_t* p, std::uint8_t source, std::uint8_t target, std::int64_t v) {
    if (target == type::DynString) {
        switch (source) {
        case type::U8:
        case type::I16:
            put_formatted(ctx, p, "%d", static_cast<int>(v));
            break;
        case type::U16:
            put_formatted(ctx, p, "%u", static_cast<unsigned>(v));
            break;
        case type::I32:
            put_formatted(ctx, p, "%ld", static_cast<long>(v));
            break;
        default:
            put_formatted(ctx, p, "%lu", static_cast<unsigned long>(v));
        }
        return 0;
    }
    // Only the 32-bit sources are checked, and only into I16. Without test mode 40000 is stored as
    // -25536.
    if (target == type::I16 && g_test_mode && (source == type::I32 || source == type::U32) &&
        !(v >= -32768 && v <= 32767))
        return fail(ctx, msg::Depassement, msg::UneTransformation);
    return put_integer(p, target, v) ? 0 : -1;
}

int from_real(VMCONTEXTE* ctx, std::uint8_t* p, std::uint8_t source, std::uint8_t target, double d) {
    if (target == type::DynString) {
        // The number of significant digits follows the precision of the source: 7 for a single, 15
        // for a double.
        put_string(ctx, p, real_text(d, source == type::R4 ? 7 : 15, false));
        return 0;
    }
    if (target == source)
        return 0;
    if (!real_fits(source, target, d))
        return fail(ctx, msg::Depassement, msg::UneTransformation);
    return put_real(ctx, p, target, d);
}

int from_real6(VMCONTEXTE* ctx, std::uint8_t* p, std::uint8_t target) {
    const double d = real6_to_double(p);
    // Apart from R8, which receives the double itself, targets take the value as its 11-digit text
    // shows it. No test mode range check applies to this source.
    const std::string text = real_text(d, 11, true);
    switch (target) {
    case type::DynString:
        put_string(ctx, p, text);
        return 0;
    case type::Currency:
        return put_currency_text(ctx, p, text);
    case type::R8:
        bytes::put_f64(p, 0, d);
        return 0;
    default:
        return put_real(ctx, p, target, read_decimal_real(text));
    }
}

int from_currency(VMCONTEXTE* ctx, std::uint8_t* p, std::uint8_t target) {
    MONETAIRE10 m;
    // Copied out first, because the result overwrites these same bytes.
    std::memcpy(m.bytes, p, 10);
    if (is_integer_target(target))
        return put_integer(p, target, VAL_lMonetaireVersEntier(m)) ? 0 : -1;
    if (target == type::R4 || target == type::R8)
        return put_real(ctx, p, target, VAL_dMonetaireVersReel(m));
    if (target == type::DynString) {
        put_string(ctx, p, monetaire_to_text(m));
        return 0;
    }
    return -1;
}

int from_string(VMCONTEXTE* ctx, std::uint8_t* p, std::uint8_t target) {
    char* s = VAL_pChaineDeSlot(p);
    // The view points into the string's own memory, not into the slot, so it stays readable after
    // the slot is overwritten.
    const std::string_view text(s ? s : "", VAL_nChaineLongueur(s));
    int r = 0;
    switch (target) {
    case type::Char:
        // An empty text gives a space, since a Char has no empty value.
        p[0] = text.empty() ? ' ' : static_cast<std::uint8_t>(text[0]);
        break;
    case type::U8:
        p[0] = static_cast<std::uint8_t>(read_decimal_integer(text));
        break;
    case type::I16:
    case type::U16: {
        const std::int32_t v = read_decimal_integer(text);
        // Only I16 is checked; U16 keeps the low 16 bits in either mode.
        if (target == type::I16 && g_test_mode && !(v >= -32768 && v <= 32767))
            return fail(ctx, msg::TropDeChiffres, msg::UneTransformation);
        bytes::put_u16(p, 0, static_cast<std::uint16_t>(v));
        break;
    }
    case type::I32:
        // The range is tested on the text read as a real, because a value already reduced to 32
        // bits no longer shows that it was too large. "2147483648" is refused here.
        if (g_test_mode && !within(read_decimal_real(text), -2147483648.0, 2147483647.0))
            return fail(ctx, msg::TropDeChiffres, msg::UneTransformation);
        bytes::put_i32(p, 0, read_decimal_integer(text));
        break;
    case type::R4:
        bytes::put_f32(p, 0, narrow_to_float(read_decimal_real(text)));
        break;
    case type::R8:
        bytes::put_f64(p, 0, read_decimal_real(text));
        break;
    case type::R6: {
        // The full double goes into the slot and is then reduced in place, so the slot needs room
        // for eight bytes even though the result is shorter.
        bytes::put_f64(p, 0, read_decimal_real(text));
        VAL_nDoubleVersReel6(p);
        break;
    }
    case type::Currency:
        r = put_currency_text(ctx, p, text);
        break;
    default:
        return -1;
    }
    // Freeing waits until the text has been read for the last time. After a failure the slot still
    // holds the string, so it must stay alive; a string that is not temporary is left alone.
    if (r == 0 && s && VAL_bChaineTemporaire(s))
        VAL_vChaineLibere(s);
    return r;
}

} // namespace

std::int64_t truncate64(double d) {
    // The negated test also catches NaN. The upper bound is excluded because 2^63 does not fit,
    // and casting a real outside the range is undefined in C++.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

bool VAL_bModeTest() { return g_test_mode; }
void VAL_vSetModeTest(bool on) { g_test_mode = on; }

// Answers 0 or a message id. The slot must be large enough for the target as well as the source,
// up to 10 bytes for a currency.
int VAL_nConvertit(VMCONTEXTE* ctx, void* value, std::uint8_t* type_byte, std::uint8_t target) {
    const std::uint8_t source = *type_byte;
    if (source == target)
        return 0;
    auto* p = static_cast<std::uint8_t*>(value);
    int r = -1;
    // The high bits of a type byte hold the array dimensions, and only plain values are converted.
    // NumText is refused because its length word is not passed here.
    if ((source >> type::DimShift) == 0 && (target >> type::DimShift) == 0 && target != type::NumText) {
        switch (source) {
        case type::Char: {
            // A copy, because text must not view the byte that the conversion overwrites.
            const char c = static_cast<char>(p[0]);
            const std::string_view text(&c, 1);
            if (target == type::DynString) {
                put_string(ctx, p, text);
                r = 0;
            } else if (target == type::Currency) {
                r = put_currency_text(ctx, p, text);
            } else if (target != type::R6) {
                r = put_integer(p, target, read_decimal_integer(text)) ? 0 : -1;
            }
            break;
        }
        case type::U8:
            r = target == type::Char || target == type::R6 ? -1 : from_integer(ctx, p, source, target, p[0]);
            break;
        case type::I16:
        case type::U16:
        case type::I32:
        case type::U32: {
            // Widening to 64 bits lets signed and unsigned sources share one path: a U32 of
            // 4294967295 stays positive.
            const std::int64_t v = source == type::I16   ? std::int64_t(bytes::get_i16(p))
                                   : source == type::U16 ? std::int64_t(bytes::get_u16(p))
                                   : source == type::I32 ? std::int64_t(bytes::get_i32(p))
                                                         : std::int64_t(bytes::get_u32(p));
            r = target == type::Char || target == type::R6 ? -1 : from_integer(ctx, p, source, target, v);
            break;
        }
        case type::R4:
            r = target == type::Char || target == type::R6 ? -1 : from_real(ctx, p, source, target, bytes::get_f32(p));
            break;
        case type::R8:
            r = target == type::Char || target == type::R6 ? -1 : from_real(ctx, p, source, target, bytes::get_f64(p));
            break;
        case type::R6:
            r = target == type::Char ? -1 : from_real6(ctx, p, target);
            break;
        case type::Currency:
            r = from_currency(ctx, p, target);
            break;
        case type::DynString:
            r = target == type::U32 ? -1 : from_string(ctx, p, target);
            break;
        default:
            break;
        }
    }
    // Nothing has been raised yet when r is -1. An array on either side is reported as a missing
    // index, other pairs as a wrong type.
    if (r < 0) {
        const bool array = (source >> type::DimShift) != 0 || (target >> type::DimShift) != 0;
        return array ? fail(ctx, msg::IndiceManquant, 0) : fail(ctx, msg::TypeIncorrect, msg::UneTransformation);
    }
    // Failing paths return before writing to the slot, so the old type byte still describes its
    // content.
    if (r == 0)
        *type_byte = target;
    return r;
}

// The view refers to the caller's storage and lasts no longer than it. The meaning of word depends
// on the type: NumText has its length in the high byte, so 0x0800 means 8 characters, while Fixed
// uses the whole word as its length.
TextView text_of(const void* value, std::uint8_t t, std::uint16_t word) {
    const auto* p = static_cast<const char*>(value);
    switch (t) {
    case type::NumText:
        return {p, static_cast<std::uint32_t>(word >> 8)};
    case type::DynString: {
        const char* s = VAL_pChaineDeSlot(value);
        return {s ? s : "", VAL_nChaineLongueur(s)};
    }
    case type::Fixed:
        return {p, word};
    case type::LenLed: {
        std::uint32_t n = static_cast<std::uint8_t>(p[0]);
        // The word counts the length byte too: with 11, a stored length of 200 is cut to 10. Zero
        // means no known capacity, and the stored length is taken as it is.
        if (word && n > word - 1u)
            n = word - 1u;
        return {p + 1, n};
    }
    case type::ZText:
        // With a capacity the search for the terminator stops there; with zero the text must be
        // terminated.
        return {p, static_cast<std::uint32_t>(word ? strnlen(p, word) : std::strlen(p))};
    default:
        return {"", 0};
    }
}

int VAL_nConvertitTexte(VMCONTEXTE* ctx, void* target, std::uint8_t target_type, std::uint16_t target_word,
                        const void* source, std::uint8_t source_type, std::uint16_t source_word) {
    // Relies on the text types being numbered together, from NumText to ZText.
    if (target_type < type::NumText || target_type > type::ZText || source_type < type::NumText ||
        source_type > type::ZText)
        return fail(ctx, msg::TypeIncorrect, msg::UneTransformation);
    const TextView src = text_of(source, source_type, source_word);
    auto* t = static_cast<char*>(target);
    switch (target_type) {
    case type::NumText: {
        // A work copy of at most 55 characters: a longer text is cut.
        char work[56];
        const std::size_t n = std::min<std::size_t>(src.length, 55);
        std::memcpy(work, src.text, n);
        work[n] = 0;
        // The number is read from the work copy before t is written, so source and target may
        // share storage.
        if (!VAL_bDoubleVersTexte(read_decimal_real(std::string_view(work, n)), target_word, t))
            return fail(ctx, msg::NombreTropGrand, msg::UneTransformation);
        return 0;
    }
    case type::DynString:
        if (source_type == type::DynString)
            VAL_vChaineAffecte(ctx, target, VAL_pChaineDeSlot(source));
        else
            VAL_vChaineAffecteTexte(ctx, target, src.text, src.length);
        return 0;
    case type::Fixed: {
        const std::size_t n = std::min<std::size_t>(src.length, target_word);
        // The text moves before the padding, which could otherwise overwrite an overlapping
        // source. "AB" into 5 bytes becomes AB and three spaces, with no terminator.
        std::memmove(t, src.text, n);
        std::memset(t + n, ' ', target_word - n);
        return 0;
    }
    case type::LenLed: {
        // Without this exit, target_word - 1u would wrap to a huge capacity.
        if (target_word == 0)
            return 0;
        // The length byte holds at most 255, whatever the capacity.
        const std::size_t n = std::min<std::size_t>({src.length, target_word - 1u, 255u});
        // The text moves before the length byte is written: if the source starts at the same
        // address, that byte is still its first character.
        std::memmove(t + 1, src.text, n);
        t[0] = static_cast<char>(n);
        return 0;
    }
    default: {
        if (target_word == 0)
            return 0;
        // One byte is kept for the terminator, so a capacity of 8 takes 7 characters.
        const std::size_t n = std::min<std::size_t>(src.length, target_word - 1u);
        std::memmove(t, src.text, n);
        t[n] = 0;
        return 0;
    }
    }
}

} // namespace qx
