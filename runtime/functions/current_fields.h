// The window's current field and the field that takes the input next, as
// the language functions and the external commands describe them: a name
// and an index (a row, an option, a column's number).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// The index that stands for no field of the window's own.
constexpr std::uint16_t kAucunChamp = 0xFFFF;

// The field's name into `name` (`size` bytes) and its index: for an option
// group its current option + 1 (a group of independent options: its
// descriptor's current option word + 1, at least 1); for a table or one of
// its columns, with `rows` the table's current row + 1, else the number of
// its current column + 1; for any other field the column number it keeps
// + 1. No field, or the window's own object: an empty name and kAucunChamp.
std::uint16_t QRBIB3_nDecritChamp(const FENCONTEXTE* window, const CHAMPOBJET* field, bool rows, char* name,
                                  std::size_t size);
// The same for the window's current field and for the field that takes the
// input next.
std::uint16_t QRBIB3_nChampEnCours(const FENCONTEXTE* window, bool rows, char* name, std::size_t size);
std::uint16_t QRBIB3_nChampSuivant(const FENCONTEXTE* window, bool rows, char* name, std::size_t size);

} // namespace qx
