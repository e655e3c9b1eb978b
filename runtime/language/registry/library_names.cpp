// The registry's name tables: registering a library's three tables into the
// sorted global indexes (functions, constants, predefined variables), taking
// them out again, and the look-ups of names both ways.

#include "foundation/text_utils.h"
#include "language/registry/library_indexes.h"
#include "win/lstr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

// Registration folds a library's names into copies, adds entries for them to one of three indexes
// and keeps each index sorted, so that a look-up folds its own name and finds it by binary search.
// An entry's 16-bit code holds the library number in the high byte and the record number, from 1,
// in the low byte, and leads back to the slot. Records belong to the library and name copies to
// the slot's descriptors, so entries must go before either.
constexpr std::size_t kLongestName = 254;
constexpr std::uint16_t kMaxRecords = 255; // the record number is the code's low byte, from 1

struct Names {
    const char* french;
    const char* english;
};

// Steps by the size of the native record type; the descriptor's record_size plays no part. Any
// kind but function and constant is read as a variable.
const void* record_at(int kind, const void* records, std::size_t i) {
    switch (kind) {
    case namekind::Function: return static_cast<const ENTREENOMS*>(records) + i;
    case namekind::Constant: return static_cast<const CONSTANTE*>(records) + i;
    default: return static_cast<const VARIABLEPRED*>(records) + i;
    }
}

Names names_of(int kind, const void* record) {
    switch (kind) {
    case namekind::Function: {
        auto* r = static_cast<const ENTREENOMS*>(record);
        return {r->french, r->english};
    }
    case namekind::Constant: {
        auto* r = static_cast<const CONSTANTE*>(record);
        return {r->french, r->english};
    }
    default: {
        auto* r = static_cast<const VARIABLEPRED*>(record);
        return {r->french, r->english};
    }
    }
}

INDEXNOMS* index_of(TABLELIB* t, int kind) {
    switch (kind) {
    case namekind::Function: return &t->functions;
    case namekind::Constant: return &t->constants;
    case namekind::Variable: return &t->variables;
    default: return nullptr;
    }
}

TABLEDESC* desc_of(LIBRAIRIE* s, int kind) {
    switch (kind) {
    case namekind::Function: return &s->functions;
    case namekind::Constant: return &s->constants;
    default: return &s->variables;
    }
}

// The sort and the binary search must use this same byte order of folded names, or look-ups would
// miss entries that are there.
bool below(const ENTREEINDEX& a, const ENTREEINDEX& b) { return std::strcmp(a.name, b.name) < 0; }

void set_text(char* out, const char* text) {
    if (out)
        std::snprintf(out, 256, "%s", text);
}

// Adds one table of library `number` to an index; false with the code.
bool add_table(INDEXNOMS* index, TABLEDESC* desc, std::uint16_t number, int kind, int* error, char* text) {
    if (!desc->count || !desc->records)
        return true;
    // Worst case of a French and an English entry per record: 40 entries and 100 new records ask
    // for 240. The index count is 16 bits wide, hence the limit.
    const std::size_t need = std::size_t(index->count) + 2u * desc->count;
    if (need > 0xFFFF) {
        *error = liberr::NoMemory;
        return false;
    }
    // Reserved for the whole table at once, so no later move of the array can break the reference
    // fr below.
    void* room = std::realloc(index->entries, need * sizeof(ENTREEINDEX));
    if (!room) {
        *error = liberr::NoMemory;
        return false;
    }
    index->entries = static_cast<ENTREEINDEX*>(room);

    std::size_t total = 0;
    // All names are checked and measured before an entry is added, so an empty name leaves the
    // index contents unchanged. The total is of unfolded names: folding in place must not lengthen
    // one.
    for (std::size_t i = 0; i < desc->count; ++i) {
        const Names n = names_of(kind, record_at(kind, desc->records, i));
        if (!n.french || !*n.french || !n.english || !*n.english) {
            *error = liberr::EmptyName;
            set_text(text, n.french && *n.french ? n.french : n.english ? n.english : "");
            return false;
        }
        total += std::strlen(n.french) + 1 + std::strlen(n.english) + 1;
    }
    char* names = static_cast<char*>(std::malloc(total));
    if (!names) {
        *error = liberr::NoMemory;
        return false;
    }
    // Handed to the descriptor before the entries are made, so that registry_remove_names can free
    // the block if a later step fails.
    desc->names = names;
    desc->names_size = static_cast<std::uint32_t>(total);

    char* p = names;
    for (std::size_t i = 0; i < desc->count; ++i) {
        const void* record = record_at(kind, desc->records, i);
        const Names n = names_of(kind, record);
        // Record index 4 of library 3 gets 3 * 256 + 4 + 1 = 773, that is 0x0305.
        const auto code = static_cast<std::uint16_t>(number * 256u + i + 1);
        char* french = p;
        std::strcpy(french, n.french);
        UTIL_vMajusculeSansAccent(french);
        p += std::strlen(french) + 1;
        ENTREEINDEX& fr = index->entries[index->count++];
        fr = {french, record, code, 0};
        char* english = p;
        std::strcpy(english, n.english);
        UTIL_vMajusculeSansAccent(english);
        p += std::strlen(english) + 1;
        // Names equal after folding share one entry marked language 2; two entries would make the
        // duplicate check refuse the library for its own name.
        if (std::strcmp(english, french) != 0)
            index->entries[index->count++] = {english, record, code, 1};
        else
            fr.language = 2;
    }
    // Equal names become neighbours, so one pass finds a clash within this library or with an
    // earlier one. The new entries then stay until registry_register removes them.
    std::stable_sort(index->entries, index->entries + index->count, below);
    for (std::size_t i = 1; i < index->count; ++i) {
        if (std::strcmp(index->entries[i - 1].name, index->entries[i].name) == 0) {
            *error = liberr::Duplicate;
            set_text(text, index->entries[i].name);
            return false;
        }
    }
    return true;
}

const ENTREEINDEX* find(const INDEXNOMS& index, const char* name) {
    if (!name || !index.count)
        return nullptr;
    char folded[kLongestName + 1];
    std::size_t n = std::strlen(name);
    if (n > kLongestName)
        n = kLongestName;
    std::memcpy(folded, name, n);
    folded[n] = 0;
    UTIL_vMajusculeSansAccent(folded);
    const ENTREEINDEX key{folded, nullptr, 0, 0};
    const ENTREEINDEX* end = index.entries + index.count;
    // The first name not below the key may be another one: with ABS and LEFT, a search for KEEP
    // stops at LEFT and must answer null.
    const ENTREEINDEX* at = std::lower_bound(static_cast<const ENTREEINDEX*>(index.entries), end, key, below);
    return at != end && std::strcmp(at->name, folded) == 0 ? at : nullptr;
}

bool loaded(TABLELIB* t, std::uint16_t n) { return n < t->slot_count && t->slots[n].module; }

} // namespace

// ---- Registering ------------------------------------------------------------------

win::BOOL registry_register(TABLELIB* t, LIBRAIRIE* slot, int* error, char* text, bool* unloaded) {
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    *unloaded = false;
    if (!t || !slot)
        return win::FALSE;
    registry_changed();
    // Describe makes the library fill in the slot, so its number and tables can be read only after
    // this call.
    if (!slot->entry || !slot->entry(libcmd::Describe, 0, slot)) {
        *error = liberr::NoDescription;
        return win::FALSE;
    }
    const std::uint16_t number = slot->number;
    if (number > libnum::kHighest) {
        *error = liberr::NumberTooHigh;
        return win::FALSE;
    }
    // Number 0 is no library; a table beyond 255 records has codes that do
    // not fit their low byte.
    if (number == 0 || slot->functions.count > kMaxRecords || slot->constants.count > kMaxRecords ||
        slot->variables.count > kMaxRecords) {
        *error = liberr::NoDescription;
        return win::FALSE;
    }
    if (number < t->slot_count && t->slots[number].module) {
        *error = liberr::AlreadyLoaded;
        return win::FALSE;
    }
    std::uint16_t failing = 0;
    char check[256] = {};
    if (!QRINTERF_bVerifieSyntaxes(slot, &failing, check)) {
        *error = liberr::BadSyntaxes;
        set_text(text, check);
        return win::FALSE;
    }
    slot->functions.record_size = 19;
    slot->constants.record_size = 13;
    slot->variables.record_size = 19;
    // Cleared because registry_remove_names frees whatever stands here, and a value left by the
    // library is not the registry's to free.
    slot->functions.names = slot->constants.names = slot->variables.names = nullptr;
    slot->functions.names_size = slot->constants.names_size = slot->variables.names_size = 0;
    // Number 20 needs 21 slots, one more than at start. Growth may move the array, so slot has to
    // be a record outside the table.
    if (number >= t->slot_count && !registry_grow_slots(t, static_cast<std::uint16_t>(number + 1))) {
        *error = liberr::NoMemory;
        return win::FALSE;
    }
    const bool added = add_table(&t->functions, &slot->functions, number, namekind::Function, error, text) &&
                       add_table(&t->constants, &slot->constants, number, namekind::Constant, error, text) &&
                       add_table(&t->variables, &slot->variables, number, namekind::Variable, error, text);
    // The slot takes the registration the library was given (its file name
    // and flags) with what the library said of itself.
    const LIBRAIRIE previous = t->slots[number];
    slot->flags |= static_cast<std::uint16_t>(previous.flags & ~slotflag::Initialised);
    // Copied even when a table failed, since the removal and the unloading below work on the
    // table's slot, not on the caller's.
    t->slots[number] = *slot;
    if (added)
        return win::TRUE;
    // Unloading takes back the names already added; the registration stays.
    registry_remove_names(t, number);
    QRINTERF_bLibereLibrairie(t, number);
    t->slots[number] = previous;
    *unloaded = true;
    return win::FALSE;
}

win::BOOL QRINTERF_bEnregistreNoms(TABLELIB* t, LIBRAIRIE* slot, int* error, char* text) {
    bool unloaded = false;
    return registry_register(t, slot, error, text, &unloaded);
}

// remove_if keeps the order of the remaining entries, so no new sort is needed. The entries go
// before the name copies they point into, and the nulled pointers make a second call for the same
// library harmless.
void registry_remove_names(TABLELIB* t, std::uint16_t n) {
    for (int kind : {namekind::Function, namekind::Constant, namekind::Variable}) {
        INDEXNOMS* index = index_of(t, kind);
        ENTREEINDEX* end = std::remove_if(index->entries, index->entries + index->count,
                                          [n](const ENTREEINDEX& e) { return (e.code >> 8) == n; });
        index->count = static_cast<std::uint16_t>(end - index->entries);
        if (n < t->slot_count) {
            TABLEDESC* desc = desc_of(&t->slots[n], kind);
            std::free(desc->names);
            desc->names = nullptr;
            desc->names_size = 0;
        }
    }
}

// Frees the arrays but not the names their entries point to; those go library by library through
// registry_remove_names, which must run first.
void registry_free_indexes(TABLELIB* t) {
    for (int kind : {namekind::Function, namekind::Constant, namekind::Variable}) {
        INDEXNOMS* index = index_of(t, kind);
        std::free(index->entries);
        index->entries = nullptr;
        index->count = 0;
    }
}

// ---- Look-ups -------------------------------------------------------------------------

int QRINTERF_nChercheNom(TABLELIB* t, const char* name, const void** record, std::uint16_t* code,
                         win::BOOL* english) {
    if (!t || !name)
        return namekind::Unknown;
    // Duplicates are refused within one index only, so the same name may stand in two; the
    // function wins, then the variable, then the constant.
    for (int kind : {namekind::Function, namekind::Variable, namekind::Constant}) {
        const ENTREEINDEX* e = find(*index_of(t, kind), name);
        if (!e)
            continue;
        if (record)
            *record = e->record;
        if (code)
            *code = e->code;
        if (english)
            *english = e->language == 1 ? win::TRUE : win::FALSE;
        if (kind == namekind::Function) {
            // A function that needs another library is unknown while that one is not loaded. The
            // outputs are already written, so the caller must go by the returned kind.
            const std::uint16_t first = static_cast<const ENTREENOMS*>(e->record)->init_library;
            if (first && !loaded(t, first))
                return namekind::Unknown;
        }
        return kind;
    }
    return namekind::Unknown;
}

// By position, code is a 0-based place in the sorted index and the answer is a folded copy,
// whatever english says. Otherwise code names a library and a record, and the answer is the
// library's own spelling.
const char* QRINTERF_pszGetNom(TABLELIB* t, int kind, std::uint32_t code, win::BOOL english) {
    if (!t)
        return nullptr;
    const int base = kind & 0xFF;
    if (kind & namekind::ByPosition) {
        INDEXNOMS* index = index_of(t, base);
        return index && code < index->count ? index->entries[code].name : nullptr;
    }
    const auto n = static_cast<std::uint16_t>((code >> 8) & 0xFF);
    const std::uint32_t i = code & 0xFF;
    if (!loaded(t, n) || i == 0 || !index_of(t, base))
        return nullptr;
    const TABLEDESC* desc = desc_of(&t->slots[n], base);
    if (i > desc->count || !desc->records)
        return nullptr;
    const Names names = names_of(base, record_at(base, desc->records, i - 1));
    return english ? names.english : names.french;
}

char* QRINTERF_pszNomFonction(std::uint16_t code, char* buffer, int size) {
    return QRINTERF_pszNomEntree(QRINTERF_pGetFonction(code), buffer, size);
}

// Gives both names, as in Gauche/Left, or the French one alone when the English is missing or
// differs only in case. A null record leaves an empty text.
char* QRINTERF_pszNomEntree(const ENTREENOMS* r, char* buffer, int size) {
    if (!buffer || size <= 0)
        return buffer;
    buffer[0] = 0;
    if (!r || !r->french)
        return buffer;
    char text[600];
    if (r->english && win::lstrcmpiA(r->french, r->english) != 0)
        std::snprintf(text, sizeof text, "%s/%s", r->french, r->english);
    else
        std::snprintf(text, sizeof text, "%s", r->french);
    UTIL_nCopieBornee(buffer, text, size);
    return buffer;
}

// The test counts on namekind::Unknown being 0. The answer points into the slot, so it holds only
// until the slots move or the library is unloaded.
const char* QRINTERF_pszNomDLLFonction(TABLELIB* t, const char* name) {
    std::uint16_t code = 0;
    if (!t || !QRINTERF_nChercheNom(t, name, nullptr, &code, nullptr))
        return nullptr;
    const auto n = static_cast<std::uint16_t>(code >> 8);
    return loaded(t, n) ? t->slots[n].file : nullptr;
}

int QRINTERF_nDecritVariable(void*, const char* name, DESCRVARIABLE* out) {
    TABLELIB* t = QRINTERF_pGetTable();
    if (!t)
        return 0;
    const ENTREEINDEX* e = find(t->variables, name);
    if (!e)
        return 0;
    const auto n = static_cast<std::uint16_t>(e->code >> 8);
    if (!loaded(t, n) || !t->slots[n].entry)
        return 0;
    DEMANDEVARIABLE request{t->slots[n].context, out};
    return static_cast<int>(t->slots[n].entry(libcmd::Variable, (e->code & 0xFFu) - 1, &request));
}

} // namespace qx
