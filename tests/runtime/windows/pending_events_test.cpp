// The pending-event queue: the fixed pool, de-duplication, in-place
// replacement, acceptance by the state of the event's window, and the
// purge of a destroyed window's events.
#include "kit.h"

#include "win/user.h"
#include "win/window.h"
#include "windows/field_names.h"
#include "windows/handle_registry.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"

#include <vector>

namespace {

using namespace qx;

class Events : public test::WindowKit {
protected:
    std::vector<EVENEMENT> pending() {
        // The room is one entry more than the pool holds, so a listing of a full pool still fits.
        // The returned count then cuts the vector down to the events found.
        std::vector<EVENEMENT> out(kNbEvenements + 1);
        out.resize(static_cast<std::size_t>(EVT_nListeEvenements(out.data(), kNbEvenements + 1)));
        return out;
    }
    // Takes every event that can be taken, in order.
    std::vector<EVENEMENT> take_all(FENCONTEXTE* w, win::BOOL filter = win::FALSE) {
        // The loop ends at the first refusal, so events that their window's state holds back
        // remain in the queue and can be counted afterwards.
        std::vector<EVENEMENT> taken;
        EVENEMENT e{};
        while (EVT_bPrendEvenementSuivant(w, &e, filter)) taken.push_back(e);
        return taken;
    }
};

TEST_F(Events, ThePoolHolds200AndTakesOneMoreOnceOneIsTaken) {
    FENCONTEXTE* w = bound_window("POOL");
    CHAMPOBJET* f = field(w, "F");
    // One field can fill the pool because code 20 is not de-duplicated. With 200 entries taken,
    // the post after the loop is the 201st and is refused.
    for (int i = 0; i < kNbEvenements; ++i) ASSERT_TRUE(EVT_bPosteEvenement(20, f)) << i;
    EXPECT_FALSE(EVT_bPosteEvenement(20, f));
    EXPECT_EQ(EVT_nNbEvenements(), kNbEvenements);
    EVENEMENT e{};
    ASSERT_TRUE(EVT_bPrendEvenementSuivant(w, &e, win::FALSE));
    EXPECT_EQ(e.code, 20);
    EXPECT_EQ(e.object, f);
    // Taking one event left 199, so this post brings the pool back to 200. The next one is refused
    // for want of a free entry.
    EXPECT_TRUE(EVT_bPosteEvenement(22, f));
    EXPECT_FALSE(EVT_bPosteEvenement(22, f));
    EXPECT_EQ(pending().back().code, 22);
    EVT_vVideFile();
    EXPECT_EQ(EVT_nNbEvenements(), 0);
}

TEST_F(Events, PostingRulesByCode) {
    FENCONTEXTE* w = bound_window("POST");
    CHAMPOBJET* f = field(w, "F");
    CHAMPOBJET* g = field(w, "G");
    // The posts are made in the order given, and the queue is what must be pending afterwards, in
    // order.
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint16_t, void*>> posts;
        std::vector<std::pair<std::uint16_t, void*>> queue;
    } cases[] = {
        {"23 twice for one window is one event", {{23, w}, {23, w}}, {{23, w}}},
        {"9 and 29 are not doubled either", {{9, w}, {29, w}, {9, w}, {29, w}}, {{9, w}, {29, w}}},
        {"20 twice stays twice", {{20, f}, {20, f}}, {{20, f}, {20, f}}},
        {"39 replaces a pending 38 where it stands",
         {{38, f}, {20, g}, {39, f}},
         {{39, f}, {20, g}}},
        {"39 without a 38 of its field is posted", {{38, g}, {39, f}}, {{38, g}, {39, f}}},
    };
    for (const Case& c : cases) {
        // The cases share the same window and fields, so events left by one case would merge with,
        // or be replaced by, those of the next.
        EVT_vVideFile();
        // A post answers true even when it adds no entry: the second 23 for the window succeeds
        // while the queue stays at one event. A true answer is therefore no proof that the queue
        // grew.
        for (auto [code, object] : c.posts) EXPECT_TRUE(EVT_bPosteEvenement(code, object)) << c.what;
        std::vector<EVENEMENT> q = pending();
        // This stops the test on a size mismatch, since the loop below indexes both lists by the
        // same position.
        ASSERT_EQ(q.size(), c.queue.size()) << c.what;
        for (std::size_t i = 0; i < q.size(); ++i) {
            EXPECT_EQ(q[i].code, c.queue[i].first) << c.what << " #" << i;
            EXPECT_EQ(q[i].object, c.queue[i].second) << c.what << " #" << i;
        }
    }
}

TEST_F(Events, AWindowUnderTheEditorDropsItsEvents) {
    FENCONTEXTE* w = bound_window("EDIT");
    CHAMPOBJET* f = field(w, "F");
    // The flag is set after the window is bound, so it is read at the time of the post. Both posts
    // answer true although nothing is queued, which means the caller cannot tell a dropped event
    // from a pending one.
    w->creation_flags |= creation::Editeur;
    EXPECT_TRUE(EVT_bPosteEvenement(20, f));
    EXPECT_TRUE(EVT_bPosteEvenement(24, w));
    EXPECT_EQ(EVT_nNbEvenements(), 0);
}

TEST_F(Events, AcceptanceByTheStateOfTheWindow) {
    enum State { Normal, Disabled, Hidden, Iconic, FieldsNotCreated };
    // Each flag says whether that event may be taken in the given state. A disabled, hidden or
    // iconic window holds back 20 and 24 but lets 37 and 9 through; a window without its fields
    // holds back all four.
    struct Case {
        State state;
        bool field_event, activation, close, window_code;
    } cases[] = {
        // 20 on a field, 24 (activation), 37 (closing) and 9 (window) events.
        {Normal, true, true, true, true},
        {Disabled, false, false, true, true},
        {Hidden, false, false, true, true},
        {Iconic, false, false, true, true},
        {FieldsNotCreated, false, false, false, false},
    };
    for (const Case& c : cases) {
        EVT_vVideFile();
        FENCONTEXTE* w = bound_window("STATE", nullptr, false);
        CHAMPOBJET* f = field(w, "F");
        switch (c.state) {
        case Disabled: win::EnableWindow(w->handle, win::FALSE); break;
        case Hidden: win::ShowWindow(w->handle, win::SW_HIDE); break;
        case Iconic: win::ShowWindow(w->handle, win::SW_MINIMIZE); break;
        case FieldsNotCreated: w->state &= ~etat::ChampsCrees; break;
        case Normal: break;
        }
        // A window in a normal state behind them: its event is taken first
        // or after, but always, while the others wait.
        FENCONTEXTE* other = bound_window("OTHER", nullptr, false);
        CHAMPOBJET* g = field(other, "G");
        EVT_bPosteEvenement(20, f);
        EVT_bPosteEvenement(24, w);
        EVT_bPosteEvenement(37, w);
        EVT_bPosteEvenement(9, w);
        EVT_bPosteEvenement(20, g);
        // The call names the other window, yet events of w are expected among those taken. The
        // window passed in does not limit the taking to its own events.
        std::vector<EVENEMENT> taken = take_all(other);
        // Code and object are compared together because code 20 is posted for a field of both
        // windows.
        auto was_taken = [&](std::uint16_t code, void* object) {
            for (const EVENEMENT& e : taken)
                if (e.code == code && e.object == object) return true;
            return false;
        };
        EXPECT_EQ(was_taken(20, f), c.field_event) << c.state;
        EXPECT_EQ(was_taken(24, w), c.activation) << c.state;
        EXPECT_EQ(was_taken(37, w), c.close) << c.state;
        EXPECT_EQ(was_taken(9, w), c.window_code) << c.state;
        EXPECT_TRUE(was_taken(20, g)) << c.state;
        // What was refused stays pending, in order.
        const int refused = 4 - c.field_event - c.activation - c.close - c.window_code;
        // The flags count as 0 or 1. For Disabled that is 4 - 0 - 0 - 1 - 1 = 2 events left, for
        // FieldsNotCreated 4, and for Normal none.
        EXPECT_EQ(EVT_nNbEvenements(), refused) << c.state;
        // Closing the windows must purge the refused events too, which the count of 0 below
        // confirms.
        FEN_nFermeUne(w);
        FEN_nFermeUne(other);
        EXPECT_EQ(EVT_nNbEvenements(), 0) << c.state;
    }
}

TEST_F(Events, TheFilterSkipsFocusAndInputEvents) {
    FENCONTEXTE* w = bound_window("FILTER");
    CHAMPOBJET* f = field(w, "F");
    EVT_bPosteEvenement(6, f);
    EVT_bPosteEvenement(23, w);
    EVT_bPosteEvenement(22, f);
    EVENEMENT e{};
    // With the filter on, 22 is taken although it was posted last. The 6 and the 23 are passed
    // over, not removed, so two events remain and the unfiltered call then gives the 6.
    ASSERT_TRUE(EVT_bPrendEvenementSuivant(w, &e, win::TRUE));
    EXPECT_EQ(e.code, 22);
    EXPECT_EQ(EVT_nNbEvenements(), 2);
    ASSERT_TRUE(EVT_bPrendEvenementSuivant(w, &e, win::FALSE));
    EXPECT_EQ(e.code, 6);
}

TEST_F(Events, ActivationRemovesTheEventsItSupersedes) {
    FENCONTEXTE* a = bound_window("A");
    FENCONTEXTE* b = bound_window("B");
    CHAMPOBJET* fa = field(a, "F");
    CHAMPOBJET* fb = field(b, "F");
    EVT_bPosteEvenement(6, fa);
    EVT_bPosteEvenement(6, fb);
    EVT_bPosteEvenement(24, b);
    EVT_bPosteEvenement(29, a);
    EVT_bPosteEvenement(29, b);
    // Five events are pending here. Activating a removes the focus request in b (6 on fb), the
    // activation of b (24) and the 29 of a. The 6 on fa and the 29 of b keep their order, and the
    // new 24 for a goes to the end.
    EVT_bPosteActivationFenetre(a);
    std::vector<EVENEMENT> q = pending();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].code, 6);
    EXPECT_EQ(q[0].object, fa);
    EXPECT_EQ(q[1].code, 29);
    EXPECT_EQ(q[1].object, b);
    EXPECT_EQ(q[2].code, 24);
    EXPECT_EQ(q[2].object, a);
    // Losing the input drops the window's focus requests first.
    EVT_bPosteEvenementFenetre(29, a);
    // A false answer means there was no 6 on fa left to remove: posting the 29 had already dropped
    // it.
    EXPECT_FALSE(EVT_bRetireEvenement(6, fa));
}

TEST_F(Events, AnEventOfAReleasedFieldIsDroppedNotTaken) {
    FENCONTEXTE* w = bound_window("RELEASE");
    CHAMPOBJET* f = field(w, "F");
    CHAMPOBJET* g = field(w, "G");
    EVT_bPosteEvenement(20, f);
    EVT_bPosteEvenement(22, g);
    // The field leaves its window's ring (its release by the field engine).
    FEN_bRetireNomChamp(f);
    // The ring is circular and doubly linked. The neighbours are joined first, while f still knows
    // them, and f is then linked to itself as a ring of one.
    f->previous->next = f->next;
    f->next->previous = f->previous;
    f->next = f->previous = f;
    std::vector<EVENEMENT> taken = take_all(w);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].object, g);
    EXPECT_EQ(EVT_nNbEvenements(), 0);
    // Out of the ring, the field is freed by the test itself. This comes last because a pending
    // event still held its address until the queue was emptied.
    MEM_Libere(f);
}

TEST_F(Events, DestroyWindowPurgesItsEventsRegistryEntryAndTableEntry) {
    FENCONTEXTE* w = bound_window("GONE");
    FENCONTEXTE* stays = bound_window("STAYS");
    CHAMPOBJET* f = field(w, "F");
    CHAMPOBJET* g = field(stays, "G");
    // The handle and the table index are read before the destruction. Afterwards w serves as an
    // address to look up and must not be read through.
    const win::HWND h = w->handle;
    const int index = w->table_index;
    EVT_bPosteEvenement(20, f);
    EVT_bPosteEvenement(24, w);
    EVT_bPosteEvenement(20, g);
    EVT_bPosteEvenement(9, w);
    ASSERT_EQ(FEN_pGetObjetHwnd(h), w);

    win::DestroyWindow(h);

    EXPECT_FALSE(FEN_bEstValide(table(), w));
    EXPECT_EQ(FEN_pTrouveCle(table(), h), nullptr);
    EXPECT_EQ(FEN_pGetObjetHwnd(h), nullptr);
    EXPECT_EQ(table()->entries[index].window, nullptr);
    EXPECT_EQ(table()->entries[index].key, 0u);
    // The freed entry becomes the next one to be handed out.
    EXPECT_EQ(table()->next_free, index);
    std::vector<EVENEMENT> q = pending();
    // The purge goes by window, not by event object: the 20 on field f disappears along with the
    // 24 and the 9 on the window itself.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].object, g);
}

} // namespace
