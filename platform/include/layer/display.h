// The display backend: the virtual screen shown in a window of the desktop,
// with the real mouse and keyboard as its input (libqxdisplay.so, over SDL2).
#pragma once

#include "layer/backend.h"

#include <memory>
#include <string>

namespace win::display {

// The input driver of a run on screen. Each time the queue is empty (every
// window has painted), it presents the screen, then waits for real input or
// the next timer on the real clock. Closing the window ends the application
// (a quit message); after that it answers Exhausted.
class DisplayDriver : public backend::InputDriver {
public:
    ~DisplayDriver() override;
    backend::DriverStep next() override;
    // The quit message was posted: the window was closed.
    bool closed() const;
    struct Impl;

private:
    friend std::shared_ptr<DisplayDriver> open(const std::string& title, std::string* error);
    explicit DisplayDriver(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Opens the window titled `title` (UTF-8), sized as the virtual screen and
// scaled by the display's density (QX_DISPLAY_SCALE, an integer from 1 to 8,
// overrides it), switches the clock to real time and lifts the idle limit.
// nullptr, with the reason in *error, when there is no display to open it on.
std::shared_ptr<DisplayDriver> open(const std::string& title, std::string* error);

} // namespace win::display
