// The headless backend: the virtual screen, input injection, the input
// driver that an empty queue asks for more, and screenshots.
#pragma once

#include "win/gdi_surface.h"
#include "win/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win::backend {

// What an input driver did when asked.
enum class DriverStep {
    Produced,  // it injected input, posted a message, answered a box or moved the clock
    Wait,      // nothing now: let the clock run to the next timer
    Exhausted, // nothing more, ever
};

// GetMessageA asks the installed driver when its queue is empty and no paint
// nor timer is due. docs/input-scripts.md describes the scripted one.
class InputDriver {
public:
    virtual ~InputDriver() = default;
    virtual DriverStep next() = 0;
};

// Installs a driver (nullptr removes it) and answers the previous one.
std::shared_ptr<InputDriver> set_input_driver(std::shared_ptr<InputDriver> driver);
std::shared_ptr<InputDriver> input_driver();

// How long (clock milliseconds) GetMessageA may wait for timers alone before
// it reports that nothing else will come. 600000 by default.
void set_idle_limit(ULONGLONG ms);

// How many PeekMessageA calls in a row may find nothing before the process
// ends through FatalAppExitA, reporting a loop that polls for ever (5000000
// by default; each poll of the modal loop sleeps 1 ms of the clock).
void set_poll_budget(ULONGLONG polls);

// The virtual screen (1024 x 768 by default).
void set_screen_size(int width, int height);
SIZE screen_size();

// Input at screen coordinates, turned into the messages real input gives
// (hit-testing, capture, activation on click, focus) when the queue takes it.
enum class Button { Left = 0, Right = 1, Middle = 2 };
void mouse_move(int x, int y);
void mouse_button(Button button, bool down, int x, int y);
void click(int x, int y, Button button = Button::Left);
void double_click(int x, int y, Button button = Button::Left);
void wheel(int x, int y, int delta);
// Keys by virtual-key code.
void key(int vk, bool down);
void key_press(int vk); // down and up
// Text: each character as the keys that type it (shift included), or as a
// bare WM_CHAR when no key of the keyboard gives it.
void type_text(const std::string& text);
// One character of a real keyboard whose keys are already down: its key when
// the shift key as it is held gives it and neither CTRL nor ALT is down, else
// a bare WM_CHAR, so that held keys never change the character.
void type_char(unsigned char ch);

// When the next timer is due (tick count), false when no timer runs.
bool next_timer(ULONGLONG* due);

// Called with the new cursor each time SetCursor or ShowCursor changes what
// the pointer shows (nullptr removes it). `shown` is false while the cursor
// is hidden.
using CursorObserver = void (*)(HCURSOR cursor, bool shown);
void set_cursor_observer(CursorObserver observer);

// The user switches to another program: the active window gets
// WM_NCACTIVATE and WM_ACTIVATE(WA_INACTIVE) with, in lParam, a handle that
// is no window of this process, every top-level window WM_ACTIVATEAPP(FALSE),
// and the focus goes. Activating a window again brings the same handle as the
// previous window.
void activate_outside();

// The same at client coordinates of a window (converted to the screen: what
// is on top there gets the input, as for a real pointer).
void click_window(HWND hwnd, int x, int y, Button button = Button::Left);
void double_click_window(HWND hwnd, int x, int y, Button button = Button::Left);
POINT client_to_screen(HWND hwnd, int x, int y);

// A driver that plays an input script, one command each time it is asked
// (docs/input-scripts.md). A command that cannot run (a box to answer when
// none is open, a window that is not there) ends the process through
// FatalAppExitA with the script's name and line.
class ScriptDriver : public InputDriver {
public:
    struct Command {
        int line = 0;
        std::string verb;
        std::vector<long> numbers;
        std::string text;
    };
    // Parses a script; nullptr and *error = "NAME:LINE: reason" when it is bad.
    static std::shared_ptr<ScriptDriver> parse(const std::string& script, const std::string& name,
                                               std::string* error);
    static std::shared_ptr<ScriptDriver> load(const std::string& path, std::string* error);
    DriverStep next() override;
    std::size_t remaining() const { return commands_.size() - done_; }

private:
    std::string name_;
    std::vector<Command> commands_;
    std::size_t done_ = 0;
};

// Screenshots. Every pending WM_PAINT (and frame) is painted first, then
// the virtual screen, or the rectangle of one window as it shows on it, is
// written as PNG (BMP when the path ends in ".bmp"). False, with a reason,
// when nothing could be written.
void flush_painting();
bool screenshot(const std::string& path, std::string* error = nullptr);
bool screenshot_window(HWND hwnd, const std::string& path, std::string* error = nullptr);
// The virtual screen as painted so far (0x00RRGGBB pixels).
const Surface& screen_surface();
// The colour (0x00RRGGBB) of a screen pixel, after painting what is due.
std::uint32_t screen_pixel(int x, int y);

// The commands of a script, or nothing (and *error = "NAME:LINE: reason")
// when it is bad.
std::optional<std::vector<ScriptDriver::Command>> parse_script(const std::string& script,
                                                               const std::string& name, std::string* error);

// Runs the queue until it is empty: GetMessage-style dispatch of every
// posted, input, paint and due timer message, without asking the driver.
// Answers the number of messages dispatched.
int pump();

} // namespace win::backend
