// docs/descriptions.md lists every key of the reader's tables with its
// offset, in the section of its record, and no key the tables lack.
#include "layouts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

// The document is cut into sections by heading, the key rows of a section are gathered as
// name@offset, and that set is compared with the one built from the reader's table. A heading must
// match to its last character, as the search includes the line end; a missing one gives an empty
// text. A section stops at the next heading of any level, so the keys of a subsection are not
// counted for the section above it.
std::string section(const std::string& doc, const std::string& heading) {
    const std::size_t at = doc.find(heading + "\n");
    if (at == std::string::npos) return "";
    const std::size_t end = doc.find("\n#", at + heading.size());
    return doc.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(DescriptionsDoc, EveryKeyIsListedWithItsOffset) {
    std::ifstream in(std::string(QX_FIXTURES) + "/../../docs/descriptions.md");
    ASSERT_TRUE(in);
    const std::string doc((std::istreambuf_iterator<char>(in)), {});
    struct Table {
        const char* heading;
        std::span<const qxw::Key> keys;
    };
    // The sizes are part of the headings, so rewording a heading in the document means changing it
    // here too.
    std::vector<Table> tables = {
        {"### `[project]`: the project record (7100 bytes)", qxw::project_keys()},
        {"### `[window]`, `[report]`: the window record (2200 bytes)", qxw::window_keys()},
        {"### `[[field]]`: the field record (100 bytes)", qxw::field_keys()},
        {"### `[[field]]`: the common object (610 bytes)", qxw::common_keys()},
        {"### `[[style]]`: style objects (50 bytes, text store)", qxw::style_keys()},
        {"### `[[euro]]`: euro links (40 bytes, text store)", qxw::euro_keys()},
        {"### `[[menu.entry]]`: menu entries (61 bytes each)", qxw::menu_keys()},
    };
    // The keys and offsets listed in a section, against a table.
    auto check = [&](const std::string& heading, std::span<const qxw::Key> keys) {
        const std::string text = section(doc, heading);
        // A fatal check inside the lambda leaves only the lambda, so the remaining tables are
        // still compared.
        ASSERT_FALSE(text.empty()) << heading;
        std::set<std::string> listed, wanted;
        // A row has to begin a line with the key in backquotes and carry a number in its third
        // column. A row with key left and offset 12 becomes left@12. The match ends at the bar
        // after the offset, leaving the next line break for the next row.
        const std::regex row("\n\\| `(\\w+)` \\| [^|]+ \\| (\\d+) \\|");
        for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it)
            listed.insert((*it)[1].str() + "@" + (*it)[2].str());
        for (const qxw::Key& k : keys)
            wanted.insert(std::string(k.name) + "@" + std::to_string(k.offset));
        // Comparing sets catches a missing key, an extra one and a wrong offset, but not a row
        // listed twice.
        EXPECT_EQ(listed, wanted) << heading;
    };
    for (const Table& t : tables)
        check(t.heading, t.keys);
    // A kind's section is the one whose heading names it with its number.
    for (const qxw::Choice& c : qxw::field_kinds()) {
        // A kind without keys of its own needs no section.
        if (qxw::kind_keys(c.value).empty()) continue;
        // The name goes into the expression as it is, so it must hold no special characters. The
        // word boundary keeps a short name from matching the tail of a longer one.
        const std::regex heading("\n(#### [^\n]*\\b" + std::string(c.name) + " \\(" + std::to_string(c.value) +
                                 "\\)[^\n]*)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(doc, m, heading)) << c.name;
        check(m[1], qxw::kind_keys(c.value));
    }
}

} // namespace
