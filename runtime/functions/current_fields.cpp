/*
 * Describes a field by its name and an index counted from 1. The current and next field functions
 * only pick an entry of the window's focus_fields and hand it to QRBIB3_nDecritChamp, which
 * chooses the index by the field's type.
 */
#include "functions/current_fields.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "foundation/text_utils.h"
#include "lists/pending.h"
#include "windows/field_helpers.h"
#include "windows/focus_machine.h"
#include "windows/window.h"

namespace qx {

namespace {

constexpr std::uint8_t kOptionsIndependantes = 1;

std::uint16_t plus_one(int n) {
    // An input of -1 comes out as 0.
    return static_cast<std::uint16_t>(n + 1);
}

// Accepts the table itself or a column whose owner is a table; null sends the caller to the plain
// column number.
const CHAMPOBJET* table_of(const CHAMPOBJET* f) {
    if (f->type == genre_champ::Tableau) return f;
    return f->column && f->owner && f->owner->type == genre_champ::Tableau ? f->owner : nullptr;
}

} // namespace

std::uint16_t QRBIB3_nDecritChamp(const FENCONTEXTE* w, const CHAMPOBJET* f, bool rows, char* name,
                                  std::size_t size) {
    // Emptied before the early return, so that the caller gets an empty name when there is no
    // field.
    if (name && size) name[0] = 0;
    if (!f || (w && f == w->fields)) return kAucunChamp;
    if (name && size) UTIL_vCopieTexteBorne(name, size, f->name, size - 1);
    if (f->type == genre_champ::GroupeOptions) {
        const std::uint8_t* d = CHAMP_pDescripteur(f, descoptions::Mode + 1);
        if (d && d[descoptions::Mode] == kOptionsIndependantes) {
            const std::uint16_t word = CHAMP_nGetDescMot(f);
            // Tested apart because 0xFFFF + 1 would wrap to 0 in 16 bits.
            return word == kAucunChamp ? 1 : plus_one(word);
        }
        return plus_one(f->current_element);
    }
    const CHAMPOBJET* table = table_of(f);
    if (!table) return plus_one(f->column_index);
    if (rows) return plus_one(TABLE_nGetLigneCourante(table));
    const CHAMPOBJET* column = TABLE_pGetColonneCourante(table);
    // 0 means a table without a current column, distinct from kAucunChamp.
    return column ? plus_one(column->column_index) : 0;
}

std::uint16_t QRBIB3_nChampEnCours(const FENCONTEXTE* w, bool rows, char* name, std::size_t size) {
    return QRBIB3_nDecritChamp(w, w ? w->focus_fields[focus::Courant] : nullptr, rows, name, size);
}

std::uint16_t QRBIB3_nChampSuivant(const FENCONTEXTE* w, bool rows, char* name, std::size_t size) {
    return QRBIB3_nDecritChamp(w, w ? w->focus_fields[focus::Suivant] : nullptr, rows, name, size);
}

} // namespace qx
