// The input of a run: the commands of the input script, if any, and once
// they have all run, the real input of the screen when the run is shown on
// one, else the end of the application (a quit message), so that a headless
// run never waits for input that will not come.
#pragma once

#include "layer/backend.h"

#include <memory>

namespace qxrun {

class HostDriver : public win::backend::InputDriver {
public:
    // `script` may be null: the application ends as soon as it waits for input.
    explicit HostDriver(std::shared_ptr<win::backend::ScriptDriver> script,
                        std::shared_ptr<win::backend::InputDriver> screen = nullptr)
        : script_(std::move(script)), screen_(std::move(screen)) {}
    win::backend::DriverStep next() override;
    // The quit message was posted: the script had run out.
    bool ended() const { return quit_posted_; }
    // The application is over: nothing more is played, the next request
    // for input posts the quit message.
    void stop() {
        script_ = nullptr;
        screen_ = nullptr;
    }

private:
    std::shared_ptr<win::backend::ScriptDriver> script_;
    std::shared_ptr<win::backend::InputDriver> screen_;
    bool quit_posted_ = false;
};

} // namespace qxrun
