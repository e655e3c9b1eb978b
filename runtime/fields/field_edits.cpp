// Edit fields (description type 3): the caption STATIC and the EDIT inside
// the field's frame; in a table, a column whose cells the table edits.
#include "drawing/colours.h"
#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/window_field_tables.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/edit.h"
#include "win/rect.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

constexpr std::uint16_t kMsgEdit = 245;
constexpr std::uint8_t kAlignCentre = 0x08, kAlignDroite = 0x20;
constexpr std::size_t kOctetTableau = 42;
// Used when the description gives no maximum length.
constexpr win::WPARAM kLimiteDefaut = 32767;

// Turns the descriptor's style word into window styles and also completes that word: several
// lines, a vertical scroll bar or automatic vertical scrolling mark it multi-line.
// CHAMP_pCreeSaisie reads the mark back, so it must call this first.
win::DWORD edit_style(CHAMPOBJET* f, std::uint8_t* d) {
    win::DWORD style = CHAMP_dwStyle(f);
    std::uint16_t word = bytes::get_u16(d, descsaisie::Style);
    namespace s = descsaisie::style;
    if (bytes::get_i16(d, descsaisie::Lignes) > 1) {
        style |= win::ES_MULTILINE | win::ES_WANTRETURN;
        word |= s::MultiLigne;
    }
    const std::uint8_t align = d[descsaisie::Alignement];
    // Centring wins when both alignment bits are set; in the same way upper case wins over lower
    // case below.
    if (align & kAlignCentre)
        style |= win::ES_CENTER;
    else if (align & kAlignDroite)
        style |= win::ES_RIGHT;
    if (word & s::DefilementH) style |= win::WS_HSCROLL;
    if (word & s::AutoH) style |= win::ES_AUTOHSCROLL;
    if (word & s::DefilementV) {
        style |= win::WS_VSCROLL;
        word |= s::MultiLigne;
    }
    if (word & s::AutoV) {
        style |= win::ES_AUTOVSCROLL | win::ES_WANTRETURN;
        word |= s::MultiLigne;
    }
    if (word & s::MotPasse) style |= win::ES_PASSWORD;
    if (word & s::Majuscules)
        style |= win::ES_UPPERCASE;
    else if (word & s::Minuscules)
        style |= win::ES_LOWERCASE;
    bytes::put_u16(d, descsaisie::Style, word);
    return style;
}

// Sets an edit control's font and keeps its margins.
void set_font_keeping_margins(win::HWND edit, win::HFONT font) {
    // An edit control may reset its margins when it receives a font, so they are read before and
    // put back after. EM_GETMARGINS returns left in the low word and right in the high word, the
    // layout EM_SETMARGINS expects.
    const auto margins = static_cast<win::DWORD>(win::SendMessageA(edit, win::EM_GETMARGINS, 0, 0));
    win::SendMessageA(edit, win::WM_SETFONT, static_cast<win::WPARAM>(font), 0);
    win::SendMessageA(edit, win::EM_SETMARGINS, win::EC_LEFTMARGIN | win::EC_RIGHTMARGIN,
                      static_cast<win::LPARAM>(margins));
}

} // namespace

CHAMPOBJET* CHAMP_pCreeSaisie(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    // Done on the description, before the field exists; hence the font block is given back by hand
    // if the allocation fails.
    CHAMP_vDupliquePolice(d, descsaisie::PoliceSaisie);
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Saisie, w, *at, d, descsaisie::Copie, 0, descaspect::Texte,
                                  descsaisie::Taille, g);
    if (!f) {
        CHAMP_vRendBloc(d, descsaisie::PoliceSaisie);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    // The field's own frame block takes the frame offsets of its layout.
    CHAMP_vDupliqueAspect(own);
    // This writes into the frame block, so it relies on the duplicate made just above: on a shared
    // block the margins of one field would reach the others. The four 16-bit values lie one after
    // the other from cadre::Marges.
    if (std::uint8_t* frame = CHAMP_pBloc(own, descaspect::Cadre))
        for (int k = 0; k < 4; ++k)
            bytes::put_u16(frame, cadre::Marges + 2 * static_cast<std::size_t>(k),
                           static_cast<std::uint16_t>(f->layout.margins[k]));
    const bool column = CHAMP_bDansTableau(w);
    if (column) {
        // A column gets no colours here; its block is filled when CHAMP_bSetCouleur is called on
        // it.
        own[kOctetTableau] = 0;
        f->column = 1;
    } else {
        GDI_vInitCouleur(&f->colours, reinterpret_cast<const COULEURCHAMP*>(own + descsaisie::Fond),
                         own + descsaisie::CouleurTexte);
    }
    f->handle_masks[0] = own[descsaisie::Poignees];
    // Bits 1 to 3 are dropped, 0xFF becoming 0xF1, and the result goes back into the descriptor so
    // that both copies agree.
    f->handle_masks[1] = static_cast<std::uint8_t>(own[descsaisie::Poignees + 1] & ~0x0E);
    own[descsaisie::Poignees + 1] = f->handle_masks[1];
    f->state = own[descsaisie::Etat];
    f->shortcut = bytes::get_u16(own, descsaisie::Raccourci);
    if (!FEN_bAjouteIdChamp(f, f->shortcut, 0)) return nullptr;

    // The field keeps its own copy of the mask, at most 50 characters.
    if (const char* mask = win::arena::ptr_as<const char>(bytes::get_u32(own, descsaisie::Masque))) {
        char* copy = reinterpret_cast<char*>(own + descsaisie::CopieMasque);
        // strncpy adds no zero when the mask has 50 characters or more, hence the line after it.
        // The copy takes bytes 120 to 169 and its zero byte 170, the last of the 171 the
        // descriptor holds.
        std::strncpy(copy, mask, descsaisie::LongueurMasque);
        copy[descsaisie::LongueurMasque] = 0;
        // The slot now points into the descriptor itself, so the mask lives as long as the field
        // and is not a block to free separately.
        bytes::put_u32(own, descsaisie::Masque, win::arena::slot_of(copy));
    }

    if (!CHAMP_hCreeStatique(w, f, own, *at)) return nullptr;
    const char* caption = win::arena::ptr_as<const char>(bytes::get_u32(own, descaspect::Texte));
    bytes::put_u16(own, descsaisie::LongueurLibelle, static_cast<std::uint16_t>(caption ? std::strlen(caption) : 0));

    win::DWORD style = edit_style(f, own);
    // Read from the word edit_style has just completed, so a field with several lines counts even
    // if its description lacked the flag.
    const bool multiline = (bytes::get_u16(own, descsaisie::Style) & descsaisie::style::MultiLigne) != 0;

    // The control sits inside the caption layout's margins and the frame.
    const auto* frame = reinterpret_cast<const CADRE*>(CHAMP_pBloc(own, descaspect::Cadre));
    const GABARITCHAMP& l = f->layout;
    const POSTAILLE area{0, 0, static_cast<std::int16_t>(at->width - l.margins[0] - l.margins[2]),
                         static_cast<std::int16_t>(at->height - l.margins[1] - l.margins[3])};
    win::RECT inner{};
    GDI_pRectInterieurChamp(&area, reinterpret_cast<const MARGES*>(own + descsaisie::Interieur), frame, &inner,
                            nullptr);
    // The rectangle was computed from a zero origin; this moves it to the field's place in the
    // window, past the caption layout's left and top margins.
    win::OffsetRect(&inner, at->x + l.margins[0], at->y + l.margins[1]);

    // A column stops here: the table makes the cell editor.
    if (column) return f;

    // Older Windows versions honour centring and right alignment only in multi-line edits. Just
    // the window style changes: `multiline` stays false, so the field is still handled as a single
    // line below.
    if (style & (win::ES_CENTER | win::ES_RIGHT)) style |= win::ES_MULTILINE;
    // With scroll bars, a plain one-pixel frame is replaced by the control's own border, which
    // encloses the bars as well. The control grows by one pixel on each side to lie over the
    // frame.
    if ((style & (win::WS_HSCROLL | win::WS_VSCROLL)) && GDI_bCadreStandard(frame)) {
        style |= win::WS_BORDER;
        win::InflateRect(&inner, 1, 1);
    }
    // Noted before the enlargement for the window editor: an inner area of 100 by 20 is recorded
    // as such, while a single-line edit there is created 102 by 22.
    bytes::put_u16(own, descsaisie::LargeurSaisie, static_cast<std::uint16_t>(inner.right - inner.left));
    bytes::put_u16(own, descsaisie::HauteurSaisie, static_cast<std::uint16_t>(inner.bottom - inner.top));
    if (FEN_bEstCree(w) && !multiline) win::InflateRect(&inner, 1, 1);
    // The edit window is created enabled whatever CHAMP_dwStyle asked for; the field's state
    // remains in f->state.
    style &= ~win::WS_DISABLED;

    const CREECHAMP block{classe_champ::Edit,
                          FEN_nIdSuivant(w),
                          static_cast<std::int16_t>(inner.left),
                          static_cast<std::int16_t>(inner.top),
                          static_cast<std::int16_t>(inner.right - inner.left),
                          static_cast<std::int16_t>(inner.bottom - inner.top),
                          style,
                          kMsgEdit,
                          0,
                          nullptr};
    win::HWND edit = CHAMP_hCreeFenetre(f, block);
    if (!edit) return nullptr;
    f->handle = edit;
    bytes::put_u32(own, descsaisie::Hwnd, static_cast<std::uint32_t>(edit));
    set_font_keeping_margins(edit, GDI_hGetPolice(CHAMP_pBloc(own, descsaisie::PoliceSaisie)));
    const std::uint16_t limit = bytes::get_u16(own, descsaisie::LongueurMax);
    win::SendMessageA(edit, win::EM_LIMITTEXT, limit ? limit : kLimiteDefaut, 0);
    const char password = static_cast<char>(own[descsaisie::CarMotPasse]);
    // ES_PASSWORD already shows '*', so only another character needs sending; zero and a blank
    // leave the control as it is. The cast keeps a character above 127 from being sign-extended
    // into a wrong code.
    if (password && password != '*' && password != ' ')
        win::SendMessageA(edit, win::EM_SETPASSWORDCHAR, static_cast<unsigned char>(password), 0);
    return f;
}

} // namespace qx
