/*
 * Registers with Windows the classes of the runtime's icon group, icon bar and message bar windows
 * from one constant table indexed by kind. Registration sets a flag per kind, which makes a
 * repeated call return early and tells the release which classes to unregister. The flags are
 * shared by the whole process, and a later initialization forgets them.
 */
#include "fields/runtime_classes.h"

#include "win/user.h"
#include "win/window.h"

#include <cstring>

namespace qx {

namespace {

struct GENRECLASSE {
    const char* name;
    win::WNDPROC procedure;
    win::UINT style;
};

const GENRECLASSE* kind_of(std::int16_t kind) {
    static const GENRECLASSE kinds[classe_runtime::NbGenres] = {
        {nullptr, nullptr, 0},
        {nullptr, nullptr, 0},
        {nullptr, nullptr, 0},
        {nullptr, nullptr, 0},
        {"GROUPICON", lRUN_TraiteGroupIcon, 0},
        {"BARICON", lRUN_TraiteBaricon, win::CS_OWNDC},
        {nullptr, nullptr, 0},
        {"BARMESS", lRUN_TraiteBarmess, win::CS_DBLCLKS | win::CS_OWNDC},
    };
    // The range is tested before the table is read, so a negative kind is harmless; kind 6 is in
    // range but has no name and gives null too.
    if (kind <= classe_runtime::Fenetre || kind >= classe_runtime::NbGenres || !kinds[kind].name) return nullptr;
    return &kinds[kind];
}

struct Classes {
    bool registered[classe_runtime::NbGenres];
    win::HINSTANCE instance;
};
Classes classes{};

} // namespace

void FEN_vInitClasses(win::HINSTANCE instance) {
    classes = Classes{};
    classes.instance = instance;
}

win::BOOL FEN_bEnregistreClasse(win::HINSTANCE instance, std::int16_t kind) {
    const GENRECLASSE* k = kind_of(kind);
    if (!k) return win::FALSE;
    if (classes.registered[kind]) return win::TRUE;
    win::WNDCLASSA c{};
    // Each class repaints whole when resized; kind 7 adds double clicks and a device context of
    // its own.
    c.style = win::CS_VREDRAW | win::CS_HREDRAW | k->style;
    c.lpfnWndProc = k->procedure;
    c.hInstance = instance;
    c.hCursor = win::LoadCursorA(0, win::IDC_ARROW);
    c.lpszClassName = k->name;
    win::RegisterClassA(&c);
    classes.registered[kind] = true;
    return win::TRUE;
}

void FEN_vLibereClasses(win::HINSTANCE instance) {
    for (std::int16_t kind = 0; kind < classe_runtime::NbGenres; ++kind)
        if (classes.registered[kind])
            if (const GENRECLASSE* k = kind_of(kind)) win::UnregisterClassA(k->name, instance);
}

char* FEN_pszNomClasse(std::int16_t kind, char* buffer) {
    const GENRECLASSE* k = kind_of(kind);
    std::strcpy(buffer, k ? k->name : "");
    return buffer;
}

} // namespace qx
