// The standard library's command entry, its context and the storage of its
// predefined variables; its information box and the handler of the moved
// functions.

#include "functions/standard_library.h"

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "language/values/dynstring.h"
#include "win/memory.h"
#include "win/user.h"

#include <cstring>

namespace qx {

namespace {

// Storage of the predefined variables: the five DDE variables, then the
// drag-and-drop area (the layout of the drag-and-drop event block).
namespace store {
constexpr std::size_t Evenement = 0, Sujet = 4, Item = 8, Chaine = 12, Cr = 16, Dnd = 20;
constexpr std::size_t FenSource = 0, ChampSource = 261, ChampCible = 292, Texte = 323, Action = 327,
                      CtrlEnfonce = 329, SourisPosH = 331, SourisPosV = 335, DndSize = 347;
constexpr std::size_t Size = Dnd + DndSize;
} // namespace store

struct StdState {
    std::uint8_t* variables = nullptr; // bound by command 11, freed by command 2
};
StdState std_lib;

constexpr std::size_t kVariableOffsets[13] = {
    store::Evenement, store::Sujet, store::Item, store::Chaine, store::Cr,
    store::Dnd + store::FenSource, store::Dnd + store::ChampSource, store::Dnd + store::ChampCible,
    store::Dnd + store::Texte, store::Dnd + store::Action, store::Dnd + store::CtrlEnfonce,
    store::Dnd + store::SourisPosH, store::Dnd + store::SourisPosV};
constexpr std::uint16_t kDndTextSizes[3] = {261, 31, 31};

win::BOOL bind_variables() {
    if (!std_lib.variables)
        std_lib.variables = static_cast<std::uint8_t*>(MEM_pAlloue(store::Size, gmem::MoveableZero));
    if (!std_lib.variables)
        return win::FALSE;
    for (std::uint16_t i = 0; i < kQrstdNbVariables; ++i)
        kQrstdVariables[i].d.storage = std_lib.variables + kVariableOffsets[i];
    for (int i = 0; i < 3; ++i)
        kQrstdVariables[5 + i].d.size = kDndTextSizes[i];
    return win::TRUE;
}

void free_variables() {
    if (std_lib.variables) {
        for (std::size_t slot : {store::Sujet, store::Item, store::Chaine})
            VAL_vChaineLibere(VAL_pChaineDeSlot(std_lib.variables + slot));
        MEM_Libere(std_lib.variables);
        std_lib.variables = nullptr;
    }
    for (std::uint16_t i = 0; i < kQrstdNbVariables; ++i)
        kQrstdVariables[i].d.storage = nullptr;
    for (int i = 0; i < 3; ++i)
        kQrstdVariables[5 + i].d.size = 0;
}

// The drawing state cleared: no objects, the default font.
void clear_drawing(QRSTDCONTEXTE* c) {
    c->drawing = DESSINETAT{};
    c->drawing.default_font = 1;
}

// The pen and brush come from the drawing caches and the device context is
// the image field's: their owners release them, so closing the library only
// forgets them.
void release_drawing(QRSTDCONTEXTE* c) { clear_drawing(c); }

std::uintptr_t open(void* block) {
    auto* slot = static_cast<LIBRAIRIE*>(block);
    auto* c = static_cast<QRSTDCONTEXTE*>(MEM_pAlloue(sizeof(QRSTDCONTEXTE), gmem::MoveableZero));
    if (!c)
        return 0;
    if (slot)
        slot->context = c;
    c->search.recherche = win::INVALID_HANDLE_VALUE;
    c->trace_window = 0;
    const std::int32_t rect[4] = {0, 0, 400, 100};
    std::memcpy(c->trace_rect, rect, sizeof rect);
    c->identifier = 0;
    c->compiler = nullptr;
    clear_drawing(c);
    return 1;
}

std::uintptr_t close(QRSTDCONTEXTE* c) {
    free_variables();
    if (!c || !win::GlobalHandle(c)) // not a context this library made
        return 1;
    release_drawing(c);
    if (c->trace_window)
        win::DestroyWindow(c->trace_window);
    FIC_bFinRecherche(&c->search);
    MEM_Libere(c);
    return 1;
}

} // namespace

int QRSTD_nBoiteInformation(std::uint32_t id, std::uintptr_t a, std::uintptr_t b) {
    char text[624];
    const char* formatted = MSG_pszFormate(EXE_pGetBibContexte(), id, a, b);
    UTIL_nCopieBornee(text, formatted ? formatted : "", sizeof text);
    return win::MessageBoxA(0, text, "Information", win::MB_OK);
}

win::BOOL QRSTD___sOuvre(CADREAPPEL*) {
    win::MessageBoxA(0, "Fonction pass\xe9" "e dans une composante.\nRecompiler la fen\xea" "tre", "erreur",
                     win::MB_OK);
    return win::FALSE;
}

} // namespace qx

extern "C" std::uintptr_t QRSTD_bCommande(std::int16_t command, std::uintptr_t value, void* block) {
    using namespace qx;
    switch (command) {
    case libcmd::Open:
        return open(block);
    case libcmd::Close:
        return close(reinterpret_cast<QRSTDCONTEXTE*>(value));
    case libcmd::Describe:
        return QRLIB_bDecrit(block, kQrstdTables, libnum::Standard, "c:\\qrstd.txt", 100, 102);
    case libcmd::BindVariables:
        return bind_variables();
    default:
        return QRLIB_bCommandeCommune(kQrstdTables, command, value, block);
    }
}
