// Texts upper-cased over Windows-1252, as the kernel compares names of
// modules, resources and environment variables.
#pragma once

#include "layer/codepage.h"

#include <string>
#include <string_view>

namespace win::detail {

inline std::string upper_text(std::string_view s) {
    std::string out(s);
    CharUpperBuffA(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

} // namespace win::detail
