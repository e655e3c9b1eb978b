#include "language/vm/event_names.h"

#include <cstring>

namespace qx {

namespace {

// Every event name, sorted; a name's code is its first 3 letters.
constexpr const char* kNoms[] = {
    "ACC",     "AFFICHE",   "API",   "APL",     "AVI",   "CAL",    "CLD",     "CLG",
    "CLIC",    "DBL",       "DEBUT", "ENL",     "ENTREE", "FEF",   "FIL",     "FIN",
    "INF",     "INITIALISATION", "LAC", "LENTREE", "LIA", "LSORTIE", "MODIFIE", "PEF",
    "PRECEDENT", "PRF",     "PRO",   "REA",     "SORTIE", "SUIVANT", "VIS",
};
constexpr int kNbNoms = sizeof kNoms / sizeof kNoms[0];

// The codes of the window's and the field's process tables, in slot order;
// the second field string gives other codes for some of the same slots.
constexpr const char kCodesFenetre[] = "INFFEFPRFPEFMOD";
constexpr const char kCodesChamp[] = "INIENTSORMODCLILENLSOAFFPRESUIDEBFINCLGDBLCLD";
constexpr const char kAutresCodesChamp[] = "INIENTSORACCSORENLACCVISLIALACDEBFINCLGDBLCLD";

// Slot of the first occurrence of a code at or after slot `from`; -1.
int slot_of(const char* codes, const char* code, int from) {
    const int n = static_cast<int>(std::strlen(codes)) / 3;
    for (int i = from; i < n; ++i)
        if (std::strncmp(codes + 3 * i, code, 3) == 0) return i;
    return -1;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Copies at most n characters of [begin, end) and terminates.
void copy_cut(char* out, const char* begin, const char* end, std::size_t n) {
    std::size_t len = static_cast<std::size_t>(end - begin);
    if (len > n) len = n;
    std::memcpy(out, begin, len);
    out[len] = '\0';
}

// The code of an event name given as [begin, end) into `event`; FALSE when
// it names no event.
bool event_code(const char* begin, const char* end, char* event) {
    // No event name is longer than "INITIALISATION": a longer text is none.
    char name[16];
    if (end - begin >= static_cast<long>(sizeof name)) return false;
    copy_cut(name, begin, end, sizeof name - 1);
    if (!VM_bCodeEvenement(name)) return false;
    std::memcpy(event, name, kTailleCodeEvenement);
    return true;
}

} // namespace

win::BOOL VM_bCodeEvenement(char* name) {
    if (!name) return win::FALSE;
    for (char* p = name; *p; ++p) *p = upper(*p);
    const std::size_t len = std::strlen(name);
    if (len < 3) return win::FALSE;
    // The lower bound of the name's first 3 letters among the sorted names.
    int low = 0, high = kNbNoms - 1;
    while (low != high) {
        const int mid = (low + high) / 2;
        if (std::strncmp(name, kNoms[mid], 3) <= 0)
            high = mid;
        else
            low = mid + 1;
    }
    const char* full = kNoms[low];
    if (len > std::strlen(full) || std::strncmp(full, name, len) != 0) return win::FALSE;
    name[3] = '\0';
    return win::TRUE;
}

win::BOOL VM_bAnalyseNomEvenement(const char* text, char* window, char* field, int field_size, char* event,
                                  win::BOOL* silent) {
    if (window) *window = '\0';
    if (field && field_size > 0) *field = '\0';
    if (event) *event = '\0';
    if (silent) *silent = win::FALSE;
    if (!text || !window || !field || field_size <= 0 || !event) return win::FALSE;
    if (*text == '@') {
        if (silent) *silent = win::TRUE;
        ++text;
    }
    const std::size_t field_max = static_cast<std::size_t>(field_size - 1);
    const char* end = text + std::strlen(text);
    const char* p1 = std::strchr(text, '.');
    if (!p1) {
        copy_cut(field, text, end, field_max);
        return *field ? win::TRUE : win::FALSE;
    }
    if (p1[1] == '.') {
        // name..event
        if (!event_code(p1 + 2, end, event)) return win::FALSE;
        copy_cut(field, text, p1, field_max);
        return *field ? win::TRUE : win::FALSE;
    }
    const char* second = p1 + 1;
    const char* p2 = std::strchr(second, '.');
    if (!p2) {
        if (event_code(second, end, event)) {
            // name.event
            copy_cut(field, text, p1, field_max);
            return *field ? win::TRUE : win::FALSE;
        }
        // window.name
        if (p1 - text > kLongueurPartieFenetre) return win::FALSE;
        copy_cut(window, text, p1, kLongueurPartieFenetre);
        copy_cut(field, second, end, field_max);
        return *field ? win::TRUE : win::FALSE;
    }
    // window.field.event or window.field..event
    const char* ev = p2[1] == '.' ? p2 + 2 : p2 + 1;
    if (p1 - text > kLongueurPartieFenetre || !event_code(ev, end, event)) {
        *event = '\0';
        return win::FALSE;
    }
    copy_cut(window, text, p1, kLongueurPartieFenetre);
    copy_cut(field, second, p2, field_max);
    return *field ? win::TRUE : win::FALSE;
}

int VM_nPositionEvenement(const char* code, bool field, int field_kind) {
    if (!code || std::strlen(code) != 3) return -1;
    if (!field) return slot_of(kCodesFenetre, code, 0);
    const int i = slot_of(kCodesChamp, code, 0);
    if (i >= 0) return i;
    const int j = slot_of(kAutresCodesChamp, code, 0);
    // "ACC" has a second place, taken by a table field.
    if (j >= 0 && field_kind == kTypeChampTable) {
        const int k = slot_of(kAutresCodesChamp, code, j + 1);
        if (k >= 0) return k;
    }
    return j;
}

} // namespace qx
