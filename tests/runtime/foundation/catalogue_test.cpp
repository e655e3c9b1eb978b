// The message catalogue of the runtime: every French text has its English
// twin at id + 10000, both ask for the conversions recorded beside them, and
// the library answers them from its string table.
#include "foundation/messages.h"

#include "layer/codepage.h"
#include "win/module.h"
#include "win/resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

struct Entry {
    std::string text; // Windows-1252, escapes resolved
    std::string args; // recorded conversions ("" for none); only French ids carry them
    bool has_args = false;
};

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'n')
            out += '\n';
        else if (c == 'r')
            out += '\r';
        else if (c == 't')
            out += '\t';
        else if (c == 'x') {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

std::map<int, Entry> read_catalogue() {
    std::ifstream in(std::string(QX_FIXTURES) + "/../../runtime/foundation/messages.qrc");
    std::map<int, Entry> entries;
    const std::regex line(R"re(^\s*(\d+)\s+"((?:[^"\\]|\\.)*)"\s*(?:#\s*args:\s*(\S+))?\s*$)re");
    std::string l;
    while (std::getline(in, l)) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        Entry e;
        e.text = win::utf8_to_cp1252(unescape(m[2].str()));
        e.has_args = m[3].matched;
        e.args = m[3].str() == "-" ? "" : m[3].str();
        entries[std::stoi(m[1].str())] = e;
    }
    return entries;
}

// Texts of language errors and their fragments carry no type digit.
bool has_type_digit(int id) {
    return id < 2500 || (id >= 7000 && id < 10000);
}

std::string format_of(int id, const std::string& text) {
    return has_type_digit(id) ? text.substr(1) : text;
}

TEST(Catalogue, EveryTextHasItsTwinAndItsConversions) {
    const auto entries = read_catalogue();
    ASSERT_GT(entries.size(), 400u);
    int french = 0;
    for (const auto& [id, e] : entries) {
        if (id >= 10000) {
            EXPECT_TRUE(entries.count(id - 10000))
                << "English " << id << " without its French text";
            continue;
        }
        ++french;
        ASSERT_TRUE(e.has_args) << id << " records no conversions";
        ASSERT_TRUE(entries.count(id + 10000)) << id << " has no English text";
        const Entry& en = entries.at(id + 10000);
        ASSERT_FALSE(e.text.empty());
        if (has_type_digit(id)) {
            EXPECT_TRUE(e.text[0] >= '1' && e.text[0] <= '7') << id;
            EXPECT_EQ(e.text[0], en.text[0]) << id << ": French and English types differ";
        }
        EXPECT_EQ(qx::MSG_sConversions(format_of(id, e.text).c_str()), e.args) << id << " French";
        EXPECT_EQ(qx::MSG_sConversions(format_of(id, en.text).c_str()), e.args) << id << " English";
    }
    EXPECT_GT(french, 250);
}

TEST(Catalogue, TheLibraryAnswersEveryText) {
    const win::HMODULE runtime = win::GetModuleHandleA("QX553EXE.DLL");
    ASSERT_NE(runtime, 0u);
    for (const auto& [id, e] : read_catalogue()) {
        char buffer[1100];
        ASSERT_GT(win::LoadStringA(runtime, static_cast<win::UINT>(id), buffer, sizeof buffer), 0)
            << id;
        EXPECT_EQ(std::string(buffer), e.text) << id;
    }
}

// What the runtime's own callers pass to the ids they format.
TEST(Catalogue, CallersPassWhatTheTextsAskFor) {
    const auto entries = read_catalogue();
    const std::map<int, std::string> callers = {
        {5, ""},    // start list failure
        {61, "ss"}, // long-name module and runtime module
        {549, "s"}, // composed fatal text
        {2577, "ds"}, {2578, "s"}, {2579, ""}, {2581, ""}, {4009, ""}, {4010, ""},
    };
    for (const auto& [id, args] : callers) {
        ASSERT_TRUE(entries.count(id)) << id;
        EXPECT_EQ(entries.at(id).args, args) << id;
    }
}

} // namespace
