/*
 * Replaces the menu of a loaded window with the menu of another window's description file.
 * MENU_bChargeMenu checks the file and the destination, loads the file as a temporary description,
 * swaps the menu store and menu number of the two records and releases the temporary one. Before
 * the swap, adopt_entries makes the entries independent of the lender's texts and code. The menu
 * is then built on the window. The description library's functions are looked up by name and
 * tested for null before use.
 */
#include "windows/borrowed_menus.h"

#include "foundation/archive_file.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layer/bytes.h"
#include "links/debugger.h"
#include "windows/description_entries.h"
#include "windows/description_files.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/menus.h"
#include "windows/window.h"
#include "windows/window_loading.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

namespace e = qxw_entry;

constexpr std::uint32_t kMsgPasMeta = 237, kMsgPasFenetre = 238, kMsgDestination = 239, kMsgVersion = 240;

// The cast checks nothing: F must match the real signature of the named function. Callers test for
// null before calling.
template <class F> F entry(const char* name) { return reinterpret_cast<F>(FEN_pEntreeDescription(name)); }

// Hands the answer back unchanged, so a caller can report and return in one statement; silent
// suppresses the message, not the refusal.
std::uint16_t refuse(std::uint16_t answer, std::uint32_t message, win::BOOL silent) {
    if (!silent) MSG_bErreur(EXE_pGetBibContexte(), message);
    return answer;
}

// The lent menu's entries name texts and procedures of the lender, whose
// stores go when it is released: each text is copied into the
// destination's text store and the entry given the copy's number; a
// procedure of the lender cannot run in the destination, so the entry
// keeps none (choosing it posts the menu event to the destination's menu
// code, as an option without code does).
void adopt_entries(std::uint32_t menus, std::uint16_t menu, std::uint32_t from_texts, std::uint32_t to_texts) {
    auto get = entry<e::GetObj>("QXQXW_pGetObj");
    auto length = entry<e::GetLng>("QXQXW_dwDllDynGetLng");
    auto dyn = entry<e::DynStr>("QXQXW_hDllDynStr");
    if (!get || !length || !dyn || !menu) return;
    // The menu is one block of fixed-size entries, so its byte length gives their number.
    const std::uint32_t count = length(menus, menu) / descmenu::Taille;
    for (std::uint32_t i = 0; i < count; ++i) {
        for (std::size_t at : {descmenu::Libelle, descmenu::ListeFenetres, descmenu::Image}) {
            // The block is fetched again for each text, since the address from the previous round
            // may no longer hold once dyn has run.
            auto* records = static_cast<std::uint8_t*>(get(menus, menu));
            if (!records) return;
            const std::uint16_t text = bytes::get_u16(records + i * descmenu::Taille, at);
            // Number 0 means the entry has no such text, and it stays 0.
            if (!text) continue;
            const std::string copy = FEN_pszPremierTexte(from_texts, text);
            const std::uint16_t number = dyn(to_texts, 0, copy.c_str());
            // The store may have moved while the copy was made.
            if ((records = static_cast<std::uint8_t*>(get(menus, menu))))
                bytes::put_u16(records + i * descmenu::Taille, at, number);
        }
        if (auto* records = static_cast<std::uint8_t*>(get(menus, menu)))
            bytes::put_u16(records + i * descmenu::Taille, descmenu::Code, 0);
    }
}

} // namespace

std::uint16_t MENU_bChargeMenu(const char* file, const char* destination, win::BOOL silent) {
    SavedDirectory saved;
    const std::uint32_t mode = FEN_HandlesDescription().mode;
    char name[kTailleChemin] = {}, windows_name[kTailleChemin] = {}, path[kTailleChemin] = {};
    // Copying one byte less than the zeroed buffer keeps the name terminated; a null file becomes
    // an empty name.
    std::strncpy(name, file ? file : "", sizeof name - 1);
    FEN_bNomFichierFenetre(name, windows_name);
    FIC_bChercheFichier(path, windows_name);

    if (!BIB_nOuvreBibli(EXE_pGetBibContexte(), path)) return refuse(menu_charge::PasMeta, kMsgPasMeta, silent);
    auto is_window = entry<e::EstCeUn>("QXQXW_QXFEN_bEstCeUnEcran");
    if (!is_window || !is_window(FEN_HandlesDescription().library, path))
        return refuse(menu_charge::PasFenetre, kMsgPasFenetre, silent);
    auto find = entry<e::TrouveFenetre>("QXQXW_FENTAB_nTrouveFenetre");
    std::uint32_t handle = 0;
    std::uint16_t number = 0;
    if (!find || !find(mode, destination ? destination : "", &handle, &number))
        return refuse(menu_charge::DestinationAbsente, kMsgDestination, silent);
    FEN_vSelectionneDescription(handle, number);
    std::uint8_t* d = FEN_pGetEnregistrementCourant();
    if (!d) return refuse(menu_charge::DestinationAbsente, kMsgDestination, silent);
    // A dialogue frame gets its own answer but shares the message of a missing destination.
    if (d[descfen::Cadre] == cadre::Dialogue) return refuse(menu_charge::CadreDialogue, kMsgDestination, silent);
    const win::HWND hwnd = static_cast<win::HWND>(bytes::get_u32(d, descfen::Hwnd));

    // From here on the destination changes.
    if (bytes::get_u16(d, descfen::Menu)) MENU_bDetruitMenusFenetre(hwnd);
    const std::uint32_t old_store = bytes::get_u32(d, descfen::StockMenus);
    const std::uint16_t old_menu = bytes::get_u16(d, descfen::Menu);

    using SetMode = e::BOOL (*)(e::u32, e::BOOL);
    if (auto alt_f4 = entry<SetMode>("QXQXW_FEN_bSetModeAltF4")) alt_f4(mode, EXE_bModeTest());
    auto load = entry<e::Charge>("QXQXW_FEN_nChargeQXW");
    auto release = entry<e::Libere>("QXQXW_FEN_bLibereQXW");
    auto get = entry<e::GetObj>("QXQXW_pGetObj");
    std::uint32_t lent = 0;
    std::uint16_t lent_number = 0;
    // A failed load is answered without a message, even when silent is FALSE.
    if (!load || !release || !get || load(mode, path, &lent, &lent_number) != 0) return menu_charge::EchecChargement;
    auto* l = static_cast<std::uint8_t*>(get(lent, lent_number));
    // The record's stated size must match the one expected here before its other members are read.
    // The loading has succeeded by now, so this way out must release the description itself.
    if (!l || bytes::get_u16(l, descfen::TailleVariable) != kTailleEnregistrementVariable) {
        release(mode, lent, lent_number);
        return l ? refuse(menu_charge::EchecChargement, kMsgVersion, silent) : menu_charge::EchecChargement;
    }

    // The destination takes the loaded menu; the loaded description takes
    // the former one and goes with it.
    const std::uint32_t new_store = bytes::get_u32(l, descfen::StockMenus);
    std::uint16_t new_menu = bytes::get_u16(l, descfen::Menu);
    // Must run before the release, while the lender's texts can still be read.
    adopt_entries(new_store, new_menu, bytes::get_u32(l, descfen::StockTextes), bytes::get_u32(d, descfen::StockTextes));
    // Each store stays owned by exactly one record: the former menu moves to the temporary
    // description, so the release below frees it and not the new one.
    bytes::put_u32(l, descfen::StockMenus, old_store);
    bytes::put_u16(l, descfen::Menu, old_menu);
    bytes::put_u32(d, descfen::StockMenus, new_store);
    bytes::put_u16(d, descfen::Menu, new_menu);
    release(mode, lent, lent_number);
    FEN_vOublieTaillesCode();

    // The window's context keeps its own copy of the store handle, which would otherwise still
    // name the store that has just been released.
    if (FENCONTEXTE* w = FEN_pTrouveCle(FEN_pTable(), hwnd)) w->params.menus = new_store;
    if (new_menu) {
        auto get_menu = entry<e::GetMenu>("QXQXW_hGetMenuCS");
        auto length = entry<e::GetLng>("QXQXW_dwDllDynGetLng");
        // The menu number taken from the file is exchanged for the object that get_menu returns,
        // and that object's number is what the record keeps once the menu is built.
        const std::uint16_t object = get_menu ? get_menu(new_store, new_menu, 0) : 0;
        if (new_store && object && length && length(new_store, object) &&
            MENU_bConstruitMenu(new_store, object, hwnd, 0)) {
            MENU_nAfficheBarre(hwnd);
            new_menu = object;
        } else {
            // When the object is missing or empty, or the building fails, the record is set to no
            // menu. The answer is still Fait, as it is for a file that has no menu at all.
            new_menu = 0;
        }
        bytes::put_u16(d, descfen::Menu, new_menu);
    }
    return menu_charge::Fait;
}

} // namespace qx
