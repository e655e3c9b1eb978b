/*
 * Raises both yield bits on the current window, runs the modal loop, then passes the loop's result
 * and call record to the synchronous call, whose answer is returned.
 */
#include "fields/modal_wait.h"

#include "windows/modal_loop.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

namespace {
constexpr std::uint32_t kCede = etat::Multitache | etat::MultitacheSansEvenements;
constexpr std::uint16_t kBoucle = boucle::UnTour | boucle::SansTimers; // 33
} // namespace

win::BOOL FEN_nAttenteModale() {
    TABLEFENETRES* t = FEN_pTable();
    FENCONTEXTE* w = FEN_pGetCouranteValide(t);
    if (!w) return win::FALSE;
    const std::uint32_t kept = w->state & kCede;
    w->state |= kCede;
    APPELDIFFERE record{};
    const std::int16_t filled = FEN_nBoucleModale(w, kBoucle, w->non_blocking, &record);
    const win::BOOL answer = FEN_nAppelleSynchrone(w, filled, win::TRUE, &record);
    // Other state bits keep what the loop made of them; a window gone by now is left alone.
    if (FEN_bEstValide(t, w)) w->state = (w->state & ~kCede) | kept;
    return answer;
}

} // namespace qx
