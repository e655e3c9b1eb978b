// qxinfo: shows, by running them, what the platform layer and the runtime can
// do on this machine. It is the main job until the host program runs an
// example application.
#include "win/files.h"
#include "win/handle_table.h"
#include "win/kernel_object.h"
#include "win/paths.h"
#include "win/process.h"

#include <cstdio>
#include <cstring>
#include <string>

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

void drive_map() {
    // A file written and read back through C:, by a name in another case.
    char temp[win::MAX_PATH] = {}, name[win::MAX_PATH] = {};
    win::GetTempPathA(sizeof temp, temp);
    bool ok = win::GetTempFileNameA(temp, "QXI", 0, name) != 0;
    win::HANDLE h = win::CreateFileA(name, win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS, 0, 0);
    win::DWORD n = 0;
    ok = ok && h != win::INVALID_HANDLE_VALUE && win::WriteFile(h, "qxinfo", 6, &n, nullptr);
    win::CloseHandle(h);
    std::string lower = name;
    for (auto& c : lower)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    char back[8] = {};
    h = win::CreateFileA(lower.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                         win::OPEN_EXISTING, 0, 0);
    ok = ok && h != win::INVALID_HANDLE_VALUE && win::ReadFile(h, back, 6, &n, nullptr) &&
         std::strcmp(back, "qxinfo") == 0;
    win::CloseHandle(h);
    win::DeleteFileA(name);
    std::string detail = "C: is " + win::drive_directory('C') + ", " + name;
    line("drive map", ok, detail.c_str());
}

} // namespace

int main() {
    std::printf("Quilex runtime for Linux: platform layer self-description\n");
    exit_routine();
    handle_ids();
    drive_map();
    std::printf("%s\n", failures ? "some checks failed" : "all checks passed");
    return failures ? 1 : 0;
}
