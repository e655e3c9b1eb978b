/*
 * Takes steps from the script while commands remain, then from the screen; with neither, it posts
 * one quit message, then answers Exhausted.
 */
#include "host_driver.h"

#include "win/user.h"

namespace qxrun {

win::backend::DriverStep HostDriver::next() {
    if (script_ && script_->remaining() > 0) return script_->next();
    if (screen_) return screen_->next();
    if (quit_posted_) return win::backend::DriverStep::Exhausted;
    quit_posted_ = true;
    win::PostQuitMessage(0);
    return win::backend::DriverStep::Produced;
}

} // namespace qxrun
