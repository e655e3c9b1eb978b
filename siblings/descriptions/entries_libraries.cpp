// Libraries opened in the library (components, pictures), and the offset of
// a library carried at the end of the application's program.
#include "export.h"
#include "state.h"

#include "layer/drive_map.h"

#include <cstring>

using namespace qxw;

QXW_EXPORT u32 QXQXW_FEN_OuvreBibli(u32, const char* name) {
    State& s = state();
    if (!name || !*name) {
        s.libraries.clear();
        return 0;
    }
    std::vector<std::uint8_t> file;
    auto archive = std::make_unique<Archive>();
    std::string why;
    const std::string linux = win::linux_path_of(name);
    if (linux.empty() || !read_file(linux, file) || !read_archive(file, 0, *archive, why) || s.next_library >= 65535)
        return 65535;
    const u32 number = s.next_library++;
    s.libraries[number] = std::move(archive);
    return number;
}

QXW_EXPORT void QXQXW_FEN_FermeBibli(u32 number) { state().libraries.erase(number); }

// The offset of the first valid library inside the program file (the
// outermost one: a library's members may be libraries too), or -1.
QXW_EXPORT std::int32_t QXQXW_lRecupOffsetBibli(const char*, const char* exe_path) {
    if (!exe_path) return -1;
    std::string linux = win::linux_path_of(exe_path);
    if (linux.empty()) return -1;
    std::vector<std::uint8_t> file;
    if (!read_file(linux, file) || file.size() > 0x7FFFFFFFu) return -1;
    static const char signature[] = "TDRAVELO 0.00";
    const std::size_t n = sizeof signature - 1;
    for (std::size_t at = 1; at + n <= file.size(); ++at) {
        if (file[at] != 'T' || std::memcmp(file.data() + at, signature, n) != 0) continue;
        Archive a;
        std::string why;
        if (read_archive(file, static_cast<std::uint32_t>(at - 1), a, why)) return static_cast<std::int32_t>(at - 1);
    }
    return -1;
}
