/*
 * Moves a field's value between the program and its control as text, choosing the route by the
 * field's kind. Writing sends window messages to edits and combos; reading asks the control, or
 * takes the text or state from the descriptor for kinds whose value lives there. Reads end in a
 * bounded copy or in a Windows call given the buffer size, and indexes are turned into 1-based
 * numbers on the way.
 */
#include "fields/field_text.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "layer/bytes.h"
#include "language/registry/call_frame.h"
#include "win/combobox.h"
#include "win/listbox.h"
#include "win/scrollbar.h"
#include "win/messages.h"
#include "win/user.h"

#include <cstdio>
#include <string>

namespace qx {

win::BOOL CHAMP_bSetTexte(CHAMPOBJET* f, const char* text) {
    if (!f) return win::FALSE;
    // A null text is written as an empty one, which clears an edit.
    if (!text) text = "";
    switch (f->type) {
    case genre_champ::Saisie: {
        std::string value = text;
        if (f->descriptor) {
            const std::uint16_t limit = bytes::get_u16(static_cast<const std::uint8_t*>(f->descriptor), descsaisie::LongueurMax);
            // A stored limit of 0 means no limit; with a limit of 5, "abcdefg" is sent as "abcde".
            if (limit && value.size() > limit) value.resize(limit);
        }
        // The field must be not modifiable while WM_SETTEXT runs, because the control reports the
        // change during the call. The previous state is put back rather than TRUE, so a caller
        // that had already turned it off keeps it off.
        const win::BOOL modifiable = CHAMP_bSetModifiable(f, win::FALSE);
        win::SendMessageA(f->handle, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(value.c_str()));
        CHAMP_bSetModifiable(f, modifiable);
        return win::TRUE;
    }
    case genre_champ::Combo: {
        // Starting at -1 searches the whole list. When no item matches, the answer is CB_ERR (-1),
        // and passing that to CB_SETCURSEL clears the selection; the function still answers TRUE.
        const win::LRESULT at =
            win::SendMessageA(f->handle, win::CB_FINDSTRINGEXACT, static_cast<win::WPARAM>(-1), reinterpret_cast<win::LPARAM>(text));
        win::SendMessageA(f->handle, win::CB_SETCURSEL, static_cast<win::WPARAM>(at), 0);
        return win::TRUE;
    }
    case genre_champ::GroupeOptions: return win::FALSE;
    default: return win::TRUE;
    }
}

namespace {

win::BOOL copy_text(char* buffer, int size, const char* text) {
    if (!text) return win::FALSE;
    UTIL_nCopieBornee(buffer, text, size);
    return win::TRUE;
}

win::BOOL copy_number(char* buffer, int size, long n) {
    // A 64-bit long needs at most 20 characters with its sign, plus the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", n);
    return copy_text(buffer, size, text);
}

// A list or combo answer: the index, -1 (LB_ERR, CB_ERR) when none.
long selection(win::LRESULT answer) {
    return answer < 0 ? -1 : static_cast<long>(answer);
}

} // namespace

win::BOOL CHAMP_bGetValeur(CHAMPOBJET* f, char* buffer, int size, int index) {
    if (!f || !buffer || size <= 0) return win::FALSE;
    // Emptied first, so a kind without a value or a missing handle leaves an empty string along
    // with FALSE.
    buffer[0] = 0;
    switch (f->type) {
    case genre_champ::Libelle: return copy_text(buffer, size, CHAMP_pszTexteDescripteur(f, descaspect::Texte));
    case genre_champ::Saisie:
        if (!f->handle) return win::FALSE;
        win::SendMessageA(f->handle, win::WM_GETTEXT, static_cast<win::WPARAM>(size),
                          reinterpret_cast<win::LPARAM>(buffer));
        return win::TRUE;
    case genre_champ::Ascenseur:
        if (!f->handle) return win::FALSE;
        return copy_number(buffer, size, win::GetScrollPos(f->handle, win::SB_CTL));
    case genre_champ::Liste:
        if (!f->handle) return win::FALSE;
        // No selection gives -1 + 1 = 0, and the first item gives 1.
        return copy_number(buffer, size, selection(win::SendMessageA(f->handle, win::LB_GETCURSEL, 0, 0)) + 1);
    case genre_champ::Combo:
        if (!f->handle) return win::FALSE;
        if (CHAMP_bComboSaisie(f)) {
            win::GetWindowTextA(f->handle, buffer, size);
            return win::TRUE;
        }
        return copy_number(buffer, size, selection(win::SendMessageA(f->handle, win::CB_GETCURSEL, 0, 0)) + 1);
    case genre_champ::Bouton: return copy_text(buffer, size, CHAMP_pszTexteDescripteur(f, descbouton::Texte));
    case genre_champ::BoutonImage:
    case genre_champ::Image: return copy_text(buffer, size, CHAMP_pszTexteDescripteur(f, descimage::Texte));
    case genre_champ::GroupeOptions: {
        const std::uint8_t* d = CHAMP_pDescripteur(f, descoptions::Mode + 1);
        if (!d) return win::FALSE;
        // In modes other than 1 the group has one current option, answered 1-based. None gives -1
        // here, unlike the 0 of lists and combos.
        if (d[descoptions::Mode] != 1) {
            const bool current = CHAMP_pOption(f, f->current_element) != nullptr;
            return copy_number(buffer, size, current ? f->current_element + 1 : -1);
        }
        // Only this case reads `index`; an option that is not found answers FALSE.
        const std::uint8_t* option = CHAMP_pOption(f, index);
        return option ? copy_number(buffer, size, option[descoption::Valeur] ? 1 : 0) : win::FALSE;
    }
    default: return win::FALSE;
    }
}

} // namespace qx
