/*
 * Makes sure that two versions of a message take the same printf-style arguments, so that one
 * argument list serves both. check_messages indexes the message strings by id, pairs each id from
 * 10000 up with the id 10000 lower, and has format_conversions reduce both texts to lists of size
 * and type. Lists that differ in length, order or kind end the check with a SourceError at the
 * higher id's line.
 */
#include "message_check.h"

#include <map>

namespace qxrc {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string joined(const std::vector<std::string>& conversions) {
    std::string out;
    for (auto& c : conversions)
        out += (out.empty() ? "%" : " %") + c;
    return out.empty() ? "none" : out;
}

} // namespace

std::vector<std::string> format_conversions(const std::string& f) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        ++i;
        if (i < f.size() && f[i] == '%') continue;
        // Flags, width and precision change the look and not the value's type, so they are
        // skipped: %-10.3ld and %i both come out as d.
        while (i < f.size() && (f[i] == '-' || f[i] == '#' || f[i] == '0'))
            ++i;
        while (i < f.size() && (is_digit(f[i]) || f[i] == '.'))
            ++i;
        std::string size;
        if (f.compare(i, 3, "I64") == 0) {
            size = "I64";
            i += 3;
        } else if (i < f.size() && (f[i] == 'l' || f[i] == 'h' || f[i] == 'w')) {
            // l is the plain 32-bit size for integers; it matters for texts.
            size = f[i++];
        }
        if (i >= f.size()) break;
        char type = f[i];
        if (size == "l" && type != 's' && type != 'c') size.clear();
        // d and i take the same argument.
        out.push_back(size + (type == 'i' ? 'd' : type));
    }
    return out;
}

void check_messages(const std::string& file, const std::vector<StringItem>& strings) {
    std::map<win::DWORD, const StringItem*> messages;
    for (auto& s : strings) {
        if (!s.message) continue;
        if (s.text.empty() || !is_digit(s.text[0]))
            throw SourceError(file + ":" + std::to_string(s.line) + ": message " +
                              std::to_string(s.id) + " does not start with its type digit");
        // A repeated id keeps its last string.
        messages[s.id] = &s;
    }
    for (auto& [id, english] : messages) {
        // Message 10042 is compared with 42, and a missing 42 is accepted. Lower ids are skipped
        // because the unsigned subtraction below would wrap.
        if (id < 10000) continue;
        auto french = messages.find(id - 10000);
        if (french == messages.end()) continue;
        // substr(1) cuts off the type digit, which the first loop has made sure is there.
        auto fr = format_conversions(french->second->text.substr(1));
        auto en = format_conversions(english->text.substr(1));
        if (fr != en)
            throw SourceError(file + ":" + std::to_string(english->line) + ": message " +
                              std::to_string(id) + " takes " + joined(en) + ", message " +
                              std::to_string(id - 10000) + " takes " + joined(fr));
    }
}

} // namespace qxrc
