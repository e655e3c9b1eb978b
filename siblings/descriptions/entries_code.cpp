// Compiled code by name, classes, the project's object names, the loaded
// windows by name and the menus.
#include "export.h"
#include "layouts.h"
#include "state.h"

#include "language/vm/block_extent.h"
#include "layer/bytes.h"
#include "layer/codepage.h"

#include <cstring>

using namespace qxw;

namespace {

// The name must already be in upper case, as the store's names are; the callers pass it through
// upper first.
void* find_code(const Loaded* l, const std::string& name) {
    if (!l) return nullptr;
    Store* code = store_of(l->code);
    if (!code) return nullptr;
    auto it = code->names.find(name);
    return it == code->names.end() ? nullptr : code->get(it->second);
}

// The classes of the project and of the loaded components, in order.
std::vector<std::pair<const Loaded*, const ClassInfo*>> all_classes() {
    // The order of this list defines the class numbers: the project's classes come first, then
    // each component's. With 3 project classes, the first component's first class is number 4. The
    // list is built anew on each call, so loading or releasing a component can change what a
    // number stands for.
    std::vector<std::pair<const Loaded*, const ClassInfo*>> out;
    State& s = state();
    std::vector<u32> owners;
    if (s.project) owners.push_back(s.project);
    owners.insert(owners.end(), s.components.begin(), s.components.end());
    for (u32 h : owners)
        if (auto it = s.loaded.find(h); it != s.loaded.end())
            for (const ClassInfo& c : it->second->classes)
                out.emplace_back(it->second.get(), &c);
    return out;
}

// A class's block, handed out only when its areas lie within it: the
// runtime reads a class block by the extent its header gives.
void* code_block(const Loaded* l, u16 number) {
    Store* code = l ? store_of(l->code) : nullptr;
    std::uint8_t* b = code ? code->get(number) : nullptr;
    // An extent of 0 counts as a refusal, so the caller gets null both for a missing block and for
    // one whose areas do not fit its size.
    return b && qx::VM_nEtendueBloc(b, code->size(number)) ? b : nullptr;
}

} // namespace

// The window's procedures first, then the project's, then those of the
// loaded procedure modules.
QXW_EXPORT void* QXQXW_WMO_pWmoEnter(void*, const char* name, const void* window_record,
                                     const void* project_record) {
    if (!name || !*name) return nullptr;
    const std::string n = upper(name);
    if (void* b = find_code(loaded_of_record(window_record), n)) return b;
    const Loaded* project = loaded_of_record(project_record);
    // When the record passed belongs to no loaded description, the project kept in the state is
    // searched instead.
    if (!project)
        if (auto it = state().loaded.find(state().project); it != state().loaded.end()) project = it->second.get();
    if (void* b = find_code(project, n)) return b;
    for (auto& [h, l] : state().loaded)
        if (l->as == LoadAs::Module)
            if (void* b = find_code(l.get(), n)) return b;
    return nullptr;
}

// The count stops at 0, so an extra exit changes nothing.
QXW_EXPORT void QXQXW_WMO_WmoExit(u32) {
    if (state().sessions > 0) --state().sessions;
}

// The name of a compiled element and the description file that holds it.
QXW_EXPORT BOOL QXQXW_WMO_bWmoTrouveSource(const void* element, char* name, char* source) {
    const ObjectRef* o = object_at(element);
    if (!o) return 0;
    for (auto& [h, l] : state().loaded)
        if (l->code == o->store) {
            const auto* b = static_cast<const std::uint8_t*>(element);
            // The name starts at byte 1 of the block and may fill all 31 bytes without a zero,
            // hence the bounded length.
            copy_text(name, 104, std::string_view(reinterpret_cast<const char*>(b + 1), strnlen(reinterpret_cast<const char*>(b + 1), 31)));
            copy_text(source, 260, l->path);
            return 1;
        }
    return 0;
}

// A call with first set restarts the shared cursor, and each later call gives the next name. There
// is one cursor for all callers, so two walks cannot be interleaved. At the end the answer is 0
// and the name buffer is left as it was.
QXW_EXPORT BOOL QXQXW_FEN_bGetNomObjet(u32, BOOL first, char* name) {
    State& s = state();
    if (first) s.name_cursor = 0;
    auto it = s.loaded.find(s.project);
    if (it == s.loaded.end() || s.name_cursor >= it->second->object_names.size()) return 0;
    copy_text(name, 261, it->second->object_names[s.name_cursor++]);
    return 1;
}

// A component: a .QXC description file whose classes join the project's.
QXW_EXPORT BOOL QXQXW_CLA_bChargeClasse(const char* name) {
    u32 handle = 0;
    u16 part = 0;
    // load answers 0 for success, which is turned into TRUE here. The handle and part are dropped;
    // unloading finds the components through the state's list.
    return load(name, LoadAs::Component, &handle, &part) == 0 ? 1 : 0;
}

QXW_EXPORT BOOL QXQXW_CLA_bDechargeClasses() {
    State& s = state();
    // The loop runs over a copy, so a change to the state's list during a release cannot upset it.
    const std::vector<u32> components = s.components;
    for (u32 h : components)
        if (auto it = s.loaded.find(h); it != s.loaded.end()) release(h, it->second->record);
    s.components.clear();
    return 1;
}

// The number given out is the position in all_classes plus one, and it is what the two look-ups
// below expect. It holds only while the project and the components stay the same.
QXW_EXPORT BOOL QXQXW_CLA_bTrouveInfoClasse(BOOL first, char* name, u32* number) {
    State& s = state();
    if (first) s.class_cursor = 0;
    const auto classes = all_classes();
    if (s.class_cursor >= classes.size()) return 0;
    // A component's classes go by the name the component was loaded under.
    const auto [l, c] = classes[s.class_cursor];
    copy_text(name, 261, l->as == LoadAs::Component ? l->path : c->name);
    if (number) *number = static_cast<u32>(s.class_cursor + 1);
    ++s.class_cursor;
    return 1;
}

QXW_EXPORT BOOL QXQXW_CLA_bTrouvePcodeClasse(u32 number, void** class_code, void** ending_code) {
    const auto classes = all_classes();
    if (number == 0 || number > classes.size()) return 0;
    const auto [l, c] = classes[number - 1];
    if (class_code) *class_code = c->code ? code_block(l, c->code) : nullptr;
    if (ending_code) *ending_code = c->ending ? code_block(l, c->ending) : nullptr;
    // The answer says whether the class has a code number; the pointer can still be null when
    // code_block refuses the block, so a caller has to test both.
    return c->code ? 1 : 0;
}

QXW_EXPORT BOOL QXQXW_CLA_bTrouveInfoMethode(u32 number, BOOL first, void** block) {
    State& s = state();
    const auto classes = all_classes();
    if (number == 0 || number > classes.size()) return 0;
    // The method cursor is shared by all classes, so a walk over another class must begin with
    // first set, or it would start in the middle of that class's methods.
    if (first) s.method_cursor = 0;
    const auto [l, c] = classes[number - 1];
    if (s.method_cursor >= c->methods.size()) return 0;
    if (block) *block = code_block(l, c->methods[s.method_cursor]);
    // The cursor moves on even when the block came back null, so one refused method does not stop
    // the walk.
    ++s.method_cursor;
    return 1;
}

QXW_EXPORT std::int32_t QXQXW_FENTAB_nTrouveFenetre(u32, const char* name, u32* handle, u16* part) {
    // A null name is treated as an empty one. The comparison uses the description's name, not its
    // path, and ignores case; the first matching window wins.
    const std::string n = upper(name ? name : "");
    for (auto& [h, l] : state().loaded)
        if (l->as == LoadAs::Window && upper(l->name) == n) {
            if (handle) *handle = h;
            if (part) *part = l->record;
            return 1;
        }
    return 0;
}

QXW_EXPORT u16 QXQXW_hGetMenuCS(u32 store, u16 number, u32) {
    Store* s = store_of(store);
    // The menu's own number serves as its handle, and 0 means the store or the menu does not
    // exist.
    return s && s->get(number) ? number : 0;
}

// The project's menu entries one after the other: (menu, entry) 0, 0 starts;
// the entry's name goes to `result`; 0 at the end.
QXW_EXPORT std::int32_t QXQXW_FEN_nMenuFenetreSuivante(u32 project, u32 menu, u32 entry, u32* next_menu,
                                                       u32* next_entry, char* result) {
    auto it = state().loaded.find(project);
    if (it == state().loaded.end()) return 0;
    Store* menus = store_of(it->second->menus);
    if (!menus) return 0;
    // The entry passed in is the index of the next one to read, so the caller feeds back next_menu
    // and next_entry unchanged. With two entries in menu 1 and one in menu 2, the calls give (1,
    // 1), (1, 2), (2, 1) and then 0.
    if (menu == 0) menu = 1, entry = 0;
    for (; menu <= menus->count(); ++menu, entry = 0) {
        // A released menu has size 0 and so no entries, which skips it before its null pointer is
        // used. The division drops an incomplete entry at the end.
        const u32 count = menus->size(static_cast<u16>(menu)) / kMenuEntrySize;
        if (entry < count) {
            const std::uint8_t* rec = menus->get(static_cast<u16>(menu)) + kMenuEntrySize * entry;
            copy_text(result, 21, std::string_view(reinterpret_cast<const char*>(rec + menu_at::Name),
                                                   strnlen(reinterpret_cast<const char*>(rec + menu_at::Name), 20)));
            if (next_menu) *next_menu = menu;
            if (next_entry) *next_entry = entry + 1;
            return 1;
        }
    }
    return 0;
}
