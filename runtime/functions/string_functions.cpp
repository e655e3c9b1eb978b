// The standard library's text functions: extraction, search and replacement,
// building, case and blanks, the byte complement, measures, and the raw memory
// copy. The number-to-text functions are in number_to_string.cpp.
//
// Texts are Windows-1252 bytes with their length; the result is written into
// the frame's result buffer, cut to its capacity C unless a function raises
// 193 instead.

#include "functions/string_functions.h"

#include "functions/direct_forms.h"
#include "functions/frame_args.h"
#include "language/values/dynstring.h"
#include "language/values/number_text.h"
#include "language/values/value.h"
#include "layer/arena.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace qx {

namespace {

constexpr char kBlank = ' ';
constexpr char kEot = 4; // the text of a field beyond the last one
constexpr char kTab = 9;

std::uint32_t clamp_count(std::int64_t n, std::uint32_t high) {
    return n < 0 ? 0u : n > std::int64_t(high) ? high : static_cast<std::uint32_t>(n);
}

// Upper-case folding of the accented small letters that lose their accent;
// the other accented letters stay as they are.
constexpr std::array<unsigned char, 256> accent_folding() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int c : {224, 226, 228})
        t[c] = 'A';
    t[231] = 'C';
    for (int c : {232, 233, 234, 235})
        t[c] = 'E';
    for (int c : {236, 237, 238, 239})
        t[c] = 'I';
    for (int c : {244, 245, 246})
        t[c] = 'O';
    for (int c : {249, 251, 252})
        t[c] = 'U';
    return t;
}
constexpr std::array<unsigned char, 256> kAccentFolding = accent_folding();

// The byte maps of the case and complement functions: `Majuscule` raises
// a-z after the folding (kUpper is both at once, for a text read where it
// lies), `Minuscule` lowers A-Z, `Inverse` takes 255 - b.
using ByteMap = std::array<unsigned char, 256>;
template <class F> constexpr ByteMap byte_map(F f) {
    ByteMap t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(f(i));
    return t;
}
constexpr ByteMap kRaise = byte_map([](int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
constexpr ByteMap kLower = byte_map([](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
constexpr ByteMap kComplement = byte_map([](int c) { return 255 - c; });
constexpr ByteMap kUpper = byte_map([](int c) { return kRaise[kAccentFolding[c]]; });

// What a byte map does that eight bytes can be mapped at once by: below
// 0x80, every byte kept but the letters `first` to `last`, moved to the
// other case (bit 5 flipped; none when first > last), the bytes from 0x80 by
// the table; or every byte complemented. `again`: mapping a mapped byte
// changes nothing, so that a last word may overlap the one before.
struct WordShape {
    bool cased = false, complement = false, again = false;
    unsigned char first = 1, last = 0;
};
constexpr WordShape word_shape(const ByteMap& m) {
    WordShape w;
    w.again = true;
    w.complement = true;
    for (int c = 0; c < 256; ++c) {
        w.again = w.again && m[m[c]] == m[c];
        w.complement = w.complement && m[c] == 255 - c;
    }
    for (int c = 0; c < 0x80; ++c)
        if (m[c] != c) {
            if (w.first > w.last)
                w.first = w.last = static_cast<unsigned char>(c);
            else if (c == w.last + 1)
                w.last = static_cast<unsigned char>(c);
            else
                return {false, w.complement, w.again};
        }
    for (int c = w.first; c <= w.last; ++c)
        if (m[c] != (c ^ 0x20))
            return {false, w.complement, w.again};
    w.cased = !w.complement;
    return w;
}

// Maps n bytes (out may be in itself), a word of eight at a time where the
// map allows it (word_shape), the rest by the table.
template <const ByteMap& Map> void map_bytes(char* out, const char* in, std::uint32_t n) {
    constexpr WordShape shape = word_shape(Map);
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    std::uint32_t i = 0;
    if constexpr (shape.cased || shape.complement) {
        const auto word = [&](std::uint32_t at) {
            std::uint64_t w;
            std::memcpy(&w, in + at, 8);
            if constexpr (shape.complement) {
                w = ~w;
            } else {
                if (w & kHigh) {
                    for (std::uint32_t k = at; k < at + 8; ++k)
                        out[k] = static_cast<char>(Map[static_cast<unsigned char>(in[k])]);
                    return;
                }
                if constexpr (shape.first <= shape.last) {
                    // Each byte is below 0x80: adding (0x80 - first) sets its
                    // high bit from `first` on, (0x7F - last) past `last`,
                    // with no carry into the next byte.
                    const std::uint64_t from = w + (0x80u - shape.first) * kOnes;
                    const std::uint64_t past = w + (0x7Fu - shape.last) * kOnes;
                    w ^= (from & ~past & kHigh) >> 2;
                }
            }
            std::memcpy(out + at, &w, 8);
        };
        for (; i + 8 <= n; i += 8)
            word(i);
        if constexpr (shape.again)
            if (i < n && n >= 8) {
                word(n - 8);
                return;
            }
    }
    for (; i < n; ++i)
        out[i] = static_cast<char>(Map[static_cast<unsigned char>(in[i])]);
}
static_assert(word_shape(kUpper).cased && word_shape(kUpper).first == 'a' && word_shape(kUpper).last == 'z' &&
              word_shape(kUpper).again);
static_assert(word_shape(kLower).cased && word_shape(kLower).first == 'A' && word_shape(kLower).last == 'Z');
static_assert(word_shape(kAccentFolding).cased && word_shape(kAccentFolding).first > word_shape(kAccentFolding).last);
static_assert(word_shape(kComplement).complement && !word_shape(kComplement).again);

std::uint32_t leading_blanks(std::string_view s) {
    std::uint32_t i = 0;
    while (i < s.size() && s[i] == kBlank)
        ++i;
    return i;
}
std::uint32_t trailing_blanks(std::string_view s, std::uint32_t from) {
    auto end = static_cast<std::uint32_t>(s.size());
    while (end > from && s[end - 1] == kBlank)
        --end;
    return static_cast<std::uint32_t>(s.size()) - end;
}
// The text without its leading blanks (`lead`), its trailing ones (`trail`)
// or both.
std::string_view trimmed(std::string_view s, bool lead, bool trail) {
    const std::uint32_t l = lead ? leading_blanks(s) : 0;
    return s.substr(l, s.size() - l - (trail ? trailing_blanks(s, l) : 0));
}

// Trims argument 1 in place (its leading blanks, its trailing ones or both)
// and answers it.
ArgText trim_in_place(CADREAPPEL* f, ArgText s, bool lead, bool trail) {
    if (!s.text)
        return s;
    const std::string_view kept = trimmed(s.view(), lead, trail);
    const auto n = static_cast<std::uint32_t>(kept.size());
    std::memmove(s.text, kept.data(), n);
    s.text[n] = 0;
    s.length = n;
    set_arg_length(f, 1, n);
    return s;
}

// The first position (from 0) of `t` in `s` at or after `from`; npos when
// absent or when `t` is empty. Scans for t's first byte and compares the
// whole of t where enough bytes remain.
std::size_t find(std::string_view s, std::string_view t, std::size_t from) {
    if (t.empty() || from > s.size())
        return std::string_view::npos;
    const char* base = s.data();
    std::size_t at = from;
    while (at + t.size() <= s.size()) {
        const void* hit = std::memchr(base + at, t[0], s.size() - t.size() + 1 - at);
        if (!hit)
            break;
        at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        if (std::memcmp(base + at, t.data(), t.size()) == 0)
            return at;
        ++at;
    }
    return std::string_view::npos;
}

// The first position of a separator in s, comparing at every position
// 0 .. L - (separator length); an empty separator is found at once.
std::size_t find_separator(std::string_view s, std::string_view sep) {
    if (sep.size() > s.size())
        return std::string_view::npos;
    for (std::size_t i = 0; i + sep.size() <= s.size(); ++i)
        if (std::memcmp(s.data() + i, sep.data(), sep.size()) == 0)
            return i;
    return std::string_view::npos;
}

// Droite and Gauche of (s, n): the last or first k bytes, k = n clamped to
// 0 .. L.
std::string_view right_part(std::string_view s, std::int32_t n) {
    return s.substr(s.size() - clamp_count(n, static_cast<std::uint32_t>(s.size())));
}
std::string_view left_part(std::string_view s, std::int32_t n) {
    return s.substr(0, clamp_count(n, static_cast<std::uint32_t>(s.size())));
}
// Milieu of (s, p) and, `counted`, of (s, p, n): from position p (below 1
// is 1, the start limited to L) to the end, or n bytes of it when n is not
// negative.
std::string_view middle_part(std::string_view s, std::int32_t p, bool counted, std::int32_t n) {
    const auto length = static_cast<std::uint32_t>(s.size());
    const std::uint32_t start = clamp_count(std::int64_t(p) - 1, length);
    const std::uint32_t rest = length - start;
    std::uint32_t count = rest;
    if (counted && n >= 0)
        count = std::min<std::uint32_t>(static_cast<std::uint32_t>(n), rest);
    return s.substr(start, count);
}

// Position: of t in s from position p (below 1 is 1), counted from 1; 0
// when absent, when t is empty or when p - 1 is beyond L.
std::uint16_t position_of(std::string_view s, std::string_view t, std::int32_t p) {
    const std::int64_t from = std::max<std::int64_t>(p, 1) - 1;
    if (from > std::int64_t(s.size()))
        return 0;
    const std::size_t at = find(s, t, static_cast<std::size_t>(from));
    return at == std::string_view::npos ? 0 : static_cast<std::uint16_t>(at + 1);
}

bool is_c_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// `Val`: the text read as a decimal real after its leading C blanks.
double value_of(std::string_view s) {
    while (!s.empty() && is_c_space(s.front()))
        s.remove_prefix(1);
    return read_decimal_real(s);
}

// `Caract`: the byte of code n; false outside 0..255 (error 223).
bool char_of_code(std::int32_t n, char& c) {
    if (n < 0 || n > 255)
        return false;
    c = static_cast<char>(n);
    return true;
}

// `Répète`: the length of n times s (nothing for n below 1), and the text
// written.
std::uint64_t repeated_length(std::string_view s, std::int32_t n) {
    return n > 0 ? std::uint64_t(s.size()) * static_cast<std::uint64_t>(n) : 0;
}
void write_repeated(char* out, std::string_view s, std::uint64_t length) {
    if (s.empty())
        return;
    for (std::uint64_t at = 0; at < length; at += s.size())
        std::memcpy(out + at, s.data(), s.size());
}

// `Remplace`: the length of s with every t (not empty), from the left and
// not overlapping, replaced by `by`, and the text written.
std::uint64_t replaced_length(std::string_view s, std::string_view t, std::string_view by) {
    std::uint64_t length = s.size();
    for (std::size_t at = 0; (at = find(s, t, at)) != std::string_view::npos; at += t.size())
        length = length - t.size() + by.size();
    return length;
}
void write_replaced(char* out, std::string_view s, std::string_view t, std::string_view by) {
    std::size_t from = 0, length = 0;
    const auto append = [&](const char* bytes, std::size_t n) {
        if (n)
            std::memmove(out + length, bytes, n);
        length += n;
    };
    for (std::size_t at; (at = find(s, t, from)) != std::string_view::npos; from = at + t.size()) {
        append(s.data() + from, at - from);
        append(by.data(), by.size());
    }
    append(s.data() + from, s.size() - from);
}

// `Complete` of (s, n): s cut, or filled with blanks, to k bytes (k is n
// clamped to 0 .. C).
void write_completed(char* out, std::string_view s, std::uint32_t k) {
    const auto kept = static_cast<std::uint32_t>(std::min<std::size_t>(s.size(), k));
    if (kept)
        std::memmove(out, s.data(), kept);
    std::memset(out + kept, kBlank, k - kept);
}

// `ExtraitChaîne`: field n (from 1; below 1 is 1) of s cut at each `sep`;
// the byte 4 past the last field, nothing for an empty separator.
constexpr std::string_view kTabText(&kTab, 1), kEotText(&kEot, 1);
std::string_view extracted(std::string_view s, std::int32_t n, std::string_view sep) {
    if (sep.empty())
        return {};
    std::string_view rest = s;
    std::int64_t skipped = 0;
    for (; skipped < std::int64_t(n) - 1; ++skipped) {
        const std::size_t at = find_separator(rest, sep);
        if (at == std::string_view::npos)
            break;
        rest.remove_prefix(at + sep.size());
    }
    const std::size_t at = find_separator(rest, sep);
    if (at != std::string_view::npos)
        return rest.substr(0, at);
    if (n <= 1 || skipped == std::int64_t(n) - 1)
        return rest;
    return kEotText;
}

// The text of argument 1 with every byte mapped, cut to C.
template <const ByteMap& Map> win::BOOL put_mapped(CADREAPPEL* f, const ArgText& s) {
    const ResultBuffer r = result_buffer(f);
    if (!r.data)
        return win::FALSE;
    const std::uint32_t n = std::min(s.length, r.capacity);
    map_bytes<Map>(r.data, s.text, n);
    return close_text(f, n);
}

win::BOOL renvoie_reel(CADREAPPEL* f, double d) {
    std::uint8_t b[8];
    bytes::put_f64(b, 0, d);
    return QRINTERF_bRenvoieReel(f, bytes::get_u32(b, 0), bytes::get_u32(b, 4));
}

} // namespace

win::BOOL QRSTD_Majuscule(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const ArgText s = arg_text(f, 1);
    map_bytes<kAccentFolding>(s.text, s.text, s.length);
    return put_mapped<kRaise>(f, s);
}

win::BOOL QRSTD_Minuscule(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    return put_mapped<kLower>(f, arg_text(f, 1));
}

win::BOOL QRSTD_SansEspace(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    return put_text(f, trim_in_place(f, arg_text(f, 1), true, true).view());
}

win::BOOL QRSTD_Droite(CADREAPPEL* f) {
    ArgText s = arg_text(f, 1);
    switch (arg_syntax(f)) {
    case 0:
        return put_text(f, trim_in_place(f, s, true, false).view());
    case 1:
        return put_text(f, right_part(s.view(), arg_int(f, 2)));
    default:
        return win::FALSE;
    }
}

win::BOOL QRSTD_Gauche(CADREAPPEL* f) {
    ArgText s = arg_text(f, 1);
    switch (arg_syntax(f)) {
    case 0:
        return put_text(f, trim_in_place(f, s, false, true).view());
    case 1:
        return put_text(f, left_part(s.view(), arg_int(f, 2)));
    default:
        return win::FALSE;
    }
}

win::BOOL QRSTD_Milieu(CADREAPPEL* f) {
    const ArgText s = arg_text(f, 1);
    const std::uint16_t which = arg_syntax(f);
    if (which > 2)
        return win::FALSE;
    if (which == 0)
        return put_text(f, s.view());
    return put_text(f, middle_part(s.view(), arg_int(f, 2), which == 2, which == 2 ? arg_int(f, 3) : 0));
}

win::BOOL QRSTD_Position(CADREAPPEL* f) {
    const std::uint16_t which = arg_syntax(f);
    if (which > 1)
        return win::FALSE;
    const ArgText s = arg_text(f, 1), t = arg_text(f, 2);
    return QRINTERF_bRenvoieEntier(f, position_of(s.view(), t.view(), which == 1 ? arg_int(f, 3) : 1));
}

win::BOOL QRSTD_Repete(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const ArgText s = arg_text(f, 1);
    const std::uint64_t length = repeated_length(s.view(), arg_int(f, 2));
    const ResultBuffer r = result_buffer(f);
    if (!r.data)
        return win::FALSE;
    if (length > r.capacity)
        return raise_error(f, stdmsg::ChaineTropLongue);
    write_repeated(r.data, s.view(), length);
    return close_text(f, static_cast<std::uint32_t>(length));
}

win::BOOL QRSTD_Remplace(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const ArgText s = arg_text(f, 1), t = arg_text(f, 2), by = arg_text(f, 3);
    if (t.length == 0)
        return put_text(f, {});
    const ResultBuffer r = result_buffer(f);
    if (!r.data)
        return win::FALSE;
    // The text only grows as it is made: it fits when its whole length does.
    const std::uint64_t length = replaced_length(s.view(), t.view(), by.view());
    if (length > r.capacity)
        return raise_error(f, stdmsg::ChaineTropLongue);
    write_replaced(r.data, s.view(), t.view(), by.view());
    return close_text(f, static_cast<std::uint32_t>(length));
}

win::BOOL QRSTD_Complete(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const ArgText s = arg_text(f, 1);
    const ResultBuffer r = result_buffer(f);
    if (!r.data)
        return win::FALSE;
    const std::uint32_t k = clamp_count(arg_int(f, 2), r.capacity);
    write_completed(r.data, s.view(), k);
    return close_text(f, k);
}

win::BOOL QRSTD_Inverse(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    return put_mapped<kComplement>(f, arg_text(f, 1));
}

win::BOOL QRSTD_Taille(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(arg_text(f, 1).length));
}

win::BOOL QRSTD_Asc(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const ArgText s = arg_text(f, 1);
    return QRINTERF_bRenvoieEntier(f, s.length ? static_cast<unsigned char>(s.text[0]) : 0);
}

win::BOOL QRSTD_Val(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    return renvoie_reel(f, value_of(arg_text(f, 1).view()));
}

win::BOOL QRSTD_Caract(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    char c;
    if (!char_of_code(arg_int(f, 1), c))
        return raise_error(f, stdmsg::HorsBornes);
    return put_text(f, std::string_view(&c, 1));
}

win::BOOL QRSTD_ExtraitChaine(CADREAPPEL* f) {
    const std::uint16_t which = arg_syntax(f);
    if (which > 1)
        return win::FALSE;
    const ArgText s = arg_text(f, 1);
    const std::int32_t n = arg_int(f, 2);
    return put_text(f, extracted(s.view(), n, which == 0 ? kTabText : arg_text(f, 3).view()));
}

win::BOOL QRSTD_Transfert(CADREAPPEL* f) {
    if (arg_syntax(f) != 0)
        return win::FALSE;
    const auto destination = static_cast<std::uint32_t>(arg_int(f, 1));
    const auto source = static_cast<std::uint32_t>(arg_int(f, 2));
    const std::int32_t n = arg_int(f, 3);
    if (n <= 0)
        return win::TRUE;
    // Addresses the language holds are slots of the low arena; any other
    // value (null included) is refused rather than dereferenced.
    auto inside = [n](std::uint32_t slot) {
        const std::uintptr_t first = slot, last = first + std::uintptr_t(n) - 1;
        return slot != 0 && win::arena::contains(reinterpret_cast<const void*>(first)) &&
               win::arena::contains(reinterpret_cast<const void*>(last));
    };
    if (!inside(destination) || !inside(source))
        return raise_error(f, stdmsg::HorsBornes);
    std::memmove(win::arena::ptr_of(destination), win::arena::ptr_of(source), static_cast<std::size_t>(n));
    return win::TRUE;
}

// ---- Direct forms -------------------------------------------------------------------------

namespace {

// A text result with every byte mapped, cut to C.
template <const ByteMap& Map> bool direct_mapped(CELLULEVM& result, std::string_view text, std::uint32_t capacity) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), capacity));
    return direct_written(result, n, [&](char* s) { map_bytes<Map>(s, text.data(), n); });
}

bool direct_upper(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_mapped<kUpper>(result, view_of(a[0]), capacity);
}
bool direct_lower(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_mapped<kLower>(result, view_of(a[0]), capacity);
}
bool direct_complement(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_mapped<kComplement>(result, view_of(a[0]), capacity);
}
template <bool Lead, bool Trail>
bool direct_trimmed(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_text(result, trimmed(view_of(a[0]), Lead, Trail), capacity);
}
bool direct_right(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_text(result, right_part(view_of(a[0]), a[1].number), capacity);
}
bool direct_left(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_text(result, left_part(view_of(a[0]), a[1].number), capacity);
}
template <bool Counted> bool direct_middle(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_text(result, middle_part(view_of(a[0]), a[1].number, Counted, Counted ? a[2].number : 0), capacity);
}
bool direct_length(CELLULEVM& result, const DirectArgument* a, std::uint32_t) {
    result.set_i16(static_cast<std::int16_t>(a[0].length));
    return true;
}
bool direct_asc(CELLULEVM& result, const DirectArgument* a, std::uint32_t) {
    result.set_i16(a[0].length ? static_cast<unsigned char>(a[0].text[0]) : 0);
    return true;
}
bool direct_value(CELLULEVM& result, const DirectArgument* a, std::uint32_t) {
    result.set_f64(value_of(view_of(a[0])));
    return true;
}
template <bool From> bool direct_position(CELLULEVM& result, const DirectArgument* a, std::uint32_t) {
    result.set_i16(static_cast<std::int16_t>(position_of(view_of(a[0]), view_of(a[1]), From ? a[2].number : 1)));
    return true;
}

// The forms of functions that raise an error decline the call that would
// raise it (it then goes through a frame, which raises it).
bool direct_char(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    char c;
    return char_of_code(a[0].number, c) && direct_text(result, std::string_view(&c, 1), capacity);
}
bool direct_repeated(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    const std::string_view s = view_of(a[0]);
    const std::uint64_t length = repeated_length(s, a[1].number);
    return length <= capacity &&
           direct_written(result, static_cast<std::uint32_t>(length), [&](char* out) { write_repeated(out, s, length); });
}
bool direct_replaced(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    const std::string_view s = view_of(a[0]), t = view_of(a[1]), by = view_of(a[2]);
    if (t.empty())
        return direct_written(result, 0, [](char*) {});
    const std::uint64_t length = replaced_length(s, t, by);
    return length <= capacity &&
           direct_written(result, static_cast<std::uint32_t>(length), [&](char* out) { write_replaced(out, s, t, by); });
}

bool direct_completed(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    const std::uint32_t k = clamp_count(a[1].number, capacity);
    return direct_written(result, k, [&](char* out) { write_completed(out, view_of(a[0]), k); });
}

template <bool Separator> bool direct_extracted(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_text(result, extracted(view_of(a[0]), a[1].number, Separator ? view_of(a[2]) : kTabText), capacity);
}

constexpr DirectEntry kDirectForms[] = {
    {QRSTD_Majuscule, 0, kind::Text, direct_upper},
    {QRSTD_Minuscule, 0, kind::Text, direct_lower},
    {QRSTD_Inverse, 0, kind::Text, direct_complement},
    {QRSTD_SansEspace, 0, kind::Text, direct_trimmed<true, true>},
    {QRSTD_Droite, 0, kind::Text, direct_trimmed<true, false>},
    {QRSTD_Droite, 1, kind::Text, direct_right},
    {QRSTD_Gauche, 0, kind::Text, direct_trimmed<false, true>},
    {QRSTD_Gauche, 1, kind::Text, direct_left},
    {QRSTD_Milieu, 0, kind::Text, direct_first_text},
    {QRSTD_Milieu, 1, kind::Text, direct_middle<false>},
    {QRSTD_Milieu, 2, kind::Text, direct_middle<true>},
    {QRSTD_Position, 0, kind::Short, direct_position<false>},
    {QRSTD_Position, 1, kind::Short, direct_position<true>},
    {QRSTD_Taille, 0, kind::Short, direct_length},
    {QRSTD_Asc, 0, kind::Short, direct_asc},
    {QRSTD_Val, 0, kind::Real, direct_value},
    {QRSTD_Caract, 0, kind::Text, direct_char},
    {QRSTD_ExtraitChaine, 0, kind::Text, direct_extracted<false>},
    {QRSTD_ExtraitChaine, 1, kind::Text, direct_extracted<true>},
    {QRSTD_Repete, 0, kind::Text, direct_repeated, true},
    {QRSTD_Remplace, 0, kind::Text, direct_replaced, true},
    {QRSTD_Complete, 0, kind::Text, direct_completed, true},
};

} // namespace

std::span<const DirectEntry> string_direct_forms() { return kDirectForms; }

} // namespace qx
