// The state behind layer/drive_map.h: mapped drives and shares, current
// directories, the Windows directory.
#pragma once

#include "win/types.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::fs_internal {

struct Drive {
    std::string dir;  // the Linux directory as configured
    std::string real; // its real path at mapping time
    UINT type = 3;
    bool make_on_demand = false;
    std::string label;
    std::string cwd; // full current directory of a drive ("C:\DIR")
};

struct DriveMap {
    bool configured = false;
    std::string data_dir;
    std::array<std::optional<Drive>, 26> drives;
    std::map<std::string, Drive> shares; // "SERVER\SHARE", upper case
    char cur_drive = 'C';
    std::string current; // the current directory, "C:\DIR" or "\\SERVER\SHARE\DIR"
    std::string windows_dir;

    void reset(const std::string& data_dir);
    const Drive* drive(char letter) const;
};

DriveMap& drive_map();

// A Windows path taken apart: its root ("C:" or "\\server\share") and its
// components after "." and ".." are applied.
struct Parsed {
    std::string root;
    char letter = 0; // upper case; 0 for a share
    std::string unc_server, unc_share;
    std::vector<std::string> comps;
    bool trailing_separator = false;
};
std::optional<Parsed> parse_full(std::string_view path);
const Drive* root_drive(const Parsed& p);
// Makes a full directory path current (and its drive's current directory).
void set_current(const std::string& full);

} // namespace win::fs_internal
