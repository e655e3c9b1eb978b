// Loading and releasing descriptions, and the stores that hold them.
#include "state.h"

#include "layer/arena.h"

#include "layouts.h"

#include "layer/bytes.h"
#include "layer/drive_map.h"

#include <cstring>
#include <sys/stat.h>

namespace qxw {


// Keeps the library's one State and moves descriptions in and out of it. load() reads a file or
// library member, hands its seven stores to adopt(), which gives each a handle and records its
// objects by address, and writes those handles into the main record. release() goes the other way:
// it reads the handles back from the record and passes them to free_store(). Lookups by handle or
// address go through the same maps, so a store and its entries in objects have to come and go
// together. The State is built on the first call.
State& state() {
    static State s;
    return s;
}

// The handle counters are not rewound, so a handle kept from before a reset finds nothing instead
// of naming a newer store. Fields such as instances, sessions and the mode flags also keep their
// values.
void reset() {
    State& s = state();
    s.loaded.clear();
    s.stores.clear();
    s.objects.clear();
    s.dynamic.clear();
    s.project = 0;
    s.components.clear();
    s.libraries.clear();
    // The set holds bare pointers, so clearing it alone would free nothing. Each style must have
    // been allocated as an array of std::uint8_t to match this delete.
    for (void* style : s.styles)
        delete[] static_cast<std::uint8_t*>(style);
    s.styles.clear();
    // These blocks come from the low-memory arena and have to go back to it, not to delete.
    for (auto& [at, block] : s.looks)
        win::arena::free(block);
    s.looks.clear();
    s.class_cursor = s.method_cursor = s.name_cursor = 0;
    s.language = 5;
}

std::uint32_t adopt(Store&& store) {
    State& s = state();
    const std::uint32_t handle = s.next_handle++;
    auto owned = std::make_unique<Store>(std::move(store));
    // Objects are numbered from 1. With a count of 65535, ++n wraps to 0 and n <= count would hold
    // for ever, so n != 0 ends the loop. Numbers without an object are skipped.
    for (std::uint16_t n = 1; n <= owned->count() && n != 0; ++n)
        if (const std::uint8_t* p = owned->get(n)) s.objects[p] = {handle, n, owned->size(n)};
    s.stores[handle] = std::move(owned);
    return handle;
}

void free_store(std::uint32_t handle) {
    State& s = state();
    auto it = s.stores.find(handle);
    if (it == s.stores.end()) return;
    // The addresses to forget come from the store itself, so this has to run before the store is
    // erased. Otherwise object_at() would go on answering for freed memory.
    for (std::uint16_t n = 1; n <= it->second->count() && n != 0; ++n) {
        s.objects.erase(it->second->get(n));
        s.dynamic.erase({handle, n});
    }
    s.stores.erase(it);
}

Store* store_of(std::uint32_t handle) {
    auto it = state().stores.find(handle);
    return it == state().stores.end() ? nullptr : it->second.get();
}

const ObjectRef* object_at(const void* address) {
    auto it = state().objects.find(address);
    return it == state().objects.end() ? nullptr : &it->second;
}

Loaded* loaded_of_record(const void* record) {
    const ObjectRef* o = object_at(record);
    if (!o) return nullptr;
    // Loaded descriptions are keyed by their record store's handle, so an object of a text or menu
    // store finds none here. An object of the right store must also be the main record, not
    // another of its objects.
    auto it = state().loaded.find(o->store);
    if (it == state().loaded.end() || it->second->record != o->number) return nullptr;
    return it->second.get();
}

std::string block_name(const std::vector<std::uint8_t>& block) {
    // The name field covers bytes 1 to 31, so a block needs 32 bytes before it can be read. The
    // name ends at the first zero byte or after 31 characters.
    if (block.size() < 32) return "";
    const char* p = reinterpret_cast<const char*>(block.data() + 1);
    return std::string(p, strnlen(p, 31));
}

const std::vector<std::uint8_t>* library_member(std::string_view path) {
    // Keeps what follows the last separator, so "a\b|c" is looked up as "c".
    if (auto cut = path.find_last_of("\\/:|"); cut != std::string_view::npos) path.remove_prefix(cut + 1);
    const std::string member = upper(path);
    // Libraries are searched in ascending handle order and the first match wins. The pointer leads
    // into that library's archive and lasts only as long as it does.
    for (auto& [n, lib] : state().libraries)
        if (auto it = lib->members.find(member); it != lib->members.end()) return &it->second;
    return nullptr;
}

namespace {

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads a description file, or the member of that name of an opened
// library, into `d`; the load codes.
int read(const char* path, Description& d, std::set<std::string>* members) {
    if (!path || !*path) return 1;
    const std::string linux = win::linux_path_of(path);
    struct stat st;
    std::vector<std::uint8_t> file;
    // A regular file on disk takes precedence over a library member of the same name. If it exists
    // but cannot be read, the result is 1 and the libraries are not tried.
    if (!linux.empty() && ::stat(linux.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (!read_file(linux, file)) return 1;
    } else if (const std::vector<std::uint8_t>* member = library_member(path)) {
        file = *member;
    } else {
        return 1;
    }
    Archive archive;
    std::string why;
    if (!read_archive(file, 0, archive, why)) return 2;
    auto text = archive.members.find(kTextMember);
    if (text == archive.members.end()) return 2;
    std::vector<CodeBlock> code;
    for (auto& [name, data] : archive.members) {
        if (members) members->insert(name);
        if (!ends_with(name, kCodeExtension)) continue;
        if (data.size() < 48) return 4;
        // Braced initialisers are evaluated left to right, so the name is taken before the bytes
        // are moved away.
        code.push_back({block_name(data), std::move(data)});
    }
    SourceError error;
    const std::string_view source(reinterpret_cast<const char*>(text->second.data()), text->second.size());
    return read_description(source, code, d, error) ? 0 : 4;
}

bool fits(DescriptionKind kind, LoadAs as) {
    switch (as) {
    case LoadAs::Project: return kind == DescriptionKind::Project;
    // A report may be loaded as a window, but not as a module.
    case LoadAs::Window: return kind == DescriptionKind::Window || kind == DescriptionKind::Report;
    case LoadAs::Module: return kind == DescriptionKind::Window;
    case LoadAs::Component: return kind == DescriptionKind::Component;
    }
    return false;
}

// The offsets of a record that name stores.
std::vector<std::uint16_t> store_offsets(DescriptionKind kind) {
    if (kind == DescriptionKind::Project) return {project_at::Messages};
    return {window_at::FieldStore, window_at::TextStore, window_at::NotesStore, window_at::FurtherStore,
            window_at::MenuStore,  window_at::CodeStore, window_at::FurtherStore2, window_at::Messages};
}

} // namespace

bool kind_of(const char* path, DescriptionKind* kind) {
    // Reads the whole description and throws it away; *kind is written only on success.
    Description d;
    if (read(path, d, nullptr) != 0) return false;
    *kind = d.kind;
    return true;
}

int load(const char* path, LoadAs as, std::uint32_t* handle, std::uint16_t* part) {
    auto d = std::make_unique<Description>();
    auto l = std::make_unique<Loaded>();
    // Both checks come before any change to the state, so a refused file leaves no store or handle
    // behind.
    if (int code = read(path, *d, &l->members)) return code;
    if (!fits(d->kind, as)) return 3;
    State& s = state();
    l->kind = d->kind;
    l->as = as;
    l->name = d->name;
    l->path = path;
    l->record = d->record;
    l->object_names = std::move(d->object_names);
    l->classes = std::move(d->classes);
    // The pointer is taken before the record store is moved and written through afterwards, so
    // moving a Store must leave its objects at their addresses.
    std::uint8_t* rec = d->records.get(d->record);
    const bool has_messages = bytes::get_u16(rec, d->kind == DescriptionKind::Project ? project_at::MessagesNumber
                                                                                     : window_at::MessagesNumber);
    // Handles are given in sequence: a first load starting at 0x100 has records 0x100, texts
    // 0x101, notes 0x102, further 0x103, menus 0x104, code 0x105 and further2 0x106.
    l->handle = adopt(std::move(d->records));
    l->texts = adopt(std::move(d->texts));
    const std::uint32_t notes = adopt(std::move(d->notes)), further = adopt(std::move(d->further));
    l->menus = adopt(std::move(d->menus));
    l->code = adopt(std::move(d->code));
    const std::uint32_t further2 = adopt(std::move(d->further2));
    l->stores = {l->handle, l->texts, notes, further, l->menus, l->code, further2};
    if (d->kind == DescriptionKind::Project) {
        if (has_messages) bytes::put_u32(rec, project_at::Messages, l->texts);
        s.project = l->handle;
    } else {
        const std::uint32_t named[] = {l->handle, l->texts, notes, further, l->menus, l->code, further2};
        const std::uint16_t at[] = {window_at::FieldStore, window_at::TextStore, window_at::NotesStore,
                                    window_at::FurtherStore, window_at::MenuStore, window_at::CodeStore,
                                    window_at::FurtherStore2};
        // named and at run in parallel, so a change to one needs the same change in the other.
        for (std::size_t i = 0; i < 7; ++i)
            bytes::put_u32(rec, at[i], named[i]);
        if (has_messages) bytes::put_u32(rec, window_at::Messages, l->texts);
    }
    if (as == LoadAs::Component) s.components.push_back(l->handle);
    *handle = l->handle;
    *part = l->record;
    // std::move is only a cast here; l gives up its object inside the assignment, after l->handle
    // has been read as the key.
    s.loaded[l->handle] = std::move(l);
    return 0;
}

bool release(std::uint32_t handle, std::uint16_t part) {
    State& s = state();
    auto it = s.loaded.find(handle);
    if (it == s.loaded.end() || it->second->record != part) return false;
    Store* records = store_of(handle);
    const std::uint8_t* rec = records ? records->get(part) : nullptr;
    // The stores that the record names now, whatever was written there since.
    std::set<std::uint32_t> named;
    // The set drops repeats, such as the text store named again as the messages. The record's own
    // handle is left out because that store is freed last.
    if (rec)
        for (std::uint16_t at : store_offsets(it->second->kind))
            if (std::uint32_t h = bytes::get_u32(rec, at); h && h != handle) named.insert(h);
    for (std::uint32_t h : named)
        free_store(h);
    free_store(handle);
    if (s.project == handle) s.project = 0;
    std::erase(s.components, handle);
    s.loaded.erase(it);
    return true;
}

} // namespace qxw
