/*
 * Sorts each keyboard message by kind and decides whether it is consumed or left to the control.
 * Key-down messages serve Escape, navigation keys and Ctrl shortcuts; character messages serve
 * Tab, Enter, space and typed text. Shortcuts are generally tried before the built-in action of a
 * key. Moves between fields are posted as events, while button clicks are sent as mouse messages.
 * The stop request is shared state: it is set by FEN_bInterruption and stays until cleared.
 */
#include "fields/key_filter.h"

#include "fields/edit_descriptor.h"
#include "fields/edit_typing.h"
#include "fields/field_object.h"
#include "fields/field_events.h"
#include "fields/field_properties.h"
#include "fields/editor_overlays.h"
#include "fields/option_clicks.h"
#include "fields/shortcut_keys.h"
#include "links/debugger.h"
#include "foundation/instance.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/focus_order.h"
#include "windows/pending_events.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

namespace {

constexpr std::uint16_t kEvtSuivant = 4, kEvtPrecedent = 5;
constexpr std::uint16_t kArretInterruption = 5;
constexpr unsigned char kCtrlV = 22, kCtrlX = 24, kEntree = '\r', kEchap = 0x1B, kEspace = ' ';
constexpr std::uint16_t kPavePlus = win::VK_ADD, kPaveMoins = win::VK_SUBTRACT;

std::uint16_t stop_request = 0;

std::uint16_t modifiers_down() {
    std::uint16_t m = 0;
    // A negative result means the high bit is set, that is, the key is down.
    if (win::GetKeyState(win::VK_CONTROL) < 0) m |= modif::Ctrl;
    if (win::GetKeyState(win::VK_SHIFT) < 0) m |= modif::Shift;
    return m;
}

bool is_button(const CHAMPOBJET* f) {
    return f && (f->type == genre_champ::Bouton || f->type == genre_champ::BoutonImage);
}

bool navigation_key(std::uint16_t key) {
    // VK_PRIOR to VK_DOWN is one unbroken range: page up, page down, end, home and the four
    // arrows.
    return key == win::VK_CANCEL || (key >= win::VK_PRIOR && key <= win::VK_DOWN) || key == win::VK_INSERT ||
           key == win::VK_DELETE;
}

// The editor overlay of F5, F6 and F7 (0 for any other key).
int overlay_of(std::uint16_t key) {
    // F5 gives Ordre, F6 the value after it and F7 the next.
    return key >= win::VK_F5 && key <= win::VK_F7 ? key - win::VK_F5 + surimpression::Ordre : 0;
}

win::BOOL key_down(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND control, std::uint16_t key, std::uint16_t mods) {
    EXECONTEXTE* context = EXE_pGetContexte();
    // In editor mode no key is consumed here; F5 to F7 show their overlay until the matching
    // key-up hides it.
    if (FEN_bModeEditeur(w)) {
        if (const int mode = overlay_of(key)) FEN_nSurimpression(w, mode, win::TRUE);
        return win::FALSE;
    }
    if (key == win::VK_ESCAPE) return FEN_bEchap(w);
    // Keypad plus and minus are left out because character() looks up their shortcut when the
    // WM_CHAR arrives.
    if (FEN_bToucheMarquee(key) && key != kPavePlus && key != kPaveMoins) {
        // The flag is added before the lookup, so shortcuts on these keys are searched with it;
        // the built-in action runs only if no shortcut consumed the key.
        if (navigation_key(key)) mods |= modif::Etendu;
        if (FEN_bTraiteRaccourci(context, w, key, mods, win::TRUE)) return win::TRUE;
        if (key == win::VK_CANCEL) return FEN_bInterruption();
        if (key >= win::VK_PRIOR && key <= win::VK_DOWN) return CHAMP_bTouchesDeplacement(f, key, mods);
        if (key == win::VK_INSERT && (mods & modif::Shift)) return SAISIE_bColler(w, f, control);
        if (key == win::VK_DELETE) return SAISIE_bSupprime(f, control, mods);
        return win::FALSE;
    }
    if (mods & modif::Ctrl) return FEN_bTraiteRaccourci(context, w, key, mods, win::TRUE);
    return win::FALSE;
}

win::BOOL character(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND control, unsigned char c, std::uint16_t mods) {
    EXECONTEXTE* context = EXE_pGetContexte();
    if (c == '+' || c == '-') {
        // The character does not tell the keypad from the main keys, so both are looked up as the
        // keypad key.
        const std::uint16_t pad = c == '+' ? kPavePlus : kPaveMoins;
        if (FEN_bTraiteRaccourci(context, w, pad, mods | modif::Etendu, win::TRUE)) return win::TRUE;
    } else if (c == win::VK_BACK || c == win::VK_TAB) {
        // Only Ctrl is passed on, so Shift+Tab is looked up like Tab; the Shift is still used for
        // the direction below.
        if (FEN_bTraiteRaccourci(context, w, c, mods & modif::Ctrl, win::TRUE)) return win::TRUE;
    }
    if (c == win::VK_TAB) return CHAMP_bTabulation(w, f, mods);
    if (c == kEntree) return FEN_bEntree(w, f, mods);
    // Escape was handled on WM_KEYDOWN, outside editor mode, so its character does nothing more
    // here.
    if (c == kEchap) return win::FALSE;
    if (c == kEspace) {
        // The result is ignored on purpose of the flow: after the option or button has reacted,
        // the space is still handled as a typed character.
        CHAMP_bEspace(w, f);
        return CHAMP_bCaractere(w, f, control, c);
    }
    // Ctrl with a letter arrives as a code from 1 to 26, and adding 64 gives the letter back: 3
    // becomes 67, 'C'. Codes 9 and 13 have already returned above as Tab and Enter.
    if (mods & modif::Ctrl) {
        if (c == kCtrlV) return SAISIE_bColler(w, f, control);
        // Passing Shift makes Ctrl+X take the path of Shift+Delete.
        if (c == kCtrlX) return SAISIE_bSupprime(f, control, modif::Shift);
        if (c >= 1 && c <= 26) return FEN_bTraiteRaccourci(context, w, static_cast<std::uint16_t>(c + 64), mods,
                                                          win::FALSE);
    }
    // A button takes no text, so a plain letter is tried as a shortcut, in upper case: 'b' is
    // looked up as 'B'.
    if (is_button(f)) {
        const unsigned char upper = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
        return FEN_bTraiteRaccourci(context, w, upper, modif::Direct, win::TRUE);
    }
    return CHAMP_bCaractere(w, f, control, c);
}

win::BOOL system_key(FENCONTEXTE* w, CHAMPOBJET* f, std::uint16_t key, std::uint16_t mods) {
    EXECONTEXTE* context = EXE_pGetContexte();
    // Cleared before each lookup, so that a following WM_MENUCHAR does not answer for an earlier
    // key.
    if (context) context->system_key = 0;
    if (!FEN_bToucheMarquee(key)) return FEN_bTraiteRaccourci(context, w, key, modif::Alt | modif::Direct, win::TRUE);
    if (FEN_bTraiteRaccourci(context, w, key, static_cast<std::uint16_t>(mods | modif::Alt), win::TRUE))
        return win::TRUE;
    if (f && f->column && f->type == genre_champ::Combo && (key == win::VK_UP || key == win::VK_DOWN))
        CHAMP_bTouchesDeplacement(f, key, modif::Alt);
    return win::FALSE;
}

} // namespace

void CHAMP_vCliqueBouton(CHAMPOBJET* button) {
    if (!button || !button->handle) return;
    // Both messages are sent, not posted, so the click has been processed when this returns. The
    // zero coordinates are the control's top left corner.
    win::SendMessageA(button->handle, win::WM_LBUTTONDOWN, 0, 0);
    win::SendMessageA(button->handle, win::WM_LBUTTONUP, 0, 0);
}

win::BOOL CHAMP_bTraiteClavier(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND control, win::UINT message, win::WPARAM key) {
    const auto k = static_cast<std::uint16_t>(key);
    // A modifier alone does nothing. WM_CHAR is exempt because its codes 16, 17 and 18 are Ctrl+P,
    // Ctrl+Q and Ctrl+R, not the Shift, Ctrl and Alt keys.
    if (message != win::WM_CHAR && (k == win::VK_CONTROL || k == win::VK_SHIFT || k == win::VK_MENU))
        return win::FALSE;
    const std::uint16_t mods = modifiers_down();
    switch (message) {
    case win::WM_KEYDOWN:
        return key_down(w, f, control, k, mods);
    case win::WM_CHAR:
        return character(w, f, control, static_cast<unsigned char>(key), mods);
    case win::WM_KEYUP:
        if (FEN_bModeEditeur(w))
            if (const int mode = overlay_of(k)) FEN_nSurimpression(w, mode, win::FALSE);
        return win::FALSE;
    case win::WM_SYSKEYDOWN:
        return system_key(w, f, k, mods);
    case win::WM_MENUCHAR: {
        const EXECONTEXTE* context = EXE_pGetContexte();
        // TRUE here tells the caller that the system key was already taken, so the menu character
        // needs no further processing.
        return context && context->system_key ? win::TRUE : win::FALSE;
    }
    default:
        return win::FALSE;
    }
}

win::BOOL CHAMP_bTabulation(FENCONTEXTE*, CHAMPOBJET* f, std::uint16_t mods) {
    if (!f) return win::FALSE;
    const bool back = (mods & modif::Shift) != 0;
    // A check-box group takes Tab from option to option; past its last
    // (or before its first) option the focus leaves the group.
    if (CHAMP_bCasesACocher(f) && CHAMP_bOptionVoisine(f, back ? -1 : 1)) return win::TRUE;
    return EVT_bPosteEvenement(back ? kEvtPrecedent : kEvtSuivant, f);
}

win::BOOL FEN_bEntree(FENCONTEXTE* w, CHAMPOBJET* f, std::uint16_t mods) {
    // Left to the control, which needs Enter for a new line.
    if (f && f->type == genre_champ::Saisie && (SAISIE_nStyle(f) & descsaisie::style::MultiLigne)) return win::FALSE;
    if (f && f->type == genre_champ::Bouton) {
        if (mods & modif::Ctrl) return win::FALSE;
        CHAMP_vCliqueBouton(f);
        return win::TRUE;
    }
    if (w && w->default_button && w->default_button->handle) {
        CHAMP_vCliqueBouton(w->default_button);
        return win::TRUE;
    }
    // The modifiers are dropped, so Shift+Enter also moves forward.
    return CHAMP_bTabulation(w, f, 0);
}

win::BOOL FEN_bEchap(FENCONTEXTE* w) {
    if (!w || !w->fields) return win::FALSE;
    // The list is circular and w->fields is its head: the walk starts after it, never examines it
    // and stops on returning to it.
    for (CHAMPOBJET* f = w->fields->next; f && f != w->fields; f = f->next) {
        if (f->type == genre_champ::Bouton && CHAMP_nGenreBouton(f) == genre_bouton::Annulation &&
            CHAMP_bPeutAvoirFocus(f)) {
            CHAMP_vCliqueBouton(f);
            return win::TRUE;
        }
    }
    return win::FALSE;
}

win::BOOL CHAMP_bEspace(FENCONTEXTE*, CHAMPOBJET* f) {
    if (f && f->type == genre_champ::GroupeOptions) return CHAMP_bBasculeOption(f);
    if (!is_button(f)) return win::FALSE;
    return CHAMP_NotifieActif(f, win::TRUE);
}

win::BOOL CHAMP_bTouchesDeplacement(CHAMPOBJET* f, std::uint16_t key, std::uint16_t mods) {
    // Fields inside a table column keep their arrow and page keys.
    if (!f || f->column) return win::FALSE;
    if (f->type == genre_champ::Saisie && (SAISIE_nStyle(f) & descsaisie::style::AutoV)) return win::FALSE;
    if (f->type == genre_champ::Saisie || f->type == genre_champ::Bouton) {
        // Up and Down act as Shift+Tab and Tab in edits and buttons; Left and Right fall through
        // to the control, as does any key held with Ctrl or Alt.
        if (mods & (modif::Alt | modif::Ctrl)) return win::FALSE;
        if (key == win::VK_UP) return CHAMP_bTabulation(f->window, f, modif::Shift);
        if (key == win::VK_DOWN) return CHAMP_bTabulation(f->window, f, 0);
    }
    // An option group moves its focus (and a radio group its choice) and
    // leaves the key to the button.
    if (f->type == genre_champ::GroupeOptions && !(mods & (modif::Alt | modif::Ctrl))) {
        if (key == win::VK_LEFT || key == win::VK_UP) CHAMP_bOptionVoisine(f, -1);
        if (key == win::VK_RIGHT || key == win::VK_DOWN) CHAMP_bOptionVoisine(f, 1);
    }
    return win::FALSE;
}

win::BOOL FEN_bInterruption() {
    // A request already pending is kept, but the debugger is told each time.
    if (stop_request == 0) stop_request = kArretInterruption;
    DBG_DemandeArret();
    return win::FALSE;
}

std::uint16_t FEN_nDemandeArret() {
    return stop_request;
}

void FEN_vEffaceDemandeArret() {
    stop_request = 0;
}

void SAISIE_vInitInstance(EXECONTEXTE* context) {
    if (context) context->system_key = 0;
    // Cleared even when the context is null, since the request does not belong to it.
    stop_request = 0;
}

} // namespace qx
