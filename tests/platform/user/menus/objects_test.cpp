// Menus built and edited by position and by command, and their state flags.
#include "win/last_error.h"
#include "win/menu.h"
#include "win/user_errors.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;

namespace {

std::string text_at(HMENU m, UINT pos) {
    // The zeroed buffer makes the answer an empty string when the item has no text or does not
    // exist. Longer texts are cut to 63 characters.
    char buf[64] = {};
    GetMenuStringA(m, pos, buf, sizeof buf, MF_BYPOSITION);
    return buf;
}

// File (Open 101, Save 102, separator, Recent > (Item 201)), Edit (Copy 301)
struct Sample {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    Sample() {
        AppendMenuA(recent, MF_STRING, 201, "Item");
        AppendMenuA(file, MF_STRING, 101, "&Open");
        AppendMenuA(file, MF_STRING, 102, "&Save");
        // The separator has id 0 but takes a position like any item, so Recent is at position 3 of
        // File.
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_POPUP, recent, "&Recent");
        AppendMenuA(edit, MF_STRING, 301, "&Copy");
        AppendMenuA(bar, MF_POPUP, file, "&File");
        AppendMenuA(bar, MF_POPUP, edit, "&Edit");
    }
};

} // namespace

TEST(MenuObjects, BuiltByAppendAndReadByPosition) {
    Sample s;
    EXPECT_TRUE(IsMenu(s.bar));
    EXPECT_EQ(GetMenuItemCount(s.bar), 2);
    EXPECT_EQ(GetMenuItemCount(s.file), 4);
    EXPECT_EQ(GetSubMenu(s.bar, 0), s.file);
    EXPECT_EQ(GetSubMenu(s.file, 3), s.recent);
    // Open is a command, so it has no submenu to answer.
    EXPECT_EQ(GetSubMenu(s.file, 0), 0u);
    EXPECT_EQ(GetMenuItemID(s.file, 1), 102u);
    EXPECT_EQ(GetMenuItemID(s.bar, 0), static_cast<UINT>(-1)); // a popup item
    // A position past the end gives the same -1 as a popup item, so the answer alone does not tell
    // the two cases apart.
    EXPECT_EQ(GetMenuItemID(s.file, 9), static_cast<UINT>(-1));
    EXPECT_EQ(text_at(s.bar, 1), "&Edit");
    EXPECT_EQ(GetMenuState(s.file, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    // A popup item's state carries its submenu's item count in the high byte.
    EXPECT_EQ(GetMenuState(s.file, 3, MF_BYPOSITION), (1u << 8) | MF_POPUP);
}

TEST(MenuObjects, ItemsByCommandAreFoundInSubmenus) {
    Sample s;
    char buf[32];
    // The search starts at the bar and goes down two levels, through File into Recent. The answer
    // is the text's length without the terminator.
    EXPECT_EQ(GetMenuStringA(s.bar, 201, buf, sizeof buf, MF_BYCOMMAND), 4);
    EXPECT_STREQ(buf, "Item");
    EXPECT_EQ(GetMenuStringA(s.bar, 301, buf, 3, MF_BYCOMMAND), 2); // cut to the buffer
    EXPECT_STREQ(buf, "&C");
    // Without a buffer the call answers the full length, 5 for &Copy with its ampersand, so a
    // caller can size one first.
    EXPECT_EQ(GetMenuStringA(s.bar, 301, nullptr, 0, MF_BYCOMMAND), 5);
    EXPECT_EQ(GetMenuState(s.bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST(MenuObjects, CheckAndEnableAnswerThePreviousState) {
    Sample s;
    // The answer is the state before the call, so the first call reports the item unchecked and
    // only the second reports the check mark.
    EXPECT_EQ(CheckMenuItem(s.bar, 102, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(s.bar, 102, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(s.file, 102, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(s.file, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    // Grayed and disabled replace each other and do not add up: the state read next is MF_DISABLED
    // alone.
    EXPECT_EQ(EnableMenuItem(s.file, 0, MF_BYPOSITION | MF_DISABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(s.file, 101, MF_BYCOMMAND), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(s.file, 101, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_DISABLED));
    EXPECT_EQ(GetMenuState(s.file, 101, MF_BYCOMMAND), 0u);
    // An unchecked or enabled item answers 0, so a missing one has to answer -1 to be told apart.
    EXPECT_EQ(CheckMenuItem(s.file, 77, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(s.file, 77, MF_BYCOMMAND), -1);
}

TEST(MenuObjects, InsertByPositionAndByCommand) {
    Sample s;
    // The items already there move up by one, so Open is now at position 1.
    ASSERT_TRUE(InsertMenuA(s.file, 0, MF_BYPOSITION, 100, "&New"));
    EXPECT_EQ(GetMenuItemID(s.file, 0), 100u);
    // By command: before the item, in the submenu that holds it.
    ASSERT_TRUE(InsertMenuA(s.bar, 201, MF_BYCOMMAND | MF_CHECKED, 200, "First"));
    // The call named the bar, but the new item went into Recent, where 201 was found, and stands
    // in front of it.
    EXPECT_EQ(GetMenuItemCount(s.recent), 2);
    EXPECT_EQ(GetMenuItemID(s.recent, 0), 200u);
    EXPECT_EQ(GetMenuState(s.recent, 0, MF_BYPOSITION), MF_CHECKED);
    // A position past the end appends.
    ASSERT_TRUE(InsertMenuA(s.edit, 0xFFFFFFFF, MF_BYPOSITION, 302, "&Paste"));
    EXPECT_EQ(GetMenuItemID(s.edit, 1), 302u);
    // Unlike a position past the end, an unknown command does not append; the call fails.
    EXPECT_FALSE(InsertMenuA(s.edit, 999, MF_BYCOMMAND, 303, "x"));
}

TEST(MenuObjects, ModifyChangesTextIdAndKind) {
    Sample s;
    // The item keeps its place while its id, text and state are all replaced, so 102 can no longer
    // be found afterwards.
    ASSERT_TRUE(ModifyMenuA(s.bar, 102, MF_BYCOMMAND | MF_GRAYED, 110, "Save &As"));
    EXPECT_EQ(GetMenuItemID(s.file, 1), 110u);
    EXPECT_EQ(text_at(s.file, 1), "Save &As");
    EXPECT_EQ(GetMenuState(s.file, 1, MF_BYPOSITION), MF_GRAYED);
    ASSERT_TRUE(ModifyMenuA(s.file, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    // The state is exactly MF_SEPARATOR: the gray set just before is gone, and so is the text.
    EXPECT_EQ(GetMenuState(s.file, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(text_at(s.file, 1), "");
}

TEST(MenuObjects, DeleteDestroysTheSubmenuRemoveKeepsIt) {
    Sample s;
    // RemoveMenu only takes the item off the bar. The submenu then belongs to no menu, so the test
    // has to destroy it itself at the end.
    ASSERT_TRUE(RemoveMenu(s.bar, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(s.bar), 1);
    EXPECT_TRUE(IsMenu(s.edit));
    ASSERT_TRUE(DeleteMenu(s.bar, 102, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(s.file), 3);
    // Deleting Save moved Recent from position 3 to 2. The delete now takes its submenu along.
    ASSERT_TRUE(DeleteMenu(s.file, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(s.recent));
    EXPECT_FALSE(DeleteMenu(s.file, 5, MF_BYPOSITION));
    EXPECT_TRUE(DestroyMenu(s.edit));
}

TEST(MenuObjects, DestroyTakesSubmenusAlong) {
    Sample s;
    ASSERT_TRUE(DestroyMenu(s.bar));
    // The handles of all levels must be dead: Recent hangs two levels below the bar.
    for (HMENU m : {s.bar, s.file, s.recent, s.edit})
        EXPECT_FALSE(IsMenu(m));
    SetLastError(0);
    EXPECT_FALSE(DestroyMenu(s.bar));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_EQ(GetMenuItemCount(s.bar), -1);
    // A destroyed menu cannot be hung into another one, even when the menu it is added to is good.
    EXPECT_FALSE(AppendMenuA(CreateMenu(), MF_POPUP, s.file, "gone"));
}

TEST(MenuObjects, OwnerDrawnItemsKeepTheirDataAndItemInfo) {
    HMENU m = CreatePopupMenu();
    // With MF_OWNERDRAW the text argument carries the owner's value, read back as dwItemData.
    ASSERT_TRUE(AppendMenuA(m, MF_OWNERDRAW, 5, reinterpret_cast<LPCSTR>(0x1234)));
    ASSERT_TRUE(AppendMenuA(m, MF_STRING | MF_CHECKED, 6, "Six"));
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE | MIIM_DATA | MIIM_ID | MIIM_STATE;
    // FALSE looks the item up by its command id; the second query passes TRUE and gives a
    // position.
    ASSERT_TRUE(GetMenuItemInfoA(m, 5, FALSE, &info));
    EXPECT_EQ(info.fType, MFT_OWNERDRAW);
    EXPECT_EQ(info.dwItemData, 0x1234u);
    EXPECT_EQ(info.wID, 5u);
    char buf[16];
    info = {};
    info.fMask = MIIM_TYPE | MIIM_STATE;
    info.dwTypeData = buf;
    // cch goes in as the size of the buffer and comes back as the length of the text: 16 in, 3 out
    // for Six.
    info.cch = sizeof buf;
    ASSERT_TRUE(GetMenuItemInfoA(m, 1, TRUE, &info));
    EXPECT_STREQ(buf, "Six");
    EXPECT_EQ(info.cch, 3u);
    EXPECT_EQ(info.fState, MFS_CHECKED);
    MENUITEMINFOA set{};
    // Only the fields named in the mask are taken from the structure, so state, id and text change
    // in one call.
    set.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
    set.fState = MFS_GRAYED;
    set.wID = 60;
    set.dwTypeData = const_cast<LPSTR>("Sixty");
    // The item is looked up by its old id, 6, and has the id 60 once the call is done. The new
    // state replaces the old one whole, so the check mark is gone too.
    ASSERT_TRUE(SetMenuItemInfoA(m, 6, FALSE, &set));
    EXPECT_EQ(GetMenuItemID(m, 1), 60u);
    EXPECT_EQ(text_at(m, 1), "Sixty");
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION), MFS_GRAYED);
}
