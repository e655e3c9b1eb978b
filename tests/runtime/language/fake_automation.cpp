/*
 * Implements a small Automation object in memory, so that late-bound calls can be tested without
 * an outside server. A caller turns a name into a number with GetIDsOfNames, then passes the
 * number to Invoke, which works on the object's own value, amount and name. Arguments are
 * converted to the type of the member, so a caller may pass any type that VariantChangeType can
 * convert, except where a reference is required. Objects live by their reference count, and a
 * counter common to all of them lets a test see whether each one was released.
 */
#include "fake_automation.h"

#include <string>

namespace qx::test {

namespace {

// A plain counter without locking, like refs_ below: objects must be created and released on one
// thread.
std::size_t live = 0;

// Starts at 1 because 0 is DISPID_VALUE, the default member, and -1 is DISPID_UNKNOWN.
enum Member : win::DISPID { Valeur = 1, Nom, Montant, Enfant, Ajoute, Double, Vide, Echoue };

// Names are compared exactly, so a caller has to pass them in capitals: "nom" is not found.
const struct {
    const char16_t* name;
    Member id;
} kMembers[] = {{u"VALEUR", Valeur}, {u"NOM", Nom},       {u"MONTANT", Montant}, {u"ENFANT", Enfant},
                {u"AJOUTE", Ajoute}, {u"DOUBLE", Double}, {u"VIDE", Vide},       {u"ECHOUE", Echoue}};

class Compteur final : public win::IDispatch {
public:
    Compteur() { ++live; }
    win::ULONG AddRef() override { return ++refs_; }
    win::ULONG Release() override {
        // The count is copied first, as refs_ no longer exists once the object has deleted itself.
        const win::ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    // Goes through all the names even after a failure, so each id is filled in: "NOM" and "X" give
    // 2 and DISPID_UNKNOWN, with DISP_E_UNKNOWNNAME as the result.
    win::HRESULT GetIDsOfNames(win::LPOLESTR* names, win::UINT count, win::LCID, win::DISPID* ids) override {
        win::HRESULT hr = win::S_OK;
        for (win::UINT i = 0; i < count; ++i) {
            ids[i] = win::DISPID_UNKNOWN;
            for (const auto& m : kMembers)
                if (std::u16string(names[i]) == m.name)
                    ids[i] = m.id;
            if (ids[i] == win::DISPID_UNKNOWN)
                hr = win::DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    win::HRESULT Invoke(win::DISPID member, win::LCID, win::WORD flags, win::DISPPARAMS* p, win::VARIANT* result,
                        win::EXCEPINFO* exception, win::UINT*) override {
        // Only the property-put bit is looked at; a read and a method call take the same path. The
        // result may be null when the caller wants no answer.
        const bool put = (flags & win::DISPATCH_PROPERTYPUT) != 0;
        if (put && p->cArgs != 1)
            return win::DISP_E_BADPARAMCOUNT;
        switch (member) {
        case Valeur:
            return put ? into(p->rgvarg[0], win::vt::I4, &value_) : out(result, win::vt::I4, value_);
        case Montant:
            if (put) {
                win::VARIANT v;
                win::VariantInit(&v);
                if (win::HRESULT hr = win::VariantChangeType(&v, &p->rgvarg[0], 0, win::vt::CY); win::FAILED(hr))
                    return hr;
                // A currency is a 64-bit integer in units of 1/10000, so 12.5 is kept as 125000
                // without rounding.
                amount_ = v.cyVal.int64;
                return win::S_OK;
            }
            if (result) {
                result->vt = win::vt::CY;
                result->cyVal.int64 = amount_;
            }
            return win::S_OK;
        case Nom:
            if (put) {
                win::VARIANT v;
                win::VariantInit(&v);
                if (win::HRESULT hr = win::VariantChangeType(&v, &p->rgvarg[0], 0, win::vt::BSTR); win::FAILED(hr))
                    return hr;
                // The length comes from the BSTR itself, so a null character inside the text is
                // kept. The converted string belongs to v and is freed by VariantClear.
                name_.assign(v.bstrVal, win::SysStringLen(v.bstrVal));
                win::VariantClear(&v);
                return win::S_OK;
            }
            if (result) {
                result->vt = win::vt::BSTR;
                result->bstrVal = win::SysAllocStringLen(name_.data(), static_cast<win::UINT>(name_.size()));
            }
            return win::S_OK;
        case Enfant:
            if (put)
                return win::DISP_E_MEMBERNOTFOUND;
            if (result) {
                result->vt = win::vt::DISPATCH;
                // The new object starts with one reference, which passes to the caller. With no
                // result none is created, since nobody could release it.
                result->pdispVal = new Compteur;
            }
            return win::S_OK;
        case Ajoute: {
            if (p->cArgs != 1)
                return win::DISP_E_BADPARAMCOUNT;
            win::LONG n = 0;
            // A failed conversion returns before value_ changes. With VALEUR at 5, an argument of
            // 3 stores and answers 8.
            if (win::HRESULT hr = into(p->rgvarg[0], win::vt::I4, &n); win::FAILED(hr))
                return hr;
            value_ += n;
            return out(result, win::vt::I4, value_);
        }
        case Double: {
            if (p->cArgs != 1)
                return win::DISP_E_BADPARAMCOUNT;
            // The number is changed in the caller's variable, so the argument must be a reference
            // to one of these three types; a plain value is refused.
            win::VARIANT& a = p->rgvarg[0];
            if (a.vt == (win::vt::BYREF | win::vt::I2))
                *a.piVal = static_cast<win::SHORT>(*a.piVal * 2);
            else if (a.vt == (win::vt::BYREF | win::vt::I4))
                *a.plVal *= 2;
            else if (a.vt == (win::vt::BYREF | win::vt::R8))
                *a.pdblVal *= 2;
            else
                return win::DISP_E_TYPEMISMATCH;
            return win::S_OK;
        }
        case Vide:
            // The result is left untouched, not even set to empty, so the caller must have
            // initialised it.
            return win::S_OK;
        case Echoue:
            // DISP_E_EXCEPTION sends the caller to this structure for the reason; the description
            // string is then the caller's to free.
            if (exception) {
                exception->bstrDescription = win::SysAllocString(u"refus\u00e9");
                exception->scode = win::E_FAIL;
            }
            return win::DISP_E_EXCEPTION;
        }
        return win::DISP_E_MEMBERNOTFOUND;
    }

private:
    // Private, so that an object can only end through Release.
    ~Compteur() override { --live; }
    static win::HRESULT into(const win::VARIANT& from, win::VARTYPE vt, win::LONG* to) {
        win::VARIANT v;
        win::VariantInit(&v);
        if (win::HRESULT hr = win::VariantChangeType(&v, &from, 0, vt); win::FAILED(hr))
            return hr;
        *to = v.lVal;
        return win::S_OK;
    }
    static win::HRESULT out(win::VARIANT* result, win::VARTYPE vt, win::LONG value) {
        if (result) {
            result->vt = vt;
            result->lVal = value;
        }
        return win::S_OK;
    }
    win::ULONG refs_ = 1;
    win::LONG value_ = 0;
    win::LONGLONG amount_ = 0;
    std::u16string name_;
};

win::IDispatch* create() { return new Compteur; }

} // namespace

void register_fake_automation() { win::CoRegisterAutomationClass(kProgIdCompteur, create); }

std::size_t fake_automation_objects() { return live; }

} // namespace qx::test
