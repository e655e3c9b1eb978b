#include "fields/euro_field.h"
#include "fields/field_factory.h"

#include "fields/display_formats.h"
#include "fields/field_geometry.h"

#include "fields/field_creators.h"
#include "fields/field_parameters.h"
#include "fields/window_field_tables.h"
#include "fields/image_lists.h"
#include "fields/intl_settings.h"
#include "fields/pending.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "functions/pending.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "links/pending.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/field_names.h"
#include "windows/object_names.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

constexpr std::int16_t kTypeFenetre = 1, kTypeFenetreBis = 26, kTypeSaisie = 3, kTypeBarreMessage = 18,
                       kTypeTable = 20, kTypeFinTable = 21, kTypeOnglet = 23, kTypeArbre = 28, kTypeSpin = 29,
                       kTypePotar = 30, kTypeOmbre = 31;

// The creators of the field engine's own description types; null for the
// types without one (6, 7, 12, 14, 16, 22, 25, 27) and for those of other
// owners, dispatched below.
CreateurGenre createur(std::int16_t type) {
    switch (type) {
    case 2: return CHAMP_pCreeLibelle;
    case 3: return CHAMP_pCreeSaisie;
    case 4: return CHAMP_pCreeSelecteur;
    case 5: return CHAMP_pCreeInterrupteur;
    case 8: return CHAMP_pCreeBouton;
    case 9: return CHAMP_pCreeAscenseur;
    case 10: return CHAMP_pCreeListe;
    case 11: return CHAMP_pCreeCombo;
    case 13: return CHAMP_pCreeType13;
    case 15: return CHAMP_pCreeImage;
    case 17: return CHAMP_pCreeGroupeIcones;
    case 18: return CHAMP_pCreeBarreMessage;
    case 19: return CHAMP_pCreeBarreIcones;
    case 24: return CHAMP_pCreeOCX;
    default: return nullptr;
    }
}

CHAMPOBJET* run_creator(std::int16_t type, FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d,
                        const GABARITCHAMP* g) {
    switch (type) {
    case kTypeTable: return TABLE_pCreeChampTable(w, at, d, g);
    case kTypeFinTable: return TABLE_bCreeTable(w, 0);
    case kTypeOnglet: return ONGLET_pCreeChamp(w, at, d, g);
    case kTypeArbre: return ARBRE_pCreeChamp(w, at, d, g);
    case kTypeSpin: return CHAMP_pCreeChamp29(w, at, d, g);
    case kTypePotar: return POTAR_pCreeChamp(w, at, d, g);
    case kTypeOmbre: return CHAMP_pCreeOmbreFloue(w, at, d, g);
    default: break;
    }
    const CreateurGenre create = createur(type);
    return create ? create(w, at, d, g) : nullptr;
}

win::BOOL est_euro(const std::uint8_t* d) {
    return (bytes::get_u16(d, descsaisie::Style) & descsaisie::style::Euro) ? win::TRUE : win::FALSE;
}

// Unlinks the field from a ring and puts it back just after `after`.
void move_after(CHAMPOBJET* f, CHAMPOBJET* after, CHAMPOBJET* CHAMPOBJET::* next,
                CHAMPOBJET* CHAMPOBJET::* previous) {
    if (after == f || !(f->*next) || !(after->*next)) return;
    (f->*previous)->*next = f->*next;
    (f->*next)->*previous = f->*previous;
    f->*next = after->*next;
    f->*previous = after;
    (after->*next)->*previous = f;
    after->*next = f;
}

// The field the record names as the one before it in the tab order; the
// window's sentinel when the name is empty or names no field.
CHAMPOBJET* field_before(FENCONTEXTE* w, const char* reference) {
    char name[sizeof PARAMCHAMP::previous_field];
    std::strncpy(name, reference, sizeof name - 1);
    name[sizeof name - 1] = 0;
    char window_name[262];
    std::uint16_t indices[kNbIndices];
    if (!name[0] || !ARBOR_bDecoupeNomObjet(name, window_name, indices, kNbIndices)) return w->fields;
    int count = 0;
    CHAMPOBJET* f = FEN_pChercheChamp(w, name, &count);
    if (!f) return w->fields;
    const int index = indices[0] == kIndiceAbsent ? 0 : indices[0] > 0 ? indices[0] - 1 : 0;
    return CHAMP_pGetOccurrence(f, index);
}

// The creation parameters become the field's own; its name enters the
// window's name table, its control window a drop target, and it takes its
// place in the tab order.
CHAMPOBJET* adopt_parameters(FENCONTEXTE* w, CHAMPOBJET* f, const PARAMCHAMP* p) {
    auto* own = static_cast<PARAMCHAMP*>(MEM_pAlloue(sizeof(PARAMCHAMP), gmem::MoveableZero));
    if (!own) return nullptr;
    std::memcpy(own, p, sizeof *own);
    MEM_Libere(f->parameters);
    f->parameters = own;
    // The event processes become the field's own: the process runs read them
    // from the field object.
    std::memcpy(f->processes, p->processes, sizeof f->processes);
    std::strncpy(f->name, p->name, kLongueurNomChamp);
    f->name[kLongueurNomChamp] = 0;
    if (!FEN_bAjouteNomChamp(f)) return nullptr;
    if (f->type != genre_champ::Tableau && OLEX_bModuleCharge() && !f->drop_target && !FEN_bEstCree(w))
        f->drop_target = OLE_pRegisterWnd(f->type, CHAMP_hGetHwnd(f), reinterpret_cast<void*>(&CHAMP_vSetProcDnD),
                                         w->registered_name, f->name);
    if ((w->state & etat::PlacementParNom) && !f->column) {
        CHAMPOBJET* after = field_before(w, p->previous_field);
        move_after(f, after, &CHAMPOBJET::next, &CHAMPOBJET::previous);
        move_after(f, after, &CHAMPOBJET::creation_next, &CHAMPOBJET::creation_previous);
    }
    return f;
}

} // namespace

void FEN_vSelectionEnDessous(FENCONTEXTE* w) {
    const LISTEBARRES& bars = w->message_bars;
    if (!bars.items || bars.last == 0xFFFF || bars.last >= bars.count) return;
    win::SetWindowPos(bars.items[bars.last]->main_window, win::HWND_BOTTOM, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

const char* EURO_pszMasqueDefaut() {
    static char mask[] = "99999999999999999,999999";
    mask[17] = MASQUE_rIntl().decimal_separator;
    return mask;
}

CHAMPOBJET* CHAMP_pCree(FENCONTEXTE* w, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                        std::int16_t type, void* description, const void* geometry, const void* parameters) {
    if (type == kTypeFenetre || type == kTypeFenetreBis) return nullptr;
    if (!w) w = FEN_pGetCouranteValide(FEN_pTable());
    if (!w || type < 1 || type > 31) return nullptr;
    auto* d = static_cast<std::uint8_t*>(description);
    const auto* g = static_cast<const GABARITCHAMP*>(geometry);
    const auto* p = static_cast<const PARAMCHAMP*>(parameters);

    // A field placed on a tab strip is created hidden: the strip shows the
    // fields of its current item.
    if (p) w->fields_hidden = ONGLET_nVerifieNomItem(w, p->tab_name, p->pane_name) != 0;
    if (g && g->kind) {
        if (g->width > 0) width = g->width;
        if (g->height > 0) height = g->height;
    }
    POSCHAMP at{x, y, width, height};

    // A euro edit takes the default numeric mask; its own goes to the euro
    // field.
    const bool euro = type == kTypeSaisie && d && est_euro(d);
    const char* euro_mask = "";
    if (euro) {
        if (const char* own = win::arena::ptr_as<const char>(bytes::get_u32(d, descsaisie::Masque))) euro_mask = own;
        bytes::put_u32(d, descsaisie::Masque, win::arena::slot_of(EURO_pszMasqueDefaut()));
    }

    CHAMPOBJET* f = run_creator(type, w, &at, d, g);
    if (!f) return nullptr;
    CHAMP_vNoteCouleursDefaut(f);

    if (type != kTypeBarreMessage) FEN_vSelectionEnDessous(w);

    if (euro && f->column) {
        win::HWND support = win::CreateWindowExA(0, "EDIT", "", win::WS_CHILD, 1, 1, 1, 1, w->handle, 0,
                                                 w->instance, nullptr);
        if (!support) {
            // A euro column without its support window cannot convert: the
            // field is not made, as for any other child window that fails.
            win::MessageBoxA(0, "EURO Support Window NOT created.", "PROBLEM", win::MB_OK);
            return nullptr;
        }
        f->handle = f->main_window = support;
        EURO_pCreeChampEuro(support, euro_mask);
    } else if (euro && f->handle && EURO_pCreeChampEuro(f->handle, euro_mask)) {
        // A euro edit's own control converts its amounts.
        f->euro_control = f->handle;
    }

    if (f->type == genre_champ::Saisie) f->display_type = CHAMP_nTypeAffichage(p ? p->kind : 0);
    if (p && !adopt_parameters(w, f, p)) return nullptr;
    return f;
}

} // namespace qx
