// The window procedures of the fields' controls: the language's hooks before
// and after, the field's own handling of focus, cursor, keys, mouse and
// destruction, then the control's standard procedure.
#include "fields/field_procedures.h"
#include "fields/tooltips.h"

#include "drawing/image_desc.h"
#include "fields/edit_state.h"
#include "fields/field_animation.h"
#include "fields/field_images.h"
#include "fields/field_classes.h"
#include "fields/field_object.h"
#include "fields/field_release.h"
#include "fields/field_events.h"
#include "fields/field_properties.h"
#include "fields/key_filter.h"
#include "links/pending.h"
#include "fields/list_columns.h"
#include "fields/option_clicks.h"
#include "drawing/colours.h"
#include "drawing/gdi_cache.h"
#include "fields/field_creators.h"
#include "win/combobox.h"
#include "win/listbox.h"
#include "win/rect.h"
#include "win/gdi.h"
#include "win/syscolors.h"
#include "windows/window_procedure_helpers.h"
#include "fields/pending.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/caret.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/event_hooks.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"
#include "windows/handle_registry.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <optional>

namespace qx {

namespace {

constexpr std::uint8_t kBloquant = 0x47; // invisible, greyed, inactive, reserved
// kMsgEnfonce is sent to the pressed field's main_window, with wparam 1 on a double click and 0 on
// the release that follows. kMsgActive is received by a button, which answers it by posting
// kEvtActivation.
constexpr win::UINT kMsgEnfonce = win::WM_USER + 3, kMsgActive = win::WM_USER + 101;
constexpr std::uint16_t kEvtActivation = 22, kEvtFocusSuivant = 6;
// button_down needs both bytes of this word, so it leaves a descriptor shorter than 87 bytes
// alone. With the mask below, a state of 0x35 becomes 0x30 on a press.
constexpr std::size_t kEtatBouton = 85;          // u16 of a button's descriptor
constexpr std::uint16_t kEtatBoutonGarde = 0x30; // bits 4 and 5 survive a press

using Handler = std::optional<win::LRESULT> (*)(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND hwnd, win::UINT msg,
                                                win::WPARAM wparam, win::LPARAM lparam);

bool is_key(win::UINT msg) {
    return msg == win::WM_KEYDOWN || msg == win::WM_KEYUP || msg == win::WM_CHAR || msg == win::WM_SYSKEYDOWN ||
           msg == win::WM_SYSKEYUP || msg == win::WM_SYSCHAR;
}

// Releases do not count, so a single click notifies once. A double click notifies twice, for its
// first press and for the WM_RBUTTONDBLCLK that replaces the second.
bool is_right_click(win::UINT msg, bool non_client) {
    return msg == win::WM_RBUTTONDOWN || msg == win::WM_RBUTTONDBLCLK || (non_client && msg == win::WM_NCRBUTTONDOWN);
}

// What the procedure of one control class adds to the skeleton: its own
// handling, whether a non-client right click counts, whether tooltips see
// its messages, and whether its destruction releases the field (an edit
// zone of a combo goes with its combo, which releases the field).
struct Procedure {
    std::int16_t row; // class row; kZoneCombo: the edit zone of a combo
    // Returns a value, even 0, to end the message there, or nullopt to let run() go on; null when
    // the class adds nothing.
    Handler own;
    bool non_client_right;
    bool tooltips;
    bool releases;
};

// Not a real class row: standard() catches it before it could be passed to CHAMP_lAppelleStandard.
constexpr std::int16_t kZoneCombo = -1;

win::LRESULT standard(const Procedure& p, win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (p.row == kZoneCombo) return CHAMP_lAppelleStandardEditCombo(hwnd, msg, wparam, lparam);
    return CHAMP_lAppelleStandard(p.row, hwnd, msg, wparam, lparam);
}

// WM_SETFOCUS: whether the field becomes the window's focus field. A combo
// keeps it when the focus moves between the combo and its edit zone; an
// option group when it moves between the buttons of a radio group.
bool takes_focus_field(CHAMPOBJET* f, win::HWND hwnd, win::HWND from) {
    // `from` is the window losing the focus, 0 if there is none. The combo and its edit zone lead
    // to the same field, so a move between them compares equal and is not a new entry.
    if (f->type == genre_champ::Combo) return !from || FEN_pGetObjetHwnd(from) != f;
    if (f->type == genre_champ::GroupeOptions) return CHAMP_bFocusOption(f, hwnd, from) != 0;
    return true;
}

// The skeleton every field procedure follows. The field's own handling
// answers when it consumed the message.
win::LRESULT run(const Procedure& p, win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    // The field is looked up again for each message. Messages without a usable field go straight
    // to the standard procedure, so everything further down can rely on both f and its window.
    auto* f = static_cast<CHAMPOBJET*>(FEN_pGetObjetHwnd(hwnd));
    // A control whose field is gone is a plain control again.
    if (!f || f == kObjetSansObjet || !f->window) return standard(p, hwnd, msg, wparam, lparam);
    FENCONTEXTE* w = f->window;
    // Handled ahead of hooks and handlers because f must not be used once CHAMP_bLibere has run;
    // the standard call that follows needs only the window handle and the class row.
    if (msg == win::WM_NCDESTROY) {
        if (p.releases) CHAMP_bLibere(f);
        return standard(p, hwnd, msg, wparam, lparam);
    }
    win::LRESULT result = 0;
    // From here the first step that answers ends the message: the hook before, the editor's
    // filter, tooltips, then the class's own handler. A step placed earlier can therefore hide a
    // message from all later ones.
    if (CHAMP_bHookChamp(f, hwnd, msg, wparam, lparam, false, &result)) return result;
    if (FEN_bModeEditeur(w) && EDI_bFiltreMessage(hwnd, w, f, msg, wparam, lparam)) return 0;
    if (p.tooltips && BULLE_bTraiteMessage(f, msg, wparam, lparam, &result)) return result;
    // An answer here also skips the cursor, focus, key and right-click handling and the second
    // hook. A locked edit answering 0 to WM_KEYDOWN, for instance, never reaches
    // CHAMP_bTraiteClavier.
    if (p.own) {
        if (std::optional<win::LRESULT> r = p.own(w, f, hwnd, msg, wparam, lparam)) return *r;
    }
    switch (msg) {
    case win::WM_SETCURSOR:
        // A field without a cursor of its own leaves the choice to the standard procedure.
        // Otherwise the message ends here, since the standard procedure could set another cursor
        // over this one; nonzero tells Windows to stop processing it.
        if (f->cursor) {
            win::SetCursor(f->cursor);
            return p.row == classe_champ::Edit ? 0 : 1;
        }
        break;
    case win::WM_SETFOCUS:
        // wparam holds the window that lost the focus. The message still goes on, because the
        // control needs it for its own caret and focus display.
        if (takes_focus_field(f, hwnd, static_cast<win::HWND>(wparam))) FOCUS_bSetChamp(w, f);
        break;
    default:
        // A key that CHAMP_bTraiteClavier consumes stops here, while a right click is only
        // notified and still reaches the control.
        if (is_key(msg) && CHAMP_bTraiteClavier(w, f, hwnd, msg, wparam)) return 0;
        if (is_right_click(msg, p.non_client_right)) CHAMP_NotifieClicDroit(w, f);
        break;
    }
    // The second hook runs after the field's handling but still before the control's standard
    // procedure, so by answering it can replace the control's default behaviour.
    if (CHAMP_bHookChamp(f, hwnd, msg, wparam, lparam, true, &result)) return result;
    return standard(p, hwnd, msg, wparam, lparam);
}

// Coordinates are signed 16-bit halves of lparam, as they can be negative while the mouse is
// captured: 0x0005FFFF gives x = -1, y = 5 and is outside. The right and bottom edges are
// excluded, so a width of 80 accepts x from 0 to 79.
bool inside(const CHAMPOBJET* f, win::LPARAM lparam) {
    const auto x = static_cast<std::int16_t>(win::LOWORD(static_cast<std::uintptr_t>(lparam)));
    const auto y = static_cast<std::int16_t>(win::LOWORD(static_cast<std::uintptr_t>(lparam) >> 16));
    return x >= 0 && x < f->width && y >= 0 && y < f->height;
}

// ---- Edit fields -----------------------------------------------------------------

bool locked_edit_message(win::UINT msg) {
    // WM_RBUTTONDOWN is not in this list, so a right press on a locked edit goes on to the
    // right-click notification in run().
    switch (msg) {
    case win::WM_SETCURSOR:
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
    case win::WM_LBUTTONDBLCLK:
    case win::WM_RBUTTONUP:
    case win::WM_RBUTTONDBLCLK:
    case win::WM_MBUTTONDOWN:
    case win::WM_MBUTTONUP:
    case win::WM_MBUTTONDBLCLK:
        return true;
    default:
        return is_key(msg);
    }
}

std::optional<win::LRESULT> edit(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND hwnd, win::UINT msg, win::WPARAM,
                                 win::LPARAM) {
    // The state bits do not lock an edit that belongs to a combo, but the window's editor mode
    // locks every edit.
    const bool locked = (f->type != genre_champ::Combo && (f->state & kBloquant)) || FEN_bModeEditeur(w);
    if (locked && locked_edit_message(msg)) {
        // The window's class cursor is shown in place of the edit's own; answering here also keeps
        // run() from applying f->cursor.
        if (msg == win::WM_SETCURSOR && w->handle)
            win::SetCursor(static_cast<win::HCURSOR>(win::GetClassLongA(w->handle, win::GCL_HCURSOR)));
        return 0;
    }
    if (msg == win::WM_HSCROLL) {
        ETATEDITION* s = SAISIE_pEtatEdition();
        win::POINT caret{};
        if (win::GetCaretPos(&caret)) {
            // HideCaret calls add up and each needs its own ShowCaret. caret_hidden keeps them
            // paired: scrolling on with the caret at x = -3 hides it once, and the first message
            // that finds it at 0 or more shows it once.
            if (caret.x < 0 && !s->caret_hidden) {
                win::HideCaret(hwnd);
                s->caret_hidden = 1;
            } else if (caret.x >= 0 && s->caret_hidden) {
                win::ShowCaret(hwnd);
                s->caret_hidden = 0;
            }
        }
    }
    return std::nullopt;
}

// ---- Buttons -----------------------------------------------------------------------

void button_down(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND hwnd, win::LPARAM lparam) {
    if (f->type == genre_champ::Bouton && f->descriptor && win::arena::size_of(f->descriptor) >= kEtatBouton + 2) {
        auto* d = static_cast<std::uint8_t*>(f->descriptor);
        bytes::put_u16(d, kEtatBouton, static_cast<std::uint16_t>(bytes::get_u16(d, kEtatBouton) & kEtatBoutonGarde));
    }
    FEN_vSetParam(w, static_cast<std::uint32_t>(lparam));
    // button_up counts a click only if it finds the same field here, so a press begun on another
    // control and released over this button does nothing.
    SAISIE_pEtatEdition()->pressed_field = f;
    // This runs before the standard procedure can move the focus, so the field is noted here only
    // if the button already had the focus when it was pressed.
    if (win::GetFocus() == hwnd) w->focus_remembered = f;
}

void button_up(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND hwnd, win::LPARAM lparam) {
    ETATEDITION* s = SAISIE_pEtatEdition();
    // pressed is set only by a double click. The 0 sent here undoes the 1 sent then, and goes to
    // the field that was pressed, which need not be f.
    if (s->pressed) {
        if (s->pressed_field && s->pressed_field->main_window)
            win::SendMessageA(s->pressed_field->main_window, kMsgEnfonce, 0, 0);
        s->pressed = 0;
    }
    if (win::GetFocus() == hwnd) {
        if (inside(f, lparam) && s->pressed_field == f) {
            // A click starts an animation that waits for one.
            if (IMAGEDESC* image = CHAMP_pGetZoneImage(f))
                bytes::put_u16(image->b, imagedesc::Animation,
                               std::uint16_t(bytes::get_u16(image->b, imagedesc::Animation) | animation::Clique));
            // When the button is already noted, the click activates it; otherwise the click only
            // notes it. The note is cleared before the notification, so whatever that triggers
            // already finds it null.
            if (w->focus_remembered == f) {
                w->focus_remembered = nullptr;
                CHAMP_NotifieActif(f, win::TRUE);
            } else {
                w->focus_remembered = f;
            }
        } else {
            // The click was abandoned by releasing elsewhere. Help, cancel and fourth-kind
            // buttons, and those outside the focus order, do not keep the focus: kinds above
            // Validation hand it back at once, the others post kEvtFocusSuivant.
            w->focus_remembered = nullptr;
            const std::uint16_t kind = CHAMP_nGenreBouton(f);
            if (kind == genre_bouton::Aide || kind == genre_bouton::Annulation || kind == genre_bouton::Quatrieme ||
                (f->state & etat_champ::HorsOrdre)) {
                if (kind > genre_bouton::Validation)
                    FOCUS_vRestaure(w, hwnd, win::FALSE);
                else
                    EVT_bPosteEvenement(kEvtFocusSuivant, f);
            }
        }
    } else {
        w->focus_remembered = nullptr;
    }
    // Cleared whichever branch was taken, so a later release without a new press cannot pass for a
    // click.
    s->pressed_field = nullptr;
}

// ---- Hot tracking ----------------------------------------------------------------

// A hot-tracked button (look word 8), or one whose image has a hot state
// (5 states or more), which also follows the mouse.
bool hot_tracked(const CHAMPOBJET* f) {
    const std::uint8_t* d = f->type == genre_champ::Bouton ? CHAMP_pDescripteur(f, descbouton::Taille) : nullptr;
    return d && bytes::get_u16(d, descbouton::Survol) == descbouton::SurvolActif;
}

// A mouse move accepts either this test or hot_tracked, while gaining the focus and releasing the
// button call hot_look only for hot_tracked.
bool hot_image(const CHAMPOBJET* f) {
    const std::uint8_t* d = f->type == genre_champ::Bouton ? CHAMP_pDescripteur(f, descbouton::Taille) : nullptr;
    return d && bytes::get_u16(d, descbouton::NbEtats) >= descbouton::EtatsAvecSurvol;
}

// The hot look for a point of the button's client area: inside, the button
// takes the mouse (from whoever had it) and its face is drawn again now,
// hot while it holds the capture; outside with the left button up, it lets
// the mouse go and its place in the parent is painted again.
void hot_look(CHAMPOBJET* f, win::HWND hwnd, win::POINT p) {
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    if (win::PtInRect(&client, p)) {
        // Holding the capture means the hot face is already drawn, so further moves inside cost no
        // repaint. The capture also brings moves outside the button to this window, which is how
        // leaving it is noticed.
        if (win::GetCapture() == hwnd) return;
        if (win::GetCapture()) win::ReleaseCapture();
        win::SetCapture(hwnd);
        auto* d = static_cast<std::uint8_t*>(f->descriptor);
        // The raised index exists only during UpdateWindow, which paints before it returns: a
        // stored 2 is painted as 3 and is 2 again afterwards. Left to a later paint, the button
        // would show its normal face. Callers have already checked the descriptor.
        const std::uint8_t index = d[descbouton::IndexEtat];
        if (hot_image(f)) d[descbouton::IndexEtat] = static_cast<std::uint8_t>(index + 1);
        win::InvalidateRect(hwnd, nullptr, win::FALSE);
        win::UpdateWindow(hwnd);
        d[descbouton::IndexEtat] = index;
    } else if (win::GetKeyState(win::VK_LBUTTON) >= 0) {
        if (win::GetCapture() == hwnd) win::ReleaseCapture();
        win::RECT r{};
        win::GetWindowRect(hwnd, &r);
        const win::HWND parent = win::GetParent(hwnd);
        // GetWindowRect gives screen coordinates, but InvalidateRect wants the parent's client
        // coordinates. The count of 2 converts the rectangle's two corners together.
        win::MapWindowPoints(0, parent, reinterpret_cast<win::POINT*>(&r), 2);
        win::InvalidateRect(parent, &r, win::TRUE);
    }
}

// The casts keep the sign, so 0x000AFFFE becomes (-2, 10); read as unsigned, a point left of the
// button would lie far to its right.
win::POINT point_of(win::LPARAM lparam) {
    return {static_cast<std::int16_t>(win::LOWORD(static_cast<std::uintptr_t>(lparam))),
            static_cast<std::int16_t>(win::HIWORD(static_cast<std::uintptr_t>(lparam)))};
}

std::optional<win::LRESULT> button(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND hwnd, win::UINT msg, win::WPARAM,
                                   win::LPARAM lparam) {
    switch (msg) {
    case win::WM_MOUSEMOVE:
        if (hot_tracked(f) || hot_image(f)) hot_look(f, hwnd, point_of(lparam));

        break;
    case win::WM_SETFOCUS:
        if (hot_tracked(f)) {
            // WM_SETFOCUS carries no mouse position, so the cursor's is read and converted to
            // client coordinates.
            win::POINT p{};
            win::GetCursorPos(&p);
            win::ScreenToClient(hwnd, &p);
            hot_look(f, hwnd, p);
        }
        break;
    // Answering here keeps the standard procedure from erasing behind the button.
    case win::WM_ERASEBKGND:
        return 0;
    case kMsgActive:
        EVT_bPosteEvenement(kEvtActivation, f);
        return 0;
    case win::WM_LBUTTONDOWN:
        button_down(w, f, hwnd, lparam);
        break;
    case win::WM_LBUTTONUP:
        button_up(w, f, hwnd, lparam);
        // The left button already reads as up here, so a release outside makes hot_look drop the
        // capture and repaint the button's place.
        if (hot_tracked(f)) hot_look(f, hwnd, point_of(lparam));
        break;
    // Windows sends this instead of the second WM_LBUTTONDOWN, so button_down does not run and the
    // press is recorded here. The focus is tested before SetFocus, after which the test would no
    // longer tell whether the button already had it.
    case win::WM_LBUTTONDBLCLK: {
        ETATEDITION* s = SAISIE_pEtatEdition();
        s->pressed_field = f;
        w->focus_remembered = win::GetFocus() == hwnd ? f : nullptr;
        if (f->main_window) win::SendMessageA(f->main_window, kMsgEnfonce, 1, 0);
        win::SetFocus(hwnd);
        s->pressed = 1;
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// ---- Option groups ----------------------------------------------------------------

std::optional<win::LRESULT> selector(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND hwnd, win::UINT msg, win::WPARAM,
                                     win::LPARAM lparam) {
    if (msg == win::WM_ERASEBKGND) return 0;
    return CHAMP_lSourisOption(w, f, hwnd, msg, lparam);
}

// ---- Lists, combos -------------------------------------------------------------------

bool adds_item(win::UINT msg, bool combo) {
    // List boxes and combo boxes use different message numbers for the same request, so the caller
    // says which set applies.
    return combo ? msg == win::CB_ADDSTRING || msg == win::CB_INSERTSTRING
                 : msg == win::LB_ADDSTRING || msg == win::LB_INSERTSTRING;
}

std::optional<win::LRESULT> list(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND, win::UINT msg, win::WPARAM,
                                 win::LPARAM lparam) {
    // Called before the standard procedure stores the item, so the list does not yet contain it.
    if (adds_item(msg, false)) LISTE_vColonnesPremierElement(f, reinterpret_cast<const char*>(lparam));
    if (msg == win::WM_LBUTTONDOWN || msg == win::WM_LBUTTONDBLCLK) {
        w->pending_list = f;
        // Runs while the control still has its selection from before the click, since the standard
        // procedure changes it only later.
        LISTE_bNoteSelection(f);
    }
    return std::nullopt;
}

// The edit zone of a combo in the colours of the combo's descriptor.
win::LRESULT edit_zone_colours(CHAMPOBJET* f, win::HDC dc) {
    // The descriptor must reach five bytes past the start of Fond; if it does not, the system's
    // window colours are used.
    const auto* d = CHAMP_pDescripteur(f, desccombo::Fond + 5);
    const win::COLORREF text = d ? GDI_dwGetCouleur(d + desccombo::CouleurTexte) : win::GetSysColor(win::COLOR_WINDOWTEXT);
    const win::COLORREF back = d ? GDI_dwGetCouleur(d + desccombo::Fond) : win::GetSysColor(win::COLOR_WINDOW);
    win::SetBkMode(dc, win::OPAQUE);
    win::SetTextColor(dc, text);
    win::SetBkColor(dc, back);
    // The control fills its background with the brush returned, so it is made from the same colour
    // as the one set behind the text.
    return static_cast<win::LRESULT>(GDI_hGetBrosseUnie(back));
}

std::optional<win::LRESULT> combo(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND, win::UINT msg, win::WPARAM wparam,
                                  win::LPARAM lparam) {
    switch (msg) {
    case win::WM_MEASUREITEM:
        CHAMP_bMesureElement(w, reinterpret_cast<win::MEASUREITEMSTRUCT*>(lparam));
        return 0;
    // An edit control asks its parent for colours, so the request of the edit zone arrives at the
    // combo, with the device context in wparam.
    case win::WM_CTLCOLOREDIT: return edit_zone_colours(f, static_cast<win::HDC>(wparam));
    case win::WM_LBUTTONDOWN:
        // Done before the standard procedure sees the click, which may open the list.
        LISTE_vAjusteHauteurCombo(f);
        FEN_vSetParam(w, static_cast<std::uint32_t>(lparam));
        break;
    default:
        if (adds_item(msg, true)) LISTE_vColonnesPremierElement(f, reinterpret_cast<const char*>(lparam));
        break;
    }
    return std::nullopt;
}

} // namespace

// Returns true only when the event was accepted and executed, and only then writes *result;
// otherwise the caller's value stays. The result is fetched right after the execution it belongs
// to. `after` selects the hook of the second call in run().
bool CHAMP_bHookChamp(CHAMPOBJET* f, win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                      bool after, win::LRESULT* result) {
    if (!EVT_bTesteEvenement(f, win::FALSE, msg, after ? win::TRUE : win::FALSE)) return false;
    char name[64];
    if (!EVT_bExecuteEvenement(CHAMP_pszGetNomObjet(f, name), hwnd, wparam, lparam)) return false;
    *result = EVT_lGetResultat();
    return true;
}

win::LRESULT lRUN_TraiteEdit(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    // Arrives while the window is still being created, so it goes to the control without a field
    // lookup or a hook.
    if (msg == win::WM_NCCREATE) return CHAMP_lAppelleStandard(classe_champ::Edit, hwnd, msg, wparam, lparam);
    // The flags stand for non_client_right, tooltips and releases, in that order. Edits, lists and
    // combos count a right press on their non-client area; the other classes do not.
    return run({classe_champ::Edit, &edit, true, true, true}, hwnd, msg, wparam, lparam);
}

win::LRESULT lRUN_TraiteBouton(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return run({classe_champ::Bouton, &button, false, true, true}, hwnd, msg, wparam, lparam);
}

win::LRESULT lRUN_TraiteAscenseur(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return run({classe_champ::Ascenseur, nullptr, false, true, true}, hwnd, msg, wparam, lparam);
}

win::LRESULT lRUN_TraiteListe(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return run({classe_champ::Liste, &list, true, true, true}, hwnd, msg, wparam, lparam);
}

win::LRESULT lRUN_TraiteCombo(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return run({classe_champ::Combo, &combo, true, true, true}, hwnd, msg, wparam, lparam);
}

// Shares its field with the combo: hooks, keys and focus still pass through run(), but destroying
// this window must not release the field.
win::LRESULT lRUN_TraiteEditCombo(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return run({kZoneCombo, nullptr, false, false, false}, hwnd, msg, wparam, lparam);
}

win::LRESULT lRUN_TraiteSelecteur(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return run({classe_champ::Selecteur, &selector, false, true, true}, hwnd, msg, wparam, lparam);
}

} // namespace qx
