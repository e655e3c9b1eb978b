// The window procedure of run-time windows: the before hooks answering or
// letting a message go on, the close event, a hooked procedure destroying its
// own window, the size event kept single, the windows that go with a
// minimised window, and the messages answered without default processing.
#include "support/test_libs.h"
#include "kit.h"

#include "language/asm/assembler.h"
#include "language/registry/library_registry.h"
#include "win/messages.h"
#include "win/module.h"
#include "win/user.h"
#include "win/memory.h"
#include "win/window.h"
#include "windows/event_hooks.h"
#include "windows/message_handlers.h"
#include "windows/pending_events.h"
#include "windows/resumable_calls.h"
#include "windows/window_close.h"
#include "windows/window_creation.h"
#include "windows/window_procedure.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <unistd.h>

namespace qx::test {
namespace {

// Adds to the kit a library whose log shows what hook code did, and windows that run the run-time
// window procedure itself. A test hooks a message, sends it, then looks at the answer, the log and
// the event queue.
class WindowProcedure : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        win::modules::set_search_directories({::test::test_lib_dir()});
        int error = 0;
        ASSERT_TRUE(QRINTERF_bChargeLibrairie("QxTrace.dll", &error)) << error << " " << win::modules::last_load_error();
        const win::HMODULE lib = QRINTERF_pGetLibrairie(13)->module;
        trace = reinterpret_cast<const char* (*)()>(win::GetProcAddress(lib, "qxtrace_log"));
        ASSERT_TRUE(trace);
        // The log and the event queue are emptied after loading, so the entries a test finds are
        // its own.
        reinterpret_cast<void (*)()>(win::GetProcAddress(lib, "qxtrace_clear"))();
        EVT_vVideFile();
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::modules::set_search_directories({});
    }

    // A window of the runtime's class with its own window procedure,
    // resizable, shown, registered in the tree below the parent.
    FENCONTEXTE* runtime_window(const char* name, FENCONTEXTE* parent = nullptr) {
        ASPECTFENETRE a{};
        a.flags = aspect::BarreTitre | aspect::MenuSysteme | aspect::BoiteReduire | aspect::BoiteAgrandir;
        a.frame_kind = cadre::Redimensionnable;
        a.parent = parent;
        PARAMFENETRE p{};
        const std::int16_t position[4] = {10, 10, 200, 150};
        FENCONTEXTE* w = FEN_hCreeFenetre(position, &a, &p, nullptr);
        if (!w) return nullptr;
        // A window with this bit set posts no size event, so it has to go before sizes can be
        // tested; the size test later puts it back to show just that.
        w->state &= ~etat::CodeAExecuter; // its opening is over
        w->state |= etat::ChampsCrees;
        std::strncpy(w->registered_name, name, sizeof w->registered_name - 1);
        if (!ARBOR_bAjouteFenetre(w, parent)) return nullptr;
        win::ShowWindow(w->handle, win::SW_SHOWNOACTIVATE);
        FEN_vMajEtat(w);
        return w;
    }

    // Counts the queued events that match in both code and object. The object is compared as an
    // address and not read, so the window may be gone already.
    static int pending(std::uint16_t code, void* object) {
        EVENEMENT events[kNbEvenements];
        const int n = EVT_nListeEvenements(events, kNbEvenements);
        int found = 0;
        for (int i = 0; i < n; ++i) found += events[i].code == code && events[i].object == object;
        return found;
    }

    const char* (*trace)() = nullptr;
};

// Hook code as listings: PUSHSTR pushes an argument, CALLF names a function and its argument
// count. In these tests 3330 sets the message's result, here to 1; 3329 adds its text and the
// window's name to the log, and 3331 destroys the window.
const char* kAnswerOne = ".proc P\n .notfunc\n PUSHSTR \"1\"\n CALLF 3330, 1\n END\n.end\n";
// Leaves a trace and sets no result, so the message goes on to the procedure's own handling.
const char* kLeaveIt = ".proc P\n .notfunc\n PUSHSTR \"seen\"\n CALLF 3329, 1\n END\n.end\n";
// Sets the result 5 after the destruction, so an answer of 5 would show that the result was still
// read.
const char* kDestroy = ".proc P\n .notfunc\n CALLF 3331, 0\n PUSHSTR \"5\"\n CALLF 3330, 1\n END\n.end\n";

TEST_F(WindowProcedure, CloseWithoutHookPostsTheCloseEventAndKeepsTheWindow) {
    FENCONTEXTE* w = runtime_window("MAIN");
    ASSERT_TRUE(w);
    EXPECT_EQ(win::SendMessageA(w->handle, win::WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(win::IsWindow(w->handle)) << "closing is the close event's business";
    EXPECT_EQ(pending(evt::Fenetre, w), 1);
}

TEST_F(WindowProcedure, ABeforeHookOnCloseDecidesWhetherTheCloseEventPosts) {
    struct Case {
        const char* what;
        const char* listing;
        win::LRESULT answer;
        int events;
        const char* trace;
    } cases[] = {
        {"a hook that sets the result answers it and keeps the window open", kAnswerOne, 1, 0, ""},
        {"a hook that leaves the result lets the close event post", kLeaveIt, 0, 1, "seen:MAIN;"},
    };
    for (const Case& c : cases) {
        FENCONTEXTE* w = runtime_window("MAIN");
        ASSERT_TRUE(w);
        hook(w, win::WM_CLOSE, code(c.listing));
        EXPECT_EQ(win::SendMessageA(w->handle, win::WM_CLOSE, 0, 0), c.answer) << c.what;
        EXPECT_EQ(pending(evt::Fenetre, w), c.events) << c.what;
        EXPECT_STREQ(trace(), c.trace) << c.what;
        EXPECT_TRUE(win::IsWindow(w->handle)) << c.what;
        // The window goes before the queue is emptied, so events it leaves behind do not count in
        // the next row. The log is cleared for the same reason.
        win::DestroyWindow(w->handle);
        EVT_vVideFile();
        reinterpret_cast<void (*)()>(win::GetProcAddress(QRINTERF_pGetLibrairie(13)->module, "qxtrace_clear"))();
    }
}

TEST_F(WindowProcedure, TheAllMessagesHookCatchesEveryUnhookedMessage) {
    FENCONTEXTE* w = runtime_window("MAIN");
    ASSERT_TRUE(w);
    // Message number 0 hooks whatever has no hook of its own. WM_CLOSE has one, which comes first:
    // the answer is 0 and not the 1 of the general hook, and the close event follows.
    hook(w, 0, code(kAnswerOne));
    hook(w, win::WM_CLOSE, code(kLeaveIt));
    EXPECT_EQ(win::SendMessageA(w->handle, win::WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(win::SendMessageA(w->handle, msg_fenetre::NbAppels, 0, 0), 1) << "answered by the hook, not the count";
    EXPECT_EQ(win::SendMessageA(w->handle, win::WM_CLOSE, 0, 0), 0) << "its own hook leaves the close to go on";
    EXPECT_EQ(pending(evt::Fenetre, w), 1);
}

TEST_F(WindowProcedure, AHookThatDestroysItsOwnWindowAnswersZero) {
    FENCONTEXTE* w = runtime_window("MAIN");
    FENCONTEXTE* other = runtime_window("OTHER");
    ASSERT_TRUE(w && other);
    // The other window has the focus and a call waiting on its stack: the
    // run that lost its window does not go on with it.
    win::SetFocus(other->handle);
    ASSERT_TRUE(FEN_bEmpileMarque(other));
    // Copied because the object goes with its window: after the send, w serves as a mere address
    // to compare.
    const win::HWND h = w->handle;
    hook(w, win::WM_CLOSE, code(kDestroy));
    EXPECT_EQ(win::SendMessageA(h, win::WM_CLOSE, 0, 0), 0) << "the result set after the destruction is not read";
    EXPECT_STREQ(trace(), "destroy;");
    EXPECT_EQ(other->calls.count, 1);
    EXPECT_FALSE(win::IsWindow(h));
    EXPECT_EQ(FEN_pTrouveCle(table(), std::uint32_t(h)), nullptr) << "the object went with its window";
    EXPECT_EQ(pending(evt::Fenetre, w), 0) << "no close event for a window that is gone";
}

TEST_F(WindowProcedure, RepeatedSizesLeaveOneSizeEvent) {
    FENCONTEXTE* w = runtime_window("MAIN");
    ASSERT_TRUE(w);
    EVT_vVideFile();
    // Five different widths, 210 to 250 in steps of 10, make five size changes, and one event has
    // to remain, not five.
    for (int width = 210; width <= 250; width += 10)
        win::SetWindowPos(w->handle, 0, 0, 0, width, 160, win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    EXPECT_EQ(pending(evt::Redimension, w), 1);
    // A window still being opened posts none.
    EVT_vVideFile();
    w->state |= etat::CodeAExecuter;
    win::SetWindowPos(w->handle, 0, 0, 0, 300, 200, win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    EXPECT_EQ(pending(evt::Redimension, w), 0);
}

TEST_F(WindowProcedure, MinimisingHidesTheWindowsThatGoWithItAndRestoringShowsThem) {
    // C lies below A and E below C, so hiding E shows that the whole depth is followed. B has no
    // parent and shows that the hiding stops at A's subtree.
    FENCONTEXTE* a = runtime_window("A");
    ASSERT_TRUE(a);
    FENCONTEXTE* c = runtime_window("C", a);
    FENCONTEXTE* e = runtime_window("E", c);
    FENCONTEXTE* b = runtime_window("B");
    ASSERT_TRUE(c && e && b);
    win::ShowWindow(a->handle, win::SW_MINIMIZE);
    EXPECT_TRUE(win::IsIconic(a->handle));
    EXPECT_FALSE(win::IsWindowVisible(c->handle));
    EXPECT_FALSE(win::IsWindowVisible(e->handle)) << "the whole subtree";
    EXPECT_TRUE(win::IsWindowVisible(b->handle)) << "a window of another subtree stays";
    EXPECT_TRUE(a->display_state & (affichage::CacheeSeule | affichage::CacheeAvec));
    win::ShowWindow(a->handle, win::SW_RESTORE);
    EXPECT_FALSE(win::IsIconic(a->handle));
    EXPECT_TRUE(win::IsWindowVisible(c->handle));
    EXPECT_TRUE(win::IsWindowVisible(e->handle));
    EXPECT_FALSE(a->display_state & (affichage::CacheeSeule | affichage::CacheeAvec));
    win::RECT r{};
    win::GetWindowRect(a->handle, &r);
    EXPECT_EQ(r.right - r.left, a->normal.right - a->normal.left) << "the restored rectangle is the normal one";
}

TEST_F(WindowProcedure, MessagesTheRuntimeAnswersItself) {
    FENCONTEXTE* w = runtime_window("MAIN");
    ASSERT_TRUE(w);
    const win::HWND h = w->handle;
    EVT_vVideFile();
    // One event posted after the queue was emptied, and a call count set to 0, give the two
    // counting messages known answers, 1 and 0.
    EVT_bPosteEvenementFenetre(evt::Redimension, w);
    w->calls.count = 0;
    struct Case {
        const char* what;
        win::UINT msg;
        win::LRESULT answer;
    } cases[] = {
        {"backgrounds are painted in WM_PAINT", win::WM_ERASEBKGND, 1},
        {"WM_SHOWWINDOW is kept from the default procedure", win::WM_SHOWWINDOW, 0},
        {"a run-time window says so", msg_fenetre::EstFenetreRuntime, 1},
        {"the pending events are counted", msg_fenetre::NbEvenements, 1},
        {"the window's resumable calls are counted", msg_fenetre::NbAppels, 0},
        {"2019 answers 0", msg_fenetre::Zero, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(win::SendMessageA(h, c.msg, 0, 0), c.answer) << c.what;
    // The two pointers are compared, not the texts: the message answers the address of the
    // window's own name buffer, which is valid as long as the object is.
    EXPECT_EQ(reinterpret_cast<const char*>(win::SendMessageA(h, msg_fenetre::Nom, 0, 0)), w->registered_name);
    win::SendMessageA(h, msg_fenetre::Peinte, 0, 0);
    EXPECT_EQ(w->painted, 1);
    // WM_SHOWWINDOW hides the window only when its flag lets it through.
    win::SendMessageA(h, win::WM_SHOWWINDOW, win::FALSE, 0);
    EXPECT_TRUE(win::IsWindowVisible(h));
}

TEST_F(WindowProcedure, ClicksAndTheSessionEndBecomeWhatTheWindowKeeps) {
    FENCONTEXTE* w = runtime_window("MAIN");
    ASSERT_TRUE(w);
    const win::HWND h = w->handle;
    EVT_vVideFile();
    // MAKELONG puts 30 in the low word and 40 in the high word, the x and y of the click, and they
    // arrive in parameter[0] and parameter[1].
    win::SendMessageA(h, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELONG(30, 40));
    EXPECT_EQ(w->parameter[0], 30) << "the click point is the window's parameter";
    EXPECT_EQ(w->parameter[1], 40);
    win::SendMessageA(h, win::WM_RBUTTONDOWN, 0, win::MAKELONG(5, 5));
    // This event carries w->fields as its object, unlike the close and size events, which carry
    // the window, so the count has to ask for that pointer.
    EXPECT_EQ(pending(evt::ClicDroit, w->fields), 1) << "a right click outside any table goes to the window";
    EXPECT_NE(win::SendMessageA(h, win::WM_QUERYENDSESSION, 0, 0), 0)
        << "without a session-end procedure the session may end";
}

TEST_F(WindowProcedure, TheTestMessageIsNotTakenBeforeItIsRegistered) {
    FENCONTEXTE* w = runtime_window("MAIN");
    ASSERT_TRUE(w);
    // Makes the runtime forget its test message. The number is then registered directly with the
    // system, so it is valid, but the procedure does not take it and answers 0.
    // EVT_nRegistreMsgTest gives the same number afterwards, because the system keeps one per
    // name.
    EVT_vRazMsgTest();
    const win::UINT test = win::RegisterWindowMessageA("##TEST##");
    EXPECT_EQ(win::SendMessageA(w->handle, test, 0, 0), 0);
    EXPECT_TRUE(win::IsWindow(w->handle)) << "the process goes on";
    EXPECT_EQ(EVT_nRegistreMsgTest(), test) << "one number per name";
}

TEST_F(WindowProcedure, TheDefaultProcessingFollowsTheMdiRole) {
    FENCONTEXTE* w = runtime_window("MAIN");
    ASSERT_TRUE(w);
    EXPECT_EQ(RUN_lProcParDefaut(w->handle, nullptr, win::WM_KILLFOCUS, 0, 0), 0) << "no object: at once";
    const win::HWND h = w->handle;
    // The handle was copied to h because w goes with this call; the next check needs it as the
    // number of a dead window.
    win::DestroyWindow(h);
    EXPECT_EQ(RUN_lProcParDefaut(h, nullptr, win::WM_GETTEXTLENGTH, 0, 0), 0) << "a dead handle";
    EXPECT_FALSE(RUN_bParentMdiClient(make_window("TOP")));
}

TEST_F(WindowProcedure, DroppedFilesAreReleasedAndPalettesRealisedByImages) {
    FENCONTEXTE* w = runtime_window("DEPOT");
    ASSERT_NE(w, nullptr);
    // The procedure takes over the handle with WM_DROPFILES and releases it, so the test must not
    // free it again. A size of 0 from GlobalSize is what a freed handle gives.
    const win::HGLOBAL drop = win::GlobalAlloc(win::GMEM_MOVEABLE, 64);
    ASSERT_NE(drop, 0u);
    win::SendMessageA(w->handle, win::WM_DROPFILES, static_cast<win::WPARAM>(drop), 0);
    EXPECT_EQ(win::GlobalSize(drop), 0u) << "the drop handle is released";
    win::SendMessageA(w->handle, win::WM_DROPFILES, 0, 0); // no handle: nothing
    // A window without images realises no palette.
    EXPECT_EQ(win::SendMessageA(w->handle, win::WM_QUERYNEWPALETTE, 0, 0), 0);
    // wParam names the window that changed the palette. Under Windows that window must not realise
    // its palette again on this message, or the messages could go round without end, so the test
    // sends the window its own handle.
    win::SendMessageA(w->handle, win::WM_PALETTECHANGED, static_cast<win::WPARAM>(w->handle), 0);
    win::SendMessageA(w->handle, win::WM_FONTCHANGE, 0, 0);
    EXPECT_TRUE(win::IsWindow(w->handle));
}

} // namespace
} // namespace qx::test
