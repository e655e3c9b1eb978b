/*
 * Translates between function names and 16-bit codes by scanning the fixed tables of kLibraries. A
 * code holds the library number in its high byte and the row, counted from 1, in its low byte;
 * builtin_function_code builds it and builtin_function takes it apart, so the two must change
 * together.
 */
#include "functions/builtin_names.h"

#include "data/pending.h"
#include "data/sql_library.h"
#include "foundation/text_utils.h"
#include "functions/pending.h"
#include "functions/standard_library.h"
#include "functions/window_library.h"

#include <string>

namespace qx {

namespace {

const BuiltinLibrary kLibraries[] = {
    {libnum::Standard, "standard", &kQrstdTables},
    {libnum::Window, "window", &kQrbib3Tables},
    {libnum::Sql, "SQL", &kSqlTables},
};

std::string folded(std::string_view name) {
    std::string s(name);
    UTIL_vMajusculeSansAccent(s.data());
    return s;
}

} // namespace

std::span<const BuiltinLibrary> builtin_libraries() { return kLibraries; }

std::optional<std::uint16_t> builtin_function_code(std::string_view name) {
    // Folding receives only a pointer and cannot see a length, so a name with a NUL inside is
    // refused beforehand.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string want = folded(name);
    for (const BuiltinLibrary& lib : kLibraries) {
        for (std::uint16_t i = 0; i < lib.tables->function_count; ++i) {
            const ENTREENOMS& r = lib.tables->functions[i];
            // The first match in table order wins. Index 4 in a library numbered 2 gives 2 x 256 +
            // 4 + 1 = 517.
            if (folded(r.french) == want || folded(r.english) == want)
                return static_cast<std::uint16_t>(lib.number * 256u + i + 1u);
        }
    }
    return std::nullopt;
}

const ENTREENOMS* builtin_function(std::uint16_t code) {
    // Code 517 splits into library 2 and row 5, which is index 4. Row 0 belongs to no function.
    const std::uint16_t number = code >> 8, row = code & 0xFF;
    for (const BuiltinLibrary& lib : kLibraries)
        if (lib.number == number && row >= 1 && row <= lib.tables->function_count)
            return &lib.tables->functions[row - 1];
    return nullptr;
}

bool builtin_function_works(const ENTREENOMS& record) {
    for (LibraryHandler idle : {&QRSTD_bNonDisponible, &QRBIB3_bNonDisponible, &QRBIB3_bSansEffet,
                                &QRSTD___sOuvre, &SQL_bNonDisponible, &SQL_bNonSupporte, &SQL_bRecompiler})
        if (record.handler == idle)
            return false;
    return true;
}

} // namespace qx
