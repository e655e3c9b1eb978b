/*
 * Works out the places of a group's options inside its packed descriptor, then moves their button
 * windows to match. CHAMP_RangeOptions comes first: it stores the columns, indicator width,
 * margins and minimum width that CHAMP_DisposeOptions reads back. The second step settles the
 * group's width and shares it out, by column or along a single row. Options is a view on the
 * descriptor's bytes, so each placement is written straight into the option records, with x
 * relative to the group.
 */
#include "fields/option_layout.h"

#include "fields/field_creators.h"
#include "layer/bytes.h"
#include "win/window.h"

#include <algorithm>

namespace qx {

namespace {

// Style bit that makes a single-row group share its width by column, as a group of several rows
// does.
constexpr std::uint16_t kStyleEtale = 0x04;

// Holds no copy: `d` must outlive it, and the option records follow the fixed part of the
// descriptor one after the other. The accessors don't check `i` against `count`.
struct Options {
    std::uint8_t* d;
    int count;
    std::uint8_t* at(int i) const { return d + descoptions::Taille + i * descoptions::TailleOption; }
    int text_width(int i) const { return bytes::get_i16(at(i), descoption::LargeurTexte); }
    int reserved(int i) const { return bytes::get_i16(at(i), descoption::Reserve); }
    void place(int i, int x, int width) const {
        bytes::put_u32(at(i), descoption::X, static_cast<std::uint32_t>(x));
        bytes::put_u16(at(i), descoption::Largeur, static_cast<std::uint16_t>(width));
    }
};

Options options_of(std::uint8_t* d) {
    // A negative stored count is treated as an empty group.
    return {d, std::max<int>(0, bytes::get_i16(d, descoptions::Nombre))};
}

// Shares `pool` among options first..last in proportion to their text
// widths, the remainder carried from option to option; each takes the
// indicator width besides. Answers the x after the last.
int share_proportionally(const Options& o, int first, int last, int x, int pool, int indicator) {
    // With a pool of 100 and three equal texts of width 1, the parts are 33, 33 and 34: the carry
    // goes 1, 2, 0, so no pixel of the pool is lost. When all the texts have width 0, each option
    // gets the indicator width alone.
    int total = 0;
    for (int i = first; i <= last; ++i) total += o.text_width(i);
    pool = std::max(0, pool);
    long carry = 0;
    for (int i = first; i <= last; ++i) {
        int part = 0;
        if (total > 0) {
            const long scaled = static_cast<long>(pool) * o.text_width(i) + carry;
            part = static_cast<int>(scaled / total);
            carry = scaled % total;
        }
        const int width = indicator + part;
        o.place(i, x, width);
        x += width + o.reserved(i);
    }
    return x;
}

} // namespace

void CHAMP_RangeOptions(std::uint8_t* d) {
    const Options o = options_of(d);
    // At least 1, since it divides below.
    const int per_column = std::max<int>(1, bytes::get_i16(d, descoptions::ParColonne));
    const int columns = std::max<int>(1, bytes::get_i16(d, descoptions::Colonnes));
    // Options beyond the last column stay in it: 7 options, 3 per column and 2 columns give 0, 0,
    // 0, 1, 1, 1, 1.
    for (int i = 0; i < o.count; ++i)
        o.at(i)[descoption::Colonne] = static_cast<std::uint8_t>(std::min(i / per_column, columns - 1));
    const int indicator = d[descoptions::Indicateur1] + d[descoptions::Indicateur2];
    d[descoptions::LargeurIndicateur] = static_cast<std::uint8_t>(indicator);
    // CHAMP_DisposeOptions puts the first option back at this same margin, so running the two
    // again finds the same value.
    const int margin = o.count ? static_cast<std::int32_t>(bytes::get_u32(o.at(0), descoption::X)) : 0;
    bytes::put_u16(d, descoptions::MargeGauche, static_cast<std::uint16_t>(margin));
    bytes::put_u16(d, descoptions::MargeDroite, static_cast<std::uint16_t>(margin));
    bytes::put_u16(d, descoptions::LargeurMin, static_cast<std::uint16_t>(indicator * columns + 2 * margin));
}

void CHAMP_DisposeOptions(std::uint8_t* d, int x, int y, int* width, int height) {
    (void)height;
    const Options o = options_of(d);
    // An empty group leaves *width as it was, even at 0.
    if (!o.count) return;
    const int per_column = std::max<int>(1, bytes::get_i16(d, descoptions::ParColonne));
    const int columns = std::max<int>(1, bytes::get_i16(d, descoptions::Colonnes));
    const int indicator = d[descoptions::LargeurIndicateur];
    const int left = bytes::get_i16(d, descoptions::MargeGauche), right = bytes::get_i16(d, descoptions::MargeDroite);
    const int minimum = bytes::get_i16(d, descoptions::LargeurMin);
    const bool one_row = per_column == 1;
    if (*width == 0) {
        int w = left + right;
        // A single row adds up each option's own text and gap; with several rows, the common text
        // width counts once per column.
        if (one_row) {
            w += indicator * o.count;
            for (int i = 0; i < o.count; ++i) w += o.text_width(i) + o.reserved(i);
        } else {
            w += (o.reserved(0) + bytes::get_i16(d, descoptions::LargeurTexte)) * columns;
        }
        *width = w;
    }
    if (*width < minimum) *width = minimum;
    const int extra = *width - minimum;

    if (!one_row || (bytes::get_u16(d, descoptions::Style) & kStyleEtale)) {
        int remaining = extra, cx = left, i = 0;
        for (int c = 0; c < columns && i < o.count; ++c) {
            // Dividing by the columns still to come spreads the remainder: 10 extra pixels over 3
            // columns give 3, 3 and 4.
            const int share = remaining / (columns - c);
            remaining -= share;
            const int first = i;
            // Relies on the options being in ascending column order, as CHAMP_RangeOptions leaves
            // them. All options of a column get the same x and width.
            for (; i < o.count && o.at(i)[descoption::Colonne] == c; ++i) o.place(i, cx, indicator + share);
            cx += indicator + (first < o.count ? o.reserved(first) : 0) + share;
        }
    } else {
        // The last option keeps its natural width and the earlier ones split the surplus. With 200
        // available, an indicator of 20, texts of 30, 30 and 40 and no gaps, the last takes 60,
        // the others need 100 of the remaining 140, and each grows by 20 to 70.
        const int available = *width - left - right;
        const int last = o.count - 1;
        const int last_width = indicator + o.text_width(last) + o.reserved(last);
        const int rest = available - last_width;
        int needed = 0;
        for (int i = 0; i < last; ++i) needed += indicator + o.text_width(i);
        if (needed <= rest) {
            // A lone option has no earlier ones to widen, hence the test before dividing.
            const int surplus = last ? (rest - needed) / last : 0;
            int cx = left;
            for (int i = 0; i < last; ++i) {
                const int w = indicator + o.text_width(i) + surplus;
                o.place(i, cx, w);
                cx += w + o.reserved(i);
            }
            o.place(last, cx, last_width);
        } else {
            // The row is too narrow for the natural widths, so the indicators are set aside and
            // the texts share what is left.
            share_proportionally(o, 0, last, left, available - indicator * o.count, indicator);
        }
    }

    const int option_height = bytes::get_i16(d, descoptions::HauteurOption);
    for (int i = 0; i < o.count; ++i) {
        const auto button = static_cast<win::HWND>(bytes::get_u32(o.at(i), descoption::Bouton));
        if (!button) continue;
        // The stored places are relative to the group, whose position is added only here. Y is
        // read but not set by this layout.
        win::MoveWindow(button, x + static_cast<std::int32_t>(bytes::get_u32(o.at(i), descoption::X)),
                        y + static_cast<std::int32_t>(bytes::get_u32(o.at(i), descoption::Y)),
                        bytes::get_i16(o.at(i), descoption::Largeur), option_height, win::FALSE);
    }
}

} // namespace qx
