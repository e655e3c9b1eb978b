// The read handlers of the property table, and what they share with the
// writes: the object of a call, the state bits of the language, the type
// codes, mask names, scrolled positions and scroll-bar bounds. A read never
// fails: an object without the property gives a neutral value.

#include "fields/property_handlers.h"

#include "drawing/gdi_utils.h"
#include "fields/edit_descriptor.h"
#include "fields/euro_identity.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/mask_changes.h"
#include "fields/object_references.h"
#include "fields/tooltips.h"
#include "lists/tab_strip.h"
#include "functions/frame_args.h"
#include "functions/window_state.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/description_texts.h"
#include "windows/field_readers.h"
#include "windows/menus.h"
#include "windows/window.h"
#include "windows/window_close.h"
#include "windows/window_table.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Argument 1 to 3 of a property call, as 32-bit integers.
std::int32_t integer(const CADREAPPEL* f, int n) {
    // A missing argument reads as 0, which PROP_Objet then treats as no object.
    const void* p = QRINTERF_pParametre(f, n);
    return p ? bytes::get_i32(p) : 0;
}

// Type codes of the edit fields by their mask's kind.
constexpr std::uint16_t kTypeTexte = 512, kTypeNumerique = 513, kTypeDate = 514, kTypeHeure = 515,
                        kTypeMonetaire = 516;

// A null text gives an empty result, so callers can pass on optional texts without testing them.
win::BOOL text_result(CADREAPPEL* f, const char* text) {
    return QRINTERF_bRenvoieChaine(f, text ? text : "", static_cast<int>(text ? std::strlen(text) : 0));
}

// A property request run on the field, its result set by the kind's
// handler; the result buffer emptied first.
win::BOOL request_read(CADREAPPEL* f, CHAMPOBJET* field, std::int16_t code, std::int16_t index) {
    std::uint32_t capacity = 0;
    auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
    if (!buffer) return text_result(f, "");
    buffer[0] = 0;
    // The other fields of the request start at zero; the handler learns from the capacity how much
    // it may write.
    REQPROPRIETE request{};
    request.buffer = buffer;
    request.buffer_capacity = capacity;
    // The handler runs on the field that PROP_pPrepare answers, which need not be the one passed
    // in, so the request must not be sent to the original field directly.
    CHAMPOBJET* target = PROP_pPrepare(field, &request, index, code);
    // The frame goes along because the handler sets the call's result itself; this function
    // therefore answers TRUE without looking at what the handler returned.
    PROP_nTraiteChamp(target, &request, f);
    return win::TRUE;
}

// Ligne, Colonne, Largeur, Hauteur: component 0 y, 1 x, 2 width, 3 height.
win::BOOL position_read(CADREAPPEL* f, int component) {
    const PROPOBJET o = PROP_Objet(f);
    // Stays -1 when there is no live field or window; the 16-bit result then reads 65535.
    std::int32_t value = -1;
    if (o.kind == genre_objet::Champ && o.field) {
        int p[4];
        CHAMP_GetPositionDefilee(o.field, p);
        // A tab strip with an index gives the rectangle of that tab.
        std::int16_t item[4];
        // The language counts tabs from 1 and the strip from 0. When the strip gives no rectangle,
        // the position of the whole field is kept.
        if (o.field->type == genre_champ::Onglet && o.index >= 1 && ONGLET_bGetRectItem(o.field, o.index - 1, item))
            for (int i = 0; i < 4; ++i) p[i] = item[i];
        // The field's array holds x, y, width, height while the components start with y, so the
        // first two are swapped: component 0 reads p[1].
        static constexpr int kOrdre[4] = {1, 0, 2, 3};
        value = p[kOrdre[component]];
    } else if (o.kind == genre_objet::Fenetre && o.window && o.window->handle) {
        // GetWindowRect works in screen coordinates with right and bottom edges, from which the
        // size is computed. The rectangle starts at zero, so a failed call gives 0 for every
        // component.
        win::RECT r{};
        win::GetWindowRect(o.window->handle, &r);
        const int v[4] = {r.top, r.left, r.right - r.left, r.bottom - r.top};
        value = v[component];
    }
    // The result carries the low 16 bits only: a window whose left edge is at -8 is returned as
    // 65528.
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(value));
}

win::BOOL bounds_read(CADREAPPEL* f, int which) {
    const PROPOBJET o = PROP_Objet(f);
    // PROP_bGetBornes leaves its outputs alone when it refuses, so these zeros are the answer for
    // objects that are not scroll bars.
    std::int32_t v[3] = {0, 0, 0};
    if (o.kind == genre_objet::Champ && o.field) PROP_bGetBornes(o.field, &v[0], &v[1], &v[2]);
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(v[which]));
}

win::BOOL selection_read(CADREAPPEL* f, bool end) {
    const PROPOBJET o = PROP_Objet(f);
    // Two neutral values are used: -1 when there is no live field, and 1, the first position, for
    // a field that has no text selection to ask for.
    std::int32_t value = -1;
    if (o.kind == genre_objet::Champ && o.field) {
        CHAMPOBJET* field = o.field;
        // A combo counts as an edit field only when its ComboSaisie flag is set; a plain combo
        // keeps the value 1.
        const bool combo = field->type == genre_champ::Combo && (field->flags & drapeau_champ::ComboSaisie);
        value = 1;
        if ((field->type == genre_champ::Saisie || combo) && field->handle) {
            const std::uint32_t sel = SAISIE_dwGetSel(field->handle, combo ? 1 : 0);
            // The selection comes packed, start in the low word and end in the high word, both
            // counted from 0. For 0x00050002 the start is returned as 3 and the end as 6.
            value = static_cast<std::int32_t>(end ? (sel >> 16) : (sel & 0xFFFF)) + 1;
        }
    }
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(value));
}

// 0, 1 or 2 from a mode's two bits, -1 for both.
win::BOOL dnd_read(CADREAPPEL* f, int shift) {
    const PROPOBJET o = PROP_Objet(f);
    std::int32_t value = -1;
    if (o.kind == genre_objet::Champ && o.field) {
        // Two bits are taken at the given shift: with a mode of 0x21, shift 0 gives 1 and shift 4
        // gives 2.
        switch ((o.field->dnd_mode >> shift) & 0x03) {
        case 0: value = 0; break;
        case 1: value = 1; break;
        case 2: value = 2; break;
        default: value = -1; break;
        }
    }
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(value));
}

bool field_like(const PROPOBJET& o) {
    // The kind range also spans window kinds, but PROP_Objet sets the field pointer for fields,
    // groups and containers alone, so the pointer test excludes the windows.
    return o.field && o.kind >= genre_objet::Champ && o.kind <= genre_objet::Conteneur;
}

} // namespace

// Reads the object, kind and index from the frame and turns the object number into a pointer only
// after checking that it is still alive. At most one of field and window is set, and both stay
// null for a stale object, so handlers must test the pointer as well as the kind.
PROPOBJET PROP_Objet(const CADREAPPEL* f) {
    PROPOBJET o{};
    o.object = static_cast<std::uint32_t>(integer(f, 1));
    o.kind = static_cast<std::uint8_t>(integer(f, 2));
    o.index = static_cast<std::int16_t>(integer(f, 3));
    // The keyboard object and 0 are not references to a field or window, so they must leave before
    // the number is converted to a pointer.
    if (o.object == kObjetClavier || !o.object) return o;
    if (o.kind == genre_objet::Champ || o.kind == genre_objet::Groupe || o.kind == genre_objet::Conteneur) {
        auto* field = win::arena::ptr_as<CHAMPOBJET>(o.object);
        // The number comes from the language and may outlive its field; without this check a
        // handler would read a destroyed field.
        if (field && FEN_bChampVivant(field)) o.field = field;
    } else if (o.kind == genre_objet::Ouverture || o.kind == genre_objet::Fenetre || o.kind > genre_objet::Volet) {
        auto* w = win::arena::ptr_as<FENCONTEXTE>(o.object);
        // A window must still be in the window table, for the same reason as a field must be
        // alive.
        if (w && FEN_bEstValide(FEN_pTable(), w)) o.window = w;
    }
    return o;
}

// The two bit sets use different orders, so each bit is translated by itself: 5 gives Inactif and
// Grise. Bits above 4 are dropped.
std::uint8_t PROP_nEtatDepuisLangage(std::int32_t bits) {
    std::uint8_t state = 0;
    if (bits & 1) state |= etat_champ::Inactif;
    if (bits & 2) state |= etat_champ::Invisible;
    if (bits & 4) state |= etat_champ::Grise;
    return state;
}

// The inverse of PROP_nEtatDepuisLangage; field state bits without a counterpart in the language
// are left out.
std::uint16_t PROP_nEtatVersLangage(std::uint8_t state) {
    std::uint16_t bits = 0;
    if (state & etat_champ::Inactif) bits |= 1;
    if (state & etat_champ::Invisible) bits |= 2;
    if (state & etat_champ::Grise) bits |= 4;
    return bits;
}

// The answer depends on the field's kind and, for some kinds, on its settings. A null field and an
// unlisted kind both give 0, which lets PROP_LitType pass on a field that is no longer alive.
std::uint16_t PROP_nLangueType(const CHAMPOBJET* f) {
    if (!f) return 0;
    switch (f->type) {
    case genre_champ::Libelle: return 4;
    case genre_champ::Saisie: {
        switch (SAISIE_Masque(f).kind) {
        case masque::Date: return kTypeDate;
        case masque::Heure: return kTypeHeure;
        case masque::Numerique:
            // A currency field is a numeric mask with the Euro style bit, so the style must be
            // read to tell 516 from 513.
            return (SAISIE_nStyle(f) & descsaisie::style::Euro) ? kTypeMonetaire : kTypeNumerique;
        default: return kTypeTexte;
        }
    }
    case genre_champ::Bouton: return 256;
    case genre_champ::Ascenseur: return 5;
    case genre_champ::Liste: return 1024;
    // The low bit tells a combo with an edit area (2049) from a plain one (2048).
    case genre_champ::Combo: return (f->flags & drapeau_champ::ComboSaisie) ? 2049 : 2048;
    case genre_champ::BoutonImage: return 6;
    case genre_champ::Image: return 7;
    case genre_champ::GroupeOptions: {
        const auto* d = static_cast<const std::uint8_t*>(CHAMP_pDescripteur(f, descoptions::Taille));
        // Mode 1 gives 14; another mode, or a missing descriptor, gives 13.
        return d && d[descoptions::Mode] == 1 ? 14 : 13;
    }
    case genre_champ::Tableau: return 4097;
    case genre_champ::Onglet: return 8;
    case genre_champ::ActiveX: return 9;
    case genre_champ::Ole: return 10;
    case genre_champ::Arbre: return 11;
    case genre_champ::Spin: return 12;
    case genre_champ::Potar: return 15;
    case genre_champ::Ombre: return 16;
    default: return 0;
    }
}

int CHAMP_pszNomMasque(const CHAMPOBJET* f, char* buffer, std::size_t capacity) {
    if (!buffer || !capacity) return 0;
    // Terminated before the kind is tested, so the caller finds an empty text on every later exit.
    buffer[0] = 0;
    if (!f || f->type != genre_champ::Saisie) return 0;
    const MASQUESAISIE m = SAISIE_Masque(f);
    const char* text = "";
    // Text masks, and masks with kind 0, are named by their code, except that code 0xFF gives the
    // mask's own text when there is one. Other kinds give their mask text, or nothing when it is
    // null.
    if (m.kind == masque::TexteLibre || m.kind == masque::TexteStandard || m.kind == 0) {
        // The French names in both editions.
        if (m.code == 0xFF && m.text)
            text = m.text;
        else
            text = SAISIE_pszNomMasque(m.code);
    } else if (m.text) {
        // Leading spaces are not part of the name: "  999" is returned as "999".
        text = m.text + std::strspn(m.text, " ");
    }
    return UTIL_nCopieBornee(buffer, text, static_cast<int>(capacity));
}

// Adds the window's scroll positions to the stored ones: a field stored at y 40 in a window
// scrolled down by 100 is at 140. Without a window handle the stored position is given as it is.
// The field must not be null.
void CHAMP_GetPositionDefilee(const CHAMPOBJET* f, int out[4]) {
    const win::HWND w = f->window ? f->window->handle : 0;
    const int sx = w ? win::GetScrollPos(w, win::SB_HORZ) : 0, sy = w ? win::GetScrollPos(w, win::SB_VERT) : 0;
    out[0] = f->x + sx;
    out[1] = f->y + sy;
    out[2] = f->width;
    out[3] = f->height;
}

win::BOOL PROP_bGetBornes(const CHAMPOBJET* f, std::int32_t* minimum, std::int32_t* maximum, std::int32_t* page) {
    const auto* d = static_cast<const std::uint8_t*>(f && f->type == genre_champ::Ascenseur
                                                          ? CHAMP_pDescripteur(f, descascenseur::Taille)
                                                          : nullptr);
    // The outputs are untouched here, so a caller that ignores the result must set them
    // beforehand.
    if (!d) return win::FALSE;
    *minimum = bytes::get_i16(d, descascenseur::Minimum);
    *maximum = bytes::get_i16(d, descascenseur::Maximum);
    *page = bytes::get_i16(d, descascenseur::Page);
    return win::TRUE;
}

// Settles the three values first, stores them in the descriptor next, and then updates the
// control. A refused call changes neither.
win::BOOL PROP_bSetBornes(CHAMPOBJET* f, std::int32_t minimum, std::int32_t maximum, std::int32_t page) {
    auto* d = const_cast<std::uint8_t*>(f && f->type == genre_champ::Ascenseur
                                            ? CHAMP_pDescripteur(f, descascenseur::Taille)
                                            : nullptr);
    if (!d) return win::FALSE;
    std::int32_t old_min = 0, old_max = 0, old_page = 0;
    PROP_bGetBornes(f, &old_min, &old_max, &old_page);
    // The marker 32769 lies outside the signed 16-bit range of the stored bounds, so it cannot be
    // confused with one. It must be replaced before the checks, which compare a new bound with the
    // one that is kept.
    if (minimum == kBorneGardee) minimum = old_min;
    if (maximum == kBorneGardee) maximum = old_max;
    if (page == kBorneGardee) page = old_page;
    // The limit applies to the distance and not to the bounds themselves: -20000 to 20000 is
    // refused because it spans 40000.
    if (maximum < minimum || maximum - minimum > 32767) return win::FALSE;
    const std::int32_t span = maximum - minimum;
    // A page outside the range becomes the whole span instead of an error: with bounds 0 and 100,
    // a page of 0 or 150 is stored as 100. Equal bounds give a page of 0.
    if (page < 1 || page > span) page = span;
    bytes::put_i16(d, descascenseur::Minimum, static_cast<std::int16_t>(minimum));
    bytes::put_i16(d, descascenseur::Maximum, static_cast<std::int16_t>(maximum));
    bytes::put_i16(d, descascenseur::Page, static_cast<std::int16_t>(page));
    // A field without a control yet keeps the new values in its descriptor alone.
    if (f->handle) {
        win::SetScrollRange(f->handle, win::SB_CTL, minimum, maximum, win::TRUE);
        GDI_vSetScrollPage(f->handle, win::SB_CTL, page, win::TRUE);
    }
    return win::TRUE;
}

win::BOOL PROP_bModifieFenetre(const CHAMPOBJET* ring) {
    if (!ring) return win::FALSE;
    // The ring's head is a sentinel and is not tested itself. The walk ends when it comes back to
    // the head, or at a null link.
    for (const CHAMPOBJET* m = ring->next; m && m != ring; m = m->next)
        if (CHAMP_bModifie(m)) return win::TRUE;
    return win::FALSE;
}

win::BOOL PROP_LitEtat(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    std::uint16_t bits = 0;
    if (o.kind == genre_objet::Champ && o.field) {
        bits = PROP_nEtatVersLangage(CHAMP_nGetEtat(o.field, o.index));
    } else if (o.kind == genre_objet::Groupe && o.field) {
        // A group answers with the state of its first member. A link that is null or leads back to
        // the group means it has no member, and the bits stay 0.
        CHAMPOBJET* first = o.field->group_next;
        if (first && first != o.field) bits = PROP_nEtatVersLangage(CHAMP_nGetEtat(first, -1));
    } else if (o.kind == genre_objet::Conteneur && o.field) {
        // A container's state is read straight from its own record, not through CHAMP_nGetEtat as
        // for a field.
        bits = PROP_nEtatVersLangage(o.field->state);
    } else if (o.kind == genre_objet::Fenetre && o.window) {
        // The update comes first so that the state read next is current. The window's value is
        // returned as it is, without the bit translation that fields need.
        FEN_vMajEtat(o.window);
        bits = static_cast<std::uint16_t>(FEN_nGetEtatActivite(o.window));
    }
    return QRINTERF_bRenvoieEntier(f, bits);
}

win::BOOL PROP_LitMessage(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field || !o.field->window) return text_result(f, "");
    const std::uint32_t store = o.field->window->params.texts;
    // A message id of 0 means no message, and a window without a text store has none to look up;
    // both give an empty text.
    return text_result(f, store && o.field->message_id ? FEN_pszPremierTexte(store, o.field->message_id) : "");
}

win::BOOL PROP_LitLigne(CADREAPPEL* f) { return position_read(f, 0); }
win::BOOL PROP_LitColonne(CADREAPPEL* f) { return position_read(f, 1); }
win::BOOL PROP_LitLargeur(CADREAPPEL* f) { return position_read(f, 2); }
win::BOOL PROP_LitHauteur(CADREAPPEL* f) { return position_read(f, 3); }

win::BOOL PROP_LitNom(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind == genre_objet::Champ && o.field) return text_result(f, o.field->name);
    if (o.kind == genre_objet::Fenetre && o.window) return text_result(f, o.window->registered_name);
    return text_result(f, "");
}

win::BOOL PROP_LitOccurrence(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field) return QRINTERF_bRenvoieEntier(f, 0);
    return request_read(f, o.field, requete::Occurrence, o.index);
}

win::BOOL PROP_LitTaille(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    std::uint16_t value = 0;
    // Only edit fields have a size, taken from their mask; other objects give 0.
    if (o.kind == genre_objet::Champ && o.field && o.field->type == genre_champ::Saisie)
        value = SAISIE_Masque(o.field).max_length;
    return QRINTERF_bRenvoieEntier(f, value);
}

win::BOOL PROP_LitBorneMin(CADREAPPEL* f) { return bounds_read(f, 0); }
win::BOOL PROP_LitBorneMax(CADREAPPEL* f) { return bounds_read(f, 1); }
win::BOOL PROP_LitAvanceRapide(CADREAPPEL* f) { return bounds_read(f, 2); }

win::BOOL PROP_LitModifie(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    win::BOOL modified = win::FALSE;
    // Groups and containers are asked like fields; a window has to look through its ring instead.
    if (field_like(o)) modified = CHAMP_bModifie(o.field);
    if (o.kind == genre_objet::Fenetre && o.window) modified = PROP_bModifieFenetre(o.window->fields);
    return QRINTERF_bRenvoieBooleen(f, modified ? 1 : 0);
}

win::BOOL PROP_LitNote(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field) return text_result(f, "");
    // A note held by the field takes precedence over the one its description refers to by id. The
    // test is on the pointer, so an empty note also hides the described text.
    if (o.field->note) return text_result(f, o.field->note);
    const std::uint32_t store = o.field->window ? o.field->window->params.texts : 0;
    return text_result(f, store && o.field->note_id ? FEN_pszPremierTexte(store, o.field->note_id) : "");
}

win::BOOL PROP_LitCouleur(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    // Colours need the 32-bit result; the 16-bit one used by most numeric reads here would lose
    // part of the value.
    return QRINTERF_bRenvoieLong(f, field_like(o) ? static_cast<std::uint32_t>(o.field->colour_value) : 0);
}

win::BOOL PROP_LitCouleurFond(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    std::uint32_t value = 0;
    if (field_like(o)) value = static_cast<std::uint32_t>(o.field->background_value);
    if (o.kind == genre_objet::Fenetre && o.window) value = GDI_dwGetCouleur(o.window->aspect.background.b);
    return QRINTERF_bRenvoieLong(f, value);
}

win::BOOL PROP_LitLibelle(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind == genre_objet::Fenetre) {
        std::uint32_t capacity = 0;
        auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
        // A window that is closed or has no handle gives an empty title, as does a frame without a
        // result buffer.
        if (!o.window || !o.window->handle || !buffer || !capacity) return text_result(f, "");
        // The title is written straight into the result buffer, and the length that comes back is
        // passed on. The capacity is limited before the cast so that it cannot turn negative.
        const int n = win::GetWindowTextA(o.window->handle, buffer, static_cast<int>(std::min<std::uint32_t>(capacity, 32767)));
        return QRINTERF_bRenvoieChaine(f, buffer, n);
    }
    if (o.kind != genre_objet::Champ || !o.field) return text_result(f, "");
    return request_read(f, o.field, requete::Libelle, o.index);
}

win::BOOL PROP_LitCurseur(CADREAPPEL* f) { return selection_read(f, false); }
win::BOOL PROP_LitFinCurseur(CADREAPPEL* f) { return selection_read(f, true); }
// The source mode sits in bits 0 and 1 of the field's mode, the target mode in bits 4 and 5.
win::BOOL PROP_LitDnDSource(CADREAPPEL* f) { return dnd_read(f, 0); }
win::BOOL PROP_LitDnDCible(CADREAPPEL* f) { return dnd_read(f, 4); }

win::BOOL PROP_LitFichierOLE(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field) return text_result(f, "");
    return request_read(f, o.field, requete::FichierOle, o.index);
}

win::BOOL PROP_LitPolice(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    return QRINTERF_bRenvoieLong(f, field_like(o) ? o.field->font_number : 0);
}

win::BOOL PROP_LitMasqueSaisie(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    std::uint32_t capacity = 0;
    auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
    if (o.kind != genre_objet::Champ || !o.field || !buffer || !capacity) return text_result(f, "");
    // The limit keeps the capacity positive when CHAMP_pszNomMasque casts it to int. The name is
    // written in place, so its length is all that remains to be returned.
    const int n = CHAMP_pszNomMasque(o.field, buffer, std::min<std::uint32_t>(capacity, 65535));
    return QRINTERF_bRenvoieChaine(f, buffer, n);
}

// DeviseAffichage and DeviseMemoire: the currency option the field's
// control answers (0 for a control that is not a euro control, and for
// other objects).
win::BOOL currency_read(CADREAPPEL* f, win::WPARAM option) {
    const PROPOBJET o = PROP_Objet(f);
    const win::HWND h = o.kind == genre_objet::Champ && o.field ? CHAMP_hGetHwnd(o.field) : 0;
    // SendMessageA waits for the control's answer, so the value is ready here. A field without a
    // control is not asked and gives 0.
    const win::LRESULT value = h ? win::SendMessageA(h, kMessageIdentiteEuro, option, 0) : 0;
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(value));
}

win::BOOL PROP_LitDeviseAffichage(CADREAPPEL* f) { return currency_read(f, kOptionDeviseAffichage); }
win::BOOL PROP_LitDeviseMemoire(CADREAPPEL* f) { return currency_read(f, kOptionDeviseMemoire); }

// MenuContextuel: the name of the menu option whose command the field (a
// window: its sentinel field) holds; empty when none.
win::BOOL PROP_LitMenuContextuel(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    const bool window = o.kind == genre_objet::Fenetre && o.window;
    const CHAMPOBJET* holder = window ? o.window->fields : o.kind == genre_objet::Champ ? o.field : nullptr;
    // The command number is looked up in the menus of a window, so a field needs its own window
    // here; without one the name stays empty.
    const FENCONTEXTE* w = window ? o.window : holder ? holder->window : nullptr;
    const char* name = w ? MENU_pGetOptionNumero(holder->popup_command, w->handle) : nullptr;
    return text_result(f, name ? name : "");
}

win::BOOL PROP_LitType(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    std::uint16_t type = 0;
    switch (o.kind) {
    // A field that is no longer alive arrives as null and gives 0, while windows, groups and
    // containers answer from the kind alone, even when the object is gone.
    case genre_objet::Champ: type = PROP_nLangueType(o.field); break;
    case genre_objet::Fenetre: type = 1; break;
    case genre_objet::Groupe: type = 2; break;
    case genre_objet::Conteneur: type = 3; break;
    default: break;
    }
    return QRINTERF_bRenvoieEntier(f, type);
}

win::BOOL PROP_LitBulle(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field) return text_result(f, "");
    // For a tab strip, the tab asked about is made the hovered one before the tooltip is fetched;
    // index 1 is tab 0. This read therefore changes the strip's state.
    if (o.field->type == genre_champ::Onglet) ONGLET_SetItemSurvole(o.field, o.index - 1);
    std::uint32_t capacity = 0;
    auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
    if (!buffer || !capacity) return text_result(f, "");
    const char* tip = BULLE_pszGetTexte(o.field);
    const int n = UTIL_nCopieBornee(buffer, tip ? tip : "", static_cast<int>(capacity));
    return QRINTERF_bRenvoieChaine(f, buffer, n);
}

win::BOOL PROP_LitFaux(CADREAPPEL* f) { return QRINTERF_bRenvoieBooleen(f, 0); }

win::BOOL PROP_LitTable(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    // A table raises the "not available" error rather than returning 0, which a program could take
    // for a real answer.
    if (o.kind == genre_objet::Champ && o.field && o.field->type == genre_champ::Tableau)
        return PROP_bNonDisponible(f);
    return QRINTERF_bRenvoieBooleen(f, 0);
}
win::BOOL PROP_LitVide(CADREAPPEL* f) { return text_result(f, ""); }

} // namespace qx
