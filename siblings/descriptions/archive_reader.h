// Read-only access to the members of a description file: an application
// library (docs/archive.md) read whole from disk, every field checked
// against the file's size, since the file comes from outside.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qxw {

struct Archive {
    // Complete members by upper-case 8.3 name, in directory order of names.
    std::map<std::string, std::vector<std::uint8_t>> members;
};

// Reads the library that starts at `base` in a file of bytes; false with a
// reason when it is not a library or is damaged.
bool read_archive(const std::vector<std::uint8_t>& file, std::uint32_t base, Archive& out, std::string& error);
// Reads a Linux file whole (at most 64 MiB); false when it cannot be read.
bool read_file(const std::string& path, std::vector<std::uint8_t>& out);

} // namespace qxw
