// The write handlers of the property table: states, position and size,
// scroll-bar bounds, the modified mark, notes and messages, colours, the
// selection of edits, drag and drop and fonts, on fields, groups,
// containers and windows.

#include "fields/property_handlers.h"

#include "drawing/gdi_utils.h"
#include "fields/caption_setters.h"
#include "fields/edit_descriptor.h"
#include "fields/euro_identity.h"
#include "fields/field.h"
#include "fields/field_geometry.h"
#include "fields/field_messages.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/mask_changes.h"
#include "fields/object_references.h"
#include "fields/tooltips.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "functions/frame_args.h"
#include "functions/window_state.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "links/pending.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/field_overlaps.h"
#include "windows/menus.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_planes.h"
#include "windows/window_table.h"
#include "windows/window_titles.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {

namespace {

// The call status of a note that could not be kept, and of an operation
// that goes on as a resumable call; the highest pane number.
constexpr std::uint16_t kStatutRefus = 32, kStatutSuite = 2;
constexpr int kPlanMax = 20;
constexpr std::uint32_t kMsgNumeroPlan = 179, kMsgMasqueRefuse = 140;
// The longest text a property takes as a value.
constexpr std::size_t kTexteMax = 65500;

std::string text_value(const CADREAPPEL* f, bool* ok = nullptr) {
    std::string text(kTexteMax + 1, '\0');
    const bool done = QRINTERF_bTexteParametre(f, 4, text.data(), text.size());
    if (ok) *ok = done;
    text.resize(done ? std::strlen(text.c_str()) : 0);
    return text;
}

// Runs `apply` on the field the reference names, or on every member of
// the group or container it names.
template <class Apply> void each_field(const PROPOBJET& o, Apply apply) {
    if (!o.field) return;
    if (o.kind == genre_objet::Champ) {
        apply(o.field);
    } else if (o.kind == genre_objet::Groupe) {
        for (CHAMPOBJET* m = o.field->group_next; m && m != o.field; m = m->group_next) apply(m);
    } else if (o.kind == genre_objet::Conteneur) {
        for (CHAMPOBJET* m = o.field->pane_next; m && m != o.field; m = m->pane_next) apply(m);
    }
}

// A field state change on its own, inside a container or on a tab.
void set_field_state(CHAMPOBJET* field, std::uint8_t bits, std::int16_t index) {
    std::uint16_t flags = drapeau_prop::Fenetres | drapeau_prop::Stocke;
    if (CHAMPOBJET* container = field->owner) {
        if (container->type == genre_champ::Onglet) {
            if (field->pane_item != ONGLET_nGetItemCourant(container)) flags = drapeau_prop::Stocke | drapeau_prop::ForceCache;
        } else {
            switch (container->state & kMasqueEtat) {
            case etat_vue::Actif:
            case etat_vue::Grise:
            case etat_vue::Inactif: break;
            // A hidden container keeps its fields' windows hidden: the state
            // is stored and shows when the container does.
            case etat_vue::Cache: flags = drapeau_prop::Stocke; break;
            default: return;
            }
        }
    }
    PROP_nAppliqueAvecFocus(field, field->state & kMasqueEtat, bits, index, flags, nullptr, nullptr);
}

// Moves a window's edge (1 top, 2 left) or sets its height (3) or width
// (4, above 0 only), in screen coordinates, and repaints it.
win::BOOL PROP_bDeplaceFenetreObjet(win::HWND window, int edge, std::int32_t value) {
    if (!window || !win::IsWindow(window)) return win::FALSE;
    win::RECT r{};
    win::GetWindowRect(window, &r);
    int x = r.left, y = r.top, width = r.right - r.left, height = r.bottom - r.top;
    switch (edge) {
    case 1: y = value; break;
    case 2: x = value; break;
    case 3:
        if (value <= 0) return win::TRUE;
        height = value;
        break;
    case 4:
        if (value <= 0) return win::TRUE;
        width = value;
        break;
    default: return win::FALSE;
    }
    // A child window is placed in its parent's client area.
    if (const win::HWND parent = win::GetParent(window)) {
        win::POINT p{x, y};
        win::ScreenToClient(parent, &p);
        x = p.x;
        y = p.y;
    }
    return win::MoveWindow(window, x, y, width, height, win::TRUE);
}

// Ligne and Colonne of a field: its position in the window's scrolled
// coordinates, as they are read.
void move_field(CHAMPOBJET* field, int component, std::int32_t value) {
    int position[4];
    CHAMP_GetPositionDefilee(field, position);
    const int dx = component == 1 ? value - position[0] : 0, dy = component == 0 ? value - position[1] : 0;
    CHAMP_bDeplaceAvecLibelle(field, field->x + dx, field->y + dy, field->width, field->height);
    if (field->window) FEN_bCalculeRecouvrements(field->window);
}

win::BOOL position_write(CADREAPPEL* f, int component) {
    const PROPOBJET o = PROP_Objet(f);
    const std::int32_t value = arg_int(f, 4);
    if (o.kind == genre_objet::Fenetre) {
        if (!o.window) return win::TRUE;
        static constexpr int kBord[4] = {1, 2, 4, 3};
        PROP_bDeplaceFenetreObjet(o.window->handle, kBord[component], value);
        return win::TRUE;
    }
    if (o.kind != genre_objet::Champ || !o.field) return win::TRUE;
    switch (component) {
    case 0:
    case 1: move_field(o.field, component, value); break;
    case 2: CHAMP_bSetLargeur(o.field, value); break;
    default: CHAMP_bSetHauteur(o.field, value); break;
    }
    return win::TRUE;
}

win::BOOL bounds_write(CADREAPPEL* f, int which) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field) return win::TRUE;
    std::int32_t v[3] = {kBorneGardee, kBorneGardee, kBorneGardee};
    v[which] = arg_int(f, 4);
    PROP_bSetBornes(o.field, v[0], v[1], v[2]);
    return win::TRUE;
}

win::BOOL selection_write(CADREAPPEL* f, bool end) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field) return win::TRUE;
    CHAMPOBJET* field = o.field;
    const bool combo = field->type == genre_champ::Combo && (field->flags & drapeau_champ::ComboSaisie);
    if ((field->type != genre_champ::Saisie && !combo) || !field->handle) return win::TRUE;
    const int at = arg_int(f, 4) - 1;
    const std::uint32_t sel = SAISIE_dwGetSel(field->handle, combo ? 1 : 0);
    const int start = end ? static_cast<int>(sel & 0xFFFF) : at;
    SAISIE_vSetSel(field->handle, combo ? 1 : 0, start, at);
    return win::TRUE;
}

// The drag-and-drop modes: 0 none, 1 and 2 the two modes of the OLE
// layer; `shift` 0 for the source bits, 4 for the target bits.
win::BOOL dnd_write(CADREAPPEL* f, int shift) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field || !o.field->drop_target) return win::TRUE;
    const std::int32_t mode = arg_int(f, 4);
    if (mode < 0 || mode > 2) return win::TRUE;
    const auto mask = static_cast<std::uint16_t>(0x03 << shift);
    const auto bits = static_cast<std::uint16_t>(mode ? (mode << shift) : 0);
    o.field->dnd_mode = static_cast<std::uint16_t>((o.field->dnd_mode & ~mask) | bits);
    if (shift)
        OLE_bSetCibleType(o.field->drop_target, mode);
    else
        OLE_bSetSourceType(o.field->drop_target, mode);
    return win::TRUE;
}

// Etat on a window's pane: its plane is loaded at the first request, as a
// resumable call of the running process.
win::BOOL pane_state(CADREAPPEL* f, const PROPOBJET& o, std::uint8_t bits) {
    const int plane = o.kind - genre_objet::Volet;
    if (plane > kPlanMax) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgNumeroPlan, plane);
        return win::TRUE;
    }
    if (!o.window) return win::TRUE;
    auto* call = static_cast<APPELTRAITEMENT*>(cadre_object(f, cadre::CallRecord));
    APPELDIFFERE own{};
    APPELDIFFERE* record = call && call->new_record ? call->new_record : &own;
    const std::int16_t filled = FEN_nEtatPlan(o.window, plane, bits, win::FALSE, 0, record);
    if (filled == pas::Fini) return win::TRUE;
    // Without a running process to come back to, the loading runs to its end here.
    if (record == &own)
        FEN_nAppelleSynchrone(o.window, filled, win::TRUE, &own);
    else
        QRINTERF_bSetStatut(f, kStatutSuite);
    return win::TRUE;
}

} // namespace

win::BOOL PROP_Etat(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    const std::int32_t value = arg_int(f, 4);
    const std::uint8_t bits = PROP_nEtatDepuisLangage(value);
    if (o.kind > genre_objet::Volet) return pane_state(f, o, bits);
    switch (o.kind) {
    case genre_objet::Champ:
        // A tab strip changes the state of its item (none given: its own).
        if (o.field && o.field->type == genre_champ::Onglet && !o.field->owner) {
            ONGLET_nChangeItem(o.field, o.index > 0 ? o.index - 1 : -1, bits, 0);
        } else if (o.field) {
            set_field_state(o.field, bits, o.index);
        }
        break;
    case genre_objet::Groupe:
        each_field(o, [&](CHAMPOBJET* m) { set_field_state(m, bits, -1); });
        break;
    case genre_objet::Conteneur:
        if (o.field) FEN_bSetEtatGroupe(o.field, bits, 0);
        break;
    case genre_objet::Fenetre: {
        if (!o.window) break;
        // The highest of the modes present in the value (none: active).
        int mode = 0;
        for (int m : {16, 8, 4, 2, 1})
            if (value & m) {
                mode = m;
                break;
            }
        FEN_nChangeEtat(f, o.window, mode);
        break;
    }
    default: break;
    }
    return win::TRUE;
}

win::BOOL PROP_Message(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field || !o.field->window) return win::TRUE;
    bool ok = false;
    const std::string text = text_value(f, &ok);
    if (!ok) return win::FALSE;
    const std::uint32_t store = o.field->window->params.texts;
    auto dyn = reinterpret_cast<qxw_entry::DynStr>(FEN_pEntreeDescription("QXQXW_hDllDynStr"));
    if (!store || !dyn) return win::TRUE;
    if (const std::uint16_t id = dyn(store, o.field->message_id, text.c_str())) o.field->message_id = id;
    return win::TRUE;
}

win::BOOL PROP_Ligne(CADREAPPEL* f) { return position_write(f, 0); }
win::BOOL PROP_Colonne(CADREAPPEL* f) { return position_write(f, 1); }
win::BOOL PROP_Largeur(CADREAPPEL* f) { return position_write(f, 2); }
win::BOOL PROP_Hauteur(CADREAPPEL* f) { return position_write(f, 3); }

win::BOOL PROP_Taille(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind == genre_objet::Champ && o.field) CHAMP_bSetTailleTexte(o.field, arg_int(f, 4));
    return win::TRUE;
}

win::BOOL PROP_BorneMin(CADREAPPEL* f) { return bounds_write(f, 0); }
win::BOOL PROP_BorneMax(CADREAPPEL* f) { return bounds_write(f, 1); }
win::BOOL PROP_AvanceRapide(CADREAPPEL* f) { return bounds_write(f, 2); }

win::BOOL PROP_Modifie(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    const bool on = arg_int(f, 4) != 0;
    if (o.field && o.kind >= genre_objet::Champ && o.kind <= genre_objet::Conteneur)
        CHAMP_SetModifie(o.field, on ? win::TRUE : win::FALSE);
    return win::TRUE;
}

win::BOOL PROP_Note(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field) return win::TRUE;
    CHAMPOBJET* field = o.field;
    bool ok = false;
    const std::string text = text_value(f, &ok);
    if (!ok) return win::FALSE;
    MEM_Libere(field->note);
    field->note = nullptr;
    if (field->note_id) {
        const std::uint32_t store = field->window ? field->window->params.texts : 0;
        auto release = reinterpret_cast<qxw_entry::DynLib>(FEN_pEntreeDescription("QXQXW_DllDynLib"));
        if (store && release) release(store, field->note_id);
        field->note_id = 0;
    }
    auto* note = static_cast<char*>(MEM_pAlloue(static_cast<std::uint32_t>(text.size() + 1), 0));
    if (!note) return QRINTERF_bSetStatut(f, kStatutRefus);
    std::memcpy(note, text.c_str(), text.size() + 1);
    field->note = note;
    return win::TRUE;
}

// Couleur and CouleurFond: a colour number (a decimal integer, reading
// stopping at the first other character) kept as the object's colour value
// and applied to the field, or to every member of a group or container.
// The escape sequences of table rows and the selection colours of lists
// go through the list colours, which only tables and lists have.
win::BOOL PROP_Couleur(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (!o.field || o.kind < genre_objet::Champ || o.kind > genre_objet::Conteneur) return win::TRUE;
    bool ok = false;
    const std::string text = text_value(f, &ok);
    if (!ok) return win::FALSE;
    if (!text.empty() && (text[0] == 27 || text[0] == 31)) {
        // Selection colours of lists and combos; escapes change nothing on a
        // field outside a table.
        const bool listed = o.field->type == genre_champ::Liste || o.field->type == genre_champ::Combo;
        if (text[0] == 31 && text.size() > 1 && text[1] == 'B' && listed) return PROP_bNonDisponible(f);
        return win::TRUE;
    }
    const auto value = static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
    o.field->colour_value = value;
    if (o.kind == genre_objet::Champ) return CHAMP_bSetCouleur(o.field, value) ? win::TRUE : win::FALSE;
    each_field(o, [&](CHAMPOBJET* m) {
        m->colour_value = value;
        CHAMP_bSetCouleur(m, value);
    });
    return win::TRUE;
}

// The colour text of a colour number: ESC, 'F' (background) or 'T' (text),
// then 'T' for none (-1), 'S' for the system colour (-2), 'D' for the
// default (-3), else RVB(red,green,blue).
std::string colour_text(bool background, std::int32_t value) {
    std::string t{'\x1b', background ? 'F' : 'T'};
    switch (value) {
    case couleur_langage::Aucune: return t + 'T';
    case couleur_langage::Systeme: return t + 'S';
    case couleur_langage::Defaut: return t + 'D';
    default: {
        const auto rgb = static_cast<std::uint32_t>(value);
        return t + "RVB(" + std::to_string(rgb & 0xFF) + "," + std::to_string((rgb >> 8) & 0xFF) + "," +
               std::to_string((rgb >> 16) & 0xFF) + ")";
    }
    }
}

// CouleurFond: a window's background colour record takes the number as an
// RGB value; a field's background, as for Couleur a number kept as the
// object's value, goes through its caption's colour text.
win::BOOL PROP_CouleurFond(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind == genre_objet::Fenetre) {
        if (!o.window) return win::TRUE;
        o.window->aspect.background = COULEUR_Rgb(static_cast<win::COLORREF>(arg_int(f, 4)));
        if (o.window->handle) win::InvalidateRect(o.window->handle, nullptr, win::TRUE);
        return win::TRUE;
    }
    if (!o.field || o.kind < genre_objet::Champ || o.kind > genre_objet::Conteneur) return win::TRUE;
    bool ok = false;
    const std::string text = text_value(f, &ok);
    if (!ok) return win::FALSE;
    if (!text.empty() && (text[0] == 27 || text[0] == 31)) return win::TRUE;
    const auto value = static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
    const std::string caption = std::string("\x1f" "C") + colour_text(true, value);
    o.field->background_value = value;
    if (o.kind == genre_objet::Champ) return CHAMP_bSetLibelle(o.field, caption.c_str()) ? win::TRUE : win::FALSE;
    each_field(o, [&](CHAMPOBJET* m) {
        m->background_value = value;
        CHAMP_bSetLibelle(m, caption.c_str());
    });
    return win::TRUE;
}

win::BOOL PROP_Curseur(CADREAPPEL* f) { return selection_write(f, false); }
win::BOOL PROP_FinCurseur(CADREAPPEL* f) { return selection_write(f, true); }
win::BOOL PROP_DnDSource(CADREAPPEL* f) { return dnd_write(f, 0); }
win::BOOL PROP_DnDCible(CADREAPPEL* f) { return dnd_write(f, 4); }

win::BOOL PROP_Police(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    const auto font = static_cast<std::uint16_t>(arg_int(f, 4));
    if (o.kind == genre_objet::Champ && o.field) o.field->font_number = font;
    if (o.kind == genre_objet::Groupe || o.kind == genre_objet::Conteneur) {
        if (o.field) o.field->font_number = font;
        each_field(o, [&](CHAMPOBJET* m) { m->font_number = font; });
    }
    return win::TRUE;
}

// MasqueSaisie: the field's input mask, or each member's of a group or
// container until one refuses it (message 140 names the mask and the field).
win::BOOL PROP_MasqueSaisie(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    bool ok = false;
    const std::string text = text_value(f, &ok);
    if (!ok) return win::FALSE;
    bool refused = false;
    each_field(o, [&](CHAMPOBJET* m) {
        if (refused || CHAMP_bSetMasqueSaisie(m, text.c_str())) return;
        refused = true;
        MSG_bErreur(EXE_pGetBibContexte(), kMsgMasqueRefuse, text.c_str(), m->name);
    });
    return win::TRUE;
}

// DeviseAffichage and DeviseMemoire: the currency option of the field's
// control (a euro control takes it), or of each member of a group or
// container; other objects refuse it.
win::BOOL currency_write(CADREAPPEL* f, win::WPARAM option) {
    const PROPOBJET o = PROP_Objet(f);
    if (!o.field || (o.kind != genre_objet::Champ && o.kind != genre_objet::Groupe &&
                     o.kind != genre_objet::Conteneur))
        return win::FALSE;
    const auto value = static_cast<win::LPARAM>(arg_int(f, 4));
    each_field(o, [&](CHAMPOBJET* m) {
        if (const win::HWND h = CHAMP_hGetHwnd(m)) win::SendMessageA(h, kMessageOptionEuro, option, value);
    });
    return win::TRUE;
}

win::BOOL PROP_DeviseAffichage(CADREAPPEL* f) { return currency_write(f, kOptionDeviseAffichage); }
win::BOOL PROP_DeviseMemoire(CADREAPPEL* f) { return currency_write(f, kOptionDeviseMemoire); }

// MenuContextuel: the command id of the window's menu option of that name
// (0 when none) becomes the field's popup command, or each member's; a
// window keeps it on its own sentinel field.
win::BOOL PROP_MenuContextuel(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    bool ok = false;
    const std::string name = text_value(f, &ok);
    if (!ok) return win::FALSE;
    if (o.kind == genre_objet::Fenetre) {
        if (o.window && o.window->fields)
            o.window->fields->popup_command = MENU_nGetIdOption(name.c_str(), o.window->handle);
        return win::TRUE;
    }
    if (!o.field || (o.kind != genre_objet::Champ && o.kind != genre_objet::Groupe &&
                     o.kind != genre_objet::Conteneur))
        return win::FALSE;
    each_field(o, [&](CHAMPOBJET* m) {
        m->popup_command = m->window ? MENU_nGetIdOption(name.c_str(), m->window->handle) : 0;
    });
    return win::TRUE;
}

win::BOOL PROP_Nouveau(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind == genre_objet::Champ && o.field && o.field->type == genre_champ::Tableau)
        return PROP_bNonDisponible(f);
    return win::TRUE;
}

win::BOOL PROP_Libelle(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind == genre_objet::Fenetre) {
        if (!o.window) return win::TRUE;
        bool ok = false;
        const std::string text = text_value(f, &ok);
        if (!ok) return win::FALSE;
        FEN_bSetTitre(o.window, text.c_str());
        return win::TRUE;
    }
    if (o.kind != genre_objet::Champ || !o.field) return win::TRUE;
    bool ok = false;
    const std::string text = text_value(f, &ok);
    if (!ok) return win::FALSE;
    // A tab strip's items have their own captions.
    if (o.field->type == genre_champ::Onglet)
        ONGLET_MesureItems(o.field, o.index - 1, text.c_str());
    else
        CHAMP_bSetLibelle(o.field, text.c_str());
    return win::TRUE;
}

// Bulle: the field's tooltip text (80 characters at most), the tooltips
// attached to its window and the window's children. A tab strip's items
// have their own (the strip's when no item is given).
win::BOOL PROP_Bulle(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    if (o.kind != genre_objet::Champ || !o.field) return win::TRUE;
    bool ok = false;
    const std::string text = text_value(f, &ok);
    if (!ok) return win::FALSE;
    if (o.field->type == genre_champ::Onglet) ONGLET_SetItemSurvole(o.field, o.index - 1);
    BULLE_SetTexte(o.field, text.c_str());
    if (o.field->window && o.field->window->handle) BULLE_bAttacheFenetre(BULLE_pGetEtat(), o.field->window->handle);
    return win::TRUE;
}

// CurseurSouris: a cursor number or a cursor file; nothing changes when
// none loads.
win::BOOL PROP_CurseurSouris(CADREAPPEL* f) {
    const PROPOBJET o = PROP_Objet(f);
    const bool field = o.kind == genre_objet::Champ && o.field;
    const bool window = o.kind == genre_objet::Fenetre && o.window;
    if (!field && !window) return win::TRUE;
    bool ok = false;
    const std::string text = text_value(f, &ok);
    if (!ok) return win::FALSE;
    win::BOOL shared = win::FALSE;
    const win::HCURSOR cursor = CHAMP_hChargeCurseur(text.c_str(), 0, &shared);
    if (!cursor) return win::TRUE;
    if (field)
        CHAMP_vSetCurseurSouris(o.field, cursor, shared);
    else
        FEN_hSetCurseur(o.window, cursor, shared);
    return win::TRUE;
}

win::BOOL PROP_SansEffet(CADREAPPEL*) { return win::TRUE; }

} // namespace qx
