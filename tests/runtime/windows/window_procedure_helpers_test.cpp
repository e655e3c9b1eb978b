// The window procedures' small routines: item heights of owner-drawn lists,
// a field's own cursor, and window texts read into the shared block.
#include "kit.h"

#include "fields/edit_state.h"
#include "fields/field_object.h"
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
    ASSERT_TRUE(CHAMP_bEnregistreControle(tall, with));
    ASSERT_TRUE(CHAMP_bEnregistreControle(plain, without));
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

} // namespace
} // namespace qx::test
