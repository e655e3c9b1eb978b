// The start parameter block, the module table and the default registrations.
#include "foundation/start_block.h"

#include "language/registry/library_registry.h"
#include "layer/bytes.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace qx;

// Builds a block: "DRAVLO", u16 version, u16 0, entries {u8 flags, label,
// file name, u16 index, u16 library}, the end byte 0x80.
class StartBlockBuilder {
public:
    // The signature must have at least six characters, as six are copied without a look at the
    // length. Growing to 10 bytes zero-fills the rest, which leaves the u16 after the version at
    // 0.
    explicit StartBlockBuilder(std::uint16_t version = 5000, const char* signature = "DRAVLO") {
        bytes_.assign(signature, signature + 6);
        bytes_.resize(10);
        bytes::put_u16(bytes_.data(), 6, version);
    }
    // The label is the last parameter so that it can be defaulted, but it goes into the block
    // before the file name.
    StartBlockBuilder& entry(std::uint8_t flags, const std::string& file, std::uint16_t index,
                             std::uint16_t library = 0, const std::string& label = "lib") {
        bytes_.push_back(flags);
        bytes_.insert(bytes_.end(), label.begin(), label.end());
        bytes_.push_back(0);
        bytes_.insert(bytes_.end(), file.begin(), file.end());
        bytes_.push_back(0);
        const std::size_t at = bytes_.size();
        // The four bytes must exist before put_u16 writes into them; the index goes first, the
        // library number two bytes later.
        bytes_.resize(at + 4);
        bytes::put_u16(bytes_.data(), at, index);
        bytes::put_u16(bytes_.data(), at + 2, library);
        return *this;
    }
    // The end byte goes on a copy, so the builder itself stays open and without_end still shows
    // the unfinished block.
    std::vector<std::uint8_t> end() const {
        auto b = bytes_;
        b.push_back(0x80);
        return b;
    }
    const std::vector<std::uint8_t>& without_end() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

using Registration = std::tuple<std::string, int, int>;

// The DLL registrations the registry's slots hold, in library-number order.
std::vector<Registration> registrations() {
    // Without a table the answer is an empty list. Slots with no file name are left out, which is
    // why the built-in libraries 1, 3 and 4 do not appear in the host test.
    std::vector<Registration> r;
    const TABLELIB* table = QRINTERF_pGetTable();
    for (std::uint16_t n = 0; table && n < table->slot_count; ++n) {
        const LIBRAIRIE& s = table->slots[n];
        if (s.file[0])
            r.emplace_back(s.file, s.number, s.flags);
    }
    return r;
}

// Each row holds file name, library number and flags, in library-number order to match
// registrations().
const std::vector<Registration> kDefaults = {
    {"QX553NF.DLL", 2, 4}, {"QX553GRF.DLL", 6, 0}, {"QX553MAT.DLL", 7, 0}, {"QX553STD.DLL", 8, 0},
    {"QX553PRN.DLL", 9, 0}, {"QX553COM.DLL", 10, 0}, {"QX553JAV.DLL", 11, 0}};

class StartBlock : public ::testing::Test {
protected:
    // The registry is emptied first, so that registrations() shows only what the test itself
    // caused.
    void SetUp() override { QRINTERF_bInitTable(0); }
    // Reading no block drops the module table a test may have set up.
    void TearDown() override { EXE_bInitLibrairiesDemarrage(nullptr); }
    // The block must have its end byte, because the call below passes no length. The copy in
    // block_ lives as long as the test, while callers often pass a temporary.
    void read(const std::vector<std::uint8_t>& block) {
        block_ = block;
        EXE_bInitLibrairiesDemarrage(block_.data());
    }
    std::vector<std::uint8_t> block_;
};

TEST_F(StartBlock, NoBlockGivesTheFixedNamesAndTheDefaultLibraries) {
    EXPECT_TRUE(EXE_bInitLibrairiesDemarrage(nullptr));
    EXPECT_EQ(EXE_pGetTableModules(), nullptr);
    EXPECT_STREQ(EXE_pszGetNomModule(0), "QX553EXE.DLL");
    EXPECT_STREQ(EXE_pszGetNomModule(7), "QX553EXE.DLL");
    // The fixed names cover the indexes 0 to 19; those outside answer an empty string, not null.
    EXPECT_STREQ(EXE_pszGetNomModule(9), "QX553QXW.DLL");
    EXPECT_STREQ(EXE_pszGetNomModule(19), "QX553AGT.DLL");
    EXPECT_STREQ(EXE_pszGetNomModule(20), "");
    EXPECT_STREQ(EXE_pszGetNomModule(-1), "");
    // With no module table there is no entry to hold a version, so the answer is empty.
    EXPECT_STREQ(EXE_pszSetVersionModule(0, "5.53J"), "");
    EXPECT_EQ(registrations(), kDefaults);
}

TEST_F(StartBlock, EntriesNameModulesAndRegisterLibraries) {
    // In the first byte of an entry, 0x01 asks for a registration, which gets flag 2, and 0x02
    // adds flag 4: 0x01 gives 2, 0x03 gives 6 and 0x00 registers nothing. Module name and
    // registration are judged separately, so an index outside 0 to 19 still registers its library,
    // and a bad library number still leaves the module its name.
    read(StartBlockBuilder()
             .entry(0x00, "MYEXE.DLL", 0)
             .entry(0x00, "MYQXW.DLL", 9)
             .entry(0x01, "MYSTD.DLL", 10, 8)
             .entry(0x03, "MYGRF.DLL", 12, 6)
             .entry(0x01, "ABCDEFGH.DLL", 65535, 3) // 12 characters; no module entry
             .entry(0x01, "OUTSIDE.DLL", 20, 4)     // no module entry
             .entry(0x01, "", 5, 5)                 // empty name: skipped
             .entry(0x01, "TOOLONGNAME.DLL", 6, 9)  // 15 characters: refused
             .entry(0x01, "BADNUM.DLL", 7, 20)      // library 20 is outside the table
             .end());
    MODULEENTREE* table = EXE_pGetTableModules();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 20);
    EXPECT_STREQ(EXE_pszGetNomModule(0), "MYEXE.DLL");
    EXPECT_STREQ(EXE_pszGetNomModule(9), "MYQXW.DLL");
    EXPECT_STREQ(EXE_pszGetNomModule(10), "MYSTD.DLL");
    EXPECT_STREQ(EXE_pszGetNomModule(12), "MYGRF.DLL");
    EXPECT_STREQ(EXE_pszGetNomModule(5), "");
    EXPECT_STREQ(EXE_pszGetNomModule(6), "");
    EXPECT_STREQ(EXE_pszGetNomModule(7), "BADNUM.DLL");
    EXPECT_STREQ(EXE_pszGetNomModule(1), "");
    EXPECT_STREQ(EXE_pszGetNomModule(20), "");
    // The order is by library number, 3, 4, 6, 8, not by place in the block. No defaults are
    // added, since the block was accepted.
    const std::vector<Registration> expected = {
        {"ABCDEFGH.DLL", 3, 2}, {"OUTSIDE.DLL", 4, 2}, {"MYGRF.DLL", 6, 6}, {"MYSTD.DLL", 8, 2}};
    EXPECT_EQ(registrations(), expected);
    // Versions: up to 8 characters, the ninth byte always 0.
    EXPECT_STREQ(EXE_pszSetVersionModule(0, "5.53J"), "5.53J");
    // Entry 1 has no name and still takes a version. Exactly eight characters are read here, so
    // the ninth, given as 9, must have been cut off.
    EXPECT_EQ(std::string(EXE_pszSetVersionModule(1, "123456789"), 8), "12345678");
    EXPECT_EQ(table->entries[1].end, 0);
    EXPECT_STREQ(EXE_pszSetVersionModule(20, "x"), "");
    // A null version text answers an empty string.
    EXPECT_STREQ(EXE_pszSetVersionModule(2, nullptr), "");
}

TEST_F(StartBlock, TwelveCharacterNameFillsTheField) {
    read(StartBlockBuilder().entry(0, "ABCDEFGH.DLL", 3).end());
    EXPECT_STREQ(EXE_pszGetNomModule(3), "ABCDEFGH.DLL");
    // Twelve characters use the bytes 0 to 11, and byte 12 must stay 0 to end the string.
    EXPECT_EQ(EXE_pGetTableModules()->entries[3].name[12], 0);
}

TEST_F(StartBlock, EndByteOnlyGivesTwentyEmptyNames) {
    // A block with no entries is still a good block, so neither the fixed names nor the default
    // libraries step in.
    read(StartBlockBuilder().end());
    ASSERT_NE(EXE_pGetTableModules(), nullptr);
    for (int i = 0; i < 20; ++i)
        EXPECT_STREQ(EXE_pszGetNomModule(i), "") << i;
    EXPECT_TRUE(registrations().empty());
}

TEST_F(StartBlock, BadBlocksFallBackToTheFixedNames) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        int answer;
    } cases[] = {
        {"other signature", StartBlockBuilder(5000, "DRAVEL").entry(0, "X.DLL", 0).end(),
         bloc::SignatureDifferente},
        {"lower-case signature", StartBlockBuilder(5000, "dravlo").end(),
         bloc::SignatureDifferente},
        {"version 4999", StartBlockBuilder(4999).entry(0, "X.DLL", 0).end(),
         bloc::VersionDifferente},
        {"no end byte", StartBlockBuilder().entry(0, "X.DLL", 0).without_end(), bloc::Invalide},
        {"cut inside an entry",
         [] {
             auto b = StartBlockBuilder().entry(0, "X.DLL", 0).end();
             // The last three bytes are the end byte and the library number, so the block stops
             // right after the index of its entry.
             b.resize(b.size() - 3);
             return b;
         }(),
         bloc::Invalide},
        {"cut inside the header", {'D', 'R', 'A', 'V', 'L', 'O', 0x88}, bloc::VersionDifferente},
    };
    for (const auto& c : cases) {
        MODULEENTREE table{};
        ModuleEntree entries[20] = {};
        table.entries = entries;
        // The length is passed here, so blocks without an end can be tried. The seven-byte one
        // stops after 0x88, the low byte of 5000, and half a version counts as a different
        // version.
        EXPECT_EQ(EXE_nLitBlocDemarrage(c.block.data(), c.block.size(), &table), c.answer)
            << c.what;
        // Some of these blocks hold a complete entry for index 0, yet its name must not reach the
        // table when the block is refused.
        EXPECT_STREQ(entries[0].name, "") << c.what;
        // Read whole: the fixed names apply and the defaults are registered.
        if (c.answer != bloc::Invalide && c.block.size() >= 10) {
            // The registry is emptied again because the case before has left its defaults there.
            // Blocks without an end byte or a full header are kept out of this part, as read gives
            // no length.
            QRINTERF_bInitTable(0);
            read(c.block);
            EXPECT_EQ(EXE_pGetTableModules(), nullptr) << c.what;
            EXPECT_STREQ(EXE_pszGetNomModule(0), "QX553EXE.DLL") << c.what;
            EXPECT_EQ(registrations(), kDefaults) << c.what;
        }
    }
}

TEST_F(StartBlock, BlockSizeIsFoundFromItsEndByte) {
    const auto b = StartBlockBuilder().entry(1, "A.DLL", 10, 8, "label").end();
    // The size counts the end byte: 10 for the header, 1 for the flags, 6 for the label, 6 for the
    // file name, 4 for the two numbers and 1 for the end, 28 in all.
    EXPECT_EQ(EXE_nTailleBlocDemarrage(b.data(), b.size()), b.size());
    // One byte less hides the end byte, and 0 stands for no end found within the limit.
    EXPECT_EQ(EXE_nTailleBlocDemarrage(b.data(), b.size() - 1), 0u);
    EXPECT_EQ(EXE_nTailleBlocDemarrage(nullptr, 100), 0u);
}

TEST(StartBlockHost, TheInstanceMarksItsOwnVersion) {
    qxtest::Host host;
    auto block = StartBlockBuilder()
                     .entry(0, "QX553EXE.DLL", 0)
                     .entry(0, "QX553QXW.DLL", 9)
                     .entry(1, "QX553STD.DLL", 10, 8)
                     .end();
    ASSERT_EQ(host.init4(block.data()), 1u);
    ASSERT_NE(EXE_pGetTableModules(), nullptr);
    // The block carries no versions, so this text was written during the start, into entry 0.
    EXPECT_EQ(std::string(EXE_pGetTableModules()->entries[0].version, 5), "5.53J");
    EXPECT_EQ(registrations(), (std::vector<Registration>{{"QX553STD.DLL", 8, 2}}));
    EXPECT_EQ(host.fin(), 1u);
}

TEST(StartBlockHost, NoBlockRegistersTheDefaults) {
    qxtest::Host host;
    ASSERT_EQ(host.init(), 1u);
    // The database engine is not there: its load at the end of the start
    // failed and took its flag 0x4 away.
    auto expected = kDefaults;
    // Row 0 is library 2, registered with flag 4 and now left with none.
    std::get<2>(expected[0]) = 0;
    EXPECT_EQ(registrations(), expected);
    EXPECT_EQ(EXE_pGetTableModules(), nullptr);
    // The three built-in libraries are loaded and initialised.
    for (std::uint16_t n : {1, 3, 4}) {
        const LIBRAIRIE* s = QRINTERF_pGetLibrairie(n);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->module, 0u) << n;
        EXPECT_EQ(s->number, n);
        EXPECT_TRUE(s->flags & slotflag::Initialised) << n;
    }
    // Library 2 keeps its slot after the failed load, but has no module.
    EXPECT_EQ(QRINTERF_pGetLibrairie(2)->module, 0u);
    EXPECT_EQ(host.fin(), 1u);
}

} // namespace
