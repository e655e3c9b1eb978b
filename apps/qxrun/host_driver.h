// The input of a headless run: the commands of the input script, if any, and
// once they have all run, the end of the application (a quit message), so
// that a run never waits for input that will not come.
#pragma once

#include "layer/backend.h"

#include <memory>

namespace qxrun {

class HostDriver : public win::backend::InputDriver {
public:
    // `script` may be null: the application ends as soon as it waits for input.
    explicit HostDriver(std::shared_ptr<win::backend::ScriptDriver> script) : script_(std::move(script)) {}
    win::backend::DriverStep next() override;
    // The quit message was posted: the script had run out.
    bool ended() const { return quit_posted_; }

private:
    std::shared_ptr<win::backend::ScriptDriver> script_;
    bool quit_posted_ = false;
};

} // namespace qxrun
