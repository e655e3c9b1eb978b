// The standard function library (library 1): its command entry, its context,
// its name tables and its information box.
#pragma once

#include "foundation/file_system.h"
#include "functions/library_shared.h"
#include "language/registry/call_frame.h"
#include "language/registry/library_protocol.h"
#include "win/types.h"

#include <cstdint>

extern "C" std::uintptr_t QRSTD_bCommande(std::int16_t command, std::uintptr_t value, void* block);

namespace qx {

// The drawing functions' state: current brush, pen and font, the image field
// drawn into and its device context.
struct DESSINETAT {
    std::uint32_t brush;
    std::uint32_t brush_style; // 0 solid, 1 hollow
    std::uint32_t brush_colour;
    std::uint32_t hatch;
    std::uint32_t pen;
    std::uint32_t colour;      // pen, points, text and border fills
    std::uint16_t pen_style;   // 0 solid, 5 null
    std::uint16_t pen_width;
    std::uint32_t target;      // window handle of the field; 0 when no drawing is under way
    std::uint32_t dc;
    std::uint8_t font[60];     // LOGFONT layout
    std::uint16_t default_font; // 1: no dPolice yet
    std::uint16_t text_mode;    // 1: text at a point
};

// The library's context, allocated by command 1 and freed by command 2.
struct QRSTDCONTEXTE {
    DESSINETAT drawing;
    void* compiler;              // the compiler instance of Compile, created on first use
    std::uint32_t identifier;    // last value given by iDonneIdentifiant
    FICRECHERCHE search;         // the directory search of fRep
    win::HWND trace_window;      // 0 when none is open
    std::int32_t trace_rect[4];  // left, top, right, bottom in screen coordinates
};

// Shows message `id` formatted with two arguments in a box titled
// "Information" without owner; answers the box's answer.
int QRSTD_nBoiteInformation(std::uint32_t id, std::uintptr_t a, std::uintptr_t b);

// The shared handler of the functions that moved into components: a box
// asking to recompile the window, then failure.
win::BOOL QRSTD___sOuvre(CADREAPPEL* frame);

// AppelDll, AppelDllLong and AppelDll32: FALSE for a syntax other than 0,
// else the call (only the 32-bit form calls) and TRUE.
win::BOOL QRSTD_bAppelDll(CADREAPPEL* frame);
win::BOOL QRSTD_bAppelDllLong(CADREAPPEL* frame);
win::BOOL QRSTD_bAppelDll32(CADREAPPEL* frame);
// ChargeQXL (file) and DéchargeQXL (handle): compiled components
// (windows/procedure_modules.h).
win::BOOL QRSTD_bChargeQXL(CADREAPPEL* frame);
win::BOOL QRSTD_bDechargeQXL(CADREAPPEL* frame);

// The name tables (standard_names.cpp). The variable records are bound by
// command 11.
extern const ENTREENOMS kQrstdFonctions[];
extern const CONSTANTE kQrstdConstantes[];
extern VARIABLEPRED kQrstdVariables[];
extern const std::uint16_t kQrstdNbFonctions, kQrstdNbConstantes, kQrstdNbVariables;
extern const LibraryTables kQrstdTables;

} // namespace qx
