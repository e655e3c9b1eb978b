// The compiled form of a resource file (docs/resources.md): one byte blob per
// resource file, built by qxrc and compiled into a module, placed in the ELF
// section ".qxrsrc" so that it can also be read from the file of a module
// that is not loaded (version information).
//
// All integers are little-endian u32; offsets count from the blob's start.
//
//   header (28 bytes): "QXRS", format version 1, resource count, resource
//     directory offset, string count, string directory offset, total size
//   resource entry (24 bytes): type id, type name offset (0 when the type is
//     numbered), name id, name offset (0 when numbered), data offset, size
//   string entry (12 bytes), sorted by id: id, text offset, length (the text
//     is stored with a terminating zero)
//   names and texts are Windows-1252, names upper-case, zero-terminated.
//
// The version resource (type 16, id 1) has a layout of its own, given in
// win/version_info.h.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace win::rsrc {

constexpr char MAGIC[4] = {'Q', 'X', 'R', 'S'};
constexpr std::uint32_t FORMAT_VERSION = 1;
constexpr std::size_t HEADER_SIZE = 28;
constexpr std::size_t RESOURCE_ENTRY_SIZE = 24;
constexpr std::size_t STRING_ENTRY_SIZE = 12;
// Blobs start on this boundary, so that several of them in one section can be
// walked one after the other.
constexpr std::size_t BLOB_ALIGN = 16;
constexpr const char* SECTION_NAME = ".qxrsrc";

struct Resource {
    DWORD type_id;         // when type_name is null
    const char* type_name; // upper-case, or null
    DWORD name_id;         // when name is null
    const char* name;      // upper-case, or null
    const BYTE* data;
    DWORD size;
};

struct String {
    DWORD id;
    const char* text;
    DWORD length;
};

// A checked view of one blob; it points into the blob's bytes.
struct Blob {
    std::vector<Resource> resources;
    std::vector<String> strings; // sorted by id
    std::size_t total_size = 0;
};

// Checks every offset and size against `size` and answers the view, or
// nothing with the reason in *error.
std::optional<Blob> parse_blob(const BYTE* bytes, std::size_t size, std::string* error = nullptr);

} // namespace win::rsrc

// The version resource, as GetFileVersionInfoA copies it:
//
//   0   "QXVI"
//   4   u32 size of the block (set to the size copied by GetFileVersionInfoA)
//   8   VS_FIXEDFILEINFO, 52 bytes
//   60  u32 translation count n, then n u32 (language | code page << 16)
//   ..  u32 string block count, then for each block: u32 key offset (its
//       8-digit hex name, "040C04E4"), u32 entry count, and per entry u32 key
//       offset, u32 value offset, u32 value length (terminator excluded)
//   texts are zero-terminated; offsets count from the block's start.
namespace win::rsrc {
constexpr char VERSION_MAGIC[4] = {'Q', 'X', 'V', 'I'};
constexpr std::size_t VERSION_FIXED_OFFSET = 8;
constexpr std::size_t VERSION_FIXED_SIZE = 52;
constexpr std::size_t VERSION_TRANSLATIONS_OFFSET = 60;
} // namespace win::rsrc
