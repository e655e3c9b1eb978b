/*
 * Checks the hourglass calls against simulated windows: how deep pushes nest, which cursor shows
 * and who holds the mouse capture, and also how queued messages are flushed and how message boxes
 * are built. The hourglass level and the flush switch belong to the process, not to a window, so
 * the fixture resets the level before and after each test. Each hourglass test first chooses the
 * active window, because a push counts only when there is one. Dispatched messages reach the test
 * through a window procedure that records them in a shared vector.
 */
#include "foundation/hourglass.h"
#include "foundation/message_pump.h"
#include "win/resource.h"
#include "win/user.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace qx;

std::vector<win::UINT> dispatched;

// Records timer messages and those from WM_USER up, so the painting and activation messages that
// windows get by themselves stay out and a test can compare the whole vector. Recorded or not, the
// message goes on to the default procedure.
win::LRESULT logging_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    if (msg >= win::WM_USER || msg == win::WM_TIMER)
        dispatched.push_back(msg);
    return win::DefWindowProcA(hwnd, msg, wp, lp);
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        win::WNDCLASSA wc{};
        wc.lpfnWndProc = logging_proc;
        wc.lpszClassName = "HourglassTest";
        win::RegisterClassA(&wc);
        window = win::CreateWindowExA(0, "HourglassTest", "w", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 50, 50, 0, 0,
                                      0, nullptr);
        ASSERT_NE(window, 0u);
        other = win::CreateWindowExA(0, "HourglassTest", "o", win::WS_POPUP | win::WS_VISIBLE, 60, 0, 50, 50, 0, 0,
                                     0, nullptr);
        arrow = win::LoadCursorA(0, win::IDC_ARROW);
        wait = win::LoadCursorA(0, win::IDC_WAIT);
        win::SetCursor(arrow);
        UTIL_vRazSablier();
        dispatched.clear();
    }
    void TearDown() override {
        UTIL_vRazSablier();
        win::ReleaseCapture();
        win::DestroyWindow(window);
        win::DestroyWindow(other);
    }
    win::HWND window = 0, other = 0;
    win::HCURSOR arrow = 0, wait = 0;
};

TEST_F(Desktop, WithoutAnActiveWindowNothingIsShownOrCounted) {
    win::SetActiveWindow(0);
    ASSERT_EQ(win::GetActiveWindow(), 0u);
    UTIL_vSablierEmpile();
    EXPECT_EQ(UTIL_nNiveauSablier(), 0);
    EXPECT_EQ(win::GetCursor(), arrow);
    // A pop at level 0 leaves it at 0 rather than going negative, so an unmatched pop cannot
    // swallow a later push.
    UTIL_vSablierDepile();
    EXPECT_EQ(UTIL_nNiveauSablier(), 0);
}

TEST_F(Desktop, NestedPushesShowTheWaitCursorUntilTheLastPop) {
    win::SetActiveWindow(window);
    UTIL_vSablierEmpile();
    EXPECT_EQ(UTIL_nNiveauSablier(), 1);
    EXPECT_EQ(win::GetCursor(), wait);
    // Not a window of the runtime: the mouse is not captured.
    EXPECT_EQ(win::GetCapture(), 0u);
    UTIL_vSablierEmpile();
    UTIL_vSablierDepile();
    EXPECT_EQ(UTIL_nNiveauSablier(), 1);
    EXPECT_EQ(win::GetCursor(), wait);
    UTIL_vSablierDepile();
    EXPECT_EQ(UTIL_nNiveauSablier(), 0);
    EXPECT_EQ(win::GetCursor(), arrow);
    UTIL_vSablierDepile();
    EXPECT_EQ(UTIL_nNiveauSablier(), 0);
}

TEST_F(Desktop, TheNestingStopsAtItsLimitAndAForcedEndUndoesIt) {
    win::SetActiveWindow(window);
    win::SetCapture(other); // a capture the hourglass did not take
    // 40000 pushes run past 32767, the largest signed 16-bit value; the level must stay there
    // instead of wrapping to a negative number.
    for (int k = 0; k < 40000; ++k)
        UTIL_vSablierEmpile();
    EXPECT_EQ(UTIL_nNiveauSablier(), 32767);
    UTIL_vFinSablierForce();
    EXPECT_EQ(UTIL_nNiveauSablier(), 0);
    EXPECT_EQ(win::GetCursor(), arrow);
    EXPECT_EQ(win::GetCapture(), other);
    UTIL_vFinSablierForce();
    EXPECT_EQ(UTIL_nNiveauSablier(), 0);
}

TEST_F(Desktop, SavingAndRestoringTheLevels) {
    win::SetActiveWindow(window);
    for (int k = 0; k < 3; ++k)
        UTIL_vSablierEmpile();
    // Starts as 1 so that the 0 read below proves the call wrote the capture it found, here none.
    win::HWND capture = 1;
    EXPECT_EQ(UTIL_nSablierSauve(&capture), 3);
    EXPECT_EQ(capture, 0u);
    EXPECT_EQ(UTIL_nNiveauSablier(), 0);
    EXPECT_EQ(win::GetCursor(), arrow);
    // Restoring takes the window to activate and the level, and brings all three levels back in
    // one call, cursor included.
    UTIL_vSablierRestaure(other, 3);
    EXPECT_EQ(win::GetActiveWindow(), other);
    EXPECT_EQ(UTIL_nNiveauSablier(), 3);
    EXPECT_EQ(win::GetCursor(), wait);
}

TEST_F(Desktop, TheFlushStopsRightAfterATimerMessage) {
    win::MSG drain{};
    while (win::PeekMessageA(&drain, 0, 0, 0, win::PM_REMOVE))
        win::DispatchMessageA(&drain); // paints the new windows
    dispatched.clear();
    win::PostMessageA(window, win::WM_USER + 1, 0, 0);
    win::PostMessageA(window, win::WM_TIMER, 7, 0);
    win::PostMessageA(window, win::WM_USER + 2, 0, 0);
    UTIL_vVideMessages();
    // The timer message is itself dispatched before the flush stops, so WM_USER + 2 is still
    // queued.
    EXPECT_EQ(dispatched, (std::vector<win::UINT>{win::WM_USER + 1, win::WM_TIMER}));
    // Switched off, nothing moves.
    UTIL_vAutoriseVideMessages(win::TRUE);
    // TRUE turns the flush off, whatever the name suggests, and FALSE turns it on again; WM_USER +
    // 2 waits in the queue meanwhile.
    UTIL_vVideMessages();
    EXPECT_EQ(dispatched.size(), 2u);
    UTIL_vAutoriseVideMessages(win::FALSE);
    UTIL_vVideMessages();
    EXPECT_EQ(dispatched, (std::vector<win::UINT>{win::WM_USER + 1, win::WM_TIMER, win::WM_USER + 2}));
    // A quit request stays for the loop that ends on it, and the flush stops there.
    win::PostQuitMessage(5);
    UTIL_vVideMessages();
    win::MSG quit{};
    ASSERT_TRUE(win::PeekMessageA(&quit, 0, 0, 0, win::PM_REMOVE));
    EXPECT_EQ(quit.message, static_cast<win::UINT>(win::WM_QUIT));
    EXPECT_EQ(quit.wParam, 5u);
}

TEST_F(Desktop, MessageBoxesWithoutARuntimeOwnerAreTaskModal) {
    win::msgbox::clear_journal();
    win::SetActiveWindow(window);
    std::string text(5000, 'x');
    // Marks index 4096, the first character past the cut. A box text one character too long would
    // end in Y.
    text[4096] = 'Y';
    EXPECT_EQ(UTIL_nMessageBox(text.c_str(), "Titre", win::MB_OK | win::MB_ICONEXCLAMATION), win::IDOK);
    ASSERT_EQ(win::msgbox::journal().size(), 1u);
    const auto& box = win::msgbox::journal()[0];
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(box.flags, win::MB_OK | win::MB_ICONEXCLAMATION | win::MB_TASKMODAL);
    EXPECT_EQ(box.text, std::string(4096, 'x'));
    EXPECT_EQ(box.caption, "Titre");
    // The cut must not be made in the caller's string, so its length and its Y are unchanged.
    EXPECT_EQ(text.size(), 5000u);
    EXPECT_EQ(text[4096], 'Y');
}

} // namespace
