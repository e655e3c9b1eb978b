// The colours the language sets on a field, by kind: where each kind keeps
// its text and background records, and how it is repainted.
#include "fields/field_creators.h"
#include "fields/field_geometry.h"
#include "fields/field_object.h"
#include "foundation/system_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/paint.h"
#include "win/window.h"

#include <cstring>

namespace qx {

namespace {

// Stands for "no such record" in a place table. record_at turns it into a null pointer, so the
// callers test pointers and need no list of kinds.
constexpr std::size_t kAucun = 0xFFFF;

// Where a kind keeps its colour records: its text record (5 bytes), its
// background records (6 bytes), whether the colour block follows the text.
struct PLACECOULEURS {
    std::size_t text;
    // The first offset decides whether the kind has a background at all: the default is read from
    // it and CHAMP_bSetCouleur tests it. The second is a further record that receives the same
    // bytes.
    std::size_t backgrounds[2];
    bool block_text;
};

// In this table a kind has either a text record or background records, not both. A kind that falls
// to the default has neither, and CHAMP_bSetCouleur answers FALSE for it.
PLACECOULEURS places(std::int16_t kind) {
    switch (kind) {
    case genre_champ::Libelle:
    case genre_champ::GroupeOptions: return {descaspect::CouleurTexte, {kAucun, kAucun}, false};
    case genre_champ::Bouton: return {descbouton::CouleurTexte, {kAucun, kAucun}, false};
    case genre_champ::Saisie: return {descsaisie::CouleurTexte, {kAucun, kAucun}, true};
    case genre_champ::Liste: return {descliste::CouleurTexte, {kAucun, kAucun}, true};
    case genre_champ::Combo: return {desccombo::CouleurTexte, {kAucun, kAucun}, true};
    case genre_champ::Ascenseur: return {kAucun, {descascenseur::Fond, kAucun}, false};
    case genre_champ::BoutonImage:
    case genre_champ::Image: return {kAucun, {descimage::Fond1, descimage::Fond}, false};
    default: return {kAucun, {kAucun, kAucun}, false};
    }
}

// The descriptor when it holds `at` plus `length` bytes.
std::uint8_t* record_at(CHAMPOBJET* f, std::size_t at, std::size_t length) {
    // The whole record must fit in the descriptor's arena block. A combo's text colour at 61 takes
    // 5 bytes, so a block of 66 bytes passes and one of 65 gives null.
    if (at == kAucun || !f->descriptor || win::arena::size_of(f->descriptor) < at + length) return nullptr;
    return static_cast<std::uint8_t*>(f->descriptor) + at;
}

void repaint(CHAMPOBJET* f) {
    switch (f->type) {
    case genre_champ::BoutonImage:
        if (f->handle) win::InvalidateRect(f->handle, nullptr, win::FALSE);
        break;
    case genre_champ::GroupeOptions:
        // No count is read: the loop ends at the first index for which CHAMP_pOption gives null.
        // Options without a button window are passed over.
        for (int i = 0;; ++i) {
            const std::uint8_t* o = CHAMP_pOption(f, i);
            if (!o) break;
            if (const auto button = static_cast<win::HWND>(bytes::get_u32(o, descoption::Bouton)))
                win::InvalidateRect(button, nullptr, win::TRUE);
        }
        break;
    default:
        if (f->handle) win::InvalidateRect(f->handle, nullptr, win::TRUE);
        break;
    }
}

} // namespace

// Notes the colours CHAMP_bSetCouleur later falls back on. It must run while the descriptor still
// holds its first colours, since each colour change overwrites these same records.
void CHAMP_vNoteCouleursDefaut(CHAMPOBJET* f) {
    if (!f) return;
    const PLACECOULEURS p = places(f->type);
    f->default_text = {};
    f->default_background = {};
    // Only 5 bytes are copied, so the rest of the default text colour keeps the zero set above.
    if (const std::uint8_t* text = record_at(f, p.text, 5)) std::memcpy(f->default_text.b, text, 5);
    if (const std::uint8_t* back = record_at(f, p.backgrounds[0], sizeof(COULEURCHAMP)))
        std::memcpy(f->default_background.b, back, sizeof(COULEURCHAMP));
}

win::BOOL CHAMP_bSetCouleur(CHAMPOBJET* f, std::int32_t value) {
    if (!f) return win::FALSE;
    // A column of a table keeps its text colour in its colour block; the
    // table draws its cells.
    if (f->column) {
        if (f->type != genre_champ::Saisie && f->type != genre_champ::Combo) return win::FALSE;
        COULEURCHAMP text{};
        CHAMP_vPrepareCouleur(&text, win::FALSE, value, &f->default_text);
        GDI_vInitCouleur(&f->colours, nullptr, text.b);
        // The cells belong to the table's window, so the owner is invalidated and not the column's
        // own handle.
        if (f->owner && f->owner->handle) win::InvalidateRect(f->owner->handle, nullptr, win::FALSE);
        return win::TRUE;
    }
    if (f->type == genre_champ::Arbre) {
        repaint(f);
        return win::TRUE;
    }
    const PLACECOULEURS p = places(f->type);
    std::uint8_t* text_record = record_at(f, p.text, 5);
    std::uint8_t* back_records[2] = {record_at(f, p.backgrounds[0], sizeof(COULEURCHAMP)),
                                     record_at(f, p.backgrounds[1], sizeof(COULEURCHAMP))};
    // Tested before anything is written, so a FALSE here leaves the field as it was.
    if (!text_record && !back_records[0]) return win::FALSE;
    if (text_record) {
        COULEURCHAMP text{};
        CHAMP_vPrepareCouleur(&text, win::FALSE, value, &f->default_text);
        // The text record is one byte shorter than a COULEURCHAMP. Copying the full structure into
        // a combo at 61 would run over the background record that starts at 66.
        COULEUR_vEcrit5(text_record, text);
        if (p.block_text) GDI_vInitCouleur(&f->colours, nullptr, text.b);
    }
    if (back_records[0]) {
        COULEURCHAMP background{};
        CHAMP_vPrepareCouleur(&background, win::TRUE, value, &f->default_background);
        for (std::uint8_t* r : back_records)
            if (r) std::memcpy(r, background.b, sizeof background.b);
        // The release comes before the new fill; the other way round it would act on the block
        // just built.
        GDI_vLibereCouleur(&f->colours, 1);
        GDI_vInitCouleur(&f->colours, &background, nullptr);
    }
    repaint(f);
    return win::TRUE;
}

} // namespace qx
