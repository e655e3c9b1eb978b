// The window description record as the description library hands it out
// (byte offsets of what the runtime reads and writes), and the two blocks the
// loader builds from it for the window object: the aspect block and the
// creation parameters.
#pragma once

#include "drawing/colours.h"
#include "drawing/image_desc.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// Offsets in the window description record.
namespace descfen {
constexpr std::size_t Nom = 2, Icone = 263, TexteLibre = 524, PremierChamp = 785, Analyse = 816,
                      Titre = 1077, BarreEtat = 1083, MenuSysteme = 1084, BoiteReduire = 1085,
                      BoiteAgrandir = 1086, BarreTitre = 1087, Cadre = 1088, TailleVariable = 1102,
                      NonBloquante = 1135, Aspect10 = 1136, ImageMagenta = 1138, FondBouton = 1139,
                      GenreMdi = 1140, CadreMdi = 1142, ImageFond = 1164, X = 1425, Y = 1427,
                      Hauteur = 1429, Largeur = 1431, Placement = 1433, ModeImage = 1435, Couleur = 1437,
                      Aspect100 = 1439, Rgb = 1440, ListeChamps = 1446, Menu = 1448, Mot1450 = 1450,
                      StockChamps = 1456, StockTextes = 1460, Notes = 1464, StockAutre = 1468,
                      StockMenus = 1472, Code = 1476, Long1490 = 1490, StockAutre2 = 1494, Mot1498 = 1498,
                      Messages = 1502, MotMessages = 1506, Octet1537 = 1537, Etat = 1538, PlanCourant = 1539,
                      Ole = 1541, ContexteOle = 1542, Processus = 1546, ChampBarreEtat = 1556,
                      Fenetre = 1621, Hwnd = 1664, MenuPopup = 1932, MenuContextuel = 1934;
// Sizes of the text slots.
constexpr std::size_t TailleNom = 261, TaillePremierChamp = 31, TailleCadreMdi = 22;
} // namespace descfen

// The size of a variable record the interpreter was built with.
constexpr std::uint16_t kTailleEnregistrementVariable = 49;

// Frame kinds.
namespace cadre {
constexpr std::uint8_t Redimensionnable = 0, Fin = 1, Dialogue = 2;
}

// Aspect flags.
namespace aspect {
constexpr std::uint16_t BarreTitre = 0x0001, MenuSysteme = 0x0002, BoiteAgrandir = 0x0004,
                        BoiteReduire = 0x0008, Bit10 = 0x0010, Popup = 0x0080, Bit100 = 0x0100,
                        BarreMenu = 0x0400, BordureFine = 0x8000;
}

// MDI kinds.
namespace mdi {
constexpr std::uint16_t Aucun = 0, Cadre = 1, Fille = 2;
}

constexpr std::size_t kTailleTitreFenetre = 600;

// The window's aspect block.
struct ASPECTFENETRE {
    std::uint8_t frame_kind;
    std::uint16_t flags;
    IMAGEDESC picture;
    COULEURCHAMP background;
    std::uint8_t byte_after_colour;
    char icon[81];
    char title[kTailleTitreFenetre];
    std::uint16_t child;
    win::HWND attach;
    std::uint32_t reserved_long;
    std::uint16_t reserved_word;
    FENCONTEXTE* parent;
    std::uint16_t mdi_kind;
    char mdi_frame[descfen::TailleCadreMdi];
    std::uint16_t creation_flags;
};

// The window's creation parameters.
struct PARAMFENETRE {
    std::uint32_t description;
    std::uint16_t description_number;
    char registered_name[descfen::TailleNom];
    char window_name[descfen::TailleNom];
    char analysis_file[descfen::TailleNom];
    std::uint32_t notes;
    std::uint16_t word_1450;
    std::uint32_t code;
    std::uint32_t long_1490;
    std::uint16_t word_1498;
    char first_field[33];
    std::uint32_t messages;
    std::uint16_t messages_word;
    std::uint32_t texts;
    std::uint16_t report;
    char free_text[descfen::TailleNom];
    std::uint16_t processes[5];
    std::uint32_t menus;
    std::uint8_t non_blocking;
    std::uint16_t open_options;
};

// Builds the aspect block of the current window record into `out` (cleared
// first): frame kind, aspect flags and the menu-bar rule, title (the pending
// next title, consumed, else the record's title text), icon and background
// colour. FALSE when no description is current.
win::BOOL FEN_bChargeRessourcesFenetre(ASPECTFENETRE* out);

// The colour record of a window's background by the record's colour word:
// -1 a system colour by kind, -2 the record's RGB, else a library colour.
COULEURCHAMP FEN_CouleurFond(const std::uint8_t* record);

} // namespace qx
