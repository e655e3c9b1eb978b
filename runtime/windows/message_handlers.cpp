// The message handlers of run-time windows (message_handlers.h).
#include "windows/message_handlers.h"

#include "drawing/colours.h"
#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_creators.h"
#include "fields/field_geometry.h"
#include "fields/field_painting.h"
#include "fields/field_properties.h"
#include "fields/edit_typing.h"
#include "fields/key_filter.h"
#include "fields/option_clicks.h"
#include "foundation/instance.h"
#include "layer/bytes.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "fields/pending.h"
#include "fields/status_bar_texts.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/listbox.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "language/vm/procedures_by_name.h"
#include "windows/current_windows.h"
#include "windows/event_runner.h"
#include "windows/focus_order.h"
#include "windows/event_hooks.h"
#include "windows/edit_menu.h"
#include "windows/menus.h"
#include "windows/mdi.h"
#include "windows/pending.h"
#include "windows/scrolling_windows.h"
#include "windows/pending_events.h"
#include "windows/resumable_calls.h"
#include "windows/edit_menu.h"
#include "windows/window.h"
#include "windows/window_close.h"
#include "windows/window_icon.h"
#include "windows/window_procedure.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// Set while the windows that go with a minimised window are hidden or shown:
// their own size messages must not start it again.
bool sizing = false;

// The button held down by the mouse: its field, or a bare control.
struct BoutonEnfonce {
    // While this is false the two other members are not looked at; RUN_vRelacheBouton puts all
    // three back to these defaults.
    bool down = false;
    CHAMPOBJET* field = nullptr;
    // Filled only for a button without a field: with a field it stays 0, and the release reads the
    // field's own handle.
    win::HWND control = 0;
} pressed;

// Sent by RUN_bTailleFenetre to windows created with the Editeur bit: wParam is the size type,
// lParam the client width in the low word and the height in the high word.
constexpr win::UINT kMessageTailleEditeur = 806;

// Null is refused before the window table is asked. The table decides, so a context must pass here
// before its members are used when it may have been closed meanwhile.
bool live(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w);
}

bool editor_hosted(const FENCONTEXTE* w) {
    return w->creation_flags & creation::Editeur;
}

// The fields of the window's ring, sentinel excluded.
template <class F>
void each_field(FENCONTEXTE* w, F&& f) {
    // The ring closes on its head, which is no field: an empty ring has head->next equal to head
    // and the loop does not run.
    CHAMPOBJET* head = w->fields;
    if (!head) return;
    for (CHAMPOBJET* c = head->next; c && c != head;) {
        // Read before the call, so that f may unlink or free the field it is given. It must not
        // remove the following one.
        CHAMPOBJET* next = c->next;
        f(c);
        c = next;
    }
}

// Each half is sign-extended, since mouse coordinates can be negative: a low word of 0xFFFF gives
// x = -1, not 65535.
win::POINT point_of(win::LPARAM lparam) {
    return {static_cast<std::int16_t>(win::LOWORD(lparam)), static_cast<std::int16_t>(win::HIWORD(lparam))};
}

} // namespace

void RUN_vInitTaille() {
    sizing = false;
}

void RUN_vFinTaille() {}

void RUN_vSetBoutonEnfonce(CHAMPOBJET* field, win::HWND control) {
    // The bare control is dropped when a field is given, so the release has one source for the
    // handle.
    pressed = {true, field, field ? 0 : control};
}

void RUN_vCreeFenetre(win::HWND hwnd, FENCONTEXTE* w) {
    // Without a class icon Windows leaves the drawing of a minimised window to its own WM_PAINT,
    // where RUN_bPeintFenetre draws w->icon. The change applies to the whole window class, not
    // only to this window.
    win::SetClassLongA(hwnd, win::GCL_HICON, 0);
    FEN_vIconeFenetre(w);
    FEN_vRetailleAvecBarres(w);
    if (w->mdi_kind == mdi::Cadre) MDI_bCreeClient(w);
}

namespace {

// The current field of a bar list; null when the list is empty.
CHAMPOBJET* current_bar(const LISTEBARRES& list) {
    // The current bar is kept as an index: 0xFFFF or an index at or past the count gives no bar
    // instead of a read outside the array.
    if (!list.items || list.last == 0xFFFF || list.last >= list.count) return nullptr;
    return list.items[list.last];
}

// The status bar along the bottom edge (one pixel past each side), the top
// bar along the top edge, both at the client width.
void place_bars(FENCONTEXTE* w, const win::RECT& client) {
    if (CHAMPOBJET* bar = current_bar(w->message_bars); bar && bar->main_window) {
        const std::uint8_t* d = CHAMP_pDescripteur(bar, descbarremessage::Taille);
        // The descriptor's height leaves out two pixels that bar->height includes. Without a
        // descriptor the -2 and +2 cancel out and the bar keeps its height.
        const int height = (d ? bytes::get_i16(d, descbarremessage::Hauteur) : bar->height - 2) + 2;
        bar->x = -1;
        // With a client area of 400 by 300 and a descriptor height of 20, the height is 22 and y
        // is 279, so the bar ends at 301; from x = -1 a width of 402 ends at 401. Its outer edges
        // thus fall just outside the client area.
        bar->y = static_cast<std::int16_t>(client.bottom - height + 1);
        bar->width = static_cast<std::int16_t>(client.right + 2);
        bar->height = static_cast<std::int16_t>(height);
        win::MoveWindow(bar->main_window, bar->x, bar->y, bar->width, bar->height, win::TRUE);
    }
    if (CHAMPOBJET* top = current_bar(w->bars); top && top->main_window)
        CHAMP_vAncreBas(top, CHAMP_nHauteurTexteType(top, nullptr));
}

} // namespace

win::BOOL RUN_bTailleFenetre(FENCONTEXTE* w, win::WPARAM type) {
    FEN_vAfficheBarres(w);
    const win::HWND hwnd = w->handle;
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    if (editor_hosted(w))
        FEN_lEnvoieMessageFils(w, kMessageTailleEditeur, type,
                               static_cast<win::LPARAM>(win::MAKELONG(static_cast<win::WORD>(client.right),
                                                                      static_cast<win::WORD>(client.bottom))));
    if (w->mdi_kind == mdi::Cadre) MDI_vTailleClient(w);
    // A minimised window has no usable client area, and placing the bars by it would spoil their
    // stored position and size.
    if (type != win::SIZE_MINIMIZED) place_bars(w, client);
    if (!(w->state & etat::CodeAExecuter)) {
        // The pending resize events are purged before the new one is posted: a drag that sends
        // many size messages leaves one event, not a queue of them.
        EVT_vPurgeEvenementsFenetre(w, evt::Redimension);
        EVT_bPosteEvenementFenetre(evt::Redimension, w);
    }
    const std::uint16_t hidden = affichage::CacheeSeule | affichage::CacheeAvec;
    switch (type) {
    case win::SIZE_MINIMIZED:
        if (w->mdi_kind == mdi::Fille) FEN_vMajEtat(w);
        // A window already marked hidden does not start the walk over its daughter windows, nor
        // does a size message that arrives while such a walk is running.
        if (!(w->display_state & hidden) && !sizing) {
            sizing = true;
            ARBOR_vMasqueFilles(w, win::TRUE);
            sizing = false;
        }
        return win::FALSE;
    case win::SIZE_RESTORED:
    case win::SIZE_MAXIMIZED:
        // Only the restored size is recorded: a maximised rectangle would overwrite the one that
        // w->normal keeps for the ordinary state. It is in screen coordinates.
        if (type == win::SIZE_RESTORED) win::GetWindowRect(hwnd, &w->normal);
        // The hidden bits mean that the daughter windows are to be shown again. In the other
        // cases, including a size message received during a walk, only the window's state is
        // updated.
        if ((w->display_state & hidden) && !sizing) {
            sizing = true;
            ARBOR_vMasqueFilles(w, win::FALSE);
            sizing = false;
        } else {
            FEN_vMajEtat(w);
        }
        // An MDI child answers FALSE even here, as DefMDIChildProc needs to see the child's
        // WM_SIZE.
        return w->mdi_kind == mdi::Fille ? win::FALSE : win::TRUE;
    default: return win::FALSE;
    }
}

void RUN_vDeplacementFenetre(win::HWND hwnd, FENCONTEXTE* w) {
    const bool iconic = win::IsIconic(hwnd);
    // A minimised window is reported at a parking place off the screen and a maximised one at its
    // full size, so neither may replace the normal rectangle.
    if (!iconic && !win::IsZoomed(hwnd) && win::IsWindowVisible(hwnd)) win::GetWindowRect(hwnd, &w->normal);
    if (!iconic) FEN_vMajEtat(w);
}

win::BOOL RUN_bAutreFenetreActive(FENCONTEXTE* w) {
    // GetActiveWindow names a top-level window and so cannot name an MDI child; the child is
    // compared with its frame's active child instead. With the frame gone the answer is TRUE.
    if (w->mdi_kind == mdi::Fille) {
        FENCONTEXTE* frame = w->owner;
        return live(frame) && MDI_pEnfantActif(frame) == w ? win::FALSE : win::TRUE;
    }
    return win::GetActiveWindow() == w->handle ? win::FALSE : win::TRUE;
}

void RUN_vActivationFenetre(win::HWND hwnd, FENCONTEXTE* w, win::HWND losing, win::LPARAM lparam) {
    // While this bit is set the activation is dropped whole: no event and no posted message.
    if (w->state & etat::FocusRestaure) return;
    TABLEFENETRES* t = FEN_pTable();
    FENCONTEXTE* from = losing ? FEN_pTrouveCle(t, static_cast<std::uint32_t>(losing)) : nullptr;
    // The losing window may be a control inside one of the run-time windows, so its direct parent
    // is tried too, one level up and no further.
    if (!from && losing) {
        const win::HWND parent = win::GetParent(losing);
        from = parent ? FEN_pTrouveCle(t, static_cast<std::uint32_t>(parent)) : nullptr;
    }
    // The activation event is posted when focus comes from outside the known windows (or from
    // none), or when w is not the active window at this moment. The message after it is posted in
    // both cases.
    if (!from || RUN_bAutreFenetreActive(w)) EVT_bPosteActivationFenetre(w);
    win::PostMessageA(hwnd, msg_fenetre::Peinte, static_cast<win::WPARAM>(losing), lparam);
}

void RUN_vDessineGrille(const GRILLE& g, win::HDC dc, const win::RECT& r, win::COLORREF colour) {
    // A step of 1 would colour every pixel, and a step of 0 would divide by zero below.
    if (!g.shown || g.x <= 1 || g.y <= 1) return;
    // Rounds up to the first multiple of the step inside the rectangle, so partial repaints fall
    // on the same points: step 8 and left 13 give 20 / 8 * 8 = 16, and left 16 also gives 16.
    const int x0 = (g.x + r.left - 1) / g.x * g.x;
    const int y0 = (g.y + r.top - 1) / g.y * g.y;
    for (int y = y0; y < r.bottom; y += g.y)
        for (int x = x0; x < r.right; x += g.x) win::SetPixel(dc, x, y, colour);
}

win::LRESULT RUN_bPeintFenetre(win::HWND hwnd, win::HDC given, FENCONTEXTE* w) {
    win::PAINTSTRUCT ps{};
    // Called even when a device context is given, because BeginPaint validates the update region;
    // otherwise Windows would go on sending WM_PAINT.
    win::HDC dc = win::BeginPaint(hwnd, &ps);
    win::RECT area = ps.rcPaint;
    if (given) {
        dc = given;
        // The update rectangle belongs to the window's own paint cycle, so a given context gets
        // the whole client area.
        win::GetClientRect(hwnd, &area);
    }
    if (win::IsIconic(hwnd)) {
        if (w->icon) {
            win::SendMessageA(hwnd, win::WM_ICONERASEBKGND, static_cast<win::WPARAM>(dc), 0);
            win::DrawIcon(dc, 0, 0, w->icon);
        }
    } else if (w->mdi_kind != mdi::Cadre) {
        CHAMP_bRedessineImage(dc, w, &area, win::TRUE);
    }
    // The grid comes after the image, which would otherwise cover its points.
    if (editor_hosted(w)) {
        GRILLE grid{};
        FEN_vGetGrille(FEN_pTable(), &grid);
        RUN_vDessineGrille(grid, dc, area, win::RGB(0, 0, 0));
    }
    // Releases the context obtained by BeginPaint; a given one stays with the caller.
    win::EndPaint(hwnd, &ps);
    w->painted = 1;
    return 0;
}

void RUN_bDessineCadreCouleur(CHAMPOBJET* f, win::HWND control, win::COLORREF colour) {
    const win::HWND parent = f && f->window ? f->window->handle : 0;
    if (!parent || !control) return;
    win::RECT r{};
    win::GetWindowRect(control, &r);
    // Two points are converted, the top left and bottom right corners, from screen to parent
    // client coordinates, since the drawing is done on the parent.
    win::MapWindowPoints(0, parent, reinterpret_cast<win::POINT*>(&r), 2);
    // A control at (10, 20)-(110, 40) becomes (9, 19)-(109, 39): the strips fall on column 9 and
    // row 19, just outside the control, where its own painting does not cover them.
    win::OffsetRect(&r, -1, -1);
    const win::HDC dc = win::GetDC(parent);
    if (!dc) return;
    const win::HBRUSH brush = win::CreateSolidBrush(colour);
    const win::RECT left{r.left, r.top, r.left + 1, r.bottom};
    const win::RECT top{r.left, r.top, r.right, r.top + 1};
    win::FillRect(dc, &left, brush);
    win::FillRect(dc, &top, brush);
    win::DeleteObject(brush);
    win::ReleaseDC(parent, dc);
}

win::HBRUSH RUN_hCouleurControle(FENCONTEXTE* w, win::HWND control, win::HDC dc, win::UINT msg) {
    CHAMPOBJET* f = control ? FEN_pTrouveIdent(control, w) : nullptr;
    if (!f) return 0;
    // The brush stays the property of the field, and the others returned below belong to the
    // system, so a caller must not delete the result.
    win::HBRUSH brush = (f->colours.flags & 1) ? f->colours.brush : 0;
    switch (msg) {
    case win::WM_CTLCOLOREDIT:
        break;
    case win::WM_CTLCOLORLISTBOX:
        if (f->type == genre_champ::Combo) return static_cast<win::HBRUSH>(win::GetStockObject(win::LTGRAY_BRUSH));
        return brush;
    // Windows also sends this message for disabled and read-only edits, so input fields reach the
    // colour choice below by this case as well as by WM_CTLCOLOREDIT.
    case win::WM_CTLCOLORSTATIC:
        if (f->type == genre_champ::Combo) return brush;
        break;
    default:
        return brush;
    }
    win::COLORREF text = win::GetSysColor(win::COLOR_BTNTEXT), back = win::GetSysColor(win::COLOR_BTNFACE);
    if (f->type == genre_champ::Saisie) {
        text = CHAMP_bGrise(f) ? win::GetSysColor(win::COLOR_GRAYTEXT) : f->colours.text_value;
        // The field's background counts only with both a brush and a defined colour: the brush
        // fills the area and the colour goes behind the text, so the two must match.
        if (brush && COULEUR_nDefinie(&f->colours.background) == 1) {
            back = f->colours.background_value;
        } else {
            // Without a background of its own the edit is not left unerased.
            back = win::GetSysColor(win::COLOR_WINDOW);
            brush = win::GetSysColorBrush(win::COLOR_WINDOW);
        }
        // Only single-line edits outside the editor get the coloured left and top edge, in the
        // same colour as their background.
        if (!(win::GetWindowLongA(control, win::GWL_STYLE) & win::ES_MULTILINE) && !editor_hosted(w))
            RUN_bDessineCadreCouleur(f, control, back);
    }
    win::SetTextColor(dc, text);
    win::SetBkColor(dc, back);
    return brush;
}

void RUN_vFermeListesDeroulantes(FENCONTEXTE* w, win::BOOL) {
    each_field(w, [](CHAMPOBJET* f) {
        // A combo that belongs to a table column is left out, as is one whose control does not
        // exist.
        if (f->type == genre_champ::Combo && !f->column && f->handle)
            win::SendMessageA(f->handle, win::CB_SHOWDROPDOWN, win::FALSE, 0);
    });
}

void RUN_vChangementIni(FENCONTEXTE* w, char* section) {
    if (!section) return;
    // The text is lowered in place, so the caller's buffer must be writable; "Colors" then matches
    // "colors".
    for (char* c = section; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (std::strcmp(section, "colors") == 0) win::PostMessageA(w->handle, msg_fenetre::Couleurs, 0, 0);
}

// ---- Scroll-bar fields -----------------------------------------------------------------

namespace {
// Set while a scroll-bar field's change process runs at once.
constexpr std::uint32_t kEtatModifImmediate = 0x200;
// The option word's bit: the change process runs at each move.
constexpr std::uint16_t kModifImmediate = 0x0002;
} // namespace

void RUN_vDefilement(EXECONTEXTE* instance, CHAMPOBJET* f, win::WPARAM wparam, win::HWND control) {
    auto* d = static_cast<std::uint8_t*>(f ? f->descriptor : nullptr);
    if (!d || !CHAMP_pDescripteur(f, descascenseur::Taille) || !control) return;
    namespace A = descascenseur;
    const int minimum = bytes::get_i16(d, A::Minimum), maximum = bytes::get_i16(d, A::Maximum);
    // Line and page steps start from the position stored in the descriptor, while the position
    // shown by the control serves to detect a change.
    const int page = bytes::get_i16(d, A::Page), value = bytes::get_i16(d, A::Position);
    const int current = win::GetScrollPos(control, win::SB_CTL);
    int next = current;
    switch (win::LOWORD(wparam)) {
    case win::SB_LINEUP: next = value - 1; break;
    case win::SB_LINEDOWN: next = value + 1; break;
    case win::SB_PAGEUP: next = value - page; break;
    case win::SB_PAGEDOWN: next = value + page; break;
    case win::SB_THUMBPOSITION:
    // The thumb position comes in 16 bits and is sign-extended, so that ranges below zero work.
    case win::SB_THUMBTRACK: next = static_cast<std::int16_t>(win::HIWORD(wparam)); break;
    case win::SB_TOP: next = minimum; break;
    case win::SB_BOTTOM: next = maximum; break;
    default: break;
    }
    // With a value of 95, a page of 10 and a maximum of 100, a page down gives 105 and is held at
    // 100. The minimum is applied last and wins if the bounds are crossed.
    if (next > maximum) next = maximum;
    if (next < minimum) next = minimum;
    bytes::put_u16(d, A::Position, static_cast<std::uint16_t>(next));
    // The descriptor is already up to date here; codes that move nothing stop without redrawing
    // the bar or signalling a change.
    if (next == current) return;
    win::SetScrollPos(control, win::SB_CTL, next, win::TRUE);
    if (!CHAMP_bModifiable(f)) return;
    FENCONTEXTE* w = f->window;
    // The change process runs before this function returns only if the field asks for it, the
    // instance's start word is 0 and the window is still in the table. Otherwise the change is
    // queued at the end.
    if ((bytes::get_u16(d, A::Options) & kModifImmediate) && instance && instance->start_word == 0 && live(w)) {
        CHAMP_SetModifie(f, win::TRUE);
        w->state |= kEtatModifImmediate;
        APPELDIFFERE r{};
        FEN_nAppelleSynchrone(w, CHAMP_nLanceTraitementEvenement(w, f, genre_traitement::MOD, win::FALSE, 0, &r),
                              win::TRUE, &r);
        // Leaves before the queued signal, which would run the change process a second time.
        return;
    }
    RUN_vSignaleModifie(f);
}

// ---- Notifications ------------------------------------------------------------------

void RUN_vSignaleModifie(CHAMPOBJET* f) {
    if (!CHAMP_bModifiable(f)) return;
    CHAMP_SetModifie(f, win::TRUE);
    // Withdrawing the earlier event first keeps one change event per field, placed at the end of
    // the queue: fast typing does not pile them up.
    EVT_bRetireEvenement(evt::Modifie, f);
    EVT_bPosteEvenement(evt::Modifie, f);
}

win::BOOL RUN_bNotifListe(win::HWND, CHAMPOBJET* f, std::uint16_t code) {
    switch (code) {
    case win::LBN_SELCHANGE:
        // A negative key state means the button is down: a selection still being dragged is taken
        // without signalling each row passed.
        if (win::GetKeyState(win::VK_LBUTTON) < 0) return win::TRUE;
        RUN_vSignaleModifie(f);
        return win::TRUE;
    case win::LBN_DBLCLK: EVT_bPosteEvenement(evt::DoubleClic, f); return win::TRUE;
    // Answered TRUE without an event, so that RUN_bCommande treats them as handled.
    case 3:
    case 4:
    case 5: return win::TRUE;
    default: return win::FALSE;
    }
}

win::BOOL RUN_bNotifCombo(win::HWND control, CHAMPOBJET* f, std::uint16_t code) {
    switch (code) {
    case win::CBN_SELCHANGE:
        // Besides the button test, CB_GETCURSEL must give a row: -1 means that nothing is
        // selected, and no change is signalled.
        if (win::GetKeyState(win::VK_LBUTTON) >= 0 && win::SendMessageA(control, win::CB_GETCURSEL, 0, 0) != -1)
            RUN_vSignaleModifie(f);
        return win::TRUE;
    case win::CBN_DBLCLK: EVT_bPosteEvenement(evt::DoubleClic, f); return win::TRUE;
    // Typing in the edit part has no button test; RUN_vSignaleModifie merges the successive
    // keystrokes into one pending event.
    case win::CBN_EDITCHANGE: RUN_vSignaleModifie(f); return win::TRUE;
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: return win::TRUE;
    default: return win::FALSE;
    }
}

win::BOOL RUN_bCommande(FENCONTEXTE* w, win::WPARAM wparam, win::LPARAM lparam) {
    const std::uint16_t code = win::HIWORD(wparam), id = win::LOWORD(wparam);
    const auto control = static_cast<win::HWND>(lparam);
    CHAMPOBJET* head = w->fields;
    if (!head || head->next == head) return win::TRUE;
    // The edit menu has first refusal, before the control is matched to a field.
    if (MENU_bCommandeEdition(w, code, control, id)) return win::TRUE;
    if (CHAMPOBJET* f = control ? FEN_pTrouveIdent(control, w) : nullptr) {
        switch (f->type) {
        case genre_champ::Saisie: return SAISIE_lNotification(f, code) ? win::TRUE : win::FALSE;
        case genre_champ::Liste: return RUN_bNotifListe(control, f, code);
        case genre_champ::Combo:
            // A combo in a table column follows the list rules, without the CB_GETCURSEL test.
            return f->column ? RUN_bNotifListe(control, f, code) : RUN_bNotifCombo(control, f, code);
        case genre_champ::GroupeOptions: return CHAMP_bCommandeOption(f, control, code);
        default: return win::FALSE;
        }
    }
    // No control means a menu item or an accelerator. The help text may be null when the id names
    // no option.
    if (!control) FEN_bSetTexteBarreMessage(w, 0, MENU_pszTexteAide(w, id, 0));
    // In WM_COMMAND a high word of 1 with no control marks an accelerator; it ends here, and menu
    // items, whose high word is 0, go on.
    if (code == 1 && lparam == 0) return win::TRUE;
    return MENU_bTraiteCommande(w, win::WM_COMMAND, wparam, lparam);
}

// ---- Clicks -------------------------------------------------------------------------

CHAMPOBJET* RUN_pChampSousPoint(FENCONTEXTE* w, win::POINT p, int* row, int* column, win::BOOL) {
    // Fields are tried in ring order and the first match wins. The row and column are written by
    // the table test alone, so a caller must set them beforehand.
    CHAMPOBJET* head = w ? w->fields : nullptr;
    if (!head) return nullptr;
    for (CHAMPOBJET* f = head->next; f && f != head; f = f->next) {
        if (f->type == genre_champ::Onglet) {
            // A tab under the point is chosen there and then.
            const int item = ONGLET_nItemSousPoint(f, p.x, p.y);
            if (item >= 0 && ONGLET_bItemSelectionnable(f, item)) {
                ONGLET_SelectionneItem(f, item);
                return f;
            }
        } else if (f->type == genre_champ::Tableau && CHAMP_bPeutAvoirFocus(f) &&
                   TABLE_bPointDansLignes(f, p, row, column)) {
            return f;
        }
    }
    return nullptr;
}

win::BOOL RUN_bClicTable(FENCONTEXTE* w, win::POINT p, win::BOOL right) {
    int row = 0, column = 0;
    CHAMPOBJET* f = RUN_pChampSousPoint(w, p, &row, &column, win::FALSE);
    // A click on neither a tab nor table rows closes any open drop-down list.
    if (!f) {
        RUN_vFermeListesDeroulantes(w, win::TRUE);
        return win::FALSE;
    }
    // The look-up has already selected the tab, so nothing is left to do.
    if (f->type != genre_champ::Tableau) return win::TRUE;
    return TABLE_bClic(w, f, row, column, right);
}

void RUN_vClicGauche(FENCONTEXTE* w, win::LPARAM point) {
    // The raw point is stored with the window before the click is handled, as the handling may run
    // code that reads it.
    FEN_vSetParam(w, static_cast<std::uint32_t>(point));
    RUN_bClicTable(w, point_of(point), win::FALSE);
}

void RUN_vDoubleClic(FENCONTEXTE* w, win::LPARAM point) {
    int row = 0, column = 0;
    // The look-up also selects a tab under the point before the event is posted to it.
    if (CHAMPOBJET* f = RUN_pChampSousPoint(w, point_of(point), &row, &column, win::TRUE))
        EVT_bPosteEvenement(evt::DoubleClic, f);
}

void RUN_vClicDroit(FENCONTEXTE* w, win::POINT p) {
    MENU_vSetContexte(nullptr, 0, 0, 0);
    // A table's header or row menu takes the click first (TABLE_bClicDroit
    // answers FALSE when it took it with no target); otherwise the window's
    // default object: its field ring head, which stands for the window.
    CHAMPOBJET* target = nullptr;
    if (!TABLE_bClicDroit(w, p, &target)) return;
    if (!target) target = w->fields;
    if (target) EVT_bPosteEvenement(evt::ClicDroit, target);
}

void RUN_vRelacheBouton() {
    if (!pressed.down) return;
    // The handle is read at release time, so a field given to RUN_vSetBoutonEnfonce must still
    // exist here.
    const win::HWND control = pressed.field ? pressed.field->handle : pressed.control;
    // Only the pushed look is removed; BM_SETSTATE does not produce a click.
    if (control) win::SendMessageA(control, win::BM_SETSTATE, win::FALSE, 0);
    // Cleared so that a second release does nothing.
    pressed = {};
}

// ---- Session end ------------------------------------------------------------------

namespace {

// The message number the session-end procedure is hooked on while it runs:
// one of the application-private range, which no Windows message uses (a
// hook on a real message would run it for that message too).
constexpr win::UINT kMessageFinSession = 0xBFFF;

void* project_procedure(const char* name) {
    FENCONTEXTE* first = ARBOR_pGetPremiereFenetre();
    char text[32];
    // At most 31 characters are kept. Without a first window there is nowhere to search and the
    // result is null.
    std::snprintf(text, sizeof text, "%s", name);
    return first ? VM_pTrouveProcedureFenetre(first, text) : nullptr;
}

} // namespace

win::BOOL RUN_bFinSession(win::WPARAM, win::LPARAM) {
    win::BOOL answer = win::TRUE;
    FENCONTEXTE* first = ARBOR_pGetPremiereFenetre();
    void* procedure = project_procedure("<PROGRAMME>.FES");
    // The session may end by default: TRUE is the answer without a window, without a procedure, or
    // if the hook or its run fails. Only a procedure that ran and gave 0 refuses.
    if (!first || !procedure) return answer;
    std::uint32_t event = 0;
    if (!EVT_bAccrocheGlobal(first, kMessageFinSession, procedure, &event)) return answer;
    // The test comes first, as it selects the hooked event that the next call executes; the result
    // is read only after both succeed.
    if (EVT_bTesteEvenement(first, win::TRUE, kMessageFinSession, win::FALSE) &&
        EVT_bExecuteEvenement(first->registered_name, first->handle, 0, 0))
        answer = EVT_lGetResultat() != 0 ? win::TRUE : win::FALSE;
    // Removed whether or not the procedure ran, so that the hook does not outlive this call.
    EVT_bSupprimeEvenement(event);
    return answer;
}

void RUN_vSessionTerminee(win::WPARAM wparam, win::LPARAM) {
    // A zero wParam of WM_ENDSESSION means that the session is not ending after all, so the
    // closing procedure must not run.
    if (!wparam) return;
    FENCONTEXTE* first = ARBOR_pGetPremiereFenetre();
    if (void* procedure = project_procedure("<PROGRAMME>.FEP")) VM_bExecuteCode(first, nullptr, procedure, nullptr);
}

// ---- Cursor ---------------------------------------------------------------------------

win::BOOL RUN_bCurseurParDefaut(FENCONTEXTE* w) {
    // FALSE tells the caller that no cursor was set.
    if (!w->cursor) return win::FALSE;
    win::SetCursor(w->cursor);
    return win::TRUE;
}

win::BOOL RUN_bCurseurFenetre(FENCONTEXTE* w, int x, int y) {
    CHAMPOBJET* hit = nullptr;
    each_field(w, [&](CHAMPOBJET* f) {
        // each_field cannot stop early, so hit makes the later calls return at once: the first
        // visible field in ring order wins.
        if (hit || !f->handle || !win::IsWindow(f->handle) || !win::IsWindowVisible(f->handle)) return;
        win::RECT r{};
        win::GetWindowRect(f->handle, &r);
        // x and y must be screen coordinates like the rectangle; the right and bottom edges are
        // outside it, so adjoining fields do not both match.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) hit = f;
    });
    if (!hit) return RUN_bCurseurParDefaut(w);
    // A field without a cursor of its own answers FALSE; the window's cursor is not used over it.
    if (!hit->cursor) return win::FALSE;
    win::SetCursor(hit->cursor);
    return win::TRUE;
}

} // namespace qx
