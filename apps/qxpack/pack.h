// The core of qxpack: application libraries created, listed and edited
// through the runtime's own library layer. Paths are Linux paths; member
// names are 8.3 names (at most 12 characters), stored in upper case.
#pragma once

#include "foundation/archive_file.h"

#include <string>
#include <vector>

namespace qxpack {

// Every operation answers true, or false with a message in `error`; a
// failed operation leaves the library as it was.
class Packer {
public:
    Packer();
    ~Packer();
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    // A new, empty library (an existing file is replaced).
    bool create(const std::string& library, std::string* error);
    bool list(const std::string& library, std::vector<qx::BIBMEMBRE>* members, std::string* error);
    // Adds a file as a member (replacing a member of that name); an empty
    // name takes the file's own name.
    bool add(const std::string& library, const std::string& file, const std::string& member, std::string* error);
    // Writes a member's bytes to a file.
    bool extract(const std::string& library, const std::string& member, const std::string& file,
                 std::string* error);
    bool remove(const std::string& library, const std::string& member, std::string* error);

    // The Windows form of a Linux path, on the drive qxpack maps to "/", its
    // names in Windows-1252; empty when the runtime cannot name it (a name
    // without a Windows form, 260 characters or more).
    static std::string windows_path(const std::string& linux_path);

private:
    // The same, or false with the reason in `error`.
    static bool runtime_path(const std::string& linux_path, std::string* path, std::string* error);
    int open(const std::string& library, std::string* error);
    bool close(int number, std::string* error);
    qx::BIBCONTEXTE* context_ = nullptr;
    bool started_ = false;
};

// Text for the terminal: Windows-1252 text (`cp1252`) converted to UTF-8,
// control bytes and backslashes written as \xNN.
std::string printable(const std::string& text, bool cp1252);

// Runs the command line; answers the exit status.
int run(const std::vector<std::string>& args, std::string* out, std::string* err);

} // namespace qxpack
