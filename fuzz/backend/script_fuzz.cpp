// Fuzz target over input scripts: the parser must refuse a bad text with a
// reason and hand out, for a good one, commands with the arguments their
// player reads.
#include "layer/backend.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The numbers each command's player reads, at least.
std::size_t numbers_needed(const std::string& verb) {
    if (verb == "MOVE")
        return 2;
    if (verb == "CLICK" || verb == "DBLCLICK" || verb == "DOWN" || verb == "UP" || verb == "WHEEL" ||
        verb == "CLICKIN" || verb == "DBLCLICKIN")
        return 3; // x, y and the button (the wheel's delta)
    if (verb == "KEY" || verb == "KEYDOWN" || verb == "KEYUP" || verb == "WAIT" || verb == "ANSWER")
        return 1;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto commands = win::backend::parse_script(text, "fuzz", &error);
    if (!commands) {
        if (error.rfind("fuzz:", 0) != 0)
            std::abort(); // a refusal always says where
        return 0;
    }
    for (const auto& c : *commands) {
        if (c.numbers.size() < numbers_needed(c.verb))
            std::abort();
        if ((c.verb == "CLICK" || c.verb == "DBLCLICK" || c.verb == "DOWN" || c.verb == "UP" ||
             c.verb == "CLICKIN" || c.verb == "DBLCLICKIN") &&
            (c.numbers[2] < 0 || c.numbers[2] > 2))
            std::abort(); // the button index
        if ((c.verb == "KEYDOWN" || c.verb == "KEYUP") && c.numbers.size() != 1)
            std::abort();
    }
    return 0;
}
