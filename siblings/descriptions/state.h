// The library's process-wide state: the stores by handle, the loaded
// descriptions, the current language, the project's classes and the opened
// libraries. One instance, cleared at the instance's end.
#pragma once

#include "archive_reader.h"
#include "description.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qxw {

enum class LoadAs { Project, Window, Module, Component };

// A loaded description: its stores are owned by the state, by handle.
struct Loaded {
    DescriptionKind kind = DescriptionKind::Window;
    LoadAs as = LoadAs::Window;
    std::string name, path;
    std::uint32_t handle = 0; // the record store's handle
    std::uint16_t record = 0;
    std::uint32_t texts = 0, code = 0, menus = 0; // store handles given at load
    std::vector<std::uint32_t> stores;          // every store made at load
    std::vector<std::string> object_names;
    std::vector<ClassInfo> classes;
    std::set<std::string> members; // the description file's member names
};

struct ObjectRef {
    std::uint32_t store;
    std::uint16_t number;
    std::uint32_t size;
};

struct State {
    const void* modules = nullptr;
    int instances = 0;
    bool module_started = false;
    std::uint32_t mode = 1, language_handle = 2, classes_handle = 3, library_handle = 4, other_handle = 5;
    bool runtime_mode = false, alt_f4 = false;
    std::int32_t language = 5;
    int sessions = 0;

    std::uint32_t next_handle = 0x100;
    std::map<std::uint32_t, std::unique_ptr<Store>> stores;
    std::map<std::uint32_t, std::unique_ptr<Loaded>> loaded; // by record-store handle
    // Every object handed out, by address: texts and styles are passed back
    // by address alone.
    std::unordered_map<const void*, ObjectRef> objects;
    std::set<std::pair<std::uint32_t, std::uint16_t>> dynamic; // dynamic text objects
    std::uint32_t project = 0;                          // handle of the loaded project
    std::vector<std::uint32_t> components;              // loaded components (classes)
    std::size_t class_cursor = 0, method_cursor = 0, name_cursor = 0;
    std::map<std::uint32_t, std::unique_ptr<Archive>> libraries; // opened with FEN_OuvreBibli
    std::uint32_t next_library = 1;
    std::set<void*> styles;
    // What the aspect functions put in the runtime's descriptor blocks and
    // the blocks point at: low-memory copies by block and offset, kept until
    // the next call for that block and offset.
    std::map<std::pair<const void*, std::size_t>, void*> looks;
};

State& state();
// A member of a library opened through FEN_OuvreBibli, by the base name
// of a path; null when none holds it.
const std::vector<std::uint8_t>* library_member(std::string_view path);
// Frees every description, store, library and style (the instance's end).
void reset();

// A store made from `s`; its handle.
std::uint32_t adopt(Store&& s);
// Frees a store and forgets its objects.
void free_store(std::uint32_t handle);
Store* store_of(std::uint32_t handle);
// The object at an address handed out, or null.
const ObjectRef* object_at(const void* address);
// The loaded description whose main record is at `record`, or null.
Loaded* loaded_of_record(const void* record);

// Loads a description file (a Windows path); 0 loaded or the load codes of
// the entries (1 missing, 2 not a description, 3 other kind, 4 damaged).
int load(const char* path, LoadAs as, std::uint32_t* handle, std::uint16_t* part);
bool release(std::uint32_t handle, std::uint16_t part);
// The kind of a description file, or false when it cannot be read.
bool kind_of(const char* path, DescriptionKind* kind);

// The name of a compiled procedure block (at offset 1).
std::string block_name(const std::vector<std::uint8_t>& block);

} // namespace qxw
