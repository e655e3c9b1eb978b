// The field-name table of a window: records {name, first field, count}
// sorted by byte comparison; the first field of a name holds the array of
// its occurrences.
#include "windows/field_names.h"

#include "fields/field.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/codepage.h"
#include "win/lstr.h"
#include "windows/pending.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <cstring>

namespace qx {

// One record per distinct name. Names are held in upper case, which makes the byte comparison of
// the search independent of the case the caller used.
struct ENREGNOMCHAMP {
    char name[kLongueurNomChamp + 1];
    CHAMPOBJET* first;
    std::uint16_t count;
};

struct NOMSCHAMPS {
    std::uint16_t capacity;
    std::uint16_t count;
    ENREGNOMCHAMP* records;
};

namespace {

// Serves both as the initial capacity and as the growth step, in records.
constexpr std::uint16_t kCroissanceNoms = 20;

// The record of the name, or the place where it would go (*found false).
int search(const NOMSCHAMPS* t, const char* name, bool* found) {
    // Records before `low` sort below the name and those from `high` on sort above it. Searching D
    // among A, C, E: mid 1 (C) moves low to 2, mid 2 (E) moves high to 2, and 2 is the insertion
    // place. That place equals the count when the name sorts last.
    int low = 0, high = t->count;
    while (low < high) {
        const int mid = (low + high) / 2;
        const int c = std::strcmp(t->records[mid].name, name);
        if (c == 0) {
            *found = true;
            return mid;
        }
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    *found = false;
    return low;
}

void upper_name(const char* in, char* out) {
    // The length passed includes the terminator, so at most kLongueurNomChamp characters are kept.
    // A null name becomes "".
    win::lstrcpynA(out, in ? in : "", kLongueurNomChamp + 1);
    win::CharUpperA(out);
}

// Fills the holder's occurrence array with the fields of its name: in the
// order of the window's field ring from the holder, then any of the
// same-name ring that the field ring does not hold.
void rebuild(CHAMPOBJET* g, std::uint16_t count) {
    CHAMP_LibereOccurrences(g);
    g->occurrence_count = count;
    // A field alone under its name has no array.
    if (count <= 1) return;
    auto** array = static_cast<CHAMPOBJET**>(MEM_pAlloue(count * sizeof(CHAMPOBJET*), gmem::MoveableZero));
    // Without an array, CHAMP_pGetOccurrence gives back the field it was asked about.
    if (!array) return;
    int n = 0;
    auto taken = [&](const CHAMPOBJET* f) {
        for (int i = 0; i < n; ++i)
            if (array[i] == f) return true;
        return false;
    };
    const CHAMPOBJET* head = g->window ? g->window->fields : nullptr;
    // Starts at the holder and goes once round the ring, stepping over the ring's head. The test
    // on n keeps the writes inside the array.
    for (CHAMPOBJET* f = g; f && n < count;) {
        if (f != head && std::strcmp(f->name, g->name) == 0) array[n++] = f;
        f = f->next;
        if (f == g) break;
    }
    // Adds the fields that are not on the field ring, such as pseudo-fields. New fields are
    // inserted right after the holder, so these come newest first.
    for (CHAMPOBJET* f = g->same_next; f && f != g && n < count; f = f->same_next)
        if (!taken(f)) array[n++] = f;
    g->occurrences = array;
    for (int i = 0; i < n; ++i) array[i]->occurrence_count = count;
}

} // namespace

win::BOOL FEN_bAlloueNomsChamps(FENCONTEXTE* w) {
    auto* t = static_cast<NOMSCHAMPS*>(MEM_pAlloue(sizeof(NOMSCHAMPS), gmem::MoveableZero));
    if (!t) return win::FALSE;
    t->records = static_cast<ENREGNOMCHAMP*>(
        MEM_pAlloue(kCroissanceNoms * sizeof(ENREGNOMCHAMP), gmem::MoveableZero));
    if (!t->records) {
        MEM_Libere(t);
        return win::FALSE;
    }
    // The window receives the table only once both blocks exist, so a non-null field_names has
    // records behind it.
    t->capacity = kCroissanceNoms;
    w->field_names = t;
    return win::TRUE;
}

void FEN_LibereNomsChamps(FENCONTEXTE* w) {
    if (!w || !w->field_names) return;
    MEM_Libere(w->field_names->records);
    MEM_Libere(w->field_names);
    w->field_names = nullptr;
}

void FEN_vVideNomsChamps(FENCONTEXTE* w) {
    // Only the count is reset: the capacity stays, and the fields' own rings and occurrence arrays
    // are not touched.
    if (w && w->field_names) w->field_names->count = 0;
}

win::BOOL FEN_bAjouteNomChamp(CHAMPOBJET* f) {
    if (!f || !f->window || !f->window->field_names) return win::FALSE;
    NOMSCHAMPS* t = f->window->field_names;
    char name[kLongueurNomChamp + 1];
    upper_name(f->name, name);
    // The field keeps the upper-case form too. FEN_bRetireNomChamp searches with f->name as it
    // stands and relies on this.
    std::memcpy(f->name, name, sizeof name);
    bool found = false;
    const int at = search(t, name, &found);
    if (found) {
        ENREGNOMCHAMP& r = t->records[at];
        CHAMPOBJET* g = r.first;
        // The count before the increment is the zero-based occurrence: the third field of a name
        // gets 2.
        f->occurrence = r.count;
        if (!f->column) f->column_index = r.count;
        ++r.count;
        f->same_next = g->same_next;
        f->same_previous = g;
        g->same_next->same_previous = f;
        g->same_next = f;
        // Must follow the ring insertion and the increment, since rebuild reads both.
        rebuild(g, r.count);
        return win::TRUE;
    }
    // Grows while one record is still free: with capacity 20, the twentieth distinct name raises
    // it to 40.
    if (t->count >= t->capacity - 1) {
        const int grown = t->capacity + kCroissanceNoms;
        // At 37 bytes per name, 1760 records count for 65120 and pass, while 1780 count for 65860
        // and are refused. The table therefore holds at most 1759 distinct names.
        if (grown * kTailleNomChamp > kTailleMaxNoms) {
            MSG_bErreur(EXE_pGetBibContexte(), 149);
            return win::FALSE;
        }
        auto* records = static_cast<ENREGNOMCHAMP*>(MEM_pRealloue(
            t->records, static_cast<std::uint32_t>(grown) * sizeof(ENREGNOMCHAMP), gmem::MoveableZero));
        // The table keeps its former pointer and capacity when the growth fails.
        if (!records) return win::FALSE;
        t->records = records;
        t->capacity = static_cast<std::uint16_t>(grown);
    }
    // Opens a gap at the insertion place to keep the order; nothing moves when the name sorts
    // last.
    std::memmove(&t->records[at + 1], &t->records[at],
                 static_cast<std::size_t>(t->count - at) * sizeof(ENREGNOMCHAMP));
    ENREGNOMCHAMP& r = t->records[at];
    std::memcpy(r.name, name, sizeof name);
    r.first = f;
    r.count = 1;
    ++t->count;
    f->same_next = f->same_previous = f;
    f->occurrence = 0;
    return win::TRUE;
}

win::BOOL FEN_bRetireNomChamp(CHAMPOBJET* f) {
    if (!f || !f->window || !f->window->field_names) return win::FALSE;
    NOMSCHAMPS* t = f->window->field_names;
    bool found = false;
    const int at = search(t, f->name, &found);
    if (!found) return win::FALSE;
    ENREGNOMCHAMP& r = t->records[at];
    if (r.count <= 1) {
        // A different field that merely has the same name does not remove the record.
        if (r.first != f) return win::FALSE;
        std::memmove(&t->records[at], &t->records[at + 1],
                     static_cast<std::size_t>(t->count - at - 1) * sizeof(ENREGNOMCHAMP));
        --t->count;
        t->records[t->count] = ENREGNOMCHAMP{};
    } else {
        CHAMPOBJET* holder = r.first;
        if (holder == f) {
            // The array goes to the neighbour, which becomes the first field.
            holder = f->same_next;
            holder->occurrences = f->occurrences;
            f->occurrences = nullptr;
            r.first = holder;
        }
        if (CHAMPOBJET** array = holder->occurrences) {
            int n = holder->occurrence_count;
            for (int i = 0; i < n; ++i)
                if (array[i] == f) {
                    // Closes the gap: removing B from A, B, C leaves A, C, null, and C is
                    // renumbered from 2 to 1 below.
                    std::memmove(&array[i], &array[i + 1], static_cast<std::size_t>(n - i - 1) * sizeof *array);
                    array[--n] = nullptr;
                    break;
                }
        }
        --r.count;
        for (int i = 0; holder->occurrences && i < r.count; ++i)
            if (CHAMPOBJET* o = holder->occurrences[i]) {
                o->occurrence = static_cast<std::uint16_t>(i);
                o->occurrence_count = r.count;
            }
        // The last remaining field is no longer indexed and gives up its array.
        if (r.count == 1) CHAMP_LibereOccurrences(holder);
        holder->occurrence_count = r.count;
    }
    // Unlinked only now, because the new holder was taken from f->same_next above.
    f->same_previous->same_next = f->same_next;
    f->same_next->same_previous = f->same_previous;
    f->same_next = f->same_previous = f;
    f->occurrence_count = 0;
    CHAMP_LibereOccurrences(f);
    return win::TRUE;
}

CHAMPOBJET* FEN_pChercheChamp(FENCONTEXTE* w, const char* name, int* count) {
    // Cleared first, so that every failing exit leaves a count of 0.
    if (count) *count = 0;
    if (!w) w = FEN_pGetCouranteValide(FEN_pTable());
    if (!w || !w->field_names || !name) return nullptr;
    char upper[kLongueurNomChamp + 1];
    // A name that is too long is refused rather than cut, since its cut form could match another
    // field.
    if (std::strlen(name) > kLongueurNomChamp) return nullptr;
    upper_name(name, upper);
    bool found = false;
    const int at = search(w->field_names, upper, &found);
    if (!found) return nullptr;
    if (count) *count = w->field_names->records[at].count;
    return w->field_names->records[at].first;
}

CHAMPOBJET* CHAMP_pGetOccurrence(CHAMPOBJET* f, int i) {
    if (!f || i < 0 || i >= f->occurrence_count) return f;
    const CHAMPOBJET* holder = f;
    // Any field of the name may be passed: the same-name ring is followed until the one holding
    // the array. Coming back to f means there is no array.
    while (!holder->occurrences) {
        if (holder->same_next == holder || holder->same_next == f) return f;
        holder = holder->same_next;
    }
    CHAMPOBJET* o = holder->occurrences[i];
    return o ? o : f;
}

void CHAMP_LibereOccurrences(CHAMPOBJET* f) {
    if (!f) return;
    MEM_Libere(f->occurrences);
    // Must become null, as a non-null array is what marks the holder of a name.
    f->occurrences = nullptr;
}

CHAMPOBJET* FEN_pGetChampIndice(FENCONTEXTE* w, const char* name, const std::uint16_t* indices, int n,
                                int* count) {
    CHAMPOBJET* f = FEN_pChercheChamp(w, name, count);
    if (!f) return nullptr;
    std::uint16_t i = kIndiceAbsent;
    // Chosen before the field's type is looked at: indices 3 and 5 give 5, while 3 and
    // kIndiceAbsent give 3.
    if (indices && n > 1 && indices[1] != kIndiceAbsent)
        i = indices[1];
    else if (indices && n > 0)
        i = indices[0];
    switch (f->type) {
    case type_champ::Liste:
    case type_champ::Combo:
    case type_champ::Arbre:
    case type_champ::GroupeOptions:
        // For these kinds the index selects an element, not a field, so the lookup changes the
        // field's state. Without an index, the current element is used.
        f->current_element = i != kIndiceAbsent ? i : CHAMP_nElementCourant(f);
        return f;
    case type_champ::Tableau:
        return f;
    default:
        // No index means occurrence 0, and an index out of range gives f itself.
        return CHAMP_pGetOccurrence(f, i != kIndiceAbsent ? i : 0);
    }
}

} // namespace qx
