// Message boxes: modal with their own loop and the owner disabled, answered
// by a responder, a driver, WM_CLOSE or their default, and all recorded.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>

using namespace win;
using test::log;
namespace be = win::backend;

namespace {

// Shows message boxes without a user and checks the answer, the windows around the box and the
// journal entry it leaves. A responder is called while the box is open and its return value is the
// answer if the box has such a button; an input driver instead feeds the box's loop one step at a
// time. With neither, the default button answers. Responder, driver, journal and clock are shared
// by the whole program, so the fixture resets them before a test, and what is only true while a
// box is open must be copied out from inside.
class MessageBox : public ::testing::Test {
protected:
    void SetUp() override {
        clock::set_virtual(133000000000000000ull);
        msgbox::clear_journal();
        msgbox::set_responder(nullptr);
        be::set_input_driver(nullptr);
    }
    void TearDown() override {
        // Responders and driver steps hold references to locals of the test, so they are dropped
        // before another test can show a box.
        msgbox::set_responder(nullptr);
        be::set_input_driver(nullptr);
    }
};

TEST_F(MessageBox, IsAModalWindowThatDisablesItsOwner) {
    HWND owner = test::top_window("Owner");
    HWND child = test::child_window(owner, 1, 0, 0, 20, 20);
    test::pump();
    // Filled in by the responder, since the box, its activation and the disabled owner are gone by
    // the time MessageBoxA returns.
    struct Seen {
        HWND box = 0, active = 0, owner_of_box = 0;
        bool owner_enabled = true;
        char cls[32] = {};
        char caption[64] = {};
    } seen;
    msgbox::set_responder([&](const msgbox::Record& r) {
        seen.box = r.box;
        seen.active = GetActiveWindow();
        seen.owner_of_box = GetWindow(r.box, GW_OWNER);
        seen.owner_enabled = IsWindowEnabled(owner) != 0;
        GetClassNameA(GetActiveWindow(), seen.cls, sizeof seen.cls);
        GetWindowTextA(r.box, seen.caption, sizeof seen.caption);
        return IDNO;
    });
    // The child is passed on purpose: the box must be owned by, and disable, the top-level window
    // above it.
    int r = MessageBoxA(child, "Enregistrer ?", "Question", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(r, IDNO);
    EXPECT_EQ(seen.active, seen.box);
    EXPECT_EQ(seen.owner_of_box, owner) << "owned by the top-level window of the owner given";
    EXPECT_FALSE(seen.owner_enabled);
    EXPECT_STREQ(seen.cls, "#32770");
    EXPECT_STREQ(seen.caption, "Question");
    EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again";
    EXPECT_FALSE(IsWindow(seen.box));
    EXPECT_EQ(GetActiveWindow(), owner) << "the activation goes back to the owner";
    ASSERT_EQ(msgbox::journal().size(), 1u);
    const auto& rec = msgbox::journal()[0];
    // The journal keeps the owner as the caller gave it, the child, and not the top-level window
    // the box was owned by.
    EXPECT_EQ(rec.owner, child);
    EXPECT_EQ(rec.text, "Enregistrer ?");
    EXPECT_EQ(rec.flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(rec.result, IDNO);
    EXPECT_EQ(rec.answered, msgbox::AnsweredBy::Responder);
}

TEST_F(MessageBox, DefaultAnswersWithoutDriver) {
    struct Case {
        UINT flags;
        int expected;
    };
    // The last case names a fourth default button on a box with two: the answer is Cancel, the
    // last button, and not Retry.
    for (const Case& c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDOK}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
                          Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                          Case{MB_RETRYCANCEL | MB_DEFBUTTON4, IDCANCEL}}) {
        EXPECT_EQ(MessageBoxA(0, "x", nullptr, c.flags), c.expected) << c.flags;
        EXPECT_EQ(msgbox::journal().back().answered, msgbox::AnsweredBy::Default);
    }
    // Still the last box of the loop, which like the others was given a null caption.
    EXPECT_EQ(msgbox::journal().back().caption, "Error") << "the default caption";
    // A responder answering a button the box lacks is ignored.
    msgbox::set_responder([](const msgbox::Record&) { return IDYES; });
    // Yes is no button of an OK box, so the journal must name the default and not the responder as
    // what answered.
    EXPECT_EQ(MessageBoxA(0, "x", "c", MB_OK), IDOK);
    EXPECT_EQ(msgbox::journal().back().answered, msgbox::AnsweredBy::Default);
}

// A driver for the tests below: runs one step function per call.
struct StepDriver : be::InputDriver {
    // Each step makes some input or looks at the effect of the step before it, and tells the box's
    // loop what to expect.
    std::vector<std::function<be::DriverStep()>> steps;
    std::size_t at = 0;
    be::DriverStep next() override {
        // The index moves on before the step runs, and past the end the driver reports that it has
        // no more. Whoever replaces the steps has to set the index back to 0.
        return at < steps.size() ? steps[at++]() : be::DriverStep::Exhausted;
    }
};

TEST_F(MessageBox, AClickOnTheDisabledOwnerBringsTheBoxBackAndBeeps) {
    HWND owner = test::top_window("Owner", 0, 0, 400, 300);
    HWND other = test::top_window("Other", 500, 0, 200, 200);
    test::pump();
    SetActiveWindow(owner);
    auto d = std::make_shared<StepDriver>();
    // The count runs on across tests, so only the difference from here means anything.
    int beeps = message_beep_count();
    HWND active_before = 0, active_after = 0;
    // The point lies in Other, which spans 500 to 700 across and 0 to 200 down; the next click, at
    // 50, 250, lies in Owner.
    d->steps.push_back([] { be::click(600, 100); return be::DriverStep::Produced; }); // on the other window
    d->steps.push_back([&] {
        active_before = GetActiveWindow();
        be::click(50, 250); // on the disabled owner
        return be::DriverStep::Produced;
    });
    d->steps.push_back([&] {
        // A click takes effect only after its step has returned, so its result is read in the
        // following step. This one also has to answer, as nothing else would end the box.
        active_after = GetActiveWindow();
        msgbox::answer(IDOK);
        return be::DriverStep::Produced;
    });
    be::set_input_driver(d);
    EXPECT_EQ(MessageBoxA(owner, "modal", "c", MB_OK), IDOK);
    EXPECT_EQ(active_before, other) << "a modal box does not keep other windows from being clicked";
    EXPECT_EQ(active_after, msgbox::journal().back().box) << "the box came back in front";
    EXPECT_EQ(message_beep_count(), beeps + 1);
}

TEST_F(MessageBox, CloseAndKeysAnswerAsTheBoxAllows) {
    HWND owner = test::top_window("Owner");
    test::pump();
    auto d = std::make_shared<StepDriver>();
    // WM_CLOSE is refused by a Yes/No box, then Enter takes the default.
    d->steps.push_back([] { PostMessageA(msgbox::open_box(), WM_CLOSE, 0, 0); return be::DriverStep::Produced; });
    d->steps.push_back([] { be::key_press(VK_RETURN); return be::DriverStep::Produced; });
    // The test keeps its own pointer to the driver, so the steps changed below reach the one
    // already installed.
    be::set_input_driver(d);
    EXPECT_EQ(MessageBoxA(owner, "q", "c", MB_YESNO), IDYES);
    EXPECT_EQ(msgbox::journal().back().answered, msgbox::AnsweredBy::Input);
    // An OK box closes on WM_CLOSE as OK; an OK/Cancel box as Cancel.
    for (auto [flags, expected] : {std::pair{MB_OK, IDOK}, std::pair{MB_OKCANCEL, IDCANCEL}}) {
        d->steps = {[] { SendMessageA(msgbox::open_box(), WM_SYSCOMMAND, SC_CLOSE, 0); return be::DriverStep::Produced; }};
        // Rewinds the driver; left at the old index it would be exhausted at once and the close
        // would never be sent.
        d->at = 0;
        EXPECT_EQ(MessageBoxA(owner, "q", "c", flags), expected);
        EXPECT_EQ(msgbox::journal().back().answered, msgbox::AnsweredBy::Close);
    }
    // A click on the second button.
    d->steps = {[] {
        HWND box = msgbox::open_box();
        RECT c;
        GetClientRect(box, &c);
        // Buttons are 75 x 23, 6 apart, centred, 12 above the bottom.
        int total = 2 * 75 + 6;
        // Aims 10 pixels inside the second button. In a client area 200 wide the row of 156 starts
        // at 22, the second button at 22 + 81 = 103, and the click lands at 113; vertically it is
        // 10 above the buttons' lower edge.
        be::click_window(box, (c.right - total) / 2 + 75 + 6 + 10, c.bottom - 12 - 10);
        return be::DriverStep::Produced;
    }};
    d->at = 0;
    EXPECT_EQ(MessageBoxA(owner, "q", "c", MB_YESNO), IDNO);
}

TEST_F(MessageBox, TimersOfTheOwnerRunWhileTheBoxWaits) {
    // The automatic closing of boxes: a timer on the (disabled) owner sends
    // WM_CLOSE to the active window once its class begins with '#'.
    HWND owner = test::top_window("Owner");
    test::pump();
    // Static because a TIMERPROC is a plain function pointer: the lambda may capture nothing, yet
    // needs the start time.
    static DWORD started;
    started = GetTickCount();
    // Ticks every 100 ms but acts only from 3000 on, so some 30 ticks pass while the box waits.
    // That is why the elapsed time checked below may exceed 3000 by one period at most.
    SetTimer(owner, 10, 100, [](HWND, UINT, UINT_PTR, DWORD now) {
        char cls[100];
        HWND active = GetActiveWindow();
        if (now - started >= 3000 && GetClassNameA(active, cls, sizeof cls) && cls[0] == '#')
            SendMessageA(active, WM_CLOSE, 0, 0);
    });
    auto d = std::make_shared<StepDriver>();
    // Waiting steps supply no input but keep the driver from being exhausted; 100 of them leave
    // ample room for the 30 ticks.
    d->steps.assign(100, [] { return be::DriverStep::Wait; });
    be::set_input_driver(d);
    EXPECT_EQ(MessageBoxA(owner, "closes itself", "c", MB_OK), IDOK);
    EXPECT_EQ(msgbox::journal().back().answered, msgbox::AnsweredBy::Close);
    EXPECT_GE(GetTickCount() - started, 3000u);
    EXPECT_LE(GetTickCount() - started, 3100u);
    KillTimer(owner, 10);
}

TEST_F(MessageBox, TaskModalWithoutOwnerDisablesEveryTopLevelWindow) {
    HWND a = test::top_window("A");
    HWND b = test::top_window("B");
    test::pump();
    bool a_enabled = true, b_enabled = true;
    // Both windows are asked while the box is open; afterwards they must be enabled again.
    msgbox::set_responder([&](const msgbox::Record&) {
        a_enabled = IsWindowEnabled(a) != 0;
        b_enabled = IsWindowEnabled(b) != 0;
        return IDOK;
    });
    EXPECT_EQ(MessageBoxA(0, "t", "c", MB_OK | MB_TASKMODAL), IDOK);
    EXPECT_FALSE(a_enabled);
    EXPECT_FALSE(b_enabled);
    EXPECT_TRUE(IsWindowEnabled(a) && IsWindowEnabled(b));
    // An owner that is neither 0 nor a window makes the call fail with 0, which is no button's id.
    EXPECT_EQ(MessageBoxA(0x7FFFFFF0u, "bad owner", "c", MB_OK), 0);
    EXPECT_EQ(msgbox::journal().back().text, "bad owner") << "recorded all the same";
}

TEST_F(MessageBox, AnErrorUnwindingThroughTheBoxLeavesTheOwnerUsable) {
    HWND owner = test::top_window("Owner");
    test::pump();
    struct LanguageError {};
    HWND box = 0;
    // The return type is spelled out because the body only throws; without it the lambda would
    // return void and not fit a responder.
    msgbox::set_responder([&](const msgbox::Record& r) -> int {
        // Saved before the throw, as the handle is needed afterwards to see that the box was
        // destroyed on the way out.
        box = r.box;
        throw LanguageError{};
    });
    EXPECT_THROW(MessageBoxA(owner, "x", "c", MB_OK), LanguageError);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(msgbox::open_box(), 0u);
    // The throwing responder is still installed and would end the next box the same way.
    msgbox::set_responder(nullptr);
    EXPECT_EQ(MessageBoxA(owner, "again", "c", MB_OK), IDOK) << "boxes still work";
}

TEST_F(MessageBox, FatalEndsAreRecordedToo) {
    msgbox::record_fatal("Erreur interne");
    ASSERT_EQ(msgbox::journal().size(), 1u);
    EXPECT_EQ(msgbox::journal()[0].text, "Erreur interne");
    // There was no window to answer here, so the entry has no box handle; the icon bits alone mark
    // it as an error.
    EXPECT_EQ(msgbox::journal()[0].box, 0u);
    EXPECT_EQ(msgbox::journal()[0].flags & MB_ICONMASK, MB_ICONHAND);
}

TEST_F(MessageBox, TheJournalKeepsTheLastBoxesAndEveryOpenOne) {
    const std::size_t kept = msgbox::Journal::kKept;
    HWND owner = test::top_window("Owner");
    test::pump();
    // While a box is open, more boxes than the journal keeps are shown.
    msgbox::set_responder([&](const msgbox::Record& r) {
        // Only the outer box fills the journal; 0 is no button and so leaves any other box
        // unanswered.
        if (r.text != "open")
            return 0;
        // With the open box this makes kept + 11 entries, the last of them with the text kept + 9.
        for (std::size_t i = 0; i < kept + 10; ++i)
            msgbox::record_fatal(std::to_string(i).c_str());
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBoxA(owner, "open", "c", MB_OKCANCEL), IDCANCEL);
    // A reference to the live journal: the same j shows the later box and the clearing as well.
    const auto& j = msgbox::journal();
    ASSERT_EQ(j.size(), kept + 11) << "every box is counted";
    EXPECT_EQ(j[0].text, "open") << "kept while it was open";
    EXPECT_EQ(j[0].result, IDCANCEL);
    EXPECT_EQ(j.back().text, std::to_string(kept + 9));
    // Once no box is open, the next one takes the oldest away.
    msgbox::set_responder(nullptr);
    EXPECT_EQ(MessageBoxA(owner, "next", "c", MB_OK), IDOK);
    ASSERT_EQ(j.size(), kept + 12);
    // Indices are never renumbered. Of kept + 12 boxes shown the last kept remain, so the first
    // index is 12; entry 0 was the open box, which puts the text "11" at index 12.
    EXPECT_EQ(j.first(), 12u);
    EXPECT_EQ(j[12].text, "11");
    EXPECT_EQ(j[kept + 11].text, "next");
    // The iterators cover only the entries still held, while size() counts all boxes shown since
    // the clearing.
    EXPECT_EQ(std::distance(j.begin(), j.end()), static_cast<std::ptrdiff_t>(kept));
    EXPECT_THROW(j[11], std::out_of_range) << "a box no longer kept";
    EXPECT_THROW(j[kept + 12], std::out_of_range) << "a box not shown";
    msgbox::clear_journal();
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(j.first(), 0u);
}

TEST_F(MessageBox, NestedBoxesAndQuit) {
    HWND owner = test::top_window("Owner");
    test::pump();
    int inner = 0;
    msgbox::set_responder([&](const msgbox::Record& r) {
        // The inner box calls this same responder, before inner has a value; the text keeps it
        // from opening yet another box. It gets 0 instead and falls back to its second button, No.
        if (r.text == "outer" && !inner) {
            inner = MessageBoxA(r.box, "inner", "c", MB_YESNO | MB_DEFBUTTON2);
            // Posted while the outer box is still open. The responder then gives no answer, so it
            // is the quit that ends the outer box, with Cancel.
            PostQuitMessage(3);
        }
        return 0;
    });
    EXPECT_EQ(MessageBoxA(owner, "outer", "c", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(inner, IDNO);
    ASSERT_EQ(msgbox::journal().size(), 2u);
    EXPECT_EQ(msgbox::journal()[0].text, "outer") << "in the order the boxes opened";
    EXPECT_EQ(msgbox::journal()[0].answered, msgbox::AnsweredBy::Quit);
    EXPECT_EQ(msgbox::journal()[1].answered, msgbox::AnsweredBy::Default);
    // The box must not swallow the quit: its exit code 3 has to arrive at the program's own loop
    // too.
    MSG m;
    EXPECT_FALSE(GetMessageA(&m, 0, 0, 0)) << "the quit goes on to the outer loop";
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

} // namespace
