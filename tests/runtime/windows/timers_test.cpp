// The language timers on the virtual clock: ids and replacement, ending with
// and without an id, tick timers run by their runner and never twice at
// once, system timers run by their Windows timer, a timer replaced or its
// window closed from inside its own procedure, the language functions, and
// the automatic closing of message boxes.
#include "kit.h"

#include "support/test_libs.h"

#include "foundation/message_pump.h"
#include "language/registry/library_registry.h"
#include "language/vm/procedures_by_name.h"
#include "layer/backend.h"
#include "layer/drive_map.h"
#include "win/module.h"
#include "win/time.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/description_library.h"
#include "windows/event_hooks.h"
#include "windows/pending.h"
#include "windows/resumable_calls.h"
#include "windows/timers.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace qx::test {
namespace {


// A procedure of the window that notes `tag`, then runs `then`.
std::string procedure(const std::string& name, const std::string& tag,
                      const std::string& then = "") {
    // The text is unescaped twice: C++ turns each doubled backslash into one, then the TOML string
    // turns the remaining escapes into line breaks and quotes. Code passed in `then` must
    // therefore carry the same double escaping. Call 13:1 writes its string to the trace followed
    // by the window name, so tag T reads back as "T:CLOCK;".
    return "[[procedure]]\nlisting = \".proc " + name + "\\n.notfunc\\nPUSHSTR \\\"" + tag +
           "\\\"\\nCALLF 13:1, 1\\n" + then + "END\\n.end\\n\"\n";
}

// Answers no box, so that time runs on to the next timer.
struct Waiting : win::backend::InputDriver {
    win::backend::DriverStep next() override { return win::backend::DriverStep::Wait; }
};

// Each test gets a window CLOCK whose procedures leave a trace. Tests create timers straight from
// C++ with make(), or let a procedure create them through the language calls, then move the
// virtual clock and compare the trace and the timer list with what they expect.
class Timers : public DriveKit {
protected:
    void SetUp() override {
        DriveKit::SetUp();
        // The clock turns virtual before the window or any timer exists, so every due time is
        // counted on the clock that the tests advance.
        win::clock::set_virtual(win::filetime_from_unix_ns(1700000000000000000LL));
        // Arguments are pushed in order: procedure name, interval in hundredths of a second, id.
        // SELF thus asks 3:115 for itself every 5 hundredths under id 1, which becomes a 50 ms
        // tick timer; SYSSELF does the same through 3:145 for a system timer. ENDME and ENDSYS
        // call the ending functions without arguments and trace the returned id.
        toml =
            std::string("[window]\nname = \"CLOCK\"\n") + procedure("TICK", "T") +
            procedure(
                "SELF", "S",
                "PUSHSTR \\\"SELF\\\"\\nPUSHI32 5\\nPUSHI32 1\\nCALLF 3:115, 3\\nNORESULT\\n") +
            procedure(
                "SYSSELF", "Y",
                "PUSHSTR \\\"SYSSELF\\\"\\nPUSHI32 5\\nPUSHI32 1\\nCALLF 3:145, 3\\nNORESULT\\n") +
            procedure("ENDME", "E", "CALLF 3:116, 0\\nRESULT\\nCALLF 13:1, 1\\n") +
            procedure("ENDSYS", "Z", "CALLF 3:146, 0\\nRESULT\\nCALLF 13:1, 1\\n") +
            procedure("KILL", "K", "CALLF 13:3, 0\\n") +
            procedure(
                "MAKE", "M",
                "PUSHSTR \\\"TICK\\\"\\nPUSHI32 100\\nPUSHI32 5\\nCALLF 3:115, 3\\nRESULT\\nCALLF "
                "13:1, 1\\n"
                "PUSHSTR \\\"NOWHERE\\\"\\nPUSHI32 100\\nCALLF 3:115, 2\\nRESULT\\nCALLF 13:1, 1\\n"
                "CALLF 3:115, 0\\nRESULT\\nCALLF 13:1, 1\\n");
        win::modules::set_search_directories({::test::test_lib_dir()});
        int error = 0;
        TraceLibrary lib;
        ASSERT_TRUE(load_trace_library(&lib, &error)) << error;
        trace = lib.log;
        clear = lib.clear;
        open_clock();
        ASSERT_TRUE(clock_window);
        // Drops whatever opening the window traced, so that a test compares only its own runs.
        clear();
    }
    // The description stays in `toml` so that a test whose window was destroyed can open it again.
    void open_clock() { clock_window = open_described(dir.string(), "CLOCK", toml); }
    void TearDown() override {
        win::backend::set_input_driver(nullptr);
        TIMER_SetFermetureAuto(win::FALSE, 0);
        DriveKit::TearDown();
        win::modules::set_search_directories({});
        win::clock::set_real();
    }

    // A tick timer (or a system one) of the window running the procedure.
    std::int16_t make(const char* name, std::int16_t id, std::uint32_t ms, bool system = false) {
        TIMERLANGAGE q{};
        q.id = id;
        q.interval = ms;
        q.procedure = VM_pTrouveProcedureFenetre(clock_window, name);
        EXPECT_TRUE(q.procedure) << name;
        // The window owns the timer: closing it takes its timers along. A zero timer_window marks
        // a tick timer, a non-zero one a system timer.
        q.window = clock_window;
        q.timer_window = system ? TIMER_hGetFenetre() : 0;
        return TIMER_nCree(&q);
    }
    // The records of an id, ending ones included.
    static int records(std::int16_t id) {
        int n = 0;
        // The list is circular around a head that is no timer itself, so the walk starts after the
        // head and stops on reaching it again. Unlike TIMER_pChercheId, it also sees timers that
        // have ended but are not yet removed.
        for (TIMERLANGAGE* t = TIMER_pTete()->next; t != TIMER_pTete(); t = t->next)
            n += t->id == id;
        return n;
    }
    // One pass of the tick-timer runner, run to its end; FALSE when the
    // window went away meanwhile.
    bool run_ticks() {
        APPELDIFFERE r{};
        // The first call yields a step result and fills `r` with the continuation, which
        // FEN_nAppelleSynchrone then drives to completion. With nothing due the pass still returns
        // true.
        return FEN_nAppelleSynchrone(clock_window, TIMER_nAppelleProcedure(clock_window, &r),
                                     win::TRUE, &r);
    }
    // Lets the clock run `ms` while dispatching what comes.
    static void pump(std::uint32_t ms) {
        // Small steps matter because Windows merges pending timer messages: one jump of 350 ms
        // could deliver a single message where three periods passed. The time is rounded up to
        // whole steps, so 25 would advance 30 ms.
        for (std::uint32_t t = 0; t < ms; t += 10) {
            win::clock::advance(10);
            win::MSG m{};
            while (win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE))
                win::DispatchMessageA(&m);
        }
    }

    std::string toml;
    // Dangles once a procedure has destroyed the window; check it with FEN_bEstValide before use.
    FENCONTEXTE* clock_window = nullptr;
    const char* (*trace)() = nullptr;
    void (*clear)() = nullptr;
};

TEST_F(Timers, IdsStartAtOneAndAnIdGivenReplacesItsTimer) {
    EXPECT_EQ(make("TICK", 1, 100), 1);
    EXPECT_EQ(make("TICK", 2, 100), 2);
    EXPECT_EQ(make("TICK", 4, 100), 4);
    EXPECT_EQ(make("TICK", 0, 100), 3) << "the first free id";
    EXPECT_EQ(make("TICK", 0, 100), 5);
    EXPECT_EQ(make("TICK", 2, 700), 2) << "replaced";
    EXPECT_EQ(records(2), 1);
    EXPECT_EQ(TIMER_pChercheId(2)->interval, 700u);
    EXPECT_EQ(TIMER_pTete()->previous, TIMER_pChercheId(2)) << "the new record goes last";
    EXPECT_EQ(make("TICK", 6, 100, true), 6) << "a system timer";

    // The rows run in order and build on each other: 4 ends once, then gives 0 like the unknown 9.
    // Id 0 with no timer running ends timer 1, and a second time gives 0 although 2, 3 and 5 are
    // still there.
    const struct {
        std::int16_t id;
        bool system;
        std::int16_t ended;
    } ends[] = {{4, false, 4}, {4, false, 0}, {9, false, 0},
                {0, false, 1}, {0, false, 0}, {6, true, 6}};
    for (const auto& e : ends)
        EXPECT_EQ(TIMER_bFin(e.id, e.system), e.ended) << e.id;
    EXPECT_FALSE(TIMER_pChercheId(1)) << "an ended timer is no longer found";
    EXPECT_EQ(make("TICK", 0, 100), 1) << "its id is free again";
}

TEST_F(Timers, TickTimersRunWhenDueAndNeverTwiceAtOnce) {
    EXPECT_FALSE(TIMER_bExisteTick());
    ASSERT_EQ(make("TICK", 1, 50), 1);
    EXPECT_TRUE(TIMER_bExisteTick());
    win::clock::advance(49);
    EXPECT_FALSE(TIMER_bMarqueEchus());
    win::clock::advance(1);
    // This call does more than ask: it marks the timers whose time has come, and the runner picks
    // up only marked ones.
    ASSERT_TRUE(TIMER_bMarqueEchus());

    // The runner stops at the procedure's start, then the clock goes on.
    APPELDIFFERE runner{};
    ASSERT_EQ(TIMER_nAppelleProcedure(clock_window, &runner), pas::SousEtape);
    APPELDIFFERE run{};
    // The first step puts the timer in the running state and hands the procedure's own
    // continuation to `run`, without executing any of it yet. That is why the trace is still empty
    // below.
    ASSERT_EQ(runner.step(clock_window, &runner, &run, 0), pas::SousEtape);
    EXPECT_EQ(TIMER_pChercheId(1)->state, etat_timer::EnCours);
    EXPECT_EQ(TIMER_pChercheActif(win::FALSE), TIMER_pChercheId(1));
    EXPECT_FALSE(TIMER_pChercheActif(win::TRUE));
    win::clock::advance(500);
    EXPECT_FALSE(TIMER_bMarqueEchus()) << "a running timer is not due again";
    EXPECT_TRUE(run_ticks());
    EXPECT_STREQ(trace(), "") << "a second pass runs nothing meanwhile";

    ASSERT_TRUE(FEN_nAppelleSynchrone(clock_window, pas::SousEtape, win::TRUE, &run));
    EXPECT_STREQ(trace(), "T:CLOCK;");
    APPELDIFFERE none{};
    // Passing Fini back tells the runner that the procedure is over. It returns the timer to
    // waiting and, with no other timer due, finishes too.
    EXPECT_EQ(runner.step(clock_window, &runner, &none, pas::Fini), pas::Fini);
    EXPECT_EQ(TIMER_pChercheId(1)->state, etat_timer::Attente);
    win::clock::advance(50);
    EXPECT_TRUE(TIMER_bMarqueEchus()) << "due again one interval after it became due";
}

TEST_F(Timers, SystemTimersRunOnTheirWindowsTimer) {
    ASSERT_EQ(make("TICK", 3, 100, true), 3);
    EXPECT_FALSE(TIMER_bExisteTick());
    EXPECT_FALSE(TIMER_bMarqueEchus()) << "not a tick timer";
    // Periods end at 100, 200 and 300 ms, hence three runs; the fourth would need 400.
    pump(350);
    EXPECT_STREQ(trace(), "T:CLOCK;T:CLOCK;T:CLOCK;");
    EXPECT_EQ(TIMER_bFin(3, win::TRUE), 3);
    clear();
    pump(300);
    EXPECT_STREQ(trace(), "") << "ended";
}

// The procedure ends its own timer without an id, replaces it by a new
// timer of its id, or destroys the window it runs on: the running record is
// freed after its run (the sanitiser build sees any use after free).
TEST_F(Timers, ATimerEndedReplacedOrClosedFromItsOwnProcedureGoesAfterItsRun) {
    const struct {
        const char* procedure;
        bool system;
        const char* noted;
        int left; // records of id 1 afterwards
    } cases[] = {
        {"ENDME", false, "E:CLOCK;1:CLOCK;", 0}, {"ENDSYS", true, "Z:CLOCK;1:CLOCK;", 0},
        {"SELF", false, "S:CLOCK;", 1},          {"SYSSELF", true, "Y:CLOCK;", 1},
        {"KILL", false, "K:CLOCK;destroy;", 0},  {"KILL", true, "K:CLOCK;destroy;", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        // The KILL rows destroy the window, so the row after the first one needs a new window. The
        // pointer is only looked up in the table here, not followed.
        if (!FEN_bEstValide(table(), clock_window)) open_clock();
        ASSERT_TRUE(clock_window);
        clear();
        // Its 60 seconds never elapse here; it is there to show whether closing the window also
        // removes timers that were not running.
        ASSERT_EQ(make("TICK", 7, 60000), 7) << "another timer of the window";
        ASSERT_EQ(make(c.procedure, 1, 20, c.system), 1);
        // Set again for each row, since a reopened window may have another handle.
        std::int32_t handle = static_cast<std::int32_t>(std::uintptr_t(clock_window->handle));
        std::memcpy(EVT_pVariable(eve::HWnd), &handle, sizeof handle);
        if (c.system) {
            pump(20);
        } else {
            win::clock::advance(20);
            ASSERT_TRUE(TIMER_bMarqueEchus());
            // Only KILL makes the pass report that the window is gone.
            EXPECT_EQ(run_ticks(), std::strcmp(c.procedure, "KILL") != 0);
        }
        EXPECT_STREQ(trace(), c.noted);
        // For SELF and SYSSELF a count of 1 means that the old record was freed and just the
        // replacement remains.
        EXPECT_EQ(records(1), c.left);
        if (c.left) {
            const TIMERLANGAGE* t = TIMER_pChercheId(1);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->interval, 50u) << "the new timer";
            EXPECT_EQ(t->state, etat_timer::Attente);
            EXPECT_EQ(t->timer_window != 0, c.system);
        }
        if (!FEN_bEstValide(table(), clock_window)) {
            EXPECT_EQ(records(7), 0) << "the closed window's timers went";
            continue;
        }
        // Ending only flags a record; the runner pass below takes it out, so the next row starts
        // without leftovers. For ENDME and ENDSYS timer 1 is already gone and the call changes
        // nothing.
        TIMER_bFin(1, c.system);
        TIMER_bFin(7, win::FALSE);
        run_ticks(); // removes the ended timers
    }
}

TEST_F(Timers, TheLanguageFunctionsMakeTimersInHundredths) {
    ASSERT_EQ(make("MAKE", 1, 10), 1);
    win::clock::advance(10);
    ASSERT_TRUE(TIMER_bMarqueEchus());
    EXPECT_TRUE(run_ticks());
    // Timer 5 made, 3 for a procedure not found, then the running timer.
    EXPECT_STREQ(trace(), "M:CLOCK;5:CLOCK;3:CLOCK;1:CLOCK;");
    ASSERT_TRUE(TIMER_pChercheId(5));
    // 100 hundredths make 1000 ms.
    EXPECT_EQ(TIMER_pChercheId(5)->interval, 1000u);
    EXPECT_EQ(TIMER_pChercheId(5)->timer_window, 0u) << "a tick timer";
    // The traced 3 is a result code and not an id: with 1 and 5 in use, the first free id would
    // have been 2.
    EXPECT_EQ(records(3), 0);
}

TEST_F(Timers, OnlyABoxWithJustAnOkButtonClosesAfterTheDelay) {
    win::backend::set_input_driver(std::make_shared<Waiting>());
    // The idle limit lies well above the 3000 ms delay, so automatic closing comes first where it
    // applies; the other boxes wait until the limit gives them the default answer.
    win::backend::set_idle_limit(10000);
    TIMER_SetFermetureAuto(win::TRUE, 3000);
    const struct {
        win::UINT flags;
        bool menu_loop;
        win::msgbox::AnsweredBy how;
    } cases[] = {
        {win::MB_OK, false, win::msgbox::AnsweredBy::Close},
        {win::MB_YESNO, false, win::msgbox::AnsweredBy::Default},
        {win::MB_OK, true, win::msgbox::AnsweredBy::Default},
    };
    for (const auto& c : cases) {
        win::msgbox::clear_journal();
        // Opens a bracket that TIMER_FinFermetureAuto must close after the box. Inside it even a
        // box with only OK is left to the idle limit.
        if (c.menu_loop) TIMER_bDebutFermetureAuto(win::FALSE);
        const win::DWORD start = win::GetTickCount();
        UTIL_nMessageBox("Saved.", "Clock", c.flags);
        const win::DWORD elapsed = win::GetTickCount() - start;
        if (c.menu_loop) TIMER_FinFermetureAuto();
        ASSERT_EQ(win::msgbox::journal().size(), 1u);
        EXPECT_EQ(win::msgbox::journal()[0].answered, c.how) << c.flags;
        if (c.how == win::msgbox::AnsweredBy::Close) {
            EXPECT_GE(elapsed, 3000u);
            EXPECT_LE(elapsed, 3100u) << "at the closing timer's resolution";
        }
    }
    // TearDown resets the driver and the automatic closing, but the idle limit has to be put back
    // here for later tests.
    win::backend::set_idle_limit(600000);
}

} // namespace
} // namespace qx::test
