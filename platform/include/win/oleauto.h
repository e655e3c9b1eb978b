// OLE Automation of the platform layer: BSTR texts, VARIANT values and their
// conversions, the IDispatch interface by which a client reads and writes
// properties and invokes methods by name, and the creation of an object from
// its ProgID.
//
// There is no COM on this system: Automation servers are in-process classes
// registered by ProgID (CoRegisterAutomationClass) by whoever provides them,
// a host or a test. Texts are UTF-16 as in OLE; clients convert them from
// and to Windows-1252.
#pragma once

#include "win/types.h"

namespace win {

using HRESULT = LONG;
using SCODE = LONG;
using DISPID = LONG;
using LCID = DWORD;
using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using DATE = double;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// A length-prefixed UTF-16 text; the pointer designates its first character
// and a zero follows the text. A null BSTR is the empty text.
using BSTR = OLECHAR*;

// A currency amount in ten-thousandths.
struct CY {
    LONGLONG int64;
};

constexpr HRESULT S_OK = 0, S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u), E_POINTER = static_cast<HRESULT>(0x80004003u),
                  E_NOINTERFACE = static_cast<HRESULT>(0x80004002u),
                  E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu),
                  E_INVALIDARG = static_cast<HRESULT>(0x80070057u),
                  DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u),
                  DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u),
                  DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u),
                  DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u),
                  DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u),
                  DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au),
                  DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u),
                  DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu),
                  CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u),
                  REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

namespace vt {
constexpr VARTYPE EMPTY = 0, NULL_ = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, CY = 6, DATE = 7, BSTR = 8, DISPATCH = 9,
                  ERROR = 10, BOOL = 11, VARIANT = 12, UI1 = 17, BYREF = 0x4000, TYPEMASK = 0x0FFF;
}
constexpr VARIANT_BOOL VARIANT_TRUE = -1, VARIANT_FALSE = 0;

constexpr WORD DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4;
constexpr DISPID DISPID_UNKNOWN = -1, DISPID_PROPERTYPUT = -3;

class IDispatch;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        BYTE bVal;
        SHORT iVal;
        LONG lVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IDispatch* pdispVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        CY* pcyVal;
        BSTR* pbstrVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

// The arguments of an invocation, the last argument first.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    SCODE scode;
};

// An Automation object, reference counted: it is destroyed by the Release
// that brings its count to 0.
class IDispatch {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The ids of names (the first is the member's; the others name its
    // arguments); DISP_E_UNKNOWNNAME when one is unknown.
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    // A property read or written, or a method invoked. A property put gives
    // its value as the one argument named DISPID_PROPERTYPUT. DISP_E_EXCEPTION
    // fills the exception record when one is given.
    virtual HRESULT Invoke(DISPID member, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argument_error) = 0;

protected:
    virtual ~IDispatch() = default;
};

// BSTR texts.
BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// VARIANT values. VariantClear frees what the value owns (its text, its
// reference on an object) and leaves it empty; VariantCopy duplicates it;
// VariantChangeType converts between the numeric kinds, BOOL, CY, DATE and
// BSTR (DISP_E_OVERFLOW out of range, DISP_E_TYPEMISMATCH otherwise). A
// BYREF source is converted from the value it designates.
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type);

struct GUID {
    DWORD Data1;
    WORD Data2, Data3;
    BYTE Data4[8];
    bool operator==(const GUID&) const = default;
};
using CLSID = GUID;
using IID = GUID;
extern const IID IID_IDispatch;
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// The in-process Automation classes: a ProgID (compared without case) and
// the function that creates an object of the class with one reference.
// Registering a ProgID again replaces its function; revoking an unknown one
// answers REGDB_E_CLASSNOTREG.
using AutomationFactory = IDispatch* (*)();
HRESULT CoRegisterAutomationClass(LPCSTR prog_id, AutomationFactory create);
HRESULT CoRevokeAutomationClass(LPCSTR prog_id);
// The class id of a registered ProgID; CO_E_CLASSSTRING when none.
HRESULT CLSIDFromProgID(LPCOLESTR prog_id, CLSID* clsid);
// An object of a registered class through its IDispatch interface (the one
// interface there is): REGDB_E_CLASSNOTREG for an unknown class,
// E_NOINTERFACE for another interface, E_OUTOFMEMORY when the class makes
// none.
HRESULT CoCreateInstance(const CLSID& clsid, void* outer, DWORD context, const IID& iid, void** out);

} // namespace win
