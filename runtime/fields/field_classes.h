// The field class table (the window classes of fields' child windows, each
// with the slot that keeps its standard procedure and the subclass
// procedure of its field kind) and the creation of one child window.
#pragma once

#include "fields/field.h"
#include "win/types.h"
#include "win/window.h"

#include <cstdint>

namespace qx {

constexpr int kNbClassesChamp = 21;

// Rows of the table.
namespace classe_champ {
constexpr std::int16_t Edit = 0, Static = 1, Bouton = 2, Ascenseur = 3, Selecteur = 4, Liste = 5, Combo = 6,
                       EditTableau = 7, BarreMessage = 8, BarreIcones = 9, GroupeIcones = 10, ListeDeroulante = 11,
                       BoutonDeroulant = 12, BoutonSimple = 13, BoutonBis = 15, Arbre = 16, Spin = 17, Potar = 18,
                       PotarRotatif = 19, Ombre = 20;
}

// What a creator hands to CHAMP_hCreeFenetre.
struct CREECHAMP {
    std::int16_t class_index;
    std::uint32_t control_id;
    std::int16_t x, y, width, height;
    std::uint32_t style;
    std::uint16_t failure_message; // 0: none
    win::HWND parent;              // 0: the default parent
    const char* text;
};

// Clears the standard-procedure slots and names the rows; answers 1.
win::BOOL CHAMP_bInitClasses(win::HINSTANCE instance, win::BOOL look_3d);
void CHAMP_vTermineClasses();
// The class name of a row (class index 15 takes row 2).
const char* CHAMP_pszNomClasse(std::int16_t class_index);
// The standard procedure a row's slot keeps; null before the first control.
win::WNDPROC CHAMP_pProcedureStandard(std::int16_t class_index);
// Calls the row's standard procedure, or DefWindowProcA before it is known.
win::LRESULT CHAMP_lAppelleStandard(std::int16_t class_index, win::HWND hwnd, win::UINT msg, win::WPARAM wparam,
                                    win::LPARAM lparam);

// The EDIT of an editable combo: its standard procedure kept in the
// combo-edit slot (once), then subclassed; and a call of that procedure.
void CHAMP_vSousClasseEditCombo(win::HWND edit);
win::LRESULT CHAMP_lAppelleStandardEditCombo(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam);

// Creates one child window of the field (see CREECHAMP), registers and
// subclasses it; its handle, or 0 after the failure box and message 52.
win::HWND CHAMP_hCreeFenetre(CHAMPOBJET* field, const CREECHAMP& block);

} // namespace qx
