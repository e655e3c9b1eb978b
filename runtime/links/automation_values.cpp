// The language's side of Automation: values to and from VARIANTs, the
// arguments and result of an Automation client's call, the object named by a
// text, and the report of a failed call.
#include "links/automation.h"

#include "language/values/currency.h"
#include "language/values/dynstring.h"
#include "language/vm/assignment.h"
#include "language/vm/op_helpers.h"
#include "language/vm/vm.h"
#include "layer/codepage.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

// A currency amount: millionths in the language, ten-thousandths in a VARIANT.
constexpr Int128 kParCentieme = 100;

} // namespace

// The result is emptied first, so what it held before is not released: the caller must pass one
// that owns nothing. On success the caller owns the text or the reference inside and has to clear
// it.
bool OLEX_bValeurVersVariant(VMCONTEXTE*, const CELLULEVM& value, win::VARIANT* out) {
    win::VariantInit(out);
    switch (value.type_word()) {
    case type::I16:
        out->vt = win::vt::I2, out->iVal = value.i16();
        return true;
    case type::I32:
        out->vt = win::vt::I4, out->lVal = value.i32();
        return true;
    case type::U32:
        // VT_I4 is signed, so a value above 2147483647 would turn negative; 3000000000 goes out as
        // a double, which holds any 32-bit integer exactly.
        if (value.u32() <= 0x7FFFFFFFu)
            out->vt = win::vt::I4, out->lVal = static_cast<win::LONG>(value.u32());
        else
            out->vt = win::vt::R8, out->dblVal = value.u32();
        return true;
    case type::R4:
        out->vt = win::vt::R4, out->fltVal = value.f32();
        return true;
    case type::R8:
        out->vt = win::vt::R8, out->dblVal = value.f64();
        return true;
    case type::Currency: {
        MONETAIRE10 m;
        std::memcpy(m.bytes, value.b, 10);
        // Every amount of the language fits: 2^79 millionths are below 2^63
        // ten-thousandths.
        out->vt = win::vt::CY, out->cyVal.int64 = static_cast<win::LONGLONG>(monetaire_raw(m) / kParCentieme);
        return true;
    }
    case type::DynString: {
        const char* s = value.string();
        const std::u16string text = win::cp1252_to_utf16({s ? s : "", VAL_nChaineLongueur(s)});
        out->bstrVal = win::SysAllocStringLen(text.data(), static_cast<win::UINT>(text.size()));
        // The type is set only once the text exists, so a failed allocation leaves the VARIANT
        // marked empty.
        if (!out->bstrVal)
            return false;
        out->vt = win::vt::BSTR;
        return true;
    }
    case type::TempAuto:
    case type::Auto:
    case type::DynAuto: {
        win::IDispatch* object = OLE_pDispatch(value.u32());
        // Handle 0 is the null object and becomes a VT_DISPATCH holding null. A non-zero handle
        // with no live driver is refused instead of passing for null.
        if (!object && value.u32())
            return false;
        out->vt = win::vt::DISPATCH, out->pdispVal = object;
        if (object)
            object->AddRef();
        return true;
    }
    default:
        return false;
    }
}

bool OLEX_bVariantVersValeur(VMCONTEXTE* ctx, const win::VARIANT& v, CELLULEVM* out) {
    out->clear();
    // A by-reference VARIANT is first copied to a plain one of the type it points at, then
    // converted by the same function. For a reference to another VARIANT, that type is read from
    // the inner one.
    if ((v.vt & win::vt::BYREF) != 0) {
        win::VARIANT plain;
        win::VariantInit(&plain);
        const win::VARTYPE base = (v.vt & win::vt::TYPEMASK) == win::vt::VARIANT ? v.pvarVal->vt
                                                                                 : v.vt & win::vt::TYPEMASK;
        if (win::FAILED(win::VariantChangeType(&plain, &v, 0, base)))
            return false;
        const bool ok = OLEX_bVariantVersValeur(ctx, plain, out);
        // The cell has its own copy of the text or its own driver by now, so the intermediate
        // value can be released.
        win::VariantClear(&plain);
        return ok;
    }
    switch (v.vt) {
    case win::vt::UI1:
        out->set_i16(v.bVal);
        return true;
    case win::vt::I2:
        out->set_i16(v.iVal);
        return true;
    case win::vt::BOOL:
        // Automation's true is -1, the language's is 1, so any non-zero value is brought to 1.
        out->set_i16(v.boolVal ? 1 : 0);
        return true;
    case win::vt::I4:
    case win::vt::ERROR:
        out->set_i32(v.lVal);
        return true;
    case win::vt::R4:
        out->set_f32(v.fltVal);
        return true;
    case win::vt::R8:
    // A DATE is a double counting days from 30 December 1899, so it passes as a plain real: 1.5 is
    // noon on the 31st.
    case win::vt::DATE:
        out->set_f64(v.dblVal);
        return true;
    case win::vt::CY: {
        // Widened to 128 bits before the multiplication, which could overflow 64. An amount of
        // 12.5 arrives as 125000 and becomes 12500000 millionths.
        const MONETAIRE10 m = monetaire_from_raw(Int128(v.cyVal.int64) * kParCentieme);
        std::memcpy(out->b, m.bytes, 10);
        out->b[10] = type::Currency;
        return true;
    }
    case win::vt::BSTR: {
        std::string text = win::utf16_to_cp1252({v.bstrVal ? v.bstrVal : u"", win::SysStringLen(v.bstrVal)});
        // A text longer than a string of the language may be is cut, not refused.
        if (text.size() > kMaxStringLength)
            text.resize(kMaxStringLength);
        char* s = VAL_pChaineAlloue(ctx, text.data(), static_cast<std::uint32_t>(text.size()), true);
        out->set_string(s);
        return true;
    }
    case win::vt::DISPATCH: {
        // The new driver takes its own reference, so the VARIANT may be cleared afterwards. A null
        // object gives driver 0, still in an Automation cell.
        const std::uint32_t driver = OLE_pDriverDepuisDispatch(v.pdispVal);
        bytes::put_u32(out->b, 0, driver);
        out->b[10] = type::TempAuto;
        return true;
    }
    default:
        return false;
    }
}

void OLEX_vVariantVersTableau(VMCONTEXTE* ctx, const CELLULEVM& reference, const win::VARIANT& v) {
    CELLULEVM value;
    // A VARIANT with no value in the language leaves the variable as it was, and nothing is
    // reported.
    if (!OLEX_bVariantVersValeur(ctx, v, &value))
        return;
    VM_vAffecte(ctx, reference, value);
}

bool OLEX_bVariantVersEntier(VMCONTEXTE* ctx, const APPELAUTOMATION& call) {
    // Pushed in call order, so the last argument ends on top. When one is refused, those before it
    // are already on the stack: a refusal of the third leaves two cells there.
    for (std::size_t i = 0; i < call.count; ++i) {
        CELLULEVM cell;
        if (!OLEX_bVariantVersValeur(ctx, call.arguments[i], &cell))
            return false;
        *ctx->push() = cell;
    }
    return true;
}

void OLEX_bVariantVersTexte(VMCONTEXTE* ctx, APPELAUTOMATION& call) {
    // Releases what an earlier result held, so call.result must be a valid VARIANT on entry; the
    // zeroed one of a new APPELAUTOMATION counts as empty.
    win::VariantClear(&call.result);
    CELLULEVM value = ctx->result;
    if (value.base() != type::None && !OLEX_bValeurVersVariant(ctx, value, &call.result))
        win::VariantInit(&call.result);
}

std::uint32_t OLEX_nVariantsArguments(VMCONTEXTE* ctx) {
    CELLULEVM cell = *ctx->pop();
    ops::FreedOnExit freed(cell);
    ops::normalise(ctx, cell);
    if (cell.type_word() != type::DynString)
        ops::raise(ctx, msg::ChaineAttendue);
    // An own copy of the text, used both for the creation and for the report of its failure. A
    // null string counts as an empty name.
    const std::string name = cell.string() ? cell.string() : "";
    const std::uint32_t driver = OLE_pCreeDriver(name.c_str());
    if (!driver)
        OLEX_pVariantDepuisTexte(ctx, name.c_str(), msg::ErreurAutomation, 0, false);
    return driver;
}

void OLEX_pVariantDepuisTexte(VMCONTEXTE* ctx, const char* member, std::uint32_t id, std::uint32_t driver,
                              bool release) {
    // The reason is read before the driver is released, since the release may run server code that
    // calls back here and changes it. An unknown member Foo gives "Foo: unknown name
    // (0x80020006)"; with no reason kept, the name stands alone.
    std::string detail = member ? member : "";
    if (const char* why = OLE_pszDerniereErreur(); *why)
        detail += ": " + std::string(why);
    if (release)
        OLE_DestroyDriver(driver);
    ERR_nSignale(ctx, id, detail.c_str(), nullptr);
    VM_vAbandonne(ctx, abandon::Error);
}

} // namespace qx
