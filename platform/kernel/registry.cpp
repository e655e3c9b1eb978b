// The registry calls over the tree of kernel/registry_store, saved to the
// store file after every change.
#include "win/registry.h"

#include "kernel/file_system.h"
#include "kernel/registry_store.h"
#include "layer/drive_map.h"
#include "layer/handle_table.h"
#include "win/last_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace win {

namespace {

// Calls from several threads take turns on the tree and its store file.
std::recursive_mutex& layer_lock() {
    // Recursive, so a thread that already holds a Call can make another without deadlock; depth_
    // in Call tells the outer one from the inner ones.
    static std::recursive_mutex m;
    return m;
}

struct Store {
    std::string path; // the file loaded, empty before the first load
    // The unnamed root; its children are the top names that path_of gives, such as HKEY_USERS.
    reg::Key top;
    // The file exists but could not be read: the tree holds the defaults,
    // and nothing is written over the file's values.
    bool unreadable = false;
    // The tree no longer matches the file (a failed save, an unreadable
    // file): it is loaded again at the start of the next call.
    bool reload = false;
};

// Gives the object as it stands, without loading anything. Code that needs the tree goes through
// store(), which loads it first.
Store& the_store() {
    static Store s;
    return s;
}

// A handle keeps a path of names, not a pointer into the tree. The tree can therefore be loaded
// again or replaced while handles are open; key_of walks the path anew for each call.
struct OpenKey {
    std::vector<std::string> path; // names from the top of the tree
    REGSAM access = KEY_ALL_ACCESS;
};

// Set by registry::set_store_file; while it is empty the file in the data directory is used.
std::string override_path;

HandleTable<OpenKey>& open_keys() {
    static HandleTable<OpenKey> t;
    return t;
}

std::string wanted_path() {
    return override_path.empty() ? data_directory() + "/registry.qxr" : override_path;
}

// Writes the whole tree to s.path. False means that the file does not hold the change; reload is
// then set, so the next outermost Call drops the change from memory too.
bool save(Store& s) {
    if (s.unreadable) return false;
    std::error_code ec;
    // The error code is not looked at here: if the directory cannot be made, the update below
    // fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(s.path).parent_path(), ec);
    std::string text = reg::format_store(s.top);
    int err = fs::update_file(s.path, [&](const std::string*) {
        return fs::FileChange{fs::FileChange::write, text};
    });
    if (err) s.reload = true; // the change did not land: forget it
    return err == 0;
}

// The result of save is not needed: if it fails, reload is set and the defaults still answer the
// current call.
void seed(Store& s) {
    s.top = reg::Key{};
    reg::seed_defaults(s.top);
    save(s);
}

// Fills the tree from the file at `want`. Both flags are cleared first, since the seed calls below
// may set reload again through a failed save.
void load(Store& s, const std::string& want) {
    s.path = want;
    s.unreadable = false;
    s.reload = false;
    int err = 0;
    auto text = fs::read_whole_file(want, &err);
    // A missing file is the one read error after which a new file is written. Other errors may
    // hide existing values, so they go to the branch below.
    if (!text && err == ENOENT) {
        seed(s);
        return;
    }
    if (!text) {
        // Defaults answer the reads; the file's values stay as they are.
        s.top = reg::Key{};
        reg::seed_defaults(s.top);
        // With unreadable set, save refuses, so changes answer ERROR_CANTWRITE. With reload set,
        // each later call tries the file again, and the first load that can read it clears both
        // flags.
        s.unreadable = s.reload = true;
        return;
    }
    std::string why;
    auto parsed = reg::parse_store(*text, &why);
    if (parsed) {
        s.top = std::move(*parsed);
        return;
    }
    // A damaged store is kept aside, never overwritten.
    std::string aside = want + ".damaged";
    std::rename(want.c_str(), aside.c_str());
    std::fprintf(stderr, "registry store %s is damaged (%s); kept as %s, defaults used\n",
                 want.c_str(), why.c_str(), aside.c_str());
    seed(s);
}

// The tree of the store file, loaded at the first call.
Store& store() {
    Store& s = the_store();
    // The path is compared at each use, so a path changed by set_store_file takes effect here. The
    // empty path at the start differs from the wanted one and causes the first load.
    if (std::string want = wanted_path(); s.path != want) load(s, want);
    return s;
}

// Every call holds one of these: calls take turns, and a tree that no longer
// matches its file is loaded again before a call starts (never in the middle
// of one, which holds pointers into the tree).
class Call {
public:
    Call() : guard_(layer_lock()) {
        // The lock is already held here, as guard_ is initialised before the body runs, so depth_
        // needs no protection of its own. An inner Call sees a depth above 0 and leaves the tree
        // alone.
        if (depth_++ == 0 && the_store().reload) load(the_store(), wanted_path());
    }
    // The body runs before guard_ is destroyed, so the count goes down while the lock is still
    // held.
    ~Call() { --depth_; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    std::lock_guard<std::recursive_mutex> guard_;
    static inline int depth_ = 0;
};

// Turns a root or an open handle into names from the top. Two roots are views into others:
// HKEY_CURRENT_USER is HKEY_USERS\.Default, and HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes, so a value written through one is seen through the other.
std::optional<std::vector<std::string>> path_of(HKEY key) {
    switch (key) {
    case HKEY_LOCAL_MACHINE:
        return std::vector<std::string>{"HKEY_LOCAL_MACHINE"};
    case HKEY_USERS:
        return std::vector<std::string>{"HKEY_USERS"};
    case HKEY_CURRENT_USER:
        return std::vector<std::string>{"HKEY_USERS", ".Default"};
    case HKEY_CLASSES_ROOT:
        return std::vector<std::string>{"HKEY_LOCAL_MACHINE", "SOFTWARE", "Classes"};
    case HKEY_CURRENT_CONFIG:
        return std::vector<std::string>{"HKEY_CURRENT_CONFIG"};
    default:
        break;
    }
    if (auto* k = open_keys().get(key)) return k->path;
    return std::nullopt;
}

// A numeric range test, which relies on the root handles lying between these two and on the table
// giving out no handle in that range.
bool predefined(HKEY key) {
    return key >= HKEY_CLASSES_ROOT && key <= HKEY_CURRENT_CONFIG;
}

// The key a handle names; roots are made when missing. Sets `error`.
reg::Key* key_of(HKEY key, LONG& error) {
    auto path = path_of(key);
    if (!path) {
        error = LONG(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    reg::Key* k = &store().top;
    for (auto& n : *path) {
        reg::Key* c = k->child(n);
        if (!c) {
            // An open handle outlives its key: after a delete the walk ends here. If the key is
            // created again under the same path, the handle works again.
            if (!predefined(key)) {
                error = LONG(ERROR_KEY_DELETED);
                return nullptr;
            }
            // A root made here is in memory only; it reaches the file with the next save.
            c = &k->make_child(n);
        }
        k = c;
    }
    error = LONG(ERROR_SUCCESS);
    return k;
}

// Cuts a sub key at backslashes and drops empty pieces, so leading, doubled and trailing ones do
// no harm: "\A\\B\" gives A and B. Null or empty text gives no names, which callers take as the
// key itself.
std::vector<std::string> split(LPCSTR sub_key) {
    std::vector<std::string> out;
    if (!sub_key) return out;
    std::string_view s = sub_key;
    std::size_t i = 0;
    // For "A\B", i is 0, then 2, then 4. The last piece sets i to one past the size, which ends
    // the loop.
    while (i <= s.size()) {
        std::size_t j = s.find('\\', i);
        if (j == std::string_view::npos) j = s.size();
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// The parent must be valid and all of `names` must exist below it, as nothing is checked here.
// Callers run key_of and walk or create the names first, under the same Call.
HKEY give_handle(HKEY parent, const std::vector<std::string>& names, REGSAM access) {
    auto path = *path_of(parent);
    // Keep the names as the tree spells them.
    reg::Key* k = &store().top;
    for (auto& n : path)
        k = k->child(n);
    for (auto& n : names) {
        k = k->child(n);
        path.push_back(k->name);
    }
    auto ok = std::make_unique<OpenKey>();
    ok->path = std::move(path);
    ok->access = access;
    return open_keys().add(std::move(ok));
}

// Roots are not in the table and so count as writable. An unknown handle passes as well, so
// callers must run key_of first to turn it away.
bool may_write(HKEY key) {
    auto* k = open_keys().get(key);
    return !k || (k->access & KEY_SET_VALUE);
}

// The last step of a call that changed the tree: success is answered once the file holds the
// change.
LONG saved() {
    return save(store()) ? LONG(ERROR_SUCCESS) : LONG(ERROR_CANTWRITE);
}

LONG copy_name(const std::string& name, LPSTR out, LPDWORD size) {
    if (!out || !size) return LONG(ERROR_INVALID_PARAMETER);
    // The size going in counts the ending zero, the size coming out does not: "Run" needs 4 and
    // gives back 3. When the name does not fit, the size is left unchanged.
    if (name.size() + 1 > *size) return LONG(ERROR_MORE_DATA);
    std::memcpy(out, name.c_str(), name.size() + 1);
    *size = DWORD(name.size());
    return LONG(ERROR_SUCCESS);
}

// Sizes are raw byte counts, with a string's ending zero counted if it was stored. The type is set
// even when the data does not fit, and null data asks for the size alone.
LONG copy_data(const reg::Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (type) *type = v.type;
    if (!data) {
        if (size) *size = DWORD(v.data.size());
        return LONG(ERROR_SUCCESS);
    }
    if (!size) return LONG(ERROR_INVALID_PARAMETER);
    if (*size < v.data.size()) {
        *size = DWORD(v.data.size());
        return LONG(ERROR_MORE_DATA);
    }
    std::memcpy(data, v.data.data(), v.data.size());
    *size = DWORD(v.data.size());
    return LONG(ERROR_SUCCESS);
}

} // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM access, HKEY* result) {
    const Call call;
    if (!result) return LONG(ERROR_INVALID_PARAMETER);
    *result = 0;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    auto names = split(sub_key);
    // With no names the loop does nothing, and the caller gets a second handle to the same key.
    for (auto& n : names)
        if (!(k = k->child(n))) return LONG(ERROR_FILE_NOT_FOUND);
    *result = give_handle(key, names, access);
    return LONG(ERROR_SUCCESS);
}

LONG RegOpenKeyA(HKEY key, LPCSTR sub_key, HKEY* result) {
    return RegOpenKeyExA(key, sub_key, 0, KEY_ALL_ACCESS, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM access,
                     LPSECURITY_ATTRIBUTES, HKEY* result, LPDWORD disposition) {
    const Call call;
    if (!result) return LONG(ERROR_INVALID_PARAMETER);
    *result = 0;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    auto names = split(sub_key);
    bool created = false;
    for (auto& n : names) {
        reg::Key* c = k->child(n);
        if (!c) {
            if (n.size() > 255) return LONG(ERROR_INVALID_PARAMETER);
            c = &k->make_child(n);
            created = true;
        }
        k = c;
    }
    // One save covers all levels made above: if only A exists, "A\B\C" adds B and C and writes
    // once. If it fails, no handle is given.
    if (created && (err = saved()) != LONG(ERROR_SUCCESS)) return err;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = give_handle(key, names, access);
    return LONG(ERROR_SUCCESS);
}

LONG RegCreateKeyA(HKEY key, LPCSTR sub_key, HKEY* result) {
    return RegCreateKeyExA(key, sub_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    const Call call;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    reg::Value* v = k->value(name ? name : "");
    if (!v) return LONG(ERROR_FILE_NOT_FOUND);
    return copy_data(*v, type, data, size);
}

LONG RegQueryValueA(HKEY key, LPCSTR sub_key, LPSTR data, LPLONG size) {
    const Call call;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    for (auto& n : split(sub_key))
        if (!(k = k->child(n))) return LONG(ERROR_FILE_NOT_FOUND);
    reg::Value* v = k->value("");
    reg::Value empty{"", REG_SZ, std::string(1, '\0')};
    // A missing default value, or one that is not a string, reads as an empty string: one zero
    // byte, size 1.
    if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) v = &empty;
    // copy_data needs a DWORD, so the size goes through a copy. It is written back even on
    // ERROR_MORE_DATA, so the caller learns the size needed.
    DWORD n = size ? DWORD(*size) : 0;
    LONG r = copy_data(*v, nullptr, reinterpret_cast<LPBYTE>(data), size ? &n : nullptr);
    if (size) *size = LONG(n);
    return r;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    const Call call;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    if (!may_write(key)) return LONG(ERROR_ACCESS_DENIED);
    if (!data && size) return LONG(ERROR_INVALID_PARAMETER);
    // Built with an explicit length, so zeros inside the data are kept; null data with size 0
    // stores an empty value.
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    k->set_value(name ? name : "", type, std::move(bytes));
    return saved();
}

LONG RegSetValueA(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD) {
    if (type != REG_SZ || !data) return LONG(ERROR_INVALID_PARAMETER);
    HKEY sub;
    LONG err = RegCreateKeyA(key, sub_key, &sub);
    if (err != LONG(ERROR_SUCCESS)) return err;
    // The length is measured here and the caller's size is ignored: "abc" is stored as 4 bytes,
    // zero included.
    err = RegSetValueExA(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                         DWORD(std::strlen(data) + 1));
    // Closed whether or not the write worked, or the table entry would stay behind.
    RegCloseKey(sub);
    return err;
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPSTR class_name,
                   LPDWORD class_size, FILETIME* last_write) {
    const Call call;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    // The index is a position in the current list, so a caller that adds or deletes keys between
    // calls may skip or repeat some.
    if (index >= k->children.size()) return LONG(ERROR_NO_MORE_ITEMS);
    if (class_name && class_size && *class_size) class_name[0] = 0;
    if (class_size) *class_size = 0;
    if (last_write) *last_write = FILETIME{0, 0};
    return copy_name(k->children[index]->name, name, name_size);
}

LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD name_size) {
    // name_size is this function's own copy, so the length written back is not passed on to the
    // caller.
    return RegEnumKeyExA(key, index, name, &name_size, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD data_size) {
    const Call call;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    if (index >= k->values.size()) return LONG(ERROR_NO_MORE_ITEMS);
    const reg::Value& v = k->values[index];
    // The name goes first, and if it does not fit, type and data stay untouched. On success
    // name_size holds the length, so a caller must set it back to the buffer size before the next
    // index.
    if ((err = copy_name(v.name, name, name_size)) != LONG(ERROR_SUCCESS)) return err;
    return copy_data(v, type, data, data_size);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    const Call call;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    if (!may_write(key)) return LONG(ERROR_ACCESS_DENIED);
    if (!k->remove_value(name ? name : "")) return LONG(ERROR_FILE_NOT_FOUND);
    return saved();
}

LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
    const Call call;
    LONG err;
    reg::Key* k = key_of(key, err);
    if (!k) return err;
    auto names = split(sub_key);
    // A handle's own key cannot be deleted through that handle; at least one name below it is
    // needed.
    if (names.empty()) return LONG(ERROR_INVALID_PARAMETER);
    reg::Key* parent = k;
    // Stops one name short, leaving `parent` at the key that holds the target; with a single name
    // it stays at the handle's key.
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        if (!(parent = parent->child(names[i]))) return LONG(ERROR_FILE_NOT_FOUND);
    reg::Key* target = parent->child(names.back());
    if (!target) return LONG(ERROR_FILE_NOT_FOUND);
    // A key with sub keys is refused, so a caller must delete a branch from the leaves up. Values
    // do not prevent it.
    if (!target->children.empty()) return LONG(ERROR_ACCESS_DENIED);
    parent->remove_child(names.back());
    return saved();
}

LONG RegCloseKey(HKEY key) {
    const Call call;
    if (predefined(key)) return LONG(ERROR_SUCCESS);
    return open_keys().erase(key) ? LONG(ERROR_SUCCESS) : LONG(ERROR_INVALID_HANDLE);
}

LONG RegFlushKey(HKEY key) {
    const Call call;
    LONG err;
    // Changes are saved before the calls that make them return, so all that is left is to check
    // the handle.
    return key_of(key, err) ? LONG(ERROR_SUCCESS) : err;
}

namespace registry {

// Nothing is loaded here; the next use of store() sees the new path. Open handles stay, and their
// names are then looked up in the new tree. An empty path goes back to the default file.
void set_store_file(const std::string& linux_path) {
    const Call call;
    override_path = linux_path;
}

std::string store_file() {
    const Call call;
    return wanted_path();
}

bool load_text(std::string_view text) {
    const Call call;
    // Parsed before the tree is touched, so text that does not parse leaves the current tree as it
    // was.
    auto parsed = reg::parse_store(text, nullptr);
    if (!parsed) return false;
    // store() must come before the replacement: it sets the path that save writes to, and a load
    // that came later would overwrite the new tree.
    Store& s = store();
    s.top = std::move(*parsed);
    return save(s);
}

std::string save_text() {
    const Call call;
    return reg::format_store(store().top);
}

void reset_to_defaults() {
    const Call call;
    seed(store());
}

} // namespace registry

} // namespace win
