// A tab strip's answers to property requests, and the item its tooltip
// addresses.
#include "lists/tab_strip.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "foundation/text_utils.h"
#include "layer/bytes.h"
#include "lists/tab_descriptor.h"
#include "win/rect.h"
#include "win/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

constexpr std::size_t kLongueurBulle = 80;

// Also the type check for the functions below: a null field or one that is not a tab strip gives
// null, and they return early.
std::uint8_t* desc_of(const CHAMPOBJET* tab) {
    return tab && tab->type == genre_champ::Onglet
               ? const_cast<std::uint8_t*>(CHAMP_pDescripteur(tab, desconglet::Taille))
               : nullptr;
}

// The item the tooltip addresses; null for none.
ONGLETITEM* hovered(const CHAMPOBJET* tab) {
    const std::uint8_t* d = desc_of(tab);
    return d ? ONGLET_pItem(tab, bytes::get_i16(d, desconglet::ItemSurvole)) : nullptr;
}

int front_of(const CHAMPOBJET* tab) {
    const std::uint8_t* d = desc_of(tab);
    return d ? bytes::get_i16(d, desconglet::ItemDevant) : -1;
}

} // namespace

void ONGLET_SetItemSurvole(CHAMPOBJET* tab, int n) {
    std::uint8_t* d = desc_of(tab);
    if (!d) return;
    // An index without an item is stored as -1, after which the tooltip functions fall back to the
    // strip itself.
    bytes::put_i16(d, desconglet::ItemSurvole, static_cast<std::int16_t>(ONGLET_pItem(tab, n) ? n : -1));
}

const char* ONGLET_pszGetBulleItem(CHAMPOBJET* tab) {
    if (!desc_of(tab)) return nullptr;
    const ONGLETITEM* it = hovered(tab);
    // The pointer leads into the item or the strip and is no copy, so a later ONGLET_SetBulleItem
    // can change the text behind it. An item with an empty tooltip still returns its own, not the
    // strip's.
    return it ? it->tooltip : tab->tooltip;
}

void ONGLET_SetBulleItem(CHAMPOBJET* tab, const char* text) {
    if (!desc_of(tab)) return;
    ONGLETITEM* it = hovered(tab);
    char* out = it ? it->tooltip : tab->tooltip;
    // The size counts the terminator, hence 81 for 80 characters. A null text empties the tooltip.
    UTIL_vCopieTexteBorne(out, kLongueurBulle + 1, text ? text : "", kLongueurBulle);
}

win::BOOL ONGLET_bGetRectItemSurvole(CHAMPOBJET* tab, win::RECT* rect) {
    if (!desc_of(tab) || !rect) return win::FALSE;
    // Without a main window this stays zero, and the item's rectangle is returned unshifted.
    win::RECT window{};
    if (tab->main_window) win::GetWindowRect(tab->main_window, &window);
    if (const ONGLETITEM* it = hovered(tab)) {
        *rect = it->rect;
        win::OffsetRect(rect, window.left, window.top);
        return win::TRUE;
    }
    // With no item addressed, the area beside the band is returned, moved by the strip's position
    // in place of the window's screen origin.
    ONGLET_GetRectangle(tab, rect);
    win::OffsetRect(rect, tab->x, tab->y);
    return win::TRUE;
}

win::BOOL ONGLET_bGetTexteItemCourant(const CHAMPOBJET* tab, char* buffer) {
    const ONGLETITEM* it = ONGLET_pItem(tab, front_of(tab));
    // Emptied before the tests, so a strip without a front item leaves an empty string along with
    // FALSE.
    if (buffer) buffer[0] = 0;
    if (!it || !buffer) return win::FALSE;
    // Copies the item's name, not its caption, and the full array, so the buffer must hold that
    // many bytes.
    std::memcpy(buffer, it->name, sizeof it->name);
    return win::TRUE;
}

std::int16_t ONGLET_nTraitePropriete(CHAMPOBJET* tab, REQPROPRIETE* r, win::BOOL) {
    if (!desc_of(tab) || !r) return reponse_prop::Servi;
    const int front = front_of(tab);
    switch (r->code) {
    case requete::Ecrit: {
        // Requests number the items from 1: "3" asks for index 2. Text that is not a number
        // becomes -1, and when no such item exists the present front item is activated again.
        const int asked = r->buffer ? std::atoi(r->buffer) - 1 : -1;
        ONGLET_nActiveItem(tab, ONGLET_pItem(tab, asked) ? asked : front, 0);
        break;
    }
    // The front index is given back numbered from 1, so -1 for no front item reads as 0.
    case requete::Lit: PROP_RetourneEntier(r, static_cast<std::int16_t>(front + 1)); break;
    case requete::LitTexte: {
        char text[16];
        std::snprintf(text, sizeof text, "%d", front + 1);
        PROP_vCopieDansBuffer(r, text);
        break;
    }
    case requete::Occurrence: PROP_RetourneEntier(r, static_cast<std::int16_t>(ONGLET_nNbItems(tab))); break;
    case requete::Libelle: {
        // Unlike the value, this index is used as it comes, without subtracting 1; a missing item
        // answers with an empty caption.
        const ONGLETITEM* it = ONGLET_pItem(tab, r->index);
        const char* caption = it ? it->caption : "";
        PROP_RetourneValeurChaine(r, caption, static_cast<int>(std::strlen(caption)));
        break;
    }
    default: break;
    }
    // Codes not handled above also get this answer, without anything being written to the request.
    return reponse_prop::Servi;
}

} // namespace qx
