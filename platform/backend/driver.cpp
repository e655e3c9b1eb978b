// The input driver that an empty queue asks, and input injection.
#include "layer/backend.h"

#include "user/state.h"
#include "win/time.h"

namespace win::backend {

using namespace user;

namespace {

// Injects mouse and keyboard input and holds the driver that can supply it. The injectors build a
// RawInput stamped with the current tick count and pass it to post_input; gestures such as click
// and type_text are composed from mouse_button and key. pump is the other end: it takes messages
// out and dispatches them until none is left or WM_QUIT appears.
std::shared_ptr<InputDriver>& driver_slot() {
    static std::shared_ptr<InputDriver> d;
    return d;
}

RawInput make(RawInput::Kind kind, int x, int y) {
    RawInput in;
    in.kind = kind;
    in.pt = {x, y};
    in.time = GetTickCount();
    return in;
}

void post_char(unsigned char ch) {
    RawInput in = make(RawInput::Char, 0, 0);
    in.pt = state().cursor_pos;
    in.ch = ch;
    post_input(in);
}

} // namespace

// Returns the replaced driver, so a caller can put it back later. A null driver leaves the slot
// empty.
std::shared_ptr<InputDriver> set_input_driver(std::shared_ptr<InputDriver> driver) {
    auto old = std::move(driver_slot());
    driver_slot() = std::move(driver);
    return old;
}

std::shared_ptr<InputDriver> input_driver() { return driver_slot(); }

void activate_outside() { user::activate_outside(); }

void set_idle_limit(ULONGLONG ms) { state().idle_limit = ms; }

// The count restarts with the new budget, so polls made before do not use it up.
void set_poll_budget(ULONGLONG polls) {
    state().poll_budget = polls;
    state().empty_polls = 0;
}

void mouse_move(int x, int y) { post_input(make(RawInput::MouseMove, x, y)); }

void mouse_button(Button button, bool down, int x, int y) {
    // The pointer moves there first, as a real one would.
    POINT last = state().raw.empty() ? state().cursor_pos : state().raw.back().pt;
    // While input is queued, its last point counts rather than cursor_pos. The release in click()
    // therefore adds no second move.
    if (last.x != x || last.y != y)
        mouse_move(x, y);
    RawInput in = make(RawInput::MouseButton, x, y);
    in.button = static_cast<int>(button);
    in.down = down;
    post_input(in);
}

void click(int x, int y, Button button) {
    mouse_button(button, true, x, y);
    mouse_button(button, false, x, y);
}

void double_click(int x, int y, Button button) {
    click(x, y, button);
    click(x, y, button);
}

void wheel(int x, int y, int delta) {
    RawInput in = make(RawInput::Wheel, x, y);
    in.wheel = delta;
    post_input(in);
}

void key(int vk, bool down) {
    RawInput in = make(RawInput::Key, 0, 0);
    in.pt = state().cursor_pos;
    in.vk = vk;
    in.down = down;
    post_input(in);
}

void key_press(int vk) {
    key(vk, true);
    key(vk, false);
}

void type_text(const std::string& text) {
    for (char ch : text) {
        SHORT scan = VkKeyScanA(ch);
        // Bits 0x200 and 0x400 ask for CTRL and ALT. Such characters, and those without a key, are
        // posted as characters.
        if (scan == -1 || (scan & 0x600)) {
            post_char(static_cast<unsigned char>(ch));
            continue;
        }
        int vk = scan & 0xFF;
        bool shift = (scan & 0x100) != 0;
        // SHIFT is pressed and released here only if it was not already down, so a held SHIFT
        // stays held.
        bool held = (state().async_state[VK_SHIFT] & 0x80) != 0;
        if (shift && !held)
            key(VK_SHIFT, true);
        key_press(vk);
        if (shift && !held)
            key(VK_SHIFT, false);
    }
}

// Unlike type_text this does not touch the modifiers: a key is pressed only if the held ones
// already fit. 'A' without SHIFT down is posted as a character.
void type_char(unsigned char ch) {
    SHORT scan = VkKeyScanA(static_cast<char>(ch));
    auto held = [](int vk) { return (state().async_state[vk] & 0x80) != 0; };
    if (scan == -1 || (scan & 0x600) || held(VK_CONTROL) || held(VK_MENU) ||
        ((scan & 0x100) != 0) != held(VK_SHIFT)) {
        post_char(ch);
        return;
    }
    key_press(scan & 0xFF);
}

bool next_timer(ULONGLONG* due) { return next_timer_due(due); }

POINT client_to_screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void click_window(HWND hwnd, int x, int y, Button button) {
    POINT p = client_to_screen(hwnd, x, y);
    click(p.x, p.y, button);
}

void double_click_window(HWND hwnd, int x, int y, Button button) {
    POINT p = client_to_screen(hwnd, x, y);
    double_click(p.x, p.y, button);
}

int pump() {
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        // The quit message was removed by the peek, so it is posted again for the caller's own
        // loop. It is not counted.
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
        ++n;
    }
    return n;
}

} // namespace win::backend
