// The window procedure of the runtime's windows (window_procedure.h).
#include "windows/window_procedure.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/edit_typing.h"
#include "fields/key_filter.h"
#include "fields/pending.h"
#include "fields/status_bar_texts.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "foundation/message_pump.h"
#include "layer/arena.h"
#include "lists/pending.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/mdi.h"
#include "win/lstr.h"
#include "win/messages.h"
#include "win/owner_draw.h"
#include "win/process.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/window.h"
#include "drawing/gdi_cache.h"
#include "drawing/image_palettes.h"
#include "win/shell.h"
#include "windows/current_windows.h"
#include "windows/event_hooks.h"
#include "windows/field_names.h"
#include "windows/handle_registry.h"
#include "windows/message_handlers.h"
#include "windows/menus.h"
#include "foundation/system_utils.h"
#include "windows/mdi.h"
#include "windows/menu_drawing.h"
#include "windows/pending.h"
#include "windows/scrolling_windows.h"
#include "windows/window_titles.h"
#include "windows/timers.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/window_creation.h"
#include "windows/window_icon.h"
#include "windows/window_procedure_helpers.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstring>

namespace qx {

namespace {

// Takes the messages sent to the runtime's windows, finds the object behind the handle and offers
// the message to a chain of takers: the hooks asked before, a few messages settled in
// lRUN_TraiteWindow, the route table, the hooks asked after, then RUN_lProcParDefaut. A route case
// returns true to end the chain with *answer, false to let the later takers see the message.
// Handlers can close the window, so live is asked again before the object is used further. The two
// registered numbers are shared by the dispatcher and the registration functions at the end.
struct MessagesEnregistres {
    win::UINT wheel = 0; // "MSWHEEL_ROLLMSG"
    win::UINT test = 0;  // "##TEST##": 0 until the test mode registers it
} registered;

constexpr std::uint16_t kOptionActivationLibre = 0x2000;
// The packed form of a client point: -10 is 0xFFF6 as a 16-bit word, and 0xFFF6FFF6 read as a
// signed 32-bit number is -589834. Both coordinates are negative, so the point lies outside the
// client area.
constexpr win::LPARAM kPointHorsChamps = -589834; // x = -10, y = -10

// The window object of a handle, when its own handle is that handle.
FENCONTEXTE* object_of(win::HWND hwnd) {
    void* o = FEN_pGetObjetHwnd(hwnd);
    // The registry can answer with a marker instead of an object, so it is excluded before the
    // cast.
    if (!o || o == kObjetSansObjet) return nullptr;
    auto* w = static_cast<FENCONTEXTE*>(o);
    // The table is asked before w->handle is read, so a pointer to a closed window is not
    // followed. An object that now belongs to another handle counts as none.
    return FEN_bEstValide(FEN_pTable(), w) && w->handle == hwnd ? w : nullptr;
}

// Asks the window table about the pointer without reading through it, which is what lets callers
// use it after a handler may have destroyed the window. Null gives false.
bool live(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w);
}

bool editor_hosted(const FENCONTEXTE* w) {
    return w && (w->creation_flags & creation::Editeur);
}

// Asks the window's hooks of one side; TRUE with *answer when a hook
// answered the message.
bool hooks_answer(FENCONTEXTE* w, win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                  bool after, win::LRESULT* answer) {
    // The first call tells whether a hook of that side wants this message, the second runs it
    // under the window's registered name. If either says no, *answer is left as it was and the
    // message goes on.
    if (!EVT_bTesteEvenement(w, win::TRUE, msg, after ? win::TRUE : win::FALSE)) return false;
    if (!EVT_bExecuteEvenement(w->registered_name, hwnd, wparam, lparam)) return false;
    // A procedure that destroyed the window leaves nothing to answer for.
    *answer = live(w) ? EVT_lGetResultat() : 0;
    return true;
}

// The last two steps for a message that route did not answer. A hook may close the window without
// answering; the default procedure is then called with a null object, because it would otherwise
// read the MDI role from the closed one.
win::LRESULT after_and_default(FENCONTEXTE* w, win::HWND hwnd, win::UINT msg, win::WPARAM wparam,
                               win::LPARAM lparam) {
    win::LRESULT answer = 0;
    if (hooks_answer(w, hwnd, msg, wparam, lparam, true, &answer)) return answer;
    if (!live(w)) return RUN_lProcParDefaut(hwnd, nullptr, msg, wparam, lparam);
    return RUN_lProcParDefaut(hwnd, w, msg, wparam, lparam);
}

// The object handed over with the creation data, bound to the handle.
win::LRESULT bind(win::HWND hwnd, win::WPARAM wparam, win::LPARAM lparam) {
    const auto* cs = reinterpret_cast<const win::CREATESTRUCTA*>(lparam);
    void* data = cs ? cs->lpCreateParams : nullptr;
    // For an MDI child the creation parameter points to an MDICREATESTRUCT, and the object travels
    // in its lParam; for other windows the parameter is the object itself. The parent's class
    // tells the two apart.
    if (data && RUN_bParentMdiClient(hwnd)) data = reinterpret_cast<void*>(static_cast<const win::MDICREATESTRUCTA*>(data)->lParam);
    if (auto* w = static_cast<FENCONTEXTE*>(data)) {
        // The handle has to be stored before any later message arrives, since object_of compares
        // it with the handle the message came for. The field list and the window table keep their
        // own copies, set here too.
        w->handle = hwnd;
        if (w->fields) w->fields->handle = hwnd;
        FEN_vSetEntree(FEN_pTable(), w->table_index, static_cast<std::uint32_t>(hwnd));
        if (!FEN_bEnregistreHwnd(hwnd, w->registry_tag, w)) return win::DefWindowProcA(hwnd, win::WM_NCCREATE, wparam, lparam);
        // The window's extra bytes at offset 0 receive the arena slot of the object, a number that
        // fits a LONG, instead of its pointer.
        win::SetWindowLongA(hwnd, 0, static_cast<win::LONG>(win::arena::slot_of(w)));
    }
    TABLE_vFinGlisse();
    return win::DefWindowProcA(hwnd, win::WM_NCCREATE, wparam, lparam);
}

void min_max_info(FENCONTEXTE* w, win::HWND hwnd, win::LPARAM lparam) {
    int width, height;
    if (w) {
        width = w->normal.right - w->normal.left;
        height = w->normal.bottom - w->normal.top;
    } else {
        // Windows sends WM_GETMINMAXINFO before WM_NCCREATE, when no object is bound yet, so the
        // size comes from the value kept for the creation in progress. Width is the low word and
        // height the high one: 0x00C80140 gives 320 by 200.
        const std::uint32_t size = FEN_dwGetTailleCreation();
        width = static_cast<std::int16_t>(size & 0xFFFF);
        height = static_cast<std::int16_t>(size >> 16);
        // Uses the kept size up. A word of 0xFFFF read back as a signed 16-bit number is -1, which
        // fails the width > 0 test below, so a later window does not inherit this size.
        FEN_SetTailleCreation(0xFFFF, 0xFFFF);
    }
    if (width > 0 && !editor_hosted(w))
        FEN_vMinMaxInfo(w ? &w->state : nullptr, hwnd, reinterpret_cast<win::MINMAXINFO*>(lparam), width, height);
}

bool is_key(win::UINT msg) {
    switch (msg) {
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
    case win::WM_CHAR:
    case win::WM_SYSKEYDOWN:
    case win::WM_SYSKEYUP:
    case win::WM_SYSCHAR: return true;
    default: return false;
    }
}

// A control of a self-drawing list answers its own item messages.
bool forwarded(FENCONTEXTE* w, win::HWND control, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
               win::LRESULT* answer) {
    // Returns false with *answer untouched when the control is null or does not draw itself; the
    // caller then handles the item message in the usual way.
    if (!control || !RUN_bEstListeObjet(w, control)) return false;
    *answer = win::SendMessageA(control, msg, wparam, lparam);
    return true;
}

void close_lists(FENCONTEXTE* w) {
    RUN_vFermeListesDeroulantes(w, win::TRUE);
}

// Runs at WM_DESTROY, while the object is still valid; the object itself is closed later, at
// WM_NCDESTROY.
void destroyed(FENCONTEXTE* w) {
    // With at most one child still counted, the owner's menu is filtered for the owner's own name
    // again, undoing the choice made for a child in WM_MDIACTIVATE.
    if (w->mdi_kind == mdi::Fille && w->owner && live(w->owner) && ARBOR_nCompteFilles(w->owner) < 2)
        MENU_vFiltreFenetre(w->owner, w->owner->registered_name);
    // The icon is destroyed only when the state bit marks it as the window's own. Zeroing the
    // field keeps WM_QUERYDRAGICON from handing out the dead handle.
    if ((w->state & etat_icone::IconePropre) && w->icon) {
        win::DestroyIcon(w->icon);
        w->icon = 0;
    }
    FEN_vVideNomsChamps(w);
}

// The scroll-bar messages: a field's control scrolls its field, else the
// window scrolls itself.
void scrolled(FENCONTEXTE* w, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    const auto control = static_cast<win::HWND>(lparam);
    CHAMPOBJET* f = control ? FEN_pTrouveIdent(control, w) : nullptr;
    if (!f) {
        // A null control means the window's own scroll bar moved. A control that matches no field
        // is ignored, so it does not scroll the window by mistake.
        if (!control) FEN_vDefile(w, msg, wparam);
        return;
    }
    // The permission covers just the scrolling call and is withdrawn after it; a return added
    // between the two calls would leave it granted.
    UTIL_vAutoriseVideMessages(win::TRUE);
    w->state &= ~etat::DefilementTable;
    if (f->type == genre_champ::Ascenseur) RUN_vDefilement(EXE_pGetContexte(), f, wparam, control);
    UTIL_vAutoriseVideMessages(win::FALSE);
}

// The private messages; TRUE with *answer for those that answer.
bool private_message(FENCONTEXTE* w, win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
                     win::LRESULT* answer) {
    *answer = 0;
    // True means consumed, even where *answer stays 0. A number inside the private range but not
    // listed here returns false and goes on to the later hooks and the default procedure.
    switch (msg) {
    case msg_fenetre::Peinte: w->painted = 1; return true;
    case msg_fenetre::Couleurs: RUN_vRafraichitCouleurs(w); return true;
    case msg_fenetre::Iconise: win::ShowWindow(hwnd, win::SW_MINIMIZE); return true;
    case msg_fenetre::AfficheSansActiver: win::ShowWindow(hwnd, win::SW_SHOWNOACTIVATE); return true;
    case msg_fenetre::EstFenetreRuntime: *answer = 1; return true;
    case msg_fenetre::SpinHaut:
    case msg_fenetre::SpinBas: SPIN_TraiteNotification(w, msg, wparam, lparam); return true;
    case msg_fenetre::Potar:
        RUN_vNotifPotar(w, msg, static_cast<win::HWND>(wparam), static_cast<std::int32_t>(lparam));
        return true;
    case msg_fenetre::Zero: return true;
    case msg_fenetre::NbEvenements: *answer = EVT_nNbEvenements(); return true;
    case msg_fenetre::Nom: *answer = reinterpret_cast<win::LRESULT>(w->registered_name); return true;
    case msg_fenetre::NbAppels: *answer = w->calls.count; return true;
    default: return false;
    }
}

// The hot item of an owner-drawn bar, on the family with flat menu bars.
void hot_item(FENCONTEXTE* w, win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (!MENU_bBarreDessinee(hwnd) || UTIL_nVersionWindows() != 2) return;
    // Leaving the menu bar erases the highlight. WM_NCHITTEST is not tested here because its
    // wparam carries no hit code; it goes straight to the drawing below.
    if (msg == win::WM_NCMOUSEMOVE && wparam != win::HTMENU) {
        MENU_vEffaceSurvol(w);
        return;
    }
    win::RECT r{};
    win::GetWindowRect(hwnd, &r);
    // Turns the screen position into one relative to the window's corner: a cursor at x = 500 over
    // a window whose left edge is at 420 gives 80. The 16-bit casts keep the sign of coordinates
    // on a monitor left of or above the main one.
    MENU_DessineBarreMenu(w, static_cast<std::int16_t>(win::LOWORD(lparam)) - r.left,
                          static_cast<std::int16_t>(win::HIWORD(lparam)) - r.top);
}

// The table of messages; TRUE with *answer for a handler that answers.
bool route(FENCONTEXTE* w, win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam,
           win::LRESULT* answer) {
    *answer = 0;
    switch (msg) {
    // As with the other cases that return false, the hooks asked after and the default procedure
    // still run once the handler is done.
    case win::WM_CREATE: RUN_vCreeFenetre(hwnd, w); return false;
    case win::WM_DESTROY: destroyed(w); return false;
    case win::WM_MOVE: RUN_vDeplacementFenetre(hwnd, w); return false;
    case win::WM_SIZE: return RUN_bTailleFenetre(w, wparam) != win::FALSE;
    case win::WM_ACTIVATE: {
        // With this option the window's activation is neither checked nor recorded, and the
        // default procedure handles it alone.
        if (w->open_options & kOptionActivationLibre) return false;
        const int state = win::LOWORD(wparam);
        FENCONTEXTE* blocking = nullptr;
        // When another window blocks this one, the message ends here with 0 and
        // FEN_pChangeActivation is not called. Deactivation skips the test, so losing activation
        // is always recorded.
        if (state != win::WA_INACTIVE && !ARBOR_bFenetreActivable(hwnd, &blocking)) return true;
        FEN_pChangeActivation(w, state, static_cast<win::HWND>(lparam));
        return false;
    }
    case win::WM_SETFOCUS:
        RUN_vActivationFenetre(hwnd, w, static_cast<win::HWND>(wparam), lparam);
        return false;
    case win::WM_KILLFOCUS: FEN_bEffaceSurimpression(w); return false;
    case win::WM_PAINT: *answer = RUN_bPeintFenetre(hwnd, static_cast<win::HDC>(wparam), w); return true;
    // Posts a window event instead of destroying the window at once. Returning true matters: the
    // default procedure would answer WM_CLOSE by destroying the window before that event is
    // processed.
    case win::WM_CLOSE:
        RUN_vFermeListesDeroulantes(w, win::TRUE);
        EVT_bPosteEvenementFenetre(evt::Fenetre, w);
        return true;
    case win::WM_QUERYENDSESSION:
        // Returning true here leaves *answer at 0, which refuses the end of the session. In the
        // other case the default procedure gives its consent.
        if (RUN_bFinSession(wparam, lparam)) return false;
        return true;
    // Reports the background as erased, so the default procedure does not fill it with the class
    // brush.
    case win::WM_ERASEBKGND: *answer = 1; return true;
    // The colours are refreshed through a posted message, after the current one has been fully
    // processed.
    case win::WM_SYSCOLORCHANGE: win::PostMessageA(hwnd, msg_fenetre::Couleurs, 0, 0); return false;
    case win::WM_ENDSESSION: RUN_vSessionTerminee(wparam, lparam); return false;
    // Until the state allows showing, the message is swallowed with 0 and the default procedure
    // does not see it.
    case win::WM_SHOWWINDOW: return !(w->state & etat::AfficheAutorise);
    case win::WM_WININICHANGE: RUN_vChangementIni(w, reinterpret_cast<char*>(lparam)); return false;
    case win::WM_SETCURSOR:
        if (editor_hosted(w)) {
            // The hit code is in the low word of lparam here. Because msg is WM_SETCURSOR, the
            // call neither posts clicks nor acts on buttons; it just consumes the message over the
            // caption and the borders it blocks.
            if (RUN_bSourisNonClient(w, msg, win::LOWORD(lparam), 0)) return true;
        } else {
            win::POINT p{};
            win::GetCursorPos(&p);
            // When the handler has set a cursor, the answer 1 stops the default procedure from
            // putting the class cursor back.
            if (RUN_bCurseurFenetre(w, p.x, p.y)) {
                *answer = 1;
                return true;
            }
        }
        return false;
    case win::WM_DRAWITEM: {
        auto* di = reinterpret_cast<win::DRAWITEMSTRUCT*>(lparam);
        if (!di) return false;
        // Menus must be sorted out first: for them hwndItem holds a menu handle, which cannot be
        // looked up as a control.
        if (di->CtlType == win::ODT_MENU) {
            *answer = MENU_bDessineOption(w, di);
            return true;
        }
        if (forwarded(w, di->hwndItem, msg, wparam, lparam, answer)) return true;
        if (CHAMP_bDessineElement(di)) {
            *answer = 1;
            return true;
        }
        return false;
    }
    case win::WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<win::MEASUREITEMSTRUCT*>(lparam);
        if (!mi) return false;
        if (mi->CtlType == win::ODT_MENU) {
            MENU_MesureOption(w, mi);
            return false;
        }
        // WM_MEASUREITEM carries a control number but no handle, so the handle is found with
        // GetDlgItem. If there is none, forwarded receives null and declines.
        if (forwarded(w, win::GetDlgItem(hwnd, static_cast<int>(mi->CtlID)), msg, wparam, lparam, answer))
            return true;
        CHAMP_bMesureElement(w, mi);
        return false;
    }
    case win::WM_DELETEITEM: {
        auto* di = reinterpret_cast<win::DELETEITEMSTRUCT*>(lparam);
        if (!di || di->CtlType == win::ODT_MENU) return false;
        if (forwarded(w, di->hwndItem, msg, wparam, lparam, answer)) return true;
        RUN_vSupprimeElement(di, w);
        return false;
    }
    case win::WM_QUERYDRAGICON:
        if (!w->icon) return false;
        *answer = static_cast<win::LRESULT>(w->icon);
        return true;
    case win::WM_NCDESTROY:
        // The default procedure runs while the object still exists, and FEN_nFerme then closes it.
        // Returning true ends the chain, so neither the later hooks nor any other code here
        // touches w again.
        win::DefWindowProcA(hwnd, msg, wparam, lparam);
        FEN_nFerme(w);
        return true;
    case win::WM_NCHITTEST:
    case win::WM_NCMOUSEMOVE:
        hot_item(w, hwnd, msg, wparam, lparam);
        return RUN_bSourisNonClient(w, msg, wparam, lparam) != win::FALSE;
    case win::WM_NCLBUTTONDOWN:
    case win::WM_NCLBUTTONUP:
    case win::WM_NCLBUTTONDBLCLK:
        // In the window editor a consumed click stops here. Otherwise a click on the frame closes
        // the open drop-down lists, then gets its normal processing.
        if (RUN_bSourisNonClient(w, msg, wparam, lparam)) return true;
        close_lists(w);
        return false;
    case win::WM_NCRBUTTONDOWN:
    case win::WM_NCRBUTTONDBLCLK: {
        win::POINT p{static_cast<std::int16_t>(win::LOWORD(lparam)), static_cast<std::int16_t>(win::HIWORD(lparam))};
        // Non-client messages give screen coordinates, while RUN_vClicDroit is given client
        // coordinates in the WM_RBUTTONDOWN case; the conversion lets both share the handler.
        win::ScreenToClient(hwnd, &p);
        RUN_vClicDroit(w, p);
        // The right click may have run code that closed the window, so its lists are touched only
        // if it is still live.
        if (live(w)) close_lists(w);
        return false;
    }
    case win::WM_NCMBUTTONDOWN:
    case win::WM_NCMBUTTONDBLCLK: close_lists(w); return false;
    case win::WM_COMMAND: {
        const auto control = static_cast<win::HWND>(lparam);
        if (forwarded(w, control, msg, wparam, lparam, answer)) return true;
        RUN_bCommande(w, wparam, lparam);
        return false;
    }
    case win::WM_SYSCOMMAND: {
        // Windows uses the low four bits of the command internally and they must be masked off:
        // dragging by the caption sends 0xF012, which becomes 0xF010, SC_MOVE.
        const win::WPARAM command = wparam & 0xFFF0;
        if (editor_hosted(w)) return command == win::SC_MOVE || command == win::SC_CLOSE;
        // Closing is first offered to the keyboard handler as if Alt+F4 had been typed. If it
        // takes the key the command stops here, except for an MDI child, whose default processing
        // continues.
        if (command == win::SC_CLOSE &&
            CHAMP_bTraiteClavier(w, nullptr, hwnd, win::WM_SYSKEYDOWN, win::VK_F4) && w->mdi_kind != mdi::Fille)
            return true;
        return false;
    }
    case win::WM_HSCROLL:
    case win::WM_VSCROLL: scrolled(w, msg, wparam, lparam); return false;
    case win::WM_INITMENU: MENU_vMenuOuvert(w, win::TRUE); return false;
    case win::WM_MENUSELECT:
        close_lists(w);
        // A null lparam comes when the menu closes and names no menu, so no help text is looked up
        // for it.
        if (wparam && lparam) FEN_bSetTexteBarreMessage(w, 0, MENU_pszTexteAide(w, wparam, lparam));
        return false;
    case win::WM_MENUCHAR: {
        // The typed character goes to the window's own key handling first. If it is taken, the
        // high word 1 tells Windows to close the menu.
        if (CHAMP_bTraiteClavier(w, nullptr, hwnd, win::WM_CHAR, win::LOWORD(wparam))) {
            *answer = 0x10000;
            return true;
        }
        const int position = MENU_nTrouveMnemonique(w, static_cast<win::HMENU>(lparam),
                                                    static_cast<char>(win::LOWORD(wparam)));
        // A negative position means no mnemonic matched, and the default procedure decides.
        // Otherwise the high word 2 asks Windows to run the item in the low word: position 3 gives
        // 0x00020003.
        if (position < 0) return false;
        *answer = static_cast<win::LRESULT>(win::MAKELONG(static_cast<win::WORD>(position), 2));
        return true;
    }
    case win::WM_LBUTTONDOWN: RUN_vClicGauche(w, lparam); return false;
    case win::WM_LBUTTONUP: RUN_vRelacheBouton(); return false;
    case win::WM_LBUTTONDBLCLK: RUN_vDoubleClic(w, lparam); return false;
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN: {
        win::POINT p{static_cast<std::int16_t>(win::LOWORD(lparam)), static_cast<std::int16_t>(win::HIWORD(lparam))};
        RUN_vClicDroit(w, p);
        return false;
    }
    case win::WM_MOUSEWHEEL:
        *answer = RUN_bRouletteSouris(w, win::HIWORD(wparam), lparam);
        return true;
    // Paired with TIMER_FinFermetureAuto at WM_EXITMENULOOP; the two calls have to stay matched.
    case win::WM_ENTERMENULOOP: TIMER_bDebutFermetureAuto(win::FALSE); return false;
    case win::WM_EXITMENULOOP:
        TIMER_FinFermetureAuto();
        MENU_vMenuOuvert(w, win::FALSE);
        return false;
    case win::WM_MDIACTIVATE:
        if (w->mdi_kind == mdi::Fille) {
            // Both the child gaining activation and the one losing it get this message: lparam is
            // the window activated, wparam the one deactivated. Comparing lparam with hwnd tells
            // which side this is.
            const auto activated = static_cast<win::HWND>(lparam);
            if (activated == hwnd) MENU_vFiltreFenetre(w->owner, w->registered_name);
            // Activation is recorded unless the active top-level window is a runtime window
            // outside MDI; a child changed behind such a window does not take the current
            // activation from it.
            FENCONTEXTE* active = object_of(win::GetActiveWindow());
            if (!active || active->mdi_kind == mdi::Fille || active->mdi_kind == mdi::Cadre)
                FEN_pChangeActivation(w, activated == hwnd ? 1 : 0,
                                      activated == hwnd ? static_cast<win::HWND>(wparam) : activated);
            // The activation above may have closed the window or its frame, so both are tested
            // again before the frame is asked to realise the palette of its new active child.
            if (activated == hwnd && live(w) && w->owner && live(w->owner))
                win::SendMessageA(w->owner->handle, win::WM_QUERYNEWPALETTE, 0, 0);
        } else if (w->mdi_kind == mdi::Cadre) {
            MENU_vFiltreFenetre(w, w->registered_name);
        }
        return false;
    case win::WM_FONTCHANGE: GDI_bRecreePolices(hwnd); return false;
    case win::WM_DROPFILES: win::DragFinish(static_cast<win::HDROP>(wparam)); return false;
    case win::WM_QUERYNEWPALETTE:
        // A frame hands it to its active child, which realises its own.
        *answer = w->mdi_kind == mdi::Cadre  ? MDI_lQueryNewPaletteMere(w)
                  : w->mdi_kind == mdi::Fille ? MDI_lPaletteFille(hwnd, w, msg)
                                              : RUN_lQueryNewPalette(hwnd, w);
        return true;
    case win::WM_PALETTECHANGED: {
        const auto changer = static_cast<win::HWND>(wparam);
        if (w->mdi_kind == mdi::Cadre)
            MDI_vPaletteChangeeMere(w, wparam, lparam);
        else if (w->mdi_kind == mdi::Fille && changer != hwnd)
            MDI_lPaletteFille(hwnd, w, msg);
        else
            RUN_vPaletteChanged(hwnd, w, changer); // nothing when the window itself changed it
        return false;
    }
    default: break;
    }
    // The WM_CTLCOLOR messages have consecutive numbers, so one range test covers them. A null
    // brush means no colour of its own, and the default procedure chooses.
    if (msg >= win::WM_CTLCOLORMSGBOX && msg <= win::WM_CTLCOLORSTATIC) {
        const win::HBRUSH brush = RUN_hCouleurControle(w, static_cast<win::HWND>(lparam),
                                                      static_cast<win::HDC>(wparam), msg);
        if (!brush) return false;
        *answer = static_cast<win::LRESULT>(brush);
        return true;
    }
    // A key the handler takes ends with 0, and neither the later hooks nor the default procedure
    // see it.
    if (is_key(msg)) return CHAMP_bTraiteClavier(w, nullptr, hwnd, msg, wparam) != win::FALSE;
    if (msg >= msg_fenetre::Peinte && msg <= msg_fenetre::NbAppels)
        return private_message(w, hwnd, msg, wparam, lparam, answer);
    // The number is 0 until registered, and WM_NULL is also 0; without the first test WM_NULL
    // would be taken for the wheel. This message has the rotation in the low word of wparam,
    // WM_MOUSEWHEEL in the high word.
    if (registered.wheel && msg == registered.wheel) {
        *answer = RUN_bRouletteSouris(w, win::LOWORD(wparam), lparam);
        return true;
    }
    return false;
}

} // namespace

win::LRESULT lRUN_TraiteWindow(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    // Comes before the object lookup because this message is the one that binds the object to the
    // handle.
    if (msg == win::WM_NCCREATE) return bind(hwnd, wparam, lparam);
    FENCONTEXTE* w = object_of(hwnd);
    win::LRESULT answer = 0;
    if (w && hooks_answer(w, hwnd, msg, wparam, lparam, false, &answer)) return answer;
    // Placed before the null test below since it also has to work for a window that has no object
    // yet. The default procedure runs afterwards in either case.
    if (msg == win::WM_GETMINMAXINFO) {
        min_max_info(w, hwnd, lparam);
        return RUN_lProcParDefaut(hwnd, w, msg, wparam, lparam);
    }
    if (!w) return RUN_lProcParDefaut(hwnd, nullptr, msg, wparam, lparam);
    // The zero test keeps WM_NULL from ending the process while the test mode is not registered.
    if (registered.test && msg == registered.test) {
        RUN_vFinTest(w);
        return 0;
    }
    if (editor_hosted(w) && (msg == win::WM_KEYDOWN || msg == win::WM_KEYUP) &&
        (wparam == win::VK_F5 || wparam == win::VK_F6 || wparam == win::VK_F7) &&
        CHAMP_bTraiteClavier(w, nullptr, hwnd, msg, wparam))
        return 0;
    // The messages that the runtime answers itself.
    switch (msg) {
    case win::WM_NCPAINT:
    case win::WM_NCACTIVATE: {
        // The default procedure paints the frame first and the runtime's title is drawn over it;
        // in the reverse order the title would be covered. The result of the default procedure is
        // still the one returned.
        const win::LRESULT result = RUN_lProcParDefaut(hwnd, w, msg, wparam, lparam);
        if (live(w)) {
            const win::HDC dc = win::GetWindowDC(hwnd);
            FEN_bDessineTitre(w, dc);
            win::ReleaseDC(hwnd, dc);
        }
        return result;
    }
    case win::WM_CHARTOITEM: {
        CHAMPOBJET* f = FEN_pTrouveIdent(static_cast<win::HWND>(lparam), w);
        // To Windows -2 means that the selection has been dealt with, so a list that is not a
        // known list or combo field does nothing with the character.
        if (!f || (f->type != genre_champ::Liste && f->type != genre_champ::Combo)) return -2;
        return RUN_nCaractereVersElement(f, w, win::LOWORD(wparam), win::HIWORD(wparam));
    }
    case win::WM_COMPAREITEM: {
        const int order = RUN_nCompareElements(reinterpret_cast<win::COMPAREITEMSTRUCT*>(lparam), w);
        // Here -2 means that no order was found; the message then goes on through route to the
        // later hooks and the default procedure.
        if (order != -2) return order;
        break;
    }
    default: break;
    }
    if (route(w, hwnd, msg, wparam, lparam, &answer)) return answer;
    // A handler may have closed the window.
    if (!live(w)) return RUN_lProcParDefaut(hwnd, nullptr, msg, wparam, lparam);
    return after_and_default(w, hwnd, msg, wparam, lparam);
}

win::LRESULT RUN_lProcParDefaut(win::HWND hwnd, FENCONTEXTE* w, win::UINT msg, win::WPARAM wparam,
                                win::LPARAM lparam) {
    if (msg == win::WM_KILLFOCUS && !live(w)) return 0;
    // The role is read from the object without a validity test, so callers must pass null for a
    // window that has closed.
    if (w) {
        if (w->mdi_kind == mdi::Cadre) return win::DefFrameProcA(hwnd, MDI_hGetClient(w), msg, wparam, lparam);
        if (w->mdi_kind == mdi::Fille) return win::DefMDIChildProcA(hwnd, msg, wparam, lparam);
        return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    }
    // Without an object the parent's class stands in for the MDI role, which needs a handle that
    // still exists.
    if (!win::IsWindow(hwnd)) return 0;
    if (RUN_bParentMdiClient(hwnd)) return win::DefMDIChildProcA(hwnd, msg, wparam, lparam);
    return win::DefWindowProcA(hwnd, msg, wparam, lparam);
}

win::BOOL RUN_bParentMdiClient(win::HWND hwnd) {
    const win::HWND parent = win::GetParent(hwnd);
    if (!parent) return win::FALSE;
    // The buffer starts empty, so a failed GetClassNameA compares as a different name and gives
    // FALSE.
    char name[50] = "";
    win::GetClassNameA(parent, name, sizeof name);
    return win::lstrcmpiA(name, "MDICLIENT") == 0 ? win::TRUE : win::FALSE; // class names go without case
}

win::BOOL RUN_bEstListeObjet(FENCONTEXTE* w, win::HWND control) {
    if (!w || !control) return win::FALSE;
    // When the control belongs to a field, the field's type alone decides and the property is not
    // consulted.
    if (CHAMPOBJET* f = FEN_pTrouveIdent(control, w)) return f->type == genre_champ::Arbre ? win::TRUE : win::FALSE;
    return win::GetPropA(control, "LBX_COBJ") ? win::TRUE : win::FALSE;
}

win::BOOL RUN_bSourisNonClient(FENCONTEXTE* w, win::UINT msg, win::WPARAM hit, win::LPARAM point) {
    if (!editor_hosted(w)) return win::FALSE;
    const win::HWND hwnd = w->handle;
    // Clicks on the frame are passed on as client clicks at a point outside the client area,
    // whatever part was hit. This happens before the hit code is examined, so it also applies when
    // the answer is FALSE.
    switch (msg) {
    case win::WM_NCLBUTTONDOWN: win::PostMessageA(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, kPointHorsChamps); break;
    case win::WM_NCLBUTTONUP: win::PostMessageA(hwnd, win::WM_LBUTTONUP, win::MK_LBUTTON, kPointHorsChamps); break;
    case win::WM_NCLBUTTONDBLCLK:
        win::PostMessageA(hwnd, win::WM_LBUTTONDBLCLK, win::MK_LBUTTON, kPointHorsChamps);
        break;
    default: break;
    }
    const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLongA(hwnd, win::GWL_STYLE));
    const win::HWND frame = win::GetParent(win::GetParent(hwnd));
    // TRUE for the caption and these borders keeps the default procedure from starting a move or a
    // resize; the right and bottom edges are treated separately below.
    switch (static_cast<win::LRESULT>(hit)) {
    case win::HTCAPTION:
    case win::HTSYSMENU:
    case win::HTGROWBOX:
    case win::HTLEFT:
    case win::HTTOP:
    case win::HTTOPLEFT:
    case win::HTTOPRIGHT:
    case win::HTBOTTOMLEFT: return win::TRUE;
    case win::HTMINBUTTON:
        // The button acts on the grandparent window, on the press alone, and only if this window's
        // style has the matching box.
        if (msg != win::WM_NCLBUTTONDOWN || !(style & win::WS_MINIMIZEBOX)) return win::FALSE;
        win::ShowWindow(frame, win::SW_MINIMIZE);
        return win::TRUE;
    case win::HTMAXBUTTON:
        if (msg != win::WM_NCLBUTTONDOWN || !(style & win::WS_MAXIMIZEBOX)) return win::FALSE;
        win::ShowWindow(frame, win::SW_MAXIMIZE);
        return win::TRUE;
    case win::HTRIGHT:
    case win::HTBOTTOM:
    case win::HTBOTTOMRIGHT: {
        // Moves over these edges are sent to the parent in its own client coordinates. Presses
        // return FALSE, which leaves the default resizing available.
        if (msg != win::WM_NCMOUSEMOVE) return win::FALSE;
        const win::HWND parent = win::GetParent(hwnd);
        win::POINT p{static_cast<std::int16_t>(win::LOWORD(point)), static_cast<std::int16_t>(win::HIWORD(point))};
        win::ScreenToClient(parent, &p);
        win::SendMessageA(parent, win::WM_MOUSEMOVE, 0,
                          static_cast<win::LPARAM>(win::MAKELONG(static_cast<win::WORD>(p.x), static_cast<win::WORD>(p.y))));
        return win::TRUE;
    }
    case win::HTCLOSE:
        if (msg != win::WM_NCLBUTTONDOWN) return win::FALSE;
        // The message is sent, so the window may be gone on return; nothing after this line reads
        // w.
        win::SendMessageA(frame, win::WM_CLOSE, 0, 0);
        return win::TRUE;
    default: return win::FALSE;
    }
}

win::UINT EVT_nRegistreMsgRoulette() {
    // Clearing the number here means this has to run before EVT_nRegistreMsgTest; called later, it
    // would switch the test mode off.
    registered.test = 0;
    registered.wheel = win::RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    return registered.wheel;
}

win::UINT EVT_nRegistreMsgTest() {
    // Windows gives the same number to every process that registers the same string, so a message
    // sent from another process is recognised. A failed registration gives 0, which leaves the
    // test mode off.
    registered.test = win::RegisterWindowMessageA("##TEST##");
    return registered.test;
}

void EVT_vRazMsgTest() {
    registered.test = 0;
}

void RUN_vFinTest(FENCONTEXTE*) {
    // The instance is ended first because ExitProcess does not return.
    EXE_Termine();
    win::ExitProcess(1);
}

} // namespace qx
