// Description files from outside: truncated, damaged or hostile files are
// refused with a load code and never crash the library.
#include "library_fixture.h"

#include "build.h"
#include "pack.h"

#include <fstream>

namespace {

namespace e = qxw_entry;
using Hostile = qxtest::DescriptionLibrary;

// Streams the file through a raw buffer iterator in binary mode, so whitespace and zero bytes
// survive and string offsets equal file offsets.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Hostile, TruncatedAndFlippedFilesAreRefusedOrLoadWhole) {
    write("w.toml", "[window]\nname = \"W\"\ntitle = { fr = \"Titre\", en = \"Title\" }\n[[field]]\nname = \"A\"\n"
                    "kind = \"edit\"\n[[procedure]]\nlisting = \".proc P\\nEND\\n.end\\n\"\n");
    ASSERT_EQ(build({"w.toml"}), 0);
    const std::string good = read_all(dir + "/out/W.QXW");
    auto charge = entry<e::Charge>("QXQXW_FEN_nChargeQXW");
    auto libere = entry<e::Libere>("QXQXW_FEN_bLibereQXW");
    // Rewrites the same X.QXW for each attempt and checks what holds for all bytes: the code lies
    // in 0 to 4, a success gives a live object that is released at once, and a failure leaves the
    // handle at 0.
    auto try_load = [&](const std::string& bytes) {
        std::ofstream(dir + "/out/X.QXW", std::ios::binary) << bytes;
        e::u32 h = 0;
        e::u16 p = 0;
        const int code = charge(1, "T:\\out\\X.QXW", &h, &p);
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 4);
        if (code == 0) {
            EXPECT_NE(obj(h, p), nullptr);
            EXPECT_EQ(libere(1, h, p), 1);
        } else {
            EXPECT_EQ(h, 0u);
        }
        return code;
    };
    // Prefixes of 0, 7, 14 bytes and so on; n stays below the full size, so at least the last byte
    // is missing and no cut may load.
    for (std::size_t n = 0; n < good.size(); n += 7)
        EXPECT_NE(try_load(good.substr(0, n)), 0) << "cut at " << n;
    // Every byte of the header and of the directory's first records, then
    // bytes of the members here and there (the fuzz target covers the text).
    for (std::size_t at = 0; at < good.size(); at += at < 320 ? 1 : 29) {
        std::string bad = good;
        // Both masks change the byte whatever it holds: 0x41 becomes 0xBE at an even offset and
        // 0xC1 at an odd one.
        bad[at] = static_cast<char>(bad[at] ^ (at % 2 ? 0x80 : 0xFF));
        // The code is not compared here, since a flip may land where the loader does not notice
        // it.
        try_load(bad);
    }
    // The intact bytes must still load after all the refusals.
    EXPECT_EQ(try_load(good), 0);
}

TEST_F(Hostile, ADamagedTextOrCodeMemberIsADamagedDescription) {
    qxpack::Packer packer;
    std::string error;
    // Packs members directly instead of through the builder, so their contents can be invalid.
    // Each passes through one scratch file, which is closed at the end of its statement, before
    // the packer reads it.
    auto library = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& members) {
        const std::string lib = dir + "/out/" + name;
        std::filesystem::create_directories(dir + "/out");
        ASSERT_TRUE(packer.create(lib, &error)) << error;
        for (const auto& [member, bytes] : members) {
            std::ofstream(dir + "/member", std::ios::binary) << bytes;
            ASSERT_TRUE(packer.add(lib, dir + "/member", member, &error)) << error;
        }
    };
    auto charge = entry<e::Charge>("QXQXW_FEN_nChargeQXW");
    e::u32 h = 0;
    e::u16 p = 0;
    library("NOTEXT.QXW", {{"OTHER.BIN", "x"}});
    EXPECT_EQ(charge(1, "T:\\out\\NOTEXT.QXW", &h, &p), 2);
    library("BADTOML.QXW", {{"DESC.TOM", "[window\nname = 1"}});
    EXPECT_EQ(charge(1, "T:\\out\\BADTOML.QXW", &h, &p), 4);
    library("SHORT.QXW", {{"DESC.TOM", "[window]\nname = \"S\"\n"}, {"P0001.QXO", "tiny"}});
    EXPECT_EQ(charge(1, "T:\\out\\SHORT.QXW", &h, &p), 4);
    // A source naming a procedure that no code member holds.
    library("NOPROC.QXW", {{"DESC.TOM", "[window]\nname = \"S\"\nprocesses = { INF = \"GONE\" }\n"}});
    EXPECT_EQ(charge(1, "T:\\out\\NOPROC.QXW", &h, &p), 4);
    library("DEEP.QXW", {{"DESC.TOM", "[window]\nname = \"S\"\nuser_text = " + std::string(5000, '[') + "\n"}});
    EXPECT_EQ(charge(1, "T:\\out\\DEEP.QXW", &h, &p), 4);
    // The control case: a minimal description packed the same way loads, so the refusals above
    // come from the member contents.
    library("GOOD.QXW", {{"DESC.TOM", "[window]\nname = \"S\"\n"}});
    EXPECT_EQ(charge(1, "T:\\out\\GOOD.QXW", &h, &p), 0);
}

} // namespace
