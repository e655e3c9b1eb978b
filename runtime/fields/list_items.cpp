// List and combo items (list_items.h).
#include "fields/list_items.h"

#include "drawing/colours.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "fields/list_columns.h"
#include "win/combobox.h"
#include "win/gdi.h"
#include "win/listbox.h"
#include "win/messages.h"
#include "win/syscolors.h"
#include "win/user.h"

#include <string>

namespace qx {

namespace {

namespace C = couleurs_liste;

// Texts up to this length are read on the stack.
constexpr int kTexteCourt = 600;
// The items of a list with its own item store are graphic strings.
constexpr std::uint8_t kStockagePropre = 0x01;

void focus_rectangle(const win::DRAWITEMSTRUCT* item) {
    win::DrawFocusRect(item->hDC, &item->rcItem);
}

} // namespace

win::BOOL LISTE_bDessineElement(CHAMPOBJET* f, const win::DRAWITEMSTRUCT* item) {
    if (!f || !f->descriptor || !item || !item->hDC) return win::FALSE;
    const auto* d = static_cast<const std::uint8_t*>(f->descriptor);
    const bool combo = f->type == genre_champ::Combo;
    if (static_cast<int>(item->itemID) == -1) {
        // An empty list shows only its focus; the empty edit part of a combo
        // nothing.
        if (!(item->CtlType == win::ODT_COMBOBOX && item->itemAction == win::ODA_DRAWENTIRE &&
              item->itemState == win::ODS_COMBOBOXEDIT))
            focus_rectangle(item);
        return win::TRUE;
    }
    if (!(item->itemAction & (win::ODA_DRAWENTIRE | win::ODA_SELECT))) {
        if (!(item->itemAction & win::ODA_FOCUS)) return win::FALSE;
        focus_rectangle(item);
        return win::TRUE;
    }

    const bool selected = (item->itemState & win::ODS_SELECTED) && d[C::SelectionDefinie];
    const win::COLORREF text_colour = selected          ? GDI_dwGetCouleur(d + C::TexteSelection)
                                      : CHAMP_bGrise(f) ? win::GetSysColor(win::COLOR_GRAYTEXT)
                                                        : GDI_dwGetCouleur(d + C::Texte);
    const win::COLORREF back = GDI_dwGetCouleur(d + (selected ? C::FondSelection : C::Fond));
    const win::HBRUSH brush = win::CreateSolidBrush(back);
    win::FillRect(item->hDC, &item->rcItem, brush);
    win::DeleteObject(brush);

    const std::size_t store_flags = combo ? desccombo::CopieStockage : descliste::CopieStockage;
    if (!(d[store_flags] & kStockagePropre)) {
        // A plain text, read from the control; one it cannot give leaves the
        // item as drawn so far.
        const win::UINT length_message = combo ? win::CB_GETLBTEXTLEN : win::LB_GETTEXTLEN;
        const win::UINT text_message = combo ? win::CB_GETLBTEXT : win::LB_GETTEXT;
        const auto length = static_cast<int>(win::SendMessageA(item->hwndItem, length_message, item->itemID, 0));
        if (length < 0) return win::TRUE;
        char short_text[kTexteCourt + 1];
        std::string long_text;
        char* text = short_text;
        if (length > kTexteCourt) {
            long_text.assign(static_cast<std::size_t>(length) + 1, '\0');
            text = long_text.data();
        }
        const auto read = static_cast<int>(
            win::SendMessageA(item->hwndItem, text_message, item->itemID, reinterpret_cast<win::LPARAM>(text)));
        if (read < 0) return win::TRUE;
        text[read < length ? read : length] = 0;
        win::SetBkColor(item->hDC, back);
        win::SetTextColor(item->hDC, text_colour);
        int count = 0;
        const COLONNETEXTE* columns = LISTE_pColonnesChamp(f, &count);
        LISTE_vDessineColonnes(item->hDC, &item->rcItem, count, columns, text);
    }
    // Graphic-string items come from the field's item store, which holds
    // no texts yet: their background alone is drawn.
    if (item->itemState & win::ODS_FOCUS) focus_rectangle(item);
    return win::TRUE;
}

} // namespace qx
