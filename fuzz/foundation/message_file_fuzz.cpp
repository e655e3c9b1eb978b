// Fuzz target over application message files: the reader checks every
// offset against the file, and the texts it gives are terminated within the
// buffer.
#include "foundation/messages.h"
#include "layer/drive_map.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const std::string& file() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/qx-msgfuzz-XXXXXX";
        std::string d = mkdtemp(tmpl);
        win::set_data_directory(d);
        std::system(("mkdir -p '" + d + "/c'").c_str());
        return d;
    }();
    static const std::string path = dir + "/c/MSG.BIN";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    char out[64];
    for (std::uint32_t id : {1u, 5u, 901u}) {
        std::memset(out, 'z', sizeof out);
        if (qx::MSG_bLitTexteFichier(0, 3, "C:\\MSG.BIN", id, out, sizeof out) &&
            std::memchr(out, 0, sizeof out) == nullptr)
            std::abort();
    }
    return 0;
}
