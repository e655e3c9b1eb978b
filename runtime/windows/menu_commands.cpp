// Menu commands and accelerators reaching the window's menu field, and the
// mnemonics of owner-drawn menus (menus.h).
#include "windows/menus.h"

#include "fields/field.h"
#include "layer/arena.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
#include "win/menu.h"
#include "win/messages.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/field_helpers.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/window_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

namespace e = qxw_entry;

// The menu description record: its accelerator number and its command id.
constexpr std::size_t kIdEnregistrement = 2, kAccelerateur = 39, kTailleEnregistrement = 61;
// The menu field: its click-process slot, its pending-event mark and the
// event that runs it.
constexpr int kSlotClic = 4;
constexpr std::uint16_t kMarqueEvenement = 0x100, kEvenementMenu = 22;

char fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    if (u >= 0xE0 && u != 0xF7 && u != 0xFF) return static_cast<char>(u - 32);
    return c;
}

// The character after the first "&" that does not double it; 0 when none.
char mnemonic(const char* caption) {
    for (const char* p = caption ? caption : ""; *p; ++p) {
        if (*p != '&') continue;
        if (p[1] == '&') {
            ++p;
            continue;
        }
        return p[1];
    }
    return 0;
}

// The mnemonics from the top-level option down to this one, upper-cased.
std::string path_of(const MENUOPTION* o) {
    std::string path;
    for (; o; o = o->parent)
        if (const char m = mnemonic(o->caption)) path.insert(path.begin(), fold(m));
    return path;
}

// The option of the accelerator number in the window's menu description.
MENUOPTION* accelerated(FENCONTEXTE* w, MENUFEN* mf, std::uint16_t code) {
    auto get = reinterpret_cast<e::GetObj>(FEN_pEntreeDescription("QXQXW_pGetObj"));
    auto length = reinterpret_cast<e::GetLng>(FEN_pEntreeDescription("QXQXW_dwDllDynGetLng"));
    if (!get || !length || !w->description_number) return nullptr;
    const auto* r = static_cast<const std::uint8_t*>(get(w->description_number, w->description_part));
    if (!r) return nullptr;
    const std::uint32_t store = bytes::get_u32(r, descfen::StockMenus);
    const std::uint16_t menu = bytes::get_u16(r, descfen::Menu);
    if (!store || !menu) return nullptr;
    const std::uint32_t count = length(store, menu) / kTailleEnregistrement;
    const auto* records = static_cast<const std::uint8_t*>(get(store, menu));
    for (std::uint32_t i = 0; records && i < count; ++i) {
        const std::uint8_t* rec = records + i * kTailleEnregistrement;
        if (bytes::get_i16(rec, kAccelerateur) != static_cast<std::int16_t>(code)) continue;
        const std::uint16_t id = bytes::get_u16(rec, kIdEnregistrement);
        return id ? MENU_pGetOptionId(mf->first, id, win::TRUE) : nullptr;
    }
    return nullptr;
}

// "number\0path" into the menu field's descriptor text.
void set_text(CHAMPOBJET* f, std::uint16_t number, const std::string& path) {
    char* text = CHAMP_pszZoneNom(f);
    if (!text) return;
    std::memset(text, 0, kTailleZoneNom);
    const int n = std::snprintf(text, kTailleZoneNom, "%u", static_cast<unsigned>(number));
    if (n > 0 && static_cast<std::size_t>(n) + 1 < kTailleZoneNom)
        std::memcpy(text + n + 1, path.c_str(),
                    std::min(path.size(), kTailleZoneNom - static_cast<std::size_t>(n) - 2));
}

} // namespace

win::BOOL MENU_bTraiteCommande(FENCONTEXTE* w, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                               std::uint16_t code, win::BOOL post) {
    MENUFEN* mf = w && w->handle ? MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), w->handle) : nullptr;
    if (!mf) return win::FALSE;
    MENUOPTION* o = nullptr;
    std::string path;
    if (msg == win::WM_COMMAND && lparam == 0) {
        o = MENU_pGetOptionId(mf->first, win::LOWORD(wparam), win::TRUE);
        if (o) path = path_of(o);
    } else if (code) {
        o = accelerated(w, mf, code);
        // An accelerator of an option that cannot be chosen goes on to the parent.
        if (o && (o->state & (etat_option::Invisible | etat_option::Grise))) o = nullptr;
        if (o) path = o->name;
    }
    if (!o) return win::FALSE;
    CHAMPOBJET* f = w->menu_object;
    if (!f) return win::TRUE;
    f->processes[kSlotClic] = o->code;
    f->flags &= static_cast<std::uint16_t>(~kMarqueEvenement);
    if (!o->code) set_text(f, o->number, path);
    if (post) EVT_bPosteEvenement(kEvenementMenu, f);
    return win::TRUE;
}

int MENU_nTrouveMnemonique(FENCONTEXTE*, win::HMENU menu, char key) {
    const char wanted = fold(key);
    const int count = win::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        win::MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = win::MIIM_DATA | win::MIIM_TYPE;
        if (!win::GetMenuItemInfoA(menu, static_cast<win::UINT>(i), win::TRUE, &info)) continue;
        if (!(info.fType & win::MFT_OWNERDRAW) || !info.dwItemData) continue;
        const auto* o = reinterpret_cast<const MENUOPTION*>(info.dwItemData);
        const char m = mnemonic(o->caption);
        if (m && fold(m) == wanted) return i;
    }
    return -1;
}

} // namespace qx
