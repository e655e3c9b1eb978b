/*
 * Creates and frees field objects, gives bounds-checked access to their descriptors, and maps
 * control windows back to fields. CHAMP_pAlloue builds the object and its descriptor, then links
 * the object into circular lists whose head is the window's field list or the holder's children;
 * CHAMP_vLibereObjet undoes this. CHAMP_bEnregistreControle reads the field's window, so it can
 * run only after CHAMP_pAlloue has set it. Registration and lookup share control_row, a binary
 * search over one table per window, so the table has to stay sorted by handle.
 */
#include "fields/field_object.h"

#include "fields/field_creators.h"
#include "fields/field_geometry.h"
#include "fields/pending.h"
#include "lists/graphic_string.h"
#include "lists/pending.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "windows/handle_registry.h"
#include "windows/window.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/module.h"
#include "win/window.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

constexpr std::uint32_t kMsgCreation = 52, kMsgCadreInconnu = 265;
constexpr std::int16_t kCroissanceControles = 100;
constexpr char kEsc = 0x1B;

// Rows stay in rising order of handle with each handle present once; the binary search and the
// insertion both rely on it.
struct LIGNECONTROLE {
    win::HWND handle;
    CHAMPOBJET* field;
};

// The first row of the sorted table whose handle is not below `control`.
int control_row(const LIGNECONTROLE* rows, int count, win::HWND control) {
    // With handles 10, 20, 30 and control 25, mid 1 moves low to 2, then mid 2 brings high to 2:
    // row 2, where 25 would be inserted. A control above them all gives `count`, so callers test
    // the index before reading the row. An empty table gives 0 without touching `rows`, which may
    // then be null.
    int low = 0, high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (rows[mid].handle < control)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// The head's previous link is the current tail. When the head is alone it points to itself, so
// `last` is the head and the same four writes make a ring of two. The head's links must not be
// null here.
void link_tail(CHAMPOBJET* head, CHAMPOBJET* f, CHAMPOBJET* CHAMPOBJET::* next, CHAMPOBJET* CHAMPOBJET::* previous) {
    CHAMPOBJET* last = head->*previous;
    f->*next = head;
    f->*previous = last;
    last->*next = f;
    head->*previous = f;
}

} // namespace

void CHAMP_vRetireAnneau(CHAMPOBJET* f, CHAMPOBJET* CHAMPOBJET::* next, CHAMPOBJET* CHAMPOBJET::* previous) {
    CHAMPOBJET* n = f->*next;
    CHAMPOBJET* p = f->*previous;
    // Null links mean the field never joined this ring, and a self link means it is alone in it;
    // both leave nothing to close.
    if (!n || !p || n == f) return;
    p->*next = n;
    n->*previous = p;
    // Pointing back to itself makes a second removal from the same ring do nothing.
    f->*next = f->*previous = f;
}

// The sizes are checked and both blocks allocated before the field joins a ring, so the failure
// exits can free what they hold without unlinking anything.
CHAMPOBJET* CHAMP_pAlloue(std::int16_t kind, FENCONTEXTE* w, const POSCHAMP& position, const void* source,
                          std::uint32_t copy_length, std::uint32_t copy_offset, std::int32_t text_offset,
                          std::uint32_t descriptor_size, const GABARITCHAMP* geometry) {
    const bool wide = kind == genre_champ::BarreIcones || kind == genre_champ::Tableau;
    const auto* src = static_cast<const std::uint8_t*>(source);
    const char* text = nullptr;
    std::uint32_t text_length = 0;
    // The text pointer is a 32-bit slot of the source, at `text_offset`.
    if (text_offset >= 0) {
        if (src) text = win::arena::ptr_as<const char>(bytes::get_u32(src, static_cast<std::size_t>(text_offset)));
        // The length counts the terminator: "OK" gives 3, a null text gives 1, which stores an
        // empty string. With no text offset it stays 0 and nothing is appended.
        text_length = text ? static_cast<std::uint32_t>(std::strlen(text)) + 1 : 1;
    }
    // The descriptor's size is a 16-bit count.
    if (descriptor_size + text_length > 0xFFFF || copy_offset + copy_length > descriptor_size) return nullptr;
    auto* f = static_cast<CHAMPOBJET*>(MEM_pAlloue(sizeof(CHAMPOBJET) * (wide ? 2 : 1), gmem::MoveableZero));
    if (!f) return nullptr;
    auto* desc = static_cast<std::uint8_t*>(MEM_pAlloue(descriptor_size + text_length, gmem::MoveableZero));
    if (!desc) {
        MEM_Libere(f);
        return nullptr;
    }
    f->descriptor = desc;
    f->type = kind;
    f->x = position.x;
    f->y = position.y;
    f->width = position.width;
    f->height = position.height;
    // A length of 1 is the terminator alone, so an entry field with an empty caption is marked as
    // having none.
    if (kind == genre_champ::Saisie && text_offset >= 0 && text_length <= 1) f->flags |= drapeau_champ::SansLibelle;
    if (src && copy_length) std::memcpy(desc + copy_offset, src, copy_length);
    if (text_offset >= 0) {
        // The caption lies directly behind the descriptor, in the same block, and is freed with
        // it.
        char* copy = reinterpret_cast<char*>(desc + descriptor_size);
        if (text) std::memcpy(copy, text, text_length);
        // The slot moved along with the copied source: text offset 20 copied at offset 8 puts it
        // at byte 28. It still holds the caller's address, so it is rewritten to name the field's
        // own copy, provided its four bytes fit in the descriptor.
        const std::uint32_t at = copy_offset + static_cast<std::uint32_t>(text_offset);
        if (at + 4 <= descriptor_size) bytes::put_u32(desc, at, win::arena::slot_of(copy));
        // The answer, 0 or 2, is used directly as a flag bit.
        f->flags |= static_cast<std::uint16_t>(CHAMP_nChaineGraphique(w, copy));
    }
    CHAMPOBJET* head = w->fields;
    // A field created inside a container joins the container's children instead of the window's
    // list, and remembers the container as its owner.
    if (w->in_container && w->container && w->container->children) {
        head = w->container->children;
        f->owner = w->container;
    }
    if (kind == genre_champ::Onglet) {
        f->layout.kind = 11;
        if (geometry) {
            // The copy overwrites the kind set above, hence the second assignment of 11.
            f->layout = *geometry;
            f->layout.kind = 11;
        } else {
            f->layout.width = position.width;
            f->layout.height = position.height;
        }
    } else if (CHAMP_vTailleNaturelle(f, geometry) < 0) {
        MEM_Libere(desc);
        MEM_Libere(f);
        MSG_bErreur(EXE_pGetBibContexte(), kMsgCadreInconnu);
        return nullptr;
    }
    // The memory is zeroed, so these links start null; self links turn them into valid rings of
    // one.
    f->group_next = f->group_previous = f->pane_next = f->pane_previous = f;
    f->same_next = f->same_previous = f;
    if (kind == genre_champ::BarreMessage) {
        // A message bar stays out of the editor and main rings, so a walk over those does not meet
        // it; it joins the creation ring alone.
        f->editor_next = f->editor_previous = f->next = f->previous = f;
    } else {
        // link_tail needs a head that is already linked, so the editor ring's head is closed on
        // itself at first use.
        if (!head->editor_next) head->editor_next = head->editor_previous = head;
        link_tail(head, f, &CHAMPOBJET::editor_next, &CHAMPOBJET::editor_previous);
        link_tail(head, f, &CHAMPOBJET::next, &CHAMPOBJET::previous);
    }
    link_tail(head, f, &CHAMPOBJET::creation_next, &CHAMPOBJET::creation_previous);
    f->window = w;
    return f;
}

// These are the rings CHAMP_pAlloue joins. Unlinking comes before freeing, so that no neighbour is
// left pointing at the freed object.
void CHAMP_vLibereObjet(CHAMPOBJET* f) {
    if (!f) return;
    CHAMP_vRetireAnneau(f, &CHAMPOBJET::next, &CHAMPOBJET::previous);
    CHAMP_vRetireAnneau(f, &CHAMPOBJET::editor_next, &CHAMPOBJET::editor_previous);
    CHAMP_vRetireAnneau(f, &CHAMPOBJET::creation_next, &CHAMPOBJET::creation_previous);
    MEM_Libere(f->descriptor);
    MEM_Libere(f->parameters);
    MEM_Libere(f);
}

const std::uint8_t* CHAMP_pDescripteur(const CHAMPOBJET* f, std::size_t size) {
    // The size compared is that of the allocated block, which includes any text stored behind the
    // fixed part.
    if (!f || !f->descriptor || win::arena::size_of(f->descriptor) < size) return nullptr;
    return static_cast<const std::uint8_t*>(f->descriptor);
}

const char* CHAMP_pszTexteDescripteur(const CHAMPOBJET* f, std::size_t at) {
    // Asking for four bytes past `at` makes sure the whole slot lies inside the block.
    const std::uint8_t* d = CHAMP_pDescripteur(f, at + 4);
    const std::uint32_t slot = d ? bytes::get_u32(d, at) : 0;
    return slot ? win::arena::ptr_as<const char>(slot) : nullptr;
}

const std::uint8_t* CHAMP_pOption(const CHAMPOBJET* f, int n) {
    namespace o = option_champ;
    if (!f || f->type != genre_champ::GroupeOptions || n < 0) return nullptr;
    // The descriptor must reach the first record before the count at byte 156 can be read.
    const std::uint8_t* d = CHAMP_pDescripteur(f, o::Premiere);
    if (!d || n >= bytes::get_i16(d, o::NbOptions)) return nullptr;
    // Option 2 starts at 214 + 2 * 31 = 276, so the descriptor must hold at least 307 bytes.
    const std::size_t at = o::Premiere + static_cast<std::size_t>(n) * o::Taille;
    return CHAMP_pDescripteur(f, at + o::Taille) ? d + at : nullptr;
}

// The block may move, so pointers into the old descriptor, and slots that name text inside it,
// have to be set again by the caller.
void* CHAMP_pRealloueDesc(CHAMPOBJET* f, std::uint32_t size) {
    if (!f) return nullptr;
    void* grown = MEM_pRealloue(f->descriptor, size, gmem::MoveableZero);
    if (grown) f->descriptor = grown;
    return grown;
}

void FEN_vLibereListe(void* block) {
    if (block) MEM_Libere(block);
}

win::HMODULE EXE_hGetModuleProcessus() {
    return win::GetModuleHandleA(nullptr);
}

int CHAMP_nCadreNatif(win::DWORD style, const void* frame) {
    return (style & win::WS_BORDER) && GDI_bCadreStandard(frame) ? -1 : 0;
}

CHAMPOBJET* CHAMP_pBoutonLie(CHAMPOBJET* f, int which) {
    return f && (which == 0 || which == 1) ? f->links[which] : nullptr;
}

win::HWND CHAMP_hGetHwnd(CHAMPOBJET* f) {
    if (!f) return 0;
    // Without a current option, or before its button exists, an option group falls through to its
    // own handle like the other kinds.
    const std::uint8_t* d = f->type == genre_champ::GroupeOptions ? CHAMP_pDescripteur(f, descoptions::Taille) : nullptr;
    if (const std::uint8_t* option = d ? CHAMP_pOption(f, bytes::get_i16(d, descoptions::Courante)) : nullptr)
        if (const win::HWND button = bytes::get_u32(option, option_champ::Bouton)) return button;
    return f->handle;
}

// Reads the field's state, so creators must set the state before asking for the style.
win::DWORD CHAMP_dwStyle(const CHAMPOBJET* f) {
    win::DWORD style = win::WS_CHILD;
    if (!(f->state & etat_champ::Invisible) && !(f->window && f->window->fields_hidden)) style |= win::WS_VISIBLE;
    if (f->state & (etat_champ::Grise | etat_champ::Inactif)) style |= win::WS_DISABLED;
    return style;
}

CHAMPOBJET* CHAMP_pEchecCreation(CHAMPOBJET*, std::uint32_t message) {
    if (!message) return nullptr;
    char name[128];
    // The text of `message` becomes the inserted name in the creation message; it is copied first
    // and cut at 127 characters.
    const char* text = MSG_pszFormate(EXE_pGetBibContexte(), message);
    std::strncpy(name, text ? text : "", sizeof name - 1);
    name[sizeof name - 1] = 0;
    MSG_bErreur(EXE_pGetBibContexte(), kMsgCreation, name);
    return nullptr;
}

int CHAMP_nChaineGraphique(FENCONTEXTE*, const char* text) {
    if (!text || !std::strchr(text, kEsc)) return 0;
    return GST_bAnalyseEcran(text) ? 2 : 0;
}

win::BOOL CHAMP_bComboSaisie(const CHAMPOBJET* f) {
    return (f->flags & drapeau_champ::ComboSaisie) ? win::TRUE : win::FALSE;
}
void CHAMP_vSetComboSaisie(CHAMPOBJET* f, win::BOOL on) {
    if (on)
        f->flags |= drapeau_champ::ComboSaisie;
    else
        f->flags &= static_cast<std::uint16_t>(~drapeau_champ::ComboSaisie);
}

std::uint16_t FEN_nIdSuivant(FENCONTEXTE* w) {
    return ++w->last_control_id;
}

win::BOOL CHAMP_bEnregistreControle(win::HWND control, CHAMPOBJET* f) {
    // The registry comes first: when it refuses, the window's table is left as it was.
    if (!FEN_bEnregistreHwnd(control, kTagRegistre, f)) return win::FALSE;
    FENCONTEXTE* w = f->window;
    auto& t = w->controls;
    auto* rows = static_cast<LIGNECONTROLE*>(t.rows);
    const int low = control_row(rows, t.count, control);
    if (low < t.count && rows[low].handle == control) {
        rows[low].field = f;
        return win::TRUE;
    }
    if (t.count >= t.capacity) {
        const std::uint32_t size = static_cast<std::uint32_t>(t.capacity + kCroissanceControles) * sizeof(LIGNECONTROLE);
        // The table is held to 65535 bytes; at that limit the registration fails and the existing
        // rows remain.
        if (size > 0xFFFF) return win::FALSE;
        void* grown = rows ? MEM_pRealloue(rows, size, gmem::MoveableZero) : MEM_pAlloue(size, gmem::MoveableZero);
        if (!grown) return win::FALSE;
        t.rows = grown;
        rows = static_cast<LIGNECONTROLE*>(grown);
        t.capacity = static_cast<std::int16_t>(t.capacity + kCroissanceControles);
    }
    // Opens a gap at the sorted position: adding 20 to 10, 30 gives low = 1 and moves one row from
    // index 1 to 2. The ranges overlap, which memmove allows.
    std::memmove(rows + low + 1, rows + low, static_cast<std::size_t>(t.count - low) * sizeof(LIGNECONTROLE));
    rows[low] = LIGNECONTROLE{control, f};
    ++t.count;
    return win::TRUE;
}

CHAMPOBJET* FEN_pTrouveIdent(win::HWND control, const FENCONTEXTE* w) {
    if (!w || !control) return nullptr;
    const auto* rows = static_cast<const LIGNECONTROLE*>(w->controls.rows);
    const int i = control_row(rows, w->controls.count, control);
    return i < w->controls.count && rows[i].handle == control ? rows[i].field : nullptr;
}

char* CHAMP_pszGetNomObjet(CHAMPOBJET* f, char* out) {
    if (!out) return out;
    out[0] = 0;
    if (!f) return out;
    // The stored occurrence counts from 0 and the printed one from 1: occurrence 2 gives "name,3".
    // The precision bounds the read of the name at kLongueurNomChamp characters.
    if (f->occurrence_count > 1)
        std::snprintf(out, 64, "%.*s,%u", kLongueurNomChamp, f->name, static_cast<unsigned>(f->occurrence) + 1);
    else
        std::snprintf(out, 64, "%.*s", kLongueurNomChamp, f->name);
    return out;
}

void FEN_vLibereControles(FENCONTEXTE* w) {
    MEM_Libere(w->controls.rows);
    // Clearing the count and capacity along with the pointer lets later lookups find nothing and a
    // later registration start a new table.
    w->controls = {};
}

} // namespace qx
