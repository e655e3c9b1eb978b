// VARIANT values: initialising, clearing, copying and converting.
#include "win/oleauto.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace win {

// Overwrites the old value without releasing it; a VARIANT that owns a text or an object goes
// through VariantClear instead.
void VariantInit(VARIANT* v) {
    v->vt = vt::EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->cyVal.int64 = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    // The exact comparison leaves by-reference values alone: with BYREF set, vt differs from BSTR
    // and DISPATCH, and the text or object belongs to someone else.
    if (v->vt == vt::BSTR)
        SysFreeString(v->bstrVal);
    else if (v->vt == vt::DISPATCH && v->pdispVal)
        v->pdispVal->Release();
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
    if (!destination || !source)
        return E_INVALIDARG;
    VARIANT copy = *source;
    // Only a text or object held directly is duplicated. A by-reference value is copied as its
    // pointer, so both VARIANTs then refer to the same storage.
    if (source->vt == vt::BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if (source->vt == vt::DISPATCH && source->pdispVal) {
        source->pdispVal->AddRef();
    }
    // The copy is complete before the destination is cleared. A failed allocation thus leaves the
    // destination unchanged, and source and destination may be the same VARIANT.
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

namespace {

// A value on its way between kinds.
struct Plain {
    // Tells which of the fields below counts; Integer and Currency share one.
    enum Kind { Integer, Real, Currency, Text, Object, Empty } kind = Empty;
    LONGLONG integer = 0; // also the currency's ten-thousandths
    double real = 0;
    std::u16string text;
    // Borrowed from the source: read takes no reference, and VariantChangeType adds one only when
    // the object goes into the result.
    IDispatch* object = nullptr;
};

// Strips the type and the by-reference form, so that each target type needs to deal only with the
// few kinds of Plain.
HRESULT read(const VARIANT& v, Plain& p) {
    const bool by_ref = (v.vt & vt::BYREF) != 0;
    if (by_ref && !v.byref)
        return E_INVALIDARG;
    switch (v.vt & vt::TYPEMASK) {
    case vt::EMPTY:
        p.kind = Plain::Empty;
        return S_OK;
    case vt::UI1:
        p.kind = Plain::Integer, p.integer = by_ref ? *v.pbVal : v.bVal;
        return S_OK;
    case vt::I2:
        p.kind = Plain::Integer, p.integer = by_ref ? *v.piVal : v.iVal;
        return S_OK;
    case vt::BOOL:
        // True becomes -1, the value of VARIANT_TRUE, so a true BOOL turned into I4 or text gives
        // -1 and not 1.
        p.kind = Plain::Integer, p.integer = (by_ref ? *v.pboolVal : v.boolVal) ? -1 : 0;
        return S_OK;
    case vt::I4:
    case vt::ERROR:
        p.kind = Plain::Integer, p.integer = by_ref ? *v.plVal : v.lVal;
        return S_OK;
    case vt::R4:
        p.kind = Plain::Real, p.real = by_ref ? *v.pfltVal : v.fltVal;
        return S_OK;
    case vt::R8:
    case vt::DATE:
        p.kind = Plain::Real, p.real = by_ref ? *v.pdblVal : v.dblVal;
        return S_OK;
    case vt::CY:
        p.kind = Plain::Currency, p.integer = (by_ref ? *v.pcyVal : v.cyVal).int64;
        return S_OK;
    case vt::BSTR: {
        const BSTR s = by_ref ? *v.pbstrVal : v.bstrVal;
        p.kind = Plain::Text;
        // The length comes from the header, which keeps zeros inside the text; for a null BSTR it
        // is 0 and the text is empty.
        p.text.assign(s ? s : u"", SysStringLen(s));
        return S_OK;
    }
    case vt::DISPATCH:
        p.kind = Plain::Object, p.object = by_ref ? *v.ppdispVal : v.pdispVal;
        return S_OK;
    case vt::VARIANT:
        // A VARIANT inside another is valid only by reference; the inner one is read in its place.
        if (by_ref)
            return read(*v.pvarVal, p);
        return DISP_E_BADVARTYPE;
    default:
        return DISP_E_BADVARTYPE;
    }
}

// A text as a number: blanks around, digits with one optional point and
// exponent; nothing else.
HRESULT parse(const std::u16string& text, double& out) {
    std::string ascii;
    for (char16_t ch : text) {
        if (ch > 0x7F)
            return DISP_E_TYPEMISMATCH;
        ascii += static_cast<char>(ch);
    }
    const char* s = ascii.c_str();
    char* end = nullptr;
    out = std::strtod(s, &end);
    // Nothing was read as a number, so an empty or blank text is a type mismatch and not 0.
    if (end == s)
        return DISP_E_TYPEMISMATCH;
    while (*end == ' ')
        ++end;
    // Anything left over fails, such as the "a" of "12a". So does a number too large for a double:
    // "1e999" comes back infinite and counts as a mismatch, not an overflow.
    return *end || std::isnan(out) || std::isinf(out) ? DISP_E_TYPEMISMATCH : S_OK;
}

// Widens byte by byte, which is right for the ASCII texts that format builds.
std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string format(const Plain& p) {
    char buffer[64];
    switch (p.kind) {
    case Plain::Integer:
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(p.integer));
        return widen(buffer);
    case Plain::Real:
        // Fifteen significant digits hide the binary rounding: 0.1 prints as "0.1".
        std::snprintf(buffer, sizeof buffer, "%.15g", p.real);
        return widen(buffer);
    case Plain::Currency: {
        // The sign comes with the whole part, so it is added by hand only when that part is 0:
        // -12345 gives -1 and 2345, thus "-1.2345", while -5000 gives 0 and 5000, thus "-0.5".
        const LONGLONG whole = p.integer / 10000, part = std::llabs(p.integer % 10000);
        std::string s = (p.integer < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
        if (part) {
            // Four places keep the zeros behind the point: 10050 has a part of 50, written ".0050"
            // and trimmed to ".005". The trimming stops at a digit because part is not 0.
            std::snprintf(buffer, sizeof buffer, ".%04lld", static_cast<long long>(part));
            std::string digits = buffer;
            while (digits.back() == '0')
                digits.pop_back();
            s += digits;
        }
        return widen(s);
    }
    default:
        return {};
    }
}

// The value as a real number (texts parsed), for the numeric targets.
HRESULT as_real(const Plain& p, double& out) {
    switch (p.kind) {
    case Plain::Empty:
        out = 0;
        return S_OK;
    case Plain::Integer:
        out = static_cast<double>(p.integer);
        return S_OK;
    case Plain::Real:
        out = p.real;
        return S_OK;
    case Plain::Currency:
        out = static_cast<double>(p.integer) / 10000.0;
        return S_OK;
    case Plain::Text:
        return parse(p.text, out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// A whole number within [low, high]: reals round to the nearest, halves to even.
HRESULT as_integer(const Plain& p, LONGLONG low, LONGLONG high, LONGLONG& out) {
    // Integers do not pass through double; the range test at the end covers them.
    if (p.kind == Plain::Integer) {
        out = p.integer;
    } else {
        double r = 0;
        if (HRESULT hr = as_real(p, r); FAILED(hr))
            return hr;
        r = std::nearbyint(r);
        // Rounding comes before the range test: for a BYTE 255.4 becomes 255 and fits, 255.5
        // becomes 256 and overflows. Written as "not inside", the test also refuses a NaN, and it
        // must precede the cast, which is undefined for values out of range.
        if (!(r >= static_cast<double>(low) && r <= static_cast<double>(high)))
            return DISP_E_OVERFLOW;
        out = static_cast<LONGLONG>(r);
    }
    return out < low || out > high ? DISP_E_OVERFLOW : S_OK;
}

} // namespace

// The result is built in a local VARIANT and reaches the destination only on success, so a failure
// leaves the destination as it was and both arguments may be the same VARIANT. The flags are
// ignored.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT, VARTYPE type) {
    if (!destination || !source)
        return E_INVALIDARG;
    Plain p;
    if (HRESULT hr = read(*source, p); FAILED(hr))
        return hr;
    VARIANT out;
    VariantInit(&out);
    out.vt = type;
    LONGLONG n = 0;
    double r = 0;
    HRESULT hr = S_OK;
    switch (type) {
    // Any source that read accepts can become EMPTY; its value is dropped.
    case vt::EMPTY:
        break;
    case vt::UI1:
        // The member is set even when the conversion failed, which does no harm because out is
        // then discarded.
        hr = as_integer(p, 0, 255, n), out.bVal = static_cast<BYTE>(n);
        break;
    case vt::I2:
        hr = as_integer(p, -32768, 32767, n), out.iVal = static_cast<SHORT>(n);
        break;
    case vt::I4:
        hr = as_integer(p, INT32_MIN, INT32_MAX, n), out.lVal = static_cast<LONG>(n);
        break;
    case vt::BOOL:
        // Any number but 0 is true. A text must be a number here as well: "2" is true, "True" is a
        // type mismatch.
        hr = as_real(p, r), out.boolVal = r != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case vt::R4:
        hr = as_real(p, r);
        if (SUCCEEDED(hr) && std::fabs(r) > 3.402823466e38)
            hr = DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(r);
        break;
    case vt::R8:
    case vt::DATE:
        hr = as_real(p, r), out.dblVal = r;
        break;
    case vt::CY:
        if (p.kind == Plain::Currency) {
            out.cyVal.int64 = p.integer;
        } else if (p.kind == Plain::Integer) {
            // The limits are divided instead of the value multiplied, so the test itself cannot
            // overflow.
            if (p.integer > INT64_MAX / 10000 || p.integer < INT64_MIN / 10000)
                hr = DISP_E_OVERFLOW;
            else
                out.cyVal.int64 = p.integer * 10000;
        } else {
            hr = as_real(p, r);
            // Rounds to four decimal places: 1.23456 becomes 12345.6 and then 12346, that is
            // 1.2346.
            r = std::nearbyint(r * 10000.0);
            // The bound lies just under the largest LONGLONG, about 9.22e18, so the cast below
            // stays in range; a NaN fails the comparison too.
            if (SUCCEEDED(hr) && !(std::fabs(r) < 9.2e18))
                hr = DISP_E_OVERFLOW;
            out.cyVal.int64 = SUCCEEDED(hr) ? static_cast<LONGLONG>(r) : 0;
        }
        break;
    case vt::BSTR:
        if (p.kind == Plain::Object) {
            hr = DISP_E_TYPEMISMATCH;
            break;
        }
        {
            const std::u16string text = p.kind == Plain::Text ? p.text : format(p);
            out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
            // An empty text still gets a block of its own, so null can only mean that the
            // allocation failed.
            if (!out.bstrVal)
                hr = E_OUTOFMEMORY;
        }
        break;
    case vt::DISPATCH:
        // The assignment in the condition is meant: a null object is a valid result, and only a
        // real one gets the reference that the destination will own.
        if (p.kind != Plain::Object)
            hr = DISP_E_TYPEMISMATCH;
        else if ((out.pdispVal = p.object))
            p.object->AddRef();
        break;
    default:
        hr = DISP_E_BADVARTYPE;
    }
    // Nothing needs releasing here, as the failing cases leave neither a text nor an added
    // reference in out.
    if (FAILED(hr))
        return hr;
    VariantClear(destination);
    *destination = out;
    return S_OK;
}

} // namespace win
