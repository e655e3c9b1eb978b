// Combo fields (description type 11): a caption STATIC and an owner-drawn
// COMBOBOX; in a table, a drop-down list column made of a drop BUTTON and
// a drop LISTBOX.
#include "drawing/captions.h"
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/window_field_tables.h"
#include "fields/image_lists.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/combobox.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"

#include <algorithm>

namespace qx {

namespace {

constexpr std::uint16_t kMsgBouton = 248, kMsgCombo = 251;
// Bit of the store flags. While it is set, the combo is created without CBS_HASSTRINGS, so Windows
// keeps only a value per item and no text.
constexpr std::uint8_t kStockagePropre = 0x01;
constexpr std::size_t kOctetTableau = 42;
constexpr win::DWORD kStyleListeColonne = 0x40A00111; // WS_CHILD, WS_BORDER, WS_VSCROLL, notify, owner-drawn
constexpr win::DWORD kTriListeColonne = 0x02;
constexpr int kLignesMin = 5, kReduitSans3D = 24;

// Enumeration callback: stores the window it is given through the pointer in `out`, then returns
// FALSE, which stops EnumChildWindows at the first child.
win::BOOL first_child(win::HWND child, win::LPARAM out) {
    *reinterpret_cast<win::HWND*>(out) = child;
    return win::FALSE;
}

} // namespace

// Fits a combo's drop-down height to its item count (between 1 and its
// drop-down rows).
void LISTE_vAjusteHauteurCombo(CHAMPOBJET* f) {
    const auto* d = static_cast<const std::uint8_t*>(f->descriptor);
    const int rows = bytes::get_i16(d, desccombo::LignesListe);
    int count = static_cast<int>(win::SendMessageA(f->handle, win::CB_GETCOUNT, 0, 0));
    // An empty combo gives 0 and a failed CB_GETCOUNT gives -1; both count as one row.
    if (count < 1) count = 1;
    if (count > rows) count = rows;
    // A list that fills all its rows keeps its present height.
    if (count == rows) return;
    win::RECT r{};
    win::GetWindowRect(f->handle, &r);
    // The height covers the items plus one row for the closed part: 3 items of 16 pixels give (3 +
    // 1) * 16 = 64. The width is the present one, and SWP_NOMOVE makes the two zero coordinates
    // ignored.
    win::SetWindowPos(f->handle, 0, 0, 0, r.right - r.left, (count + 1) * f->row_height,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOREDRAW | win::SWP_NOACTIVATE);
}

CHAMPOBJET* CHAMP_pCreeCombo(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    namespace C = desccombo;
    namespace S = desccombo::style;
    const bool column = CHAMP_bDansTableau(w);
    CHAMP_vDupliqueAspect(d);
    CHAMP_vDupliquePolice(d, C::Police);
    int row_height = bytes::get_u16(d, C::HauteurLigne);
    // A missing row height becomes the font's text height plus one pixel. It is written into the
    // description before CHAMP_pAlloue copies it, so the field's own descriptor carries it too.
    if (!row_height) {
        row_height = GDI_nHauteurTexteEcran(CHAMP_pBloc(d, C::Police)) + 1;
        bytes::put_u16(d, C::HauteurLigne, static_cast<std::uint16_t>(row_height));
    }
    std::uint16_t style = bytes::get_u16(d, C::Style);
    const bool simple = (style & S::Genre) == S::Simple;
    // The described height includes the drop-down part, which is taken out here, so the caller's
    // position changes too. With a height of 120, a drop of 100 and rows of 16, the closed height
    // is 20 and the row count 100 / 16 = 6. A drop of 40 would give 2, raised to the minimum of 5.
    // A row count already given is kept.
    if (d[C::HauteurListe] && !simple) {
        const int drop = d[C::HauteurListe];
        at->height = static_cast<std::int16_t>(at->height - drop);
        if (bytes::get_i16(d, C::LignesListe) < 1)
            bytes::put_u16(d, C::LignesListe, static_cast<std::uint16_t>(std::max(kLignesMin, drop / row_height)));
        // Cleared once subtracted, so that the same height is not taken off again from this
        // description.
        d[C::HauteurListe] = 0;
    }
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Combo, w, *at, d, C::Copie, 0, descaspect::Texte, C::Taille, g);
    if (!f) {
        // Without a field nobody else would free the blocks duplicated above, so they are given
        // back here.
        CHAMP_vRendAspect(d);
        CHAMP_vRendBloc(d, C::Police);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    bool editable = (style & S::Genre) == 0;
    CHAMP_vSetComboSaisie(f, editable);
    f->row_height = static_cast<std::int16_t>(row_height);
    f->state = own[C::Etat];
    f->shortcut = bytes::get_u16(own, C::Raccourci);
    if (!FEN_bAjouteIdChamp(f, f->shortcut, 0)) return nullptr;
    // The creator changes this copy only; the original flags stay as described.
    own[C::CopieStockage] = own[C::Stockage];
    if (column) {
        own[kOctetTableau] = 0;
        f->column = 1;
        own[C::CopieStockage] = 1;
        // A column is a pick list whatever its description says: the two kind bits are replaced.
        // Style 0x0012, simple with a vertical scroll bar, becomes 0x0011. `simple` keeps its
        // earlier value, but it is not read again before the column branch returns.
        style = static_cast<std::uint16_t>((style & ~S::Genre) | S::Liste);
        bytes::put_u16(own, C::Style, style);
        editable = false;
        CHAMP_vSetComboSaisie(f, win::FALSE);
    } else if (editable) {
        // An editable combo lets Windows hold the item texts: with this bit clear, CBS_HASSTRINGS
        // is added below.
        own[C::CopieStockage] &= static_cast<std::uint8_t>(~kStockagePropre);
    }
    // The copied store flags must be final by now, because they decide whether an item store is
    // made.
    if (!LISTE_bInitImagesStockage(f, own, C::Images, C::Elements, C::CopieStockage, win::FALSE,
                                   (style & S::Images) != 0, C::CouleurTexte, C::Fond))
        return CHAMP_pEchecCreation(f, kMsgCombo);

    const auto* frame = reinterpret_cast<const CADRE*>(CHAMP_pBloc(own, descaspect::Cadre));
    const bool look_3d = GDI_bAspect3D() != 0;
    // Only an editable combo without the 3D look goes without colours of its own: its block is
    // zeroed.
    if (look_3d || !editable)
        GDI_vInitCouleur(&f->colours, frame ? reinterpret_cast<const COULEURCHAMP*>(frame->b + cadre::Fond) : nullptr,
                         own + C::CouleurTexte);
    else
        f->colours = {};
    // The first byte keeps bits 2 and 6, the second loses bits 1 to 3: 0xFF and 0xFF become 0x44
    // and 0xF1.
    f->handle_masks[0] = static_cast<std::uint8_t>(own[C::Poignees] & 0x44);
    f->handle_masks[1] = static_cast<std::uint8_t>(own[C::Poignees + 1] & ~0x0E);
    // Made before the combo because the combo's creation block carries the caption's handle, in
    // the place where the drop button gets a new identifier.
    win::HWND caption = CHAMP_hCreeStatique(w, f, own, *at);
    if (!caption) return nullptr;
    const void* font = CHAMP_pBloc(own, C::Police);
    const int rows = bytes::get_i16(own, C::LignesListe);

    if (column) {
        bytes::put_u16(own, C::LargeurColonne, static_cast<std::uint16_t>(at->width + 2));
        // The height is passed twice, as width and as height, which makes the button square.
        const CREECHAMP drop{classe_champ::BoutonDeroulant, FEN_nIdSuivant(w), at->x, at->y, at->height, at->height,
                             CHAMP_dwStyle(f), kMsgBouton, w->handle, nullptr};
        win::HWND button = CHAMP_hCreeFenetre(f, drop);
        if (!button) return nullptr;
        bytes::put_u32(own, C::BoutonListe, static_cast<std::uint32_t>(button));
        // The list carries the button's handle in its identifier place, so the button has to exist
        // first. Its height is the rows plus 2 pixels for the border: 6 rows of 16 give 98.
        const CREECHAMP list{classe_champ::ListeDeroulante,
                             static_cast<std::uint32_t>(button),
                             at->x,
                             at->y,
                             at->width,
                             static_cast<std::int16_t>(rows * row_height + 2),
                             kStyleListeColonne | ((style & S::Tri) ? kTriListeColonne : 0u),
                             kMsgCombo,
                             0,
                             nullptr};
        win::HWND drop_list = CHAMP_hCreeFenetre(f, list);
        if (!drop_list) return nullptr;
        // For a column the field's handle is the drop list; the button is reached through the
        // descriptor alone.
        f->handle = drop_list;
        bytes::put_u32(own, C::Combo, static_cast<std::uint32_t>(drop_list));
        win::SendMessageA(drop_list, win::WM_SETFONT, static_cast<win::WPARAM>(GDI_hGetPolice(font)), 0);
        return f;
    }

    win::DWORD combo_style = CHAMP_dwStyle(f) | win::CBS_OWNERDRAWFIXED;
    if (!(own[C::CopieStockage] & kStockagePropre)) combo_style |= win::CBS_HASSTRINGS;
    if (simple)
        combo_style |= win::CBS_SIMPLE;
    else
        combo_style |= editable ? win::CBS_DROPDOWN : win::CBS_DROPDOWNLIST;
    if (style & S::AutoH) combo_style |= win::CBS_AUTOHSCROLL;
    if (style & S::Tri) combo_style |= win::CBS_SORT;
    if (style & S::DefilementV) combo_style |= win::WS_VSCROLL;
    const GABARITCHAMP& l = f->layout;
    const POSTAILLE area{0, 0, static_cast<std::int16_t>(at->width - l.margins[0] - l.margins[2]),
                         static_cast<std::int16_t>(at->height - l.margins[1] - l.margins[3])};
    std::int16_t m[4];
    GDI_vMargesChamp(&area, frame, nullptr, m);
    for (int k = 0; k < 4; ++k) m[k] = static_cast<std::int16_t>(m[k] + l.margins[k]);
    // Without the 3D look the right margin shrinks by 24 and may go negative, which makes the
    // control 24 pixels wider.
    if (!look_3d && editable) m[2] = static_cast<std::int16_t>(m[2] - kReduitSans3D);
    // The control goes one pixel beyond the margins on each side. A width of 200 with margins of 3
    // and 3 gives 196; for a flat editable combo the right margin is -21 and the width 220.
    const int x = at->x + m[0] - 1, y = at->y + m[1] - 1;
    const int width = at->width - m[0] - m[2] + 2;
    // For the dropping styles Windows takes the height with the list open, so the rows are added:
    // 20 - 3 + 6 * 16 = 113. A simple combo always shows its list, and its height already includes
    // it.
    const int height = at->height - m[1] + (simple ? 0 : rows * row_height);
    const CREECHAMP block{classe_champ::Combo,
                          static_cast<std::uint32_t>(caption),
                          static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y),
                          static_cast<std::int16_t>(width),
                          static_cast<std::int16_t>(height),
                          combo_style,
                          kMsgCombo,
                          0,
                          win::arena::ptr_as<const char>(bytes::get_u32(own, descaspect::Texte))};
    win::HWND combo = CHAMP_hCreeFenetre(f, block);
    if (!combo) return nullptr;
    f->handle = combo;
    bytes::put_u32(own, C::Combo, static_cast<std::uint32_t>(combo));
    if (editable) {
        win::HWND edit = 0;
        // The EDIT inside the combo is made by Windows, so it has to be looked up, then tied to
        // the field and subclassed. `edit` stays 0 if there is no child.
        win::EnumChildWindows(combo, first_child, reinterpret_cast<win::LPARAM>(&edit));
        if (edit) {
            CHAMP_bEnregistreControle(edit, f);
            CHAMP_vSousClasseEditCombo(edit);
        }
        // Needs f->handle, set above. The new combo is still empty, so it counts as one item and
        // shrinks to two row heights when it has more than one row.
        LISTE_vAjusteHauteurCombo(f);
    }
    win::SendMessageA(combo, win::WM_SETFONT, static_cast<win::WPARAM>(GDI_hGetPolice(font)), 0);
    return f;
}

} // namespace qx
