// The pending-event queue: a block of 202 nodes, node 0 heading the ring of
// free nodes and node 1 the ring of pending events, both circular and doubly
// linked.
#include "windows/pending_events.h"

#include "fields/field.h"
#include "foundation/memory.h"
#include "links/pending.h"
#include "win/window.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

namespace {

// A node is in one of the two rings at a time, so moving it between them is relinking and never
// copying or allocating.
struct EVTATTENTE {
    EVENEMENT event;
    EVTATTENTE* next;
    EVTATTENTE* previous;
};

struct FileEvenements {
    EVTATTENTE* nodes = nullptr;
    int count = 0;
};
// Q.nodes stays null until EVT_bInitFile succeeds, and the functions that walk or fill a ring test
// it before they touch a head node.
FileEvenements Q;

// Node 0 is a head and carries no event. The ring is empty when the head's next is the head
// itself.
EVTATTENTE* free_ring() {
    return &Q.nodes[0];
}
EVTATTENTE* pending_ring() {
    return &Q.nodes[1];
}

void unlink(EVTATTENTE* n) {
    n->previous->next = n->next;
    n->next->previous = n->previous;
}

// Inserting just before the head makes n the last node reached from head->next, which keeps the
// pending ring in posting order.
void link_tail(EVTATTENTE* head, EVTATTENTE* n) {
    n->previous = head->previous;
    n->next = head;
    head->previous->next = n;
    head->previous = n;
}

// The event is cleared so that a free node keeps no pointer to a field or window that may be gone.
void release(EVTATTENTE* n) {
    unlink(n);
    n->event = EVENEMENT{};
    link_tail(free_ring(), n);
}

// Walks the pending ring, returning to the free ring every node that matches.
template <class Match> int remove_if(Match match, bool first_only = false) {
    if (!Q.nodes) return 0;
    int removed = 0;
    for (EVTATTENTE *n = pending_ring()->next, *next; n != pending_ring(); n = next) {
        // The successor is read before release, which relinks n into the free ring; following
        // n->next afterwards would walk the wrong ring.
        next = n->next;
        if (!match(n->event)) continue;
        release(n);
        ++removed;
        if (first_only) break;
    }
    return removed;
}

// Objects are compared by address and not dereferenced, so a pending event of a released object
// does no harm here.
EVTATTENTE* find(std::uint16_t code, void* object) {
    if (!Q.nodes) return nullptr;
    for (EVTATTENTE* n = pending_ring()->next; n != pending_ring(); n = n->next)
        if (n->event.code == code && n->event.object == object) return n;
    return nullptr;
}

// The codes accepted whatever the state of their window's handle.
bool always_accepted(std::uint16_t code) {
    switch (code) {
    case evt::Fenetre:
    case evt::PriseSaisie:
    case evt::Redimension:
    case evt::Ouverture:
    case evt::PerteSaisie:
    case evt::FinProgramme:
    case evt::Fermeture:
        return true;
    default:
        return false;
    }
}

// Even an always accepted code needs a window whose ChampsCrees bit is set. The enabled, visible
// and not iconic tests apply to the other codes, and outside web mode.
bool accepts(const FENCONTEXTE* w, std::uint16_t code) {
    if (!w || !(w->state & etat::ChampsCrees)) return false;
    if (always_accepted(code) || WEB_bModeWeb()) return true;
    return win::IsWindowEnabled(w->handle) && win::IsWindowVisible(w->handle) &&
           !win::IsIconic(w->handle);
}

} // namespace

// This list and the next decide how the object pointer is cast, so a code must not be in both. A
// code in neither, such as 27, takes the caller's default window.
bool EVT_bCodeChamp(std::uint16_t code) {
    switch (code) {
    case 1: case 3: case 4: case 5: case 6: case 7: case 8:
    case 12: case 13: case 14: case 15: case 16: case 17:
    case 20: case 22: case 28:
    case 31: case 32: case 33: case 34: case 35: case 36:
    case 38: case 39: case 40: case 41: case 42:
        return true;
    default:
        return false;
    }
}

bool EVT_bCodeFenetre(std::uint16_t code) {
    switch (code) {
    case 9: case 10: case 11: case 23: case 24: case 26: case 29: case 30: case 37:
        return true;
    default:
        return false;
    }
}

// Calling it again drops whatever was pending, as the former block is freed first. With 200 nodes
// the block holds 202, and 200 events can wait.
win::BOOL EVT_bInitFile(int nodes) {
    EVT_vLibereFile();
    if (nodes < 1) return win::FALSE;
    Q.nodes = static_cast<EVTATTENTE*>(
        MEM_pAlloue(static_cast<std::uint32_t>((nodes + 2) * sizeof(EVTATTENTE)), gmem::MoveableZero));
    if (!Q.nodes) return win::FALSE;
    Q.count = nodes;
    // The heads must point at themselves before the next loop, since link_tail reads
    // head->previous.
    for (int i = 0; i < 2; ++i) Q.nodes[i].next = Q.nodes[i].previous = &Q.nodes[i];
    for (int i = 2; i < nodes + 2; ++i) link_tail(free_ring(), &Q.nodes[i]);
    return win::TRUE;
}

void EVT_vLibereFile() {
    MEM_Libere(Q.nodes);
    Q = FileEvenements{};
}

FENCONTEXTE* EVT_pGetFenetreEvenement(FENCONTEXTE* default_window, const EVENEMENT* event) {
    FENCONTEXTE* w = default_window;
    if (EVT_bCodeChamp(event->code)) {
        auto* field = static_cast<CHAMPOBJET*>(event->object);
        // The field is checked as alive before its window is read. A dead field leaves the
        // default, so with a null default the answer is null.
        if (FEN_bChampVivant(field)) w = field->window;
    } else if (EVT_bCodeFenetre(event->code)) {
        w = static_cast<FENCONTEXTE*>(event->object);
    }
    return FEN_bEstValide(FEN_pTable(), w) ? w : nullptr;
}

win::BOOL EVT_bPosteEvenement(std::uint16_t code, void* object) {
    if (!Q.nodes) return win::FALSE;
    const EVENEMENT event{code, object};
    const FENCONTEXTE* w = EVT_pGetFenetreEvenement(nullptr, &event);
    // An event for a window created with the Editeur flag is dropped, yet answered TRUE so that
    // the caller does not take it for a full queue.
    if (w && (w->creation_flags & creation::Editeur)) return win::TRUE;
    // For these three codes a second post for the same object adds nothing: the one waiting keeps
    // its earlier place.
    if ((code == evt::Fenetre || code == evt::PriseSaisie || code == evt::PerteSaisie) &&
        find(code, object))
        return win::TRUE;
    // A waiting TableAvis (38) becomes 39 in place and keeps its turn. With none waiting, the code
    // is queued like any other.
    if (code == evt::TableAvisRemplace)
        if (EVTATTENTE* n = find(evt::TableAvis, object)) {
            n->event.code = evt::TableAvisRemplace;
            return win::TRUE;
        }
    EVTATTENTE* n = free_ring()->next;
    if (n == free_ring()) return win::FALSE;
    unlink(n);
    n->event = event;
    link_tail(pending_ring(), n);
    return win::TRUE;
}

win::BOOL EVT_bPosteEvenementFenetre(std::uint16_t code, FENCONTEXTE* window) {
    // The purge comes before the window test, so pending Focus events go even when the window
    // turns out to have no handle.
    if (code == evt::PerteSaisie) EVT_vPurgeEvenementsFenetre(window, evt::Focus);
    if (!FEN_bEstValide(FEN_pTable(), window) || !window->handle) return win::TRUE;
    return EVT_bPosteEvenement(code, window);
}

// Clears what the activation makes obsolete before posting it: earlier activations of whatever
// window, focus events that do not resolve to this window, and this window's own PerteSaisie.
win::BOOL EVT_bPosteActivationFenetre(FENCONTEXTE* window) {
    remove_if([&](const EVENEMENT& e) {
        if (e.code == evt::Activation) return true;
        if (e.code == evt::Focus) return EVT_pGetFenetreEvenement(nullptr, &e) != window;
        return e.code == evt::PerteSaisie && e.object == window;
    });
    return EVT_bPosteEvenement(evt::Activation, window);
}

// An event that is filtered or refused stays where it is, and a later one may be taken before it.
// The output is written for each event examined, so it means something only on TRUE.
win::BOOL EVT_bPrendEvenementSuivant(FENCONTEXTE* window, EVENEMENT* out, win::BOOL filter) {
    if (!Q.nodes) return win::FALSE;
    FENCONTEXTE* previous = window;
    for (EVTATTENTE* n = pending_ring()->next; n != pending_ring(); n = n->next) {
        *out = n->event;
        const std::uint16_t code = n->event.code;
        if (code == 0) continue;
        if (filter && (code == evt::Focus || code == evt::PriseSaisie || code == evt::Activation ||
                       code == evt::PerteSaisie))
            continue;
        // The event of a field released meanwhile names nothing any more.
        if (EVT_bCodeChamp(code) && !FEN_bChampVivant(static_cast<CHAMPOBJET*>(n->event.object))) {
            // Stepping back first keeps the loop in the pending ring once the node is released.
            // The previous node may be the head, whose next is then the new first event.
            EVTATTENTE* stale = n;
            n = n->previous;
            release(stale);
            continue;
        }
        // A code tied to neither a field nor a window resolves to the window found for the event
        // examined before it, or to the caller's window when it comes first.
        FENCONTEXTE* w = EVT_pGetFenetreEvenement(previous, &n->event);
        previous = w;
        if (!accepts(w, code)) continue;
        release(n);
        return win::TRUE;
    }
    return win::FALSE;
}

int EVT_nNbEvenements() {
    return EVT_nListeEvenements(nullptr, 0);
}

// Counting goes on past n: with 5 pending and n = 3, three are copied and the answer is 5. A null
// output only counts.
int EVT_nListeEvenements(EVENEMENT* out, int n) {
    if (!Q.nodes) return 0;
    int count = 0;
    for (EVTATTENTE* e = pending_ring()->next; e != pending_ring(); e = e->next, ++count)
        if (out && count < n) out[count] = e->event;
    return count;
}

win::BOOL EVT_bCodeEnAttente(std::uint16_t code) {
    if (!Q.nodes) return win::FALSE;
    for (EVTATTENTE* n = pending_ring()->next; n != pending_ring(); n = n->next)
        if (n->event.code == code) return win::TRUE;
    return win::FALSE;
}

win::BOOL EVT_bRetireEvenement(std::uint16_t code, void* object) {
    return remove_if([&](const EVENEMENT& e) { return e.code == code && e.object == object; },
                     true)
               ? win::TRUE
               : win::FALSE;
}

void EVT_vPurgeCode(std::uint16_t code) {
    remove_if([&](const EVENEMENT& e) { return e.code == code; });
}

void EVT_vPurgeEvenementsFenetre(FENCONTEXTE* window, std::uint16_t code) {
    // Without this test a null window would match every event that resolves to no live window.
    if (!window) return;
    remove_if([&](const EVENEMENT& e) {
        if (code && e.code != code) return false;
        // A window being destroyed is still in the table: its field events
        // resolve to it; an event whose window is gone matches by object.
        return e.object == window || EVT_pGetFenetreEvenement(nullptr, &e) == window;
    });
}

// Compares addresses only, so it works for an object already released.
void EVT_vOublieObjet(void* object) {
    remove_if([&](const EVENEMENT& e) { return e.object == object; });
}

void EVT_vVideFile() {
    remove_if([](const EVENEMENT&) { return true; });
}

} // namespace qx
