// Runtime modules of the window engine (runtime_modules.h).
#include "windows/runtime_modules.h"

#include "fields/intl_settings.h"
#include "functions/display_format.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "foundation/object_pools.h"
#include "foundation/start_block.h"
#include "links/debugger.h"
#include "win/module.h"
#include "win/wsprintf.h"
#include "windows/description_files.h"
#include "windows/description_library.h"
#include "windows/field_kind_readers.h"
#include "windows/project.h"
#include "windows/project_start.h"

#include <cstring>

namespace qx {

namespace {

// Sizes in bytes, in area order. The areas are laid end to end without padding, 7261 bytes in all:
// area 1 starts at 110, area 2 at 288, area 3 at 707, so an area may start at an odd offset.
constexpr std::uint32_t kTailles[kNbZonesTravail] = {110, 178, 419, 62, 103, 423, 58, 102, 26,
                                                     1767, 804, 687, 512, 512, 176, 480, 556, 286};

using SupprimeStyle = void (*)(void* style);

struct State {
    void* styles[kNbStyles] = {};
    std::uint8_t* work = nullptr;
    // Pointers into `work`, not blocks of their own: they are never freed singly and die with it.
    std::uint8_t* areas[kNbZonesTravail] = {};
    int pool = 0;
};
State st;

void free_modules() {
    // The function that removes styles comes from the description library, so this must run while
    // that library is still loaded. Without the entry, the handles are only cleared.
    auto remove = reinterpret_cast<SupprimeStyle>(FEN_pEntreeDescription("QXQXW_STY_SupprimeStyle"));
    for (void*& style : st.styles) {
        if (style && remove) remove(style);
        style = nullptr;
    }
    FEN_vLibereLecteurs();
    MEM_Libere(st.work);
    if (st.pool) MEM_vDetruitPool(st.pool);
    // Back to the starting state, so a second call finds no style, block or pool to release.
    st = State{};
}

} // namespace

win::BOOL EXE_bInitModules() {
    // Starting again first releases what an earlier start, complete or not, left behind.
    free_modules();
    std::uint32_t total = 0;
    for (std::uint32_t size : kTailles) total += size;
    st.work = static_cast<std::uint8_t*>(MEM_pAlloue(total, gmem::FixedZero));
    if (!st.work) return win::FALSE;
    std::uint8_t* at = st.work;
    for (int i = 0; i < kNbZonesTravail; ++i) {
        st.areas[i] = at;
        at += kTailles[i];
    }
    // A pool whose first object (6 bytes) holds, in its third word, a second
    // and empty object.
    st.pool = MEM_nCreePool(200);
    if (!st.pool) return win::FALSE;
    const std::uint16_t first = MEM_wAlloueObjet(st.pool, 6);
    const std::uint16_t second = MEM_wAlloueObjet(st.pool, 0);
    auto* words = static_cast<std::uint16_t*>(MEM_pGetObjet(st.pool, first));
    if (!first || !words) return win::FALSE;
    // The third word is bytes 4 and 5, the last two of the 6-byte object.
    words[2] = second;
    return win::TRUE;
}

win::BOOL EXE_bDemarreModules() {
    // The description layer comes first; if it fails, nothing after it is started.
    if (!FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), EXE_bModeTest())) {
        const char* file = EXE_pszGetNomModule(module::Descriptions);
        char text[600];
        // \351 is the accented e of the Windows Western code page. The name appears twice, once
        // per language, and the call cuts the text to the buffer's 600 bytes.
        win::wnsprintfA(text, sizeof text,
                        "La dll %s n'a pas \351t\351 trouv\351e.\nFin de programme.\nDLL file %s "
                        "is not found.\n"
                        "Program halted.\n",
                        file, file);
        MSG_bErreur(EXE_pGetBibContexte(), 549, text);
        return win::FALSE;
    }
    FEN_vRazProjet();
    FIC_vDebutBibliotheques();
    if (!EXE_bInitModules()) return win::FALSE;
    MASQUE_vInitIntl();
    MASQUE_vRazFormatAffichage();
    return win::TRUE;
}

void EXE_vArreteModules() {
    EXE_vFermeDescriptionProjet();
    FIC_vFinBibliotheques();
    // Must precede FEN_vFinDescription, because the styles are removed through an entry of the
    // description library.
    free_modules();
    FEN_vFinDescription();
}

std::uint8_t* EXE_pZoneTravail(int index) {
    return index >= 0 && index < kNbZonesTravail ? st.areas[index] : nullptr;
}

std::uint32_t EXE_nTailleZoneTravail(int index) {
    return index >= 0 && index < kNbZonesTravail ? kTailles[index] : 0;
}

void** EXE_pTableStyles() {
    return st.styles;
}

int EXE_nPoolModules() {
    return st.pool;
}

} // namespace qx
