// Fuzz target of the description reader: a description text with two
// compiled procedures beside it (first byte even), or a whole description
// file read as a library and then its text (first byte odd).
#include "archive_reader.h"
#include "description.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<qxw::CodeBlock> code(2);
    code[0].name = "P0";
    code[1].name = "P1";
    for (auto& b : code)
        b.bytes.assign(56, 0);
    qxw::Description d;
    qxw::SourceError error;
    if ((data[0] & 1) == 0) {
        qxw::read_description(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), code, d, error);
        return 0;
    }
    std::vector<std::uint8_t> file(data + 1, data + size);
    qxw::Archive archive;
    std::string why;
    if (!qxw::read_archive(file, 0, archive, why)) return 0;
    auto text = archive.members.find(qxw::kTextMember);
    if (text != archive.members.end())
        qxw::read_description(std::string_view(reinterpret_cast<const char*>(text->second.data()), text->second.size()),
                              code, d, error);
    return 0;
}
