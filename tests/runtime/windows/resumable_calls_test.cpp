// Resumable calls: every step return code and chaining mode as the runner
// treats them, the limits of a record and of a stack, and runs to
// completion under a stop mark.
#include "kit.h"

#include "win/input.h"
#include "windows/pending_events.h"
#include "windows/resumable_calls.h"
#include "windows/window_steps.h"
#include "windows/window_table.h"

#include <map>
#include <string>

namespace {

using namespace qx;

// Scripted steps: each step id answers its codes in turn (the last one
// again), and fills the new record through its filler when it answers 2, 3
// or 8. Every call is logged as "window:id/previous".
struct Script {
    // Needed by the map, whose operator[] makes an empty script for an id it does not hold yet.
    Script() = default;
    Script(std::vector<std::int16_t> c, std::function<void(APPELDIFFERE*)> f = {})
        : codes(std::move(c)), fill(std::move(f)) {}
    std::vector<std::int16_t> codes;
    std::function<void(APPELDIFFERE*)> fill;
};
// These three are globals because a step is a plain function pointer and can carry no state of its
// own. They outlive a test, so the fixture empties them.
std::map<std::uint32_t, Script> scripts;
std::map<const FENCONTEXTE*, std::string> names;
std::string calls;

// The one step function behind every record. The record's argument says which script it plays and
// its state counts the calls already made. Ids are logged as letters from A, so 0 is A and 25 is
// Z. An id that is run must have a script with at least one code.
std::int16_t scripted(FENCONTEXTE* w, APPELDIFFERE* r, APPELDIFFERE* nr, std::int16_t previous) {
    calls += (calls.empty() ? "" : " ") + names[w] + ":" + static_cast<char>('A' + r->argument) + "/" +
             std::to_string(previous);
    Script& s = scripts[r->argument];
    // The index stops at the last code: with {1, 1, 3} the states 0, 1 and 2 give 1, 1 and 3, and
    // a later call gives 3 again.
    const std::int16_t code = s.codes[std::min<std::size_t>(r->state, s.codes.size() - 1)];
    // Counting in the record rather than in the script lets a step go on where it was after its
    // sub-steps, and starts each new record from its first code.
    ++r->state;
    if ((code == 2 || code == 3 || code == 8) && s.fill) s.fill(nr);
    return code;
}

// A record ready to be pushed, without frame or chaining. It starts from zeroes, so its script
// begins at the first code.
APPELDIFFERE record(FENCONTEXTE* target, std::uint32_t id) {
    APPELDIFFERE r{};
    FEN_nPrepareAppel(&r, target, &scripted, 0, nullptr, 0, id, win::FALSE);
    return r;
}

// A filler of a sub-call of step id on the target (null: none given), with
// chaining on or off.
std::function<void(APPELDIFFERE*)> sub(std::uint32_t id, FENCONTEXTE* target = nullptr, bool chain = false,
                                       std::uint16_t mode = appel::Simple) {
    // Captured by value, since the filler is kept in a script and called long after sub has
    // returned.
    return [=](APPELDIFFERE* nr) {
        FEN_nPrepareAppel(nr, target, &scripted, 0, nullptr, 0, id, chain ? win::TRUE : win::FALSE);
        // Set after the preparation, because FEN_nPrepareAppel picks a kind itself from the
        // chaining flag.
        if (mode != appel::Simple) FEN_vSetModeAppel(nr, mode, nullptr);
    };
}

class Calls : public test::WindowKit {
protected:
    void SetUp() override {
        test::WindowKit::SetUp();
        scripts.clear();
        names.clear();
        calls.clear();
        w = bound_window("W", nullptr, false);
        v = bound_window("V", nullptr, false);
        names[w] = "W";
        names[v] = "V";
        // A step run without a window shows as "-" in the log instead of an empty name.
        names[nullptr] = "-";
    }
    FENCONTEXTE* w = nullptr;
    FENCONTEXTE* v = nullptr;
};

// Each case pushes step A on W, runs the stack once and compares the answer, the log, the records
// left on both windows and the suspension flag. The synchronous flag matters for codes 1 and 7,
// which go on at once in one mode and hand back in the other.
TEST_F(Calls, TheRunnerActsOnEveryReturnCode) {
    struct Case {
        const char* what;
        std::map<std::uint32_t, Script> scripts;
        bool synchronous;
        std::int16_t answer;
        const char* calls;
        int left_on_w, left_on_v;
        bool suspended_w;
    };
    // In a script the first list holds the codes and the second item the filler. Taking the stop
    // mark case: A answers 2 and B is put above it with a mark; B answers 3, the run meets the
    // mark and answers 3, and A stays as the one record left on W.
    const Case cases[] = {
        {"3: finished", {{0, {{3}}}}, true, 0, "W:A/0", 0, 0, false},
        {"1 synchronous: called again at once", {{0, {{1, 1, 3}}}}, true, 0, "W:A/0 W:A/1 W:A/1", 0, 0, false},
        {"1 not synchronous: pushed back, suspended, the run stops", {{0, {{1, 3}}}}, false, 1, "W:A/0", 1, 0,
         true},
        {"2 with no target: the sub-step runs on the runner's window, then the caller",
         {{0, {{2, 3}, sub(1)}}, {1, {{3}}}},
         true, 0, "W:A/0 W:B/0 W:A/0", 0, 0, false},
        {"2 with a stop mark under the callee: the run ends after it",
         {{0, {{2, 3}, sub(1, nullptr, false, appel::AvecMarque)}}, {1, {{3}}}},
         true, 3, "W:A/0 W:B/0", 1, 0, false},
        {"2 for another window, chained: the runner goes there and comes back",
         {{0, {{2, 3}, sub(1, v, true)}}, {1, {{3}}}},
         true, 0, "W:A/0 V:B/0 W:A/0", 0, 0, false},
        {"2 for another window, not chained: the caller waits on its window",
         {{0, {{2, 3}, sub(1, v, false)}}, {1, {{3}}}},
         true, 0, "W:A/0 V:B/0", 1, 0, false},
        {"3 with a chaining mode pushes the mark it asks for",
         {{0, {{3}, sub(1, nullptr, false, appel::AvecMarque)}}},
         true, 3, "W:A/0", 0, 0, false},
        {"6: the next record gets 6", {{0, {{2, 3}, sub(1)}}, {1, {{6}}}}, true, 0, "W:A/0 W:B/0 W:A/6", 0, 0,
         false},
        {"7 synchronous: the run goes on", {{0, {{2, 3}, sub(1)}}, {1, {{7}}}}, true, 0, "W:A/0 W:B/0 W:A/0", 0,
         0, false},
        {"7 not synchronous: suspended, the loop may run", {{0, {{2, 3}, sub(1)}}, {1, {{7}}}}, false, 7,
         "W:A/0 W:B/0", 1, 0, true},
        {"8: replaced by the sub-step", {{0, {{8, 3}, sub(1)}}, {1, {{3}}}}, true, 0, "W:A/0 W:B/0", 0, 0,
         false},
        {"5: abort at once", {{0, {{2, 3}, sub(1)}}, {1, {{5}}}}, true, 4, "W:A/0 W:B/0", 1, 0, false},
        {"an unknown code aborts", {{0, {{2, 3}, sub(1)}}, {1, {{9}}}}, true, 4, "W:A/0 W:B/0", 1, 0, false},
    };
    for (const Case& c : cases) {
        scripts = c.scripts;
        calls.clear();
        // A case may leave records and a suspension behind, as the one with code 1 not synchronous
        // does. Both stacks are made anew and the flag is cleared, or the next case would count
        // them as its own.
        w->state &= ~etat::AppelsSuspendus;
        FEN_vPurgeAppels(&w->calls);
        FEN_bCreePile(&w->calls);
        FEN_vPurgeAppels(&v->calls);
        FEN_bCreePile(&v->calls);
        // Chaining is decided against the current window, and a case that went to V may have
        // changed it.
        FEN_nSetIndexCourant(table(), w->table_index);
        const APPELDIFFERE r = record(w, 0);
        ASSERT_TRUE(FEN_bEmpileAppel(w, &r));
        EXPECT_EQ(FEN_nDerouleAppels(w, c.synchronous ? win::TRUE : win::FALSE), c.answer) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(w->calls.count, c.left_on_w) << c.what;
        EXPECT_EQ(v->calls.count, c.left_on_v) << c.what;
        EXPECT_EQ(FEN_bGetIndicateurAppel(w) != 0, c.suspended_w) << c.what;
    }
}

// A failing record is dropped and the rest of its window's stack is not run. Control passes to the
// window with the focus, whose top record receives 4 as its previous code.
TEST_F(Calls, AFailureHandsTheRunToTheFocusWindow) {
    scripts = {{0, {{4}}}, {1, {{3}}}, {2, {{3}}}};
    const APPELDIFFERE below = record(w, 1);
    const APPELDIFFERE failing = record(w, 0);
    const APPELDIFFERE on_v = record(v, 2);
    FEN_bEmpileAppel(w, &below);
    FEN_bEmpileAppel(w, &failing);
    FEN_bEmpileAppel(v, &on_v);
    // V is chosen by the focus alone; the run itself is started on W.
    win::SetFocus(v->handle);
    EXPECT_EQ(FEN_nDerouleAppels(w, win::TRUE), 0);
    // The record under the failed one waits; the focus window's runs with 4.
    EXPECT_EQ(calls, "W:A/0 V:C/4");
    EXPECT_EQ(w->calls.count, 1);
}

TEST_F(Calls, AnEmptyStackAnswers0) {
    EXPECT_EQ(FEN_nDerouleAppels(w, win::TRUE), 0);
    EXPECT_EQ(calls, "");
}

// The trace: A calls B on V; B calls C, which answers 1 and is called again at once; B goes on and
// calls D; B then ends, and A ends after it.
TEST_F(Calls, RunToCompletionStopsAtItsMarkUnderNestedSubSteps) {
    // A calls B on another window, B calls C and D on its own; a record left
    // below the run must not run.
    scripts = {{0, {{2, 3}, sub(1, v, true)}},
               {1, {{2, 2, 3}, [](APPELDIFFERE* nr) {
                        // Even counts give step 2 (C) and odd ones step 3 (D). B asks twice in a
                        // run, so the count is even again afterwards and a repeated run of the
                        // test sees the same order.
                        static int n = 0;
                        sub(static_cast<std::uint32_t>(2 + (n++ % 2)))(nr);
                    }}},
               {2, {{1, 3}}},
               {3, {{3}}},
               {25, {{3}}}};
    // Id 25 would show as Z in the log, so a run that went past its mark could not be missed.
    const APPELDIFFERE untouched = record(w, 25);
    FEN_bEmpileAppel(w, &untouched);
    FEN_nSetIndexCourant(table(), w->table_index);
    APPELDIFFERE r = record(w, 0);
    // The 2 is the code a caller gets from preparing a record; the run takes it together with the
    // record it goes with.
    EXPECT_TRUE(FEN_nAppelleSynchrone(w, 2, win::TRUE, &r));
    EXPECT_EQ(calls, "W:A/0 V:B/0 V:C/0 V:C/1 V:B/0 V:D/0 V:B/0 W:A/0");
    EXPECT_EQ(w->calls.count, 1);
    EXPECT_EQ(v->calls.count, 0);
    EXPECT_EQ(w->calls.records[0].argument, 25u);
    EXPECT_EQ(w->state & etat::AppelSynchrone, 0u);
    // The mark that bounds the run does not stay in the caller's record.
    EXPECT_EQ(r.kind, appel::Simple);
    // The window current before the run is current again.
    EXPECT_EQ(FEN_nGetIndexCourant(table()), w->table_index);
}

// The first run fails through its step, which answers 5. The second is given 4 as its starting
// code, the answer of a preparation that was refused.
TEST_F(Calls, AFailedRunToCompletionAnswersFalse) {
    scripts = {{0, {{5}}}};
    APPELDIFFERE r = record(w, 0);
    EXPECT_FALSE(FEN_nAppelleSynchrone(w, 2, win::FALSE, &r));
    EXPECT_FALSE(FEN_nAppelleSynchrone(w, 4, win::FALSE, &r));
}

TEST_F(Calls, FrameAndStackLimits) {
    APPELDIFFERE r{};
    // One byte longer than a record can take, so the refused size still describes a real array.
    std::uint8_t frame[27] = {1, 2, 3};
    EXPECT_EQ(FEN_nPrepareAppel(&r, w, &scripted, 0, frame, 26, 0, win::FALSE), 2);
    EXPECT_EQ(r.frame[2], 3);
    win::msgbox::clear_journal();
    // 26 bytes fit and 27 do not: the refusal answers 4 instead of 2 and shows a box.
    EXPECT_EQ(FEN_nPrepareAppel(&r, w, &scripted, 0, frame, 27, 0, win::FALSE), 4);
    // The literal is split after \xe9 because the "c" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    EXPECT_EQ(qxtest::boxes_with("Param\xe8tre de pile d'ex\xe9" "cution trop grand"), 1);

    for (int i = 0; i < 1420; ++i) ASSERT_TRUE(FEN_bEmpileAppel(w, &r)) << i;
    EXPECT_EQ(w->calls.capacity, 1420);
    // The 1420 pushes before this one all succeed; the next is refused with a box, and the count
    // stays where it was.
    EXPECT_FALSE(FEN_bEmpileAppel(w, &r));
    EXPECT_EQ(qxtest::boxes_with("Pile d'ex\xe9" "cution satur\xe9" "e"), 1);
    EXPECT_EQ(w->calls.count, 1420);
}

TEST_F(Calls, ChainingIsSetOnlyForAnotherWindow) {
    FEN_nSetIndexCourant(table(), w->table_index);
    APPELDIFFERE r{};
    // The target is the current window, so the request to chain is ignored. For V, the same
    // request records W as the window to come back to.
    FEN_nPrepareAppel(&r, w, &scripted, 0, nullptr, 0, 0, win::TRUE);
    EXPECT_EQ(r.kind, appel::Simple);
    FEN_nPrepareAppel(&r, v, &scripted, 0, nullptr, 0, 0, win::TRUE);
    EXPECT_EQ(r.kind, appel::AvecRetour);
    EXPECT_EQ(r.chained, w);
    EXPECT_EQ(FEN_vSetModeAppel(&r, 3, nullptr), 0);
    EXPECT_EQ(r.kind, 3);
}

} // namespace

namespace {

using namespace qx;

class Steps : public test::WindowKit {};

TEST_F(Steps, ResetAndReinitialisationRunToTheirEnd) {
    FENCONTEXTE* w = bound_window("STEPS");
    APPELDIFFERE r{};
    // A window without fields ends at once; with fields the walk goes round
    // its ring to the end.
    EXPECT_TRUE(FEN_nAppelleSynchrone(w, FEN_nRazFenetre(w, 0, 0, 0, &r), win::FALSE, &r));
    field(w, "A");
    field(w, "B");
    EXPECT_TRUE(FEN_nAppelleSynchrone(w, FEN_nRazFenetre(w, 1, 0, 0, &r), win::FALSE, &r));
    EXPECT_EQ(FEN_nRazFenetre(nullptr, 0, 0, 0, &r), pas::Fini);

    // A re-initialisation walks the ring again: it ends with the window
    // marked initialised and posts no activation or focus event.
    w->state |= etat::Initialisation | etat::Bit27;
    // Both state bits were set by hand just above; the run must clear Bit27 and leave
    // Initialisation set.
    EXPECT_TRUE(FEN_nAppelleSynchrone(w, FEN_nInitFenetre(w, 1, 0, 0, &r), win::FALSE, &r));
    EXPECT_EQ(w->state & etat::Bit27, 0u);
    EXPECT_NE(w->state & etat::Initialisation, 0u);
    EVENEMENT list[8];
    // The zero shows that no event was queued at all, not merely none of the two kinds named
    // above.
    EXPECT_EQ(EVT_nListeEvenements(list, 8), 0);
    EXPECT_EQ(w->calls.count, 0);
}

} // namespace
