// Procedures called by name (CALLN): what a call site found is used again only
// while it is still what the finder would answer: a block replaced, removed or
// newly loaded, another finder, another calling context or a host's notice
// that its procedures changed make the next call ask again.
#include "kit.h"

#include <string>

namespace qx::test {
namespace {

// Each test runs with both forms of a call: CALLN with no argument, and the
// reserve, one 32-bit argument and CALLN that the run loop takes as one.
struct Form {
    const char* name;
    const char* call; // G's call, its result on the stack
    const char* parameter; // G's declaration of it
};
const Form kForms[] = {
    {"no argument", " RES.RESERVE\n CALLN G, 0\n", ""},
    {"one argument reserved", " RES.RESERVE\n PUSHI32 1\n CALLN G, 1\n", " .param N i32\n"},
};

// MAIN calls G three times and returns the sum of what G returned.
std::string main_of(const Form& f) {
    return std::string(".proc MAIN\n .byname G nostore\n .local S i32\n .local I i32\n"
                       " PUSHI32 0\n ST.I32 S\n PUSHI32 1\n ST.I32 I\n"
                       "TOP:\n PUSHI32 3\n FOR.TEST.I32 I, 1, DONE\n"
                       " LD.I32 S\n") +
           f.call + " ADD\n ST.I32 S\n FOR.STEP.I32 I, 1, TOP\nDONE:\n LD.I32 S\n RETVAL\n END\n.end\n";
}

std::string g_returning(const Form& f, int v) {
    return std::string(".proc G\n") + f.parameter + " PUSHI32 " + std::to_string(v) + "\n RETVAL\n END\n.end\n";
}
std::string ten(const Form& f) {
    return std::string(".proc TEN\n") + f.parameter + " PUSHI32 10\n RETVAL\n END\n.end\n";
}

// MAIN2 calls G, then FLIP (which returns 0), then G again, and returns the
// sum; a finder runs `on_flip` when it is asked for FLIP.
std::string main2_of(const Form& f) {
    return std::string(".proc MAIN2\n .byname G nostore\n .byname FLIP nostore\n") + f.call +
           " RES.RESERVE\n CALLN FLIP, 0\n ADD\n" + f.call +
           " ADD\n RETVAL\n END\n.end\n"
           ".proc FLIP\n PUSHI32 0\n RETVAL\n END\n.end\n";
}

// The finder of these tests: `answer` for G when set (else the store's),
// counting how often it is asked.
FakeStore* store_of_test = nullptr;
CodeBlock* answer = nullptr;
void (*on_flip)() = nullptr;
int asked = 0;
CodeBlock* test_finder(VMCONTEXTE*, const char* name) {
    ++asked;
    const std::string n(name);
    if (n == "FLIP" && on_flip)
        on_flip();
    if (n == "G" && answer)
        return answer;
    return store_of_test->find(n);
}

class CallCache : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        store_of_test = &store;
        answer = nullptr;
        on_flip = nullptr;
        asked = 0;
        previous_ = VM_vSetChercheurProcedure(test_finder);
    }
    void TearDown() override {
        VM_vSetChercheurProcedure(previous_);
        VmTest::TearDown();
    }

    // Runs `body` with each form of the call, from no procedure, no answer
    // and nothing asked.
    template <class Body> void each_form(const Body& body) {
        for (const Form& f : kForms) {
            SCOPED_TRACE(f.name);
            store.clear();
            answer = nullptr;
            on_flip = nullptr;
            asked = 0;
            body(f);
        }
    }

private:
    ProcedureFinder previous_ = nullptr;
};

TEST_F(CallCache, TheSiteAsksOnceWhileNothingChanges) {
    each_form([&](const Form& f) {
        store.add(main_of(f));
        store.add(g_returning(f, 1));
        EXPECT_EQ(run("MAIN").result.i32(), 3);
        EXPECT_EQ(asked, 1); // the three calls of the site
        // Another context asks again.
        EXPECT_EQ(run("MAIN").result.i32(), 3);
        EXPECT_EQ(asked, 2);
    });
}

TEST_F(CallCache, AnotherContextGetsItsOwnAnswer) {
    each_form([&](const Form& f) {
        store.add(main_of(f));
        store.add(g_returning(f, 1));
        EXPECT_EQ(run("MAIN").result.i32(), 3);
        store.add(ten(f));
        answer = store.find("TEN");
        EXPECT_EQ(run("MAIN").result.i32(), 30);
    });
}

TEST_F(CallCache, ABlockReplacedDuringTheRunIsFoundAgain) {
    each_form([&](const Form& f) {
        static const Form* form;
        form = &f;
        store.add(main2_of(f));
        store.add(g_returning(f, 1));
        on_flip = [] { store_of_test->add(g_returning(*form, 10)); }; // the first G is destroyed
        EXPECT_EQ(run("MAIN2").result.i32(), 11);
    });
}

TEST_F(CallCache, TheHostsNoticeThatItsProceduresChangedIsHeeded) {
    each_form([&](const Form& f) {
        store.add(main2_of(f));
        store.add(g_returning(f, 1));
        store.add(ten(f));
        answer = store.find("TEN");
        on_flip = [] {
            answer = nullptr; // G of the store from now on
            VM_vProceduresChangees();
        };
        EXPECT_EQ(run("MAIN2").result.i32(), 11);
    });
}

TEST_F(CallCache, ARemovedProcedureIsUnknown) {
    each_form([&](const Form& f) {
        store.add(main_of(f));
        store.add(g_returning(f, 1));
        EXPECT_EQ(run("MAIN").result.i32(), 3);
        store.clear();
        store.add(main_of(f));
        EXPECT_EQ(run("MAIN").error_id, msg::ProcedureInconnue);
    });
}

} // namespace
} // namespace qx::test
