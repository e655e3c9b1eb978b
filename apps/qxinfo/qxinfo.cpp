// qxinfo: shows, by running them, what the platform layer and the runtime can
// do on this machine. It is the main job until the host program runs an
// example application.
#include "command_line.h"
#include "layer/arena.h"
#include "layer/codepage.h"
#include "layer/drive_map.h"
#include "layer/handle_table.h"
#include "runtime_instance.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/process.h"
#include "win/resource.h"
#include "win/time.h"
#include "win/wsprintf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The single empty synopsis makes the usage line just "usage: qxinfo".
const qxcli::Tool kTool{
    "qxinfo",
    {""},
    "Shows, by running them, what the platform layer and the runtime can do on\n"
    "this machine: exits 0 when every check passes, 1 otherwise.",
    {qxcli::english_option()},
};

// Raised by line() for each failed check; main turns it into the closing sentence and the exit
// status.
int failures = 0;

void line(const char* what, bool ok, const char* detail) {
    std::printf("  %-28s %s  %s\n", what, ok ? "ok  " : "FAIL", detail);
    if (!ok) ++failures;
}

void exit_routine() {
    // With exits caught, ExitProcess throws a ProcessExit instead of ending the program. If
    // nothing were thrown, `seen` would stay 0 and the check would fail.
    win::catch_exits();
    win::UINT seen = 0;
    try {
        win::ExitProcess(7);
    } catch (const win::ProcessExit& e) {
        seen = e.code;
    }
    // The hook is cleared so that the interception does not last into the later checks.
    win::set_exit_hook({});
    line("exit routine", seen == 7, "ExitProcess goes through an interceptable hook");
}

void handle_ids() {
    win::HandleTable<int> t;
    auto a = t.add(std::make_unique<int>(1));
    // Removed just before the next add, which is when a table that reused handles at once would
    // give the same one again. The old handle must then find nothing, and not the new object.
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
    // Closed before the file is opened again: the share mode of 0 would refuse a second handle
    // while this one is open.
    win::CloseHandle(h);
    std::string lower = name;
    // Adding 32 turns an ASCII capital into its small letter: 'A' (65) becomes 'a' (97). Other
    // bytes stay as they are.
    for (auto& c : lower)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // Eight zeroed bytes for the six that are read, so the text ends in a null byte for strcmp.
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

void low_arena() {
    win::HGLOBAL h = win::GlobalAlloc(win::GHND, 1000);
    void* p = win::GlobalLock(h);
    auto a = reinterpret_cast<std::uintptr_t>(p);
    // The end of the block is tested as well as its start: a + 1000 may be at most 2^32. The
    // address must also lead back to its handle, and survive the way to a slot and back.
    bool ok = p && a + 1000 <= (std::uintptr_t(1) << 32) && win::GlobalHandle(p) == h &&
              win::arena::ptr_of(win::arena::slot_of(p)) == p;
    char detail[120];
    // Shifting by 20 turns bytes into MiB. The text is made while the block is still allocated and
    // locked.
    std::snprintf(detail, sizeof detail,
                  "a global block at 0x%08lx, below 4 GiB (%zu MiB reserved)",
                  static_cast<unsigned long>(a), win::arena::stats().reserved_bytes >> 20);
    win::GlobalUnlock(h);
    win::GlobalFree(h);
    line("low arena", ok, detail);
}

void modules() {
    win::HMODULE kernel = win::LoadLibraryA("kernel32");
    bool ok = kernel && win::GetProcAddress(kernel, "GetTickCount") ==
                            reinterpret_cast<void*>(&win::GetTickCount);
    // The order counts: GetLastError is read straight after the failed load, before another call
    // can change it.
    ok =
        ok && !win::LoadLibraryA("QX553ZZZ.DLL") && win::GetLastError() == win::ERROR_MOD_NOT_FOUND;
    line("modules", ok, "KERNEL32 answers the platform's own functions; a missing module fails");
}

void resources(bool english) {
    // Both strings are loaded and must not be empty for the check to pass, though only the one in
    // the chosen language is shown.
    char fr[64] = "", en[64] = "", detail[200];
    win::LoadStringA(0, 1, fr, sizeof fr);
    win::LoadStringA(0, 10001, en, sizeof en);
    char path[win::MAX_PATH];
    win::GetModuleFileNameA(0, path, sizeof path);
    std::vector<unsigned char> block(win::GetFileVersionInfoSizeA(path, nullptr));
    // Will point into `block`, so the detail text has to be made while that vector lives. It is
    // used only when `ok` is true; otherwise "?" is shown.
    void* version = nullptr;
    bool ok =
        !block.empty() &&
        win::GetFileVersionInfoA(path, 0, static_cast<win::DWORD>(block.size()), block.data()) &&
        win::VerQueryValueA(block.data(), "\\StringFileInfo\\040C04E4\\FileVersion", &version,
                            nullptr);
    win::wsprintfA(detail, "string \"%s\", version %s", english ? en : fr,
                   ok ? static_cast<char*>(version) : "?");
    // The formatted text is Windows-1252 and is converted for the terminal.
    line("resources", ok && *fr && *en, win::cp1252_to_utf8(detail).c_str());
}

// Loads the runtime by name, as an application's executable does, and starts
// and ends one instance.
void runtime_instance() {
    constexpr std::uint32_t kMessage = 104; // "Format incorrect", a message-file text
    using Text = const char* (*)(void*, std::uint32_t);
    qxhost::RuntimeInstance instance;
    const std::uint32_t started = instance.start_answer();
    // Null when the module or the export is missing; the message is then "?" and nothing is
    // called.
    auto text = instance.runtime().entry<Text>("QXRecupDirect");
    // A message of the instance, in its edition's language.
    const std::string message = started && text ? win::cp1252_to_utf8(text(nullptr, kMessage)) : "?";
    // Ended by hand so that the answer can be shown, and after the message was copied into a
    // string. An instance that did not start answers 0 here, which fails the check.
    const std::uint32_t ended = instance.end();
    char detail[200];
    std::snprintf(detail, sizeof detail, "QX553EXE.DLL: QX4InitInstance answers %u, FinInstance %u; message %u \"%s\"",
                  static_cast<unsigned>(started), static_cast<unsigned>(ended), static_cast<unsigned>(kMessage),
                  message.c_str());
    line("runtime instance", started == 1 && ended == 1, detail);
}

} // namespace

int main(int argc, char** argv) {
    std::string out, err;
    const qxcli::Parsed p = qxcli::parse(kTool, std::vector<std::string>(argv + 1, argv + argc), &out, &err);
    if (p.exit) return qxcli::finish(*p.exit, out, err);
    // Both limits are 0, so any operand is refused.
    if (auto refused = qxcli::check_count(kTool, p.args, 0, 0, &err)) return qxcli::finish(*refused, out, err);
    const bool english = qxcli::english(p.args);
    // Lives until main returns, so the runtime instance started by the last check sees the choice
    // of language.
    const qxcli::EnglishEdition edition(english);
    std::printf("Quilex runtime for Linux: platform layer self-description\n");
    exit_routine();
    handle_ids();
    low_arena();
    modules();
    resources(english);
    drive_map();
    runtime_instance();
    std::printf("%s\n", failures ? "some checks failed" : "all checks passed");
    // The status is 1 however many checks failed, not their number.
    return failures ? 1 : 0;
}
