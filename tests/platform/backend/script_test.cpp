// Input scripts: parsing with clear errors, and playing them from the queue
// (a modal message box answered by a script, clicks, keys, waits).
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/process.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace win;
using test::log;
namespace be = win::backend;

namespace {

// The clock, the message box journal and the input driver are global to the platform layer, so the
// fixture resets them around each test.
class Script : public ::testing::Test {
protected:
    void SetUp() override {
        // A virtual clock at a fixed start lets the tests check waits and timers to the exact
        // millisecond, whatever the speed of the machine.
        clock::set_virtual(133000000000000000ull);
        // The tests read the journal by index, so entry 0 has to be the first box of the current
        // test.
        msgbox::clear_journal();
        be::set_input_driver(nullptr);
    }
    // Removes the driver and the exit hook, so that neither a half-played script nor a hook set by
    // a test reaches the next one.
    void TearDown() override {
        be::set_input_driver(nullptr);
        set_exit_hook({});
    }
    // Parses the script under the name `test.qxs`, which the expected errors quote, and installs
    // it. Nothing is played yet: the commands run when a message loop asks for input. The driver
    // is returned so that a test can ask how many commands remain.
    std::shared_ptr<be::ScriptDriver> play(const std::string& text) {
        std::string error;
        auto d = be::ScriptDriver::parse(text, "test.qxs", &error);
        EXPECT_TRUE(d) << error;
        be::set_input_driver(d);
        return d;
    }
};

TEST_F(Script, BadScriptsAreRefusedWithTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"click 10 20\nfrobnicate\n", "test.qxs:2: unknown command \"frobnicate\""},
        {"click 10\n", "test.qxs:1: click takes X Y [left|right|middle]"},
        {"click 10 x\n", "test.qxs:1: click takes X Y [left|right|middle]"},
        {"click 1 2 sideways\n", "test.qxs:1: unknown button \"sideways\""},
        {"# comment\n\ntype \"unterminated\n", "test.qxs:3: unterminated quoted text"},
        {"type hello\n", "test.qxs:1: type takes one quoted text"},
        {"key CTRL+NOPE\n", "test.qxs:1: unknown key \"NOPE\""},
        {"keydown ALT+F4\n", "test.qxs:1: keydown takes a single key"},
        {"answer MAYBE\n", "test.qxs:1: unknown answer \"MAYBE\""},
        {"wait -5\n", "test.qxs:1: wait takes milliseconds (0 to 86400000)"},
        {"idle now\n", "test.qxs:1: idle takes nothing"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the case before cannot make this one
        // pass.
        std::string error;
        EXPECT_EQ(be::ScriptDriver::parse(c.script, "test.qxs", &error), nullptr) << c.script;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_EQ(be::ScriptDriver::load("/nonexistent/x.qxs", &error), nullptr);
    EXPECT_EQ(error, "/nonexistent/x.qxs: cannot be read");
    // A script that must be accepted, with a CRLF line end, leading blanks, a trailing comment,
    // escaped quotes and backslashes, and UTF-8 text. The comment line is not a command, which
    // leaves move, key and type: 3 remaining.
    auto ok = be::ScriptDriver::parse("# nothing but\r\n  move 1 2  # a comment\r\nkey ALT+F4\n"
                                      "type \"say \\\"hi\\\" \\\\ \xC3\xA9t\xC3\xA9\"\n",
                                      "ok", &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->remaining(), 3u);
}

TEST_F(Script, AModalMessageBoxAnsweredByAScript) {
    HWND owner = test::top_window("Owner");
    test::pump();
    auto d = play("wait 500\n"
                  "key ALT+F4\n"       // a Yes/No box cannot be closed
                  "answer NO\n"        // the first box
                  "answer OK\n");      // the second
    // Read before the box opens, because the script's wait is played by the loop inside
    // MessageBoxA.
    DWORD start = GetTickCount();
    EXPECT_EQ(MessageBoxA(owner, "Quitter ?", "Quilex", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(GetTickCount() - start, 500u) << "the script's wait ran on the test clock";
    EXPECT_EQ(MessageBoxA(owner, "Fin", "Quilex", MB_OK), IDOK);
    ASSERT_EQ(msgbox::journal().size(), 2u);
    EXPECT_EQ(msgbox::journal()[0].answered, msgbox::AnsweredBy::Driver);
    EXPECT_EQ(msgbox::journal()[0].result, IDNO);
    EXPECT_EQ(msgbox::journal()[1].answered, msgbox::AnsweredBy::Driver);
    // All four commands were used although only two boxes were logged, so ALT+F4 was played and
    // the first box stayed open.
    EXPECT_EQ(d->remaining(), 0u);
    EXPECT_TRUE(IsWindow(owner));
}

TEST_F(Script, AnAnswerWithoutABoxEndsLoudly) {
    test::top_window("Owner");
    test::pump();
    play("answer OK\n");
    // Must come before the loop: the failing script ends the program, and the test has to receive
    // that as a ProcessExit exception.
    catch_exits();
    MSG m;
    try {
        GetMessageA(&m, 0, 0, 0);
        FAIL() << "no error";
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.text, "input script test.qxs:1: answer: no message box is open");
    }
    // A script that runs out leaves the loop with its report too.
    play("");
    // An empty script is valid but gives no input, so GetMessageA would have nothing to wait for.
    // It must end with a report here and not hang.
    try {
        GetMessageA(&m, 0, 0, 0);
        FAIL() << "no error";
    } catch (const ProcessExit& e) {
        EXPECT_NE(e.text.find("no input is left"), std::string::npos);
    }
}

TEST_F(Script, ClicksKeysAndTextReachTheWindows) {
    HWND a = test::top_window("A", 0, 0, 300, 200);
    // The title is in code page 1252 while the script below is UTF-8, so `clickin` has to match E9
    // with C3 A9.
    HWND b = test::top_window("B\xE9", 400, 0, 300, 200);
    test::pump();
    // A is made active first, so that B gets the activation from the click and A can get it back
    // when B closes.
    SetActiveWindow(a);
    play("clickin \"B\xC3\xA9\" 10 10\n"
         "type \"Hi\"\n"
         "key ALT+F4\n");
    log().clear();
    MSG m;
    // The loop runs until ALT+F4 has destroyed B. TranslateMessage is needed because it makes
    // WM_CHAR out of key messages.
    while (IsWindow(b)) {
        ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    std::vector<WPARAM> chars;
    for (auto& l : log().of({WM_CHAR}))
        chars.push_back(l.wparam);
    // ALT+F4 must add no character of its own to the two typed.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'H', 'i'}));
    EXPECT_EQ(log().of({WM_LBUTTONDOWN}).at(0).hwnd, b);
    EXPECT_EQ(GetActiveWindow(), a) << "closing B gave the activation back";
}

TEST_F(Script, AwayDeactivatesInFavourOfAnotherProgram) {
    HWND a = test::top_window("A");
    test::pump();
    play("away\nclose\n");
    MSG m;
    catch_exits();
    try {
        while (GetMessageA(&m, 0, 0, 0))
            DispatchMessageA(&m);
        FAIL() << "close without an active window must fail";
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.text, "input script test.qxs:2: close: no window is active");
    }
    EXPECT_EQ(GetActiveWindow(), 0u);
    EXPECT_TRUE(IsWindow(a));
}

TEST_F(Script, IdleLetsTimersRun) {
    HWND a = test::top_window("A");
    test::pump();
    SetTimer(a, 1, 200, nullptr);
    play("idle\nidle\n");
    MSG m;
    int timers = 0;
    DWORD start = GetTickCount();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
        timers += m.message == WM_TIMER;
    }
    // Each `idle` lets the 200 ms timer come due once, so two of them give two WM_TIMER messages
    // and move the virtual clock by 2 * 200 = 400.
    EXPECT_EQ(timers, 2);
    EXPECT_EQ(GetTickCount() - start, 400u);
}

TEST_F(Script, LoadsFromAFileAndTakesScreenshots) {
    HWND a = test::top_window("A");
    test::pump();
    char path[] = "/tmp/qxscriptXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed; the file is opened again below to write the script.
    close(fd);
    std::string shot = std::string(path) + ".png";
    {
        // The inner block closes the stream, which flushes the script to disk before `load` reads
        // it.
        std::ofstream f(path);
        f << "screenshot " << shot << "\nclose\n";
    }
    std::string error;
    auto d = be::ScriptDriver::load(path, &error);
    ASSERT_TRUE(d) << error;
    be::set_input_driver(d);
    MSG m;
    // The screenshot comes before `close` in the script, so the picture exists by the time the
    // window is gone and the loop ends.
    while (IsWindow(a) && GetMessageA(&m, 0, 0, 0))
        DispatchMessageA(&m);
    std::ifstream png(shot, std::ios::binary);
    char sig[4] = {};
    png.read(sig, 4);
    // The first byte of a PNG is 0x89, so the three letters are compared from the second byte on.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::remove(shot.c_str());
    std::remove(path);
}

} // namespace
