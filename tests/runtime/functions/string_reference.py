#!/usr/bin/env python3
"""Reference for the standard library's text functions.

Computes, with an implementation of its own (byte slicing for the text
functions, Python's printf-style % formatting and the decimal module for the
number-to-text functions), the result of every case of a case file, and
compares it with the expected result written there. Exits with status 1 and
lists the cases that differ; status 2 for a case file it cannot read.

Usage: string_reference.py CASES [--show]   (--show prints every result)
"""

import sys
from decimal import Decimal, ROUND_HALF_UP

DEFAULT_CAPACITY = 65520
MAX_SIZE = 100
CURRENCY_RAW_MAX = (1 << 79) - 1
ERR_ROUNDING, ERR_SIZE, ERR_FORMAT, ERR_TOO_LONG, ERR_BOUNDS = 100, 101, 104, 193, 223


class Raised(Exception):
    def __init__(self, error_id):
        super().__init__(error_id)
        self.error_id = error_id


# ---- Case file -------------------------------------------------------------

def unescape(field):
    out = bytearray()
    i = 0
    raw = field.encode("utf-8")
    while i < len(raw):
        c = raw[i]
        if c == 0x5C and i + 1 < len(raw):  # backslash
            n = chr(raw[i + 1])
            if n == "x":
                out.append(int(raw[i + 2:i + 4], 16))
                i += 4
                continue
            out.append({"t": 9, "r": 13, "n": 10, "\\": 0x5C, "|": 0x7C}[n])
            i += 2
            continue
        out.append(c)
        i += 1
    return bytes(out)


def split_fields(line):
    fields, current, i = [], "", 0
    while i < len(line):
        if line[i] == "\\" and i + 1 < len(line):
            current += line[i:i + 2]
            i += 2
        elif line[i] == "|":
            fields.append(current)
            current = ""
            i += 1
        else:
            current += line[i]
            i += 1
    fields.append(current)
    return fields


class Value:
    """A typed argument: kind t (text), i (32-bit), h (16-bit), r (real), m (currency)."""

    def __init__(self, field):
        self.kind, text = field[0], field[2:]
        if field[1:2] != ":" or self.kind not in "tihrm":
            raise ValueError("bad argument " + field)
        self.raw = unescape(text)
        if self.kind == "t":
            self.value = self.raw
        elif self.kind in "ih":
            self.value = int(text)
        elif self.kind == "r":
            self.value = float(text)
        else:
            self.value = Decimal(text).quantize(Decimal("0.000001"))

    def number(self):
        """As a number: texts read as the engine reads a number text."""
        if self.kind == "t":
            return read_real(self.value)
        return self.value


def read_cases(path):
    capacity, intl = DEFAULT_CAPACITY, (",", ".")
    cases = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("@capacity "):
                capacity = int(line.split()[1])
                continue
            if line.startswith("@intl "):
                seps = unescape(line[len("@intl "):]).decode("cp1252")
                intl = (seps[0], seps[1])
                continue
            fields = split_fields(line)
            if len(fields) < 3:
                raise ValueError("line %d: too few fields" % number)
            names = fields[0].split("/")
            cases.append({
                "line": number, "names": names, "syntax": int(fields[1]),
                "args": [Value(a) for a in fields[2:-1]], "expected": fields[-1],
                "capacity": capacity, "intl": intl,
            })
    return cases


# ---- Text functions --------------------------------------------------------

FOLDED = {224: "A", 226: "A", 228: "A", 231: "C", 232: "E", 233: "E", 234: "E", 235: "E",
          236: "I", 237: "I", 238: "I", 239: "I", 244: "O", 245: "O", 246: "O",
          249: "U", 251: "U", 252: "U"}


def clamp(n, low, high):
    return max(low, min(n, high))


def to_int32(v):
    if isinstance(v, bytes):
        v = read_real(v)
    if isinstance(v, Decimal):
        v = int(v.to_integral_value(rounding=ROUND_HALF_UP))
    v = int(v)  # truncates reals toward zero
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def read_real(b):
    """Blanks, a sign, digits with a point, an exponent: the longest such prefix."""
    s = b.decode("cp1252")
    i = 0
    while i < len(s) and s[i] in " \t\n\v\f\r":
        i += 1
    start = i
    if i < len(s) and s[i] in "+-":
        i += 1
    digits = 0
    while i < len(s) and s[i] in "0123456789":
        i, digits = i + 1, digits + 1
    if i < len(s) and s[i] == ".":
        i += 1
        while i < len(s) and s[i] in "0123456789":
            i, digits = i + 1, digits + 1
    if digits == 0:
        return 0.0
    end = i
    if i < len(s) and s[i] in "eE":
        j = i + 1
        if j < len(s) and s[j] in "+-":
            j += 1
        if j < len(s) and s[j] in "0123456789":
            while j < len(s) and s[j] in "0123456789":
                j += 1
            end = j
    return float(s[start:end])


def find_field(s, n, sep):
    if not sep:
        return b""
    rest, skipped = s, 0
    while skipped < n - 1:
        at = rest.find(sep)
        if at < 0:
            break
        rest = rest[at + len(sep):]
        skipped += 1
    at = rest.find(sep)
    if at >= 0:
        return rest[:at]
    if n <= 1 or skipped == n - 1:
        return rest
    return b"\x04"


def replace_all(s, t, r, cap):
    if not t:
        return b""
    out, pos = b"", 0
    while True:
        at = s.find(t, pos)
        if at < 0:
            break
        for piece in (s[pos:at], r):
            if len(out) + len(piece) > cap:
                raise Raised(ERR_TOO_LONG)
            out += piece
        pos = at + len(t)
    if len(out) + len(s) - pos > cap:
        raise Raised(ERR_TOO_LONG)
    return out + s[pos:]


def text_function(name, syntax, a, cap):
    """The result of a text function: ('t', bytes) or ('i', int) or ('r', float)."""
    s = a[0].value if a and a[0].kind == "t" else None
    if name == "Majuscule":
        folded = bytes(ord(FOLDED[c]) if c in FOLDED else c for c in s)
        return "t", bytes(c - 32 if 97 <= c <= 122 else c for c in folded[:cap])
    if name == "Minuscule":
        return "t", bytes(c + 32 if 65 <= c <= 90 else c for c in s[:cap])
    if name == "SansEspace":
        return "t", s.strip(b" ")[:cap]
    if name == "Droite":
        if syntax == 0:
            return "t", s.lstrip(b" ")[:cap]
        k = clamp(to_int32(a[1].number()), 0, len(s))
        return "t", s[len(s) - k:][:cap]
    if name == "Gauche":
        if syntax == 0:
            return "t", s.rstrip(b" ")[:cap]
        return "t", s[:clamp(to_int32(a[1].number()), 0, len(s))][:cap]
    if name == "Milieu":
        if syntax == 0:
            return "t", s[:cap]
        start = clamp(to_int32(a[1].number()) - 1, 0, len(s))
        rest = s[start:]
        if syntax == 2 and to_int32(a[2].number()) >= 0:
            rest = rest[:to_int32(a[2].number())]
        return "t", rest[:cap]
    if name == "Position":
        t = a[1].value
        start = 0
        if syntax == 1:
            start = max(to_int32(a[2].number()), 1) - 1
            if start > len(s):
                return "i", 0
        if not t:
            return "i", 0
        return "i", s.find(t, start) + 1
    if name == "R\u00e9p\u00e8te":
        n = max(to_int32(a[1].number()), 0)
        if len(s) * n > cap:
            raise Raised(ERR_TOO_LONG)
        return "t", s * n
    if name == "Remplace":
        return "t", replace_all(s, a[1].value, a[2].value, cap)
    if name == "Complete":
        k = clamp(to_int32(a[1].number()), 0, cap)
        return "t", s[:k].ljust(k, b" ")
    if name == "Inverse":
        return "t", bytes(255 - c for c in s[:cap])
    if name == "Taille":
        return "i", len(s)
    if name == "Asc":
        return "i", s[0] if s else 0
    if name == "Val":
        return "r", read_real(s)
    if name == "Caract":
        n = to_int32(a[0].number())
        if n < 0 or n > 255:
            raise Raised(ERR_BOUNDS)
        return "t", bytes([n])
    if name == "ExtraitCha\u00eene":
        sep = b"\t" if syntax == 0 else a[2].value
        return "t", find_field(s, to_int32(a[1].number()), sep)[:cap]
    raise ValueError("unknown function " + name)


# ---- Number to text --------------------------------------------------------

def currency_plain(d):
    """The decimal text of a currency amount: no trailing zeros, no bare point."""
    sign = "-" if d < 0 else ""
    text = format(abs(d), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return sign + text


def default_text(v):
    if v.kind in "ih":
        return str(v.value)
    if v.kind == "r":
        return "%.15g" % v.value
    return currency_plain(v.value)


def separators(text, decimal, thousands, keep_width, width):
    anchor = text.find(".")
    if anchor < 0:
        anchor = min([i for i in (text.find("e"), text.find("E")) if i >= 0], default=-1)
    if anchor < 0:
        last = [i for i, c in enumerate(text) if c in "0123456789"]
        anchor = last[-1] + 1 if last else len(text)
    if decimal and anchor < len(text) and text[anchor] == ".":
        text = text[:anchor] + decimal + text[anchor + 1:]
    if not thousands:
        return text
    begin = anchor
    while begin > 0 and text[begin - 1] in "0123456789":
        begin -= 1
    first = begin
    if keep_width:
        while first + 1 < anchor and text[first] == "0":
            first += 1
    digits = text[first:anchor]
    groups = []
    while len(digits) > 3:
        groups.insert(0, digits[-3:])
        digits = digits[:-3]
    groups.insert(0, digits)
    grouped = thousands.join(groups)
    added = len(grouped) - (anchor - first)
    zeros = first - begin
    dropped = min(added, zeros)
    out = text[:begin] + "0" * (zeros - dropped) + grouped + text[anchor:]
    if keep_width:
        while len(out) > max(width, 0) and out.startswith(" "):
            out = out[1:]
    return out


def as_real(v):
    return float(v.value) if v.kind != "t" else read_real(v.value)


def to_string_format(v, fmt, intl):
    """ToString with a format: one conversion among d o x X e E f, text around it."""
    grouping = fmt[-1:] in ("s", "S")
    if grouping:
        fmt = fmt[:-1]
    pct = fmt.find("%")
    prefix, spec = ("", fmt) if pct < 0 else (fmt[:pct], fmt[pct + 1:])
    i, flags = 0, ""
    while i < len(spec) and spec[i] in "-+ 0":
        flags += spec[i]
        i += 1
    width_text = ""
    while i < len(spec) and spec[i] in "0123456789":
        width_text += spec[i]
        i += 1
    comma, precision_text = False, None
    if i < len(spec) and spec[i] in ".,":
        comma = spec[i] == ","
        i += 1
        precision_text = ""
        while i < len(spec) and spec[i] in "0123456789":
            precision_text += spec[i]
            i += 1
    while i < len(spec) and spec[i] in "lLh":
        i += 1
    if i >= len(spec) or spec[i] not in "doxXeEf":
        raise Raised(ERR_FORMAT)
    letter, suffix = spec[i], spec[i + 1:]
    if "%" in suffix:
        raise Raised(ERR_FORMAT)
    width = int(width_text) if width_text else 0
    precision = int(precision_text) if precision_text else 0
    if width > MAX_SIZE or precision > MAX_SIZE:
        raise Raised(ERR_SIZE)
    if letter == "d":
        letter, precision_text, precision = "f", "0", 0
    c = "%" + flags + (str(width) if width > 0 else "")
    if precision_text is not None:
        c += "." + str(precision)
    c += letter
    decimal = letter in "eEf"
    if decimal:
        number = c % as_real(v)
    else:
        number = c % (to_int32(v.value) & 0xFFFFFFFF)
    number = separators(number, intl[0] if comma else "", intl[1] if grouping and decimal else "", False, 0)
    return prefix + number + suffix


def parse_numeric_format(fmt):
    flags, letter, width, precision = set(), "F", 0, 0
    state, precision_digits, too_large = "flags", False, False
    i = 1 if fmt.startswith("%") else 0
    while i < len(fmt):
        c = fmt[i]
        i += 1
        if state == "letter":
            if c in "sS":
                flags.add("group")
                break
            if c in "lL":
                continue
            raise Raised(ERR_FORMAT)
        if c in "0123456789":
            if state == "flags":
                if c == "0":
                    flags.add("zero")
                state = "width"
            if state == "precision":
                precision = precision * 10 + int(c)
                precision_digits = True
            else:
                width = width * 10 + int(c)
            if width > MAX_SIZE or precision > MAX_SIZE:
                too_large = True
                width, precision = min(width, MAX_SIZE + 1), min(precision, MAX_SIZE + 1)
            continue
        if state == "flags" and c == "-":
            flags.add("left")
        elif state == "flags" and c == "+":
            flags.add("sign")
        elif state != "precision" and c == ".":
            state = "precision"
        elif state != "precision" and c == ",":
            flags.add("comma")
            state = "precision"
        elif c in "lL":
            pass
        elif c in "eEfFxXdDoO":
            letter, state = c, "letter"
        elif c in "sS":
            flags.add("group")
            break
        else:
            raise Raised(ERR_FORMAT)
    if letter == "F":
        letter = "f"
    if letter in "xXoO":
        flags.discard("group")
    if letter in "eEf" and not precision_digits:
        precision = 6
    if "left" in flags:
        flags.discard("zero")
    if too_large:
        raise Raised(ERR_SIZE)
    return flags, letter, width, precision


def fill(sign, body, flags, width):
    n = len(sign) + len(body)
    if width <= 0 or n >= width:
        return sign + body
    if "left" in flags:
        return sign + body + " " * (width - n)
    if "zero" in flags:
        return sign + "0" * (width - n) + body
    return " " * (width - n) + sign + body


def numeric_format(v, fmt, intl):
    flags, letter, width, precision = parse_numeric_format(fmt)
    currency = v.kind == "m"
    if letter in "dD":
        letter, precision = "f", 0
    if letter == "f" and currency:
        amount = v.value
        if precision < 6:
            # Only a rounded amount beyond the range fails.
            amount = amount.quantize(Decimal(1).scaleb(-precision), rounding=ROUND_HALF_UP)
            if abs(amount) * 1000000 > CURRENCY_RAW_MAX:
                raise Raised(ERR_ROUNDING)
        plain = currency_plain(amount)
        negative = plain.startswith("-")
        plain = plain.lstrip("-")
        integer, _, fraction = plain.partition(".")
        fraction = fraction.ljust(precision, "0")[:precision]
        body = integer + ("." + fraction if precision > 0 else "")
        text = fill("-" if negative else "+" if "sign" in flags else "", body, flags, width)
    elif letter in "eEf":
        x = as_real(v)
        if precision < 14:
            if x >= 1e-09:
                x += 1e-15
            elif x <= -1e-09:
                x -= 1e-15
        c = "%" + ("-" if "left" in flags else "") + ("+" if "sign" in flags else "") + \
            ("0" if "zero" in flags else "") + (str(width) if width >= 1 else "") + \
            "." + str(precision) + letter
        text = c % x
        if "-" in text and any(ch.isdigit() for ch in text) and not any(ch in "123456789" for ch in text):
            text = c % 0.0
    else:
        hexadecimal = letter in "xX"
        if currency:
            raw = int(v.value * 1000000)
            bits = raw & ((1 << 80) - 1) if hexadecimal else raw & ((1 << 81) - 1)
            limit = 20 if hexadecimal else 27
        else:
            n = int(as_real(v)) if v.kind == "r" else v.value
            if -(1 << 31) <= n < 0:
                n &= 0xFFFFFFFF
            bits = n & ((1 << 64) - 1)
            limit = 8 if hexadecimal else 11
        digits = ("%X" if hexadecimal else "%o") % bits
        if len(digits) > limit:
            raise Raised(ERR_ROUNDING)
        if letter == "x":
            digits = digits.lower()
        text = fill("", digits, flags, width)
    if "zero" in flags and len(text) > max(width, 0) and len(text) >= 3 and text[0] in "+-" \
            and text[1] == "0" and text[2].isdigit():
        text = text[0] + text[2:]
    return separators(text, intl[0] if "comma" in flags else "", intl[1] if "group" in flags else "",
                      True, width)


def number_function(name, syntax, a, cap, intl):
    v = a[0]
    if v.kind == "t":
        return "t", v.value[:cap]
    if syntax == 0:
        text = default_text(v)
    else:
        fmt = a[1].value.decode("cp1252")
        text = to_string_format(v, fmt, intl) if name == "VersCha\u00eene" else numeric_format(v, fmt, intl)
    return "t", text.encode("cp1252")[:cap]


# ---- Running the cases -----------------------------------------------------

def compute(case):
    name, syntax, args, cap = case["names"][0], case["syntax"], case["args"], case["capacity"]
    try:
        if name in ("VersCha\u00eene", "Num\u00e9riqueVersCha\u00eene"):
            return number_function(name, syntax, args, cap, case["intl"])
        return text_function(name, syntax, args, cap)
    except Raised as e:
        return "e", e.error_id


def same(result, expected):
    kind, value = result
    if expected[1:2] != ":" or expected[0] != kind:
        return False
    text = expected[2:]
    if kind == "t":
        return unescape(text) == value
    if kind == "r":
        return float(text) == value
    return int(text) == value


def show(result):
    kind, value = result
    if kind == "t":
        return "t:" + "".join(chr(c) if 32 <= c < 127 and c not in (0x5C, 0x7C) else "\\x%02x" % c for c in value)
    return "%s:%r" % (kind, value)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    try:
        cases = read_cases(argv[1])
    except (OSError, ValueError, KeyError) as e:
        print("cannot read the cases:", e)
        return 2
    failures = 0
    for case in cases:
        result = compute(case)
        if "--show" in argv:
            print("%4d %-40s %s" % (case["line"], "/".join(case["names"]), show(result)))
        if not same(result, case["expected"]):
            failures += 1
            print("line %d: %s gives %s, the case expects %s"
                  % (case["line"], "/".join(case["names"]), show(result), case["expected"]))
    print("%d cases, %d differ" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
