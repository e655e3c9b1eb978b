#include "foundation/file_dialogs.h"

#include <cstring>
#include <string_view>

namespace qx {

char FIC_cMajuscule(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

namespace {
bool same_without_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FIC_cMajuscule(a[i]) != FIC_cMajuscule(b[i]))
            return false;
    return true;
}

// True when a pattern of the line ends, after its dot, with the extension.
bool line_matches(std::string_view line, std::string_view extension) {
    while (!line.empty()) {
        std::size_t end = line.find(';');
        std::string_view pattern = line.substr(0, end);
        std::size_t dot = pattern.find('.');
        if (dot != std::string_view::npos && same_without_case(pattern.substr(dot + 1), extension))
            return true;
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end + 1);
    }
    return false;
}
} // namespace

int FIC_nIndexFiltre(const char* filter, const char* extension) {
    if (!filter || !extension)
        return 1;
    if (!*filter)
        return 0;
    std::string_view rest(filter);
    for (int index = 1; !rest.empty(); ++index) {
        std::size_t description_end = rest.find('\n');
        if (description_end == std::string_view::npos)
            return 1;
        rest.remove_prefix(description_end + 1);
        std::size_t pattern_end = rest.find('\n');
        if (line_matches(rest.substr(0, pattern_end), extension))
            return index;
        if (pattern_end == std::string_view::npos)
            break;
        rest.remove_prefix(pattern_end + 1);
    }
    return 1;
}

} // namespace qx

#include "win/user.h"

namespace qx {

win::BOOL UTIL_bAide(win::HWND window, const char* help_file, unsigned command, std::uintptr_t data) {
    return win::WinHelpA(window, help_file, command, data);
}

} // namespace qx
