// Windows paths over the Linux file system: drive letters mapped to
// directories, backslash separators, names matched without case.
#pragma once

#include <string>
#include <string_view>

namespace win {

// The Windows form ("C:\DIR\FILE") of a Linux path, through the drive map.
std::string windows_path_of(const std::string& linux_path);
// The Linux path of a Windows path (relative ones against the current
// directory of their drive); empty when it lies on no mapped drive.
std::string linux_path_of(std::string_view windows_path);

} // namespace win
