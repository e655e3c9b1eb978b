// List fields (description type 10): a caption STATIC and an owner-drawn
// LISTBOX inside the frame, sized in rows and columns.
#include "drawing/captions.h"
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/window_field_tables.h"
#include "fields/image_lists.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "lists/pending.h"
#include "win/listbox.h"
#include "win/rect.h"
#include "win/messages.h"
#include "win/user.h"
#include "windows/window.h"

namespace qx {

namespace {

constexpr std::uint16_t kMsgListe = 250;
constexpr std::uint32_t kMsgParametresListe = 43;
// A column width or row height of this value is computed, just as one of 0 is.
constexpr std::uint16_t kNonDonne = 0xFFFF;
// When this bit is set, LISTE_bInitStockage prepares a store for the field and the list box is
// created without strings of its own.
constexpr std::uint8_t kStockagePropre = 0x01;
constexpr int kLignesDefaut = 10;

} // namespace

// The parts of the descriptor are given as byte offsets into `own`, so descriptors with different
// layouts can share this code. no_images returns success before either the images or the store is
// touched; a failure in either step returns FALSE.
win::BOOL LISTE_bInitImagesStockage(CHAMPOBJET* f, std::uint8_t* own, std::size_t images, std::size_t store,
                                    std::size_t store_flags, win::BOOL no_images, win::BOOL image_flag,
                                    std::size_t text, std::size_t background) {
    if (no_images) return win::TRUE;
    own[images + listeimages::Drapeaux] |= listeimages::Active;
    if (!CHAMP_bInitListeImages(own + images, own + text, own + background, image_flag)) return win::FALSE;
    if ((own[store_flags] & kStockagePropre) && !LISTE_bInitStockage(f, own + store, 2)) return win::FALSE;
    return win::TRUE;
}

// A width or height of -1 in `at` asks for a computed size, and the result is written back to both
// `at` and the field. Sizes must be settled in this order: margins, column width, row height,
// whole field, then the windows.
CHAMPOBJET* CHAMP_pCreeListe(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    namespace L = descliste;
    // The aspect and font blocks are duplicated before the field is allocated, so if allocation
    // fails both copies must be given back here.
    CHAMP_vDupliqueAspect(d);
    CHAMP_vDupliquePolice(d, L::Police);
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Liste, w, *at, d, L::Copie, 0, descaspect::Texte, L::Taille, g);
    if (!f) {
        CHAMP_vRendAspect(d);
        CHAMP_vRendBloc(d, L::Police);
        return nullptr;
    }
    // From here on only the field's own descriptor is read and changed, including the defaults
    // filled in below.
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    f->state = own[L::Etat];
    f->shortcut = bytes::get_u16(own, L::Raccourci);
    if (!FEN_bAjouteIdChamp(f, f->shortcut, 0)) return nullptr;
    own[L::Octet111] = 0xFF;
    const auto* frame = reinterpret_cast<const CADRE*>(CHAMP_pBloc(own, descaspect::Cadre));
    GDI_vInitCouleur(&f->colours, frame ? reinterpret_cast<const COULEURCHAMP*>(frame->b + cadre::Fond) : nullptr,
                     own + L::CouleurTexte);
    // The copy must be made before the call below, which reads its flags; the list box style later
    // tests the same copy.
    own[L::CopieStockage] = own[L::Stockage];
    const std::uint16_t style = bytes::get_u16(own, L::Style);
    if (!LISTE_bInitImagesStockage(f, own, L::Images, L::Elements, L::CopieStockage, (style & L::style::SansImages) != 0,
                                   (style & L::style::Images) != 0, L::CouleurTexte, L::Fond))
        return CHAMP_pEchecCreation(f, kMsgListe);

    // Corrected counts are written back so that the descriptor agrees with the window created:
    // fewer than one column becomes 1, fewer than one visible row becomes 10.
    int columns = bytes::get_i16(own, L::Colonnes);
    if (columns < 1) bytes::put_u16(own, L::Colonnes, static_cast<std::uint16_t>(columns = 1));
    int rows = bytes::get_i16(own, L::LignesVisibles);
    if (rows < 1) bytes::put_u16(own, L::LignesVisibles, static_cast<std::uint16_t>(rows = kLignesDefaut));
    const GABARITCHAMP& l = f->layout;
    const POSTAILLE area{0, 0, static_cast<std::int16_t>(at->width - l.margins[0] - l.margins[2]),
                         static_cast<std::int16_t>(at->height - l.margins[1] - l.margins[3])};
    std::int16_t m[4];
    GDI_vMargesChamp(&area, frame, nullptr, m);
    // Margins run left, top, right, bottom and add the layout's to the frame's: a frame margin of
    // 2 and a layout margin of 5 give 7.
    for (int k = 0; k < 4; ++k) m[k] = static_cast<std::int16_t>(m[k] + l.margins[k]);
    const int system_font = GDI_nHauteurTexteEcran(nullptr);

    int column_width = bytes::get_u16(own, L::LargeurColonne);
    if (column_width == 0 || column_width == kNonDonne) {
        // Width and column width are each derived from the other, so with neither given there is
        // nothing to compute from and creation stops with an error.
        if (at->width == -1) {
            MSG_bErreur(EXE_pGetBibContexte(), kMsgParametresListe);
            return nullptr;
        }
        int inner = at->width - m[0] - m[2];
        if (style & L::style::DefilementV) inner -= system_font + 1;
        // Rounded up so that the columns cover the whole inner width. A width of 200 with margins
        // of 4 and 4, a vertical scroll bar and a system text height of 15 leaves 176; three
        // columns get (176 + 2) / 3 = 59 each.
        column_width = (inner + columns - 1) / columns;
        bytes::put_u16(own, L::LargeurColonne, static_cast<std::uint16_t>(column_width));
    }
    const void* font = CHAMP_pBloc(own, L::Police);
    int row_height = bytes::get_u16(own, L::HauteurLigne);
    if (row_height == 0 || row_height == kNonDonne) {
        row_height = GDI_nHauteurTexteEcran(font);
        bytes::put_u16(own, L::HauteurLigne, static_cast<std::uint16_t>(row_height));
    }
    f->row_height = static_cast<std::int16_t>(row_height);
    if (at->height == -1) {
        // Ten rows of 16 with margins of 3 and 3 give 166, plus the scroll bar's height and 2 if
        // there is one. The field was allocated before this was known, so its own height is
        // updated too.
        at->height = static_cast<std::int16_t>(row_height * rows + m[1] + m[3] +
                                               ((style & L::style::DefilementH) ? win::GetSystemMetrics(win::SM_CYHSCROLL) + 2 : 0));
        f->height = at->height;
    }
    if (at->width == -1) {
        at->width = static_cast<std::int16_t>(column_width * columns + m[0] + m[2] +
                                              ((style & L::style::DefilementV) ? win::GetSystemMetrics(win::SM_CXVSCROLL) + 2 : 0));
        f->width = at->width;
    }
    f->handle_masks[0] = own[L::Poignees];
    win::HWND caption = CHAMP_hCreeStatique(w, f, own, *at);
    if (!caption) return nullptr;

    // LBS_NOINTEGRALHEIGHT keeps the box at exactly the computed height; without it Windows would
    // shrink it to whole rows.
    win::DWORD list_style = CHAMP_dwStyle(f) | win::LBS_NOTIFY | win::LBS_OWNERDRAWFIXED | win::LBS_NOINTEGRALHEIGHT;
    // Without LBS_HASSTRINGS an owner-drawn list box keeps only a value for each item and no text.
    if (!(own[L::CopieStockage] & kStockagePropre)) list_style |= win::LBS_HASSTRINGS;
    if (style & L::style::DefilementV) list_style |= win::WS_VSCROLL;
    if (style & L::style::DefilementH) list_style |= win::WS_HSCROLL;
    if (style & L::style::Multiple) list_style |= win::LBS_EXTENDEDSEL | win::LBS_MULTIPLESEL;
    if (style & L::style::Tri) list_style |= win::LBS_SORT;
    win::RECT r{at->x + m[0], at->y + m[1], at->x + at->width - m[2], at->y + at->height - m[3]};
    if ((list_style & (win::WS_VSCROLL | win::WS_HSCROLL)) && GDI_bCadreStandard(frame)) {
        list_style |= win::WS_BORDER;
        // The box's own border takes one pixel on each side, so the rectangle grows to make up for
        // it: 10 to 110 becomes 9 to 111.
        win::InflateRect(&r, 1, 1);
    }
    if (columns > 1) list_style |= win::LBS_MULTICOLUMN;
    const CREECHAMP block{classe_champ::Liste,
                          static_cast<std::uint32_t>(caption),
                          static_cast<std::int16_t>(r.left),
                          static_cast<std::int16_t>(r.top),
                          static_cast<std::int16_t>(r.right - r.left),
                          static_cast<std::int16_t>(r.bottom - r.top),
                          list_style,
                          kMsgListe,
                          0,
                          win::arena::ptr_as<const char>(bytes::get_u32(own, descaspect::Texte))};
    win::HWND list = CHAMP_hCreeFenetre(f, block);
    if (!list) return nullptr;
    f->handle = list;
    bytes::put_u32(own, L::Hwnd, static_cast<std::uint32_t>(list));
    if (columns > 1) win::SendMessageA(list, win::LB_SETCOLUMNWIDTH, static_cast<win::WPARAM>(column_width), 0);
    // Columns wider in total than the field need a scroll range: three of 80 in a field of 200 set
    // an extent of 240.
    if (at->width < column_width * columns)
        win::SendMessageA(list, win::LB_SETHORIZONTALEXTENT, static_cast<win::WPARAM>(column_width * columns), 0);
    win::SendMessageA(list, win::WM_SETFONT, static_cast<win::WPARAM>(GDI_hGetPolice(font)), 0);
    return f;
}

} // namespace qx
