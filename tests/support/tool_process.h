// Runs a tool of the build (beside the test program) with its standard
// output and error kept apart.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tooltest {

struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string bin_dir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    const std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.substr(0, p.rfind('/'));
}

// `args` is given to the shell as it is: quote what needs it. `environment`
// ("NAME=VALUE ...") is set for the tool alone.
inline Outcome run_tool(const std::string& tool, const std::string& args, const std::string& environment = "") {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qxtool_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string cmd = (environment.empty() ? "" : "env " + environment + " ") + bin_dir() + "/" + tool + " " + args + " >" + (dir / "out").string() + " 2>" +
                            (dir / "err").string() + " </dev/null";
    const int raw = std::system(cmd.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = read_file(dir / "out");
    o.err = read_file(dir / "err");
    fs::remove_all(dir);
    return o;
}

} // namespace tooltest
