// Menus of run-time windows (menus.h).
#include "windows/menus.h"

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "foundation/text_utils.h"
#include "layer/bytes.h"
#include "win/lstr.h"
#include "win/menu.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/event_hooks.h"
#include "windows/pending.h"
#include "windows/window.h"
#include "windows/window_loading.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

namespace e = qxw_entry;

// Builds the native menus of run-time windows from description records and owns the tree behind
// them. One static table chains a MENUFEN per window, which holds menu objects (id 0 is the bar),
// which hold options and their children. MENU_bConstruitMenu creates the menu, then passes each
// record to create_option, which appends the native item and links the option.
// MENU_nPositionOption turns an option into its present native position, on which showing,
// changing and greying rely. Ids enter the shared registry when menus and options are made and
// leave it in MENU_bDetruitMenusFenetre.
constexpr std::size_t kLongueurLibelle = 200;
constexpr std::uint32_t kMsgAffichage = 29, kMsgAjout = 30, kMsgCreation = 49;

MENUTABLE table{};
bool table_used = false;
// The message context given at start-up; the instance's when none was.
BIBCONTEXTE* message_context = nullptr;

// The result is null when the library lacks the entry, so it has to be tested before the call.
template <class F> F entry(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

BIBCONTEXTE* messages() {
    return message_context ? message_context : EXE_pGetBibContexte();
}

// An empty text still gets its own one-byte block; only a null text or a failed allocation gives
// null. The caller owns the copy and frees it with MEM_Libere.
char* copy(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    auto* p = static_cast<char*>(MEM_pAlloue(static_cast<std::uint32_t>(n + 1), gmem::MoveableZero));
    if (p) std::memcpy(p, text, n + 1);
    return p;
}

// Must stay the same test as in menu_options.cpp: positions are counted with this one and items
// inserted or removed with the other.
bool visible(const MENUOPTION* o) {
    return !(o->state & etat_option::Invisible) && o->shown_here;
}

// The id registry the command ids and pop-up ids are held in.
IDREGISTRE* ids() {
    return EVT_pGetRegistreIds();
}

MENUOPTION* find_id(MENUOPTION* o, std::uint16_t value, bool by_id) {
    for (; o; o = o->next) {
        // By id, options whose command id is 0 are skipped, so separators cannot match. By number,
        // 0 is a value like the others.
        if ((by_id ? o->command_id : o->number) == value && (by_id ? o->command_id != 0 : true)) return o;
        if (o->state & etat_option::SousMenu)
            if (MENUOPTION* found = find_id(o->first_child, value, by_id)) return found;
    }
    return nullptr;
}

// The creation request of an option.
struct DEMANDEOPTION {
    win::HWND window;
    // Either the id of a menu object or the command id of an option already made; create_option
    // looks among the menu objects first.
    std::uint16_t parent;
    // The texts are only borrowed: create_option copies them, so buffers on the caller's stack are
    // enough.
    const char *caption, *help, *image;
    const char* name;
    std::uint16_t state, number, code;
    const char* window_list;
    std::uint16_t window_list_menu;
};

void draw_all(MENUOPTION* o);

std::uint16_t create_option(MENUTABLE* t, const DEMANDEOPTION& q) {
    // Reports the error and gives 0, the same value a separator returns, so a caller cannot tell
    // the two apart by the result.
    const auto fail = [&] {
        MSG_bErreur(messages(), kMsgAjout, q.caption ? q.caption : "", unsigned(q.parent), unsigned(q.window));
        return std::uint16_t{0};
    };
    MENUFEN* mf = MENU_pGetMenuFenetre(t, q.window);
    if (!mf) return fail();
    auto* o = static_cast<MENUOPTION*>(MEM_pAlloue(sizeof(MENUOPTION), gmem::MoveableZero));
    if (!o) return fail();
    o->command_id = o->number = q.number;
    o->state = q.state;
    o->code = q.code;
    o->window_list_menu = q.window_list_menu;
    // An option tied to windows starts without a native item; MENU_vFiltreFenetre shows it once
    // one of its windows is named.
    o->shown_here = !q.window_list || !q.window_list[0];
    o->image_index = -1;
    UTIL_vCopieTexteBorne(o->name, sizeof o->name, q.name ? q.name : "", descmenu::TailleNom);

    MENUOBJET* holder = nullptr;
    for (MENUOBJET* m = mf->first; m; m = m->next)
        if (m->id == q.parent) holder = m;
    if (holder) {
        o->container = holder->menu;
    } else {
        MENUOPTION* parent = nullptr;
        for (MENUOBJET* m = mf->first; m && !parent; m = m->next) parent = find_id(m->first, q.parent, true);
        if (!parent) {
            MEM_Libere(o);
            return fail();
        }
        // The first child turns a plain option into a pop-up, so records need no mark for it and
        // the sub-menu exists only once something goes into it.
        if (!parent->submenu) {
            parent->state |= etat_option::SousMenu;
            parent->submenu = win::CreateMenu();
            // A visible parent already has a plain item, still reachable by its command, which is
            // changed into a pop-up. A hidden parent has none; it gets the sub-menu when
            // MENU_vAfficheOption inserts it.
            if (visible(parent) &&
                !win::ModifyMenuA(parent->container, parent->command_id,
                                  win::MF_BYCOMMAND | (parent->state & ~etat_option::Invisible),
                                  static_cast<win::UINT_PTR>(parent->submenu),
                                  (parent->state & etat_option::Dessine) ? reinterpret_cast<const char*>(parent)
                                                                         : parent->caption)) {
                MEM_Libere(o);
                return fail();
            }
        }
        o->parent = parent;
        o->container = parent->submenu;
    }
    // An option without caption (a separator) has no command id.
    if (q.caption && q.caption[0]) {
        o->caption = copy(q.caption);
    } else {
        o->command_id = 0;
    }
    o->help = copy(q.help ? q.help : "");
    // Null, not empty, when there is no image: the drawing code and the test further down take a
    // non-null pointer to mean an image.
    o->image = q.image && q.image[0] ? copy(q.image) : nullptr;
    o->window_list = copy(q.window_list ? q.window_list : "");
    // Appending at the end agrees with linking the option last below; the native order and the
    // list order must match for positions to be right.
    if (visible(o)) {
        if (t->image_flag) o->state |= etat_option::Dessine;
        const win::UINT flags = o->state & ~etat_option::Invisible;
        if (!win::AppendMenuA(o->container, flags, o->command_id,
                              (o->state & etat_option::Dessine) ? reinterpret_cast<const char*>(o) : o->caption)) {
            // The option is not linked yet at this point, so freeing it leaves no pointer to it in
            // the tree.
            MEM_Libere(o->caption), MEM_Libere(o->help), MEM_Libere(o->image), MEM_Libere(o->window_list);
            MEM_Libere(o);
            return fail();
        }
    }
    // Linked last among its siblings.
    if (o->parent) {
        MENUOPTION* p = o->parent;
        o->previous = p->last_child;
        if (p->last_child) p->last_child->next = o;
        else p->first_child = o;
        p->last_child = o;
    } else {
        if (holder->last) {
            o->previous = holder->last;
            holder->last->next = o;
        } else {
            // The mark says that previous leads to the menu object and not to another option.
            // MENU_nPositionOption stops its walk back on it.
            o->first = 1;
            o->previous = holder;
            holder->first = o;
        }
        holder->last = o;
    }
    // Done after the last failure exit, so no failed option leaves its id in the registry.
    if (o->command_id) EVT_nAjouteId(ids(), o->command_id, 0, 0);
    // The first option with an image makes its whole menu drawn by the
    // runtime, and every option made after it in this build.
    if (o->image && !t->image_flag) {
        t->image_flag = 1;
        const MENUOPTION* top = o;
        while (top->parent) top = top->parent;
        for (MENUOBJET* m = mf->first; m; m = m->next)
            if (m->menu == top->container) {
                // The new option was appended before the flag was set, so it is converted here
                // together with the earlier ones. Later options take the flag when they are
                // appended.
                m->owner_drawn = 1;
                draw_all(m->first);
            }
    }
    return o->command_id;
}

// Every option from this one on, children included, drawn by the runtime.
void draw_all(MENUOPTION* o) {
    for (; o; o = o->next) {
        // For a visible option this replaces the item's text with the option's address; a hidden
        // one just keeps the bit for its insertion.
        MENU_SetEtatOption(o, static_cast<std::uint16_t>(o->state | etat_option::Dessine));
        draw_all(o->first_child);
    }
}

void free_options(MENUOPTION* o) {
    while (o) {
        // The next option is read before this one is freed. Children go first, then the sub-menu
        // that held their items; the menu holding this option's own item is left to the caller.
        MENUOPTION* next = o->next;
        free_options(o->first_child);
        if (o->submenu) win::DestroyMenu(o->submenu);
        MEM_Libere(o->caption), MEM_Libere(o->help), MEM_Libere(o->image), MEM_Libere(o->window_list);
        if (o->command_id) EVT_bSupprimeId(ids(), o->command_id);
        MEM_Libere(o);
        o = next;
    }
}

// "\t" and "\a" in a caption become a tab and the right-align mark (8).
void unescape(char* text) {
    // Works in place: two characters become one, so the writing position cannot overtake the
    // reading one. An eight-character "Open\tF3" ends with seven; other backslashes stay as they
    // are.
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (in[0] == '\\' && (in[1] == 't' || in[1] == 'a')) {
            *out++ = in[1] == 't' ? '\t' : '\b';
            ++in;
        } else {
            *out++ = *in;
        }
    }
    *out = 0;
}

// An item of the menu at the position is the option's: its command, or for a
// pop-up its sub-menu.
bool item_is(win::HMENU menu, int position, const MENUOPTION* o) {
    // A position outside the menu is simply no match, which lets MENU_nPositionOption test one
    // place beyond its count. An option with neither sub-menu nor command id is not recognised.
    if (position < 0 || position >= win::GetMenuItemCount(menu)) return false;
    if (o->submenu) return win::GetSubMenu(menu, position) == o->submenu;
    return o->command_id && win::GetMenuItemID(menu, position) == o->command_id;
}

// TRUE when a pop-up at position 0 of the menu belongs to none of the
// options (the system menu of a maximised MDI child in front of the bar).
bool foreign_popup_first(win::HMENU menu, const MENUOPTION* first) {
    const win::HMENU front = win::GetSubMenu(menu, 0);
    if (!front) return false;
    for (const MENUOPTION* s = first; s; s = s->next)
        if (s->submenu == front) return false;
    return true;
}

} // namespace

// Has to run before any menu is built: it resets the links of the table without freeing what they
// lead to.
void MENU_vInitTable(BIBCONTEXTE* context) {
    table = MENUTABLE{};
    table_used = false;
    message_context = context;
}

MENUTABLE* MENU_pGetMenuCourant() {
    return &table;
}

MENUFEN* MENU_pGetMenuFenetre(MENUTABLE* t, win::HWND window) {
    for (MENUFEN* f = t ? t->first : nullptr; f; f = f->next)
        if (f->window == window) return f;
    return nullptr;
}

// Gives the id of the new menu, 0 for a bar, or -1 on failure; test the result for being negative,
// not for zero.
int MENU_nCreeMenu(MENUTABLE* t, win::HWND window, win::BOOL bar) {
    MENUFEN* mf = MENU_pGetMenuFenetre(t, window);
    bool fresh = false;
    if (!mf) {
        mf = static_cast<MENUFEN*>(MEM_pAlloue(sizeof(MENUFEN), gmem::MoveableZero));
        if (!mf) return -1;
        mf->window = window;
        fresh = true;
    }
    const auto refuse = [&] {
        // A new window record is linked into the table only after everything has succeeded, so it
        // can be freed here without unlinking.
        if (fresh) MEM_Libere(mf);
        return -1;
    };
    if (bar)
        for (MENUOBJET* m = mf->first; m; m = m->next)
            if (m->id == 0) return refuse();
    // Pop-ups take a free number from the registry that also holds the command ids, so the two
    // kinds do not share a value when it is assigned.
    const std::uint16_t id = bar ? 0 : static_cast<std::uint16_t>(EVT_nPremierIdLibre(ids()));
    auto* m = static_cast<MENUOBJET*>(MEM_pAlloue(sizeof(MENUOBJET), gmem::MoveableZero));
    if (!m) return refuse();
    m->id = id;
    m->menu = bar ? win::CreateMenu() : win::CreatePopupMenu();
    // A bar that cannot be attached belongs to nobody, so it is destroyed here; an attached one
    // goes with MENU_bDetruitMenusFenetre.
    if (!m->menu || (bar && !win::SetMenu(window, m->menu))) {
        if (m->menu) win::DestroyMenu(m->menu);
        MEM_Libere(m);
        return refuse();
    }
    if (!bar) EVT_nAjouteId(ids(), id, 0, 0);
    if (fresh) {
        if (t->last) t->last->next = mf;
        else t->first = mf;
        t->last = mf;
    }
    m->previous = mf->last;
    if (mf->last) mf->last->next = m;
    else mf->first = m;
    mf->last = m;
    return id;
}

win::BOOL MENU_bConstruitMenu(std::uint32_t store, std::uint16_t number, win::HWND window, int popup) {
    if (!store) return win::FALSE;
    if (!table_used) {
        table_used = true;
        table.first = table.last = nullptr;
    }
    // Reset for each build, so an image in one menu does not make the next menu owner-drawn.
    table.image_flag = 0;
    const int root = MENU_nCreeMenu(&table, window, popup ? win::FALSE : win::TRUE);
    if (root < 0) {
        MSG_bErreur(messages(), kMsgCreation, unsigned(window));
        return win::FALSE;
    }
    auto get = entry<e::GetObj>("QXQXW_pGetObj");
    auto length = entry<e::GetLng>("QXQXW_dwDllDynGetLng");
    // Without these entries the menu stays in place, empty, and the call still succeeds.
    if (!get || !length) return win::TRUE;
    const std::uint32_t count = length(store, number) / descmenu::Taille;
    const std::uint32_t texts = FEN_dwStockTextes();
    // The command id of the option last made at each level.
    std::uint16_t last_at[256] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        // The object may move while options are made: fetched again each time.
        auto* records = static_cast<std::uint8_t*>(get(store, number));
        if (!records) break;
        std::uint8_t* rec = records + i * descmenu::Taille;
        const std::uint8_t level = rec[descmenu::Niveau];
        DEMANDEOPTION q{};
        q.window = window;
        // The parent is the option last made one level up. For levels 0, 1, 1, 0 the second and
        // third records go under the first, and the fourth goes back to the menu itself.
        q.parent = level == 0 ? static_cast<std::uint16_t>(root) : last_at[level - 1];
        q.number = bytes::get_u16(rec, descmenu::Numero);
        q.code = bytes::get_u16(rec, descmenu::Code);
        q.window_list_menu = bytes::get_u16(rec, descmenu::MarqueListe);
        char name[descmenu::TailleNom + 1];
        UTIL_vCopieTexteBorne(name, sizeof name, reinterpret_cast<const char*>(rec + descmenu::Nom),
                              descmenu::TailleNom);
        q.name = name;
        char caption[kLongueurLibelle + 1] = {};
        const char* help = "";
        const bool separator = bytes::get_u16(rec, descmenu::Separateur) != 0;
        if (separator) {
            q.state = etat_option::Separateur;
        } else {
            if (const std::uint16_t text = bytes::get_u16(rec, descmenu::Libelle))
                UTIL_vCopieTexteBorne(caption, sizeof caption, FEN_pszPremierTexte(texts, text), kLongueurLibelle);
            unescape(caption);
            // The part after the colon is the help text: "Open:Opens a file" shows "Open". The
            // help pointer stays inside the caption buffer, which lives until create_option has
            // copied it.
            if (char* colon = std::strchr(caption, ':')) {
                *colon = 0;
                help = colon + 1;
            }
            const std::int16_t display = bytes::get_i16(rec, descmenu::Affichage);
            // Display 1 hides the option, 2 and 3 both grey it, and other values leave it normal.
            if (display == 1) q.state |= etat_option::Invisible;
            if (display == 2 || display == 3) q.state |= etat_option::Grise;
            if (bytes::get_u16(rec, descmenu::Coche)) q.state |= etat_option::Coche;
        }
        q.caption = caption;
        q.help = help;
        char image[261] = {}, list[261] = {};
        if (const std::uint16_t text = bytes::get_u16(rec, descmenu::Image))
            UTIL_vCopieTexteBorne(image, sizeof image, FEN_pszPremierTexte(texts, text), sizeof image - 1);
        if (const std::uint16_t text = bytes::get_u16(rec, descmenu::ListeFenetres))
            UTIL_vCopieTexteBorne(list, sizeof list, FEN_pszPremierTexte(texts, text), sizeof list - 1);
        q.image = image;
        q.window_list = list;
        const std::uint16_t id = create_option(&table, q);
        // Separators and failed options are not recorded, so a deeper record after a separator
        // still goes under the last real option of the level above.
        if (!separator && id) {
            last_at[level] = id;
            // The records are fetched once more because they may have moved during create_option.
            // The id is written back into the option's own record.
            if (auto* again = static_cast<std::uint8_t*>(get(store, number)))
                bytes::put_u16(again + i * descmenu::Taille, descmenu::Id, id);
        }
    }
    return win::TRUE;
}

MENUOPTION* MENU_pGetOptionId(MENUOBJET* objects, std::uint16_t value, win::BOOL by_id) {
    for (MENUOBJET* m = objects; m; m = m->next)
        if (MENUOPTION* o = find_id(m->first, value, by_id != 0)) return o;
    return nullptr;
}

MENUOPTION* MENU_pChercheOption(MENUOPTION* o, const char* name, std::uint16_t number) {
    for (; o; o = o->next) {
        // A number other than 0 decides alone and the name is ignored; with 0, names are compared
        // without regard to case. A null name with number 0 finds nothing.
        if (number ? o->number == number : (name && win::lstrcmpiA(o->name, name) == 0)) return o;
        if (MENUOPTION* found = MENU_pChercheOption(o->first_child, name, number)) return found;
    }
    return nullptr;
}

int MENU_nPositionOption(const MENUOPTION* o) {
    // The first sibling: the parent's first child, or the option of a menu
    // object marked first.
    const MENUOPTION* first = o;
    // For a child the parent gives the first sibling directly. At the top level the walk goes back
    // until the marked option, whose previous is a menu object and must not be read as an option.
    if (o->parent) first = o->parent->first_child;
    else
        while (!first->first && first->previous) first = static_cast<const MENUOPTION*>(first->previous);
    int position = 0;
    // Only visible siblings before the option count, as hidden ones have no item: with the second
    // of four hidden, the fourth is at 2. For a hidden option this is the place where it would be
    // inserted.
    for (const MENUOPTION* s = first; s && s != o; s = s->next) position += visible(s) ? 1 : 0;
    // Windows puts the system menu of a maximised MDI child in front of the
    // frame's bar: the items then sit one place further.
    const MENUOPTION* next = o;
    while (next && !visible(next)) next = next->next;
    // The first visible option from here on shows whether the count is right. If it is counted at
    // 1 but found at 2, a foreign item stands in front and the position moves up by one.
    if (next) {
        if (!item_is(o->container, position, next) && item_is(o->container, position + 1, next)) ++position;
    } else if (foreign_popup_first(o->container, first)) {
        ++position;
    }
    return position;
}

int MENU_nPositionMenuFenetres(MENUTABLE* t, win::HWND window) {
    MENUFEN* mf = MENU_pGetMenuFenetre(t, window);
    // The first top-level option marked as window list decides alone: when it is hidden the answer
    // is -1, even if a later one is marked too.
    for (MENUOBJET* m = mf ? mf->first : nullptr; m; m = m->next)
        for (MENUOPTION* o = m->first; o; o = o->next)
            if (o->window_list_menu) return visible(o) ? MENU_nPositionOption(o) : -1;
    return -1;
}

win::BOOL MENU_bContientOption(const MENUFEN* mf, const MENUOPTION* o) {
    // True only for an option placed directly in one of the window's menu objects; an option
    // inside a sub-menu has that sub-menu as its container.
    for (const MENUOBJET* m = mf ? mf->first : nullptr; m && o; m = m->next)
        if (m->menu == o->container) return win::TRUE;
    return win::FALSE;
}

std::int16_t MENU_nChangeLibelle(FENCONTEXTE* w, std::uint16_t number, const char* text) {
    MENUFEN* mf = w && w->handle ? MENU_pGetMenuFenetre(&table, w->handle) : nullptr;
    if (!mf) return libelle_menu::SansMenu;
    // Looks for the number from the description, not the command id. Success returns this same
    // number, and the refusals return libelle_menu values.
    MENUOPTION* o = MENU_pGetOptionId(mf->first, number, win::FALSE);
    if (!o) return libelle_menu::SansOption;
    if (o->state & etat_option::Separateur) return libelle_menu::Separateur;
    // The caption ends at the first colon that no backslash protects; a
    // protected colon stays without its backslash.
    std::string caption;
    const char* help = "";
    for (const char* p = text ? text : ""; *p; ++p) {
        // The text A\:B:C gives the caption "A:B" and the help "C".
        if (p[0] == '\\' && p[1] == ':') {
            caption += ':';
            ++p;
        } else if (*p == ':') {
            help = p + 1;
            break;
        } else {
            caption += *p;
        }
    }
    char* new_caption = copy(caption.c_str());
    char* new_help = copy(help);
    // Both copies exist before the old texts are freed, so a failed allocation leaves the option
    // as it was.
    if (!new_caption || !new_help) {
        MEM_Libere(new_caption), MEM_Libere(new_help);
        return libelle_menu::SansOption;
    }
    MEM_Libere(o->caption), MEM_Libere(o->help);
    o->caption = new_caption;
    o->help = new_help;
    // Passing the unchanged state makes a visible item take the new caption, since Windows does
    // not see a change in o->caption by itself.
    MENU_SetEtatOption(o, o->state);
    if (MENU_bContientOption(mf, o)) win::DrawMenuBar(w->handle);
    return static_cast<std::int16_t>(number);
}

win::HMENU MENU_hGetSousMenu(const char* caption, win::HWND window) {
    MENUFEN* mf = MENU_pGetMenuFenetre(&table, window);
    // Only options directly in the menu objects are compared, without regard to case. The first
    // match ends the search, and gives 0 when it has no sub-menu.
    for (MENUOBJET* m = mf ? mf->first : nullptr; m && caption; m = m->next)
        for (MENUOPTION* o = m->first; o; o = o->next)
            if (o->caption && win::lstrcmpiA(o->caption, caption) == 0) return o->submenu;
    return 0;
}

std::int16_t MENU_nAffichePopup(MENUTABLE* t, win::HWND window, std::uint16_t id, std::uint16_t flags, int x,
                                int y) {
    MENUFEN* mf = MENU_pGetMenuFenetre(t, window);
    MENUOBJET* m = mf ? mf->first : nullptr;
    while (m && m->id != id) m = m->next;
    const auto fail = [&] {
        MSG_bErreur(messages(), kMsgAffichage, unsigned(id), unsigned(window));
        return std::int16_t{0};
    };
    if (!m) return fail();
    // Id 0 is the bar, which is not popped up: bit 0 of the flags greys its items, and a clear bit
    // enables them again.
    if (id == 0) {
        m->greyed = flags & 1;
        for (MENUOPTION* o = m->first; o; o = o->next) {
            // Options greyed on their own account are passed over, so enabling the bar does not
            // enable them too. Hidden ones have no item to change.
            if (!visible(o) || (o->state & etat_option::Grise)) continue;
            win::EnableMenuItem(m->menu, static_cast<win::UINT>(MENU_nPositionOption(o)),
                                win::MF_BYPOSITION | (m->greyed ? win::MF_GRAYED : win::MF_ENABLED));
        }
        win::DrawMenuBar(window);
        return 1;
    }
    m->x = static_cast<std::int16_t>(x);
    m->y = static_cast<std::int16_t>(y);
    // Here bit 0 means that only the place is remembered and nothing is shown yet.
    if (flags & 1) return 1;
    win::POINT p{x, y};
    // The point is relative to the client area, while TrackPopupMenu expects screen coordinates.
    win::ClientToScreen(window, &p);
    if (!win::TrackPopupMenu(m->menu, 0, p.x, p.y, 0, window, nullptr)) return fail();
    return 1;
}

std::int16_t MENU_nAfficheBarre(win::HWND window) {
    // With flags at 0 this enables the bar's items again and redraws the bar.
    return MENU_nAffichePopup(&table, window, 0, 0, 0, 0);
}

win::BOOL MENU_bDetruitMenusFenetre(win::HWND window) {
    MENUFEN* mf = MENU_pGetMenuFenetre(&table, window);
    if (!mf) return win::TRUE;
    MENUFEN* before = nullptr;
    // The window records are linked forward only, so the one before is searched from the start. It
    // also becomes the table's last when the removed record was at the end.
    for (MENUFEN* f = table.first; f && f != mf; f = f->next) before = f;
    if (before) before->next = mf->next;
    else table.first = mf->next;
    if (table.last == mf) table.last = before;
    for (MENUOBJET* m = mf->first; m;) {
        MENUOBJET* next = m->next;
        free_options(m->first);
        win::DestroyMenu(m->menu);
        // The window may already be gone when its menus are destroyed; only a living one has its
        // bar detached.
        if (m->id == 0 && win::IsWindow(window)) win::SetMenu(window, 0);
        // The bar's id 0 was not entered in the registry by MENU_nCreeMenu, so only pop-up ids are
        // withdrawn.
        if (m->id) EVT_bSupprimeId(ids(), m->id);
        MEM_Libere(m);
        m = next;
    }
    MEM_Libere(mf);
    return win::TRUE;
}

} // namespace qx
