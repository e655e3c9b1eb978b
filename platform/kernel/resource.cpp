// Resource blobs registered by the objects that hold them, and the resource
// calls over them: strings, binary resources, cursors and icons.
#include "win/resource.h"

#include "win/gdi_icon.h"

#include "kernel/module_internal.h"
#include "layer/bytes.h"
#include "layer/codepage.h"
#include "layer/drive_map.h"
#include "layer/handle_table.h"
#include "win/last_error.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win {

namespace {

// `view` holds pointers into `bytes`, which must therefore outlive this record. `bytes` also
// serves as the identity by which the destructor of ResourceRegistration finds it.
struct Registered {
    const unsigned char* bytes;
    rsrc::Blob view;
};

// Refers to an entry inside a registered view and owns nothing, so the handle must be dropped
// before the blob's record goes.
struct ResourceRef {
    HMODULE module;
    const rsrc::Resource* resource;
};

struct State {
    // The records are held by unique_ptr so that the views handed out by object_blobs, and the
    // resource pointers used as map keys, stay put when a list grows.
    std::map<const void*, std::vector<std::unique_ptr<Registered>>> blobs; // by object
    HandleTable<ResourceRef> resources;
    std::map<std::pair<HMODULE, const rsrc::Resource*>, HRSRC> resource_of;
    HandleTable<CursorInfo> cursors;
    std::map<std::pair<HMODULE, std::string>, HCURSOR> cursor_of; // module, "C"/"I" + name
};

State& state() {
    // Built on the first call, so registrations that run during static initialisation find it
    // ready.
    static State s;
    return s;
}

// A resource type or name as given: a number, "#123", or a text.
struct Key {
    bool numbered;
    DWORD id;
    std::string name;
};

Key key_of(LPCSTR p) {
    if (IS_INTRESOURCE(p)) return {true, LOWORD(reinterpret_cast<std::uintptr_t>(p)), {}};
    if (p[0] == '#' && p[1]) {
        DWORD v = 0;
        LPCSTR q = p + 1;
        // Stopping at 65536 keeps the number from overflowing: the largest result is 65535 * 10 +
        // 9 = 655359. If a character is left over, as in "#12a", the whole is taken as a text
        // name.
        while (*q >= '0' && *q <= '9' && v < 65536)
            v = v * 10 + DWORD(*q++ - '0');
        if (!*q) return {true, v, {}};
    }
    return {false, 0, detail::upper_text(p)};
}

// An entry that has a name is matched by text only, and its id is ignored; an entry without one is
// matched by number only.
bool matches(const Key& k, DWORD id, const char* name) {
    return k.numbered ? !name && id == k.id : name && k.name == name;
}

// Asking again for the same resource of the same module gives the same handle, so repeated lookups
// do not fill the table.
HRSRC handle_of(HMODULE module, const rsrc::Resource* r) {
    auto& s = state();
    auto key = std::make_pair(module, r);
    auto it = s.resource_of.find(key);
    if (it != s.resource_of.end()) return it->second;
    HRSRC h = s.resources.add(std::make_unique<ResourceRef>(ResourceRef{module, r}));
    s.resource_of[key] = h;
    return h;
}

struct IconDirectory {
    LONG width, height;
    POINT hotspot;
};

// Reads the first entry of a .cur / .ico file; false when the bytes are not one.
bool read_icon_directory(const BYTE* p, DWORD size, bool icon, IconDirectory& out) {
    // Needs the 6-byte header and one 16-byte entry, 22 bytes in all, with type 1 for icons or 2
    // for cursors and an image count that is not zero.
    if (size < 6 + 16 || p[0] || p[1] || p[2] != (icon ? 1 : 2) || p[3] || (p[4] | p[5]) == 0)
        return false;
    const BYTE* e = p + 6;
    // A byte cannot hold 256, so the format writes that size as 0.
    out.width = e[0] ? e[0] : 256;
    out.height = e[1] ? e[1] : 256;
    // Only cursor entries keep a hotspot in these two words. An icon gets its centre, so 32 by 32
    // gives (16, 16).
    out.hotspot = icon ? POINT{out.width / 2, out.height / 2}
                       : POINT{LONG(bytes::get_u16(e, 4)), LONG(bytes::get_u16(e, 6))};
    return true;
}

// A cursor file read whole; false when it cannot be read or is larger than
// any cursor (1 MiB).
bool read_cursor_file(const std::string& linux, std::vector<BYTE>& out) {
    constexpr std::streamoff kLimit = 1 << 20;
    std::ifstream in(linux, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    // Besides an empty file, this catches the -1 that tellg returns on failure, before the size is
    // used for the buffer.
    if (size <= 0 || size > kLimit) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// The first "icon" chunk of the "fram" list of an animated cursor (RIFF
// "ACON"), every size checked against the file's.
bool first_animation_frame(const BYTE* file, DWORD file_size, const BYTE** image, DWORD* size) {
    // The RIFF size counts from offset 8, and the smaller of it and the real size is the limit:
    // 100 declared in a file of 90 bytes gives 90. The caller must have checked that the 12-byte
    // header is there.
    const std::size_t end = std::min<std::size_t>(file_size, 8 + std::size_t(bytes::get_u32(file + 4)));
    for (std::size_t at = 12; at + 8 <= end;) {
        const std::size_t length = bytes::get_u32(file + at + 4);
        // Compared by subtraction, which cannot go below zero here because the loop condition left
        // room for the 8-byte chunk header; adding the length first could run past the limit
        // unnoticed.
        if (length > end - at - 8) return false;
        if (std::memcmp(file + at, "LIST", 4) == 0 && length >= 4 && std::memcmp(file + at + 8, "fram", 4) == 0) {
            // Starts behind the list's 8-byte header and its 4-byte "fram" tag, and stops at the
            // list's own end, not the file's.
            for (std::size_t in = at + 12, stop = at + 8 + length; in + 8 <= stop;) {
                const std::size_t n = bytes::get_u32(file + in + 4);
                if (n > stop - in - 8) return false;
                if (std::memcmp(file + in, "icon", 4) == 0) {
                    *image = file + in + 8;
                    *size = static_cast<DWORD>(n);
                    return true;
                }
                in += 8 + n + (n & 1);
            }
            return false;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return false;
}

// Both ends of each range count. 32517 is accepted for icons but not for cursors, and 32647 is
// left out of the second cursor range.
bool is_system_id(bool icon, WORD id) {
    if (icon) return id >= 32512 && id <= 32517;
    return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647);
}

HCURSOR load_cursor_or_icon(HINSTANCE module, LPCSTR name, bool icon) {
    auto& s = state();
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Key k = key_of(name);
    // The number 5 and the text "#5" give the same memo name, "C#5" or "I#5", and so share one
    // handle.
    std::string memo = (icon ? "I" : "C") + (k.numbered ? "#" + std::to_string(k.id) : k.name);
    auto it = s.cursor_of.find({module, memo});
    // A remembered handle counts only while the table still holds it; otherwise a new one is made
    // and replaces the entry below.
    if (it != s.cursor_of.end() && s.cursors.contains(it->second)) return it->second;
    CursorInfo info{icon, 0, nullptr, 0, 32, 32, {icon ? 16 : 0, icon ? 16 : 0}};
    if (!module) {
        if (!k.numbered || !is_system_id(icon, WORD(k.id))) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        info.system_id = WORD(k.id);
    } else {
        HRSRC r = FindResourceA(module, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
        // FindResourceA has already set the last error.
        if (!r) return 0;
        const rsrc::Resource* res = s.resources.get(r)->resource;
        IconDirectory dir;
        if (!read_icon_directory(res->data, res->size, icon, dir)) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return 0;
        }
        // Points into the blob's bytes without copying them, so the blob must stay in place as
        // long as this handle is used.
        info.file = res->data;
        info.file_size = res->size;
        info.width = dir.width;
        info.height = dir.height;
        info.hotspot = dir.hotspot;
    }
    HCURSOR h = s.cursors.add(std::make_unique<CursorInfo>(info));
    s.cursor_of[{module, memo}] = h;
    return h;
}

} // namespace

ResourceRegistration::ResourceRegistration(const unsigned char* blob, std::size_t size)
    : blob_(blob) {
    std::string why;
    auto view = rsrc::parse_blob(blob, size, &why);
    const void* object = detail::object_of_address(blob);
    if (!view || !object) {
        // A blob that cannot be used is only reported and left out; the program goes on, and the
        // destructor later finds nothing to remove.
        std::fprintf(stderr, "resources: blob ignored: %s\n",
                     view ? "no object holds it" : why.c_str());
        return;
    }
    state().blobs[object].push_back(
        std::make_unique<Registered>(Registered{blob, std::move(*view)}));
}

ResourceRegistration::~ResourceRegistration() {
    auto& s = state();
    // The owning object was not kept, so all lists are searched for the blob's address. The return
    // after erasing matters, as the iterators are no longer valid. Handles are not dropped here;
    // forget_module_resources does that.
    for (auto it = s.blobs.begin(); it != s.blobs.end(); ++it) {
        auto& list = it->second;
        for (auto b = list.begin(); b != list.end(); ++b)
            if ((*b)->bytes == blob_) {
                list.erase(b);
                if (list.empty()) s.blobs.erase(it);
                return;
            }
    }
}

namespace detail {

std::vector<const rsrc::Blob*> object_blobs(const void* object) {
    std::vector<const rsrc::Blob*> out;
    auto& s = state();
    auto it = s.blobs.find(object);
    if (it != s.blobs.end())
        for (auto& r : it->second)
            out.push_back(&r->view);
    return out;
}

void forget_module_resources(HMODULE module) {
    auto& s = state();
    // Drops the memo entries of the module and the handles they name.
    auto drop = [module](auto& memo, auto& table) {
        // Each handle leaves its table together with its memo entry, so neither outlives the
        // other. Both maps have the module first in their key, which lets one lambda serve them.
        std::erase_if(memo, [&](const auto& entry) {
            if (entry.first.first != module) return false;
            table.erase(entry.second);
            return true;
        });
    };
    drop(s.resource_of, s.resources);
    drop(s.cursor_of, s.cursors);
}

} // namespace detail

int LoadStringA(HINSTANCE module, UINT id, LPSTR out, int size) {
    bool valid = false;
    auto blobs = detail::module_blobs(module, &valid);
    if (!valid) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    if (!out || size <= 0) return 0;
    for (const rsrc::Blob* b : blobs) {
        // The binary search relies on the strictly rising ids that parse_blob insists on. When
        // several blobs have the id, the first one wins.
        auto it = std::lower_bound(b->strings.begin(), b->strings.end(), id,
                                   [](const rsrc::String& s, UINT v) { return s.id < v; });
        if (it == b->strings.end() || it->id != id) continue;
        // Keeps one byte for the terminator: a text of 10 characters with a size of 4 copies 3 and
        // returns 3.
        int n = std::min<int>(static_cast<int>(it->length), size - 1);
        std::memcpy(out, it->text, static_cast<std::size_t>(n));
        out[n] = '\0';
        return n;
    }
    out[0] = '\0';
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    bool valid = false;
    auto blobs = detail::module_blobs(module, &valid);
    if (!valid) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Key tk = key_of(type), nk = key_of(name);
    // Tells the two failures apart: the type exists but not under this name, or no resource has
    // the type at all.
    bool type_seen = false;
    for (const rsrc::Blob* b : blobs)
        for (const rsrc::Resource& r : b->resources) {
            if (!matches(tk, r.type_id, r.type_name)) continue;
            type_seen = true;
            if (matches(nk, r.name_id, r.name)) return handle_of(module, &r);
        }
    SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!state().resources.contains(resource)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return resource; // the loaded resource is named by the same handle
}

// Gives the blob's own bytes, not a copy, so there is nothing to unlock or free afterwards.
LPVOID LockResource(HGLOBAL loaded) {
    ResourceRef* r = state().resources.get(loaded);
    return r ? const_cast<BYTE*>(r->resource->data) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    ResourceRef* r = state().resources.get(resource);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return r->resource->size;
}

// Nothing is released and the handle stays usable; for this call FALSE is the success result.
BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
    return load_cursor_or_icon(module, name, false);
}
HICON LoadIconA(HINSTANCE module, LPCSTR name) {
    return load_cursor_or_icon(module, name, true);
}

HCURSOR LoadCursorFromFileA(LPCSTR file) {
    const std::string linux = file ? linux_path_of(file) : std::string();
    std::vector<BYTE> contents;
    if (linux.empty() || !read_cursor_file(linux, contents)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return cursor_from_file_bytes(contents.data(), static_cast<DWORD>(contents.size()));
}

HCURSOR cursor_from_file_bytes(const BYTE* file, DWORD size) {
    const BYTE* image = file;
    // The size is tested first because the tag at offset 8 needs 12 bytes. For an animated cursor
    // `image` and `size` are narrowed to its first frame; other input passes on unchanged.
    if (file && size >= 12 && std::memcmp(file, "RIFF", 4) == 0 && std::memcmp(file + 8, "ACON", 4) == 0 &&
        !first_animation_frame(file, size, &image, &size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return icon_from_file_bytes(image, size);
}

BOOL DestroyCursor(HCURSOR cursor) {
    // Cursors of resources are shared and stay; those GDI made are freed there.
    const CursorInfo* c = cursor_info(cursor);
    // A handle from this table is never freed here; the result only says whether it is a cursor,
    // so an icon's handle gives FALSE.
    if (c)
        return !c->icon ? TRUE : FALSE;
    return destroy_created_icon(cursor);
}

BOOL DestroyIcon(HICON icon) {
    // Icons of resources are shared and stay; those GDI made are freed there.
    const CursorInfo* c = cursor_info(icon);
    if (c)
        return c->icon ? TRUE : FALSE;
    return destroy_created_icon(icon);
}

const CursorInfo* cursor_info(HCURSOR cursor) {
    return state().cursors.get(cursor);
}

} // namespace win
