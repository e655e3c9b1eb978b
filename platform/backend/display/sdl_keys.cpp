// Keys of a real keyboard as the platform's virtual keys.
#include "sdl_input.h"

#include "win/input.h"

namespace win::display {

namespace {

// Turns an SDL key into a virtual-key code and tells whether its character is expected separately
// as text. vk_of_key tries the named keys first, then the numeric pad, then printable ASCII, and
// the first match decides. A key that matches none gets code 0 but may still be flagged as text.
struct KeyMap {
    SDL_Keycode key;
    int vk;
};
// Left and right SHIFT or CTRL share one code. Right ALT has no entry: it ends at code 0 without
// text.
constexpr KeyMap named_keys[] = {
    {SDLK_RETURN, VK_RETURN},     {SDLK_KP_ENTER, VK_RETURN},  {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, VK_BACK},    {SDLK_TAB, VK_TAB},          {SDLK_DELETE, VK_DELETE},
    {SDLK_INSERT, VK_INSERT},     {SDLK_HOME, VK_HOME},        {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_LEFT, VK_LEFT},
    {SDLK_RIGHT, VK_RIGHT},       {SDLK_UP, VK_UP},            {SDLK_DOWN, VK_DOWN},
    {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},     {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},        {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},  {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_HELP, VK_HELP},         {SDLK_CLEAR, VK_CLEAR},      {SDLK_F1, VK_F1},
    {SDLK_F2, VK_F2},             {SDLK_F3, VK_F3},            {SDLK_F4, VK_F4},
    {SDLK_F5, VK_F5},             {SDLK_F6, VK_F6},            {SDLK_F7, VK_F7},
    {SDLK_F8, VK_F8},             {SDLK_F9, VK_F9},            {SDLK_F10, VK_F10},
    {SDLK_F11, VK_F11},           {SDLK_F12, VK_F12},
};

// Keys of the numeric pad that give characters.
constexpr KeyMap pad_keys[] = {
    {SDLK_KP_0, VK_NUMPAD0},       {SDLK_KP_1, VK_NUMPAD0 + 1},   {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},   {SDLK_KP_4, VK_NUMPAD0 + 4},   {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},   {SDLK_KP_7, VK_NUMPAD0 + 7},   {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},   {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},  {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
};

} // namespace

int vk_of_key(const SDL_Keysym& key, bool* gives_text) {
    *gives_text = false;
    // A match here returns with *gives_text still false, whatever modifiers are held.
    for (const KeyMap& k : named_keys)
        if (key.sym == k.key)
            return k.vk;
    // Keys that type: their character comes as text (the layout's, AltGr
    // included), unless CTRL or ALT makes them commands.
    const bool command = (key.mod & (KMOD_CTRL | KMOD_LALT)) != 0;
    for (const KeyMap& k : pad_keys)
        if (key.sym == k.key) {
            *gives_text = !command;
            return k.vk;
        }
    if (key.sym >= 0x20 && key.sym < 0x7F) {
        *gives_text = !command;
        // SDL names letter keys by their lowercase character, virtual keys by the uppercase one:
        // 'c' (0x63) becomes 0x43.
        if (key.sym >= 'a' && key.sym <= 'z')
            return key.sym - 'a' + 'A';
        if (key.sym == ' ' || (key.sym >= '0' && key.sym <= '9'))
            return key.sym;
        // Punctuation: the low byte is the key, and the shift state in the high byte is dropped.
        // With no such key (-1) the code is 0, yet *gives_text keeps its value, so the character
        // can still arrive.
        SHORT scan = VkKeyScanA(static_cast<char>(key.sym));
        return scan == -1 ? 0 : scan & 0xFF;
    }
    // A letter of another script or an accented key: text only.
    *gives_text = !command && key.sym >= 0x80 && !(key.sym & SDLK_SCANCODE_MASK);
    return 0;
}

} // namespace win::display
