// Version information of modules: from the loaded module's resources, or read
// from the module's file (the ELF section of its resource blobs) without
// loading it.
#include "win/resource.h"

#include "kernel/beneath.h"
#include "kernel/module_internal.h"
#include "layer/bytes.h"
#include "layer/codepage.h"
#include "layer/drive_map.h"
#include "win/last_error.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

namespace win {

namespace {

constexpr DWORD VERSION_TYPE = 16;
// Upper bound, 64 MiB, on what a section header can make resource_section allocate.
constexpr std::size_t MAX_SECTION = 64u << 20;

// A version block that records its own size: anything else (a damaged file)
// counts as no version information.
constexpr std::size_t VERSION_MIN_SIZE = rsrc::VERSION_TRANSLATIONS_OFFSET + 4;

// The size test comes first, so the reads of the magic and of the 32-bit size at offset 4 stay
// inside the data.
bool is_version_block(const BYTE* p, DWORD size) {
    return size >= VERSION_MIN_SIZE && std::memcmp(p, rsrc::VERSION_MAGIC, 4) == 0 &&
           bytes::get_u32(p + 4) == size;
}

// The first resource with numeric type 16 and numeric id 1 that passes is_version_block wins; a
// resource with a text name is passed over. The bytes are copied, so the result outlives the blobs
// and the section behind them.
std::optional<std::vector<BYTE>> version_in(const std::vector<const rsrc::Blob*>& blobs) {
    for (const rsrc::Blob* b : blobs)
        for (const rsrc::Resource& r : b->resources)
            if (!r.type_name && r.type_id == VERSION_TYPE && !r.name && r.name_id == 1 &&
                is_version_block(r.data, r.size))
                return std::vector<BYTE>(r.data, r.data + r.size);
    return std::nullopt;
}

bool read_at(std::ifstream& f, std::uint64_t off, void* out, std::size_t n) {
    f.seekg(static_cast<std::streamoff>(off));
    f.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    // A read cut short by the end of the file counts as a failure. It also leaves the stream in a
    // failed state, so callers give up at the first false.
    return static_cast<std::size_t>(f.gcount()) == n;
}

// The bytes of the resource section of an ELF file (empty when none). Every
// field is checked against the file: it is outside input.
std::vector<BYTE> resource_section(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    struct stat st;
    if (!f || stat(path.c_str(), &st) != 0) return {};
    const std::uint64_t file_size = static_cast<std::uint64_t>(st.st_size);
    Elf64_Ehdr eh;
    // The order of the tests matters: e_shoff is known to lie within the file before it is
    // subtracted from file_size, so the difference cannot wrap, and comparing against that
    // difference avoids a sum that could overflow. The same pattern guards each section below.
    if (!read_at(f, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum ||
        eh.e_shoff > file_size ||
        std::uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > file_size - eh.e_shoff)
        return {};
    std::vector<Elf64_Shdr> sh(eh.e_shnum);
    if (!read_at(f, eh.e_shoff, sh.data(), sh.size() * sizeof(Elf64_Shdr))) return {};
    const Elf64_Shdr& strtab = sh[eh.e_shstrndx];
    if (strtab.sh_offset > file_size || strtab.sh_size > file_size - strtab.sh_offset ||
        strtab.sh_size > MAX_SECTION)
        return {};
    // One extra zero byte ends the name table, so strcmp stops inside the vector even if the last
    // name in the file has no terminator.
    std::vector<char> names(strtab.sh_size + 1, '\0');
    if (!read_at(f, strtab.sh_offset, names.data(), strtab.sh_size)) return {};
    for (const Elf64_Shdr& s : sh) {
        if (s.sh_name >= strtab.sh_size || std::strcmp(&names[s.sh_name], rsrc::SECTION_NAME) != 0)
            continue;
        // The first section with the right name decides: if it is unusable the answer is empty,
        // with no search for another.
        if (s.sh_type != SHT_PROGBITS || s.sh_offset > file_size ||
            s.sh_size > file_size - s.sh_offset || s.sh_size > MAX_SECTION)
            return {};
        std::vector<BYTE> bytes(s.sh_size);
        if (!read_at(f, s.sh_offset, bytes.data(), bytes.size())) return {};
        return bytes;
    }
    return {};
}

// The blobs laid one after the other in a section.
std::vector<rsrc::Blob> blobs_in_section(const std::vector<BYTE>& section) {
    std::vector<rsrc::Blob> out;
    std::size_t off = 0;
    while (section.size() - off >= rsrc::HEADER_SIZE) {
        auto b = rsrc::parse_blob(section.data() + off, section.size() - off);
        if (!b) break;
        // The next blob starts at the next multiple of BLOB_ALIGN. The last blob may come without
        // its padding, which puts off past the end; that blob is kept, and the break below stops
        // the loop condition from computing a wrapped size - off.
        off += (b->total_size + rsrc::BLOB_ALIGN - 1) / rsrc::BLOB_ALIGN * rsrc::BLOB_ALIGN;
        out.push_back(std::move(*b));
        if (off > section.size()) break;
    }
    return out;
}

// The version block of a module name or file; *found tells whether the file
// itself was found.
std::optional<std::vector<BYTE>> version_of(LPCSTR file, bool* found) {
    *found = false;
    if (!file || !*file) return std::nullopt;
    std::string_view name(file);
    bool has_path = name.find_first_of("\\/:") != std::string_view::npos;
    if (!has_path) {
        // A bare name means the loaded module first. If that module has no version block the
        // search ends there, with *found true, and its file is not tried.
        if (HMODULE h = detail::loaded_module(name)) {
            *found = true;
            return version_in(detail::module_blobs(h));
        }
    }
    std::string path;
    // Declared outside the block below because path refers to it by descriptor number: it has to
    // stay open until resource_section has read the file.
    fs::Descriptor held; // a file named by a Windows path, opened beneath its drive
    if (has_path) {
        auto r = fs::resolve(name);
        struct stat st;
        if (!r.error) held = fs::Descriptor(fs::open_resolved(r, O_RDONLY));
        // Only a regular file is taken. Reading through /proc/self/fd reaches the file just
        // opened, even if its name has since been given to another. When this fails, the module
        // search below gets the name.
        if (held && ::fstat(held.get(), &st) == 0 && S_ISREG(st.st_mode))
            path = "/proc/self/fd/" + std::to_string(held.get());
    }
    if (path.empty()) path = detail::find_module_file(name);
    if (path.empty()) return std::nullopt;
    *found = true;
    auto section = resource_section(path);
    auto blobs = blobs_in_section(section);
    // Pointers into blobs, taken once that vector has its final size; adding to it afterwards
    // could move the elements.
    std::vector<const rsrc::Blob*> views;
    for (auto& b : blobs)
        views.push_back(&b);
    return version_in(views);
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
    if (handle) *handle = 0;
    bool found = false;
    auto v = version_of(file, &found);
    if (!v) {
        // The error tells a file without version information from a file that was not found.
        SetLastError(found ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(v->size());
}

// Copies as much of the block as fits, so a small buffer gets a shortened block and still TRUE.
// The size field is then rewritten to the bytes copied: 300 bytes of a 400-byte block record 300,
// stored as 2C 01 00 00, and VerQueryValueA does not look past them.
BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID out) {
    if (!out || size < VERSION_MIN_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool found = false;
    auto v = version_of(file, &found);
    if (!v) {
        SetLastError(found ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::size_t n = std::min<std::size_t>(size, v->size());
    std::memcpy(out, v->data(), n);
    if (n >= 8) {
        // The block records how much of it is there, for VerQueryValueA's checks.
        BYTE* p = static_cast<BYTE*>(out);
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<BYTE>(n >> (8 * i));
    }
    return TRUE;
}

// Finds a value by path and answers with a pointer into the block itself, so nothing is to be
// freed and the block must outlive the answer. On failure *value is left as it was.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* value, UINT* length) {
    const BYTE* b = static_cast<const BYTE*>(block);
    if (!b || !sub_block || !value || std::memcmp(b, rsrc::VERSION_MAGIC, 4) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::size_t size = bytes::get_u32(b + 4);
    // Written as a subtraction so that a huge offset or length from the block cannot overflow.
    auto fits = [&](std::size_t off, std::size_t n) { return off <= size && n <= size - off; };
    // Gives a string only if its terminator lies inside the block, so comparing it cannot run on
    // past the end.
    auto text = [&](DWORD off) -> const char* {
        if (off >= size || !std::memchr(b + off, 0, size - off)) return nullptr;
        return reinterpret_cast<const char*>(b + off);
    };
    auto answer = [&](const BYTE* p, std::size_t n) {
        *value = const_cast<BYTE*>(p);
        if (length) *length = static_cast<UINT>(n);
        return TRUE;
    };
    std::vector<std::string> parts;
    // Both kinds of slash separate, empty pieces are dropped, and upper case makes the match
    // ignore case. "\StringFileInfo\040904E4\FileVersion" gives STRINGFILEINFO, 040904E4 and
    // FILEVERSION; "\" gives no parts and selects the fixed information.
    for (std::string_view rest(sub_block); !rest.empty();) {
        auto cut = rest.find_first_of("\\/");
        if (cut != 0) parts.push_back(detail::upper_text(rest.substr(0, cut)));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    if (!fits(rsrc::VERSION_TRANSLATIONS_OFFSET, 4)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    DWORD ntrans = bytes::get_u32(b + rsrc::VERSION_TRANSLATIONS_OFFSET);
    std::size_t trans = rsrc::VERSION_TRANSLATIONS_OFFSET + 4;
    if (parts.empty()) return answer(b + rsrc::VERSION_FIXED_OFFSET, rsrc::VERSION_FIXED_SIZE);
    // The bound on ntrans comes before ntrans * 4, which is 32-bit arithmetic and could otherwise
    // wrap to a small number.
    if (parts.size() == 2 && parts[0] == "VARFILEINFO" && parts[1] == "TRANSLATION" &&
        ntrans <= size / 4 && fits(trans, ntrans * 4))
        return answer(b + trans, ntrans * 4);
    if (parts.size() == 3 && parts[0] == "STRINGFILEINFO" && ntrans <= size / 4) {
        std::size_t at = trans + ntrans * 4;
        if (fits(at, 4)) {
            DWORD nblocks = bytes::get_u32(b + at);
            at += 4;
            // After the translations comes a count of string tables. Each has 8 bytes of header, a
            // key offset and an entry count, then 12 bytes per entry: key offset, value offset,
            // value length. A table with 2 entries takes 32 bytes. Offsets count from the start of
            // the block.
            for (DWORD i = 0; i < nblocks && fits(at, 8); ++i) {
                const char* key = text(bytes::get_u32(b + at));
                DWORD count = bytes::get_u32(b + at + 4);
                at += 8;
                if (count > size / 12 || !fits(at, count * 12)) break;
                if (key && detail::upper_text(key) == parts[1]) {
                    for (DWORD j = 0; j < count; ++j, at += 12) {
                        const char* k = text(bytes::get_u32(b + at));
                        DWORD voff = bytes::get_u32(b + at + 4), vlen = bytes::get_u32(b + at + 8);
                        // The stored length leaves out the terminator and the answer includes it:
                        // a vlen of 5 is reported as 6. The range is tested before the terminator
                        // is read.
                        if (k && detail::upper_text(k) == parts[2] &&
                            fits(voff, std::size_t(vlen) + 1) && !b[voff + vlen])
                            return answer(b + voff, std::size_t(vlen) + 1);
                    }
                    // Only the first table with the wanted key is searched; a name missing from it
                    // is not looked up in a later one.
                    break;
                }
                at += count * 12;
            }
        }
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}

} // namespace win
