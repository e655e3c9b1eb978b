/*
 * Turns the names stored in the fields' creation parameters into pointers, in successive walks
 * over one ring. The first walk sets links and cursors and calls the pass again for a table's
 * columns, the second joins groups, and the third, for the window's ring alone, attaches fields to
 * their panes. Lookups go through the window's name table, so the fields must be entered there
 * beforehand. A group or pane that is not found becomes a pseudo-field entered in the same table,
 * and the next field naming it finds that one.
 */
#include "windows/field_links.h"

#include "fields/field.h"
#include "fields/field_messages.h"
#include "fields/field_object.h"
#include "fields/field_parameters.h"
#include "fields/pending.h"
#include "foundation/memory.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "win/resource.h"
#include "windows/field_names.h"
#include "windows/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

constexpr char kVoletDefaut[] = "#ONGLET";

const PARAMCHAMP* params(const CHAMPOBJET* f) { return static_cast<const PARAMCHAMP*>(f->parameters); }
const char* text_or_empty(const char* t) { return t ? t : ""; }

// An empty name counts as no name and gives null, which lets the callers fall back to their
// defaults. When several fields share the name, the first one is returned.
CHAMPOBJET* named(FENCONTEXTE* w, const char* name) {
    if (!name || !*name) return nullptr;
    int count = 0;
    return FEN_pChercheChamp(w, name, &count);
}

// A zeroed field object without a control, its own rings closed on itself.
CHAMPOBJET* new_pseudo_field(FENCONTEXTE* w, std::int16_t type, const char* name) {
    auto* p = static_cast<CHAMPOBJET*>(MEM_pAlloue(sizeof(CHAMPOBJET), gmem::MoveableZero));
    if (!p) return nullptr;
    p->type = type;
    p->window = w;
    // strncpy writes no terminator when the name fills the space, hence the explicit zero after
    // it.
    std::strncpy(p->name, name, kLongueurNomChamp);
    p->name[kLongueurNomChamp] = 0;
    // Rings closed on the object itself let the link and unlink code follow both neighbours
    // without null checks.
    p->next = p->previous = p->creation_next = p->creation_previous = p;
    p->group_next = p->group_previous = p->pane_next = p->pane_previous = p;
    p->same_next = p->same_previous = p;
    if (!FEN_bAjouteNomChamp(p)) {
        // Not reachable by name: it would be lost on no ring.
        MEM_Libere(p);
        return nullptr;
    }
    return p;
}

// Inserts f right after `at`. f must already be off the ring concerned, since its former
// neighbours are not updated. It also works when `at` is alone: both of its links then lead to f.
void link_after(CHAMPOBJET* at, CHAMPOBJET* f, CHAMPOBJET* CHAMPOBJET::* next, CHAMPOBJET* CHAMPOBJET::* previous) {
    f->*next = at->*next;
    f->*previous = at;
    (at->*next)->*previous = f;
    at->*next = f;
}

// The fields without a pane first, then the others, each in their order.
void reorder(CHAMPOBJET* head) {
    std::vector<CHAMPOBJET*> ring;
    for (CHAMPOBJET* f = head->next; f && f != head; f = f->next) ring.push_back(f);
    // Stable, so the relative order survives: A (pane P), B, C (pane Q), D becomes B, D, A, C.
    std::stable_partition(ring.begin(), ring.end(), [](CHAMPOBJET* f) { return !*ONGLET_pszNomVolet(f); });
    // Relinks from the head in the new order. With no fields the head ends up linked to itself.
    CHAMPOBJET* last = head;
    for (CHAMPOBJET* f : ring) {
        last->next = f;
        f->previous = last;
        last = f;
    }
    last->next = head;
    head->previous = last;
}

void give_cursor(CHAMPOBJET* f) {
    const PARAMCHAMP* p = params(f);
    // A standard cursor number wins over a cursor file. Standard cursors belong to the system and
    // must not be destroyed, so they are passed as shared; for a file, the loader decides the
    // flag.
    if (p && p->standard_cursor) {
        CHAMP_vSetCurseurSouris(
            f, win::LoadCursorA(0, win::MAKEINTRESOURCEA(static_cast<win::WORD>(p->standard_cursor))), win::TRUE);
    } else if (p && p->cursor_file[0]) {
        win::BOOL shared = win::FALSE;
        const win::HCURSOR c = CHAMP_hChargeCurseur(p->cursor_file, 0, &shared);
        CHAMP_vSetCurseurSouris(f, c, shared);
    } else {
        CHAMP_vSetCurseurSouris(f, 0, win::FALSE);
    }
}

void join_group(FENCONTEXTE* w, CHAMPOBJET* f, const char* group_name) {
    CHAMPOBJET* g = named(w, group_name);
    if (!g) {
        g = new_pseudo_field(w, pseudo_champ::Groupe, group_name);
        if (!g) return;
        // A new group goes to the tail of the window's ring of groups, just before its head.
        g->next = w->groups;
        g->previous = w->groups->previous;
        w->groups->previous->next = g;
        w->groups->previous = g;
        // The field leaves its present group ring before entering another; linking it directly
        // would leave the old neighbours pointing at it. Each member goes right after the group,
        // so A then B joining gives group, B, A.
        CHAMP_vRetireAnneau(f, &CHAMPOBJET::group_next, &CHAMPOBJET::group_previous);
        link_after(g, f, &CHAMPOBJET::group_next, &CHAMPOBJET::group_previous);
    } else if (f->group != g) {
        CHAMP_vRetireAnneau(f, &CHAMPOBJET::group_next, &CHAMPOBJET::group_previous);
        link_after(g, f, &CHAMPOBJET::group_next, &CHAMPOBJET::group_previous);
    }
    f->group = g;
}

} // namespace

const char* ONGLET_pszNomVolet(const CHAMPOBJET* f) {
    const PARAMCHAMP* p = f ? params(f) : nullptr;
    return p ? p->tab_name : "";
}

// A null filter compares as "", which matches the fields that lie on no pane. The comparison is
// case-sensitive, unlike the lookup by name.
win::BOOL ONGLET_bFiltreVolet(const CHAMPOBJET* f, const char* filter, win::BOOL on) {
    return !on || std::strcmp(ONGLET_pszNomVolet(f), text_or_empty(filter)) == 0 ? win::TRUE : win::FALSE;
}

CHAMPOBJET* ONGLET_bVoletNom(CHAMPOBJET* ring, const char* name) {
    if (!ring || !ring->window) return nullptr;
    FENCONTEXTE* w = ring->window;
    // Only a null name reuses an existing pane. With a name given, a new pseudo-field is made each
    // time, so the caller looks the name up first.
    if (!name)
        if (CHAMPOBJET* existing = named(w, kVoletDefaut)) return existing;
    CHAMPOBJET* p = new_pseudo_field(w, pseudo_champ::Volet, name ? name : kVoletDefaut);
    if (!p) return nullptr;
    p->pane_mark = 1;
    p->pane_item = -1;
    p->next = ring;
    p->previous = ring->previous;
    ring->previous->next = p;
    ring->previous = p;
    return p;
}

win::BOOL ONGLET_bCreeVolets(CHAMPOBJET* head, int mode) {
    if (!head || !head->window) return win::FALSE;
    FENCONTEXTE* w = head->window;
    // False when the pass runs on a table's columns, which are neither reordered nor attached to
    // panes.
    const bool window_ring = head == w->fields;
    const win::BOOL filter_on = (w->state & etat::PlacementParNom) ? win::TRUE : win::FALSE;
    const char* filter = w->plane_name;
    if (window_ring) reorder(head);

    CHAMPOBJET* first = w->fields;
    CHAMPOBJET* fallback = named(w, w->params.first_field);
    if (!fallback) fallback = first;
    w->default_field = fallback;
    head->links[0] = fallback;
    head->links[1] = first;

    for (CHAMPOBJET* f = head->next; f && f != head; f = f->next) {
        // Fields on another pane than the filtered one keep their links, processes and cursor as
        // they were.
        if (!ONGLET_bFiltreVolet(f, filter, filter_on)) continue;
        const PARAMCHAMP* p = params(f);
        CHAMPOBJET* one = p ? named(w, p->order_link_1) : nullptr;
        CHAMPOBJET* two = p ? named(w, p->order_link_2) : nullptr;
        // A neighbour name that is empty or unknown falls back to the window's default field for
        // the first link and to the head of the window's ring for the second.
        f->links[0] = one ? one : fallback;
        f->links[1] = two ? two : first;
        if (f->init_disabled) f->processes[0] = 0;
        if (f->type == genre_champ::Tableau && f->children) ONGLET_bCreeVolets(f->children, 1);
        give_cursor(f);
    }

    // A walk of its own, so that the group pseudo-fields made for this ring are not in the name
    // table while its neighbour links are being resolved.
    for (CHAMPOBJET* f = head->next; f && f != head; f = f->next) {
        const PARAMCHAMP* p = params(f);
        if (p && p->common_text[0] && ONGLET_bFiltreVolet(f, filter, filter_on)) join_group(w, f, p->common_text);
    }

    // With the filter on, the default pane is neither looked up nor made. With it off, failing to
    // get that pane skips the attachment, yet the pass still returns TRUE.
    if (window_ring && (filter_on || ONGLET_bVoletNom(w->pane_fields, nullptr))) {
        for (CHAMPOBJET* f = head->next; f && f != head; f = f->next) {
            const char* pane = ONGLET_pszNomVolet(f);
            if (!*pane || !ONGLET_bFiltreVolet(f, filter, filter_on)) continue;
            CHAMPOBJET* t = named(w, pane);
            if (!t) t = ONGLET_bVoletNom(w->pane_fields, pane);
            if (!t) return win::FALSE;
            // A field already on its pane is left alone, so repeating the pass does not attach it
            // again.
            if (f->owner == t) continue;
            // Only a real tab field has items to search; a pane pseudo-field gets -1.
            const int item = t->type == genre_champ::Onglet ? ONGLET_nChercheItemParNom(f, t) : -1;
            ONGLET_AttacheChamp(f, t, item, mode ? win::TRUE : win::FALSE);
        }
    }

    if ((w->creation_flags & creation::Editeur) && mode)
        for (CHAMPOBJET* f = head->next; f && f != head; f = f->next)
            if (f->type == genre_champ::Onglet) ONGLET_nActiveItem(f, 0, 0);
    return win::TRUE;
}

} // namespace qx
