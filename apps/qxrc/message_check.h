// Checks of message texts: the runtime's messages are wsprintf formats whose
// first character is their type digit, French id N and English id N + 10000;
// both languages of a message must take the same arguments.
#pragma once

#include "qrc_source.h"

#include <string>
#include <vector>

namespace qxrc {

// The conversions of a wsprintf format, in order, each as its size and type
// ("d", "s", "I64u"...; flags, widths and precisions left out, "%%" skipped).
std::vector<std::string> format_conversions(const std::string& format);

// Throws SourceError naming the file and line of the first message whose type
// digit is missing or whose English text takes other arguments than its
// French one.
void check_messages(const std::string& file, const std::vector<StringItem>& strings);

} // namespace qxrc
