// The contents of a loaded window (window_contents.h).
#include "windows/window_contents.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/pending.h"
#include "foundation/text_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "fields/euro_identity.h"
#include "lists/pending.h"
#include "lists/table_descriptor.h"
#include "win/user.h"
#include "windows/description_entries.h"
#include "windows/description_files.h"
#include "windows/description_library.h"
#include "windows/field_creation.h"
#include "windows/object_names.h"
#include "windows/menus.h"
#include "windows/pending.h"
#include "windows/window.h"
#include "windows/window_loading.h"
#include "windows/window_record.h"

namespace qx {

namespace {

namespace e = qxw_entry;

// Offsets of a field's common object and of a euro-link object.
constexpr std::size_t kLienEuro = 309;
namespace lien_euro {
// The companion's name fills 31 bytes from offset 7, so the decimals byte follows at 7 + 31 = 38.
// The name is copied with a bound because its field is of fixed length.
constexpr std::size_t Mot0 = 0, Mot2 = 2, Octet4 = 4, Octet5 = 5, Octet6 = 6, Compagnon = 7, Decimales = 38;
constexpr std::size_t TailleCompagnon = 31;
} // namespace lien_euro

// Holds 0 or 1, not a count, despite the name.
std::uint16_t fields_created = 0;

// The cast is not checked by the compiler: F must match the exported function exactly. Callers
// test the result for null before calling it.
template <class F> F entry(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

CHAMPOBJET* field_of(const std::uint8_t* rec) {
    return win::arena::ptr_as<CHAMPOBJET>(bytes::get_u32(rec, descchamp::Champ));
}

win::HWND window_of(const std::uint8_t* r) {
    return static_cast<win::HWND>(bytes::get_u32(r, descfen::Hwnd));
}

// The menu bar (steps 2 to 4 of the contents): built when the menu store
// holds the window's menu, else the old menu object released.
void build_menus(std::uint8_t* r) {
    const win::HWND hwnd = window_of(r);
    const std::uint32_t store = bytes::get_u32(r, descfen::StockMenus);
    auto get_menu = entry<e::GetMenu>("QXQXW_hGetMenuCS");
    auto length = entry<e::GetLng>("QXQXW_dwDllDynGetLng");
    auto release = entry<e::DynLib>("QXQXW_DllDynLib");
    // The number in the record is zeroed even when nothing could be released, so the record does
    // not go on naming a dropped menu.
    const auto drop = [&] {
        if (store && release) release(store, bytes::get_u16(r, descfen::Menu));
        bytes::put_u16(r, descfen::Menu, 0);
    };
    // A dialog frame gets no menu bar, whatever the store holds; its menu object is dropped.
    if (r[descfen::Cadre] != cadre::Dialogue) {
        const std::uint16_t menu = get_menu ? get_menu(store, bytes::get_u16(r, descfen::Menu), 0) : 0;
        // Object 0 is no menu (its length would be the whole store's).
        if (store && menu && length && length(store, menu)) {
            if (MENU_bConstruitMenu(store, menu, hwnd, 0)) MENU_nAfficheBarre(hwnd);
            // The new number is kept even when building the bar fails; only showing the bar
            // depends on success.
            bytes::put_u16(r, descfen::Menu, menu);
        } else {
            drop();
        }
    } else {
        drop();
    }
    // The pop-up menu does not depend on the frame kind, so a dialog can have one.
    if (const std::uint16_t popup = bytes::get_u16(r, descfen::MenuPopup))
        MENU_bConstruitMenu(store, popup, hwnd, 1);
    char caption[kTailleTitreFenetre];
    UTIL_vCopieTexteBorne(caption, sizeof caption, reinterpret_cast<const char*>(r + descfen::MenuContextuel),
                          sizeof caption - 1);
    // An empty caption leaves the context menu of the window's fields as it was.
    if (caption[0]) {
        auto* w = win::arena::ptr_as<FENCONTEXTE>(bytes::get_u32(r, descfen::Fenetre));
        if (w && w->fields) w->fields->context_menu = MENU_hGetSousMenu(caption, hwnd);
    }
}

// Configures the euro edit control of a field from its link object.
void link_euro(CHAMPOBJET* f, const std::uint8_t* link) {
    const bool column = f->column != 0;
    win::HWND control = f->euro_control;
    // A column may not have a euro control of its own. In that case the options go to the entry
    // control of the table that owns it.
    if (column) {
        control = f->handle;
        if (!EURO_bEstChampEuro(control) && f->owner) control = TABLE_hGetSaisie(f->owner->descriptor);
    }
    if (!control) return;
    char name[lien_euro::TailleCompagnon + 1];
    UTIL_vCopieTexteBorne(name, sizeof name, reinterpret_cast<const char*>(link + lien_euro::Compagnon),
                          lien_euro::TailleCompagnon);
    // Stays 0 when the name is empty or matches no field, and that 0 is still sent with code 3.
    win::HWND companion = 0;
    CHAMPOBJET* other = nullptr;
    if (name[0] && ARBOR_bGetChampFromName(nullptr, name, &other) && other)
        companion = other->column ? other->handle : CHAMP_hGetHwnd(other);
    const std::uint8_t decimals = link[lien_euro::Decimales];
    const auto send = [&](int code, std::uint32_t value) {
        win::SendMessageA(control, kMessageOptionEuro, static_cast<win::WPARAM>(code), static_cast<win::LPARAM>(value));
    };
    if (column) send(9, 1);
    send(1, bytes::get_u16(link, lien_euro::Mot0));
    send(2, bytes::get_u16(link, lien_euro::Mot2));
    send(3, static_cast<std::uint32_t>(companion));
    send(5, link[lien_euro::Octet5]);
    send(6, link[lien_euro::Octet6]);
    send(7, link[lien_euro::Octet4]);
    // The byte holds two values. For 0x42 the low half sends 2 with code 8, and the high half
    // sends 6 - 4 = 2 with code 10.
    send(8, decimals & 0x0F);
    send(10, static_cast<std::uint32_t>(6 - (decimals >> 4)));
}

void link_euro_fields() {
    // Records are numbered from 1. The common object comes from the field store but the link
    // object from the text store, and link number 0 means the field has no euro link.
    const int n = FEN_nNbEnregistrementsChamps();
    for (int i = 1; i <= n; ++i) {
        const std::uint8_t* rec = FEN_pEnregistrementChamp(i);
        const std::uint8_t* common =
            rec ? FEN_pObjetDescription(FEN_dwStockChamps(), bytes::get_u16(rec, descchamp::Commun)) : nullptr;
        const std::uint16_t number = common ? bytes::get_u16(common, kLienEuro) : 0;
        if (!number) continue;
        const std::uint8_t* link = FEN_pObjetDescription(FEN_dwStockTextes(), number);
        CHAMPOBJET* f = field_of(rec);
        // A record whose field has not been created has no object to configure and is passed over.
        if (link && f) link_euro(f, link);
    }
}

} // namespace

void FEN_vNoteChampCree() {
    fields_created = 1;
}

std::uint16_t FEN_nChampsCrees() {
    return fields_created;
}

// The selection comes first because the current record, the field count and the field records are
// all read from the selected description. Euro links come last: a link finds its companion by
// name, so the companion field must already exist.
win::BOOL FEN_bCreeContenu(std::uint32_t handle, std::uint16_t number) {
    FEN_vSelectionneDescription(handle, number);
    std::uint8_t* r = FEN_pGetEnregistrementCourant();
    if (!handle || !r) return win::FALSE;
    MembresDescription pictures(FEN_pszFichierDescription(handle));
    build_menus(r);
    const int n = FEN_nNbEnregistrementsChamps();
    // Field slots left in the records by an earlier use are cleared, so they cannot be mistaken
    // for fields of this window.
    for (int i = 1; i <= n; ++i)
        if (std::uint8_t* rec = FEN_pEnregistrementChamp(i)) bytes::put_u32(rec, descchamp::Champ, 0);
    FEN_bCreeChamps(1, n, win::TRUE);
    link_euro_fields();
    return win::TRUE;
}

win::BOOL FEN_bCreeContenu(FENCONTEXTE* w) {
    return w ? FEN_bCreeContenu(w->description_number, w->description_part) : win::FALSE;
}

std::uint16_t FEN_nCreeChampsDescription(FENCONTEXTE* w, std::int16_t plane) {
    // Cleared before the early returns, so FEN_nChampsCrees also answers 0 when there is no
    // window, description or record.
    fields_created = 0;
    FEN_vSetPlansDifferes(1);
    if (!w || !w->description_number) return 0;
    FEN_vSelectionneDescription(w->description_number, w->description_part);
    std::uint8_t* r = FEN_pGetEnregistrementCourant();
    if (!r) return 0;
    // The plane is recorded before the creation pass, which is not given it as an argument.
    bytes::put_u16(r, descfen::PlanCourant, static_cast<std::uint16_t>(plane));
    MembresDescription pictures(FEN_pszFichierDescription(w->description_number));
    // Unlike FEN_bCreeContenu, this pass leaves the field slots alone, so records keep the fields
    // they already have. Menus and euro links are not rebuilt.
    FEN_bCreeChamps(1, FEN_nNbEnregistrementsChamps(), win::FALSE);
    return fields_created;
}

} // namespace qx
