/*
 * Destroys fields: each one is detached from rings, tables and window pointers, then its memory is
 * freed. CHAMP_vLibereRessources does this for a single field, with the local helpers handling
 * descriptor blocks, rings, control rows and window pointers. CHAMP_bLibere empties a container
 * before the container itself, CHAMP_vLibereChampsFenetre repeats that for a whole window, and
 * CHAMP_bLibereParNumero starts from a handle. Inner blocks must go before their descriptor,
 * because the 32-bit slots that locate them lie inside it. The loops that empty a ring end only
 * because each release unlinks its field.
 */
#include "fields/field_release.h"
#include "fields/list_columns.h"
#include "fields/gauge.h"

#include "drawing/image_animation.h"
#include "drawing/image_fields.h"
#include "drawing/images.h"
#include "fields/edit_state.h"
#include "fields/field_creators.h"
#include "fields/field_images.h"
#include "fields/field_object.h"
#include "fields/image_lists.h"
#include "fields/window_field_tables.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "drawing/colours.h"
#include "layer/arena.h"
#include "links/pending.h"
#include "lists/tab_strip.h"
#include "layer/bytes.h"
#include "win/resource.h"
#include "win/window.h"
#include "windows/event_hooks.h"
#include "windows/field_names.h"
#include "windows/handle_registry.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <cstring>

namespace qx {

namespace {

// 56 is raised for a handle that matches no field, 105 when a descriptor cannot be freed.
constexpr std::uint32_t kMsgHandleInconnu = 56, kMsgBlocInconnu = 105;
// The older tab strip, released as kind 23 is.
constexpr std::int16_t kOngletAncien = 22;

// Offsets of the blocks a descriptor owns, as the creators lay them out.
namespace desc {
// Byte offsets into packed layouts: 18 and 57 are not multiples of four, so slots go through
// bytes::get_u32 and bytes::put_u32.
constexpr unsigned Cadre = 8, Police = 18, PoliceControle = 57; // captioned fields
constexpr unsigned PoliceBouton = 38, ImageBouton = 97;
constexpr unsigned TailleGroupeIcones = 340, CadreGroupeIcones = 322;
constexpr unsigned LibelleGroupe = 178;
constexpr unsigned CadreSeul = 0, ImageBarre = 4;
constexpr unsigned TailleLibelleOptions = 64;
} // namespace desc

// Null counts as size 0, so the bounds checks built on this also turn away a missing block.
std::size_t block_size(const void* p) {
    return p ? win::arena::size_of(p) : 0;
}

// Frees the block whose slot is at `offset` of `block`, when the block
// holds that slot, and clears the slot.
void free_slot(void* block, unsigned offset) {
    auto* b = static_cast<std::uint8_t*>(block);
    // The whole four-byte slot must fit: a slot at 57 needs a block of at least 61 bytes, and a
    // shorter one is left alone.
    if (!b || offset + 4 > block_size(b)) return;
    const std::uint32_t slot = bytes::get_u32(b, offset);
    if (!slot) return;
    MEM_Libere(win::arena::ptr_of(slot));
    // Zero means no block, so a second call on the same slot does nothing.
    bytes::put_u32(b, offset, 0);
}

// Stops the animation of the image at `offset` of `block` (its timer runs on
// `window`) and releases the image.
void free_image(void* block, unsigned offset, win::HWND window = 0) {
    auto* b = static_cast<std::uint8_t*>(block);
    if (!b || offset + sizeof(IMAGEDESC) > block_size(b)) return;
    auto* image = reinterpret_cast<IMAGEDESC*>(b + offset);
    IMAGE_vArreteAnimation(window, image, win::TRUE);
    IMAGE_vLibere(image);
}

// What the descriptor owns, by kind.
void free_descriptor_blocks(CHAMPOBJET* f) {
    void* d = f->descriptor;
    switch (f->type) {
    case genre_champ::Libelle:
        CHAMP_vLibereAspect(d, desc::Cadre, desc::Police);
        break;
    case genre_champ::Saisie:
    case genre_champ::Liste:
    case genre_champ::Combo:
    case genre_champ::Arbre:
        CHAMP_vLibereAspect(d, desc::Cadre, desc::Police);
        free_slot(d, desc::PoliceControle);
        // Both kinds own columns and an image list, but at different offsets; the list is freed
        // only when it fits whole in the block.
        if (f->type == genre_champ::Liste || f->type == genre_champ::Combo) {
            const unsigned images = f->type == genre_champ::Liste ? descliste::Images : desccombo::Images;
            if (images + listeimages::Taille <= block_size(d))
                CHAMP_LibereListeImages(static_cast<std::uint8_t*>(d) + images);
            LISTE_vLibereColonnes(f);
        }
        break;
    case genre_champ::Bouton:
        // Icon groups are made as kind 8 from their own, shorter layout.
        if (block_size(d) <= desc::TailleGroupeIcones) {
            free_slot(d, desc::CadreGroupeIcones);
        } else {
            free_slot(d, desc::PoliceBouton);
            free_image(d, desc::ImageBouton, f->handle);
        }
        break;
    case genre_champ::BoutonImage:
    case genre_champ::Image:
        DESSIN_bLibereBitmap(CHAMP_pGetDescImage(f));
        free_image(d, descimage::Image, f->handle);
        break;
    case genre_champ::Ascenseur:
        free_slot(d, desc::CadreSeul);
        break;
    case genre_champ::GroupeOptions: {
        auto* b = static_cast<std::uint8_t*>(d);
        if (b && desc::LibelleGroupe + 4 <= block_size(b)) {
            if (const std::uint32_t slot = bytes::get_u32(b, desc::LibelleGroupe)) {
                // The caption block owns a frame and a font of its own; a plain free_slot would
                // lose both.
                CHAMP_vLibereLibelleOptions(win::arena::ptr_of(slot));
                bytes::put_u32(b, desc::LibelleGroupe, 0);
            }
        }
        CHAMP_vLibereAspect(d, desc::Cadre, desc::Police);
        break;
    }
    case genre_champ::Onglet:
        ONGLET_LibereItems(f);
        break;
    case genre_champ::BarreIcones:
        free_image(d, desc::ImageBarre);
        free_slot(d, desc::CadreSeul);
        break;
    default:
        break;
    }
    // The bar leaves the window before the gauge test below reads message_bars.count, so the field
    // being released is not what keeps the gauge alive.
    if (f->type == genre_champ::Libelle || f->type == genre_champ::BarreIcones ||
        f->type == genre_champ::BarreMessage)
        FEN_vRetireBarre(f->window, f);
    // The gauge goes with the window's last status bar.
    if (f->type == genre_champ::BarreMessage && f->window && f->window->message_bars.count == 0) {
        JAUGE_bLibere(f->window->gauge);
        f->window->gauge = nullptr;
    }
}

// Takes f out of the ring chosen by the two member pointers and links it to itself. Unlinking B
// from A, B, C makes A and C neighbours. A field that is alone or has null links touches no
// neighbour, so repeating the call is harmless.
void unlink(CHAMPOBJET* f, CHAMPOBJET* CHAMPOBJET::* next, CHAMPOBJET* CHAMPOBJET::* previous) {
    CHAMPOBJET* n = f->*next;
    CHAMPOBJET* p = f->*previous;
    if (n && p && n != f) {
        p->*next = n;
        n->*previous = p;
    }
    f->*next = f->*previous = f;
}

// A tab strip's pane ring: each member becomes a ring of its own and loses
// its host.
void free_pane_ring(CHAMPOBJET* f) {
    CHAMPOBJET* m = f->pane_next;
    for (int n = 0; m && m != f && n < 1000; ++n) {
        // Read before m is linked to itself, or the walk would stay on m. The members are only
        // detached here, not freed.
        CHAMPOBJET* next = m->pane_next;
        m->pane_next = m->pane_previous = m;
        if (m->owner == f) m->owner = nullptr;
        m = next;
    }
    f->pane_next = f->pane_previous = f;
}

// The field's rows of the control table lose it, and its handles leave the
// registry.
void remove_controls(FENCONTEXTE* w, CHAMPOBJET* f) {
    struct LIGNECONTROLE {
        win::HWND handle;
        CHAMPOBJET* field;
    };
    auto* rows = static_cast<LIGNECONTROLE*>(w->controls.rows);
    // Rows are blanked rather than removed, so the others keep their index. A handle leaves the
    // registry only while it still maps to f.
    for (int i = 0; rows && i < w->controls.count; ++i) {
        if (rows[i].field != f) continue;
        rows[i].field = nullptr;
        if (FEN_pGetObjetHwnd(rows[i].handle) == f) FEN_bRetireHwnd(rows[i].handle);
    }
    // Covers the field's own two handles even when no row of the table held them.
    for (win::HWND h : {f->handle, f->main_window})
        if (h && FEN_pGetObjetHwnd(h) == f) FEN_bRetireHwnd(h);
}

// Window pointers that name the field: the focus positions fall back on the
// sentinel, the others are cleared.
void forget_in_window(FENCONTEXTE* w, CHAMPOBJET* f) {
    // The head of the window's ring stays in place while its fields are released, so a focus
    // position never keeps the freed pointer.
    for (CHAMPOBJET*& p : w->focus_fields)
        if (p == f) p = w->fields;
    for (CHAMPOBJET** p : {&w->focus_remembered, &w->default_button, &w->pending_list,
                           &w->editing_field})
        if (*p == f) *p = nullptr;
    if (w->container == f) {
        w->container = nullptr;
        w->in_container = 0;
    }
}

// Tab strips are not counted: free_pane_ring detaches the fields on their panes and leaves them
// alive.
bool is_container(const CHAMPOBJET* f) {
    return f->type == genre_champ::BarreIcones || f->type == genre_champ::Tableau;
}

} // namespace

void CHAMP_vLibereAspect(void* descriptor, unsigned frame_offset, unsigned font_offset) {
    free_slot(descriptor, frame_offset);
    free_slot(descriptor, font_offset);
}

void CHAMP_vLibereLibelleOptions(void* caption) {
    if (!caption) return;
    CHAMP_vLibereAspect(caption, desc::Cadre, desc::Police);
    MEM_Libere(caption);
}

win::BOOL CHAMP_vLibereRessources(FENCONTEXTE* w, CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    if (!w) w = f->window;
    f->flags |= drapeau_champ::Detruit;
    EVT_vLibereHooks(f->hooks);
    EVT_vSupprimeHooksProprietaire(nullptr, f);
    SAISIE_vOublieChamp(f);
    free_descriptor_blocks(f);
    // The number is copied and the member cleared first; the revoke call needs only the kind and
    // the number.
    if (const std::uint32_t registration = f->drop_target) {
        f->drop_target = 0;
        OLE_RevokeWnd(f->type, registration);
    }
    EVT_vOublieObjet(f);
    if (f->type == genre_champ::Onglet || f->type == kOngletAncien) free_pane_ring(f);
    // A field can sit on several rings at once, and a ring left out would keep neighbours pointing
    // at freed memory. For a tab strip the pane ring is already reduced to itself, so that call
    // changes nothing; for a field on a pane it closes the gap.
    unlink(f, &CHAMPOBJET::creation_next, &CHAMPOBJET::creation_previous);
    unlink(f, &CHAMPOBJET::next, &CHAMPOBJET::previous);
    unlink(f, &CHAMPOBJET::group_next, &CHAMPOBJET::group_previous);
    unlink(f, &CHAMPOBJET::pane_next, &CHAMPOBJET::pane_previous);
    unlink(f, &CHAMPOBJET::editor_next, &CHAMPOBJET::editor_previous);
    if (w) {
        remove_controls(w, f);
        FEN_vRetireIdChamp(f);
    }
    FEN_bRetireNomChamp(f);
    CHAMP_LibereOccurrences(f);
    GDI_vLibereCouleur(&f->colours, 3);
    if (w) forget_in_window(w, f);
    // A cursor flagged CurseurPartage is only forgotten, not destroyed.
    if (f->cursor && !(f->flags & drapeau_champ::CurseurPartage)) win::DestroyCursor(f->cursor);
    f->cursor = 0;
    // A descriptor that is no block of ours is reported; the release goes on.
    if (!MEM_bLibere(f->descriptor)) MSG_bErreur(EXE_pGetBibContexte(), kMsgBlocInconnu);
    MEM_Libere(f->parameters);
    MEM_Libere(f->note);
    // The size must be read while the block is still allocated. It is the arena's size for the
    // block, and clearing it wipes links, handles and flags, Detruit included.
    const std::size_t size = block_size(f);
    std::memset(static_cast<void*>(f), 0, size);
    MEM_Libere(f);
    return win::TRUE;
}

win::BOOL CHAMP_bLibere(CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    if (is_container(f) && f->children) {
        CHAMPOBJET* head = f->children;
        // Each release moves the head's link one step back: with A created before B, B goes, then
        // A, then the head points at itself and the loop stops. The second loop takes fields found
        // only on the next/previous ring.
        while (head->creation_previous && head->creation_previous != head)
            CHAMP_vLibereRessources(f->window, head->creation_previous);
        while (head->previous && head->previous != head) CHAMP_vLibereRessources(f->window, head->previous);
    }
    return CHAMP_vLibereRessources(f->window, f);
}

// Goes through CHAMP_bLibere, so an icon bar or table empties its own fields first. The head
// itself is not released.
void CHAMP_vLibereChampsFenetre(FENCONTEXTE* w) {
    CHAMPOBJET* head = w ? w->fields : nullptr;
    if (!head) return;
    while (head->creation_previous && head->creation_previous != head) CHAMP_bLibere(head->creation_previous);
    // Fields placed on the tab ring only.
    while (head->previous && head->previous != head) CHAMP_bLibere(head->previous);
}

win::BOOL CHAMP_bLibereParNumero(win::HWND handle) {
    TABLEFENETRES* t = FEN_pTable();
    // With a count of 5, handle 3 means window entry 3, while 5 is searched for among the
    // controls. An entry without a window returns FALSE and raises no message.
    if (t && handle < static_cast<win::HWND>(t->count)) {
        FENCONTEXTE* w = FEN_pGetParIndex(t, static_cast<int>(handle));
        return w ? FEN_nFermeUne(w) : win::FALSE;
    }
    CHAMPOBJET* f = nullptr;
    for (int i = 0; t && !f && i < t->count; ++i) {
        FENCONTEXTE* w = t->entries[i].window;
        if (w) f = FEN_pTrouveIdent(handle, w);
    }
    if (!f) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgHandleInconnu, static_cast<unsigned>(handle));
        return win::FALSE;
    }
    // The field goes first, then its windows: their procedures find no field
    // any more and leave the messages to the controls.
    const win::HWND windows[2] = {f->handle, f->main_window};
    CHAMP_bLibere(f);
    // The handles were copied beforehand because the release zeroes and frees f. IsWindow skips
    // one already gone, as when both are equal or the first was the parent of the second.
    for (win::HWND h : windows)
        if (h && win::IsWindow(h)) win::DestroyWindow(h);
    return win::TRUE;
}

} // namespace qx
