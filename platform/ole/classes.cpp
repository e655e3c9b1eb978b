// The in-process Automation classes by ProgID, and the objects made from
// them. A class's id is made from its place in the table.
#include "win/oleauto.h"

#include "layer/codepage.h"

#include <string>
#include <vector>

namespace win {

const IID IID_IDispatch = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// An entry whose create is null has been revoked; find passes over it.
struct Registered {
    std::string prog_id; // upper case
    AutomationFactory create = nullptr;
};

// Built at the first call, so a class may be registered even while other static objects are being
// set up.
std::vector<Registered>& table() {
    static std::vector<Registered> t;
    return t;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(cp1252_upper(static_cast<unsigned char>(c)));
    return s;
}

constexpr DWORD kClassMark = 0x51780000;

// Counts from 1: the first entry gets 0x51780001. Entries must therefore never be removed or
// reordered, or ids already given out would name other classes.
CLSID id_of(std::size_t index) { return {kClassMark | static_cast<DWORD>(index + 1), 0x5158, 0, {}}; }

// The pointer is good only until the table grows, as push_back may move the entries.
Registered* find(const std::string& prog_id) {
    const std::string key = upper(prog_id);
    for (Registered& r : table())
        if (r.create && r.prog_id == key)
            return &r;
    return nullptr;
}

} // namespace

HRESULT CoRegisterAutomationClass(LPCSTR prog_id, AutomationFactory create) {
    if (!prog_id || !*prog_id || !create)
        return E_INVALIDARG;
    // Registering a live name again swaps the factory and keeps the id. A revoked name is not
    // found here, so it gets a new place and a new id.
    if (Registered* r = find(prog_id)) {
        r->create = create;
        return S_OK;
    }
    table().push_back({upper(prog_id), create});
    return S_OK;
}

HRESULT CoRevokeAutomationClass(LPCSTR prog_id) {
    Registered* r = prog_id ? find(prog_id) : nullptr;
    if (!r)
        return REGDB_E_CLASSNOTREG;
    // The place stays taken so that no other class gets this class's id.
    r->create = nullptr;
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR prog_id, CLSID* clsid) {
    if (!prog_id || !clsid)
        return E_INVALIDARG;
    std::string narrow;
    for (const OLECHAR* p = prog_id; *p; ++p) {
        if (*p > 0x7F) // ProgIDs are ASCII
            return CO_E_CLASSSTRING;
        narrow += static_cast<char>(*p);
    }
    const Registered* r = find(narrow);
    if (!r)
        return CO_E_CLASSSTRING;
    *clsid = id_of(static_cast<std::size_t>(r - table().data()));
    return S_OK;
}

HRESULT CoCreateInstance(const CLSID& clsid, void*, DWORD, const IID& iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // A low half of 0 wraps to a huge index, which the size test below refuses.
    const std::size_t index = (clsid.Data1 & 0xFFFF) - 1;
    // The size test must come before table()[index] is read. Comparing with id_of(index) also
    // checks the remaining fields of the id.
    if ((clsid.Data1 & 0xFFFF0000u) != kClassMark || clsid.Data2 != 0x5158 || index >= table().size() ||
        !(clsid == id_of(index)) || !table()[index].create)
        return REGDB_E_CLASSNOTREG;
    // Tested before the factory runs, so that no object is made that could not be handed out.
    if (!(iid == IID_IDispatch))
        return E_NOINTERFACE;
    // The pointer is passed on without AddRef, so the factory must return a reference that the
    // caller may Release.
    IDispatch* object = table()[index].create();
    if (!object)
        return E_OUTOFMEMORY;
    *out = object;
    return S_OK;
}

} // namespace win
