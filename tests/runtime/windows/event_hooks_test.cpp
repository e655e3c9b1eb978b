// Event hooks and id registries: ids handed out lowest first, hook tables in
// message order with the newest hook winning, look-ups through a window's own
// pair then the global one, hooks of closed windows dropped with their
// numbers, and the answer of a hooked procedure's run.
#include "kit.h"

#include "language/asm/assembler.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "win/messages.h"
#include "windows/event_hooks.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace qx::test {
namespace {

using EventHooks = WindowKit;

// Ends without setting a result. It serves where only the presence of a hook matters, and where a
// run has to leave the result untouched.
const char* kNothing = ".proc P\n .notfunc\n END\n.end\n";

TEST_F(EventHooks, IdsAreHandedOutLowestFreeFirst) {
    IDREGISTRE* ids = EVT_pGetRegistreIds();
    for (std::uint32_t expected = 501; expected <= 505; ++expected) {
        // Asking for the free id does not reserve it; without the add that follows, the next turn
        // would get the same number again.
        ASSERT_EQ(EVT_nPremierIdLibre(ids), expected);
        ASSERT_EQ(EVT_nAjouteId(ids, expected), 1);
    }
    EXPECT_TRUE(EVT_bSupprimeId(ids, 503));
    EXPECT_EQ(EVT_nPremierIdLibre(ids), 503u);
    EXPECT_FALSE(EVT_bSupprimeId(ids, 503)) << "already gone";
    // A separator's id 0 does not make 501 look free again.
    ASSERT_EQ(EVT_nAjouteId(ids, 503), 1);
    ASSERT_EQ(EVT_nAjouteId(ids, 0), 1);
    // With 503 back, 501 to 505 are all taken, so the answer is 506. The 0 lies below the first id
    // and must not be mistaken for the start of a gap.
    EXPECT_EQ(EVT_nPremierIdLibre(ids), 506u);
    EXPECT_EQ(EVT_nPremierIdLibre(EVT_pGetRegistreEvenements()), 1u) << "event numbers start at 1";
}

TEST_F(EventHooks, ARegistryGrowsAndKeepsItsOrder) {
    IDREGISTRE r{};
    ASSERT_TRUE(EVT_bInitRegistre(&r, 10, 0, 0, nullptr));
    // Ids go in from 40 down to 1, so each one belongs in front of all those already there. The
    // loop below then expects id 1 at index 0 and id 40 at index 39, the reverse of the order of
    // insertion.
    for (std::uint32_t id = 40; id >= 1; --id) ASSERT_EQ(EVT_nAjouteId(&r, id), 1) << id;
    EXPECT_EQ(r.count, 40);
    EXPECT_GE(r.capacity, 41) << "one spare record is always kept";
    for (int i = 0; i < r.count; ++i) EXPECT_EQ(r.records[i].id, std::uint32_t(i + 1));
    EXPECT_EQ(EVT_nPremierIdLibre(&r), 41u);
    EVT_vLibereRegistre(&r);
    EXPECT_FALSE(r.records);
}

TEST_F(EventHooks, TheNewestHookWinsAndItsEndBringsBackTheOlder) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    // The two procedures do the same thing; the test tells the hooks apart by address, so each
    // call to code() has to give a different one.
    const void* older = code(kNothing);
    const void* newer = code(kNothing);
    const std::uint32_t first = hook(w, win::WM_CLOSE, older);
    const std::uint32_t second = hook(w, win::WM_CLOSE, newer);
    EXPECT_NE(first, second);
    // The second argument is TRUE when the first is a window and FALSE when it is a field. The
    // last one picks the table: FALSE for the hooks run before the message, which are in hooks[0],
    // TRUE for those run after it.
    ASSERT_TRUE(EVT_bTesteEvenement(w, win::TRUE, win::WM_CLOSE, win::FALSE));
    EXPECT_FALSE(EVT_bTesteEvenement(w, win::TRUE, win::WM_CLOSE, win::TRUE)) << "nothing in the after table";

    int count = 0;
    EVTHOOK* records = EVT_pGetHooks(&w->hooks[0], &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(records[0].procedure, newer) << "a new hook goes in front of those of its message";

    EXPECT_TRUE(EVT_bSupprimeEvenement(second));
    // The records are fetched again after each removal because they can move between the heap and
    // the inline slots, which would leave the earlier pointer stale.
    records = EVT_pGetHooks(&w->hooks[0], &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].procedure, older);
    EXPECT_FALSE(EVT_bSupprimeEvenement(second)) << "its number went with it";
    EXPECT_EQ(EVT_nPremierIdLibre(EVT_pGetRegistreEvenements()), second) << "and is free again";
}

TEST_F(EventHooks, AMessageZeroHookCatchesEveryUnhookedMessage) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    // WM_SIZE also gets a hook of its own, to show that a catch-all and a specific hook can share
    // a table. WM_NCDESTROY is refused even though the catch-all is present.
    hook(w, 0, code(kNothing));
    hook(w, win::WM_SIZE, code(kNothing));
    for (win::UINT message : {win::WM_CLOSE, win::WM_PAINT, win::WM_MOVE, win::WM_SIZE})
        EXPECT_TRUE(EVT_bTesteEvenement(w, win::TRUE, message, win::FALSE)) << message;
    EXPECT_FALSE(EVT_bTesteEvenement(w, win::TRUE, win::WM_NCDESTROY, win::FALSE)) << "never hooked";
    EXPECT_FALSE(EVT_bTesteEvenement(nullptr, win::TRUE, win::WM_CLOSE, win::FALSE));
}

TEST_F(EventHooks, ATableMovesToTheHeapAtItsThirdHookAndBack) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    const std::uint32_t a = hook(w, win::WM_SIZE, code(kNothing));
    hook(w, win::WM_CLOSE, code(kNothing));
    // A null records pointer means that the hooks are in the inline slots. EVT_pGetHooks hides the
    // difference, so callers should go through it.
    EXPECT_FALSE(w->hooks[0].records);
    const std::uint32_t c = hook(w, win::WM_MOVE, code(kNothing));
    ASSERT_TRUE(w->hooks[0].records);
    int count = 0;
    EVTHOOK* records = EVT_pGetHooks(&w->hooks[0], &count);
    ASSERT_EQ(count, 3);
    // The hooks were added as WM_SIZE (5), WM_CLOSE (16), WM_MOVE (3) and have to be stored as 3,
    // 5, 16, so the third one goes in at the front.
    for (int i = 1; i < count; ++i) EXPECT_LT(records[i - 1].message, records[i].message) << "message order";
    EXPECT_TRUE(EVT_bSupprimeEvenement(c));
    EXPECT_FALSE(w->hooks[0].records) << "back in the inline slots";
    records = EVT_pGetHooks(&w->hooks[0], &count);
    ASSERT_EQ(count, 2);
    // The two survivors have to be carried back into the inline slots with their event numbers, as
    // a later removal finds them by number.
    EXPECT_TRUE(records[0].event == a || records[1].event == a);
    EXPECT_TRUE(records[0].event != c && records[1].event != c);
    EXPECT_TRUE(EVT_bTesteEvenement(w, win::TRUE, win::WM_SIZE, win::FALSE));
    EXPECT_TRUE(EVT_bTesteEvenement(w, win::TRUE, win::WM_CLOSE, win::FALSE));
    EXPECT_FALSE(EVT_bTesteEvenement(w, win::TRUE, win::WM_MOVE, win::FALSE));
}

TEST_F(EventHooks, AGlobalHookOfAClosedWindowGoesWithItsNumber) {
    FENCONTEXTE* a = bound_window("A");
    FENCONTEXTE* b = bound_window("B");
    ASSERT_TRUE(a && b);
    std::uint32_t event = 0;
    ASSERT_TRUE(EVT_bAccrocheGlobal(a, win::WM_CLOSE, code(kNothing), &event));
    EXPECT_TRUE(EVT_bTesteEvenement(b, win::TRUE, win::WM_CLOSE, win::FALSE)) << "every window's messages";
    // A hook in the window's own table as well, so that the count of 0 at the end covers both
    // global and own hooks.
    hook(a, win::WM_SIZE, code(kNothing));
    FEN_nFermeUne(a);
    // From here on the pointer is only a value to look up in the window table; it must not be
    // followed.
    ASSERT_FALSE(FEN_bEstValide(table(), a));
    EXPECT_FALSE(EVT_bTesteEvenement(b, win::TRUE, win::WM_CLOSE, win::FALSE));
    EXPECT_FALSE(EVT_bSupprimeEvenement(event)) << "ending it later is no error";
    EXPECT_EQ(EVT_pGetRegistreEvenements()->count, 0) << "every number of the closed window released";
}

TEST_F(EventHooks, AProcedureThatLeavesTheResultLetsTheMessageGoOn) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    CHAMPOBJET* f = field(w, "NAME");
    f->occurrence = 1;
    f->occurrence_count = 3;
    DEMANDEHOOK q{};
    q.field = f;
    q.flags = cible::Fenetre | cible::ChampsFenetre | cible::Avant;
    q.owner = std::uint32_t(std::uintptr_t(w->handle));
    // This pair belongs to the window and covers its fields, unlike f->hooks below, which belongs
    // to this one field.
    q.pair = w->field_hooks;
    q.hook = EVTHOOK{win::WM_LBUTTONDOWN, 1, code(kNothing), nullptr, w, f};
    ASSERT_TRUE(EVT_bAjouteHook(&q));
    // The test has to come right before the run: EVT_bExecuteEvenement is not given the message,
    // and relies on what the successful look-up left behind.
    ASSERT_TRUE(EVT_bTesteEvenement(f, win::FALSE, win::WM_LBUTTONDOWN, win::FALSE)) << "the window's field pair";
    // FALSE lets the message go on, because the procedure left the "not modified" text in the
    // result variable.
    EXPECT_FALSE(EVT_bExecuteEvenement(f->name, w->handle, 5, 6));
    auto i32 = [](int n) {
        std::int32_t v;
        std::memcpy(&v, EVT_pVariable(n), 4);
        return v;
    };
    EXPECT_EQ(i32(eve::Message), std::int32_t(win::WM_LBUTTONDOWN));
    EXPECT_EQ(i32(eve::WParam), 5);
    EXPECT_EQ(i32(eve::LParam), 6);
    EXPECT_EQ(i32(eve::HWnd), std::int32_t(std::uintptr_t(w->handle)));
    EXPECT_STREQ(static_cast<const char*>(EVT_pVariable(eve::Retour)), kRetourNonModifie);
    EXPECT_STREQ(static_cast<const char*>(EVT_pVariable(eve::Nom)), "NAME") << "found in the window's pair";

    // The field's own hook remembers its occurrence.
    q.pair = f->hooks;
    // Only the pair and the event number change; the rest of the request is used again, and number
    // 1 is still held by the first hook.
    q.hook.event = 2;
    ASSERT_TRUE(EVT_bAjouteHook(&q));
    ASSERT_TRUE(EVT_bTesteEvenement(f, win::FALSE, win::WM_LBUTTONDOWN, win::FALSE));
    EVT_bExecuteEvenement(f->name, w->handle, 0, 0);
    // The occurrence is 1 in the field but 2 in the name, so the text counts from one. The same
    // field gave plain "NAME" when its hook came from the window's pair.
    EXPECT_STREQ(static_cast<const char*>(EVT_pVariable(eve::Nom)), "NAME,2");

    // The order matters: asking about WM_DESTROY is what shuts the field off. The same click is
    // refused afterwards although both of its hooks are still in their tables.
    EXPECT_FALSE(EVT_bTesteEvenement(f, win::FALSE, win::WM_DESTROY, win::FALSE));
    EXPECT_FALSE(EVT_bTesteEvenement(f, win::FALSE, win::WM_LBUTTONDOWN, win::FALSE)) << "no hook after WM_DESTROY";
    EVT_vLibereHooks(f->hooks);
}

TEST_F(EventHooks, AFailedProcedureAnswersTheMessage) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    // Dividing 1 by 0 fails before RETVAL is reached, so the result of 0 below does not come from
    // the procedure's own return.
    hook(w, win::WM_CLOSE, code(".proc P\n PUSHI32 1\n PUSHI32 0\n DIV\n PUSHI32 0\n RETVAL\n END\n.end\n"));
    ASSERT_TRUE(EVT_bTesteEvenement(w, win::TRUE, win::WM_CLOSE, win::FALSE));
    // TRUE stops the message here, the opposite of a procedure that ends normally without touching
    // the result.
    EXPECT_TRUE(EVT_bExecuteEvenement(nullptr, w->handle, 0, 0));
    EXPECT_EQ(EVT_lGetResultat(), 0);
    // These two flags are not tied to this test's window, so they are lowered by hand to keep the
    // failed run from affecting later ones.
    EXE_SetArretEnCours(win::FALSE);
    VM_bSetTerminaison(win::FALSE);
}

TEST_F(EventHooks, TheResultIsReadAsADecimalNumber) {
    const struct {
        // In " -12x" the blank is skipped, the sign is taken and reading stops at the x, giving
        // -12. Text that does not start with a number gives 0, as does empty text.
        const char* text;
        std::int32_t value;
    } cases[] = {{" -12x", -12}, {"+7", 7}, {"<Non Modifié>", 0}, {"", 0}, {"123456789012345678901", 0}};
    for (const auto& c : cases) {
        EVT_vSetRetour(c.text);
        // The last case has 21 digits and is there for the cut alone; its value is not compared.
        if (std::strlen(c.text) > 20) {
            EXPECT_EQ(std::strlen(EVT_pszRetour()), 20u) << "cut to 20 characters";
            continue;
        }
        EXPECT_EQ(EVT_lGetResultat(), c.value) << c.text;
    }
}

} // namespace
} // namespace qx::test
