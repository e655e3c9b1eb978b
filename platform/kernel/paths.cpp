// Interim drive map: Z: is the Linux root. The full drive map replaces this.
#include "win/paths.h"

namespace win {

std::string windows_path_of(const std::string& linux_path) {
    std::string out = "Z:";
    for (char c : linux_path)
        out += c == '/' ? '\\' : c;
    return out;
}

std::string linux_path_of(std::string_view windows_path) {
    if (windows_path.size() < 2 || (windows_path[0] != 'Z' && windows_path[0] != 'z') ||
        windows_path[1] != ':')
        return {};
    std::string out;
    for (char c : windows_path.substr(2))
        out += c == '\\' ? '/' : c;
    return out.empty() ? "/" : out;
}

} // namespace win
