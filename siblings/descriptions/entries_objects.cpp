// Kind tests, loading and release of descriptions, objects by (store,
// number), dynamic texts and multilingual texts.
#include "export.h"
#include "state.h"

using namespace qxw;

namespace {
// k starts uninitialised and is read only after kind_of has returned true, so the order of the &&
// operands matters. A path that kind_of cannot classify answers 0 to all three kind tests.
BOOL is_kind(const char* path, DescriptionKind want) {
    DescriptionKind k;
    return kind_of(path, &k) && k == want ? 1 : 0;
}
// Shared body of the three load entries. The results go into locals first, so on any code but 0
// the caller's handle and part are set to 0 and hold no partial result. Either output pointer may
// be null.
std::int32_t charge(const char* path, LoadAs as, u32* handle, u16* part) {
    u32 h = 0;
    u16 p = 0;
    const int code = load(path, as, &h, &p);
    if (handle) *handle = code == 0 ? h : 0;
    if (part) *part = code == 0 ? p : 0;
    return code;
}
} // namespace

QXW_EXPORT BOOL QXQXW_QXFEN_bEstCeUnProjet(u32, const char* path) { return is_kind(path, DescriptionKind::Project); }
QXW_EXPORT BOOL QXQXW_QXFEN_bEstCeUnEcran(u32, const char* path) { return is_kind(path, DescriptionKind::Window); }
QXW_EXPORT BOOL QXQXW_QXFEN_bEstCeUnEtat(u32, const char* path) { return is_kind(path, DescriptionKind::Report); }

QXW_EXPORT std::int32_t QXQXW_FEN_nChargeQXP(u32, const char* path, u32* handle, u16* part) {
    return charge(path, LoadAs::Project, handle, part);
}
QXW_EXPORT std::int32_t QXQXW_FEN_nChargeQXW(u32, const char* path, u32* handle, u16* part) {
    return charge(path, LoadAs::Window, handle, part);
}
QXW_EXPORT std::int32_t QXQXW_FEN_nChargeModule(u32, const char* path, u32* handle, u16* part) {
    return charge(path, LoadAs::Module, handle, part);
}
// The three release entries are the same call: release receives no kind, only the handle and part
// that a load gave out.
QXW_EXPORT BOOL QXQXW_FEN_bLibereQXP(u32, u32 handle, u16 part) { return release(handle, part) ? 1 : 0; }
QXW_EXPORT BOOL QXQXW_FEN_bLibereQXW(u32, u32 handle, u16 part) { return release(handle, part) ? 1 : 0; }
QXW_EXPORT BOOL QXQXW_FEN_bLibereModule(u32, u32 handle, u16 part) { return release(handle, part) ? 1 : 0; }

QXW_EXPORT void* QXQXW_pGetObj(u32 store, u16 number) {
    Store* s = store_of(store);
    return s ? s->get(number) : nullptr;
}

QXW_EXPORT u32 QXQXW_dwDllDynGetLng(u32 store, u16 number) {
    Store* s = store_of(store);
    if (!s) return 0;
    if (number) return s->size(number);
    u32 total = 0;
    // Numbers run from 1. With a count of 65535, ++n wraps from 65535 to 0, which is still within
    // the count; the test n != 0 is what ends the loop then.
    for (u16 n = 1; n <= s->count() && n != 0; ++n)
        total += s->size(n);
    return total;
}

QXW_EXPORT void QXQXW_DllDynLib(u32 store, u16 number) {
    State& st = state();
    Store* s = store_of(store);
    // The erase doubles as the test: only numbers recorded by hDllDynStr pass, so a loaded object
    // or a second release of the same number is left alone.
    if (!s || !st.dynamic.erase({store, number})) return;
    // The address is the key in objects, so it is fetched before the release, while the number
    // still names the text.
    st.objects.erase(s->get(number));
    s->release(number);
}

// Replaces a dynamic text by adding the new one first. The text argument may therefore point into
// the old text, and a failed add returns 0 with the old number still valid.
QXW_EXPORT u16 QXQXW_hDllDynStr(u32 store, u16 old_number, const char* text) {
    State& st = state();
    Store* s = store_of(store);
    if (!s) return 0;
    const u16 number = s->add(make_texts({{0, text ? text : ""}}));
    if (!number) return 0;
    st.objects[s->get(number)] = {store, number, s->size(number)};
    st.dynamic.insert({store, number});
    if (old_number) QXQXW_DllDynLib(store, old_number);
    return number;
}

// ---- Multilingual texts ---------------------------------------------------------

namespace {
// An address alone carries no length, so the size comes from the object's ObjectRef. An unknown
// address gives an empty text, not null.
const char* text_at(const void* object, bool first) {
    const ObjectRef* o = object_at(object);
    if (!o) return "";
    return text_of(static_cast<const std::uint8_t*>(object), o->size, static_cast<std::uint16_t>(state().language),
                   first);
}
} // namespace

QXW_EXPORT const char* QXQXW_MULTI_pszTexteMultiLangue(u32, const void* object) { return text_at(object, false); }
QXW_EXPORT const char* QXQXW_MULTI_psz1erTexte(u32, const void* object) { return text_at(object, true); }
QXW_EXPORT void QXQXW_MULTI_vSetLangage(u32, std::int32_t number) {
    // A number outside 1 to 255 is ignored and the previous language stays: after 5, a call with 0
    // or 256 leaves 5.
    if (number >= 1 && number <= 255) state().language = number;
}
QXW_EXPORT std::int32_t QXQXW_MULTI_nLangage(u32) { return state().language; }
