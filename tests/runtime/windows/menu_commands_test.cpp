// Menus at run time: commands and accelerators reaching the window's menu
// field as its event, captions changed, positions behind a maximised MDI
// child's system menu, mnemonics of owner-drawn menus and the pop-up edit
// menu of fields.
#include "kit.h"

#include "fields/field_object.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "win/clipboard.h"
#include "win/gdi_dc.h"
#include "win/gdi_objects.h"
#include "win/memory.h"
#include "win/menu.h"
#include "win/messages.h"
#include "win/window.h"
#include "windows/description_library.h"
#include "windows/edit_menu.h"
#include "windows/menu_drawing.h"
#include "windows/menus.h"
#include "windows/pending.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx::test {
namespace {


// Drives a described window's menus by command, accelerator, caption change and state change, then
// checks the native menu, the window's menu field and the queue of pending events. The description
// gives a bar of File, Quit and Tools plus one hidden option, with Open, a separator and Save
// under File and one more option under Save. A chosen option passes through the menu's command
// handler, which writes its number and path in the menu field and, when asked, posts an event on
// that field. The last test does the same for the pop-up edit menu, whose actions go to the
// control of a field set beforehand as its context.
constexpr char kMenus[] =
    "[window]\nname = \"MENUS\"\nmenu = \"MAIN\"\n"
    "[[procedure]]\nlisting = \".proc LEAVE\\n.notfunc\\nEND\\n.end\\n\"\n"
    "[[menu]]\nname = \"MAIN\"\n"
    "[[menu.entry]]\nnumber = 1\ncaption = \"&File:The card's files\"\nname = \"FILE\"\n"
    "[[menu.entry]]\nnumber = 2\ncaption = \"&Open\\\\tCtrl+O\"\nlevel = 1\nname = \"OPEN\"\naccelerator = 77\n"
    "[[menu.entry]]\nnumber = 9\nseparator = 1\nlevel = 1\n"
    "[[menu.entry]]\nnumber = 3\ncaption = \"Sa&ve\"\nlevel = 1\ndisplay = 2\naccelerator = 78\n"
    "[[menu.entry]]\nnumber = 5\ncaption = \"Deep &down\"\nlevel = 2\n"
    "[[menu.entry]]\nnumber = 4\ncaption = \"&Quit\"\ncode = \"LEAVE\"\nname = \"QUIT\"\naccelerator = 80\n"
    "[[menu.entry]]\nnumber = 6\ncaption = \"Hidden\"\ndisplay = 1\naccelerator = 79\n"
    "[[menu.entry]]\nnumber = 7\ncaption = \"&Tools\"\n";

class Menus : public DriveKit {
protected:
    // The runtime's menu record and the native bar are both kept, as tests change the first and
    // read the second. The queue is emptied last, so events left by the opening are not counted.
    void SetUp() override {
        DriveKit::SetUp();
        w = open_described(dir.string(), "MENUS", kMenus);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->menu_object);
        mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), w->handle);
        ASSERT_TRUE(mf);
        bar = win::GetMenu(w->handle);
        EVT_vVideFile();
    }
    // The menu field's text: the number, then the path after its zero.
    std::string field_text() const {
        const auto* d = static_cast<const std::uint8_t*>(w->menu_object->descriptor);
        const char* t = win::arena::ptr_as<const char>(bytes::get_u32(d, 93));
        if (!t) return "";
        return std::string(t) + "|" + (t + std::strlen(t) + 1);
    }
    // Counts pending events that match both the code and the object, without dispatching them.
    // Tests empty the queue before an action so that the count belongs to it alone.
    static int posted(std::uint16_t code, void* object) {
        EVENEMENT events[200];
        const int n = EVT_nListeEvenements(events, 200);
        int found = 0;
        for (int i = 0; i < n; ++i) found += events[i].code == code && events[i].object == object;
        return found;
    }
    // Reads the native bar by position, so hidden options do not appear and the order is the one
    // on screen.
    std::string items() const {
        std::string out;
        for (int i = 0; i < win::GetMenuItemCount(bar); ++i) {
            char t[64] = {};
            win::GetMenuStringA(bar, static_cast<win::UINT>(i), t, sizeof t, win::MF_BYPOSITION);
            out += std::string(out.empty() ? "" : ",") + t;
        }
        return out;
    }
    MENUOPTION* option(std::uint16_t number) const { return MENU_pGetOptionId(mf->first, number, win::FALSE); }

    FENCONTEXTE* w = nullptr;
    MENUFEN* mf = nullptr;
    win::HMENU bar = 0;
};

TEST_F(Menus, ACommandPutsTheOptionAndItsPathInTheMenuFieldAndPostsItsEvent) {
    // Option 5 sits under Save, itself under File, so the path is F from &File, V from Sa&ve and D
    // from Deep &down. The option has no code of its own, and the field's process entry stays 0.
    win::SendMessageA(w->handle, win::WM_COMMAND, 5, 0);
    EXPECT_EQ(field_text(), "5|FVD") << "the mnemonics from the bar down";
    EXPECT_EQ(posted(22, w->menu_object), 1);
    EXPECT_EQ(w->menu_object->processes[4], 0);

    EVT_vVideFile();
    // Quit carries the procedure LEAVE. Its code is placed in the field's process entry and the
    // event is posted, but the text still describes the earlier command.
    win::SendMessageA(w->handle, win::WM_COMMAND, 4, 0);
    EXPECT_NE(w->menu_object->processes[4], 0) << "the option's code goes to the field";
    EXPECT_EQ(field_text(), "5|FVD") << "and its text stays";
    EXPECT_EQ(posted(22, w->menu_object), 1);

    EVT_vVideFile();
    EXPECT_FALSE(MENU_bTraiteCommande(w, win::WM_COMMAND, 99, 0)) << "no such option";
    // A non-zero last message parameter is the handle of a control, so the command is a control's
    // notification even though option 2 exists.
    EXPECT_FALSE(MENU_bTraiteCommande(w, win::WM_COMMAND, 2, 1234)) << "not from a menu";
    // The final argument decides on posting only: the handler still takes the command and writes F
    // and O, for File and Open, in the field.
    EXPECT_TRUE(MENU_bTraiteCommande(w, win::WM_COMMAND, 2, 0, 0, win::FALSE));
    EXPECT_EQ(field_text(), "2|FO");
    EXPECT_EQ(posted(22, w->menu_object), 0) << "not posted when not asked";
}

TEST_F(Menus, AnAcceleratorOfAnOptionThatCannotBeChosenDoesNothing) {
    const struct {
        std::uint16_t code;
        // Open (77) and Quit (80) can be chosen. Save (78) has display 2, the hidden option (79)
        // has display 1, and 81 belongs to no option.
        bool taken;
    } cases[] = {{77, true}, {78, false}, {79, false}, {81, false}, {80, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(MENU_bTraiteCommande(w, 0, 0, 0, c.code, win::FALSE) != win::FALSE, c.taken) << c.code;
        if (c.code == 77) {
            EXPECT_EQ(field_text(), "2|OPEN") << "the option's name is the path";
        }
    }
}

TEST_F(Menus, ACaptionChangedKeepsAProtectedColonAndTakesItsHelpText) {
    // The backslash protects the first colon, which stays in the caption while the backslash goes.
    // The second colon splits off the help text. On success the option's number is returned.
    EXPECT_EQ(MENU_nChangeLibelle(w, 7, "Tools\\: all:Every tool"), 7);
    EXPECT_STREQ(option(7)->caption, "Tools: all");
    EXPECT_STREQ(option(7)->help, "Every tool");
    EXPECT_EQ(items(), "&File,&Quit,Tools: all");
    // A caption without a colon leaves an empty help text, not a null one.
    EXPECT_EQ(MENU_nChangeLibelle(w, 2, "Open it"), 2);
    EXPECT_STREQ(option(2)->help, "");
    // Three refusals, each with its own code: no such option, an option that is a separator, and a
    // window that has no menu.
    EXPECT_EQ(MENU_nChangeLibelle(w, 42, "x"), libelle_menu::SansOption);
    EXPECT_EQ(MENU_nChangeLibelle(w, 9, "x"), libelle_menu::Separateur);
    FENCONTEXTE* plain = runtime_window(0, 50, 50);
    EXPECT_EQ(MENU_nChangeLibelle(plain, 2, "x"), libelle_menu::SansMenu);
}

TEST_F(Menus, OptionsShownAgainLandInPlaceBehindAMaximisedChildsSystemMenu) {
    // What Windows puts in front of a frame's bar for a maximised MDI child.
    ASSERT_TRUE(win::InsertMenuA(bar, 0, win::MF_BYPOSITION | win::MF_POPUP,
                                 static_cast<win::UINT_PTR>(win::CreatePopupMenu()), "system"));
    ASSERT_EQ(items(), "system,&File,&Quit,&Tools");
    // Each step starts from the bar the previous one left, so their order matters. The system menu
    // shifts the positions by one: File, shown again in the sixth step, must land at 1 and not at
    // 0, and Quit must find its place between File and the hidden option.
    const struct {
        std::uint16_t number, state;
        const char* shown;
    } steps[] = {
        {6, 0, "system,&File,&Quit,Hidden,&Tools"},
        {4, etat_option::Invisible, "system,&File,Hidden,&Tools"},
        {7, etat_option::Invisible, "system,&File,Hidden"},
        {7, 0, "system,&File,Hidden,&Tools"},
        {1, etat_option::Invisible, "system,Hidden,&Tools"},
        {1, 0, "system,&File,Hidden,&Tools"},
        {4, 0, "system,&File,&Quit,Hidden,&Tools"},
        {6, etat_option::Grise, "system,&File,&Quit,Hidden,&Tools"},
    };
    for (const auto& s : steps) {
        MENU_SetEtatOption(option(s.number), s.state);
        EXPECT_EQ(items(), s.shown) << s.number;
    }
    // With the system menu at 0, File at 1 and Quit at 2, the option that was hidden is at 3.
    // Greying a shown option must not move it.
    EXPECT_TRUE(win::GetMenuState(bar, 3, win::MF_BYPOSITION) & win::MF_GRAYED) << "changed in place";
}

// Captions by option number and by sub-menu, and help texts of pop-up items
// named by their menu and position, as WM_MENUSELECT names them.
TEST_F(Menus, CaptionsAndHelpTextsAreFoundByNumberBySubMenuAndForPopupItems) {
    MENUTABLE* t = MENU_pGetMenuCourant();
    EXPECT_STREQ(MENU_pszGetLibelleNumero(t, w->handle, 2), "&Open\tCtrl+O");
    EXPECT_STREQ(MENU_pszGetLibelleNumero(t, w->handle, 5), "Deep &down");
    EXPECT_EQ(MENU_pszGetLibelleNumero(t, w->handle, 99), nullptr);
    EXPECT_EQ(MENU_pszGetLibelleNumero(t, 0, 2), nullptr) << "a window without menus";

    const win::HMENU file = win::GetSubMenu(bar, 0);
    // Separators count as positions, so Save is at 2 and not at 1.
    const win::HMENU save = win::GetSubMenu(file, 2); // Open, the separator, Save
    ASSERT_TRUE(file && save);
    // A sub-menu is known by the number of the option that opens it. The bar gives 0, and 0xFFFF
    // means that the menu is not in this window's set or that there is no set to search.
    EXPECT_EQ(MENU_nIdSousMenu(mf, file), 1);
    EXPECT_EQ(MENU_nIdSousMenu(mf, save), 3);
    EXPECT_EQ(MENU_nIdSousMenu(mf, bar), 0) << "the bar's menu object";
    const win::HMENU other = win::CreatePopupMenu();
    EXPECT_EQ(MENU_nIdSousMenu(mf, other), 0xFFFF);
    win::DestroyMenu(other);
    EXPECT_EQ(MENU_nIdSousMenu(nullptr, file), 0xFFFF);
    EXPECT_STREQ(MENU_pszLibelleSousMenu(file, w->handle), "&File");
    EXPECT_STREQ(MENU_pszLibelleSousMenu(save, w->handle), "Sa&ve");
    EXPECT_EQ(MENU_pszLibelleSousMenu(bar, w->handle), nullptr) << "the bar has no caption";

    // Packs the position in the low word and the pop-up flag in the high word: position 2 with
    // MF_POPUP (0x10) gives 0x00100002. Without the flag the low word is a command number, as in
    // the last check.
    const auto popup = [](int position) {
        return static_cast<win::WPARAM>(position) | (static_cast<win::WPARAM>(win::MF_POPUP) << 16);
    };
    const auto as_lparam = [](win::HMENU m) { return static_cast<win::LPARAM>(m); };
    EXPECT_STREQ(MENU_pszTexteAide(w, popup(0), as_lparam(bar)), "The card's files");
    // Save opens a sub-menu but has no help, which gives an empty text. A null answer is kept for
    // an item that cannot be resolved.
    EXPECT_STREQ(MENU_pszTexteAide(w, popup(2), as_lparam(file)), "");
    EXPECT_EQ(MENU_pszTexteAide(w, popup(1), as_lparam(bar)), nullptr) << "Quit opens no sub-menu";
    EXPECT_EQ(MENU_pszTexteAide(w, popup(0), 0), nullptr);
    EXPECT_STREQ(MENU_pszTexteAide(w, 1), "The card's files") << "by command id";
}

// The system font selected for the renderer's menu text, and the DC's own
// font selected back.
TEST_F(Menus, TheSystemFontIsSelectedAndTheOldOneBack) {
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ own = win::GetCurrentObject(dc, win::OBJ_FONT);
    win::HGDIOBJ slot = 0;
    // TRUE restores the font held in the slot, FALSE selects the system font and saves the old one
    // there. Restoring from an empty slot must leave the DC alone.
    MENU_SelectPolice(dc, &slot, win::TRUE);
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_FONT), own) << "an empty slot selects nothing";
    MENU_SelectPolice(dc, &slot, win::FALSE);
    EXPECT_EQ(slot, own);
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_FONT), win::GetStockObject(win::SYSTEM_FONT));
    MENU_SelectPolice(dc, &slot, win::TRUE);
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_FONT), own);
    // The slot is cleared on restoring, so a second restore would meet the empty slot tested
    // above. The DC has its own font back before it is deleted.
    EXPECT_EQ(slot, 0u);
    win::DeleteDC(dc);
}

TEST_F(Menus, MnemonicsAreFoundOnlyInOwnerDrawnMenus) {
    EXPECT_EQ(MENU_nTrouveMnemonique(w, bar, 'q'), -1) << "items drawn by the system";
    // Every top-level option drawn by the runtime (as an image makes them).
    for (std::uint16_t n : {1, 4, 7}) MENU_SetEtatOption(option(n), option(n)->state | etat_option::Dessine);
    // Positions are those of the bar as shown: the hidden option has none, so Tools is at 2. Case
    // is ignored, and a letter that no caption marks gives -1.
    const struct {
        char key;
        int position;
    } cases[] = {{'q', 1}, {'Q', 1}, {'t', 2}, {'f', 0}, {'x', -1}};
    for (const auto& c : cases) EXPECT_EQ(MENU_nTrouveMnemonique(w, bar, c.key), c.position) << c.key;
}

// A control that answers the edit menu's action with the answer set.
win::LRESULT editor_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    static_cast<void>(wparam);
    // The answer is read from the window's extra bytes, so the test can change it between cases
    // without another window procedure.
    if (msg == kMsgActionEdition) return static_cast<win::LRESULT>(win::GetWindowLongPtrA(hwnd, 0));
    return win::DefWindowProcA(hwnd, msg, wparam, lparam);
}

TEST_F(Menus, TheEditMenuFollowsTheClipboardAndTheFieldsKind) {
    const win::HMENU edit = MENU_hMenuEdition();
    ASSERT_NE(edit, 0u);
    // Non-zero when the item is greyed. Rows are turned into command ids by the runtime, since the
    // pop-up is searched by command.
    auto state = [&](int row) { return win::GetMenuState(edit, MENU_nIdEdition(row), win::MF_BYCOMMAND) & win::MF_GRAYED; };
    auto caption = [&](int row) {
        char t[64] = {};
        win::GetMenuStringA(edit, MENU_nIdEdition(row), t, sizeof t, win::MF_BYCOMMAND);
        return std::string(t);
    };
    CHAMPOBJET* text_field = field(w, "NAME", genre_champ::Saisie);
    CHAMPOBJET* table_field = field(w, "ROWS", genre_champ::Tableau);

    // Emptied first, as text left on the clipboard by something else would enable pasting.
    ASSERT_TRUE(win::OpenClipboard(0));
    win::EmptyClipboard();
    win::CloseClipboard();
    MENU_vPrepareMenuEdition(text_field);
    EXPECT_EQ(caption(3), "Ins\xe9rer");
    EXPECT_FALSE(state(0));
    EXPECT_FALSE(state(1));
    EXPECT_TRUE(state(2)) << "nothing to paste";
    EXPECT_TRUE(state(3));
    EXPECT_TRUE(state(4));

    ASSERT_TRUE(win::OpenClipboard(0));
    // Five letters and the closing zero. Once SetClipboardData has taken the block it belongs to
    // the clipboard, so the test must not free it.
    const win::HGLOBAL h = win::GlobalAlloc(win::GMEM_MOVEABLE, 6);
    std::memcpy(win::GlobalLock(h), "words", 6);
    win::GlobalUnlock(h);
    win::SetClipboardData(win::CF_TEXT, h);
    win::CloseClipboard();
    MENU_vPrepareMenuEdition(text_field);
    EXPECT_EQ(caption(3), "Ins\xe9rer && Coller");
    EXPECT_FALSE(state(2));
    MENU_vPrepareMenuEdition(table_field);
    // The clipboard still holds text, so only the field's kind greys this row. Rows 3 and 4 are
    // the other way round: open to the table, greyed for the text field.
    EXPECT_TRUE(state(2)) << "a table pastes nothing";
    EXPECT_FALSE(state(3));
    EXPECT_FALSE(state(4));

    // The chosen item goes to the control of the pop-up's field; its answer
    // decides whether the field's event is posted.
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = editor_proc;
    // Room for the one answer that editor_proc reads at offset 0.
    wc.cbWndExtra = sizeof(win::LONG_PTR);
    wc.lpszClassName = "EDITMENUTEST";
    wc.hInstance = win::GetModuleHandleA(nullptr);
    win::RegisterClassA(&wc);
    text_field->handle = win::CreateWindowExA(0, "EDITMENUTEST", "", win::WS_CHILD, 0, 0, 10, 10, w->handle, 0,
                                              wc.hInstance, nullptr);
    // The edit menu's commands do not name a field, so the target must be set before one is
    // handled.
    MENU_vSetContexte(text_field, 0, 5, 6);
    const struct {
        int row;
        win::LONG_PTR answer;
        bool done;
        std::uint16_t event;
    } cases[] = {{0, 1, true, 33}, {1, 1, true, 31}, {2, 0, false, 32}, {3, 1, true, 35}, {4, 1, true, 34}};
    // Row 2 has the control answer 0: the command counts as not done and event 32 must not be
    // posted. The other rows answer 1 and post one event each.
    for (const auto& c : cases) {
        EVT_vVideFile();
        win::SetWindowLongPtrA(text_field->handle, 0, c.answer);
        EXPECT_EQ(MENU_bCommandeEdition(w, 0, 0, MENU_nIdEdition(c.row)) != win::FALSE, c.done) << c.row;
        EXPECT_EQ(posted(c.event, text_field), c.done ? 1 : 0) << c.row;
    }
    EXPECT_FALSE(MENU_bCommandeEdition(w, 1, 0, MENU_nIdEdition(0))) << "a notification, not a menu command";
    EXPECT_FALSE(MENU_bCommandeEdition(w, 0, text_field->handle, MENU_nIdEdition(0))) << "from a control";
    EXPECT_FALSE(MENU_bCommandeEdition(w, 0, 0, 2)) << "not an item of the edit menu";
    // The context is cleared before the control is destroyed, so that the edit menu no longer
    // refers to this field. A known item must then be refused for want of a target.
    MENU_vSetContexte(nullptr, 0, 0, 0);
    EXPECT_FALSE(MENU_bCommandeEdition(w, 0, 0, MENU_nIdEdition(0))) << "no field";
    // The window goes before its class, because a class cannot be unregistered while a window of
    // it exists. The field's handle is zeroed so that the closing does not meet a destroyed
    // control.
    win::DestroyWindow(text_field->handle);
    text_field->handle = 0;
    win::UnregisterClassA("EDITMENUTEST", wc.hInstance);
}

} // namespace
} // namespace qx::test
