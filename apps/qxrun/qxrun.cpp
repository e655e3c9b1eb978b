// qxrun: runs an application. It loads the runtime, starts an instance, runs
// the project (its start code, its first window, its end code), pumps the
// messages until the application ends, and ends the instance. Headless by
// default: the screen is virtual, input comes from an input script, and the
// screen is written as PNG where asked. With --display (or QX_DISPLAY=1) the
// screen shows in a window of the desktop and the real mouse and keyboard
// follow the script.
#include "command_line.h"
#include "host_driver.h"
#include "layer/backend.h"
#include "layer/codepage.h"
#ifdef QX_HAVE_DISPLAY
#include "layer/display.h"
#endif
#include "layer/drive_map.h"
#include "runtime_instance.h"
#include "win/user.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The drive through which the runtime names the project's Linux path.
constexpr char kDrive = 'Z';

// Exit statuses.
constexpr int kEnded = 0, kNotStarted = 1, kUsage = 2, kNoRuntime = 3, kNoDisplay = 4;

const qxcli::Tool kTool{
    "qxrun",
    {"PROJECT [--script FILE] [--screenshots DIR] [--english] [--data DIR] [--display]"},
    "Runs the application whose project description is PROJECT (a .QXP file,\n"
    "the extension may be left out), headless: its start code, its first\n"
    "window, its end code. The input script's commands (docs/input-scripts.md)\n"
    "are the user; once they have all run, the application is ended.\n"
    "With --display, or QX_DISPLAY=1 in the environment, the screen shows in\n"
    "a window of the desktop and, once the script has run, the mouse and the\n"
    "keyboard are the user; closing the window ends the application.\n"
    "\n"
    "Exit status: once the application ran and ended, the number it answered\n"
    "its caller (QXTOUCHE = N in its code; 0 to 255, the low 8 bits\n"
    "of larger numbers), 0 when it answered none; 1 the project could not be\n"
    "started (the runtime's message is shown) or a file could not be written;\n"
    "2 a wrong command line or input script; 3 the runtime could not be loaded\n"
    "or started; 4 no display to show the screen on.",
    {
        {"--script", 0, "FILE", "plays the input script FILE (UTF-8)"},
        {"--screenshots", 0, "DIR", "writes the screen at the end as DIR/end.png"},
        qxcli::english_option(),
        {"--data", 0, "DIR", "the data directory (drive C:, the registry store); default $QX_DATA_DIR"},
        {"--display", 0, "", "shows the screen in a window with real input; default $QX_DISPLAY"},
    },
};

using Projet = std::uint32_t (*)(char* reply, void* callback, std::uint32_t value, const char* project);
using StatutRetour = std::uint32_t (*)(std::uint16_t* kind);

// The application's answer to its caller as an exit status: the number it
// answered (its low 8 bits, as a process's exit status keeps them), 0 when it
// answered none or a key.
int answered_status(qxhost::RuntimeInstance& instance) {
    auto status = instance.runtime().entry<StatutRetour>("EXE_dwGetStatutRetour");
    if (!status) return kEnded;
    std::uint16_t kind = 0;
    const std::uint32_t value = status(&kind);
    return kind == 0 ? static_cast<int>(value & 0xFF) : kEnded;
}

// A message of the runtime for the terminal: its control bytes escaped, the
// backslashes of its Windows paths kept.
std::string printable(const std::string& cp1252) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = cp1252.find('\\', from)) != std::string::npos; from = at + 1)
        out += qxcli::escaped(win::cp1252_to_utf8(cp1252.substr(from, at - from))) + "\\";
    return out + qxcli::escaped(win::cp1252_to_utf8(cp1252.substr(from)));
}

// The texts of the message boxes the runtime showed since `from` (those the
// journal still keeps).
std::string boxes_since(std::size_t from) {
    std::string text;
    const auto& boxes = win::msgbox::journal();
    for (std::size_t i = std::max(from, boxes.first()); i < boxes.size(); ++i)
        text += "qxrun: " + printable(boxes[i].text) + "\n";
    return text;
}

// Why a project could not start, as far as the file tells.
std::string file_state(const std::string& project) {
    for (const char* extension : {"", ".QXP", ".qxp"})
        if (fs::is_regular_file(project + extension)) return " (the file is not a project description)";
    return " (no such file)";
}

void pump() {
    win::MSG msg{};
    while (win::GetMessageA(&msg, 0, 0, 0) > 0) {
        win::TranslateMessage(&msg);
        win::DispatchMessageA(&msg);
    }
}

int run(const qxcli::Arguments& args, std::string* err) {
    const std::string& project = args.operands[0];
    std::shared_ptr<win::backend::ScriptDriver> script;
    if (args.has("--script")) {
        std::string why;
        script = win::backend::ScriptDriver::load(args.value("--script"), &why);
        if (!script) {
            *err += "qxrun: " + why + "\n";
            return kUsage;
        }
    }
    if (args.has("--data")) {
        std::error_code ec;
        fs::create_directories(args.value("--data"), ec);
        if (ec || !fs::is_directory(args.value("--data"))) {
            *err += "qxrun: " + qxcli::where(args.value("--data")) + "cannot be used as the data directory\n";
            return kNotStarted;
        }
        win::set_data_directory(fs::absolute(args.value("--data")).string());
    }
    if (qxcli::english(args)) ::setenv("QX_ENGLISH", "1", 1);

    win::map_drive(kDrive, "/");
    const std::string path = win::windows_path_of(fs::absolute(project).lexically_normal().string());
    if (path.empty() || path.size() >= win::MAX_PATH) {
        *err += "qxrun: " + qxcli::where(qxcli::escaped(project)) +
                "the runtime cannot name this path (a name that is not UTF-8, a character Windows-1252 lacks, "
                "or too long)\n";
        return kNotStarted;
    }

    std::shared_ptr<win::backend::InputDriver> screen;
    const char* chosen = std::getenv("QX_DISPLAY");
    if (args.has("--display") || (chosen && *chosen && std::string(chosen) != "0")) {
#ifdef QX_HAVE_DISPLAY
        std::string why;
        screen = win::display::open("qxrun " + fs::path(project).filename().string(), &why);
        if (!screen) {
            *err += "qxrun: " + why + "\n";
            return kNoDisplay;
        }
#else
        *err += "qxrun: this qxrun was built without the display backend (SDL2 was missing)\n";
        return kNoDisplay;
#endif
    }
    auto driver = std::make_shared<qxrun::HostDriver>(script, screen);
    win::backend::set_input_driver(driver);
    qxhost::RuntimeInstance instance;
    if (!instance.started()) {
        *err += instance.runtime().loaded()
                    ? "qxrun: the runtime did not start (QX4InitInstance answered " +
                          std::to_string(instance.start_answer()) + ")\n"
                    : "qxrun: the runtime QX553EXE.DLL could not be loaded\n";
        return kNoRuntime;
    }
    auto start = instance.runtime().entry<Projet>("EXE_Projet");
    const std::size_t boxes = win::msgbox::journal().size();
    char reply[4096] = {};
    if (!start || !start(reply, nullptr, 0, path.c_str())) {
        *err += boxes_since(boxes);
        *err += "qxrun: " + qxcli::where(qxcli::escaped(project)) + "the project could not be started" + file_state(project) + "\n";
        return kNotStarted;
    }
    const int answered = answered_status(instance);
    if (!driver->ended()) {
        // The project's run came back before the user was done: the
        // application handed control back to its host (it answered its
        // caller, or its end was asked and its loop gave way). The host then
        // ends the project, as an empty project name asks, and plays no more.
        driver->stop();
        char again[4096] = {};
        start(again, nullptr, 0, "");
    }
    pump();
    if (args.has("--screenshots")) {
        const fs::path dir = args.value("--screenshots");
        std::error_code ec;
        fs::create_directories(dir, ec);
        std::string why;
        if (ec || !win::backend::screenshot((dir / "end.png").string(), &why)) {
            *err += "qxrun: " + qxcli::where((dir / "end.png").string()) + (ec ? ec.message() : why) + "\n";
            return kNotStarted;
        }
    }
    instance.end();
    return answered;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, err;
    const qxcli::Parsed p = qxcli::parse(kTool, std::vector<std::string>(argv + 1, argv + argc), &out, &err);
    if (p.exit) return qxcli::finish(*p.exit, out, err);
    if (auto refused = qxcli::check_count(kTool, p.args, 1, 1, &err)) return qxcli::finish(*refused, out, err);
    const int status = run(p.args, &err);
    return qxcli::finish(status, out, err);
}
