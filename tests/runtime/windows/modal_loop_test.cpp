// The modal loop on the headless window system: an idle call-back that
// injects input as a test driver would, the ways the loop ends, waiting with
// `Multitache` on the virtual clock, and the diagnostics of a loop that
// would wait or poll for ever.
#include "kit.h"

#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/exports.h"
#include "windows/modal_loop.h"
#include "windows/pending_events.h"
#include "windows/resumable_calls.h"
#include "windows/window_table.h"

#include <string>

namespace {

using namespace qx;

constexpr win::UINT kMsg = win::WM_USER + 100;

// The idle call-back's script: one action per call; past its end it injects
// nothing. Each call is logged in the message log as message 0.
std::vector<std::function<void()>> idle_script;
int idle_calls = 0;
bool idle_saw_a_message = false;

void idle() {
    win::MSG m;
    if (win::PeekMessageA(&m, 0, 0, 0, win::PM_NOREMOVE)) idle_saw_a_message = true;
    test::log.push_back({0, 0, static_cast<win::WPARAM>(idle_calls)});
    if (static_cast<std::size_t>(idle_calls) < idle_script.size()) idle_script[idle_calls]();
    ++idle_calls;
}

class Loop : public test::WindowKit {
protected:
    void SetUp() override {
        test::WindowKit::SetUp();
        idle_script.clear();
        idle_calls = 0;
        idle_saw_a_message = false;
        set_clock(2024, 3, 9, 10, 0, 0, 0);
        w = bound_window("LOOP");
        v = bound_window("OTHER");
        win::UpdateWindow(w->handle);
        win::UpdateWindow(v->handle);
    }
    void TearDown() override {
        SetonIDLECallBack(nullptr);
        test::WindowKit::TearDown();
        win::clock::set_real();
        win::clock::set_local_offset(std::nullopt);
    }
    static void set_clock(int y, int mo, int d, int h, int mi, int s, int ms) {
        win::SYSTEMTIME t{};
        t.wYear = static_cast<win::WORD>(y);
        t.wMonth = static_cast<win::WORD>(mo);
        t.wDay = static_cast<win::WORD>(d);
        t.wHour = static_cast<win::WORD>(h);
        t.wMinute = static_cast<win::WORD>(mi);
        t.wSecond = static_cast<win::WORD>(s);
        t.wMilliseconds = static_cast<win::WORD>(ms);
        win::FILETIME ft{};
        win::SystemTimeToFileTime(&t, &ft);
        win::clock::set_local_offset(0);
        win::clock::set_virtual(win::filetime_value(ft));
    }
    // Runs the loop step of window w with the options; answers its result.
    std::int16_t run(std::uint16_t options, std::uint16_t non_blocking = 0) {
        APPELDIFFERE r{}, nr{};
        FEN_nBoucleModale(w, options, non_blocking, &r);
        return RUN_nEtapeBoucleModale(w, &r, &nr, 0);
    }
    // The user messages and the idle calls, in order: "m0", "m1"... for the
    // messages kMsg + n to w, "i" for an idle call.
    static std::string trace() {
        std::string out;
        for (const test::Received& r : test::log) {
            if (r.msg == 0)
                out += "i ";
            else if (r.msg >= kMsg && r.msg < kMsg + 10)
                out += "m" + std::to_string(r.msg - kMsg) + " ";
        }
        return out;
    }
    FENCONTEXTE* w = nullptr;
    FENCONTEXTE* v = nullptr;
};

TEST_F(Loop, AnIdleCallBackInjectsAndEachMessageIsDispatchedInTheSamePass) {
    CHAMPOBJET* f = field(w, "F");
    EVT_bPosteEvenement(20, f);
    win::PostMessageA(w->handle, kMsg + 0, 0, 0);
    idle_script = {
        [&] { win::PostMessageA(w->handle, kMsg + 1, 0, 0); },
        [&] {
            win::PostMessageA(w->handle, kMsg + 2, 0, 0);
            win::PostMessageA(w->handle, kMsg + 2, 0, 0);
            win::PostMessageA(w->handle, kMsg + 3, 0, 0);
        },
    };
    SetonIDLECallBack(&idle);
    // The event is taken first: its step runs (the field has no code), then
    // the loop goes on.
    APPELDIFFERE r{};
    EXPECT_TRUE(FEN_nAppelleSynchrone(w, FEN_nBoucleModale(w, boucle::Evenements, 0, &r), win::TRUE, &r));
    // A message present is taken without an idle call; what a call injects
    // is dispatched before the next call; the pass that finds nothing ends.
    EXPECT_EQ(trace(), "m0 i m1 i m2 m2 m3 i ");
    EXPECT_EQ(idle_calls, 3);
    EXPECT_FALSE(idle_saw_a_message);
    EXPECT_EQ(EVT_nNbEvenements(), 0);
}

TEST_F(Loop, TheLoopIsAStepOfTheWindowsStack) {
    idle_script = {[&] { win::PostMessageA(w->handle, kMsg + 4, 0, 0); }};
    SetonIDLECallBack(&idle);
    APPELDIFFERE r{};
    EXPECT_TRUE(FEN_nAppelleSynchrone(w, FEN_nBoucleModale(w, boucle::Evenements, 0, &r), win::TRUE, &r));
    EXPECT_EQ(trace(), "i m4 i ");
    EXPECT_EQ(w->calls.count, 0);
}

TEST_F(Loop, QuitMessages) {
    struct Case {
        const char* what;
        bool idle_set;
        std::function<void(FENCONTEXTE*, FENCONTEXTE*)> post;
        int other_gets;       // WM_QUIT dispatched to the other window
        bool quit_left_after; // a quit is waiting for the loop outside
    } cases[] = {
        {"its own window's quit ends it (waiting)", false,
         [](FENCONTEXTE* w, FENCONTEXTE*) { win::PostMessageA(w->handle, win::WM_QUIT, 0, 0); }, 0, false},
        {"its own window's quit ends it (peeking)", true,
         [](FENCONTEXTE* w, FENCONTEXTE*) { win::PostMessageA(w->handle, win::WM_QUIT, 0, 0); }, 0, false},
        {"another window's quit is dispatched (waiting)", false,
         [](FENCONTEXTE* w, FENCONTEXTE* v) {
             win::PostMessageA(v->handle, win::WM_QUIT, 0, 0);
             win::PostMessageA(w->handle, win::WM_QUIT, 0, 0);
         },
         1, false},
        {"another window's quit is dispatched (peeking)", true,
         [](FENCONTEXTE*, FENCONTEXTE* v) { win::PostMessageA(v->handle, win::WM_QUIT, 0, 0); }, 1, false},
        {"the application's quit ends it and is posted again", false,
         [](FENCONTEXTE*, FENCONTEXTE*) { win::PostQuitMessage(7); }, 0, true},
        {"the application's quit ends it and is posted again (peeking)", true,
         [](FENCONTEXTE*, FENCONTEXTE*) { win::PostQuitMessage(7); }, 0, true},
    };
    for (const Case& c : cases) {
        test::log.clear();
        SetonIDLECallBack(c.idle_set ? &idle : nullptr);
        c.post(w, v);
        EXPECT_EQ(run(boucle::Evenements), pas::Fini) << c.what;
        EXPECT_EQ(received(v->handle, win::WM_QUIT), c.other_gets) << c.what;
        win::MSG m{};
        const bool quit = win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE) && m.message == win::WM_QUIT;
        EXPECT_EQ(quit, c.quit_left_after) << c.what;
        if (quit) {
            EXPECT_EQ(m.wParam, 7u) << c.what;
        }
    }
}

TEST_F(Loop, TheLoopEndsWhenItsWindowIsDestroyedByItsOwnMessage) {
    // The window, its fields, events and records go while the loop dispatches
    // the window's own message; nothing of it is used afterwards.
    CHAMPOBJET* f = field(w, "F");
    field(w, "F");
    const win::HWND h = w->handle;
    EVT_bPosteEvenement(20, f);
    EVT_bPosteEvenement(24, w);
    w->state &= ~etat::ChampsCrees; // its events wait while the loop runs
    test::actions[{h, kMsg + 5}] = [h] { win::DestroyWindow(h); };
    for (bool idle_set : {false, true}) {
        if (idle_set) {
            w = bound_window("LOOP2");
            test::actions[{w->handle, kMsg + 5}] = [h2 = w->handle] { win::DestroyWindow(h2); };
            idle_script = {[this] { win::PostMessageA(w->handle, kMsg + 5, 0, 0); }};
            SetonIDLECallBack(&idle);
        } else {
            win::PostMessageA(h, kMsg + 5, 0, 0);
        }
        APPELDIFFERE r{};
        FENCONTEXTE* gone = w;
        // The window current before the run outlives it.
        FEN_nSetIndexCourant(table(), v->table_index);
        EXPECT_TRUE(FEN_nAppelleSynchrone(w, FEN_nBoucleModale(w, boucle::Evenements, 0, &r), win::FALSE, &r));
        EXPECT_FALSE(FEN_bEstValide(table(), gone));
    }
    EXPECT_FALSE(win::IsWindow(h));
    EXPECT_EQ(EVT_nNbEvenements(), 0);
    EXPECT_EQ(FEN_pTrouveCle(table(), h), nullptr);
}

TEST_F(Loop, MultitacheWaitsTheAskedTimeOnTheVirtualClock) {
    struct Case {
        const char* what;
        int h, mi, s, ms;
        std::uint32_t hundredths;
    } cases[] = {
        {"in the day", 10, 0, 0, 0, 50},
        {"across midnight", 23, 59, 59, 700, 100},
        {"no time", 12, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        set_clock(2024, 3, 9, c.h, c.mi, c.s, c.ms);
        const win::DWORD start = win::GetTickCount();
        APPELDIFFERE r{};
        const std::int16_t fill = FEN_nMultitache(w, w, c.hundredths, 0, 0, 0, &r);
        EXPECT_TRUE(FEN_nAppelleSynchrone(w, fill, win::FALSE, &r)) << c.what;
        const win::DWORD waited = win::GetTickCount() - start;
        EXPECT_GT(waited, c.hundredths * 10) << c.what;
        EXPECT_LE(waited, c.hundredths * 10 + 20) << c.what;
        EXPECT_EQ(w->state & (etat::Multitache | etat::MultitacheSansEvenements), 0u) << c.what;
    }
    win::SYSTEMTIME now{};
    win::GetLocalTime(&now);
    EXPECT_EQ(now.wHour, 12);
}

TEST_F(Loop, MultitacheTakesEventsMeanwhileUnlessAsked) {
    CHAMPOBJET* f = field(w, "F");
    for (std::uint16_t a : {0, 1}) {
        EVT_vVideFile();
        EVT_bPosteEvenement(20, f);
        APPELDIFFERE r{};
        FEN_nAppelleSynchrone(w, FEN_nMultitache(w, w, 5, a, 0, 0, &r), win::FALSE, &r);
        // Its own activation is posted first and waits (the loop filters
        // activation and focus events); the field's event is taken, unless
        // a asks for no events at all.
        EXPECT_EQ(EVT_nNbEvenements(), a ? 2 : 1) << a;
        EXPECT_EQ(EVT_bCodeEnAttente(20) != 0, a != 0) << a;
        EXPECT_TRUE(EVT_bCodeEnAttente(24)) << a;
    }
}

TEST_F(Loop, ALoopThatWouldWaitOrPollForEverIsReported) {
    struct Case {
        std::uint16_t non_blocking;
        const char* text;
    } cases[] = {
        {0, "GetMessage would wait forever"},
        {1, "PeekMessage polls for ever"},
    };
    win::backend::set_poll_budget(2000);
    for (const Case& c : cases) {
        std::string text;
        try {
            run(boucle::Evenements, c.non_blocking);
        } catch (const win::ProcessExit& e) {
            text = e.text;
        }
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

} // namespace
