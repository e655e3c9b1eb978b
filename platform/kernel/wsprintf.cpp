/*
 * Formats printf-like text into a caller's buffer, up to a fixed size. The public functions all
 * end in format, which copies plain characters and has parse_spec turn what follows a % into a
 * Spec; put_integer or pad_field then lays out the field. Output goes through one Sink, which
 * drops what does not fit and remembers that it did. From that mark the functions taking a size
 * answer -1 for a shortened text, while the other two answer its length. Wide characters and
 * strings are turned into code page 1252 on the way.
 */
#include "win/wsprintf.h"

#include "layer/codepage.h"

#include <cstdint>
#include <string_view>

namespace win {

namespace {

// Collects output up to a fixed number of characters, dropping the rest.
class Sink {
public:
    // The room leaves out the ending zero: finish writes it at out_[len_], where len_ can equal
    // room_, so the buffer must hold room + 1 characters.
    Sink(LPSTR out, int room) : out_(out), room_(room) {}
    void put(char c) {
        if (len_ < room_)
            out_[len_++] = c;
        else
            cut_ = true;
    }
    void put(std::string_view s) {
        for (char c : s)
            put(c);
    }
    // A count of zero or less writes nothing, which pad_field relies on when the body is wider
    // than the field.
    void fill(char c, int n) {
        for (int i = 0; i < n; ++i)
            put(c);
    }
    int finish() {
        out_[len_] = '\0';
        return len_;
    }
    bool cut() const { return cut_; }

private:
    LPSTR out_;
    int room_;
    int len_ = 0;
    bool cut_ = false;
};

struct Spec {
    bool left = false, prefix = false, zero = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: "%.0s" prints nothing, "%s" the
    // whole text.
    int precision = -1;
    enum { plain, narrow, wide, wide64 } size = plain;
    char type = 0;
};

int read_number(LPCSTR& p) {
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        // Further digits are skipped once n reaches 100000, so n stays below 1000000 and cannot
        // overflow, while p still moves past the whole number.
        if (n < 100000) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

// Expects p just behind the % and leaves it behind the type letter. The order of the steps is the
// order of the parts: flags, width, precision, size, type.
Spec parse_spec(LPCSTR& p) {
    Spec s;
    // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so "%08d" means
    // zero filling and a width of 8.
    for (;; ++p) {
        if (*p == '-')
            s.left = true;
        else if (*p == '#')
            s.prefix = true;
        else if (*p == '0')
            s.zero = true;
        else
            break;
    }
    s.width = read_number(p);
    if (*p == '.') {
        ++p;
        s.precision = read_number(p);
    }
    if (*p == 'l' || *p == 'w') {
        s.size = Spec::wide;
        ++p;
    } else if (*p == 'h') {
        s.size = Spec::narrow;
        ++p;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        s.size = Spec::wide64;
        p += 3;
    }
    s.type = *p;
    // The ending zero is not stepped over, so a format that breaks off inside a field still ends
    // the loop in format.
    if (*p) ++p;
    return s;
}

// Texts and characters are filled with blanks only; the zero flag has no effect here.
void pad_field(Sink& out, const Spec& s, std::string_view body) {
    int pad = s.width - static_cast<int>(body.size());
    if (!s.left) out.fill(' ', pad);
    out.put(body);
    if (s.left) out.fill(' ', pad);
}

void put_integer(Sink& out, const Spec& s, std::uint64_t magnitude, bool negative) {
    // Digits are produced last first and printed backwards. The largest 64-bit number has 20
    // decimal digits, so 32 places are enough.
    char digits[32];
    int n = 0;
    const bool hex = s.type == 'x' || s.type == 'X';
    const char* set = s.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const unsigned base = hex ? 16 : 10;
    do {
        digits[n++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    // A value of 0 with a precision of 0 prints no digits at all, though a width still fills the
    // field.
    if (s.precision == 0 && n == 1 && digits[0] == '0') n = 0;
    std::string_view sign = negative ? "-" : "";
    // Replacing the sign loses nothing, as format passes hex values as not negative.
    if (hex && s.prefix) sign = s.type == 'X' ? "0X" : "0x";
    int zeros = s.precision > n ? s.precision - n : 0;
    int body = static_cast<int>(sign.size()) + zeros + n;
    int pad = s.width > body ? s.width - body : 0;
    // Zero filling turns the padding into zeros behind the sign, unless "-" or a precision is
    // given. For -42, "%08d" has a body of 3 and a pad of 5, giving "-0000042"; "%8.4d" gives
    // three blanks and "-0042".
    if (s.zero && !s.left && s.precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!s.left) out.fill(' ', pad);
    out.put(sign);
    out.fill('0', zeros);
    while (n)
        out.put(digits[--n]);
    if (s.left) out.fill(' ', pad);
}

// The limit counts characters written, one for each UTF-16 unit; a unit without a place in the
// code page becomes '?'. A negative limit means up to the ending zero.
std::string narrow_of_wide(const char16_t* w, int limit) {
    std::string s;
    for (; *w && (limit < 0 || static_cast<int>(s.size()) < limit); ++w) {
        int c = unicode_to_cp1252(*w);
        s += c < 0 ? '?' : static_cast<char>(c);
    }
    return s;
}

std::string_view limited(LPCSTR text, int precision) {
    std::size_t n = 0;
    while (text[n] && (precision < 0 || n < static_cast<std::size_t>(precision)))
        ++n;
    return {text, n};
}

int format(LPSTR out, int size, LPCSTR fmt, va_list args, bool* cut) {
    if (!out || size <= 0) return 0;
    if (size > WSPRINTF_LIMIT) size = WSPRINTF_LIMIT;
    Sink sink(out, size - 1);
    va_list ap;
    // The arguments are read from a copy, so the caller's list is not advanced.
    va_copy(ap, args);
    for (LPCSTR p = fmt ? fmt : ""; *p;) {
        if (*p != '%') {
            sink.put(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            sink.put(*p++);
            continue;
        }
        Spec s = parse_spec(p);
        switch (s.type) {
        case 'd':
        case 'i': {
            // Variable arguments shorter than int arrive as int, so an 'h' value is read whole and
            // then cut: 65535 under "%hd" prints -1. An 'l' also reads an int; only I64 takes
            // eight bytes.
            std::int64_t v = s.size == Spec::wide64 ? va_arg(ap, long long) : va_arg(ap, int);
            if (s.size == Spec::narrow)
                v = static_cast<short>(v);
            // Negating as unsigned also works for the lowest 64-bit value, whose positive
            // counterpart does not fit in a signed one.
            std::uint64_t m =
                v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            put_integer(sink, s, m, v < 0);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            std::uint64_t v =
                s.size == Spec::wide64 ? va_arg(ap, unsigned long long) : va_arg(ap, unsigned int);
            if (s.size == Spec::narrow)
                v = static_cast<unsigned short>(v);
            put_integer(sink, s, v, false);
            break;
        }
        case 'c':
        case 'C': {
            // The small letter is narrow unless 'l' or 'w' is given, the capital wide unless 'h'
            // is given; the same holds for strings below.
            bool wide = s.type == 'C' ? s.size != Spec::narrow : s.size == Spec::wide;
            int v = va_arg(ap, int);
            char c = static_cast<char>(v);
            if (wide) {
                int b = unicode_to_cp1252(static_cast<char16_t>(v));
                c = b < 0 ? '?' : static_cast<char>(b);
            }
            pad_field(sink, s, std::string_view(&c, 1));
            break;
        }
        case 's':
        case 'S': {
            bool wide = s.type == 'S' ? s.size != Spec::narrow : s.size == Spec::wide;
            if (wide) {
                const char16_t* w = va_arg(ap, const char16_t*);
                if (!w)
                    pad_field(sink, s, limited("(null)", s.precision));
                else
                    pad_field(sink, s, narrow_of_wide(w, s.precision));
            } else {
                LPCSTR t = va_arg(ap, LPCSTR);
                pad_field(sink, s, limited(t ? t : "(null)", s.precision));
            }
            break;
        }
        case 0:
            break;
        // An unknown type prints its own letter and takes no argument, so the arguments after it
        // stay in step: "%q" prints "q".
        default:
            sink.put(s.type);
            break;
        }
    }
    va_end(ap);
    if (cut) *cut = sink.cut();
    return sink.finish();
}

} // namespace

int wvsprintfA(LPSTR out, LPCSTR fmt, va_list args) {
    // The real size of the buffer is unknown here, so the caller must provide room for
    // WSPRINTF_LIMIT characters or be sure that the text is shorter.
    return format(out, WSPRINTF_LIMIT, fmt, args, nullptr);
}

int wsprintfA(LPSTR out, LPCSTR fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = wvsprintfA(out, fmt, ap);
    va_end(ap);
    return n;
}

int wvnsprintfA(LPSTR out, int size, LPCSTR fmt, va_list args) {
    bool cut = false;
    int n = format(out, size, fmt, args, &cut);
    // Even when -1 is answered, the buffer holds the beginning of the text with its zero. A size
    // of 0 or less gives 0, as format returns before setting the mark.
    return cut ? -1 : n;
}

int wnsprintfA(LPSTR out, int size, LPCSTR fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = wvnsprintfA(out, size, fmt, ap);
    va_end(ap);
    return n;
}

} // namespace win
