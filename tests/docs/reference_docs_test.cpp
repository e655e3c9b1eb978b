// docs/opcodes.md and docs/functions.md say what the tables hold: each is
// made again from its table and compared with the file.
#include "reference_docs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares, or writes the document when QX_UPDATE_DOCS is set.
void check_document(const std::string& name, const std::string& made) {
    const std::string path = std::string(QX_SOURCE_DIR) + "/docs/" + name;
    const char* update = std::getenv("QX_UPDATE_DOCS");
    if (update && *update && std::string(update) != "0") {
        std::ofstream(path, std::ios::binary) << made;
        EXPECT_EQ(read(path), made) << "cannot write " << path;
        return;
    }
    EXPECT_EQ(read(path), made) << path << " differs from its table: QX_UPDATE_DOCS=1 test_docs writes it again";
}

TEST(ReferenceDocs, OpcodesDocumentFollowsTheOpcodeTable) {
    const std::string md = qx::docs::opcodes_markdown();
    // A line per opcode, and the marks of what is not built.
    EXPECT_NE(md.find("| 0 | `END` |  | `--` |"), std::string::npos);
    EXPECT_NE(md.find("| 148 | `CALLF` | function, u8 | `args --` |"), std::string::npos);
    EXPECT_NE(md.find("| 157 | `THIS` |  | `-- obj` | pushes the current object |"), std::string::npos);
    EXPECT_NE(md.find("| 151 | `SQLBIND` | u8 | `args --` | *not built*: "), std::string::npos);
    check_document("opcodes.md", md);
}

TEST(ReferenceDocs, FunctionsDocumentFollowsTheNameTables) {
    const std::string md = qx::docs::functions_markdown();
    EXPECT_NE(md.find("| 1:1 | Majuscule | Upper | (text) → text [direct] |"), std::string::npos);
    EXPECT_NE(md.find("| 1:13 | R\xC3\xA9p\xC3\xA8te | RepeatString | (text, number) → text [direct] |"),
              std::string::npos);
    // A syntax without a direct form has no mark.
    EXPECT_NE(md.find("| 1:14 | Transfert | Transfer | (long, long, number) → nothing |"), std::string::npos);
    // Names that only raise "not available" are left out.
    EXPECT_EQ(md.find("| DDEServeur |"), std::string::npos);
    check_document("functions.md", md);
}

} // namespace
