// The property handlers of the field kinds that are plain controls: static
// texts, edits, buttons and image buttons, scroll bars, images, and option
// groups of radio buttons or check boxes. Each serves the request codes of
// its kind and hands the others to the generic handler (answers of
// fields/field_properties.h).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct REQPROPRIETE;

std::int16_t PROP_nTraiteLibelle(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t PROP_nTraiteSaisie(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t PROP_nTraiteBouton(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t PROP_nTraiteAscenseur(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t PROP_nTraiteImage(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t PROP_nTraiteSelecteur(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t PROP_nTraiteInterrupteur(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);

// TRUE for the codes that write a value: 1, 5, 6 and 7.
inline bool PROP_bEcriture(std::int16_t code) {
    return code == 1 || code == 5 || code == 6 || code == 7;
}
// Codes 2 and 3 of a kind whose value is a number (CHAMP_bGetValeur with
// `index`): 2 as a 16-bit result, 3 as decimal text in the buffer; -1 when
// it cannot be read.
std::int16_t PROP_nLitNombre(CHAMPOBJET* field, REQPROPRIETE* request, int index);

// Handles `request` as a code-1 write of `text` through `handler` (the
// request's code and buffer are given back afterwards): how the reset and
// placeholder codes become the write of a computed value.
std::int16_t PROP_nEcritValeur(CHAMPOBJET* field, REQPROPRIETE* request, const char* text,
                               std::int16_t (*handler)(CHAMPOBJET*, REQPROPRIETE*, win::BOOL), win::BOOL no_frame);

// A button's caption (kind 8) or an image button's image (kind 13) by name,
// or from a binary block of `length` bytes (length 0: `name` is a text).
win::BOOL CHAMP_bAffecteImageBouton(CHAMPOBJET* field, const char* name, std::uint32_t length);

// A state request (code 11) on an option group; the request's index is the
// option number, 1-based; outside 1..count the whole group changes.
std::int16_t PROP_nEtatOption(CHAMPOBJET* group, REQPROPRIETE* request, win::BOOL no_frame);
// Sets option n (0-based) of a group: a check box is unchecked by value 0
// and checked by 1 (other values leave it); a radio option becomes the
// current one (value ignored), the focus following it from the old option.
// FALSE outside the options.
win::BOOL CHAMP_bSelectOption(CHAMPOBJET* group, int n, int value);

} // namespace qx
