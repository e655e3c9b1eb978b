// The window procedures' small routines: item heights of owner-drawn lists,
// a field's own cursor, and window texts read into the shared block.
#include "kit.h"

#include "fields/edit_state.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "lists/table_descriptor.h"
#include "win/paint.h"
#include "win/input.h"
#include "win/owner_draw.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window_procedure_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

using Helpers = WindowKit;

TEST_F(Helpers, ItemHeightsByControlTypeAndField) {
    FENCONTEXTE* w = bound_window("W");
    ASSERT_NE(w, nullptr);
    const win::HWND tall = make_window("tall", false), plain = make_window("plain", false),
                    stranger = make_window("stranger", false);
    CHAMPOBJET* with = field(w, "TALL", 10);
    with->row_height = 22;
    CHAMPOBJET* without = field(w, "PLAIN", 11);
    // Registering ties a control's window to its field. The window named stranger is left out on
    // purpose, which gives the table a real window that is no field.
    ASSERT_TRUE(CHAMP_bEnregistreControle(tall, with));
    ASSERT_TRUE(CHAMP_bEnregistreControle(plain, without));
    // The height 5 put in before the call marks an untouched structure. Answer and height go
    // together: 22 comes from the field, 14 is given to a real window without a field, and where
    // the answer is FALSE the 5 has to stay.
    struct Case {
        const char* what;
        win::UINT type;
        win::HWND control;
        win::BOOL answer;
        win::UINT height; // 5: left as it was
    } cases[] = {
        {"a list with its own height", win::ODT_LISTBOX, tall, win::TRUE, 22},
        {"a combo with its own height", win::ODT_COMBOBOX, tall, win::TRUE, 22},
        {"a field without a height", win::ODT_LISTBOX, plain, win::FALSE, 5},
        {"a window that is no field", win::ODT_COMBOBOX, stranger, win::TRUE, 14},
        {"no window at all", win::ODT_LISTBOX, 0x7FFF0, win::FALSE, 5},
        {"not a list", win::ODT_BUTTON, tall, win::FALSE, 5},
    };
    for (const Case& c : cases) {
        win::MEASUREITEMSTRUCT m{};
        m.CtlType = c.type;
        m.CtlID = static_cast<win::UINT>(c.control);
        m.itemHeight = 5;
        EXPECT_EQ(CHAMP_bMesureElement(w, &m), c.answer) << c.what;
        EXPECT_EQ(m.itemHeight, c.height) << c.what;
    }
    EXPECT_FALSE(CHAMP_bMesureElement(w, nullptr));
}

TEST_F(Helpers, AFieldsOwnCursorIsSetOnlyWhenItHasOne) {
    FENCONTEXTE* w = bound_window("W");
    CHAMPOBJET* f = field(w, "F");
    const win::HCURSOR before = win::SetCursor(0);
    EXPECT_FALSE(CHAMP_bAppliqueCurseur(f));
    EXPECT_FALSE(CHAMP_bAppliqueCurseur(nullptr));
    f->cursor = win::LoadCursorA(0, win::IDC_ARROW);
    ASSERT_NE(f->cursor, 0u);
    EXPECT_TRUE(CHAMP_bAppliqueCurseur(f));
    EXPECT_EQ(win::GetCursor(), f->cursor);
    win::SetCursor(before);
}

TEST_F(Helpers, WindowTextsGrowTheSharedBlockWhichNeverShrinks) {
    const win::HWND h = make_window("", false);
    ASSERT_EQ(SAISIE_pEtatEdition()->capacity, 200);
    EXPECT_STREQ(FEN_pszGetTexte(0), "");
    // 300 characters exceed the starting capacity of 200, so the block has to grow, to 300 + 10 =
    // 310. The 5 characters of the next text need far less, yet the 310 stays.
    const std::string long_text(300, 'x');
    win::SetWindowTextA(h, long_text.c_str());
    EXPECT_EQ(FEN_pszGetTexte(h), long_text);
    EXPECT_EQ(SAISIE_pEtatEdition()->capacity, 310) << "its length and 10, with room for the terminator";
    win::SetWindowTextA(h, "short");
    EXPECT_STREQ(FEN_pszGetTexte(h), "short");
    EXPECT_EQ(SAISIE_pEtatEdition()->capacity, 310);
    // Without a handle the block is only emptied.
    EXPECT_STREQ(FEN_pszGetTexte(0), "");
}

TEST_F(Helpers, WhetherAFieldTakesInputByStateAndEmptyTables) {
    FENCONTEXTE* w = bound_window("W");
    CHAMPOBJET* edit = field(w, "E");
    CHAMPOBJET* strict = field(w, "STRICT", type_champ::Tableau);
    CHAMPOBJET* lenient = field(w, "LENIENT", type_champ::Tableau);
    // The zeroed descriptors describe tables without rows, and VideSaisissable is set in lenient
    // alone, so strict is the one that needs a row.
    strict->descriptor = MEM_pAlloue(desctable::Taille, gmem::MoveableZero);
    lenient->descriptor = MEM_pAlloue(desctable::Taille, gmem::MoveableZero);
    static_cast<std::uint8_t*>(lenient->descriptor)[desctable::VideSaisissable] = 1;
    // One state byte goes to the three fields. Alone, 0x01, 0x02, 0x04 and 0x40 refuse input,
    // while 0x08, 0x10 and 0x20 do not. 0x12 joins 0x10 to the refusing 0x02 and still takes
    // input, so 0x10 outweighs 0x02. None of these values opens strict.
    struct Case {
        std::uint8_t state;
        win::BOOL edit, lenient_table;
    } cases[] = {
        {0x00, win::TRUE, win::TRUE},  {0x01, win::FALSE, win::FALSE}, {0x02, win::FALSE, win::FALSE},
        {0x04, win::FALSE, win::FALSE}, {0x40, win::FALSE, win::FALSE}, {0x08, win::TRUE, win::TRUE},
        {0x20, win::TRUE, win::TRUE},  {0x10, win::TRUE, win::TRUE},  {0x12, win::TRUE, win::TRUE},
    };
    for (const Case& c : cases) {
        edit->state = strict->state = lenient->state = c.state;
        EXPECT_EQ(CHAMP_bSaisissable(edit), c.edit) << int(c.state);
        EXPECT_EQ(CHAMP_bSaisissable(lenient), c.lenient_table) << int(c.state);
        EXPECT_FALSE(CHAMP_bSaisissable(strict)) << "a table without rows that must have one, " << int(c.state);
    }
    EXPECT_FALSE(CHAMP_bSaisissable(nullptr));
}

TEST_F(Helpers, TheCellEditorOfATableDescriptor) {
    auto* d = static_cast<std::uint8_t*>(MEM_pAlloue(desctable::Taille, gmem::MoveableZero));
    // One byte short: the block's own size decides whether it is read as a table descriptor, which
    // keeps the read of Saisie inside the block.
    auto* small = MEM_pAlloue(desctable::Taille - 1, gmem::MoveableZero);
    EXPECT_EQ(TABLE_hGetSaisie(d), 0u);
    bytes::put_u32(d, desctable::Saisie, 0x1234);
    EXPECT_EQ(TABLE_hGetSaisie(d), 0x1234u);
    EXPECT_EQ(TABLE_hGetSaisie(small), 0u) << "a block too small to be a table's";
    EXPECT_EQ(TABLE_hGetSaisie(nullptr), 0u);
    MEM_Libere(d);
    MEM_Libere(small);
}

// An option group's descriptor with three option buttons.
class OptionGroup : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("W");
        // A header of descoptions::Taille bytes with three option records behind it. at(i) does
        // the same sum, so the 3 in the allocation and the 3 in Nombre must agree.
        d = static_cast<std::uint8_t*>(
            MEM_pAlloue(descoptions::Taille + 3 * descoptions::TailleOption, gmem::MoveableZero));
        bytes::put_u16(d, descoptions::Nombre, 3);
        // The tops are 10, 30 and 50 and the height is 18, so the buttons do not overlap and a
        // repaint asked for one leaves its neighbours' update regions empty.
        for (int i = 0; i < 3; ++i) {
            buttons[i] = win::CreateWindowExA(0, "BUTTON", "", win::WS_CHILD | win::WS_VISIBLE, 10, 10 + 20 * i,
                                              50, 18, w->handle, 0, win::GetModuleHandleA(nullptr), nullptr);
            bytes::put_u32(at(i), descoption::Bouton, buttons[i]);
        }
        // Flushes the painting due from creation, so that an update region found later comes from
        // the selection.
        win::UpdateWindow(w->handle);
    }
    void TearDown() override {
        MEM_Libere(d);
        WindowKit::TearDown();
    }
    std::uint8_t* at(int i) { return d + descoptions::Taille + i * descoptions::TailleOption; }
    std::uint8_t value(int i) { return at(i)[descoption::Valeur]; }
    bool invalid(int i) {
        win::RECT r{};
        return win::GetUpdateRect(buttons[i], &r, win::FALSE);
    }
    // Takes int so that a test can ask for -1: it is stored as 0xFFFF and comes back as -1 through
    // get_i16.
    void ask(int current, int requested, std::uint8_t state) {
        bytes::put_u16(d, descoptions::Courante, static_cast<std::uint16_t>(current));
        bytes::put_u16(d, descoptions::Demandee, static_cast<std::uint16_t>(requested));
        d[descoptions::EtatDemande] = state;
    }
    FENCONTEXTE* w = nullptr;
    std::uint8_t* d = nullptr;
    win::HWND buttons[3] = {};
};

TEST_F(OptionGroup, OneChoiceTurnsTheOldMarkOverAndMarksTheNewOption) {
    at(0)[descoption::Valeur] = 1;
    ask(0, 2, 1);
    SAISIE_pEtatEdition()->pressed = 1;
    EXPECT_TRUE(CHAMP_nSelectOption(w, d));
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(value(2), 1);
    EXPECT_EQ(bytes::get_i16(d, descoptions::Courante), 2);
    EXPECT_EQ(SAISIE_pEtatEdition()->pressed, 0u);
    EXPECT_TRUE(invalid(0));
    EXPECT_FALSE(invalid(1));
    EXPECT_TRUE(invalid(2));
}

TEST_F(OptionGroup, TheGroupsInputWindowIsItsCurrentOptionsButton) {
    CHAMPOBJET* g = field(w, "G", type_champ::GroupeOptions);
    g->descriptor = d;
    // The handle is that of option 0 while option 1 gets selected below, so the answer buttons[1]
    // has to come from Courante. Index 7 then shows the handle used as the fallback.
    g->handle = buttons[0];
    ask(0, 1, 1);
    EXPECT_EQ(CHAMP_hGetHwnd(g), buttons[0]);
    CHAMP_nSelectOption(w, d);
    EXPECT_EQ(CHAMP_hGetHwnd(g), buttons[1]);
    bytes::put_u16(d, descoptions::Courante, 7);
    EXPECT_EQ(CHAMP_hGetHwnd(g), buttons[0]) << "no such option: the field's control window";
    // TearDown frees d itself, so the field must let go of it first.
    g->descriptor = nullptr;
}

TEST_F(OptionGroup, IndependentOptionsKeepTheOthersAndHiddenOnesAreNotInvalidated) {
    d[descoptions::Mode] = 1;
    at(0)[descoption::Valeur] = 1;
    win::ShowWindow(buttons[1], win::SW_HIDE);
    win::UpdateWindow(w->handle);
    ask(0, 1, 1);
    // FALSE does not mean that nothing changed: option 1 is marked all the same, but its button is
    // hidden and not invalidated.
    EXPECT_FALSE(CHAMP_nSelectOption(w, d)) << "the requested option is hidden";
    EXPECT_EQ(value(0), 1);
    EXPECT_EQ(value(1), 1);
    EXPECT_FALSE(invalid(0));
    // A state byte other than 1 turns over to 1.
    d[descoptions::Mode] = 0;
    // Turning over gives 0 for a byte of exactly 1, as in the single choice above, and 1 for the 7
    // set here. The requested option takes the state asked for, so option 2 gets 0.
    at(1)[descoption::Valeur] = 7;
    ask(1, 2, 0);
    EXPECT_TRUE(CHAMP_nSelectOption(w, d));
    EXPECT_EQ(value(1), 1);
    EXPECT_EQ(value(2), 0);
}

TEST_F(OptionGroup, AnIndexOutsideTheGroupChangesNothingThere) {
    at(0)[descoption::Valeur] = 1;
    // -1 lies just before the options 0 to 2 and 3 just behind them, where at(3) is already the
    // end of the block. Both indices are bad here, so neither the turn-over nor the marking may
    // write.
    for (int bad : {-1, 3, 200}) {
        ask(bad, bad, 1);
        EXPECT_FALSE(CHAMP_nSelectOption(w, d)) << bad;
        EXPECT_EQ(bytes::get_i16(d, descoptions::Courante), bad) << bad;
    }
    EXPECT_EQ(value(0), 1);
    EXPECT_FALSE(CHAMP_nSelectOption(w, nullptr));
}

} // namespace
} // namespace qx::test
