/*
 * Creates the child windows of fields and puts the runtime's own procedures in front of the
 * standard ones. One static table gives each class index its window class, its subclass procedure
 * and a slot; the first window created for a slot leaves its original procedure there, and later
 * windows reuse it. Subclass procedures can then pass messages on through the functions that call
 * the standard procedure. CHAMP_bInitClasses must run before the first creation, since it fills in
 * some class names, and not while controls are alive, since it empties the slots they rely on.
 */
#include "fields/field_classes.h"
#include "fields/property_table.h"

#include "fields/field_object.h"
#include "fields/field_procedures.h"
#include "fields/field_animation.h"
#include "fields/pending.h"
#include "windows/handle_registry.h"
#include "windows/pending.h"
#include "windows/window.h"
#include "win/user.h"
#include "win/wsprintf.h"

#include <cstring>

namespace qx {

namespace {

// The slots that keep the standard procedures of the classes.
enum Slot {
    // The order matters: CHAMP_bInitClasses clears the range from SlotEdit to SlotBoutonDeroulant,
    // so the place of a new slot decides whether it is cleared at each start.
    SlotEdit, SlotStatic, SlotBouton, SlotAscenseur, SlotSelecteur, SlotListe, SlotCombo, SlotEditTableau,
    SlotEditCombo, SlotListeDeroulante, SlotBoutonDeroulant, SlotSpin, SlotPotar, SlotOmbre, NbSlots, SansSlot = -1
};

// A null subclass leaves the window with its standard procedure. A name has room for 15 characters
// and the final zero.
struct LIGNECLASSE {
    int slot;
    win::WNDPROC subclass;
    char name[16];
};

struct Classes {
    win::WNDPROC slots[NbSlots];
    LIGNECLASSE rows[kNbClassesChamp];
};

// Rows are found by position and must follow the numbers of classe_champ. Rows may share a slot:
// the plain button uses that of the button, without a subclass.
Classes classes = {
    {},
    {
        {SlotEdit, lRUN_TraiteEdit, ""},
        {SlotStatic, lRUN_TraiteStatic, "STATIC"},
        {SlotBouton, lRUN_TraiteBouton, "BUTTON"},
        {SlotAscenseur, lRUN_TraiteAscenseur, "SCROLLBAR"},
        {SlotSelecteur, lRUN_TraiteSelecteur, "BUTTON"},
        {SlotListe, lRUN_TraiteListe, "LISTBOX"},
        {SlotCombo, lRUN_TraiteCombo, "COMBOBOX"},
        {SlotEditTableau, lRUN_TraiteEditTableau, "EDIT"},
        {SansSlot, nullptr, ""},
        {SansSlot, nullptr, ""},
        {SansSlot, nullptr, ""},
        {SlotListeDeroulante, LISTE_lTraiteListeDeroulante, "LISTBOX"},
        {SlotBoutonDeroulant, LISTE_lTraiteBoutonDeroulant, "BUTTON"},
        {SlotBouton, nullptr, "BUTTON"},
        {SansSlot, nullptr, ""},
        {SansSlot, nullptr, ""},
        {SansSlot, nullptr, "QXCTLTREE"},
        {SlotSpin, SPIN_lTraiteChamp, "CSpin"},
        {SlotPotar, RUN_lTraiteChampPotar, "CPotar"},
        {SlotPotar, RUN_lTraiteChampPotar, "CPotarRotatif"},
        {SlotOmbre, OMBRE_lTraiteChamp, "COmbreFloue"},
    },
};

// An unknown index, such as -1 or 21, gives row 14, which has no name and no slot, so its messages
// go to DefWindowProcA and no lookup leaves the table.
const LIGNECLASSE& row_of(std::int16_t index) {
    if (index == classe_champ::BoutonBis) index = classe_champ::Bouton;
    if (index < 0 || index >= kNbClassesChamp) index = 14; // the empty row
    return classes.rows[index];
}

} // namespace

win::BOOL CHAMP_bInitClasses(win::HINSTANCE, win::BOOL) {
    // Spin, slider and soft-shadow slots keep their procedures across starts.
    for (int s = SlotEdit; s <= SlotBoutonDeroulant; ++s) classes.slots[s] = nullptr;
    // These four rows are empty in the table; before this point a window of one of these classes
    // cannot be created.
    std::strcpy(classes.rows[classe_champ::Edit].name, "EDIT");
    std::strcpy(classes.rows[classe_champ::BarreMessage].name, "BARMESS");
    std::strcpy(classes.rows[classe_champ::BarreIcones].name, "BARICON");
    std::strcpy(classes.rows[classe_champ::GroupeIcones].name, "GROUPICON");
    // The language reads and writes fields' properties through this engine.
    PROP_vInstalleMoteur(true);
    return win::TRUE;
}

void CHAMP_vTermineClasses() {
    PROP_vInstalleMoteur(false);
}

const char* CHAMP_pszNomClasse(std::int16_t index) {
    return row_of(index).name;
}

win::WNDPROC CHAMP_pProcedureStandard(std::int16_t index) {
    // Null has two causes: a row without a slot, or a slot that no window has filled yet.
    const int slot = row_of(index).slot;
    return slot == SansSlot ? nullptr : classes.slots[slot];
}

win::LRESULT CHAMP_lAppelleStandard(std::int16_t index, win::HWND hwnd, win::UINT msg, win::WPARAM wparam,
                                    win::LPARAM lparam) {
    if (win::WNDPROC standard = CHAMP_pProcedureStandard(index))
        return win::CallWindowProcA(standard, hwnd, msg, wparam, lparam);
    return win::DefWindowProcA(hwnd, msg, wparam, lparam);
}

void CHAMP_vSousClasseEditCombo(win::HWND edit) {
    win::WNDPROC& slot = classes.slots[SlotEditCombo];
    // The procedure is read before it is replaced. Read afterwards, the slot would hold the
    // subclass itself, and passing a message on would call it again without end.
    if (!slot) slot = reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(edit, win::GWLP_WNDPROC));
    win::SetWindowLongPtrA(edit, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&lRUN_TraiteEditCombo));
}

win::LRESULT CHAMP_lAppelleStandardEditCombo(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (win::WNDPROC standard = classes.slots[SlotEditCombo])
        return win::CallWindowProcA(standard, hwnd, msg, wparam, lparam);
    return win::DefWindowProcA(hwnd, msg, wparam, lparam);
}

win::HWND CHAMP_hCreeFenetre(CHAMPOBJET* f, const CREECHAMP& b) {
    const LIGNECLASSE& row = row_of(b.class_index);
    FENCONTEXTE* w = f->window;
    // Fields of a table's columns show their captions in the table.
    if (b.class_index == classe_champ::Static && f->owner && f->owner->type == genre_champ::Tableau)
        return f->owner->main_window;
    // Without an explicit parent, the field goes into the current container, except when that is a
    // table: the window itself is then the parent.
    win::HWND parent = b.parent;
    if (!parent)
        parent = w->in_container && w->container && w->container->type != genre_champ::Tableau
                     ? w->container->main_window
                     : w->handle;
    // The tree control receives {registry tag, field} as its creation parameter.
    struct {
        std::uint16_t tag;
        CHAMPOBJET* field;
    } tree_parameter{kTagRegistre, f};
    // This structure lives on the stack. CreateWindowExA sends the creation messages before it
    // returns, so the tree has to read the field during them and not keep the pointer.
    void* parameter = b.class_index == classe_champ::Arbre ? &tree_parameter : nullptr;
    win::HWND hwnd = win::CreateWindowExA(0, row.name, b.text, b.style, b.x, b.y, b.width, b.height, parent,
                                          static_cast<win::HMENU>(b.control_id),
                                          w->instance, parameter);
    // An animation timer that cannot start counts as a failed creation, just like a missing
    // window.
    if (!hwnd || !CHAMP_bDemarreImage(hwnd, f)) {
        char text[256];
        const auto p = static_cast<std::uint32_t>(parent);
        // Style and parent are printed as two halves of four hexadecimal digits: a style of
        // 0x50000001 appears as 50000001.
        win::wsprintfA(text, "Erreur création %s %04X%04X (%d,%d,%d,%d) hWndMere %04X:%04X Id %u", row.name,
                       static_cast<unsigned>(b.style >> 16), static_cast<unsigned>(b.style & 0xFFFF), b.x, b.y,
                       b.width, b.height, static_cast<unsigned>(p >> 16), static_cast<unsigned>(p & 0xFFFF),
                       static_cast<unsigned>(b.control_id));
        win::MessageBoxA(parent, text, "Erreur", win::MB_OK);
        CHAMP_pEchecCreation(f, b.failure_message);
        return 0;
    }
    // For the other classes main_window is left to the creator, as the bars do after this call.
    if (b.class_index == classe_champ::Static || b.class_index == classe_champ::Bouton) f->main_window = hwnd;
    // The tree is left out here because it has received its field through the creation parameter.
    if (b.class_index != classe_champ::Arbre) CHAMP_bEnregistreControle(hwnd, f);
    if (row.slot != SansSlot) {
        win::WNDPROC& slot = classes.slots[row.slot];
        // Saving comes before subclassing for the same reason as with the combo's EDIT. The slot
        // is filled even when the row has no subclass.
        if (!slot) slot = reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(hwnd, win::GWLP_WNDPROC));
        if (row.subclass) win::SetWindowLongPtrA(hwnd, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(row.subclass));
    }
    return hwnd;
}

} // namespace qx
