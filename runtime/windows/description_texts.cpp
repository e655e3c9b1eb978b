// Texts and code objects of descriptions (description_texts.h).
#include "windows/description_texts.h"

#include "windows/description_entries.h"
#include "windows/description_library.h"

#include <cstring>
#include <unordered_map>

namespace qx {

namespace {

// Turns an object, or a store and number, into text by asking the library, then copies the answer
// into one of two static buffers. Entries are looked up again at each call, so no address is kept
// across a reload. Code lengths live apart, in a map keyed by block address.
constexpr std::size_t kTailleTexteObjet = 10001;
char buffers[2][kTailleTexteObjet];
int next_buffer = 0;
// Blocks stay where the library put them while their description is loaded;
// each hand-out records the length again.
std::unordered_map<const void*, std::uint32_t> code_sizes;

template <class F> F entry(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

// Copies at most 10000 bytes, which leaves room for the final zero; longer text is cut. Null gives
// an empty string, and that too uses up a buffer's turn.
const char* keep(const char* text) {
    char* out = buffers[next_buffer];
    next_buffer ^= 1;
    const std::size_t n = text ? strnlen(text, kTailleTexteObjet - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
    return out;
}

const char* text_of(const void* object, const char* entry_name) {
    auto f = entry<qxw_entry::Texte>(entry_name);
    if (!object || !f) return keep("");
    return keep(f(FEN_HandlesDescription().language, object));
}

const void* object(std::uint32_t store, std::uint16_t number) {
    auto get = entry<qxw_entry::GetObj>("QXQXW_pGetObj");
    // Number 0 is answered here without a call to the library.
    return number && get ? get(store, number) : nullptr;
}

} // namespace

const char* FEN_pszTexteLangueCourante(std::uint32_t store, std::uint16_t number) {
    return text_of(object(store, number), "QXQXW_MULTI_pszTexteMultiLangue");
}

const char* FEN_pszTexteObjet(const void* o) {
    return text_of(o, "QXQXW_MULTI_pszTexteMultiLangue");
}

const char* FEN_pszPremierTexte(std::uint32_t store, std::uint16_t number) {
    return text_of(object(store, number), "QXQXW_MULTI_psz1erTexte");
}

void* FEN_pDescriptionObjet(const char* name, const void* window_record, const void* project_record) {
    auto enter = entry<qxw_entry::WmoEnter>("QXQXW_WMO_pWmoEnter");
    if (!enter || !name) return nullptr;
    return enter(nullptr, name, window_record, project_record);
}

void FEN_vNoteTailleCode(const void* code, std::uint32_t size) {
    // A second note for the same address replaces the first length.
    if (code) code_sizes[code] = size;
}

std::uint32_t FEN_nTailleCode(const void* code) {
    // A recorded length of 0 reads the same as an unknown block.
    const auto it = code_sizes.find(code);
    return it == code_sizes.end() ? 0 : it->second;
}

void FEN_vOublieTaillesCode() {
    code_sizes.clear();
}

} // namespace qx
