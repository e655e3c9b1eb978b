// The keyboard: key state, the characters of keys (a US layout), and
// TranslateMessage.
#include "user/state.h"

#include <cctype>
#include <cstring>

namespace win {

using namespace user;

namespace {

// A punctuation key with its characters without and with Shift.
struct Oem {
    int vk;
    char plain, shifted;
};
constexpr Oem oem_keys[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},  {0xBE, '.', '>'},
    {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'},
    {0xDE, '\'', '"'},
};
// Indexed by the digit, so Shift+1 finds '!' at index 1 and Shift+0 finds ')' at index 0.
constexpr char shifted_digits[] = ")!@#$%^&*(";

// Bit 7 of a key's byte means held down; bit 0 is the toggle, used for Caps Lock.
bool down(const BYTE* st, int vk) { return (st[vk] & 0x80) != 0; }

} // namespace

namespace user {

// The character a key gives with the modifiers of a key state, or -1.
int char_of_key(int vk, const BYTE* st) {
    bool shift = down(st, VK_SHIFT), ctrl = down(st, VK_CONTROL), alt = down(st, VK_MENU);
    bool caps = (st[VK_CAPITAL] & 1) != 0;
    if (ctrl && alt)
        return -1;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl+A to Ctrl+Z give the control codes 1 to 26, whatever Shift and Caps Lock say.
        if (ctrl)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other out: either alone gives the capital, which equals
        // the key code, both together the small letter.
        return (shift != caps) ? vk : vk + ('a' - 'A');
    }
    if (vk >= '0' && vk <= '9')
        return ctrl ? -1 : shift ? shifted_digits[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return ctrl ? '\n' : '\r';
    case VK_BACK: return ctrl ? 0x7F : 8;
    case VK_TAB: return ctrl ? -1 : 9;
    case VK_ESCAPE: return 27;
    case VK_CANCEL: return ctrl ? 3 : -1;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    }
    for (const Oem& o : oem_keys)
        if (o.vk == vk) {
            // Of the punctuation keys, just these three have a control code, the character less
            // 0x40: '[' is 0x5B and gives 27, the same as Escape.
            if (ctrl) {
                if (o.plain == '[')
                    return 27;
                if (o.plain == '\\')
                    return 28;
                if (o.plain == ']')
                    return 29;
                return -1;
            }
            return shift ? o.shifted : o.plain;
        }
    return -1;
}

// Keys are pressed and released here: the generic shift keys follow the
// left and right ones and the other way round; a press toggles bit 0.
void set_key(BYTE* st, int vk, bool is_down) {
    auto apply = [&](int k) {
        if (is_down) {
            // The toggle flips just on the way from up to down, or auto-repeat would flicker Caps
            // Lock. From 0x00 a press gives 0x81, the release 0x01, the next press 0x80.
            if (!(st[k] & 0x80))
                st[k] ^= 1;
            st[k] |= 0x80;
        } else {
            st[k] &= static_cast<BYTE>(~0x80);
        }
    };
    apply(vk & 0xFF);
    // A left or right key also moves its generic key, which is the one char_of_key and mouse_keys
    // test.
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: apply(VK_SHIFT); break;
    case VK_LCONTROL:
    case VK_RCONTROL: apply(VK_CONTROL); break;
    case VK_LMENU:
    case VK_RMENU: apply(VK_MENU); break;
    }
}

} // namespace user

SHORT GetKeyState(int vk) {
    BYTE v = state().key_state[vk & 0xFF];
    // The down bit lands in the sign bit, so the result is negative while the key is held. It
    // reflects input already cooked.
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 1));
}

SHORT GetAsyncKeyState(int vk) {
    BYTE v = state().async_state[vk & 0xFF];
    return static_cast<SHORT>((v & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* st) {
    if (!st)
        return FALSE;
    std::memcpy(st, state().key_state, 256);
    return TRUE;
}

UINT MapVirtualKeyA(UINT code, UINT map_type) {
    // Scan codes of the first set for the keys tests use; 0 for others.
    static const struct {
        UINT vk, scan;
    } scans[] = {{VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05},
                 {'5', 0x06},       {'6', 0x07}, {'7', 0x08}, {'8', 0x09}, {'9', 0x0A},
                 {'0', 0x0B},       {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11},
                 {'E', 0x12},       {'R', 0x13}, {'T', 0x14}, {'Y', 0x15}, {'U', 0x16},
                 {'I', 0x17},       {'O', 0x18}, {'P', 0x19}, {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D},
                 {'A', 0x1E},       {'S', 0x1F}, {'D', 0x20}, {'F', 0x21}, {'G', 0x22},
                 {'H', 0x23},       {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_SHIFT, 0x2A},
                 {'Z', 0x2C},       {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30},
                 {'N', 0x31},       {'M', 0x32}, {VK_MENU, 0x38}, {VK_SPACE, 0x39},
                 {VK_F1, 0x3B},     {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F},
                 {VK_F6, 0x40},     {VK_F7, 0x41}, {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44},
                 {VK_HOME, 0x47},   {VK_UP, 0x48}, {VK_PRIOR, 0x49}, {VK_LEFT, 0x4B},
                 {VK_RIGHT, 0x4D},  {VK_END, 0x4F}, {VK_DOWN, 0x50}, {VK_NEXT, 0x51},
                 {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_F11, 0x57}, {VK_F12, 0x58}};
    // One table serves both directions: type 0 goes from key to scan code, type 1 from scan code
    // to key.
    for (auto& e : scans) {
        if (map_type == 0 && e.vk == code)
            return e.scan;
        if (map_type == 1 && e.scan == code)
            return e.vk;
    }
    if (map_type == 2) {
        // An all-up key state gives the unshifted character, which is then capitalised: 'A' yields
        // 'a' and returns 65.
        BYTE none[256] = {};
        int c = char_of_key(static_cast<int>(code), none);
        return c < 0 ? 0 : static_cast<UINT>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return 0;
}

// Searches char_of_key backwards: first without modifiers, then with Shift, then with Ctrl, the
// lowest key code winning. The high byte names the modifier: '!' gives 0x131, character 1 (Ctrl+A)
// gives 0x241, and -1 means no key.
SHORT VkKeyScanA(CHAR ch) {
    auto c = static_cast<unsigned char>(ch);
    BYTE st[256] = {};
    for (int shift = 0; shift < 2; ++shift) {
        st[VK_SHIFT] = shift ? 0x80 : 0;
        for (int vk = 1; vk < 256; ++vk) {
            // Without this skip '*' would be found on the numeric pad; it must answer Shift+8,
            // 0x138.
            if (vk == VK_CANCEL || (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE))
                continue;
            if (char_of_key(vk, st) == c)
                return static_cast<SHORT>(vk | (shift ? 0x100 : 0));
        }
    }
    st[VK_SHIFT] = 0;
    st[VK_CONTROL] = 0x80;
    for (int vk = 1; vk < 256; ++vk)
        if (vk != VK_RETURN && vk != VK_BACK && char_of_key(vk, st) == c)
            return static_cast<SHORT>(vk | 0x200);
    return -1;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg)
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // Uses the key state of the moment of the call, so a message translated late sees the
        // modifiers held then.
        int c = char_of_key(static_cast<int>(msg->wParam), state().key_state);
        if (c >= 0) {
            // A system key without Alt, as when no window has the focus, gives a plain WM_CHAR.
            UINT m = msg->message == WM_SYSKEYDOWN && (GetKeyState(VK_MENU) & 0x8000) ? WM_SYSCHAR
                                                                                     : WM_CHAR;
            // The character comes next, before anything posted earlier.
            state().posted.push_front(MSG{msg->hwnd, m, static_cast<WPARAM>(c), msg->lParam,
                                          msg->time, msg->pt});
        }
        // TRUE says that this was a key message, even when the key has no character.
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: return TRUE;
    }
    return FALSE;
}

} // namespace win
