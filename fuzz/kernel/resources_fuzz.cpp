// Fuzz target over what the resource code reads from files: resource blobs,
// version blocks (VerQueryValueA) and the ELF file of a module
// (GetFileVersionInfoSizeA / GetFileVersionInfoA).
#include "layer/drive_map.h"
#include "layer/resource_blob.h"
#include "win/resource.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const queries[] = {
    "\\",
    "\\VarFileInfo\\Translation",
    "\\StringFileInfo\\040C04E4\\FileVersion",
    "\\StringFileInfo\\040904E4\\ProductName",
    "\\StringFileInfo\\X\\Y",
};

void query_all(const std::vector<unsigned char>& block) {
    for (const char* q : queries) {
        void* value = nullptr;
        win::UINT len = 0;
        if (win::VerQueryValueA(block.data(), q, &value, &len) && len) {
            // The answer must lie inside the block.
            auto* p = static_cast<const unsigned char*>(value);
            if (p < block.data() || p + len > block.data() + block.size()) __builtin_trap();
        }
    }
}

char cleanup_command[128];

// A directory of this run, mapped to W:, removed at exit.
const std::string& work_dir() {
    static const std::string dir = [] {
        std::string d = "/tmp/qx_resources_fuzz_" + std::to_string(getpid());
        std::string cmd = "mkdir -p " + d;
        if (std::system(cmd.c_str()) != 0) std::abort();
        win::map_drive('W', d);
        std::snprintf(cleanup_command, sizeof cleanup_command, "rm -rf %s", d.c_str());
        std::atexit([] {
            if (std::system(cleanup_command) != 0)
                std::fprintf(stderr, "cannot run %s\n", cleanup_command);
        });
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    win::rsrc::parse_blob(data, size);

    // As a version block copied by GetFileVersionInfoA: magic and size set.
    if (size >= 8) {
        std::vector<unsigned char> block(data, data + size);
        std::memcpy(block.data(), win::rsrc::VERSION_MAGIC, 4);
        for (int i = 0; i < 4; ++i)
            block[4 + i] = static_cast<unsigned char>(size >> (8 * i));
        query_all(block);
    }

    // As a module's file.
    std::string path = work_dir() + "/m.so";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        win::DWORD n = win::GetFileVersionInfoSizeA("W:\\M.SO", nullptr);
        if (n) {
            std::vector<unsigned char> block(n);
            if (win::GetFileVersionInfoA("W:\\M.SO", 0, n, block.data())) query_all(block);
        }
    }
    return 0;
}
