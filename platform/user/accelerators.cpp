// Accelerator tables and TranslateAcceleratorA.
#include "user/menu_state.h"
#include "user/state.h"

#include "win/accelerator.h"
#include "layer/handle_table.h"
#include "win/input.h"
#include "win/last_error.h"

#include <vector>

namespace win {

namespace {

struct Table {
    std::vector<ACCEL> entries;
};

HandleTable<Table>& tables() {
    static HandleTable<Table> t;
    return t;
}

// Commands from here up go out as WM_SYSCOMMAND, lower ones as WM_COMMAND.
constexpr WORD first_system_command = 0xF000;

Table* checked_table(HACCEL h) {
    Table* t = h ? tables().get(h) : nullptr;
    if (!t)
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return t;
}

// The high bit of the key state means held down; the low bit is only the toggle.
bool down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool matches(const ACCEL& a, const MSG& m) {
    BYTE mods = a.fVirt & (FSHIFT | FCONTROL | FALT);
    if (a.fVirt & FVIRTKEY) {
        // A key pressed while Alt is held arrives as WM_SYSKEYDOWN, so both messages are needed
        // for entries with FALT.
        if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
            return false;
        if (a.key != static_cast<WORD>(m.wParam))
            return false;
        BYTE held = static_cast<BYTE>((down(VK_SHIFT) ? FSHIFT : 0) | (down(VK_CONTROL) ? FCONTROL : 0) |
                                      (down(VK_MENU) ? FALT : 0));
        // The modifiers must agree exactly: an entry for Ctrl+S does not answer to Ctrl+Shift+S.
        return held == mods;
    }
    // A character: Alt+character comes as WM_SYSCHAR.
    if (m.message != WM_CHAR && m.message != WM_SYSCHAR)
        return false;
    if (a.key != static_cast<WORD>(m.wParam & 0xFF))
        return false;
    // For characters only Alt is compared. FSHIFT and FCONTROL are ignored, since those keys have
    // already shaped the character.
    return ((a.fVirt & FALT) != 0) == (m.message == WM_SYSCHAR);
}

} // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto [h, t] = tables().emplace();
    // The entries are copied, so the caller may free its array afterwards.
    t->entries.assign(entries, entries + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    if (!checked_table(table))
        return FALSE;
    tables().erase(table);
    return TRUE;
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int count) {
    Table* t = checked_table(table);
    if (!t)
        return 0;
    int n = static_cast<int>(t->entries.size());
    // Without a buffer the answer is the number of entries, which lets a caller size its array
    // before a second call.
    if (!out)
        return n;
    if (count < n)
        n = count < 0 ? 0 : count;
    for (int i = 0; i < n; ++i)
        out[i] = t->entries[static_cast<std::size_t>(i)];
    return n;
}

// Answers 1 when the message was used up, even if the command was disabled, and 0 when the caller
// should go on to translate and dispatch it.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg) {
    Table* t = checked_table(table);
    if (!t || !msg || !user::checked(hwnd))
        return 0;
    // The first matching entry wins, so the order given at creation decides between duplicates.
    for (const ACCEL& a : t->entries) {
        if (!matches(a, *msg))
            continue;
        // System commands are sent at once, without a look at the window's menu.
        if (a.cmd >= first_system_command) {
            SendMessageA(hwnd, WM_SYSCOMMAND, a.cmd, 0);
            return 1;
        }
        // A command the window's menu holds disabled is eaten without effect.
        HMENU menu = GetMenu(hwnd);
        if (menu) {
            // Lets the window bring its menu up to date, so that the state read next is the
            // current one.
            SendMessageA(hwnd, WM_INITMENU, menu, 0);
            UINT state = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
            // -1 means that the menu lacks the command, which is then still sent. It needs its own
            // test because all its bits are set and it would pass for grayed.
            if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)))
                return 1;
        }
        // The 1 in the high word tells the window that the command came from an accelerator; a
        // menu choice has 0 there.
        SendMessageA(hwnd, WM_COMMAND, (WPARAM{1} << 16) | a.cmd, 0);
        return 1;
    }
    return 0;
}

} // namespace win
