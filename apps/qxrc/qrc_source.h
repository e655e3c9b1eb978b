// A resource file read into memory: the source form of docs/resources.md.
#pragma once

#include "win/types.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qxrc {

// A resource type or name: a number or an upper-case Windows-1252 text.
struct ResName {
    bool numbered = false;
    win::DWORD id = 0;
    std::string text;
};

struct StringItem {
    win::DWORD id;
    std::string text; // Windows-1252
    int line = 0;
    bool message = false; // from a "strings messages" table
};

struct ResourceItem {
    ResName type, name;
    std::vector<win::BYTE> data;
};

struct VersionBlock {
    std::string key; // eight hex digits, upper-case
    std::vector<std::pair<std::string, std::string>> values;
};

struct VersionInfo {
    win::DWORD file_ms = 0, file_ls = 0, product_ms = 0, product_ls = 0;
    win::DWORD file_type = 2;             // VFT_DLL
    std::vector<win::DWORD> translations; // language | code page << 16
    std::vector<VersionBlock> blocks;
};

struct ResourceFile {
    std::vector<StringItem> strings;
    std::vector<ResourceItem> resources;
    std::optional<VersionInfo> version;
    std::vector<std::string> dependencies; // files read, the source first
};

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a resource file (UTF-8) and the files it names; throws SourceError
// with "file:line: reason".
ResourceFile read_resource_file(const std::string& path);

} // namespace qxrc
