// The platform's Automation: BSTR texts, VARIANT conversions, and objects
// created from the ProgIDs of registered in-process classes.
#include "win/oleauto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace win;

// A BSTR carries its own length, so two zero characters still count as 2; z[2] is the terminator
// outside that count. Null stands for an empty text: its length is 0 and freeing it does nothing.
TEST(Bstr, LengthsTextsAndNull) {
    BSTR s = SysAllocString(u"abc");
    ASSERT_TRUE(s);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(std::u16string(s), u"abc");
    SysFreeString(s);
    BSTR z = SysAllocStringLen(nullptr, 2);
    ASSERT_TRUE(z);
    EXPECT_EQ(SysStringLen(z), 2u);
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[2], 0);
    SysFreeString(z);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

VARIANT of_i4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = vt::I4, x.lVal = v;
    return x;
}
VARIANT of_r8(double v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = vt::R8, x.dblVal = v;
    return x;
}
// The returned VARIANT owns the new BSTR, so whoever receives it must clear it once.
VARIANT of_text(const char16_t* s) {
    VARIANT x;
    VariantInit(&x);
    x.vt = vt::BSTR, x.bstrVal = SysAllocString(s);
    return x;
}

// The converted value as a text, or the failure's code.
std::string changed(VARIANT from, VARTYPE to) {
    VARIANT out;
    VariantInit(&out);
    const HRESULT hr = VariantChangeType(&out, &from, 0, to);
    // The parameter is a bitwise copy of the caller's VARIANT, so this frees the caller's BSTR
    // too. A text value can therefore be passed here only once, and must not be cleared again by
    // the caller.
    VariantClear(&from);
    if (FAILED(hr))
        return hr == DISP_E_OVERFLOW ? "overflow" : hr == DISP_E_TYPEMISMATCH ? "mismatch" : "failed";
    std::string s;
    switch (out.vt) {
    case vt::I2: s = "i2 " + std::to_string(out.iVal); break;
    case vt::I4: s = "i4 " + std::to_string(out.lVal); break;
    case vt::UI1: s = "ui1 " + std::to_string(out.bVal); break;
    case vt::BOOL: s = "bool " + std::to_string(out.boolVal); break;
    case vt::R8: s = "r8 " + std::to_string(out.dblVal); break;
    case vt::CY: s = "cy " + std::to_string(out.cyVal.int64); break;
    // Each UTF-16 unit is narrowed to a char, which is enough for the ASCII texts used here.
    case vt::BSTR: s = "bstr " + std::string(out.bstrVal, out.bstrVal + SysStringLen(out.bstrVal)); break;
    default: s = "vt " + std::to_string(out.vt);
    }
    VariantClear(&out);
    return s;
}

TEST(Variant, Conversions) {
    // True is -1 in a VARIANT, so 7 becomes "bool -1". A currency is an integer scaled by 10000,
    // so 1.25 becomes 12500. Out of range (40000 in 16 signed bits, 256 in 8 unsigned ones) is an
    // overflow, while a text that is no number, the empty one included, is a type mismatch.
    const struct {
        VARIANT from;
        VARTYPE to;
        const char* expected;
    } cases[] = {
        {of_i4(300), vt::I2, "i2 300"},
        {of_i4(40000), vt::I2, "overflow"},
        {of_i4(256), vt::UI1, "overflow"},
        {of_r8(2.5), vt::I4, "i4 2"}, // halves to even
        {of_r8(3.5), vt::I4, "i4 4"},
        {of_r8(1e12), vt::I4, "overflow"},
        {of_i4(7), vt::BOOL, "bool -1"},
        {of_i4(3), vt::CY, "cy 30000"},
        {of_r8(1.25), vt::CY, "cy 12500"},
        {of_text(u" 42 "), vt::I4, "i4 42"},
        {of_text(u"4x"), vt::I4, "mismatch"},
        {of_text(u""), vt::R8, "mismatch"},
        {of_text(u"0.5"), vt::R8, "r8 0.500000"},
        {of_i4(-12), vt::BSTR, "bstr -12"},
        {of_r8(0.25), vt::BSTR, "bstr 0.25"},
        {of_text(u"abc"), vt::BSTR, "bstr abc"},
        {of_i4(5), vt::DISPATCH, "mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(changed(c.from, c.to), c.expected);
    }
}

TEST(Variant, ByReferenceSourceAndCopy) {
    LONG n = 9;
    VARIANT ref;
    VariantInit(&ref);
    // The VARIANT only points at n and owns nothing, so n must outlive the conversion, and the
    // clearing inside changed() leaves it alone.
    ref.vt = vt::BYREF | vt::I4, ref.plVal = &n;
    EXPECT_EQ(changed(ref, vt::R8), "r8 9.000000");
    VARIANT text = of_text(u"xy"), copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    // The copy has a BSTR of its own; with a shared pointer the two clears below would free it
    // twice.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(std::u16string(copy.bstrVal), u"xy");
    VariantClear(&text);
    VariantClear(&copy);
    EXPECT_EQ(copy.vt, vt::EMPTY);
}

// created only grows, while alive falls again on destruction; together they show both how often
// the factory produced an object and whether it was released.
int created = 0, alive = 0;

// A reference-counted object that starts with one reference, held by whoever called the factory.
// The private destructor leaves Release as the only way to end it, so it cannot live on the stack
// or be deleted from outside.
class Thing final : public IDispatch {
public:
    Thing() { ++created, ++alive; }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is taken into a local since refs_ no longer exists after the delete.
        const ULONG n = --refs_;
        if (!n)
            delete this;
        return n;
    }
    HRESULT GetIDsOfNames(LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~Thing() override { --alive; }
    ULONG refs_ = 1;
};

IDispatch* make_thing() { return new Thing; }
// A factory that fails; creation must report this as E_OUTOFMEMORY.
IDispatch* make_nothing() { return nullptr; }

TEST(AutomationClasses, CreatedByProgIdAndRevoked) {
    ASSERT_EQ(CoRegisterAutomationClass("Test.Thing", make_thing), S_OK);
    ASSERT_EQ(CoRegisterAutomationClass("Test.Nothing", make_nothing), S_OK);
    EXPECT_EQ(CoRegisterAutomationClass("", make_thing), E_INVALIDARG);
    CLSID id{}, other{};
    ASSERT_EQ(CLSIDFromProgID(u"TEST.THING", &id), S_OK); // without case
    ASSERT_EQ(CLSIDFromProgID(u"Test.Nothing", &other), S_OK);
    EXPECT_FALSE(id == other);
    // The failed lookup must leave other as it was: the id of Test.Nothing in it is used again
    // below.
    EXPECT_EQ(CLSIDFromProgID(u"Test.Absent", &other), CO_E_CLASSSTRING);

    void* out = nullptr;
    ASSERT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &out), S_OK);
    ASSERT_TRUE(out);
    // One reference reaches the caller, so a single Release destroys the object.
    EXPECT_EQ(alive, 1);
    static_cast<IDispatch*>(out)->Release();
    EXPECT_EQ(alive, 0);
    const IID another = {1, 2, 3, {}};
    EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, another, &out), E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &out), E_OUTOFMEMORY);
    const CLSID forged = {id.Data1 + 50, id.Data2, id.Data3, {}};
    EXPECT_EQ(CoCreateInstance(forged, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &out), REGDB_E_CLASSNOTREG);

    // Revoking ignores case as well, and an id obtained earlier stops working with its class.
    ASSERT_EQ(CoRevokeAutomationClass("test.thing"), S_OK);
    EXPECT_EQ(CoRevokeAutomationClass("test.thing"), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID(u"Test.Thing", &other), CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &out), REGDB_E_CLASSNOTREG);
    // Still one: the request for an unsupported interface never got as far as making a second
    // Thing.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(alive, 0);
}

} // namespace
