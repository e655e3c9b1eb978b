/*
 * Answers the Windows module calls through the Linux dynamic linker. Handles lead to Module
 * entries in one table, which state() holds beside the registered built-ins, the search
 * directories and the last load error. A load tries the entries in the table first, then the
 * built-ins, then the files named by search_plan; a look-up by name follows the same path but only
 * probes for objects already in the process. Entries count their loads in refs, or are pinned and
 * left uncounted. A library's entry function runs when the first load succeeds in opening it and
 * again before the last free closes it.
 */
#include "win/module.h"

#include "kernel/module_internal.h"
#include "layer/codepage.h"
#include "layer/drive_map.h"
#include "layer/handle_table.h"
#include "win/last_error.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace win {

namespace {

struct Module {
    std::string name;             // normalised
    std::string path;             // Linux file, empty for a built-in without one
    void* dl = nullptr;           // dlopen handle, when there is an object behind
    const void* object = nullptr; // link map of that object (resources)
    // The address ranges the object is loaded at, found on first need.
    mutable std::optional<std::vector<std::pair<std::uintptr_t, std::uintptr_t>>> segments;
    // The load that makes the entry is the first reference, so one LoadLibraryA is balanced by one
    // FreeLibrary. Unused while pinned is true.
    int refs = 1;
    bool pinned = false; // never unloaded
    bool builtin = false;
    // Registered by a look-up of a library already in the process (linked
    // with the program): its entry has not run, and the first load runs it.
    bool found_only = false;
};

// What was registered under a built-in name: functions by exact, case-sensitive name, and an
// address inside the object that holds its code and resources. Without an anchor only the
// registered functions can be found.
struct BuiltinDef {
    std::map<std::string, FARPROC, std::less<>> exports;
    const void* anchor = nullptr;
};

struct State {
    HandleTable<Module> table;
    std::map<std::string, BuiltinDef, std::less<>> builtins;
    HMODULE program = 0;
    // Unset means not worked out yet. The getters fill this and search_dirs from the environment
    // on first use, and later changes of the environment are not seen.
    std::optional<std::string> module_dir;
    std::optional<std::vector<std::string>> search_dirs;
    std::string load_error;
    UINT error_mode = 0;

    // These names exist from the start without exports, so a load or look-up of them succeeds even
    // when nothing was registered for them.
    State() {
        for (const char* n : {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL"})
            builtins[n];
    }
};

// Built on first use, so a registration made by a static initialiser in another file would still
// find it constructed.
State& state() {
    static State s;
    return s;
}

// The link map's address serves as the identity of an object: two handles or addresses in the same
// object give the same pointer.
const void* link_map_of_handle(void* dl) {
    struct link_map* lm = nullptr;
    if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0) return nullptr;
    return lm;
}

// Null when the address lies in no loaded object, for example on the heap.
const void* link_map_of_address(const void* p) {
    Dl_info info;
    struct link_map* lm = nullptr;
    if (!dladdr1(p, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP)) return nullptr;
    return lm;
}

std::string program_path() {
    char buf[PATH_MAX];
    // readlink does not terminate its answer, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The directory of this library (or QX_MODULE_DIR), found once per process.
const std::string& default_module_dir() {
    static const std::string dir = [] {
        if (const char* env = std::getenv("QX_MODULE_DIR"); env && *env) return std::string(env);
        Dl_info info;
        // The address of a function defined here leads to the object holding this code, and
        // realpath then follows links to where the file really lies.
        if (dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info) && info.dli_fname) {
            char real[PATH_MAX];
            std::string file = realpath(info.dli_fname, real) ? real : info.dli_fname;
            auto slash = file.rfind('/');
            // A slash at position 0 means the file lies directly in the root: "/x.so" gives "/",
            // while "/opt/q/x.so" gives "/opt/q".
            if (slash != std::string::npos) return slash ? file.substr(0, slash) : std::string("/");
        }
        return std::string();
    }();
    return dir;
}

std::vector<std::string> default_search_dirs() {
    std::vector<std::string> dirs;
    const char* env = std::getenv("QX_DLL_PATH");
    std::string_view list = env ? env : "";
    // Empty entries are skipped as well: "/a::b:/c" gives /a and /c.
    while (!list.empty()) {
        auto colon = list.find(':');
        std::string_view d = list.substr(0, colon);
        if (!d.empty() && d[0] == '/') // relative entries would search the current directory
            dirs.emplace_back(d);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return dirs;
}

// The Windows form of a module's file. A module directory that lies on no
// mapped drive gets one of its own (the first free letter from Y: down), so
// that the name answered can be opened again through the file layer.
std::string windows_file_name(const std::string& linux_path) {
    std::string w = windows_path_of(linux_path);
    if (!w.empty()) return w;
    auto slash = linux_path.rfind('/');
    if (slash == std::string::npos) return {};
    std::string dir = slash ? linux_path.substr(0, slash) : "/";
    // Letters in use are passed over, such as P: when it holds the program's directory. Only the
    // first free letter is tried; if mapping it fails, the answer is empty.
    for (char letter = 'Y'; letter >= 'D'; --letter)
        if (drive_directory(letter).empty()) {
            if (map_drive(letter, dir)) return windows_path_of(linux_path);
            break;
        }
    return {};
}

// The file of `dir` whose name, without case, is one of `forms`.
std::string find_in_dir(const std::string& dir, const std::vector<std::string>& forms) {
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    // The position in `forms` is the rank, and only a better rank can replace a find, so the order
    // in which readdir lists the files does not matter. With FOO.DLL, FOO.SO, LIBFOO.SO, meeting
    // libfoo.so first sets best to 2; foo.dll then sets it to 0 and nothing can follow.
    std::size_t best = forms.size();
    while (dirent* e = readdir(d)) {
        std::string n = detail::upper_text(utf8_to_cp1252(e->d_name));
        for (std::size_t i = 0; i < best; ++i)
            if (n == forms[i]) {
                std::string path = dir + (dir.ends_with('/') ? "" : "/") + e->d_name;
                // An unreadable file leaves best unchanged, so a lower-ranked form in the same
                // directory can still be taken.
                if (access(path.c_str(), R_OK) == 0) {
                    found = path;
                    best = i;
                }
                break;
            }
    }
    closedir(d);
    return found;
}

// Only the .DLL ending is cut: FOO.DLL gives FOO, but FOO.DRV stays whole.
std::string stem_of(const std::string& normalized) {
    return normalized.ends_with(".DLL") ? normalized.substr(0, normalized.size() - 4) : normalized;
}

// Where a module name is looked for, in order: pairs of directory and the
// accepted file names.
std::vector<std::pair<std::string, std::vector<std::string>>> search_plan(std::string_view name) {
    std::vector<std::pair<std::string, std::vector<std::string>>> plan;
    std::string norm = modules::normalized_name(name);
    if (norm.empty()) return plan;
    std::string stem = stem_of(norm);
    // "foo" is looked for as FOO.DLL, FOO.SO and LIBFOO.SO; "foo.drv" as FOO.DRV, FOO.DRV.SO and
    // LIBFOO.DRV.SO.
    std::vector<std::string> any_form{norm, stem + ".SO", "LIB" + stem + ".SO"};
    auto slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        // The separator stays on, because "C:\" cut to "C:" would mean the current directory of
        // that drive.
        std::string_view dir = name.substr(0, slash + 1);
        std::string linux_dir;
        // Only absolute Windows paths, through the drive map: a relative name
        // with a directory would depend on the current directory.
        if ((dir.size() >= 2 && dir[1] == ':') || dir.starts_with("\\\\"))
            linux_dir = linux_path_of(dir);
        // A name with a directory is looked for there or nowhere; the plan stays empty when the
        // directory has no Linux path, and the search directories are not used instead.
        if (!linux_dir.empty()) plan.emplace_back(linux_dir, any_form);
        return plan;
    }
    std::string mdir = modules::module_directory();
    // The module directory comes first and accepts the LIB form alone, so a FOO.DLL lying there is
    // not picked up by this step.
    if (!mdir.empty()) plan.emplace_back(mdir, std::vector<std::string>{"LIB" + stem + ".SO"});
    for (auto& d : modules::search_directories())
        plan.emplace_back(d, any_form);
    return plan;
}

// Compares base names only; the directory in `name` plays no part in the match.
HMODULE find_loaded(std::string_view name) {
    std::string norm = modules::normalized_name(name);
    HMODULE found = 0;
    state().table.for_each([&](HANDLE h, const Module& m) {
        if (!found && m.name == norm) found = h;
    });
    return found;
}

// dlopen answers the same handle for an object that is already open, so a file reached under a
// second name or through a link is recognised here.
HMODULE find_by_dl(void* dl) {
    HMODULE found = 0;
    state().table.for_each([&](HANDLE h, const Module& m) {
        if (!found && m.dl == dl) found = h;
    });
    return found;
}

HMODULE add_module(Module m) {
    return state().table.add(std::make_unique<Module>(std::move(m)));
}

HMODULE program_module() {
    auto& s = state();
    // Made on first use and kept. Until then find_loaded cannot see the program, which is why
    // GetModuleHandleA also compares its name.
    if (s.program && s.table.contains(s.program)) return s.program;
    Module m;
    m.path = program_path();
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole text is the base name.
    std::string base = m.path.substr(m.path.rfind('/') + 1);
    m.name = detail::upper_text(utf8_to_cp1252(base));
    // Linux programs seldom have an extension: "editor" becomes EDITOR.EXE, the form in which
    // Windows code asks for it.
    if (m.name.find('.') == std::string::npos) m.name += ".EXE";
    m.dl = dlopen(nullptr, RTLD_NOW);
    m.object = link_map_of_handle(m.dl);
    m.pinned = true;
    s.program = add_module(std::move(m));
    return s.program;
}

// The entry of a built-in module, made on first use.
HMODULE builtin_module(const std::string& norm) {
    auto& s = state();
    auto it = s.builtins.find(norm);
    if (it == s.builtins.end()) return 0;
    // One entry per name: later calls answer the same handle, and as it is pinned there is nothing
    // to count.
    if (HMODULE h = find_loaded(norm)) return h;
    Module m;
    m.name = norm;
    m.builtin = true;
    m.pinned = true;
    if (const void* anchor = it->second.anchor) {
        m.object = link_map_of_address(anchor);
        Dl_info info;
        // An anchor in the program itself is told by its link map. The program is then opened
        // through the null name, because the name dladdr gives for it need not be a path that can
        // be opened.
        if (m.object == link_map_of_handle(dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD))) {
            m.dl = dlopen(nullptr, RTLD_NOW);
            m.path = program_path();
        } else if (dladdr(anchor, &info) && info.dli_fname) {
            // RTLD_NOLOAD takes a reference to the object already in the process and cannot bring
            // in another one. Should it fail, dl stays null and only registered exports are found.
            m.dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
            m.path = info.dli_fname;
        }
    }
    return add_module(std::move(m));
}

// The loaded segments of the object of link map `lm`.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> segments_of(const void* lm) {
    struct Search {
        const struct link_map* lm;
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> found;
    } search{static_cast<const struct link_map*>(lm), {}};
    if (!lm) return {};
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* name = s->lm->l_name ? s->lm->l_name : "";
            // The callback is not given a link map, so the object is recognised by load base and
            // name together, with a missing name counted as empty.
            if (info->dlpi_addr != s->lm->l_addr || std::strcmp(info->dlpi_name ? info->dlpi_name : "", name) != 0)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                // The range is half-open and uses the size in memory, so zero-filled data counts
                // too: base 0x7000, address 0x100 and size 0x50 give 0x7100 up to but not
                // including 0x7150.
                if (ph.p_type == PT_LOAD)
                    s->found.emplace_back(info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
            }
            // A value other than zero ends the walk, since the object has been found.
            return 1;
        },
        &search);
    return search.found;
}

// A symbol of the module's own object, never one of a library it depends on
// (dlsym searches those too).
void* own_symbol(const Module& m, const char* name) {
    if (!m.dl) return nullptr;
    void* p = dlsym(m.dl, name);
    if (!p) return nullptr;
    // Inside the object's own segments: the same answer as asking the
    // dynamic linker which object holds p, without its walk over them all.
    if (!m.segments) m.segments = segments_of(m.object);
    auto a = reinterpret_cast<std::uintptr_t>(p);
    // With no ranges, as for a null link map, the symbol is reported as absent.
    for (auto& [lo, hi] : *m.segments)
        if (a >= lo && a < hi) return p;
    return nullptr;
}

using EntryFunction = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// Runs the module's library entry, when it has one; answers its answer.
BOOL run_entry(HMODULE h, const Module& m, DWORD reason) {
    // A library without an entry function counts as having agreed to start. On detach FreeLibrary
    // ignores the answer.
    auto entry = reinterpret_cast<EntryFunction>(own_symbol(m, "DllMain"));
    return entry ? entry(h, reason, nullptr) : TRUE;
}

// Runs the entry of a module's first load; a refusal is recorded as the
// load's error.
bool started(HMODULE h, const Module& m) {
    // On refusal the table entry is left in place, and the caller decides: open_shared removes it,
    // attach_found keeps it.
    if (run_entry(h, m, DLL_PROCESS_ATTACH)) return true;
    state().load_error = m.path + ": its library entry refused to start";
    SetLastError(ERROR_DLL_INIT_FAILED);
    return false;
}

// A load of a library a look-up registered: its entry runs now, and the
// module is counted and freed like any loaded one from here on.
HMODULE attach_found(HMODULE h) {
    Module* m = state().table.get(h);
    // A refusal leaves found_only set, so the next load runs the entry function again.
    if (!started(h, *m)) return 0;
    m->found_only = m->pinned = false;
    m->refs = 1;
    return h;
}

// Finds a file of the name and opens it (flags add RTLD_NOLOAD for a probe).
HMODULE open_shared(std::string_view name, int extra_flags, bool pinned) {
    auto& s = state();
    for (auto& [dir, forms] : search_plan(name)) {
        std::string path = find_in_dir(dir, forms);
        if (path.empty()) continue;
        void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | extra_flags);
        if (!dl) {
            // In a real load the first file found decides: if it cannot be opened, the search ends
            // with that error. For a probe, null only means that this file is not in the process,
            // so the next directory is tried.
            if (!(extra_flags & RTLD_NOLOAD)) {
                const char* why = dlerror();
                s.load_error = why ? why : "cannot load " + path;
                SetLastError(ERROR_BAD_EXE_FORMAT);
                return 0;
            }
            continue;
        }
        if (HMODULE h = find_by_dl(dl)) {
            dlclose(dl); // the entry holds its own reference
            Module* m = s.table.get(h);
            // A load of an entry that came from a look-up starts it, another load adds a
            // reference, and a look-up changes nothing.
            if (!pinned && m->found_only) return attach_found(h);
            if (!pinned && !m->pinned) ++m->refs;
            return h;
        }
        Module m;
        m.name = modules::normalized_name(name);
        m.path = path;
        m.dl = dl;
        m.object = link_map_of_handle(dl);
        m.pinned = pinned;
        m.found_only = pinned && (extra_flags & RTLD_NOLOAD);
        // The entry goes into the table before the library's entry function runs, because that
        // function receives the handle and may pass it to calls such as GetModuleFileNameA.
        HMODULE h = add_module(std::move(m));
        if (!pinned && !started(h, *s.table.get(h))) {
            // take() removes the entry and hands over its ownership, so the handle is invalid by
            // the time the object is closed.
            dlclose(s.table.take(h)->dl);
            return 0;
        }
        return h;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
}

// Handle 0 stands for the program here; FreeLibrary and reference_count refuse it instead.
Module* module_of(HMODULE h) {
    if (!h) h = program_module();
    return state().table.get(h);
}

} // namespace

HMODULE LoadLibraryA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string norm = modules::normalized_name(name);
    if (HMODULE h = find_loaded(norm)) {
        Module* m = state().table.get(h);
        // A look-up by GetModuleHandleA may have registered this library without starting it; this
        // is its first real load.
        if (m->found_only) return attach_found(h);
        if (!m->pinned) ++m->refs;
        return h;
    }
    if (HMODULE h = builtin_module(norm)) return h;
    // The name goes on as given, since search_plan needs the directory that normalising removes.
    return open_shared(name, 0, false);
}

BOOL FreeLibrary(HMODULE h) {
    auto& s = state();
    Module* m = h ? s.table.get(h) : nullptr;
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The count is lowered only for entries that are not pinned. With refs at 2, the first call
    // leaves 1 and returns, and the second goes on to unload.
    if (m->pinned || --m->refs > 0) return TRUE;
    // The order matters: the entry function needs the object mapped and its handle valid, and
    // dlclose comes last because it may unmap the code and data.
    run_entry(h, *m, DLL_PROCESS_DETACH);
    auto owned = s.table.take(h);
    detail::forget_module_resources(h);
    if (owned->dl) dlclose(owned->dl);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE h, LPCSTR name) {
    Module* m = module_of(h);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Small values are ordinals rather than pointers, and reading one as text would crash.
    // Functions are found by name only.
    if (!name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Registered exports win over a symbol of the same name in the object, which is asked only
    // when the registration has none.
    if (m->builtin) {
        auto& b = state().builtins;
        auto it = b.find(m->name);
        if (it != b.end()) {
            auto e = it->second.exports.find(std::string_view(name));
            if (e != it->second.exports.end()) return e->second;
        }
    }
    if (void* p = own_symbol(*m, name)) return p;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR name) {
    if (!name) return program_module();
    std::string norm = modules::normalized_name(name);
    if (!norm.empty()) {
        if (HMODULE h = find_loaded(norm)) return h;
        // program_module() creates the program's entry if needed, so its name can match even on
        // the first call.
        if (norm == state().table.get(program_module())->name) return program_module();
        if (HMODULE h = builtin_module(norm)) return h;
        // Finds libraries already in the process, such as those linked with the program. The new
        // entry is pinned and marked found_only, so the handle is not counted.
        if (HMODULE h = open_shared(name, RTLD_NOLOAD, true)) return h;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
}

DWORD GetModuleFileNameA(HMODULE h, LPSTR out, DWORD size) {
    Module* m = module_of(h);
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // A built-in without a file is given a name in the module directory, though no such file need
    // exist.
    std::string linux_path =
        m->path.empty() ? modules::module_directory() + "/" + m->name : m->path;
    std::string path = windows_file_name(linux_path);
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminating zero needs room too. A 10-character path fits in 11 bytes and answers 10;
    // with size 10, nine characters and a zero are written and the answer is 10 with an error set.
    if (path.size() < size) {
        std::memcpy(out, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    }
    std::memcpy(out, path.data(), size - 1);
    out[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// Answers the mode it replaces, so that the caller can put it back.
UINT SetErrorMode(UINT mode) {
    UINT old = state().error_mode;
    state().error_mode = mode;
    return old;
}

UINT GetErrorMode() {
    return state().error_mode;
}

// Creates the built-in when its name is new and replaces an earlier function of the same name.
// Handles already given out see the change, since GetProcAddress looks here on each call.
void register_export(std::string_view module, std::string_view name, FARPROC function) {
    state().builtins[modules::normalized_name(module)].exports[std::string(name)] = function;
}

// The anchor is read once, when builtin_module makes the entry, so it must be registered before
// the first load or look-up of the name.
void register_module(std::string_view name, const void* anchor) {
    state().builtins[modules::normalized_name(name)].anchor = anchor;
}

void unregister_module(std::string_view name) {
    std::string norm = modules::normalized_name(name);
    auto& s = state();
    if (!s.builtins.erase(norm)) return;
    // The builtin test spares a module loaded from a file under the same name. Being pinned does
    // not protect a built-in here: its handle stops being valid at once.
    if (HMODULE h = find_loaded(norm); h && s.table.get(h)->builtin) {
        s.table.erase(h);
        detail::forget_module_resources(h);
    }
}

namespace modules {

// An empty name goes back to the default, which module_directory fills in when next asked.
void set_module_directory(std::string dir) {
    if (dir.empty())
        state().module_dir.reset();
    else
        state().module_dir = std::move(dir);
}

std::string module_directory() {
    auto& s = state();
    if (!s.module_dir) s.module_dir = default_module_dir();
    return *s.module_dir;
}

// An empty list counts as set: it switches off the directories from the environment.
void set_search_directories(std::vector<std::string> dirs) {
    state().search_dirs = std::move(dirs);
}

std::vector<std::string> search_directories() {
    auto& s = state();
    if (!s.search_dirs) s.search_dirs = default_search_dirs();
    return *s.search_dirs;
}

std::string normalized_name(std::string_view name) {
    // "C:\x\foo" gives FOO.DLL, "foo.drv" gives FOO.DRV, and "foo." gives FOO, the closing dot
    // meaning no extension. A name ending in a separator gives an empty string, which callers take
    // as no name.
    auto slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos) name = name.substr(slash + 1);
    std::string n = detail::upper_text(name);
    if (n.empty()) return n;
    if (n.back() == '.')
        n.pop_back();
    else if (n.find('.') == std::string::npos)
        n += ".DLL";
    return n;
}

// The text of the latest failed load; a later success does not clear it.
std::string last_load_error() {
    return state().load_error;
}

// Answers -1 for a pinned module and 0 for a handle that is not a module.
int reference_count(HMODULE h) {
    Module* m = h ? state().table.get(h) : nullptr;
    if (!m) return 0;
    return m->pinned ? -1 : m->refs;
}

} // namespace modules

namespace detail {

const void* object_of_address(const void* p) {
    return link_map_of_address(p);
}

std::vector<const rsrc::Blob*> module_blobs(HMODULE h, bool* valid) {
    Module* m = module_of(h);
    if (valid) *valid = m != nullptr;
    if (!m || !m->object) return {};
    return object_blobs(m->object);
}

std::string find_module_file(std::string_view name) {
    for (auto& [dir, forms] : search_plan(name)) {
        std::string path = find_in_dir(dir, forms);
        if (!path.empty()) return path;
    }
    return {};
}

HMODULE loaded_module(std::string_view name) {
    if (HMODULE h = find_loaded(name)) return h;
    std::string norm = modules::normalized_name(name);
    // A registered built-in counts as loaded even before its first use, and its entry is made here
    // if necessary.
    if (state().builtins.count(norm)) return builtin_module(norm);
    return 0;
}

} // namespace detail

} // namespace win
