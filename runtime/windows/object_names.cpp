// Splitting and resolving the object names of the language.
#include "windows/object_names.h"

#include "fields/field.h"
#include "layer/codepage.h"
#include "win/lstr.h"
#include "windows/field_names.h"
#include "windows/current_windows.h"
#include "windows/pending.h"
#include "windows/process_runs.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Only spaces are cut, not tabs; a part made of spaces alone becomes the empty string.
std::string trimmed(const char* begin, const char* end) {
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    return std::string(begin, end);
}

// An empty part counts as well. The comparison is case-sensitive and relies on the caller having
// put the name in upper case.
bool own_field_word(const char* part) {
    return !*part || !std::strcmp(part, "ITSELF") || !std::strcmp(part, "LUIMEME") ||
           !std::strcmp(part, "MYSELF") || !std::strcmp(part, "MOIMEME");
}

} // namespace

win::BOOL ARBOR_bDecoupeNomObjet(char* name, char* window_name, std::uint16_t* indices, int n) {
    window_name[0] = 0;
    for (int k = 0; k < n; ++k) indices[k] = kIndiceAbsent;
    const char* field = name;
    // The arrow is sought in the whole text before any point, so "A.B->C" gives window "A.B" and
    // field "C".
    const char* sep = std::strstr(name, "->");
    int sep_len = 2;
    if (!sep) {
        sep = std::strchr(name, '.');
        sep_len = 1;
    }
    if (sep) {
        const std::string w = trimmed(name, sep);
        // Tested before the copy, which would otherwise overrun window_name. Reading the character
        // after the separator is at worst the closing null.
        if (w.size() > kLongueurNomFenetre || sep[sep_len] == '.') return win::FALSE;
        std::memcpy(window_name, w.c_str(), w.size() + 1);
        field = sep + sep_len;
    }
    const char* comma = std::strchr(field, ',');
    const char* field_end = comma ? comma : field + std::strlen(field);
    // strtol stops at the next comma, so "F,3,5" gives 3 and 5. An empty index reads as 0, and
    // indexes beyond n are ignored.
    for (int k = 0; comma && k < n; ++k) {
        indices[k] = static_cast<std::uint16_t>(std::strtol(comma + 1, nullptr, 10));
        comma = std::strchr(comma + 1, ',');
    }
    const std::string part = trimmed(field, field_end);
    if (part.size() > kLongueurNomChamp) return win::FALSE;
    // The trimmed part is never longer than the text it came from, so it fits in the caller's
    // buffer.
    std::memmove(name, part.c_str(), part.size() + 1);
    return win::TRUE;
}

int ARBOR_bGetChampFromName(APPELTRAITEMENT* call, const char* text, CHAMPOBJET** out) {
    *out = nullptr;
    if (!text) return 0;
    // The split writes into its argument, so it works on a copy and the caller's text stays
    // intact.
    std::string copy(text);
    win::CharUpperA(copy.data());
    char window_name[kLongueurNomFenetre + 1];
    std::uint16_t indices[kNbIndices];
    if (!ARBOR_bDecoupeNomObjet(copy.data(), window_name, indices, kNbIndices)) return 0;
    std::uint8_t mask = 0;
    for (int k = 0; k < kNbIndices; ++k) {
        if (indices[k] == kIndiceAbsent) continue;
        // Bit k tells that index k was given. "F,3" leaves mask 1 and index 2, zero-based; a given
        // 0 stays 0.
        mask = static_cast<std::uint8_t>(mask | (1u << k));
        if (static_cast<std::int16_t>(indices[k]) > 0) --indices[k];
    }
    FENCONTEXTE* w = ARBOR_pstGetContexteFromName(call ? FEN_pFenetreAppelTraitement(call) : nullptr,
                                                  window_name);
    if (!w) return 0;
    const char* part = copy.c_str();
    int result = 1;
    CHAMPOBJET* f = nullptr;
    if (own_field_word(part) && call) {
        f = FEN_nGetInfoAppel(call);
        if (!f) return 0;
    } else {
        f = FEN_pGetChampIndice(w, part, indices, kNbIndices, &result);
        // A window without a handle that lacks the field gives way to the one from
        // FEN_pGetFenetreEnSaisie.
        if (!f && !w->handle) {
            if (FENCONTEXTE* input = FEN_pGetFenetreEnSaisie())
                f = FEN_pGetChampIndice(input, part, indices, kNbIndices, &result);
        }
        if (!f) return 0;
    }
    // Written only once the field is found; the next name resolving to the same field overwrites
    // them.
    f->index_mask = mask;
    std::memcpy(f->indices, indices, sizeof indices);
    *out = f;
    // Raised to at least 1, since 0 tells the caller that no field was found.
    return result > 0 ? result : 1;
}

CHAMPOBJET* ARBOR_pChercheChamp(const char* name) {
    CHAMPOBJET* f = nullptr;
    return ARBOR_bGetChampFromName(nullptr, name, &f) ? f : nullptr;
}

// An index of 0 counts as absent, like a negative one. (3, 2) gives 2 + 1 = 3, (-1, 4) gives 3,
// and two absent indexes give 65535.
std::uint16_t CMD_nCombineIndices(int a, int b) {
    const int ai = a < 0 ? 0 : a, bi = b < 0 ? 0 : b;
    if (bi == 0) return static_cast<std::uint16_t>(ai - 1);
    if (ai == 0) return static_cast<std::uint16_t>(bi - 1);
    return static_cast<std::uint16_t>((ai - 1) + (bi - 1));
}

} // namespace qx
