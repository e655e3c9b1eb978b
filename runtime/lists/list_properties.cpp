// Property handlers of list and combo fields: filling, modifying and
// deleting items, selecting, scrolling, searching, counting, and the value
// read and written as an item index or as an item text.
//
// Items whose texts are graphic strings live in the item store, which does
// not exist yet: such an item cannot be inserted or read, and the requests
// that need one answer as for an item that is not there.

#include "lists/list_properties.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/kind_properties.h"
#include "layer/bytes.h"
#include "language/registry/call_frame.h"
#include "layer/codepage.h"
#include "links/command_replies.h"
#include "links/pending.h"
#include "win/combobox.h"
#include "win/listbox.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/description_texts.h"
#include "windows/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

constexpr std::uint16_t kMarque = 0x0001, kSansAction = 0x0010;
constexpr std::uint8_t kStockagePropre = 0x01;
constexpr std::size_t kLongueurCherche = 600;
constexpr int kLongueurEdition = 255;

// The messages of the field's control: a list box, or a combo box.
struct Controle {
    win::HWND hwnd;
    bool combo;
    bool graphic; // the items are graphic strings of the item store
    bool multiple;
    bool edit_zone;
    win::UINT count, text, text_length, add, insert, remove, reset;
};

Controle control_of(CHAMPOBJET* f) {
    Controle c{};
    c.hwnd = f->handle;
    c.combo = f->type == genre_champ::Combo;
    const std::uint8_t* d = CHAMP_pDescripteur(f, c.combo ? desccombo::Taille : descliste::Taille);
    if (d) {
        c.graphic = (d[c.combo ? desccombo::CopieStockage : descliste::CopieStockage] & kStockagePropre) != 0;
        c.multiple = !c.combo && (bytes::get_u16(d, descliste::Style) & descliste::style::Multiple);
    }
    c.edit_zone = c.combo && CHAMP_bComboSaisie(f);
    if (c.combo) {
        c.count = win::CB_GETCOUNT, c.text = win::CB_GETLBTEXT, c.text_length = win::CB_GETLBTEXTLEN;
        c.add = win::CB_ADDSTRING, c.insert = win::CB_INSERTSTRING, c.remove = win::CB_DELETESTRING;
        c.reset = win::CB_RESETCONTENT;
    } else {
        c.count = win::LB_GETCOUNT, c.text = win::LB_GETTEXT, c.text_length = win::LB_GETTEXTLEN;
        c.add = win::LB_ADDSTRING, c.insert = win::LB_INSERTSTRING, c.remove = win::LB_DELETESTRING;
        c.reset = win::LB_RESETCONTENT;
    }
    return c;
}

win::LRESULT send(const Controle& c, win::UINT msg, win::WPARAM w = 0, win::LPARAM l = 0) {
    return c.hwnd ? win::SendMessageA(c.hwnd, msg, w, l) : -1;
}

// An answer of the control as an index: LB_ERR, LB_ERRSPACE and CB_ERR give -1.
int as_index(win::LRESULT answer) {
    return answer < 0 || answer > 0xFFFF ? -1 : static_cast<int>(answer);
}

int item_count(const Controle& c) {
    return as_index(send(c, c.count));
}

// The selection memory of the descriptor, -1 after a deletion.
void forget_selection(CHAMPOBJET* f) {
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    if (!d) return;
    // The combo keeps a 16-bit word, the list a 32-bit one, both just after
    // the storage byte's copy.
    if (f->type == genre_champ::Combo) {
        if (CHAMP_pDescripteur(f, desccombo::CopieStockage + 3)) bytes::put_u16(d, desccombo::CopieStockage + 1, 0xFFFF);
    } else if (CHAMP_pDescripteur(f, descliste::CopieStockage + 5)) {
        bytes::put_u32(d, descliste::CopieStockage + 1, 0xFFFFFFFFu);
    }
}

// The text of item n; the edit zone's text for n below 0 in a combo with
// one. FALSE when it cannot be read (graphic items need the item store).
bool item_text(const Controle& c, int n, std::string* out) {
    out->clear();
    if (n < 0) {
        if (!c.edit_zone) return false;
        char text[kLongueurEdition + 1] = "";
        win::SendMessageA(c.hwnd, win::WM_GETTEXT, sizeof text, reinterpret_cast<win::LPARAM>(text));
        *out = text;
        return true;
    }
    if (c.graphic) return false;
    const int length = as_index(send(c, c.text_length, static_cast<win::WPARAM>(n)));
    if (length < 0) return false;
    std::vector<char> text(static_cast<std::size_t>(length) + 1, 0);
    if (as_index(send(c, c.text, static_cast<win::WPARAM>(n), reinterpret_cast<win::LPARAM>(text.data()))) < 0)
        return false;
    *out = text.data();
    return true;
}

// The n-th selected item (n below 0: the first) of a list; a single
// selection answers its current item for n below 1.
int nth_selected(const Controle& c, int n) {
    if (c.combo) return n < 1 ? as_index(send(c, win::CB_GETCURSEL)) : -1;
    if (!c.multiple) return n < 1 ? as_index(send(c, win::LB_GETCURSEL)) : -1;
    if (n < 0) n = 0;
    const int count = as_index(send(c, win::LB_GETSELCOUNT));
    if (count <= n) return -1;
    std::vector<int> items(static_cast<std::size_t>(count));
    if (as_index(send(c, win::LB_GETSELITEMS, static_cast<win::WPARAM>(count), reinterpret_cast<win::LPARAM>(items.data()))) < 0)
        return -1;
    return items[static_cast<std::size_t>(n)];
}

std::vector<int> selected_items(const Controle& c) {
    std::vector<int> out;
    if (!c.multiple) {
        const int s = nth_selected(c, 0);
        if (s >= 0) out.push_back(s);
        return out;
    }
    const int count = as_index(send(c, win::LB_GETSELCOUNT));
    if (count <= 0) return out;
    out.resize(static_cast<std::size_t>(count));
    if (as_index(send(c, win::LB_GETSELITEMS, static_cast<win::WPARAM>(count), reinterpret_cast<win::LPARAM>(out.data()))) < 0)
        out.clear();
    return out;
}

// Inserts one item at n (append: at the end); its index, or -1.
int insert_item(const Controle& c, const char* text, int n, bool append) {
    if (c.graphic) return -1;
    return as_index(send(c, append ? c.add : c.insert, append ? 0 : static_cast<win::WPARAM>(n),
                         reinterpret_cast<win::LPARAM>(text)));
}

// Appends each line of the text (a carriage return before a line feed is
// cut too); a text ending with a line feed adds no empty last item.
bool add_lines(const Controle& c, const char* text) {
    const std::string all = text ? text : "";
    std::size_t at = 0;
    do {
        std::size_t end = all.find('\n', at);
        std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        if (insert_item(c, line.c_str(), 0, true) < 0) return false;
        at = end == std::string::npos ? all.size() + 1 : end + 1;
    } while (at < all.size());
    return true;
}

std::string lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(win::cp1252_lower(static_cast<unsigned char>(ch)));
    return text;
}

std::string without_trailing_blanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The first item from `start` whose text is the searched one (generic: that
// begins with it), case ignored; an exact search that finds nothing tries
// again without the trailing blanks of both texts. -1 when none.
int search(const Controle& c, const char* searched, int start, bool generic) {
    std::string wanted = lower(std::string(searched ? searched : "").substr(0, kLongueurCherche));
    const int count = item_count(c);
    if (count < 0) return -1;
    if (start < 0) start = 0;
    for (int pass = 0; pass < (generic ? 1 : 2); ++pass) {
        if (pass == 1) wanted = without_trailing_blanks(wanted);
        for (int i = start; i < count; ++i) {
            std::string item;
            if (!item_text(c, i, &item)) return -1;
            item = lower(item);
            if (pass == 1) item = without_trailing_blanks(item);
            if (generic ? item.compare(0, wanted.size(), wanted) == 0 : item == wanted) return i;
        }
    }
    return -1;
}

// Selects (or deselects) the items of the request's index list: a first
// index of -1 stands for every item.
void select(const Controle& c, const REQPROPRIETE* r, bool on) {
    const int first = PROP_nGetIndice(r, 0);
    if (c.combo) {
        send(c, win::CB_SETCURSEL, static_cast<win::WPARAM>(on && r->index > 0 ? first : -1));
        return;
    }
    if (!c.multiple) {
        send(c, win::LB_SETCURSEL, static_cast<win::WPARAM>(on ? first : -1));
        return;
    }
    const int count = item_count(c);
    if (first == -1) {
        if (count > 0)
            send(c, win::LB_SELITEMRANGE, on ? 1 : 0, static_cast<win::LPARAM>(static_cast<std::uint32_t>(count - 1) << 16));
        return;
    }
    for (int k = 0; k < r->index; ++k) {
        const int n = PROP_nGetIndice(r, k);
        if (n < 0 || n >= count) break;
        send(c, win::LB_SELITEMRANGE, on ? 1 : 0,
             static_cast<win::LPARAM>(static_cast<std::uint32_t>(n) | (static_cast<std::uint32_t>(n) << 16)));
    }
}

// Handles `code` with the one-entry index list [n].
std::int16_t with_index(CHAMPOBJET* f, REQPROPRIETE* r, std::int16_t code, int n, PROPHANDLER handler,
                        win::BOOL no_frame) {
    std::int32_t entry = 0;
    REQPROPRIETE copy = *r;
    copy.code = code;
    PROP_InitIndices(&copy, &entry);
    if (code != requete::SelectRien) PROP_AjouteIndice(&copy, n);
    const std::int16_t answer = handler(f, &copy, no_frame);
    r->deferred = copy.deferred;
    return answer;
}

void boolean_result(const REQPROPRIETE* r, bool ok) {
    if (r->frame && !(r->mode & (mode_prop::SansBooleen | mode_prop::SansResultat)))
        QRINTERF_bRenvoieBooleen(r->frame, ok ? 1 : 0);
}

std::string number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

// Codes 2 and 3: the value as an index + 1 or as the item's text.
std::int16_t read_value(CHAMPOBJET* f, REQPROPRIETE* r, const Controle& c) {
    const bool as_text = LISTE_bValeurTexte(f, r) != 0;
    const bool code2 = r->code == requete::Lit;
    std::string text;
    if (r->index >= 0) {
        const bool found = r->index < item_count(c) && item_text(c, r->index, &text);
        if (!code2) PROP_vCopieDansBuffer(r, found ? text.c_str() : "-1");
        else if (r->frame) PROP_RetourneValeur(r, found ? text.c_str() : "");
        else if (found) CMD_RenvoieNumeroContenu(r->reply, number(static_cast<int>(text.size())).c_str(), text.c_str());
        else PROP_RetourneEntier(r, -1);
        return reponse_prop::Servi;
    }
    const int s = c.edit_zone ? -1 : nth_selected(c, -1);
    if (s < 0 && !c.edit_zone) {
        if (code2) PROP_RetourneEntier(r, -1);
        else PROP_vCopieDansBuffer(r, as_text ? "" : "-1");
        return reponse_prop::Servi;
    }
    if (r->frame && !as_text && !c.edit_zone) {
        if (code2) PROP_RetourneEntier(r, static_cast<std::int16_t>(s + 1));
        else PROP_vCopieDansBuffer(r, number(s + 1).c_str());
        return reponse_prop::Servi;
    }
    const bool ok = item_text(c, s, &text);
    if (!code2) PROP_vCopieDansBuffer(r, ok ? text.c_str() : "-1");
    else if (r->frame) PROP_RetourneValeur(r, ok ? text.c_str() : "");
    else if (ok) CMD_RenvoieNumeroContenu(r->reply, number(s + 1).c_str(), text.c_str());
    else PROP_RetourneEntier(r, -1);
    return reponse_prop::Servi;
}

// Code 20: the n-th selected item.
std::int16_t read_selection(REQPROPRIETE* r, const Controle& c) {
    const int s = nth_selected(c, r->index);
    if (s < 0 && c.edit_zone) {
        std::string text;
        item_text(c, -1, &text);
        PROP_RetourneValeurChaine(r, text.c_str(), static_cast<int>(text.size()));
        return reponse_prop::Servi;
    }
    std::string text;
    if (s < 0) PROP_RetourneEntier(r, -1);
    else if (r->frame) PROP_RetourneEntier(r, static_cast<std::int16_t>(s + 1));
    else if (item_text(c, s, &text)) CMD_RenvoieNumeroContenu(r->reply, number(s + 1).c_str(), text.c_str());
    else PROP_RetourneEntier(r, -1);
    return reponse_prop::Servi;
}

// Code 5: the text of one item replaced, the selection kept; an index at or
// past the end adds the item instead.
std::int16_t modify(CHAMPOBJET* f, REQPROPRIETE* r, const Controle& c, PROPHANDLER handler, win::BOOL no_frame) {
    int n = r->index >= 0 ? r->index : nth_selected(c, -1);
    const char* text = r->buffer ? r->buffer : "";
    if (n < 0) return reponse_prop::Servi;
    if (n >= item_count(c)) {
        add_lines(c, text);
        return reponse_prop::Servi;
    }
    if (c.graphic) return reponse_prop::Servi;
    const std::vector<int> kept = selected_items(c);
    send(c, c.remove, static_cast<win::WPARAM>(n));
    forget_selection(f);
    insert_item(c, text, n, false);
    REQPROPRIETE none = *r;
    none.index = 0; // an empty index list: every item
    select(c, &none, false);
    if (!kept.empty()) {
        std::vector<std::int32_t> entries(kept.begin(), kept.end());
        REQPROPRIETE again = *r;
        again.code = requete::SelectPlus;
        PROP_InitIndices(&again, entries.data());
        again.index = static_cast<std::int16_t>(entries.size());
        handler(f, &again, no_frame);
    }
    return reponse_prop::Servi;
}

// Code 80: deselect all, first item on top, first item selected (or the
// edit zone emptied); with option 0x01 the items are emptied and reloaded.
std::int16_t reset(CHAMPOBJET* f, REQPROPRIETE* r, const Controle& c, PROPHANDLER handler) {
    if (r->mode & mode_prop::Option1) {
        REQPROPRIETE copy = *r;
        copy.code = requete::SupprimeTout;
        handler(f, &copy, win::TRUE);
        copy.code = requete::Recharge;
        return handler(f, &copy, win::TRUE);
    }
    with_index(f, r, requete::SelectRien, 0, handler, win::TRUE);
    REQPROPRIETE top = *r;
    top.code = requete::Positionne;
    top.index = 0;
    handler(f, &top, win::TRUE);
    if (c.edit_zone) win::SendMessageA(c.hwnd, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(""));
    else with_index(f, r, requete::SelectPlus, 0, handler, win::TRUE);
    return reponse_prop::Servi;
}

// Code 81: the initial contents the window's description gives the field
// (first language) are added as lines; then a single-selection list, or a
// combo without edit zone, selects its first item. Nothing without them.
std::int16_t refill(CHAMPOBJET* f, REQPROPRIETE* r, const Controle& c, PROPHANDLER handler) {
    const std::size_t at = c.combo ? desccombo::Contenu : descliste::Contenu;
    const std::uint8_t* d = CHAMP_pDescripteur(f, at + 2);
    const std::uint16_t number = d ? bytes::get_u16(d, at) : 0;
    const FENCONTEXTE* w = f->window;
    if (!number || !w || !w->description_number || !w->params.texts) return reponse_prop::Servi;
    std::string lines = FEN_pszPremierTexte(w->params.texts, number);
    REQPROPRIETE add = *r;
    add.code = requete::Ajoute;
    add.buffer = lines.data();
    add.mode = static_cast<std::uint8_t>(add.mode | mode_prop::SansResultat);
    handler(f, &add, win::TRUE);
    if (!c.multiple && !c.edit_zone) with_index(f, r, requete::SelectPlus, 0, handler, win::TRUE);
    return reponse_prop::Servi;
}

// Code 1: as text, the item of that text is selected (a combo with an edit
// zone shows a text no item has in its edit zone); as an index, the item of
// the index list or of the request's index.
std::int16_t write_value(CHAMPOBJET* f, REQPROPRIETE* r, const Controle& c, PROPHANDLER handler,
                         win::BOOL no_frame) {
    if (LISTE_bValeurTexte(f, r)) {
        const int found = search(c, r->buffer, 0, false);
        if (!c.combo)
            return with_index(f, r, found >= 0 ? requete::SelectPlus : requete::SelectRien, found, handler, no_frame);
        with_index(f, r, requete::SelectPlus, found, handler, no_frame);
        if (c.edit_zone && found < 0) win::SendMessageA(c.hwnd, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(r->buffer));
        return reponse_prop::Servi;
    }
    if (!c.combo) {
        r->index = 1;
        select(c, r, true);
    } else if (!c.edit_zone) {
        send(c, win::CB_SETCURSEL, static_cast<win::WPARAM>(r->index));
    } else {
        send(c, win::CB_SETCURSEL, static_cast<win::WPARAM>(-1));
        win::SendMessageA(c.hwnd, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(r->buffer ? r->buffer : ""));
    }
    return reponse_prop::Servi;
}

std::int16_t serve(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame, PROPHANDLER handler) {
    const Controle c = control_of(f);
    switch (r->code) {
    case requete::Ecrit: return write_value(f, r, c, handler, no_frame);
    case requete::Lit:
    case requete::LitTexte: return read_value(f, r, c);
    case requete::Modifie: return modify(f, r, c, handler, no_frame);
    case requete::Ajoute: boolean_result(r, add_lines(c, r->buffer)); return reponse_prop::Servi;
    case requete::Insere: {
        int n = r->index;
        if (n < 0) n = c.multiple ? -1 : nth_selected(c, -1);
        const bool append = n < 0 || n >= item_count(c);
        boolean_result(r, insert_item(c, r->buffer ? r->buffer : "", n, append) >= 0);
        return reponse_prop::Servi;
    }
    case requete::Supprime: {
        if (r->index >= 0 || c.combo) {
            const int n = r->index >= 0 ? r->index : nth_selected(c, -1);
            if (n >= 0) send(c, c.remove, static_cast<win::WPARAM>(n));
        } else {
            const std::vector<int> items = selected_items(c);
            for (auto it = items.rbegin(); it != items.rend(); ++it) send(c, c.remove, static_cast<win::WPARAM>(*it));
        }
        forget_selection(f);
        return reponse_prop::Servi;
    }
    case requete::SupprimeTout:
        send(c, c.reset);
        forget_selection(f);
        return reponse_prop::Servi;
    case requete::Positionne:
        if (c.combo) PROP_RetourneEntier(r, -1);
        else if (r->index >= 0) send(c, win::LB_SETTOPINDEX, static_cast<win::WPARAM>(r->index));
        else PROP_RetourneEntier(r, static_cast<std::int16_t>(item_count(c) > 0 ? as_index(send(c, win::LB_GETTOPINDEX)) + 1 : -1));
        return reponse_prop::Servi;
    case requete::Selection: return read_selection(r, c);
    case requete::SelectPlus:
    case requete::SelectTout: select(c, r, true); return reponse_prop::Servi;
    case requete::SelectMoins:
    case requete::SelectRien: select(c, r, false); return reponse_prop::Servi;
    case requete::Masque:
        if (c.edit_zone) win::SendMessageA(c.hwnd, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>("**********"));
        else select(c, r, false);
        return reponse_prop::Servi;
    case requete::Cherche: {
        const int found = search(c, r->buffer, r->second_index, (r->mode & mode_prop::ChercheInexact) != 0);
        PROP_RetourneEntier(r, static_cast<std::int16_t>(found >= 0 ? found + 1 : -1));
        return reponse_prop::Servi;
    }
    case requete::Occurrence: PROP_RetourneEntier(r, static_cast<std::int16_t>(item_count(c))); return reponse_prop::Servi;
    case requete::Raz: return reset(f, r, c, handler);
    case requete::Recharge: return refill(f, r, c, handler);
    default: return PROP_nTraiteGenerique(f, r, no_frame);
    }
}

} // namespace

win::BOOL LISTE_bValeurTexte(CHAMPOBJET* f, const REQPROPRIETE*) {
    // A field bound to a text data item reads as text too, once fields are
    // bound to data items.
    return f && (f->flags & kMarque) ? win::TRUE : win::FALSE;
}

std::int16_t LISTE_nProprieteListe(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    if (f->flags & kSansAction) return reponse_prop::Servi;
    return serve(f, r, no_frame, LISTE_nProprieteListe);
}

std::int16_t LISTE_nProprieteCombo(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    return serve(f, r, no_frame, LISTE_nProprieteCombo);
}

} // namespace qx
