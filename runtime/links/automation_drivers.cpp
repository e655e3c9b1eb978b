// Automation drivers: the table of the objects the language holds, and the
// property reads and writes and method invocations by name over IDispatch.
#include "links/automation.h"

#include "layer/codepage.h"
#include "layer/handle_table.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qx {

namespace {

// Ties one reference on the server's object to the lifetime of a table entry: taken in the
// constructor, given back in the destructor. Copying is deleted because a second copy would
// release the same reference twice. The constructor calls AddRef at once, so the object must not
// be null; OLE_pDriverDepuisDispatch filters null out.
struct Driver {
    win::IDispatch* object;
    explicit Driver(win::IDispatch* o) : object(o) { object->AddRef(); }
    ~Driver() { object->Release(); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
};

struct State {
    win::HandleTable<Driver> drivers;
    std::string last_error;
};

// The table and the error text are one instance for the whole program, built on the first call, so
// every entry here shares the same last error.
State& st() {
    static State s;
    return s;
}

// Keeps the reason and answers FALSE, so that a failing path can record why and return in a single
// statement.
win::BOOL fail(std::string why) {
    st().last_error = std::move(why);
    return win::FALSE;
}

win::BOOL fail_code(win::HRESULT hr) {
    // The longest name, "wrong number of arguments", takes 25 characters and the code in brackets
    // 13 more, so 39 bytes with the NUL fit in the 48.
    char text[48];
    const char* name = hr == win::DISP_E_UNKNOWNNAME     ? "unknown name"
                       : hr == win::DISP_E_MEMBERNOTFOUND ? "member not found"
                       : hr == win::DISP_E_TYPEMISMATCH   ? "type mismatch"
                       : hr == win::DISP_E_BADPARAMCOUNT  ? "wrong number of arguments"
                       : hr == win::DISP_E_OVERFLOW       ? "overflow"
                       : hr == win::DISP_E_PARAMNOTFOUND  ? "argument not found"
                       : hr == win::CO_E_CLASSSTRING      ? "unknown class"
                       : hr == win::REGDB_E_CLASSNOTREG   ? "class not registered"
                       : hr == win::E_OUTOFMEMORY         ? "out of memory"
                                                          : "failure";
    std::snprintf(text, sizeof text, "%s (0x%08X)", name, static_cast<unsigned>(hr));
    return fail(text);
}

// A call by name: the member's id, then Invoke; the server's exception text
// becomes the reason of a failure.
win::BOOL call(std::uint32_t driver, const char* name, win::WORD flags, win::DISPPARAMS* params,
               win::VARIANT* result) {
    Driver* d = st().drivers.get(driver);
    if (!d)
        return fail("no Automation object");
    // Named as a variable because GetIDsOfNames is given a pointer into its characters, which must
    // outlive the call.
    std::u16string w = win::cp1252_to_utf16(name ? name : "");
    win::LPOLESTR names[1] = {w.data()};
    win::DISPID id = win::DISPID_UNKNOWN;
    if (win::HRESULT hr = d->object->GetIDsOfNames(names, 1, 0, &id); win::FAILED(hr))
        return fail_code(hr);
    win::EXCEPINFO exception{};
    win::UINT argument_error = 0;
    const win::HRESULT hr = d->object->Invoke(id, 0, flags, params, result, &exception, &argument_error);
    // The text is copied out before the BSTRs are freed. The caller of Invoke owns these three
    // strings, so they are freed whatever the outcome; a null one counts as length 0 and is
    // ignored by SysFreeString.
    std::string description =
        win::utf16_to_cp1252({exception.bstrDescription, win::SysStringLen(exception.bstrDescription)});
    win::SysFreeString(exception.bstrSource);
    win::SysFreeString(exception.bstrDescription);
    win::SysFreeString(exception.bstrHelpFile);
    if (win::FAILED(hr)) {
        // The server's own words come first. Without them, the code it left in scode says more
        // than the general DISP_E_EXCEPTION, which is reported only when scode is 0 too.
        if (hr == win::DISP_E_EXCEPTION && !description.empty())
            return fail(description);
        return fail_code(hr == win::DISP_E_EXCEPTION && exception.scode ? exception.scode : hr);
    }
    st().last_error.clear();
    return win::TRUE;
}

} // namespace

std::uint32_t OLE_pCreeDriver(const char* prog_id) {
    std::u16string w = win::cp1252_to_utf16(prog_id ? prog_id : "");
    win::CLSID clsid{};
    if (win::HRESULT hr = win::CLSIDFromProgID(w.c_str(), &clsid); win::FAILED(hr)) {
        fail_code(hr);
        return 0;
    }
    void* out = nullptr;
    if (win::HRESULT hr = win::CoCreateInstance(clsid, nullptr, win::CLSCTX_INPROC_SERVER, win::IID_IDispatch, &out);
        win::FAILED(hr)) {
        fail_code(hr);
        return 0;
    }
    auto* object = static_cast<win::IDispatch*>(out);
    const std::uint32_t driver = OLE_pDriverDepuisDispatch(object);
    // CoCreateInstance hands over one reference and the driver adds a second. Dropping the first
    // leaves the driver as the holder on this side, so destroying it gives up the object.
    object->Release(); // the driver holds its own
    st().last_error.clear();
    return driver;
}

std::uint32_t OLE_pDriverDepuisDispatch(win::IDispatch* object) {
    if (!object)
        return 0;
    return st().drivers.add(std::make_unique<Driver>(object));
}

win::IDispatch* OLE_pDispatch(std::uint32_t driver) {
    Driver* d = st().drivers.get(driver);
    return d ? d->object : nullptr;
}

void OLE_DestroyDriver(std::uint32_t driver) {
    // Taken out of the table first: the release may run server code.
    std::unique_ptr<Driver> d = st().drivers.take(driver);
}

win::BOOL OLE_bPropertyGet(std::uint32_t driver, const char* name, win::VARIANT* result) {
    win::DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Emptied before the call, so that the caller can clear the result even when the driver is
    // dead or the name unknown and Invoke is never reached.
    win::VariantInit(result);
    return call(driver, name, win::DISPATCH_PROPERTYGET, &none, result);
}

win::BOOL OLE_bPropertyPut(std::uint32_t driver, const char* name, win::VARIANT* value) {
    // IDispatch requires the new value of a property put to be a named argument with this id; that
    // is how the server tells it from an index.
    win::DISPID named = win::DISPID_PROPERTYPUT;
    win::DISPPARAMS params{value, &named, 1, 1};
    return call(driver, name, win::DISPATCH_PROPERTYPUT, &params, nullptr);
}

win::BOOL OLE_bInvoke(std::uint32_t driver, const char* name, win::VARIANT* arguments, std::size_t count,
                      win::VARIANT* result) {
    // Invoke takes the last argument first.
    std::vector<win::VARIANT> reversed(arguments, arguments + count);
    // The copies are shallow: texts and objects stay shared with the caller's array and gain no
    // reference. For arguments (a, b, c) the server receives (c, b, a).
    for (std::size_t i = 0; i < count; ++i)
        reversed[i] = arguments[count - 1 - i];
    win::DISPPARAMS params{reversed.data(), nullptr, static_cast<win::UINT>(count), 0};
    if (result)
        win::VariantInit(result);
    // Both flags are passed because a name followed by arguments may be a method or a property
    // with parameters, and the caller's syntax does not say which.
    const win::BOOL ok = call(driver, name, win::DISPATCH_METHOD | win::DISPATCH_PROPERTYGET, &params, result);
    // A server may have changed what a by-value argument holds.
    for (std::size_t i = 0; i < count; ++i)
        arguments[count - 1 - i] = reversed[i];
    return ok;
}

// Points into the kept string, so the text must be copied before another entry sets or clears the
// reason.
const char* OLE_pszDerniereErreur() { return st().last_error.c_str(); }

std::size_t OLE_nNbDrivers() { return st().drivers.size(); }

} // namespace qx
