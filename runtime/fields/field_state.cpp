// Field states: storing a state request, showing, hiding, greying and
// enabling the field's windows, keeping the focus consistent, the state a
// field has through its containers, and the modified, modifiable and
// scrolling flags.

#include "fields/field_properties.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/pending.h"
#include "foundation/system_utils.h"
#include "functions/input_focus.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"
#include "windows/pending.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/window.h"

#include <cstring>
#include <strings.h>

namespace qx {

namespace {

constexpr std::uint8_t kEtatsGardes = 0xB8; // bits a state request never changes

void show(win::HWND hwnd, bool visible, REQPROPRIETE* r) {
    if (!hwnd || (win::IsWindowVisible(hwnd) != 0) == visible) return;
    if (r->deferred) {
        const win::UINT how = win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              (visible ? win::SWP_SHOWWINDOW : win::SWP_HIDEWINDOW);
        r->deferred = win::DeferWindowPos(r->deferred, hwnd, 0, 0, 0, 0, 0, how);
    } else {
        win::ShowWindow(hwnd, visible ? win::SW_SHOWNOACTIVATE : win::SW_HIDE);
    }
}

bool is_static(win::HWND hwnd) {
    char name[16] = "";
    win::GetClassNameA(hwnd, name, sizeof name);
    return ::strcasecmp(name, "STATIC") == 0; // class names ignore case
}

// Enabling or disabling invalidates the window; a STATIC is only
// invalidated.
void enable(win::HWND hwnd, bool on) {
    if (!hwnd) return;
    if (!is_static(hwnd)) win::EnableWindow(hwnd, on ? win::TRUE : win::FALSE);
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
}

// TRUE when the field, or one of its windows, holds the focus.
bool holds_focus(const CHAMPOBJET* f) {
    const win::HWND focus = win::GetFocus();
    const win::HWND control = CHAMP_hGetHwnd(const_cast<CHAMPOBJET*>(f));
    if (focus && control && (focus == control || (f->type == genre_champ::Combo && win::GetParent(focus) == control)))
        return true;
    return f->window && f->window->focus_fields[focus::Courant] == f;
}

// Walks the members of a ring headed by `head` (the head excluded).
template <class Test> bool any_member(CHAMPOBJET* head, CHAMPOBJET* CHAMPOBJET::*next, Test test) {
    if (!head) return false;
    for (CHAMPOBJET* m = head->*next; m && m != head; m = m->*next)
        if (test(m)) return true;
    return false;
}

bool modified(CHAMPOBJET* f) { return (f->state & etat_champ::Modifie) != 0; }

void set_modified_bit(CHAMPOBJET* f, bool on) {
    if (on) f->state |= etat_champ::Modifie;
    else f->state &= static_cast<std::uint8_t>(~etat_champ::Modifie);
}

// The field whose edit flags a column keeps: its owner table.
CHAMPOBJET* flags_holder(CHAMPOBJET* f) { return f->column && f->owner ? f->owner : f; }
const CHAMPOBJET* flags_holder(const CHAMPOBJET* f) { return f->column && f->owner ? f->owner : f; }

} // namespace

win::BOOL PROP_bAppliqueEtat(CHAMPOBJET* f, REQPROPRIETE* r) {
    if (r->mode == r->current_state && !f->owner) return win::FALSE;
    if ((r->flags & drapeau_prop::SansFocus) || !(r->flags & drapeau_prop::Stocke)) return win::TRUE;
    f->state = static_cast<std::uint8_t>((f->state & kEtatsGardes) | r->mode);
    return win::TRUE;
}

int PROP_nRedessine(win::HWND field_window, win::HWND control_window, REQPROPRIETE* r) {
    const int view = (r->flags & drapeau_prop::ForceCache) ? etat_vue::Cache : r->mode;
    if (!(r->flags & (drapeau_prop::Fenetres | drapeau_prop::ForceCache)) || view > etat_vue::Inactif) return view;
    const bool windows = !(r->flags & drapeau_prop::SansFocus);
    const bool two = control_window && control_window != field_window;
    switch (view) {
    case etat_vue::Actif:
        show(field_window, true, r);
        if (windows && field_window) {
            if (two) UTIL_vInvalideDansParent(field_window);
            else enable(field_window, true);
        }
        if (two) {
            show(control_window, true, r);
            if (windows) enable(control_window, true);
        }
        break;
    case etat_vue::Cache:
        show(field_window, false, r);
        if (two) show(control_window, false, r);
        if (windows) enable(control_window ? control_window : field_window, false);
        break;
    case etat_vue::Grise:
    case etat_vue::Inactif: {
        show(field_window, true, r);
        if (windows && field_window) {
            if (two) UTIL_vInvalideDansParent(field_window);
            else enable(field_window, false);
        }
        if (two) {
            show(control_window, true, r);
            if (windows) enable(control_window, view == etat_vue::Inactif && (r->flags & drapeau_prop::GardeActif));
        }
        break;
    }
    default: break;
    }
    return view;
}

std::uint32_t PROP_nAppliqueAvecFocus(CHAMPOBJET* f, std::uint8_t current_bits, std::uint8_t new_bits,
                                      std::int16_t index, std::uint16_t flags, win::HDWP* deferred,
                                      CMDREPONSE* reply) {
    REQPROPRIETE r{};
    r.code = requete::Etat;
    r.mode = new_bits & kMasqueEtat;
    r.current_state = current_bits & kMasqueEtat;
    r.index = index;
    r.flags = flags;
    r.deferred = deferred ? *deferred : 0;
    r.reply = reply;
    const bool keep_focus = !(flags & drapeau_prop::SansFocus);
    FENCONTEXTE* w = f ? f->window : nullptr;
    const bool had_focus = keep_focus && f && holds_focus(f);
    PROP_nTraiteChamp(f, &r, nullptr);
    // Drag and drop follows the state once fields register with the OLE
    // layer; no field has a drag-and-drop slot before it is built.
    if (!keep_focus) return r.out_value;
    if (deferred) *deferred = r.deferred;
    if (w && r.current_state == 0 && r.mode != 0 && had_focus && w->focus_fields[focus::Cible] == f) {
        FEN_SetBit20000(w);
        if (!FEN_bBit400000(w)) FOCUS_RepriseSaisie(w, FOCUS_pGetChampSuivant(w, f, win::TRUE));
    }
    if (w) FEN_vVerifieBoutonDefaut(w);
    return 1;
}

std::uint8_t CHAMP_nEtatDansGroupe(std::uint8_t group, std::uint8_t item) {
    switch (group) {
    case etat_vue::Actif: return item;
    case etat_vue::Cache: return etat_vue::Cache;
    case etat_vue::Grise: return item && item != etat_vue::Inactif ? item : etat_vue::Grise;
    case etat_vue::Inactif: return item ? item : etat_vue::Inactif;
    default: return item;
    }
}

std::uint8_t CHAMP_nGetEtat(CHAMPOBJET* f, int item) {
    if (!f) return etat_vue::Cache;
    const std::uint8_t own = f->state & kMasqueEtat;
    if (f->type == genre_champ::GroupeOptions && item >= 1) {
        if (const std::uint8_t* option = CHAMP_pOption(f, item - 1))
            return CHAMP_nEtatDansGroupe(own, option[option_champ::Etat] & kMasqueEtat);
    }
    if (CHAMPOBJET* container = f->owner) {
        // A container that is no longer a live field counts as hidden.
        if (!FEN_bChampVivant(container)) return etat_vue::Cache;
        if (container->type == genre_champ::Onglet)
            return ONGLET_nGetEtatItem(container, ONGLET_nChercheItemParNom(f, container));
        switch (container->state & kMasqueEtat) {
        case etat_vue::Cache: return etat_vue::Cache;
        case etat_vue::Grise: return (own & etat_champ::Invisible) ? etat_vue::Cache : etat_vue::Grise;
        case etat_vue::Inactif:
            if (own & etat_champ::Invisible) return etat_vue::Cache;
            return (own & etat_champ::Grise) ? etat_vue::Grise : etat_vue::Inactif;
        default: return own;
        }
    }
    if (f->type == genre_champ::Onglet && item >= 1) return ONGLET_nGetEtatItem(f, item - 1);
    return own;
}

namespace {

// Links run upward a few levels at most; the bound only stops a malformed
// cycle.
constexpr int kProfondeurMax = 16;

void set_modified(CHAMPOBJET* f, bool on, int depth) {
    if (!f || depth > kProfondeurMax) return;
    set_modified_bit(f, on);
    // Upward: the group, and the owner (a column's table, or the container).
    if (on) {
        set_modified(f->group, true, depth + 1);
        set_modified(f->owner, true, depth + 1);
        return;
    }
    // A table's columns are on the ring of its child sentinel.
    if (f->type == genre_champ::Tableau)
        any_member(f->children, &CHAMPOBJET::next, [](CHAMPOBJET* c) { return set_modified_bit(c, false), false; });
    // The group (the head of its members' ring) and the container (a tab
    // strip heads the ring of the fields on its panes, other containers have
    // theirs on their child sentinel) stay modified while another of their
    // fields is.
    if (CHAMPOBJET* g = f->group) {
        if (!any_member(g, &CHAMPOBJET::group_next, modified)) set_modified(g, false, depth + 1);
    }
    if (CHAMPOBJET* c = f->owner; c && !f->column) {
        const bool still = c->type == genre_champ::Onglet ? any_member(c, &CHAMPOBJET::pane_next, modified)
                                                          : any_member(c->children, &CHAMPOBJET::next, modified);
        if (!still) set_modified(c, false, depth + 1);
    }
}

} // namespace

void CHAMP_SetModifie(CHAMPOBJET* f, win::BOOL on) {
    set_modified(f, on != 0, 0);
}

win::BOOL CHAMP_bModifie(const CHAMPOBJET* f) {
    return f && (f->state & etat_champ::Modifie) ? win::TRUE : win::FALSE;
}

win::BOOL CHAMP_bModifiable(const CHAMPOBJET* f) {
    if (!f) return win::FALSE;
    return (flags_holder(f)->edit_flags & edition_champ::NonModifiable) ? win::FALSE : win::TRUE;
}

win::BOOL CHAMP_bSetModifiable(CHAMPOBJET* f, win::BOOL on) {
    if (!f) return win::FALSE;
    const win::BOOL previous = CHAMP_bModifiable(f);
    CHAMPOBJET* h = flags_holder(f);
    if (on) h->edit_flags &= static_cast<std::uint16_t>(~edition_champ::NonModifiable);
    else h->edit_flags |= edition_champ::NonModifiable;
    return previous;
}

win::BOOL CHAMP_bHorsDefilement(const CHAMPOBJET* f) {
    return f && !(f->edit_flags & edition_champ::Defilement) ? win::TRUE : win::FALSE;
}

std::uint16_t CHAMP_bSetHorsDefilement(CHAMPOBJET* f, win::BOOL on) {
    if (!f) return 0;
    const std::uint16_t previous = f->edit_flags & edition_champ::Defilement;
    if (on) f->edit_flags &= static_cast<std::uint16_t>(~edition_champ::Defilement);
    else f->edit_flags |= edition_champ::Defilement;
    return previous;
}

} // namespace qx
