/*
 * Shows the help messages attached to fields, in the message bar or in an information box, and
 * loads and replaces the fields' mouse cursors. A message is a number on the field, looked up in
 * the text store of its window; a zero number or a missing store means there is no message. Cursor
 * loading reports whether the handle is shared, and that answer must be passed on when the cursor
 * is set, because it decides whether the old one is destroyed at the next change.
 */
#include "fields/field_messages.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/pending.h"
#include "links/message_bar.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/description_texts.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"
#include "windows/window.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {

namespace {

std::uint32_t text_store(const CHAMPOBJET* f) {
    return f && f->window ? f->window->params.texts : 0;
}

// Shows a field's message in an information box under its title.
void show_box(CHAMPOBJET* f) {
    std::uint32_t store = 0;
    const char* text = nullptr;
    std::uint16_t id = 0;
    char title[256];
    CHAMP_bGetMessage(f, &store, &text, &id, title, sizeof title);
    // Copied because the box dispatches messages while it is open, and other code run by them may
    // reuse the text buffers.
    const std::string message = text ? text : "";
    win::MessageBoxA(f->window->handle, message.c_str(), title, win::MB_OK | win::MB_ICONINFORMATION);
}

// These two numbers are loaded by name from the module's resources instead of from the system's
// cursors.
constexpr unsigned long kCurseurTaille = 32640, kCurseurIcone = 32641;

bool can_take_focus(const CHAMPOBJET* f) {
    return !(f->state & (etat_champ::Invisible | etat_champ::Grise | etat_champ::Inactif));
}

} // namespace

win::HCURSOR CHAMP_hChargeCurseur(const char* text, win::HINSTANCE module, win::BOOL* shared) {
    if (shared) *shared = win::FALSE;
    if (!text || !*text) return 0;
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    // Only a whole number from 1 to 65535 names a resource, whose identifier has 16 bits. "32512"
    // loads a system cursor, while "12abc", "0" and "70000" are taken as file names. Cursors from
    // LoadCursorA are shared and must not be destroyed; one loaded from a file belongs to the
    // caller.
    if (number && !*end && !std::strchr(text, '.') && number <= 0xFFFF) {
        const win::HINSTANCE program = module ? module : win::GetModuleHandleA(nullptr);
        const win::HCURSOR c = number == kCurseurTaille   ? win::LoadCursorA(program, "CURSIZE")
                               : number == kCurseurIcone ? win::LoadCursorA(program, "CURICON")
                                                         : win::LoadCursorA(0, win::MAKEINTRESOURCEA(
                                                                                   static_cast<win::WORD>(number)));
        if (c && shared) *shared = win::TRUE;
        return c;
    }
    return win::LoadCursorFromFileA(text);
}

void CHAMP_vSetCurseurSouris(CHAMPOBJET* f, win::HCURSOR cursor, win::BOOL shared) {
    // Tests the flag of the old cursor, so it must come before the flag is updated. Setting the
    // same handle again does not destroy it.
    if (f->cursor && f->cursor != cursor && !(f->flags & drapeau_champ::CurseurPartage)) win::DestroyCursor(f->cursor);
    f->cursor = cursor;
    if (cursor && shared)
        f->flags |= drapeau_champ::CurseurPartage;
    else
        f->flags &= static_cast<std::uint16_t>(~drapeau_champ::CurseurPartage);
}

win::BOOL CHAMP_bGetMessage(CHAMPOBJET* f, std::uint32_t* store, const char** text, std::uint16_t* id, char* title,
                            std::size_t size) {
    const std::uint32_t s = text_store(f);
    *store = s;
    *id = f->message_id;
    // The texts' buffers are used in turn: the title read after the message
    // leaves the message's in place.
    *text = f->message_id && s ? FEN_pszPremierTexte(s, f->message_id) : "";
    if (title && size) {
        const char* t = f->title_id && s ? FEN_pszPremierTexte(s, f->title_id) : "";
        // strncpy adds no terminator when the title fills the space, hence the next line; a
        // 256-byte buffer holds up to 255 characters.
        std::strncpy(title, t, size - 1);
        title[size - 1] = 0;
    }
    return win::TRUE;
}

void CHAMP_AfficheMessage(CHAMPOBJET* f) {
    if (!f || !f->message_id || !text_store(f)) return;
    QRBIB3_nAfficheMessageBarre(f->window, FEN_pszPremierTexte(text_store(f), f->message_id));
}

void CHAMP_vAfficheAideBouton(CHAMPOBJET* b) {
    if (!b || !b->window || !b->window->fields) return;
    CHAMPOBJET* current = b->window->focus_fields[focus::Courant];
    // The message of the field with the focus comes before the button's own. The first entry of
    // the window's list is not accepted as a current field.
    if (current && current != b->window->fields && current->message_id && text_store(current))
        show_box(current);
    else if (b->message_id && text_store(b))
        show_box(b);
}

void CHAMP_AfficheMessageFocus(FENCONTEXTE* w) {
    if (!w || !w->fields) return;
    CHAMPOBJET* f = w->focus_fields[focus::Courant];
    if (!f || f == w->fields) f = FEN_pTrouveIdent(win::GetFocus(), w);
    if (!f) return;
    if (f->message_id && text_store(f)) {
        show_box(f);
    } else {
        // Searches onward from f, ending at the end of the list or back at f. Only the first
        // usable help button counts, even if it has no message.
        for (CHAMPOBJET* g = f->next; g && g != f; g = g->next) {
            if (g == w->fields || g->type != genre_champ::Bouton || !g->handle || !can_take_focus(g)) continue;
            if (CHAMP_nGenreBouton(g) != genre_bouton::Aide) continue;
            if (g->message_id && text_store(g)) show_box(g);
            break;
        }
    }
    // The information box took the focus, so it is given back to the field's control.
    FOCUS_vRestaure(w, CHAMP_hGetHwnd(f), win::FALSE);
}

} // namespace qx
