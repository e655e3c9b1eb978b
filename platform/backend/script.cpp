// Input scripts played by the input driver when the queue is empty, one
// command each time.
#include "layer/backend.h"

#include "user/state.h"
#include "layer/codepage.h"
#include "win/process.h"
#include "win/time.h"

#include <fstream>
#include <sstream>

namespace win::backend {

namespace {

// Plays a parsed script, one command for each call of ScriptDriver::next. load reads a file and
// hands its text to parse, which yields a driver only if the whole script is well formed. next
// relies on that: it indexes the numbers without testing them, in the order parse_script stored
// them. What goes wrong during play ends in fail.
Button button_of(long n) { return static_cast<Button>(n); }

// Does not return, so the code after a failed check in next may rely on what was checked.
[[noreturn]] void fail(const std::string& name, int line, const std::string& why) {
    std::string text = "input script " + name + ":" + std::to_string(line) + ": " + why;
    FatalAppExitA(0, text.c_str());
}

} // namespace

std::shared_ptr<ScriptDriver> ScriptDriver::parse(const std::string& script, const std::string& name,
                                                  std::string* error) {
    auto commands = parse_script(script, name, error);
    if (!commands)
        return nullptr;
    auto d = std::make_shared<ScriptDriver>();
    d->name_ = name;
    d->commands_ = std::move(*commands);
    return d;
}

std::shared_ptr<ScriptDriver> ScriptDriver::load(const std::string& path, std::string* error) {
    // Binary mode may leave carriage returns in the text; the parser strips them from line ends.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error)
            *error = path + ": cannot be read";
        return nullptr;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), path, error);
}

DriverStep ScriptDriver::next() {
    if (done_ >= commands_.size())
        return DriverStep::Exhausted;
    // done_ advances before the command acts, so a nested call would take the next command instead
    // of repeating this one.
    const Command& c = commands_[done_++];
    const std::string& v = c.verb;
    const auto& n = c.numbers;
    if (v == "MOVE") {
        mouse_move(static_cast<int>(n[0]), static_cast<int>(n[1]));
    } else if (v == "CLICK") {
        click(static_cast<int>(n[0]), static_cast<int>(n[1]), button_of(n[2]));
    } else if (v == "DBLCLICK") {
        double_click(static_cast<int>(n[0]), static_cast<int>(n[1]), button_of(n[2]));
    } else if (v == "DOWN" || v == "UP") {
        mouse_button(button_of(n[2]), v == "DOWN", static_cast<int>(n[0]), static_cast<int>(n[1]));
    } else if (v == "CLICKIN" || v == "DBLCLICKIN") {
        // The title was converted to code page 1252 by the parser, and is turned back to UTF-8 for
        // the message.
        HWND h = FindWindowA(nullptr, c.text.c_str());
        if (!h || !IsWindowVisible(h))
            fail(name_, c.line, "no visible window \"" + cp1252_to_utf8(c.text) + "\"");
        if (v == "CLICKIN")
            click_window(h, static_cast<int>(n[0]), static_cast<int>(n[1]), button_of(n[2]));
        else
            double_click_window(h, static_cast<int>(n[0]), static_cast<int>(n[1]), button_of(n[2]));
    } else if (v == "WHEEL") {
        wheel(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]));
    } else if (v == "KEY") {
        // Keys go down in the written order and up in reverse: ALT+F4 gives ALT down, F4 down, F4
        // up, ALT up.
        for (long vk : n)
            key(static_cast<int>(vk), true);
        for (auto it = n.rbegin(); it != n.rend(); ++it)
            key(static_cast<int>(*it), false);
    } else if (v == "KEYDOWN" || v == "KEYUP") {
        key(static_cast<int>(n[0]), v == "KEYDOWN");
    } else if (v == "TYPE") {
        type_text(c.text);
    } else if (v == "WAIT") {
        // The parser limits the number to 0 to 86400000, so the cast loses nothing.
        Sleep(static_cast<DWORD>(n[0]));
    } else if (v == "IDLE") {
        // Unlike the other commands, this one reports that no input was produced.
        return DriverStep::Wait;
    } else if (v == "AWAY") {
        activate_outside();
    } else if (v == "CLOSE") {
        HWND active = GetActiveWindow();
        if (!active)
            fail(name_, c.line, "close: no window is active");
        // Posted, not sent, so next returns before the window reacts. If closing opens a message
        // box, a later ANSWER can reach it.
        PostMessageA(active, WM_CLOSE, 0, 0);
    } else if (v == "ANSWER") {
        if (!msgbox::open_box())
            fail(name_, c.line, "answer: no message box is open");
        if (!msgbox::answer(static_cast<int>(n[0])))
            fail(name_, c.line, "answer: the open box has no such button");
    } else if (v == "SCREENSHOT") {
        std::string why;
        if (!screenshot(c.text, &why))
            fail(name_, c.line, "screenshot: " + why);
    }
    return DriverStep::Produced;
}

} // namespace win::backend
