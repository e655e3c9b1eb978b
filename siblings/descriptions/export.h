// Exported entry points of the library: C names, default visibility.
#pragma once

#include "windows/description_entries.h"

#include <cstddef>
#include <string_view>

#define QXW_EXPORT extern "C" __attribute__((visibility("default")))

namespace qxw {
using qxw_entry::BOOL;
using qxw_entry::u16;
using qxw_entry::u32;
// Copies a text into a buffer of `size` bytes, cut and zero-terminated.
void copy_text(char* out, std::size_t size, std::string_view text);
} // namespace qxw
