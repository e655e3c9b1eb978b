#include "fields/field_text.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "layer/bytes.h"
#include "win/combobox.h"
#include "win/messages.h"
#include "win/user.h"

#include <string>

namespace qx {

namespace {
// The edit descriptor's maximum length (u16, 0: none).
constexpr std::size_t kLongueurMax = 86;
} // namespace

win::BOOL CHAMP_bSetTexte(CHAMPOBJET* f, const char* text) {
    if (!f) return win::FALSE;
    if (!text) text = "";
    switch (f->type) {
    case genre_champ::Saisie: {
        std::string value = text;
        if (f->descriptor) {
            const std::uint16_t limit = bytes::get_u16(static_cast<const std::uint8_t*>(f->descriptor), kLongueurMax);
            if (limit && value.size() > limit) value.resize(limit);
        }
        const win::BOOL modifiable = CHAMP_bSetModifiable(f, win::FALSE);
        win::SendMessageA(f->handle, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(value.c_str()));
        CHAMP_bSetModifiable(f, modifiable);
        return win::TRUE;
    }
    case genre_champ::Combo: {
        const win::LRESULT at =
            win::SendMessageA(f->handle, win::CB_FINDSTRINGEXACT, static_cast<win::WPARAM>(-1), reinterpret_cast<win::LPARAM>(text));
        win::SendMessageA(f->handle, win::CB_SETCURSEL, static_cast<win::WPARAM>(at), 0);
        return win::TRUE;
    }
    case genre_champ::GroupeOptions: return win::FALSE;
    default: return win::TRUE;
    }
}

} // namespace qx
