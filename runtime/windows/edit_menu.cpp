// The pop-up edit menu of fields (edit_menu.h).
#include "windows/edit_menu.h"

#include "drawing/image_desc.h"
#include "drawing/images.h"
#include "fields/field.h"
#include "fields/field_object.h"
#include "foundation/messages.h"
#include "win/clipboard.h"
#include "win/memory.h"
#include "win/menu.h"
#include "win/user.h"
#include "windows/event_hooks.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"

namespace qx {

namespace {

// Runs one pop-up menu shared by the fields, with its state in edit. The menu and its command ids
// are made on first need, and showing it first sets the items for the given field. A chosen
// command comes back as an id, which is matched to a row and sent to the field recorded by
// MENU_vSetContexte, so that context must be set beforehand.
constexpr int kLignes = 6, kItems = 5, kLigneInserer = 3;
constexpr std::uint16_t kGrise = win::MF_GRAYED | win::MF_DISABLED, kActif = win::MF_ENABLED;

struct LIGNEEDITION {
    const char* french;
    const char* english;
    std::uint16_t action;
    std::uint16_t event; // 0: none
};
// The first five rows are menu items. The sixth just lends its caption to the insert item, so its
// action and event stay 0. A doubled ampersand shows as one in a menu.
constexpr LIGNEEDITION kLignesEdition[kLignes] = {
    {"Couper", "Cut", 1, 33},          {"Copier", "Copy", 2, 31},        {"Coller", "Paste", 3, 32},
    {"Ins\xe9rer", "Insert", 4, 35},   {"Supprimer", "Delete", 5, 34},   {"Ins\xe9rer && Coller", "Insert && Paste", 0, 0},
};

struct EditMenu {
    win::HMENU menu = 0;
    std::uint32_t ids[kLignes] = {};
    std::uint16_t enabled[kLignes] = {};
    CHAMPOBJET* field = nullptr;
    int flag = 0, x = 0, y = 0;
};
EditMenu edit;

const char* caption(int row) {
    return MSG_bAnglais() ? kLignesEdition[row].english : kLignesEdition[row].french;
}

// True when the clipboard's text names an image of a recognised kind. Once opened, the clipboard
// must be closed on each path, or other programs cannot open it.
bool clipboard_image_name() {
    if (!win::OpenClipboard(0)) return false;
    bool named = false;
    if (const win::HANDLE data = win::GetClipboardData(win::CF_TEXT)) {
        if (auto* text = static_cast<char*>(win::GlobalLock(data))) {
            const int kind = IMAGE_nTypeImage(text, -1, -1);
            named = kind != imagedesc::GenreIllisible && kind != imagedesc::GenreAucune;
            win::GlobalUnlock(data);
        }
    }
    win::CloseClipboard();
    return named;
}

// The menu is made at its first use: its command ids come from the id
// registry, which the instance's start clears after this member ran.
bool ensure_menu() {
    if (edit.menu) return true;
    edit.menu = win::CreatePopupMenu();
    bool ok = edit.menu != 0;
    for (int row = 0; ok && row < kItems; ++row) {
        // Each id is registered before the next is asked for, so that the next search does not
        // find the same one free.
        edit.ids[row] = EVT_nPremierIdLibre(EVT_pGetRegistreIds());
        ok = EVT_nAjouteId(EVT_pGetRegistreIds(), edit.ids[row]) >= 0 &&
             win::AppendMenuA(edit.menu, 0, edit.ids[row], caption(row)) != win::FALSE;
    }
    if (!ok) win::MessageBeep(0);
    return ok;
}

} // namespace

win::BOOL MENU_bCreeMenuEdition() {
    MENU_vDetruitMenuEdition();
    return win::TRUE;
}

void MENU_vDetruitMenuEdition() {
    if (edit.menu) win::DestroyMenu(edit.menu);
    for (std::uint32_t id : edit.ids)
        if (id && EVT_pGetRegistreIds()) EVT_bSupprimeId(EVT_pGetRegistreIds(), id);
    // The reset drops the ids and the pop-up context as well, so it comes after the ids have been
    // given back.
    edit = EditMenu{};
}

win::HMENU MENU_hMenuEdition() {
    return ensure_menu() ? edit.menu : 0;
}

std::uint16_t MENU_nIdEdition(int row) {
    return edit.menu && row >= 0 && row < kItems ? static_cast<std::uint16_t>(edit.ids[row]) : 0;
}

void MENU_vSetContexte(CHAMPOBJET* field, int flag, int x, int y) {
    edit.field = field;
    edit.flag = field ? flag : 0;
    edit.x = field ? x : 0;
    edit.y = field ? y : 0;
}

win::BOOL MENU_bGetContexte(CHAMPOBJET** field, int* flag, int* x, int* y) {
    *field = edit.field;
    *flag = edit.flag;
    *x = edit.x;
    *y = edit.y;
    return edit.field ? win::TRUE : win::FALSE;
}

void MENU_vPrepareMenuEdition(CHAMPOBJET* f) {
    if (!ensure_menu()) return;
    // The menu is shared, so each call starts from greyed items and nothing carries over from the
    // previous field.
    for (auto& e : edit.enabled) e = kGrise;
    edit.enabled[0] = edit.enabled[1] = kActif;
    if (f && f->type == genre_champ::Image) {
        if (win::IsClipboardFormatAvailable(win::CF_BITMAP) || clipboard_image_name()) edit.enabled[2] = kActif;
    } else {
        const bool text = win::IsClipboardFormatAvailable(win::CF_TEXT) != win::FALSE;
        if (text) edit.enabled[2] = kActif;
        // The same id is given twice: once to find the item, once to keep its command unchanged.
        // This call also resets the item's state, so the enabling loop must come after it.
        if (!win::ModifyMenuA(edit.menu, edit.ids[kLigneInserer], win::MF_BYCOMMAND, edit.ids[kLigneInserer],
                              caption(text ? kLignes - 1 : kLigneInserer)))
            win::MessageBeep(0);
    }
    if (f && f->type == genre_champ::Tableau) {
        edit.enabled[kLigneInserer] = edit.enabled[4] = kActif;
        // With text on the clipboard, a table gets cut, copy, insert and delete, the insert item
        // reading Insert & Paste; plain paste stays grey.
        edit.enabled[2] = kGrise;
    }
    for (int row = 0; row < kItems; ++row)
        win::EnableMenuItem(edit.menu, edit.ids[row], win::MF_BYCOMMAND | edit.enabled[row]);
}

void MENU_vAfficheMenuEdition(CHAMPOBJET* f, win::HWND owner, int x, int y) {
    MENU_vPrepareMenuEdition(f);
    if (!edit.menu) return;
    win::TrackPopupMenu(edit.menu, 0, x, y, 0, owner, nullptr);
}

win::BOOL MENU_bCommandeEdition(FENCONTEXTE*, std::uint16_t code, win::HWND control, std::uint16_t id) {
    // Ids are 0 until the menu is made, so without the test on id a command 0 would match the
    // first row.
    if (code != 0 || control || !id) return win::FALSE;
    int row = 0;
    while (row < kItems && edit.ids[row] != id) ++row;
    if (row == kItems) return win::FALSE;
    CHAMPOBJET* f = edit.field;
    // The context holds a bare pointer, so FEN_bChampVivant is asked before any member of the
    // field is read.
    if (!f || !FEN_bChampVivant(f) || !f->handle) return win::FALSE;
    // A table acts on its current row, counted from 1.
    const win::LPARAM argument = f->type == genre_champ::Tableau ? f->current_element + 1 : 0;
    // The send waits for the control's answer, so the event is posted after the action and not at
    // all when the control refuses.
    if (!win::SendMessageA(f->handle, kMsgActionEdition, kLignesEdition[row].action, argument)) return win::FALSE;
    if (kLignesEdition[row].event) EVT_bPosteEvenement(kLignesEdition[row].event, f);
    return win::TRUE;
}

} // namespace qx
