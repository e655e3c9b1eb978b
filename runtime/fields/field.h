// The field object, CHAMPOBJET: its kind, rectangle, windows, state, owned
// type descriptor, rings, creation parameters, process slots and caption
// layout, with the members the window engine reads and writes (names and
// occurrences, the indexes of the last name that resolved to it, the owning
// window). Every field object, the sentinel heading a window's field ring
// included, is one zeroed global-memory block.
#pragma once

#include "drawing/colours.h"
#include "win/types.h"
#include "windows/hook_records.h"
#include "windows/overlap_header.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// Field types the window engine tests.
namespace type_champ {
constexpr std::int16_t Liste = 10, Combo = 11, GroupeOptions = 16, Tableau = 20, Ole = 24, Arbre = 28;
}

// Bits of the state byte.
namespace etat_champ {
constexpr std::uint8_t Invisible = 0x01, Grise = 0x02, Inactif = 0x04, Modifie = 0x08, LectureSeule = 0x10,
                       HorsOrdre = 0x20, // static texts, bars...: outside the editor's tab order
                       Sentinelle = 0x20; // heads a ring of fields
}

// Bits of the flags word.
namespace drapeau_champ {
constexpr std::uint16_t ChaineGraphique = 0x0002, TextesGraphiques = 0x0004, ComboSaisie = 0x0008,
                        Transparent = 0x0400, // what lies under the field shows through it
                        SansLibelle = 0x1000,
                        Detruit = 0x2000, // being released: no hook runs any more
                        CurseurPartage = 0x4000, // the mouse cursor is not the field's own
                        Actif = 0x0100;          // cleared by an activation, set by a change of row
}

// The caption layout of a field, chosen at creation.
struct GABARITCHAMP {
    std::uint8_t kind; // 0 to 10
    std::int16_t width, height;
    std::int16_t margins[4]; // left, top, right, bottom
    std::int16_t insets[4];  // of the caption font record
    std::int16_t caption[4]; // x, y, width, height
    std::int16_t overflow;
    std::int16_t text_heights[2];
};

constexpr int kNbProcessusChamp = 15;

// A procedure bound to a drag-and-drop event of a field, as the procedure
// look-up gives it: its object, window, compiled code and argument.
struct LIAISONDND {
    void* object;
    FENCONTEXTE* window;
    const void* code;
    void* argument;
};

constexpr int kLongueurNomChamp = 30;
constexpr int kNbIndices = 8;
constexpr std::uint16_t kIndiceAbsent = 65535;

struct CHAMPOBJET {
    std::int16_t type;
    std::int16_t x, y, width, height; // in the parent's client area
    win::HWND main_window;            // caption or frame STATIC, or the control itself
    std::uint8_t state;
    std::uint16_t flags;
    void* descriptor; // the field's type descriptor, owned
    win::HWND handle; // the field's control window
    char name[kLongueurNomChamp + 1];
    FENCONTEXTE* window; // the owning window object
    // The window's field ring (tab order) and the three other rings a field
    // is on: creation order, the members of its group, its pane.
    CHAMPOBJET *next, *previous;
    CHAMPOBJET *creation_next, *creation_previous;
    CHAMPOBJET *group_next, *group_previous;
    CHAMPOBJET *pane_next, *pane_previous;
    // The window editor's order; the fields of a container (its sentinel);
    // the container that holds the field (null: the window).
    CHAMPOBJET *editor_next, *editor_previous;
    CHAMPOBJET* children;
    CHAMPOBJET* owner;
    // Numbers of the field's event processes in its window's code block, in
    // slot order (INI, ENT, SOR, MOD, CLI, LEN, LSO, AFF, PRE, SUI, DEB, FIN,
    // CLG, DBL, CLD); 0: no code.
    std::uint16_t processes[kNbProcessusChamp];
    void* parameters; // the creation parameters (PARAMCHAMP), owned
    win::HCURSOR cursor; // the field's own mouse cursor, null when none
    // The context menu (the window's, on the ring's sentinel); a euro
    // field's edit control.
    win::HMENU context_menu;
    win::HWND euro_control;
    std::uint16_t shortcut; // registered in the window's id table
    GABARITCHAMP layout;
    // Fields of the window that share this name, and this one's place.
    CHAMPOBJET *same_next, *same_previous;
    std::uint16_t occurrence;       // number of the field within its name
    std::uint16_t occurrence_count; // fields of the name, kept by the holder
    CHAMPOBJET** occurrences;       // held by the first field of the name only
    std::uint8_t column;            // non-zero: a column or sub-field of an owner
    std::uint16_t column_index;
    std::uint16_t current_element;  // lists, combos, trees, option groups
    std::uint32_t transfer_mark;
    // The last object name that resolved to the field.
    std::uint8_t index_mask; // bit i: index i was given
    std::uint16_t indices[kNbIndices];
    // The field's own event hooks.
    EVTPAIREHOOKS hooks;
    // What the property engine reads and keeps: the group the field belongs
    // to (null: none; the group heads the ring of its members) and the
    // edit-flags word (edition_champ, fields/field_properties.h).
    CHAMPOBJET* group;
    std::uint16_t edit_flags;
    // Set by the pass over the window's ring (windows/field_links.h): the
    // two neighbour fields (the buttons that Enter and Escape click), the
    // item of the tab field the field lies on (its holder is `owner`; -1
    // for a pane pseudo-field), the mark of a pane pseudo-field, and a word
    // that, when not 0, clears the field's initialisation process.
    CHAMPOBJET* links[2];
    std::int16_t pane_item;
    std::uint8_t pane_mark;
    std::uint16_t init_disabled;
    // Set by the creators: the colour block (background brush and text
    // colour), the window editor's handle masks, the caption's second text
    // colour, a bar's docking byte and margins (left, top, right, bottom),
    // the row height of lists and combos, the drop-target registration.
    COULEURBLOC colours;
    std::uint8_t handle_masks[2];
    std::uint32_t text_rgb2;
    std::uint8_t text_system2;
    std::uint8_t bar_dock;
    std::int16_t bar_margins[4];
    std::int16_t row_height;
    std::uint32_t drop_target;
    // Drag and drop: 1 a source, 16 a target; the procedure bound to each
    // of the six event kinds.
    std::uint16_t dnd_mode;
    LIAISONDND dnd_procedures[6];
    // The colours the field was made with (text, background), which the
    // language's colour value -3 gives back.
    COULEURCHAMP default_text, default_background;
    // The field's message (shown in the message bar and by F1) and the
    // title of its help box: numbers of texts of the window's description.
    std::uint16_t message_id, title_id;
    // Edits: the display type of their value (display_formats.h), 8 text,
    // 9 numeric, 10 date, 11 time, 20 currency.
    std::uint16_t display_type;
    // The field's tooltip text (fields/tooltips.h).
    char tooltip[81];
    // The records of the window's overlap array that list the fields lying
    // over this one (windows/field_overlaps.h).
    ENTETECHEVAUCHEMENTS overlap_header;
    // What the language's properties set and read back: the font number,
    // the note (a text the field owns, or the number of a text of the
    // window's description), the colour values last set (text, background)
    // and the command of the context menu.
    std::uint16_t font_number;
    char* note;
    std::uint16_t note_id;
    std::int32_t colour_value, background_value;
    std::uint16_t popup_command;
};

} // namespace qx
