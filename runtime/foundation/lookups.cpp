// Look-ups between window handles and object names.
#include "foundation/lookups.h"

#include "fields/field_object.h"
#include "fields/pending.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "layer/bytes.h"
#include "windows/object_names.h"
#include "windows/pending.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

// The object name of a window or control; empty when none is found.
std::string object_name(win::HWND handle) {
    // Without an instance context the window table cannot be searched, and the handle is then
    // tried only as a control.
    EXECONTEXTE* context = EXE_pGetContexte();
    if (FENCONTEXTE* window = context ? FEN_pTrouveCle(context->window_table, handle) : nullptr)
        return FEN_pszGetNomFenetre(window);
    // The search reports the window that holds the control through this pointer; both results are
    // needed to build the "WINDOW.FIELD" form.
    FENCONTEXTE* owner = nullptr;
    CHAMPOBJET* field = FEN_pTrouveChampControle(handle, &owner);
    if (!field || !owner)
        return {};
    char name[300] = {};
    CHAMP_pszGetNomObjet(field, name);
    return std::string(FEN_pszGetNomFenetre(owner)) + "." + name;
}

// An unknown handle gives an empty name, which is refused here because EXE_bCopieNomObjet would
// copy it and answer TRUE.
win::BOOL give_name(win::HWND handle, char* buffer, std::int16_t size) {
    std::string name = object_name(handle);
    return !name.empty() && EXE_bCopieNomObjet(name.c_str(), buffer, size);
}

} // namespace

win::BOOL EXE_bCopieNomObjet(const char* name, char* buffer, int size) {
    // A negative size must be refused before the cast below, which would turn it into a huge limit
    // that every name passes.
    if (!name || !buffer || size < 0)
        return win::FALSE;
    std::size_t n = std::strlen(name);
    // The size excludes the terminator: "WINDOW" with size 6 passes and writes 7 bytes, while size
    // 5 answers FALSE.
    if (n > static_cast<std::size_t>(size))
        return win::FALSE;
    std::memcpy(buffer, name, n + 1);
    return win::TRUE;
}

} // namespace qx

extern "C" {

win::BOOL bEXE_GetQuilexName(std::uint32_t instance, win::HWND handle, char* buffer, std::int16_t size) {
    if (!qx::EXE_bInstanceValide(instance))
        return win::FALSE;
    return qx::give_name(handle, buffer, size);
}

win::BOOL bEXE_GetQuilexName2(win::HWND handle, char* buffer, std::int16_t size) {
    const std::uint8_t* rows = qx::EXE_pTableInstances();
    if (!rows)
        return win::FALSE;
    // A row counts as occupied when the 32-bit value at its offset 8 is not zero; for row 3 that
    // is byte 3 x 12 + 8 = 44. The row only decides whether the look-up is tried, as nothing from
    // it is passed to give_name.
    for (int r = 0; r < qx::kLignesInstances; ++r)
        if (bytes::get_u32(rows, std::size_t(r) * qx::kTailleLigneInstance + 8) != 0 &&
            qx::give_name(handle, buffer, size))
            return win::TRUE;
    return win::FALSE;
}

win::HWND hEXE_GetHandleFromQuilexName(std::uint32_t instance, const char* name) {
    if (!qx::EXE_bInstanceValide(instance) || !name)
        return 0;
    // Reads at most 260 bytes, so a longer name is cut, and gives a private copy that can be
    // changed below.
    std::string copy(name, strnlen(name, 260));
    // Fields are tried first, with the name's case as given, so a matching field wins over a
    // window and its handle is returned as is.
    if (qx::CHAMPOBJET* field = qx::ARBOR_pChercheChamp(copy.c_str()))
        return qx::CHAMP_hGetHwnd(field);
    // Only the window search gets the upper-case name. Just the letters a to z change; accented
    // characters keep their bytes.
    for (char& c : copy)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    qx::FENCONTEXTE* window = qx::ARBOR_pstGetContexteFromName(nullptr, copy.c_str());
    return window ? qx::FEN_hGetHwnd(window) : 0;
}

} // extern "C"
