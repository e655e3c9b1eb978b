// Field release: containers first, nothing of the field left in the rings,
// tables, lists, event queue, hook tables, handle registry or window
// pointers, and every block it owned freed.
#include "kit.h"

#include "fields/field_classes.h"
#include "fields/field_object.h"
#include "fields/field_release.h"
#include "fields/window_field_tables.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/messages.h"
#include "win/window.h"
#include "windows/event_hooks.h"
#include "windows/field_names.h"
#include "windows/handle_registry.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qx::test {
namespace {

// Fixture for tests that build fields by hand in one bound window, release them and compare the
// arena's live block count with the starting figure. The helpers all work on the current w, so a
// test that changes w redirects them.
class FieldRelease : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("REL");
        ASSERT_NE(w, nullptr);
        // Taken after the window exists, so the window's own blocks are part of the baseline and a
        // difference comes from what the test made.
        blocks_before = win::arena::stats().live_blocks;
    }
    // A field of `kind` with a descriptor of `size` bytes, named and entered.
    CHAMPOBJET* make(std::int16_t kind, const char* name, std::uint32_t size = 64) {
        CHAMPOBJET* f = CHAMP_pAlloue(kind, w, POSCHAMP{5, 6, 70, 20}, nullptr, 0, 0, -1, size, nullptr);
        EXPECT_NE(f, nullptr);
        std::strcpy(f->name, name);
        // The name has to be in the field before this call enters it; later lookups by name depend
        // on that order.
        EXPECT_TRUE(FEN_bAjouteNomChamp(f));
        return f;
    }
    // An icon bar whose second half heads the rings of the fields made next.
    CHAMPOBJET* container(std::int16_t kind, const char* name) {
        CHAMPOBJET* bar = make(kind, name, 329);
        // The sentinel is the object directly after the bar in the same allocation, so this helper
        // suits only kinds that are allocated with that second object.
        CHAMPOBJET* sentinel = bar + 1;
        // A sentinel linked to itself is an empty ring. All three rings need it before the first
        // field is linked in.
        sentinel->next = sentinel->previous = sentinel;
        sentinel->creation_next = sentinel->creation_previous = sentinel;
        sentinel->editor_next = sentinel->editor_previous = sentinel;
        sentinel->state = etat_champ::Sentinelle;
        bar->children = sentinel;
        // From here on, make() puts new fields into this bar. The caller must reset both members
        // before making fields that belong to the window itself.
        w->in_container = 1;
        w->container = bar;
        return bar;
    }
    // A block owned through a slot of the descriptor.
    void own(CHAMPOBJET* f, unsigned offset) {
        void* block = MEM_pAlloue(93, gmem::MoveableZero);
        // The descriptor stores a 32-bit arena slot, not a pointer, and the offset may be
        // unaligned (57 for instance), hence the byte-wise write.
        bytes::put_u32(static_cast<std::uint8_t*>(f->descriptor), offset, win::arena::slot_of(block));
    }
    win::HWND control(CHAMPOBJET* f) {
        CREECHAMP block{};
        block.class_index = classe_champ::Edit;
        block.control_id = FEN_nIdSuivant(w);
        block.width = 50;
        block.height = 14;
        block.style = win::WS_CHILD;
        const win::HWND h = CHAMP_hCreeFenetre(f, block);
        // The field must carry the handle as well, since creating the control returns it and the
        // tests look the field up by it afterwards.
        f->handle = h;
        return h;
    }
    // Counts the fields on one of the window's rings, chosen by the member pointer. The sentinel
    // w->fields is not counted, so an empty ring gives 0; a null link also ends the walk.
    int ring_size(CHAMPOBJET* CHAMPOBJET::* next) const {
        int n = 0;
        for (CHAMPOBJET* f = w->fields->*next; f && f != w->fields; f = f->*next) ++n;
        return n;
    }
    FENCONTEXTE* w = nullptr;
    std::size_t blocks_before = 0;
};

TEST_F(FieldRelease, EverythingTheFieldsOwnedIsFreed) {
    // Descriptors own frame and font blocks at their kinds' places.
    struct Case {
        std::int16_t kind;
        std::uint32_t size;
        std::vector<unsigned> slots;
    } cases[] = {
        {genre_champ::Libelle, 64, {8, 18}},
        {genre_champ::Saisie, 171, {8, 18, 57}},
        {genre_champ::Liste, 384, {8, 18, 57}},
        {genre_champ::Combo, 438, {8, 18, 57}},
        {genre_champ::Bouton, 421, {38}},
        {genre_champ::Bouton, 340, {322}}, // an icon group
        {genre_champ::Ascenseur, 30, {0}},
        {genre_champ::GroupeOptions, 214, {8, 18}},
        {genre_champ::Arbre, 200, {8, 18, 57}},
    };
    for (const Case& c : cases) {
        CHAMPOBJET* f = make(c.kind, "F", c.size);
        for (unsigned s : c.slots) own(f, s);
        EXPECT_TRUE(CHAMP_bLibere(f)) << c.kind;
        // Checked after each release, so a leak is reported against the kind and size that caused
        // it instead of surfacing at the end.
        EXPECT_EQ(win::arena::stats().live_blocks, blocks_before) << "kind " << c.kind << " size " << c.size;
    }
    // An option group's caption description with its own blocks.
    CHAMPOBJET* group = make(genre_champ::GroupeOptions, "G", 214);
    auto* caption = static_cast<std::uint8_t*>(MEM_pAlloue(70, gmem::MoveableZero));
    // Ownership is two levels deep here: the descriptor holds the caption at 178, and the caption
    // holds two blocks at 8 and 18. Freeing the caption without first reading those slots would
    // leave two blocks live.
    bytes::put_u32(caption, 8, win::arena::slot_of(MEM_pAlloue(93, gmem::MoveableZero)));
    bytes::put_u32(caption, 18, win::arena::slot_of(MEM_pAlloue(60, gmem::MoveableZero)));
    bytes::put_u32(static_cast<std::uint8_t*>(group->descriptor), 178, win::arena::slot_of(caption));
    EXPECT_TRUE(CHAMP_bLibere(group));
    EXPECT_EQ(win::arena::stats().live_blocks, blocks_before);
    EXPECT_EQ(FEN_pChercheChamp(w, "F", nullptr), nullptr) << "the names left the window";
}

// Both kinds run in the same window, so the second pass also relies on the first having left no
// field, name or block behind.
TEST_F(FieldRelease, AContainerReleasesItsFieldsFirst) {
    for (std::int16_t kind : {genre_champ::BarreIcones, genre_champ::Tableau}) {
        CHAMPOBJET* bar = container(kind, "BAR");
        make(genre_champ::Saisie, "IN1");
        make(genre_champ::Bouton, "IN2", 421);
        w->in_container = 0;
        w->container = nullptr;
        // The sentinel's creation_previous is the newest field. Finding IN2 there proves the
        // fields really joined the bar's ring, without which the release below would prove nothing
        // about containers.
        ASSERT_EQ(bar->children->creation_previous->name, std::string("IN2"));
        EXPECT_TRUE(CHAMP_bLibere(bar));
        EXPECT_EQ(FEN_pChercheChamp(w, "IN1", nullptr), nullptr);
        EXPECT_EQ(FEN_pChercheChamp(w, "IN2", nullptr), nullptr);
        EXPECT_EQ(ring_size(&CHAMPOBJET::creation_next), 0);
        EXPECT_EQ(win::arena::stats().live_blocks, blocks_before) << kind;
    }
}

TEST_F(FieldRelease, NoPointerOfTheWindowNamesAReleasedField) {
    CHAMPOBJET* a = make(genre_champ::Bouton, "A", 421);
    CHAMPOBJET* b = make(genre_champ::Saisie, "B");
    // Field a sits in two focus slots and b in a third, so the release has to visit the slots one
    // by one and change just those that name a.
    w->focus_fields[1] = a;
    w->focus_fields[2] = a;
    w->focus_fields[3] = b;
    w->default_button = w->focus_remembered = a;
    w->pending_list = w->editing_field = a;
    CHAMP_bLibere(a);
    EXPECT_EQ(w->focus_fields[1], w->fields) << "the focus falls back on the sentinel";
    EXPECT_EQ(w->focus_fields[2], w->fields);
    EXPECT_EQ(w->focus_fields[3], b);
    // These four become null, unlike the focus slots, which keep a usable object in the sentinel.
    for (CHAMPOBJET* p : {w->default_button, w->focus_remembered, w->pending_list, w->editing_field})
        EXPECT_EQ(p, nullptr);
}

TEST_F(FieldRelease, RowsRegistrationsEventsAndHooksOfTheFieldGo) {
    CHAMPOBJET* a = make(genre_champ::Saisie, "A", 171);
    CHAMPOBJET* b = make(genre_champ::Saisie, "B", 171);
    const win::HWND ha = control(a);
    const win::HWND hb = control(b);
    ASSERT_TRUE(ha && hb);
    ASSERT_TRUE(FEN_bAjouteIdChamp(a, 79, 0));
    // Both fields register the same code, 79, so a removal that matched on the code alone would
    // also lose b's row.
    ASSERT_TRUE(FEN_bAjouteIdChamp(b, 79, 0));
    ASSERT_TRUE(EVT_bPosteEvenement(22, a));
    ASSERT_TRUE(EVT_bPosteEvenement(22, b));
    DEMANDEHOOK request{};
    request.window = w;
    request.field = a;
    request.flags = cible::Champ | cible::GlobalChamps;
    request.pair = EVT_pGetPaireGlobale(win::FALSE);
    request.hook = EVTHOOK{win::WM_CHAR, 0, nullptr, nullptr, w, a};
    ASSERT_TRUE(EVT_bAjouteHook(&request));
    // Counted once both controls are registered; the release of a must take exactly one off.
    const int registered = FEN_nNbHwnd();

    CHAMP_bLibere(a);
    EXPECT_EQ(FEN_pTrouveIdent(ha, w), nullptr) << "the control keeps its row without a field";
    EXPECT_EQ(FEN_pTrouveIdent(hb, w), b);
    // The row count stays 2 because the release clears the field in the row and does not remove
    // the row.
    EXPECT_EQ(w->controls.count, 2);
    EXPECT_EQ(FEN_pGetObjetHwnd(ha), nullptr);
    EXPECT_EQ(FEN_nNbHwnd(), registered - 1);
    ASSERT_EQ(w->ids.count, 2);
    // The id row is blanked in place, so b keeps index 1; anything that walks these rows must
    // accept a zero code with a null field.
    EXPECT_EQ(w->ids.rows[0].code, 0);
    EXPECT_EQ(w->ids.rows[0].field, nullptr);
    EXPECT_EQ(w->ids.rows[1].field, b);
    EVENEMENT events[4];
    // The array has room for four, so a result of 1 means a's event is gone and not that the list
    // was cut short.
    ASSERT_EQ(EVT_nListeEvenements(events, 4), 1) << "the event loop never receives the freed field";
    EXPECT_EQ(events[0].object, b);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int hooks = -1;
    EVT_pGetHooks(&EVT_pGetPaireGlobale(win::FALSE)[0], &hooks);
    EXPECT_EQ(hooks, 0);
    win::DestroyWindow(ha);
}

TEST_F(FieldRelease, TheLastMessageBarEmptiesItsList) {
    CHAMPOBJET* m1 = make(genre_champ::BarreMessage, "M1", 804);
    CHAMPOBJET* m2 = make(genre_champ::BarreMessage, "M2", 804);
    CHAMPOBJET* s = make(genre_champ::Libelle, "S");
    ASSERT_TRUE(FEN_bAjouteBarre(w, m1, win::TRUE));
    ASSERT_TRUE(FEN_bAjouteBarre(w, m2, win::TRUE));
    ASSERT_TRUE(FEN_bAjouteBarre(w, s, win::FALSE));
    // last is the index of the final item, not a count: two bars give 1.
    EXPECT_EQ(w->message_bars.last, 1);
    // Releasing the first of the two makes m2 move down to index 0, and last has to follow it.
    CHAMP_bLibere(m1);
    ASSERT_EQ(w->message_bars.count, 1);
    EXPECT_EQ(w->message_bars.items[0], m2);
    EXPECT_EQ(w->message_bars.last, 0);
    CHAMP_bLibere(m2);
    EXPECT_EQ(w->message_bars.count, 0);
    // An empty list is marked by 0xFFFF, since 0 would mean that one item is present.
    EXPECT_EQ(w->message_bars.last, 0xFFFF);
    EXPECT_EQ(w->bars.count, 1) << "a static bar stays on its own list";
    CHAMP_bLibere(s);
    EXPECT_EQ(w->bars.last, 0xFFFF);
}

TEST_F(FieldRelease, ATabStripReleasedFirstLeavesItsFieldsFree) {
    CHAMPOBJET* tabs = make(genre_champ::Onglet, "TABS");
    CHAMPOBJET* p1 = make(genre_champ::Saisie, "P1");
    CHAMPOBJET* p2 = make(genre_champ::Saisie, "P2");
    // The pane ring: tabs -> p1 -> p2 -> tabs.
    tabs->pane_next = p1;
    p1->pane_next = p2;
    p2->pane_next = tabs;
    tabs->pane_previous = p2;
    p2->pane_previous = p1;
    p1->pane_previous = tabs;
    CHAMP_bLibere(tabs);
    // Each page field ends up as a ring of one, linked to itself. A link left on tabs would lead
    // the later releases of p1 and p2 into freed memory.
    EXPECT_EQ(p1->pane_next, p1);
    EXPECT_EQ(p2->pane_previous, p2);
    // The fields go in the reverse of their creation order, after their strip, and the window's
    // ring must still unlink properly.
    CHAMP_bLibere(p2);
    CHAMP_bLibere(p1);
    EXPECT_EQ(ring_size(&CHAMPOBJET::next), 0);
    EXPECT_EQ(win::arena::stats().live_blocks, blocks_before);
}

TEST_F(FieldRelease, ADescriptorThatIsNoBlockIsReportedAndTheReleaseGoesOn) {
    // A kind whose release reads nothing of its descriptor.
    CHAMPOBJET* f = make(genre_champ::Spin, "LOST", 64);
    // The real descriptor is kept aside because the release will no longer find it through the
    // field; the test frees it further down.
    void* own = f->descriptor;
    static std::uint8_t foreign[64];
    f->descriptor = foreign;
    // The responder answers the error box with OK, so the release can carry on past the report. It
    // is cleared afterwards so that it does not answer boxes raised elsewhere.
    win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
    EXPECT_TRUE(CHAMP_bLibere(f));
    win::msgbox::set_responder(nullptr);
    // The escape is the single byte 0xE9. It ends there because the next letter, m, is not a
    // hexadecimal digit.
    EXPECT_EQ(qxtest::boxes_with("Handle m\xe9moire non reconnu"), 1);
    EXPECT_EQ(FEN_pChercheChamp(w, "LOST", nullptr), nullptr);
    MEM_Libere(own);
    EXPECT_EQ(win::arena::stats().live_blocks, blocks_before) << "the field itself was freed";
    // A descriptor of ours raises nothing.
    CHAMP_bLibere(make(genre_champ::Spin, "KEPT", 64));
    // The count is cumulative, so a total that is still 1 shows that the second release added no
    // box.
    EXPECT_EQ(qxtest::boxes_with("Handle m\xe9moire non reconnu"), 1);
}

TEST_F(FieldRelease, DestroyByHandle) {
    CHAMPOBJET* a = make(genre_champ::Saisie, "A", 171);
    const win::HWND ha = control(a);
    ASSERT_TRUE(ha);
    // The same call takes a control's handle or a small window number. Here the handle is resolved
    // to its field, which is released together with the control.
    EXPECT_TRUE(CHAMP_bLibereParNumero(ha));
    EXPECT_FALSE(win::IsWindow(ha)) << "the field's windows are destroyed with it";
    EXPECT_EQ(FEN_pChercheChamp(w, "A", nullptr), nullptr);
    // A number below the table's count is a window.
    FENCONTEXTE* other = bound_window("OTHER");
    // Read before the call, because the context of the other window must not be used once that
    // window has been destroyed.
    const win::HWND window = other->handle;
    EXPECT_TRUE(CHAMP_bLibereParNumero(static_cast<win::HWND>(other->table_index)));
    EXPECT_FALSE(win::IsWindow(window));
    // Anything else is a fatal internal error.
    win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
    // The number is neither a known handle nor a table index. The call does not return false for
    // it: it shows a box and then leaves through ProcessExit.
    EXPECT_THROW(CHAMP_bLibereParNumero(static_cast<win::HWND>(0x7FFF0000u)), win::ProcessExit);
    win::msgbox::set_responder(nullptr);
    EXPECT_EQ(qxtest::boxes_with("Destruction de l'objet de handle"), 1);
}

TEST_F(FieldRelease, ClosingAWindowReleasesTheFieldsItStillHolds) {
    FENCONTEXTE* keep = w;
    // Both baselines are taken before the closing window exists, so its own blocks and
    // registration must disappear too, not just those of its fields.
    const std::size_t before = win::arena::stats().live_blocks;
    const int handles = FEN_nNbHwnd();
    // The helpers act on w, so it is switched to the window about to close and put back at the
    // end.
    w = bound_window("CLOSING");
    ASSERT_NE(w, nullptr);
    CHAMPOBJET* bar = container(genre_champ::BarreIcones, "BAR");
    make(genre_champ::Saisie, "IN1");
    w->in_container = 0;
    w->container = nullptr;
    // Gives the bar a block of its own in slot 0, so closing must free through a container's
    // descriptor as well as release the field inside it.
    own(bar, 0);
    CHAMPOBJET* m = make(genre_champ::BarreMessage, "MSG", 804);
    ASSERT_TRUE(FEN_bAjouteBarre(w, m, win::TRUE));
    CHAMPOBJET* e = make(genre_champ::Saisie, "E", 171);
    ASSERT_TRUE(control(e));
    ASSERT_TRUE(FEN_bAjouteIdChamp(e, 80, 0));
    // No field is released by hand: destroying the window has to clear the container, the message
    // bar, the control and its id row by itself.
    win::DestroyWindow(w->handle);
    EXPECT_EQ(win::arena::stats().live_blocks, before);
    EXPECT_EQ(FEN_nNbHwnd(), handles);
    // Restored so that the fixture no longer refers to the closed window.
    w = keep;
}

} // namespace
} // namespace qx::test
