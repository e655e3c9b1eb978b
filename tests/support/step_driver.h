// An input driver that runs one step of a test each time an empty queue
// asks it (so inside a modal loop, such as a dialog's), then reports that
// nothing more comes.
#pragma once

#include "layer/backend.h"

#include <functional>
#include <memory>
#include <vector>

namespace test {

class Steps : public win::backend::InputDriver {
public:
    explicit Steps(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}
    win::backend::DriverStep next() override {
        if (done_ >= steps_.size())
            return win::backend::DriverStep::Exhausted;
        steps_[done_++]();
        return win::backend::DriverStep::Produced;
    }
    std::size_t done() const { return done_; }

    // Installs a driver of these steps.
    static std::shared_ptr<Steps> drive(std::vector<std::function<void()>> steps) {
        auto s = std::make_shared<Steps>(std::move(steps));
        win::backend::set_input_driver(s);
        return s;
    }

private:
    std::vector<std::function<void()>> steps_;
    std::size_t done_ = 0;
};

} // namespace test
