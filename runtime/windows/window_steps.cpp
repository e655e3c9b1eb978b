// The reset and re-initialisation steps of a window.
#include "windows/window_steps.h"

#include "fields/field.h"
#include "fields/field_properties.h"
#include "fields/pending.h"
#include "layer/bytes.h"
#include "layer/arena.h"
#include "windows/pending.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_opening.h"
#include "windows/window_table.h"

namespace qx {

namespace {

namespace cadre_raz {
// Runs two window operations as resumable calls: resetting the fields one after another, and
// initialising the window again. Each starter packs its arguments into a byte frame and hands it
// with a step function to FEN_nPrepareAppel; the step reads the frame back from its record, and
// record->state tells it where to go on. A step moves the state forward before it returns with
// work pending, so the next entry does not repeat that work. FEN_nEtapeInitFenetre may start a
// reset before its own work.
constexpr int Champ = 0, Garde = 4, Second = 6, Taille = 8;
}
namespace cadre_init {
// Packed layout: two 32-bit values at 0 and 4, then the 16-bit reset flag at 8, ten bytes in all.
constexpr int Fenetre = 0, Reinit = 4, Raz = 8, Taille = 10;
}
// No case handles this state, so a step that reaches it falls into default and returns Fini.
constexpr std::uint16_t kEtatFin = 99;

} // namespace

std::int16_t FEN_nRazFenetre(FENCONTEXTE* window, std::uint16_t keep, std::uint16_t second,
                             std::uint32_t argument, APPELDIFFERE* new_record) {
    if (!window) return pas::Fini;
    std::uint8_t frame[cadre_raz::Taille];
    bytes::put_u32(frame, cadre_raz::Champ, win::arena::slot_of(window->fields->next));
    bytes::put_u16(frame, cadre_raz::Garde, keep);
    bytes::put_u16(frame, cadre_raz::Second, second);
    // In an empty ring the sentinel points at itself; starting at the end state keeps the sentinel
    // from being reset as if it were a field.
    const bool empty = window->fields->next == window->fields;
    return FEN_nPrepareAppel(new_record, window, &FEN_nEtapeRaz, empty ? kEtatFin : 0, frame, sizeof frame,
                             argument, win::TRUE);
}

std::int16_t FEN_nEtapeRaz(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE*, std::int16_t) {
    if (!FEN_bEstValide(FEN_pTable(), w)) return pas::Fini;
    for (;;) {
        // State 1 reads field->next, so the field is looked up again and checked on each pass
        // before it is used.
        auto* field = win::arena::ptr_as<CHAMPOBJET>(bytes::get_u32(record->frame, cadre_raz::Champ));
        // A field released meanwhile ends the walk.
        if (record->state != kEtatFin && field != w->fields && !FEN_bChampVivant(field))
            record->state = kEtatFin;
        switch (record->state) {
        case 0: {
            // The sense is turned round: a non-zero keep gives mode 0, and keep 0 gives mode 1.
            const std::uint16_t mode = bytes::get_u16(record->frame, cadre_raz::Garde) ? 0 : 1;
            REQPROPRIETE request{};
            request.code = kRequeteRaz;
            request.index = -1;
            request.mode = static_cast<std::uint8_t>(mode);
            std::int16_t r = PROP_nTraiteChamp(field, &request, nullptr);
            // Set before the return below, so that a later entry moves on to the next field.
            record->state = 1;
            // Both answers count as done and the walk continues at once; other non-zero answers go
            // to the caller.
            if (r == pas::Fini || r == 4) r = 0;
            if (r) return r;
            break;
        }
        case 1: {
            // With fields A and B: A is reset, B is stored with state 0, B is reset, then the
            // sentinel comes next and the state becomes 99.
            CHAMPOBJET* next = field->next;
            bytes::put_u32(record->frame, cadre_raz::Champ, win::arena::slot_of(next));
            record->state = next == w->fields ? kEtatFin : 0;
            break;
        }
        default:
            return pas::Fini;
        }
    }
}

std::int16_t FEN_nInitFenetre(FENCONTEXTE* window, std::uint16_t reset, std::uint32_t reinit,
                              std::uint32_t argument, APPELDIFFERE* new_record) {
    std::uint8_t frame[cadre_init::Taille];
    bytes::put_u32(frame, cadre_init::Fenetre, win::arena::slot_of(window));
    bytes::put_u32(frame, cadre_init::Reinit, reinit);
    bytes::put_u16(frame, cadre_init::Raz, reset);
    return FEN_nPrepareAppel(new_record, window, &FEN_nEtapeInitFenetre, 0, frame, sizeof frame, argument,
                             win::TRUE);
}

std::int16_t FEN_nEtapeInitFenetre(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                   std::int16_t previous) {
    if (!FEN_bEstValide(FEN_pTable(), w)) return pas::Fini;
    switch (record->state) {
    case 0:
        // Moved on first, so that the entry after the reset continues with the initialisation.
        record->state = 1;
        if (bytes::get_u16(record->frame, cadre_init::Raz)) {
            const std::int16_t r = FEN_nRazFenetre(w, 0, 0, record->argument, new_record);
            if (r != pas::Fini) return r;
        }
        [[fallthrough]];
    case 1: {
        // A failed reset stops here, before the window's state bits are touched.
        if (previous == pas::Echec) return pas::Echec;
        // Set before the deferred initialisation is started; the entry after it has nothing left
        // to do.
        record->state = kEtatFin;
        w->state &= ~(etat::Initialisation | etat::Bit27);
        return FEN_nInitDiffere(3, nullptr, w, new_record, record->argument,
                                bytes::get_u32(record->frame, cadre_init::Reinit), nullptr);
    }
    default:
        return pas::Fini;
    }
}

} // namespace qx
