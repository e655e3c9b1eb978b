// The display backend on a virtual X server: qxrun --display shows the
// example's screen in a window and ends when the window system asks it to;
// without a display it says so; real keys and clicks, sent through the X
// server, reach the platform's windows as the same input scripts give.
#include "support/tool_process.h"

#include "layer/display.h"
#include "win/edit.h"
#include "win/input.h"
#include "win/time.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// The X and SDL libraries keep some of what they allocate until the process
// ends, and LeakSanitizer reports it through frames of libraries SDL has
// already unloaded, which no suppression can name. Leak checking is off here
// and in the qxrun processes these tests start; every other test program
// checks our own code for leaks.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}
namespace {
const int leak_checks_off_in_children = ::setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
}

namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in the background; its process group id.
pid_t start(const std::string& command, const std::string& output = "/dev/null") {
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// How long a step may take, in seconds: sanitizer builds on a loaded machine
// start and draw many times slower than an optimised build alone.
constexpr int kPatience = 90;

// Its exit status, -1 when it did not end within `seconds` (0: looks once).
int wait_for(pid_t pid, int seconds) {
    for (int i = 0;; ++i) {
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid)
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        if (i >= seconds * 20)
            return -1;
        usleep(50000);
    }
}

// A virtual X server of the test's own, on a free display number.
class Xvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!on_path("Xvfb") || !on_path("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed (tools/packages.txt lists them)";
        char tmpl[] = "/tmp/qxdisplay-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server = fork();
        if (server == 0) {
            close(fds[0]);
            setpgid(0, 0);
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            GTEST_SKIP() << "Xvfb cannot run here";
        display = ":" + number;
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        if (!dir.empty())
            fs::remove_all(dir);
    }
    // Runs xdotool commands against the display, waiting for them to finish.
    int xdotool(const std::string& args) const {
        return std::system(("DISPLAY=" + display + " timeout " + std::to_string(kPatience) + " xdotool " + args + " >/dev/null 2>&1").c_str());
    }
    pid_t server = -1;
    std::string display, dir;
};

std::string example() { return tooltest::bin_dir() + "/../examples/contacts/CONTACTS.QXP"; }

TEST(Display, WithoutADisplayQxrunSaysSoAndEndsWithStatus4) {
    for (const char* how : {"--display", ""}) {
        SCOPED_TRACE(how);
        const auto o = tooltest::run_tool("qxrun", "'" + example() + "' " + how,
                                          std::string("-u DISPLAY -u WAYLAND_DISPLAY") +
                                              (*how ? "" : " QX_DISPLAY=1"));
        EXPECT_EQ(o.status, 4) << o.err;
        EXPECT_NE(o.err.find("qxrun: no display to show the screen on"), std::string::npos) << o.err;
    }
    const auto o = tooltest::run_tool("qxrun", "'" + example() + "' --display", "-u WAYLAND_DISPLAY DISPLAY=:999");
    EXPECT_EQ(o.status, 4) << "a display that cannot be opened: " << o.err;
}

TEST_F(Xvfb, QxrunShowsTheExampleTakesInputAndEndsWhenTheWindowSystemAsks) {
    const std::string shots = dir + "/shots";
    const pid_t run = start("DISPLAY=" + display + " ASAN_OPTIONS=detect_leaks=0 exec '" + tooltest::bin_dir() +
                                "/qxrun' '" + example() + "' --display --data '" + dir + "/data' --screenshots '" +
                                shots + "'",
                            dir + "/qxrun.txt");
    ASSERT_GT(run, 0);
    // The window opens at the size of the virtual screen.
    EXPECT_EQ(xdotool("search --sync --onlyvisible --name 'qxrun CONTACTS' getwindowgeometry"), 0);
    const std::string geometry_file = dir + "/geometry.txt";
    std::system(("DISPLAY=" + display + " xdotool search --name 'qxrun CONTACTS' getwindowgeometry >" +
                 geometry_file + " 2>&1").c_str());
    EXPECT_NE(tooltest::read_file(geometry_file).find("1024x768"), std::string::npos)
        << tooltest::read_file(geometry_file);
    // A click and keys go through the X server to the running application.
    EXPECT_EQ(xdotool("search --name 'qxrun CONTACTS' mousemove --window %1 200 150 click 1 key Tab"), 0);
    EXPECT_EQ(xdotool("type 'ab'"), 0);
    usleep(300000);
    EXPECT_EQ(wait_for(run, 0), -1) << "still running after the input: " << tooltest::read_file(dir + "/qxrun.txt");
    // The window system asks the application to end (as closing the window
    // does): the run ends normally and writes the screen it presented.
    kill(run, SIGTERM);
    EXPECT_EQ(wait_for(run, kPatience), 0) << tooltest::read_file(dir + "/qxrun.txt");
    EXPECT_EQ(tooltest::read_file(shots + "/end.png").substr(0, 4), "\x89PNG");
}

// The test's own loop: ends at ESCAPE, or when the watchdog timer says that
// the input never came.
bool run_until_escape(win::HWND watchdog_owner) {
    win::SetTimer(watchdog_owner, 1, kPatience * 1000, nullptr);
    win::MSG m{};
    while (win::GetMessageA(&m, 0, 0, 0) > 0) {
        if (m.message == win::WM_KEYDOWN && m.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE))
            return true;
        if (m.message == win::WM_TIMER && m.hwnd == watchdog_owner)
            return false;
        win::TranslateMessage(&m);
        win::DispatchMessageA(&m);
    }
    return false;
}

TEST_F(Xvfb, RealClicksAndKeysReachTheWindows) {
    using namespace win;
    HWND top = CreateWindowExA(0, "STATIC", "top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, 0, 0, 0, nullptr);
    HWND other = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 24, top, 0, 0, nullptr);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 60, 300, 24, top, 0, 0, nullptr);
    ASSERT_TRUE(edit && other);
    SetFocus(other);
    std::string why;
    auto driver = display::open("display test", &why);
    ASSERT_TRUE(driver) << why;
    backend::set_input_driver(driver);
    // The click gives the second field the focus; the text goes to it.
    const std::string x = "DISPLAY=" + display + " xdotool ";
    const pid_t user = start(x + "search --sync --onlyvisible --name 'display test' sleep 0.5 mousemove --window %1 50 72 click 1 "
                             "sleep 0.3 type 'Ab 1;' && sleep 0.3 && " + x + "key Escape");
    const bool ended = run_until_escape(top);
    wait_for(user, kPatience);
    EXPECT_TRUE(ended) << "the escape key never came";
    EXPECT_EQ(GetFocus(), edit);
    char text[64] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "Ab 1;");
    GetWindowTextA(other, text, sizeof text);
    EXPECT_STREQ(text, "");
    backend::set_input_driver(nullptr);
}

} // namespace
