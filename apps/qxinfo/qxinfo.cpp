// qxinfo: shows, by running them, what the platform layer and the runtime can
// do on this machine. It is the main job until the host program runs an
// example application.
#include "win/handle_table.h"
#include "win/process.h"

#include <cstdio>

namespace {

int failures = 0;

void line(const char* what, bool ok, const char* detail) {
    std::printf("  %-28s %s  %s\n", what, ok ? "ok  " : "FAIL", detail);
    if (!ok)
        ++failures;
}

void exit_routine() {
    win::catch_exits();
    win::UINT seen = 0;
    try {
        win::ExitProcess(7);
    } catch (const win::ProcessExit& e) {
        seen = e.code;
    }
    win::set_exit_hook({});
    line("exit routine", seen == 7, "ExitProcess goes through an interceptable hook");
}

void handle_ids() {
    win::HandleTable<int> t;
    auto a = t.add(std::make_unique<int>(1));
    t.erase(a);
    auto b = t.add(std::make_unique<int>(2));
    line("handle tables", a != b && !t.contains(a) && t.contains(b),
         "32-bit handles, a closed handle is not reused at once");
}

} // namespace

int main() {
    std::printf("Quilex runtime for Linux: platform layer self-description\n");
    exit_routine();
    handle_ids();
    std::printf("%s\n", failures ? "some checks failed" : "all checks passed");
    return failures ? 1 : 0;
}
