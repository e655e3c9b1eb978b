// The window tree in the instance context: an element array of name entries
// and nodes side by side, children on circular rings through head nodes,
// names sorted by byte comparison.
#include "windows/window_tree.h"

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "foundation/system_utils.h"
#include "layer/codepage.h"
#include "win/input.h"
#include "win/lstr.h"
#include "win/window.h"
#include "win/wsprintf.h"
#include "windows/pending.h"
#include "windows/window_close.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

// Keeps the parent and child links of the windows together with a sorted index of their names, and
// uses them to decide which windows a modal one disables and which is activated next. ARBOR_bInit
// must come first; ARBOR_bAjouteFenetre then links a window and ARBOR_RetireFenetre unlinks it.
// Both halves live in one array, node numbers staying fixed while name entries move, so the two
// cross-indexes are rewritten after each change. Adding a window can reallocate the array, so
// element pointers must be fetched again afterwards. Window pointers are checked against the
// window table where they may be stale.
constexpr std::uint8_t kNomTete = 0xFE;

// Entry i and node i share an element but are unrelated: name_node leads from an entry to its
// node, name_index back again. Element 0 is the root node, holds no name, and its number also
// serves as "none". A ring head is a node with a name entry but no window.
struct ELEMENTARBRE {
    // The name entry.
    char name[kLongueurNomFenetre + 2];
    // Number of the node this name belongs to; it moves with the name when entries are sorted.
    std::uint16_t name_node;
    // The node.
    FENCONTEXTE* window;
    // Node numbers, not pointers, so they survive a reallocation. children is the ring's head
    // node, not the first child.
    std::uint16_t parent, next, previous, children;
    std::uint16_t name_index; // 0: a free node
};

struct TreeState {
    std::uint32_t alias_counter = 0;
};
TreeState T;

EXECONTEXTE* ctx() {
    return EXE_pGetContexte();
}
// Null before ARBOR_bInit and after ARBOR_Termine. The count accessors below use the context
// unchecked, so callers test this pointer first.
ELEMENTARBRE* elements() {
    EXECONTEXTE* c = ctx();
    return c ? static_cast<ELEMENTARBRE*>(c->tree_nodes) : nullptr;
}
// Counts the entries of ring heads as well as those of windows.
std::uint16_t& names_count() {
    return ctx()->tree_counts[0];
}
std::uint16_t& open_count() {
    return ctx()->tree_counts[1];
}
// Highest node number handed out so far. Retiring a window does not lower it; take_node reuses the
// gaps.
std::uint16_t& nodes_used() {
    return ctx()->tree_counts[2];
}

BIBCONTEXTE* messages() {
    return EXE_pGetBibContexte();
}

bool live(const FENCONTEXTE* w) {
    return FEN_bEstValide(FEN_pTable(), w) != win::FALSE;
}

// The name entry index of a name (case-insensitive), 0 when none.
int find_name(const char* name) {
    ELEMENTARBRE* e = elements();
    if (!e) return 0;
    for (int i = 1; i <= names_count(); ++i)
        if (win::lstrcmpiA(e[i].name, name) == 0) return i;
    return 0;
}

// Must follow each move of name entries, since the nodes' name_index would otherwise point at
// another window's name.
void renumber_names() {
    ELEMENTARBRE* e = elements();
    for (int i = 1; i <= names_count(); ++i) e[e[i].name_node].name_index = static_cast<std::uint16_t>(i);
}

// Insertion sort of the name entries by byte comparison.
void sort_names() {
    ELEMENTARBRE* e = elements();
    const int n = names_count();
    for (int i = 2; i <= n; ++i) {
        char name[sizeof e[0].name];
        std::memcpy(name, e[i].name, sizeof name);
        const std::uint16_t node = e[i].name_node;
        // Binary search for the place of entry i among the sorted ones before it. With ADDR, MAIN,
        // a head and a new CLIENT at 4: mid 2 (MAIN) sets high to 2, mid 1 (ADDR) sets low to 2,
        // so CLIENT goes to 2 and the others shift up. Head names are all 0xFE bytes, which strcmp
        // compares as unsigned, so they gather at the end.
        int low = 1, high = i;
        while (low < high) {
            const int mid = (low + high) / 2;
            if (std::strcmp(e[mid].name, name) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        for (int k = i; k > low; --k) {
            std::memcpy(e[k].name, e[k - 1].name, sizeof name);
            e[k].name_node = e[k - 1].name_node;
        }
        std::memcpy(e[low].name, name, sizeof name);
        e[low].name_node = node;
    }
    renumber_names();
}

// Closes the gap and lowers the count. Other nodes' name_index values change here, so a caller
// removing two names must read the second index after the first removal.
void remove_name(int index) {
    ELEMENTARBRE* e = elements();
    const int n = names_count();
    if (index < 1 || index > n) return;
    for (int k = index; k < n; ++k) {
        std::memcpy(e[k].name, e[k + 1].name, sizeof e[k].name);
        e[k].name_node = e[k + 1].name_node;
    }
    std::memset(e[n].name, 0, sizeof e[n].name);
    e[n].name_node = 0;
    --names_count();
    renumber_names();
}

// A free node: the first with no name entry, else a new one (the array
// grows by 20 elements within its limit); 0 when there is none.
int take_node() {
    EXECONTEXTE* c = ctx();
    ELEMENTARBRE* e = elements();
    for (int i = 1; i <= nodes_used(); ++i)
        if (e[i].name_index == 0 && !e[i].window) return i;
    // Element 0 is extra, hence the + 1 in the sizes: capacity 20 means 21 elements and grows to
    // 40 with 41. If reallocation fails, the old array remains in use.
    if (c->tree_capacity <= nodes_used()) {
        const int grown = c->tree_capacity + 20;
        if ((grown + 1) * kTailleElementArbre > kTailleMaxArbre) return 0;
        auto* bigger = static_cast<ELEMENTARBRE*>(MEM_pRealloue(
            e, static_cast<std::uint32_t>(grown + 1) * sizeof(ELEMENTARBRE), gmem::MoveableZero));
        if (!bigger) return 0;
        c->tree_nodes = bigger;
        c->tree_capacity = static_cast<std::uint16_t>(grown);
    }
    return ++nodes_used();
}

// Clears only the node half. The name entry in the same element may belong to another node.
void clear_node(int n) {
    ELEMENTARBRE* e = elements();
    e[n].window = nullptr;
    e[n].parent = e[n].next = e[n].previous = e[n].children = e[n].name_index = 0;
}

template <class F> void each_child(int node, F f) {
    ELEMENTARBRE* e = elements();
    const int head = e[node].children;
    if (!head) return;
    for (int c = e[head].next; c && c != head;) {
        // The successor is read before the callback, which may therefore unlink the child it is
        // given. The callback must not add windows, as e would go stale if the array moved.
        const int next = e[c].next;
        f(c);
        c = next;
    }
}

bool below(int a, int b) {
    bool found = false;
    each_child(a, [&](int c) {
        if (!found && (c == b || below(c, b))) found = true;
    });
    return found;
}

bool is_modal(const FENCONTEXTE* w) {
    return w && (w->open_options & ouverture::Modale);
}

// 0 for a ring head, an empty node or a window no longer in the table.
win::HWND handle_of(int node) {
    const FENCONTEXTE* w = elements()[node].window;
    return w && live(w) ? w->handle : 0;
}

// Disables or re-enables the windows of a subtree, except the excluded
// handle and windows with creation flag 0x20.
void set_subtree(int node, win::HWND excluded, bool enable, FENCONTEXTE* modal) {
    // Children are noted during the walk and visited after it. A window skipped by the test below
    // is not noted, so its whole subtree is left alone: the windows under the modal one stay
    // usable.
    std::vector<int> passed;
    each_child(node, [&](int c) {
        FENCONTEXTE* w = elements()[c].window;
        const win::HWND h = handle_of(c);
        if (!h || h == excluded || !win::IsWindow(h) || (w->creation_flags & creation::NoeudArbre)) return;
        passed.push_back(c);
        if (enable) {
            if (w->disabled_by != modal) return;
            w->disabled_by = nullptr;
            win::EnableWindow(h, win::TRUE);
            // A window already disabled keeps its earlier mark. If A disabled M and then opens a
            // modal B, B marks only A; closing B enables A again while M stays disabled until A
            // closes.
            FEN_vMajEtat(w);
        } else if (win::IsWindowEnabled(h)) {
            // Only what this window disables is enabled again when it closes.
            w->disabled_by = modal;
            win::EnableWindow(h, win::FALSE);
            FEN_vMajEtat(w);
        }
    });
    for (int c : passed) set_subtree(c, excluded, enable, modal);
}

// The window to activate below X, W excluded.
FENCONTEXTE* search_below(int x, const FENCONTEXTE* w) {
    // Children are tried before X itself, so the first visible and enabled window found on the
    // deepest level of a branch wins. W is passed over, but the windows under it are still
    // candidates.
    FENCONTEXTE* found = nullptr;
    each_child(x, [&](int c) {
        if (!found) found = search_below(c, w);
    });
    if (found) return found;
    FENCONTEXTE* xw = elements()[x].window;
    if (!xw || xw == w || !live(xw)) return nullptr;
    return win::IsWindowVisible(xw->handle) && win::IsWindowEnabled(xw->handle) ? xw : nullptr;
}

} // namespace

// Allocates element 0 plus 20 usable ones, zeroed, which is what marks the nodes as free. It also
// resets the counts and the alias numbering.
win::BOOL ARBOR_bInit(EXECONTEXTE* context) {
    if (!context) return win::FALSE;
    context->tree_nodes = MEM_pAlloue(21 * sizeof(ELEMENTARBRE), gmem::MoveableZero);
    if (!context->tree_nodes) return win::FALSE;
    context->tree_capacity = 20;
    context->tree_counts[0] = context->tree_counts[1] = context->tree_counts[2] = 0;
    context->current_window = nullptr;
    T.alias_counter = 0;
    return win::TRUE;
}

// Frees the array but none of the windows. The null pointer makes later tree calls return early.
void ARBOR_Termine(EXECONTEXTE* context) {
    if (!context) return;
    MEM_Libere(context->tree_nodes);
    context->tree_nodes = nullptr;
    context->tree_capacity = 0;
}

// Validates, takes the nodes, links the window at the end of its parent's ring, then sorts the
// names. The window becomes the current one on success only, but its owner and upper-case name are
// set even when FALSE is returned.
win::BOOL ARBOR_bAjouteFenetre(FENCONTEXTE* w, FENCONTEXTE* parent) {
    if (!elements() || !w) return win::FALSE;
    w->owner = parent;
    char name[kLongueurNomFenetre + 1];
    win::lstrcpynA(name, w->registered_name, sizeof name);
    win::CharUpperA(name);
    std::memcpy(w->registered_name, name, sizeof name);
    // A parent that is absent or not in the tree places the window directly under the root, node
    // 0.
    const int parent_node = parent && parent->tree_node ? parent->tree_node : 0;
    const int n = take_node();
    if (!n) {
        MSG_bErreur(messages(), 149);
        return win::FALSE;
    }
    // The node taken above needs no release here: with neither a window nor a name index it still
    // counts as free.
    if (find_name(name)) {
        FEN_nSetIndexCourant(FEN_pTable(), 0);
        MSG_bErreur(messages(), 98, name);
        return win::FALSE;
    }
    ELEMENTARBRE* e = elements();
    // The window's node, then its place in the parent's ring.
    e[n].window = w;
    e[n].parent = static_cast<std::uint16_t>(parent_node);
    e[n].children = 0;
    // The window pointer and this provisional index mark node n as taken. Without them the
    // take_node call for the head could return the same node.
    e[n].name_index = static_cast<std::uint16_t>(names_count() + 1);
    int head = e[parent_node].children;
    if (!head) {
        head = take_node();
        // take_node may have moved the array.
        e = elements();
        if (!head) {
            clear_node(n);
            MSG_bErreur(messages(), 149);
            return win::FALSE;
        }
        // The first child needs two entries, the window's at count + 1 and the head's at count +
        // 2. In an empty tree the window gets node 1 and entry 1, the head node 2 and entry 2, and
        // the count ends at 2 after both increments.
        const int entry = names_count() + 2;
        std::memset(e[entry].name, kNomTete, kLongueurNomFenetre);
        e[entry].name[kLongueurNomFenetre] = 0;
        e[entry].name_node = static_cast<std::uint16_t>(head);
        e[head].window = nullptr;
        e[head].parent = static_cast<std::uint16_t>(parent_node);
        e[head].next = e[head].previous = static_cast<std::uint16_t>(head);
        e[head].name_index = static_cast<std::uint16_t>(entry);
        e[parent_node].children = static_cast<std::uint16_t>(head);
        ++names_count();
        // The window's own entry goes before the head's.
        std::memcpy(e[entry - 1].name, name, sizeof name);
        e[entry - 1].name_node = static_cast<std::uint16_t>(n);
    } else {
        std::memcpy(e[names_count() + 1].name, name, sizeof name);
        e[names_count() + 1].name_node = static_cast<std::uint16_t>(n);
    }
    // Inserting before the head keeps children in the order they were added. In an empty ring last
    // is the head itself, so no special case is needed.
    const int last = e[head].previous;
    e[n].previous = static_cast<std::uint16_t>(last);
    e[n].next = static_cast<std::uint16_t>(head);
    e[last].next = static_cast<std::uint16_t>(n);
    e[head].previous = static_cast<std::uint16_t>(n);
    w->tree_node = static_cast<std::uint16_t>(n);
    ++names_count();
    // ARBOR_RetireFenetre repeats this test, so the handle and the option must be in the same
    // state at both calls for the count to balance.
    if (w->handle && !(w->open_options & ouverture::HorsCompte)) ++open_count();
    sort_names();
    ctx()->current_window = w;
    return win::TRUE;
}

// Undoes ARBOR_bAjouteFenetre and may be called twice for a window, since the node check stops the
// second call. The window object itself is not freed.
void ARBOR_RetireFenetre(FENCONTEXTE* w) {
    ELEMENTARBRE* e = elements();
    if (!e || !w) return;
    if (e[0].window == w) e[0].window = nullptr;
    const int n = w->tree_node;
    // A node is removed once: one that no longer holds this window is left.
    if (n <= 0 || n > nodes_used() || e[n].window != w) {
        w->tree_node = 0;
        return;
    }
    if (w->handle && !(w->open_options & ouverture::HorsCompte) && open_count()) --open_count();
    e[e[n].previous].next = e[n].next;
    e[e[n].next].previous = e[n].previous;
    const int parent = e[n].parent;
    const int head = e[parent].children;
    // A head that is its own successor has lost its last child, so its node and name go too; the
    // next child will create a new one.
    if (head && e[head].next == head) {
        remove_name(e[head].name_index);
        clear_node(head);
        e[parent].children = 0;
    }
    // The index is read only now, because removing the head's name may have renumbered it.
    remove_name(e[n].name_index);
    // Children left without a parent hang under the root's ring no more;
    // their nodes stay theirs until they go.
    clear_node(n);
    w->tree_node = 0;
    if (ctx()->current_window == w) ctx()->current_window = nullptr;
}

// "C:\APP\CLIENT.WDW" gives "CLIENT". The name ends at the first dot, so "A.B.WDW" gives "A", and
// trailing spaces are dropped. The out buffer needs kLongueurNomFenetre + 1 bytes.
void ARBOR_vNomDeBase(const char* path, char* out) {
    out[0] = 0;
    if (!path) return;
    const char* start = std::strrchr(path, '\\');
    if (start)
        ++start;
    else if ((start = std::strchr(path, ':')))
        ++start;
    else
        start = path;
    std::size_t len = std::strcspn(start, ".");
    len = std::min<std::size_t>(len, kLongueurNomFenetre);
    std::memcpy(out, start, len);
    out[len] = 0;
    while (len > 0 && out[len - 1] == ' ') out[--len] = 0;
}

int ARBOR_ChoisitNomFenetre(const char* path, char* alias) {
    char candidate[kLongueurNomFenetre + 1];
    if (alias && alias[0])
        win::lstrcpynA(candidate, alias, sizeof candidate);
    else if (path)
        ARBOR_vNomDeBase(path, candidate);
    else
        return 0;
    // The alias buffer is written only when the name is taken: the first clash after ARBOR_bInit
    // gives "A00000". Otherwise the caller's alias is unchanged, and empty if it came in empty.
    // The result is 0 in each case.
    if (find_name(candidate) && alias) win::wsprintfA(alias, "A%05u", T.alias_counter++);
    return 0;
}

void ARBOR_SetFenetreRacine(FENCONTEXTE* w) {
    if (ELEMENTARBRE* e = elements()) e[0].window = w;
}
FENCONTEXTE* ARBOR_pGetFenetreRacine() {
    ELEMENTARBRE* e = elements();
    return e ? e[0].window : nullptr;
}
void ARBOR_SetFenetreEnCours(FENCONTEXTE* w) {
    if (ctx()) ctx()->current_window = w;
}
FENCONTEXTE* ARBOR_pGetFenetreEnCours() {
    EXECONTEXTE* c = ctx();
    if (!c || !c->current_window) return nullptr;
    // A window that has left the table is forgotten here, so later calls don't test it again.
    if (!live(c->current_window)) {
        c->current_window = nullptr;
        return nullptr;
    }
    return c->current_window;
}
int ARBOR_nGetNbFenetre() {
    return ctx() ? open_count() : 0;
}
// Searches by pointer and does not read the object, unlike the use of w->tree_node elsewhere.
int ARBOR_nGetNoeud(const FENCONTEXTE* w) {
    ELEMENTARBRE* e = elements();
    if (!e || !w) return 0;
    for (int i = 1; i <= names_count(); ++i)
        if (e[e[i].name_node].window == w) return e[i].name_node;
    return 0;
}
// Node 0 is accepted and answers the root window; a ring head answers null.
FENCONTEXTE* ARBOR_pGetFenetreNoeud(int node) {
    ELEMENTARBRE* e = elements();
    if (!e || node < 0 || node > nodes_used()) return nullptr;
    FENCONTEXTE* w = e[node].window;
    return w && live(w) ? w : nullptr;
}
// 0 stands both for a window directly under the root and for an invalid or free node.
int ARBOR_nGetNoeudParent(int node) {
    ELEMENTARBRE* e = elements();
    if (!e || node <= 0 || node > nodes_used() || !e[node].name_index) return 0;
    return e[node].parent;
}
// n counts from 0 in the order of adding; a result of 0 means there is no such child.
int ARBOR_nGetNoeudFils(int node, int n) {
    ELEMENTARBRE* e = elements();
    if (!e || node < 0 || node > nodes_used()) return 0;
    int found = 0, i = 0;
    each_child(node, [&](int c) {
        if (i++ == n) found = c;
    });
    return found;
}
int ARBOR_nGetPremierNoeud() {
    ELEMENTARBRE* e = elements();
    if (!e || !e[0].children) return 0;
    const int head = e[0].children;
    return e[head].next != head ? e[head].next : 0;
}
FENCONTEXTE* ARBOR_pGetPremiereFenetre() {
    const int n = ARBOR_nGetPremierNoeud();
    return n ? elements()[n].window : nullptr;
}
FENCONTEXTE* ARBOR_pGetFenetreFille(const FENCONTEXTE* w, int n) {
    if (!elements() || !w) return nullptr;
    FENCONTEXTE* found = nullptr;
    int i = 0;
    // A window whose tree_node is 0 is treated as the root, so the top-level windows are walked.
    each_child(w->tree_node, [&](int c) {
        if (i++ == n) found = elements()[c].window;
    });
    return found;
}
int ARBOR_nCompteFilles(const FENCONTEXTE* w) {
    if (!elements() || !w) return 0;
    int n = 0;
    each_child(w->tree_node, [&](int c) {
        const FENCONTEXTE* child = elements()[c].window;
        // For a window of mdi_kind 1 only children of mdi_kind 2 are counted.
        // ARBOR_pGetFenetreFille numbers all children, so there this count is not the bound for
        // its index.
        if (w->mdi_kind != 1 || (child && child->mdi_kind == 2)) ++n;
    });
    return n;
}
// The window and the windows below it go topmost when they are always on
// top (those kept above their siblings follow activation instead); with
// show FALSE none is.
void ARBOR_AfficheFilles(FENCONTEXTE* w, win::BOOL show) {
    if (!w) return;
    if (w->handle && win::IsWindow(w->handle)) {
        const bool top = show && (w->open_options & ouverture::ToujoursDessus);
        UTIL_bPremierPlan(w->handle, top ? win::TRUE : win::FALSE);
    }
    // Node 0 must stop here, since walking its ring would reach the whole tree.
    if (!elements() || !w->tree_node) return;
    each_child(w->tree_node, [&](int c) { ARBOR_AfficheFilles(elements()[c].window, show); });
}
FENCONTEXTE* ARBOR_pDebutParcours(int* index) {
    *index = 0;
    return ARBOR_pSuiteParcours(index);
}
// Goes by node number, not by tree level, skipping element 0, free nodes and ring heads. Only the
// index is kept between calls, so the array may be reallocated during a traversal.
FENCONTEXTE* ARBOR_pSuiteParcours(int* index) {
    ELEMENTARBRE* e = elements();
    if (!e) return nullptr;
    while (++*index <= nodes_used())
        if (e[*index].window && e[*index].name_index) return e[*index].window;
    return nullptr;
}

// Answers 0 for the same node, 1 when b is below a, 2 for siblings, 3 when a is below b and 4 for
// no relation. With M (1) and S (5) under the root and A (3) under M: (1,3) is 1, (3,1) is 3,
// (1,5) is 2 and (3,5) is 4.
int ARBOR_nRelationFenetre(int a, int b) {
    ELEMENTARBRE* e = elements();
    if (!e) return 4;
    if (a == b) return 0;
    if (a == 0) return 1;
    if (a < 0 || b < 0 || a > nodes_used() || b > nodes_used()) return 4;
    if (b != 0 && e[a].parent == e[b].parent && e[b].name_index) return 2;
    if (below(a, b)) return 1;
    for (int p = e[a].parent;; p = e[p].parent) {
        // Tested before the stop at 0, so that b = 0 answers 3 for a node under the root.
        if (p == b) return 3;
        if (p == 0) break;
    }
    return 4;
}

FENCONTEXTE* ARBOR_pstGetContexteFromName(FENCONTEXTE* w, const char* name) {
    if (name && *name) {
        const int i = find_name(name);
        // An unknown name answers null; the fallback to w or the current window applies only when
        // no name is given.
        if (!i) return nullptr;
        FENCONTEXTE* found = elements()[elements()[i].name_node].window;
        return live(found) ? found : nullptr;
    }
    if (live(w) && w->handle) return w;
    return FEN_pGetFenetreCourante(FEN_pTable());
}

// ---- Modality -------------------------------------------------------------------

void FEN_DesactiveAutres(FENCONTEXTE* w) {
    if (!live(w)) return;
    if ((w->open_options & ouverture::DesactiveProprietaire) && w->owner_handle &&
        win::IsWindowEnabled(w->owner_handle)) {
        win::EnableWindow(w->owner_handle, win::FALSE);
        w->owner_disabled = 1;
    }
    // Starts at the root, so the top-level windows and their subtrees are disabled, except w with
    // everything under it.
    if (is_modal(w) && elements()) set_subtree(0, w->handle, false, w);
}

// Reads w, so it must run before the object is freed. Both kinds of mark are cleared as they are
// handled, so a second call enables nothing more.
void FEN_vReactiveAutres(FENCONTEXTE* w) {
    if (!w) return;
    if (w->owner_disabled) {
        // The owner disabled by this window's opening, whether or not the
        // window is modal.
        w->owner_disabled = 0;
        if (win::IsWindow(w->owner_handle)) {
            win::EnableWindow(w->owner_handle, win::TRUE);
            win::SetFocus(w->owner_handle);
        }
    }
    if (!elements()) return;
    // Every window this one disabled, wherever it now is in the tree.
    int i = 0;
    for (FENCONTEXTE* t = ARBOR_pDebutParcours(&i); t; t = ARBOR_pSuiteParcours(&i)) {
        // Compares the stored mark only, which leaves alone windows that another modal window
        // disabled.
        if (t->disabled_by != w) continue;
        t->disabled_by = nullptr;
        if (t->handle && win::IsWindow(t->handle)) {
            win::EnableWindow(t->handle, win::TRUE);
            FEN_vMajEtat(t);
        }
    }
}

// Looks for a modal child at this level first and follows it down to the innermost modal one; only
// then does it search under the other children. With plain child 3 holding modal 7, and modal
// child 5 with nothing below, the answer is 5. -1 means none.
int ARBOR_nChercheModale(int node, win::HWND excluded) {
    ELEMENTARBRE* e = elements();
    if (!e) return -1;
    int found = -1;
    each_child(node, [&](int c) {
        if (found >= 0) return;
        const FENCONTEXTE* w = e[c].window;
        if (w && live(w) && w->handle != excluded && is_modal(w)) {
            const int deeper = ARBOR_nChercheModale(c, excluded);
            found = deeper >= 0 ? deeper : c;
        }
    });
    if (found >= 0) return found;
    each_child(node, [&](int c) {
        if (found < 0) found = ARBOR_nChercheModale(c, excluded);
    });
    return found;
}

win::BOOL ARBOR_bFenetreActivable(win::HWND handle, FENCONTEXTE** blocking) {
    FENCONTEXTE* w = FEN_pTrouveCle(FEN_pTable(), handle);
    // A handle without a window object, or a window with no name or no node, is not held back by
    // the tree.
    if (!w || !w->registered_name[0] || !w->tree_node) return win::TRUE;
    const int m = ARBOR_nChercheModale(w->tree_node, handle);
    if (m < 0) return win::TRUE;
    // blocking is written only when the answer is FALSE; callers must not read it otherwise.
    if (blocking) *blocking = elements()[m].window;
    return win::FALSE;
}

FENCONTEXTE* ARBOR_pGetFenetreAActiver(FENCONTEXTE* w) {
    ELEMENTARBRE* e = elements();
    if (!e) return nullptr;
    const win::HWND excluded = w && live(w) ? w->handle : 0;
    // A modal window hands over within its owner's subtree when the owner is modal too, and to
    // nothing when the owner has gone. With a plain owner the general search below applies.
    if (is_modal(w)) {
        FENCONTEXTE* owner = w->owner;
        if (!live(owner)) return nullptr;
        if (is_modal(owner)) return search_below(owner->tree_node, w);
    }
    // Another modal window takes precedence, as the rest may be disabled. Failing that, only the
    // first top-level window and its subtree are searched, so null is possible while other windows
    // are open.
    const int m = ARBOR_nChercheModale(0, excluded);
    if (m >= 0) return search_below(m, w);
    const int first = ARBOR_nGetPremierNoeud();
    return first ? search_below(first, w) : nullptr;
}

} // namespace qx
