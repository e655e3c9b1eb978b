// The window engine's public face: the window object FENCONTEXTE, the table
// of open windows TABLEFENETRES that owns the objects, and the bits of their
// state, creation and open-option words.
#pragma once

#include "lists/graphic_string.h"
#include "win/types.h"
#include "windows/hook_records.h"
#include "windows/overlap_header.h"
#include "windows/window_record.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct JAUGERECORD;
struct EXECONTEXTE;
struct APPELDIFFERE;
struct NOMSCHAMPS;
struct TABLEFENETRES;

// Bits of the window object's state flags.
namespace etat {
constexpr std::uint32_t FinProgramme = 0x01, EtatParProgramme = 0x04, CurseurPartage = 0x08, Initialisation = 0x40,
                        ActiverOuverture = 0x80, AppelSynchrone = 0x400, AppelsSuspendus = 0x800,
                        CodeAExecuter = 0x2000, FermetureDemandee = 0x4000, MarqueTransfert = 0x8000,
                        BoucleModale = 1u << 16, ChampsCrees = 0x40000, Multitache = 1u << 23,
                        MultitacheSansEvenements = 1u << 24, Bit27 = 1u << 27,
                        FermetureEnCours = 1u << 28,
                        PlacementParNom = 1u << 29; // fields go after the field their record names
// The focus is being given back to a control of the window; the window
// procedure may let WM_SHOWWINDOW through; the code of an exit process asked
// to stay (a refusal).
constexpr std::uint32_t FocusRestaure = 0x20, AfficheAutorise = 0x200000, Refus = 0x400000;
}

// Bits of the creation flags.
namespace creation {
constexpr std::uint16_t Liee = 0x01, PeinteParRuntime = 0x02, Editeur = 0x04, NonAffichable = 0x08,
                        NoeudArbre = 0x20;
}

// Bits of the open options (of the request that opened the window).
namespace ouverture {
constexpr std::uint16_t Modale = 0x01, CompteFenetres = 0x100, Attachee = 0x400,
                        DesactiveProprietaire = 0x800, HorsCompte = 0x2000;
// Kept above its siblings while one of them is active; always on top.
constexpr std::uint16_t DessusSoeurs = 0x08, ToujoursDessus = 0x10;
}

// The window's processes, in the order of its process-number slots (of its
// creation parameters).
namespace traitement {
constexpr int INF = 0, FEF = 1, PRF = 2, PEF = 3, MOD = 4, Nombre = 5;
}

// Bits of the display-state word.
namespace affichage {
constexpr std::uint16_t Normale = 0x04, Agrandie = 0x08, Iconisee = 0x10, Visible = 0x20, Grisee = 0x40,
                        Cachee = 0x80, HorsEcran = 0x100, CacheeSeule = 0x200, CacheeAvec = 0x400;
}

// A row of a window's id table: a field's shortcut code (from its
// description) with its extra word (the tab item of a tab strip).
struct IDCHAMP {
    std::uint16_t code;
    std::uint16_t extra;
    CHAMPOBJET* field;
};

// A list of bar fields; `last` is the index of the last one appended, 0xFFFF
// once the list has become empty.
struct LISTEBARRES {
    CHAMPOBJET** items;
    std::uint16_t count;
    std::uint16_t last;
};

// A window's resumable-call stack.
struct PILEAPPELS {
    std::int16_t count;
    std::int16_t capacity;
    APPELDIFFERE* records;
};

// The window object: one zeroed global-memory block per window that the
// runtime manages, and one for the project's root (no handle).
struct FENCONTEXTE {
    std::uint32_t state;
    std::uint16_t open_options;
    win::HWND handle;
    win::HINSTANCE instance;
    std::int16_t table_index;
    std::int16_t client[4]; // x, y, width, height when bound
    // From the window's description: the owner (parent or MDI frame) window
    // object, the MDI kind (1 frame, 2 child), the owner window that option
    // 0x800 disables, the menu bar.
    FENCONTEXTE* owner;
    std::uint16_t mdi_kind;
    win::HWND owner_handle;
    win::HMENU menu;
    // The modal window whose opening disabled this one (0: none), and whether
    // this window's opening disabled its owner window (option 0x800).
    FENCONTEXTE* disabled_by;
    std::uint8_t owner_disabled;
    std::uint16_t creation_flags;
    CHAMPOBJET* fields; // sentinel of the field ring
    std::uint16_t block_a_count;
    void* block_a;
    struct {
        void** items;
        std::int16_t count, current;
    } panes[2];
    void* hook_ring; // sentinel of the hook nodes (68 bytes)
    std::uint16_t tree_node;
    // The focus machine's previous, current, target and next fields and the
    // field being initialised.
    CHAMPOBJET* focus_fields[5];
    // The button or image button the focus was given to directly.
    CHAMPOBJET* focus_remembered;
    CHAMPOBJET* groups;      // sentinel of the group pseudo-fields
    CHAMPOBJET* pane_fields; // sentinel of the pane pseudo-fields
    // The field the description names as the default neighbour (the ring's
    // sentinel when none), and the name of the plane loaded last
    // ("_ONGLET<n>"), the pane the pass over the ring keeps to while a
    // plane loads.
    CHAMPOBJET* default_field;
    char plane_name[16];
    std::uint32_t block_b_count;
    void* block_b;
    std::uint16_t parameter[2]; // low, high
    std::uint32_t description_number;
    std::uint16_t description_part;
    char file_name[261];
    char registered_name[261];
    std::uint16_t init_code_part;
    std::uint8_t non_blocking; // the modal loop peeks instead of waiting
    NOMSCHAMPS* field_names;
    PILEAPPELS calls;
    win::RECT normal;
    // Where the window was before the program moved it off the screen.
    win::POINT off_screen_origin;
    // The overlap records of the window and its fields (CHEVAUCHEMENT,
    // windows/field_overlaps.h) and the window's own header.
    struct {
        std::int16_t capacity, count;
        void* block;
        ENTETECHEVAUCHEMENTS header;
    } overlaps;
    std::uint16_t registry_tag;
    std::uint32_t ole_handle;
    void* focus_callback;
    std::uint32_t focus_value;
    TABLEFENETRES* table;
    win::LONG_PTR saved_procedure; // replaced by the pre-filter; 0 when not subclassed
    win::HWND child_control;
    void* code_context;
    win::HCURSOR cursor;
    // The hidden field that holds the focus when no field can take it.
    CHAMPOBJET* menu_object;
    win::HICON icon; // the window's icon (its own when state bit 0x40000000)
    EXECONTEXTE* instance_context;
    // The display-state word.
    std::uint16_t display_state;
    // The display options (0x100 maximised, 0x200 minimised when shown, and
    // the open request's 0x1000 and 0x2000).
    std::uint16_t display_options;
    // From the window's description: its aspect block and creation
    // parameters, and its OLE context (0 when none).
    ASPECTFENETRE aspect;
    PARAMFENETRE params;
    // The nine numbered images of the drawing and graphic-string functions:
    // the mask of the slots in use (bits 0 to 8) and their descriptors.
    std::uint16_t image_slots;
    IMAGEDESC* images[9];
    std::uint32_t ole_context;
    // The field engine's tables: the control windows of the fields sorted by
    // handle; while fields are created inside a container (an icon bar, a
    // table), that container; the last control id given; the "create fields
    // hidden" option.
    struct {
        std::int16_t capacity, count;
        void* rows;
    } controls;
    std::uint16_t in_container;
    CHAMPOBJET* container;
    std::uint16_t last_control_id;
    std::uint8_t fields_hidden;
    // The fields' shortcut codes (a released field's row stays, emptied), the
    // bar list (static-text bars and icon bars) and the message-bar list.
    struct {
        std::uint16_t count;
        IDCHAMP* rows;
    } ids;
    LISTEBARRES bars, message_bars;
    // The gauge the status bar shows in place of its cells (fields/gauge.h),
    // made with the first message bar and freed with the last.
    JAUGERECORD* gauge;
    // Fields the procedures and the key filter keep: the default button; the
    // list, combo or option group last clicked; the field under in-place
    // editing. (The armed button is the focus machine's remembered button.)
    CHAMPOBJET* default_button;
    CHAMPOBJET* pending_list;
    CHAMPOBJET* editing_field;
    // Event hooks: the window's own, and those that apply to every field of
    // the window.
    EVTPAIREHOOKS hooks;
    EVTPAIREHOOKS field_hooks;
    // Set once the window has been painted.
    std::uint8_t painted;
    // The graphic caption drawn over the title bar: on (non-zero), its
    // graphic string, and the drawing context it is measured and drawn with;
    // the options the window noticed once (FEN_vSetOption).
    struct {
        std::uint8_t on;
        char text[kTailleTitreFenetre + 1];
        GSTCONTEXTE drawing;
    } caption;
    std::uint16_t notices;
    // An MDI frame's client window; the list of the images drawn in the
    // window's owner-drawn menus (windows/menu_drawing.h).
    win::HWND mdi_client;
    void* menu_drawing;
};

struct ENTREEFENETRE {
    std::uint32_t key; // the window's handle; 0 for the root and for a free entry
    FENCONTEXTE* window;
};

// The table of open windows.
struct TABLEFENETRES {
    std::int16_t capacity;
    std::int16_t next_free;
    std::int16_t current;
    std::int16_t count; // one past the highest index ever used
    std::uint16_t grid_shown, grid_option;
    std::int16_t grid_x, grid_y;
    ENTREEFENETRE* entries;
};

} // namespace qx
