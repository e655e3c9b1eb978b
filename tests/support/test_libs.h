// The directory of the shared libraries built for tests (bin/testlibs, beside
// the test program).
#pragma once

#include <climits>
#include <string>
#include <unistd.h>

namespace test {

inline std::string test_lib_dir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.substr(0, p.rfind('/')) + "/testlibs";
}

} // namespace test
